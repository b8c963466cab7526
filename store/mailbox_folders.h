// The folders of one folder table, as parallel lists in the order the walk decoded the rows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/tree_control.h"

struct CMailboxFolders {
    std::u16string tableName;  // upper-cased catalog name of the folder table
    std::vector<std::u16string> names;
    std::vector<std::u16string> ids;
    std::vector<std::u16string> parentIds;
    std::vector<std::u16string> mailboxNumbers;
    std::vector<std::u16string> containerClasses;
    std::vector<std::u16string> urlNames;
    std::vector<TreeItem> treeItems;
    std::vector<int64_t> ids64;

    int Count() const { return static_cast<int>(names.size()); }
};
