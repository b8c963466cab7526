// Column definitions of a table, read from the kept catalog column rows.
#include <unordered_set>
#include <vector>

#include "ese/catalog.h"
#include "store/edb_reader.h"

uint32_t CEdbReader::LoadTableColumns(CTableDef* table, uint32_t objid, bool secondary) {
    if (table == nullptr) return 0;
    // Ids already taken: a bit each below 65536, a set for the rare larger id of a damaged row.
    std::vector<uint64_t> takenBits(65536 / 64, 0);
    std::unordered_set<uint32_t> takenLarge;
    auto take = [&](uint32_t id) {
        if (id >= 65536) return takenLarge.insert(id).second;
        uint64_t& word = takenBits[id >> 6];
        const uint64_t bit = uint64_t{1} << (id & 63);
        if (word & bit) return false;
        word |= bit;
        return true;
    };
    uint32_t longValueObjid = 0;
    const CCatalogColumns::Range rows = catalogColumns.RowsOf(objid);
    table->primary.Reserve(table->primary.ids.size() + rows.Count());
    if (secondary) table->secondary.Reserve(table->secondary.ids.size() + rows.Count());
    for (size_t i = 0; i < rows.Count(); ++i) {
        const CCatalogColumns::Row& row = rows.At(i);
        uint32_t id = row.id;
        if (row.type == kCatalogTypeLongValue) {
            if (longValueObjid == 0) longValueObjid = id;
            id = 5000;
        }
        if (!take(id)) continue;
        CColumnValue defaultValue;
        defaultValue.Assign(&catalogColumns.DefaultOf(row));
        table->AddColumn(catalogColumns.NameOf(row), row.columnType, static_cast<int16_t>(row.size),
                         id, 1, std::move(defaultValue), secondary);
    }
    return longValueObjid;
}
