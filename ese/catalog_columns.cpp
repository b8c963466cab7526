#include "ese/catalog_columns.h"

#include <algorithm>
#include <numeric>

#include "ese/text_readings.h"

CCatalogColumns::CCatalogColumns() {
    defaults_.emplace_back();
}

bool CCatalogColumns::Add(const CRowValues& row) {
    const CColumnValue* owner = row.GetValue(kObjidTable);
    const CColumnValue* type = row.GetValue(kType);
    if (owner == nullptr || owner->Length() != 4 || type == nullptr || type->Length() != 2)
        return false;
    Row kept;
    kept.type = static_cast<uint16_t>(type->Data()[0] | (type->Data()[1] << 8));
    if (kept.type == 1 || kept.type == 3) return false;
    kept.objid = ColumnFirstDword(owner);
    kept.id = ColumnFirstDword(row.GetValue(kId));
    kept.columnType = ColumnFirstDword(row.GetValue(kColtypOrPgnoFdp));
    kept.size = static_cast<int16_t>(ColumnFirstDword(row.GetValue(kSpaceUsage)));

    const CColumnValue* name = row.GetValue(kName);
    const uint8_t* nameData = name == nullptr ? nullptr : name->Data();
    const int64_t nameLength = name == nullptr ? 0 : name->Length();
    const std::string_view nameBytes(reinterpret_cast<const char*>(nameData),
                                     EightBitTextLength(nameData, nameLength, 0));
    if (const auto found = nameIndex_.find(nameBytes); found != nameIndex_.end()) {
        kept.name = found->second;
    } else {
        kept.name = static_cast<uint32_t>(names_.size());
        names_.push_back(ReadEightBitText(nameData, nameLength, 0));
        nameIndex_.emplace(nameBytes, kept.name);
    }

    const CColumnValue* defaultValue = row.GetValue(kDefaultValue);
    if (defaultValue != nullptr && !defaultValue->Empty()) {
        kept.defaultValue = static_cast<uint32_t>(defaults_.size());
        defaults_.emplace_back().Assign(defaultValue);
    }

    if (count_ > 0 && kept.objid < RowAt(count_ - 1).objid) inOrder_ = false;
    if ((count_ & (kBlockRows - 1)) == 0) blocks_.push_back(std::make_unique<Row[]>(kBlockRows));
    blocks_.back()[count_ & (kBlockRows - 1)] = kept;
    ++count_;
    ++changes_;
    return true;
}

void CCatalogColumns::Clear() {
    blocks_.clear();
    count_ = 0;
    nameIndex_.clear();
    names_.clear();
    defaults_.resize(1);
    inOrder_ = true;
    order_.clear();
    ++changes_;
}

template <typename PositionOf>
size_t CCatalogColumns::Bound(uint32_t objid, bool orEqual, PositionOf positionOf) const {
    size_t low = 0, high = count_;
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        const uint32_t at = RowAt(positionOf(middle)).objid;
        if (at < objid || (orEqual && at == objid)) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return low;
}

CCatalogColumns::Range CCatalogColumns::RowsOf(uint32_t objid) const {
    Range range;
    range.owner_ = this;
    if (inOrder_) {
        auto same = [](size_t k) { return k; };
        range.first_ = Bound(objid, false, same);
        range.last_ = Bound(objid, true, same);
        return range;
    }
    if (orderedAt_ != changes_) {
        order_.resize(count_);
        std::iota(order_.begin(), order_.end(), 0U);
        std::stable_sort(order_.begin(), order_.end(), [this](uint32_t a, uint32_t b) {
            return RowAt(a).objid < RowAt(b).objid;
        });
        orderedAt_ = changes_;
    }
    auto ordered = [this](size_t k) { return static_cast<size_t>(order_[k]); };
    range.order_ = &order_;
    range.first_ = Bound(objid, false, ordered);
    range.last_ = Bound(objid, true, ordered);
    return range;
}
