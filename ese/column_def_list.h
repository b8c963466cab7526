// A table's column definitions as parallel lists, in the order the columns were added (for
// tables loaded from the catalog: ascending column id).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ese/column_value.h"

class CColumnDefList {
  public:
    void Add(const std::u16string& name, uint32_t type, uint32_t id, int16_t size,
             CColumnValue defaultValue, uint8_t fetch);
    void Clear();
    // Room for `count` columns in every list.
    void Reserve(size_t count);
    int Count() const { return static_cast<int>(ids.size()); }

    // Reorders all lists by ascending column id, keeping the first column of each id and origin.
    // A derived table's own tagged columns reuse the ids of its template's: a column that
    // `ownColumns` lists under the same id and name is the table's own (as the record decoder
    // tells them apart) and stays beside the template's column of that id.
    void SortById(const CColumnDefList* ownColumns = nullptr);

    std::vector<std::u16string> names;
    std::vector<uint32_t> types;
    std::vector<uint32_t> ids;
    std::vector<int16_t> sizes;
    std::vector<CColumnValue> defaults;
    std::vector<uint8_t> fetch;
};
