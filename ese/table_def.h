// A table as the reader decodes it: its row-set name, object id, root page, the columns decoded
// for each row (primary list), the columns a table adds to its template table's (secondary list)
// and the decoded rows kept for it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ese/column_def_list.h"
#include "ese/row_values.h"

class CTableDef {
  public:
    CTableDef() = default;
    explicit CTableDef(std::u16string tableName) : name(std::move(tableName)) {}

    // Appends a column to the primary list; with `secondary` also to the secondary list.
    void AddColumn(const std::u16string& columnName, uint32_t type, int16_t size, uint32_t id,
                   uint8_t fetch, CColumnValue defaultValue, bool secondary);

    // 0-based position of the name in the primary list (exact, case-sensitive), -1 when absent.
    int GetColumnIndex(std::u16string_view columnName) const;

    std::u16string name;
    uint32_t objid = 0;
    uint32_t rootPage = 0;
    // Root page of the long-value tree of the table whose rows this descriptor receives, where
    // its separated values are read; 0 when not known.
    uint32_t longValueRoot = 0;
    CColumnDefList primary;
    CColumnDefList secondary;
    std::vector<std::unique_ptr<CRowValues>> keptRows;
};

// Frees every row of the list, leaving it empty.
void DestroyRowList(std::vector<std::unique_ptr<CRowValues>>& rows);
