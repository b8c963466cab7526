// The whole store benchmark in one command: the cached big database, the page-cache warm-up, the
// measured phases in child processes and the esedbexport comparison.
#pragma once

#include <string>

namespace storebench {

// Arguments after "full": [--layout 2013|2003|both] [--data DIR] [--items N] [--mailboxes M]
// [--folders F] [--rebuild].
int RunFull(int argc, char** argv);

// Sizes given on the command line; empty texts keep the defaults of BigMailboxOptions.
struct Sizes {
    std::string items;      // items of the first mailbox (a quarter of them in its big folder)
    std::string mailboxes;  // small mailboxes beside it
    std::string folders;    // folders of each small mailbox
};

// Writes the big database of a layout ("2013" or "2003").
int RunBuild(const std::string& layout, const std::string& out, const Sizes& sizes);

}  // namespace storebench
