// The whole store benchmark in one command: the cached big database, the page-cache warm-up, the
// measured phases in child processes and the esedbexport comparison.
#pragma once

#include <string>

namespace storebench {

// Arguments after "full": [--layout 2013|2003|both] [--data DIR] [--items N] [--rebuild].
int RunFull(int argc, char** argv);

// Writes the big database of a layout ("2013" or "2003"); `items` "" for the default size.
int RunBuild(const std::string& layout, const std::string& out, const std::string& items);

}  // namespace storebench
