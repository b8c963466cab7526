// The columns of a folder table that the folder tree reads, found by name once for a table
// rather than for every row.
#pragma once

#include "ese/table_def.h"

struct FolderTableColumns {
    explicit FolderTableColumns(const CTableDef& table)
        : id(table.GetColumnIndex(u"Q6748")),
          parent(table.GetColumnIndex(u"Q6749")),
          mailbox(table.GetColumnIndex(u"Q6764")),
          name(table.GetColumnIndex(u"S3001")),
          containerClass(table.GetColumnIndex(u"S3613")),
          urlName(table.GetColumnIndex(u"S6707")) {}

    // Positions in the table's column list; -1 when the table has no such column.
    int id;              // Q6748
    int parent;          // Q6749
    int mailbox;         // Q6764
    int name;            // S3001
    int containerClass;  // S3613
    int urlName;         // S6707
};
