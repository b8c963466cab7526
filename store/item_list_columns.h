// The columns of a folder's item table that the item list reads, found by name once for a
// table rather than for every row.
#pragma once

#include <vector>

#include "ese/table_def.h"

struct ItemListColumns {
    explicit ItemListColumns(const CTableDef& table);

    // Positions in the table's column list; -1 when the table has no such column.
    int key = -1;            // N67b0
    int folder = -1;         // Q6748
    int messageClass = -1;   // S1a
    int deletedMark = -1;    // T668f
    int date = -1;           // T39
    int dateFallback = -1;   // T3007
    int subject = -1;        // S3d
    int subjectSuffix = -1;  // Se1d
    int from = -1;           // S42
    int attachments = -1;    // Be1b
    int taskStart = -1;      // S3704
    // Appointment start and end columns, in the order they are tried.
    std::vector<int> appointmentStarts;
    std::vector<int> appointmentEnds;
};
