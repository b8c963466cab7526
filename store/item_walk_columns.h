// The key columns of the row walks of an item load, found by name once for a table rather than
// for every row, and handed with the walk's target to the row dispatch.
#pragma once

#include <cstdint>

#include "ese/database_header.h"
#include "ese/table_def.h"

struct CAttachmentList;
struct CItemRecord;

// The walk of an item's body rows: the key column and the record the matching row fills.
struct ItemBodyWalk {
    ItemBodyWalk(const CTableDef& table, CItemRecord* target)
        : key(table.GetColumnIndex(u"N67b0")), record(target) {}

    int key;  // N67b0; -1 when the table has no such column
    CItemRecord* record;
};

// The walk of an attachment table: the attachment's own key column, the item's key column and
// the list the matching rows are added to.
struct AttachmentRowWalk {
    AttachmentRowWalk(const CTableDef& table, int32_t formatRevision, CAttachmentList* target)
        : own(table.GetColumnIndex(!HasNewerLayout(formatRevision) ? u"Q3f88" : u"N65f9")),
          item(table.GetColumnIndex(u"Q674a")),
          list(target) {}

    int own;   // Q3f88 (revision 16 and below) or N65f9; -1 when the table has no such column
    int item;  // Q674a
    CAttachmentList* list;
};
