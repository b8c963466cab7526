// The large Exchange database of the store benchmark: one mailbox of many items (one big folder,
// the rest spread over further folders), a number of small mailboxes beside it, and item bodies
// of realistic sizes in the body table's long values, so that the file reaches some gigabytes.
#pragma once

#include <cstdint>
#include <string>

#include "tools/writer/exchange_database.h"

namespace storebench {

struct BigMailboxOptions {
    uint32_t formatRevision = 20;  // 20: Exchange 2013 layout; 9: Exchange 2003 layout
    uint32_t pageSize = 32768;
    int64_t mailboxItems = 200000;  // items of the first mailbox, the big folder's included
    int64_t bigFolderItems = 50000;
    int folders = 30;         // further folders of the first mailbox
    int otherMailboxes = 49;  // small mailboxes beside it
    int otherFolders = 12;    // folders of each small mailbox
    int64_t otherItems = 40;  // items of each small mailbox
};

// The tree path of the big folder (tree texts joined by "/" under the database's root item).
std::string BigFolderPath();
// A small folder of the first mailbox, for comparison.
std::string SmallFolderPath();

// The description (the items are generated while writing, never held all at once).
esewriter::ExchangeDescription BigMailboxDescription(const BigMailboxOptions& options);

// The table that holds the big folder's items: the first mailbox's item-header table in the newer
// layout, the big folder's own contents table in the older one.
std::string BigFolderTable(const BigMailboxOptions& options);

// A file name that changes whenever the options or the contents change.
std::string BigMailboxFileName(const BigMailboxOptions& options);

// Writes the database (item keys spaced 0x100 apart, bodies of a few KiB to some hundred KiB
// stored uncompressed as separated long values).
esewriter::EseWriteResult WriteBigMailboxDatabase(const BigMailboxOptions& options,
                                                  const std::string& path);

}  // namespace storebench
