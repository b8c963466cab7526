// Column definitions of a table, read from the kept catalog rows.
#include <algorithm>
#include <unordered_set>

#include "platform/text_codec.h"
#include "store/edb_reader.h"

namespace {

uint32_t FirstDword(const CColumnValue* value) {
    if (value == nullptr) return 0;
    const int32_t n = value->Length();
    uint32_t result = 0;
    const uint8_t* bytes = value->Data();
    for (int32_t i = std::min(n, 4) - 1; i >= 0; --i) result = (result << 8) | bytes[i];
    return result;
}

// A value as 8-bit text up to its first zero.
std::u16string EightBitText(const CColumnValue* value) {
    if (value == nullptr || value->Empty()) return {};
    const uint8_t* bytes = value->Data();
    size_t n = 0;
    while (n < static_cast<size_t>(value->Length()) && bytes[n] != 0) ++n;
    return DecodeWindows1252(bytes, n);
}

}  // namespace

uint32_t CEdbReader::LoadTableColumns(CTableDef* table, uint32_t objid, bool secondary) {
    CTableDef* catalogDef = FindTableDef(u"MSysObjects");
    if (catalogDef == nullptr || table == nullptr) return 0;
    std::unordered_set<uint32_t> taken;
    uint32_t longValueObjid = 0;
    for (const auto& row : catalogDef->keptRows) {
        const CColumnValue* owner = row->GetValue(0);
        const CColumnValue* type = row->GetValue(1);
        if (owner == nullptr || owner->Length() != 4 || FirstDword(owner) != objid) continue;
        if (type == nullptr || type->Length() != 2) continue;
        const uint16_t kind = static_cast<uint16_t>(type->Data()[0] | (type->Data()[1] << 8));
        if (kind == 1 || kind == 3) continue;

        const std::u16string name = EightBitText(row->GetValue(10));
        const uint32_t columnType = FirstDword(row->GetValue(3));
        const uint32_t size = FirstDword(row->GetValue(4));
        uint32_t id = FirstDword(row->GetValue(2));
        if (kind == 4) {
            if (longValueObjid == 0) longValueObjid = id;
            id = 5000;
        }
        if (!taken.insert(id).second) continue;
        CColumnValue defaultValue;
        defaultValue.Assign(row->GetValue(13));
        table->AddColumn(name, columnType, static_cast<int16_t>(size), id, 1,
                         std::move(defaultValue), secondary);
    }
    return longValueObjid;
}
