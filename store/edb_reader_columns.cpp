// Column definitions of a table, read from the kept catalog rows.
#include <unordered_set>
#include <vector>

#include "ese/text_readings.h"
#include "store/edb_reader.h"

namespace {

// A value as 8-bit text up to its first zero.
std::u16string EightBitText(const CColumnValue* value) {
    return value == nullptr ? std::u16string()
                            : ReadEightBitText(value->Data(), value->Length(), 0);
}

}  // namespace

uint32_t CEdbReader::LoadTableColumns(CTableDef* table, uint32_t objid, bool secondary) {
    CTableDef* catalogDef = FindTableDef(u"MSysObjects");
    if (catalogDef == nullptr || table == nullptr) return 0;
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
    const auto& rows = catalogDef->keptRows;
    if (rows.size() < catalogRowsIndexed) {
        catalogRowsByObjid.clear();
        catalogRowsIndexed = 0;
    }
    for (; catalogRowsIndexed < rows.size(); ++catalogRowsIndexed) {
        const CColumnValue* owner = rows[catalogRowsIndexed]->GetValue(0);
        if (owner != nullptr && owner->Length() == 4)
            catalogRowsByObjid[ColumnFirstDword(owner)].push_back(
                static_cast<uint32_t>(catalogRowsIndexed));
    }
    const auto found = catalogRowsByObjid.find(objid);
    if (found == catalogRowsByObjid.end()) return 0;
    table->primary.Reserve(table->primary.ids.size() + found->second.size());
    if (secondary) table->secondary.Reserve(table->secondary.ids.size() + found->second.size());
    for (const uint32_t position : found->second) {
        const CRowValues* row = rows[position].get();
        const CColumnValue* owner = row->GetValue(0);
        const CColumnValue* type = row->GetValue(1);
        if (owner == nullptr || owner->Length() != 4 || ColumnFirstDword(owner) != objid) continue;
        if (type == nullptr || type->Length() != 2) continue;
        const uint16_t kind = static_cast<uint16_t>(type->Data()[0] | (type->Data()[1] << 8));
        if (kind == 1 || kind == 3) continue;

        const uint32_t columnType = ColumnFirstDword(row->GetValue(3));
        const uint32_t size = ColumnFirstDword(row->GetValue(4));
        uint32_t id = ColumnFirstDword(row->GetValue(2));
        if (kind == 4) {
            if (longValueObjid == 0) longValueObjid = id;
            id = 5000;
        }
        if (!take(id)) continue;
        const std::u16string name = EightBitText(row->GetValue(10));
        CColumnValue defaultValue;
        defaultValue.Assign(row->GetValue(13));
        table->AddColumn(name, columnType, static_cast<int16_t>(size), id, 1,
                         std::move(defaultValue), secondary);
    }
    return longValueObjid;
}
