/*
 * Column registration and lookup for a table descriptor: AddColumn fills the two column lists, and
 * GetColumnIndex searches the primary one.
 */
#include "ese/table_def.h"

void CTableDef::AddColumn(const std::u16string& columnName, uint32_t type, int16_t size,
                          uint32_t id, uint8_t fetch, CColumnValue defaultValue, bool isSecondary) {
    // The secondary list takes its copy of the default value before the primary list moves it
    // away; this order is required.
    if (isSecondary) secondary.Add(columnName, type, id, size, defaultValue, fetch);
    primary.Add(columnName, type, id, size, std::move(defaultValue), fetch);
}

int CTableDef::GetColumnIndex(std::u16string_view columnName) const {
    // A linear scan, so with duplicate names the first match wins.
    for (size_t i = 0; i < primary.names.size(); ++i)
        if (primary.names[i] == columnName) return static_cast<int>(i);
    return -1;
}

void DestroyRowList(std::vector<std::unique_ptr<CRowValues>>& rows) {
    rows.clear();
}
