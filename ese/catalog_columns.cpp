#include "ese/catalog_columns.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "ese/fixed_null_bitmap.h"
#include "ese/text_readings.h"
#include "platform/coding.h"

namespace {

// A stored catalog record: last fixed column id, last variable column id, end of the fixed data
// (counted from the record's first byte), then the fixed values from byte 4, the owner's object
// id first, and the null bitmap of the fixed columns at the end of the fixed data
// (ese/fixed_null_bitmap.h).
constexpr size_t kOwnerBegin = 4;
constexpr size_t kOwnerEnd = 8;

// True when the record holds its owner's object id as its first fixed value, at bytes 4 to 8.
bool HoldsOwnerAtFour(const uint8_t* record, size_t length) {
    if (length < kOwnerEnd) return false;
    const uint32_t lastFixed = record[0];
    const uint32_t endOfFixed = ReadU16(record + 2);
    const uint32_t bitmapBytes = FixedNullBitmapBytes(lastFixed);
    if (lastFixed < 1 || endOfFixed > length || endOfFixed < kOwnerEnd ||
        bitmapBytes > endOfFixed - kOwnerEnd)
        return false;
    return !FixedColumnIsNull(record + endOfFixed - bitmapBytes, 1);
}

std::string_view BytesOf(const CColumnValue* value, size_t length) {
    return value == nullptr || length == 0
               ? std::string_view()
               : std::string_view(reinterpret_cast<const char*>(value->Data()), length);
}

}  // namespace

size_t CCatalogColumns::RowHash::operator()(const Row& row) const {
    // Each part is mixed in whole: the ids and root pages of long-value rows rise together, and
    // a plain combination of them repeats.
    auto mix = [](uint64_t x) {
        x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
        x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
        return x ^ (x >> 31);
    };
    uint64_t h = mix(row.id);
    for (const uint64_t part :
         {uint64_t{row.columnType}, uint64_t{row.name} << 32 | row.defaultValue,
          uint64_t{static_cast<uint16_t>(row.size)} << 16 | row.type})
        h = mix(h ^ part);
    return static_cast<size_t>(h);
}

CCatalogColumns::CCatalogColumns() {
    defaults_.emplace_back();
}

uint32_t CCatalogColumns::Intern(BytesIndex& index, std::string_view bytes, size_t next,
                                 bool* added) {
    if (const auto found = index.find(bytes); found != index.end()) {
        *added = false;
        return found->second;
    }
    index.emplace(bytes, static_cast<uint32_t>(next));
    *added = true;
    return static_cast<uint32_t>(next);
}

bool CCatalogColumns::Add(const CRowValues& row) {
    const uint32_t pending = pendingPlace_;
    pendingPlace_ = kNoDefinition;
    const CColumnValue* owner = row.GetValue(kCatalogObjidTable);
    const CColumnValue* type = row.GetValue(kCatalogType);
    if (owner == nullptr || owner->Length() != 4 || type == nullptr || type->Length() != 2)
        return false;
    Row kept;
    kept.type = ReadU16(type->Data());
    if (kept.type == kCatalogTypeTable || kept.type == kCatalogTypeIndex) return false;
    const uint32_t objid = ColumnFirstDword(owner);
    kept.id = ColumnFirstDword(row.GetValue(kCatalogId));
    kept.columnType = ColumnFirstDword(row.GetValue(kCatalogColtypOrPgnoFdp));
    kept.size = static_cast<int16_t>(ColumnFirstDword(row.GetValue(kCatalogSpaceUsage)));

    const CColumnValue* name = row.GetValue(kCatalogName);
    const size_t nameLength =
        name == nullptr ? 0 : EightBitTextLength(name->Data(), name->Length(), 0);
    const std::string_view nameView = BytesOf(name, nameLength);
    const CColumnValue* defaultValue = row.GetValue(kCatalogDefaultValue);
    const std::string_view defaultView =
        defaultValue == nullptr
            ? std::string_view()
            : BytesOf(defaultValue, static_cast<size_t>(defaultValue->Length()));

    // The stored record this row was decoded from may stand for the rows of tables made alike,
    // when the row is a column definition whose owner came from the record's bytes 4 to 8.
    auto noteRecord = [&](uint32_t definition) {
        if (pending < stored_.size() && kept.type == kCatalogTypeColumn && objid == pendingObjid_)
            stored_[pending].definition = definition;
    };
    StartRow(objid);
    size_t likely = 0;
    if (const Row* guess = LikelyDefinition(&likely);
        guess != nullptr && guess->id == kept.id && guess->columnType == kept.columnType &&
        guess->size == kept.size && guess->type == kept.type &&
        nameBytes_[guess->name] == nameView && DefaultBytes(guess->defaultValue) == defaultView) {
        rows_.push_back(static_cast<uint32_t>(likely));
        noteRecord(static_cast<uint32_t>(likely));
        return true;
    }

    bool added = false;
    kept.name = Intern(nameIndex_, nameView, names_.size(), &added);
    if (added) {
        names_.push_back(name == nullptr ? std::u16string()
                                         : ReadEightBitText(name->Data(), name->Length(), 0));
        nameBytes_.emplace_back(nameView);
    }
    if (!defaultView.empty()) {
        kept.defaultValue = Intern(defaultIndex_, defaultView, defaults_.size(), &added);
        if (added) defaults_.emplace_back().Assign(defaultValue);
    }
    const auto [definition, isNew] =
        definitionIndex_.try_emplace(kept, static_cast<uint32_t>(definitions_.size()));
    if (isNew) definitions_.push_back(kept);
    rows_.push_back(definition->second);
    noteRecord(definition->second);
    return true;
}

bool CCatalogColumns::AddRepeated(const uint8_t* record, size_t length) {
    pendingPlace_ = kNoDefinition;
    if (record == nullptr || !HoldsOwnerAtFour(record, length)) {
        place_ = 0;
        placeObjid_ = 0;
        return false;
    }
    const uint32_t objid = ReadU32(record + kOwnerBegin);
    if (objid != placeObjid_ || place_ == 0) {
        place_ = 0;
        placeObjid_ = objid;
    }
    const size_t place = place_++;
    if (place < stored_.size()) {
        const StoredRecord& before = stored_[place];
        const auto* bytes = reinterpret_cast<const uint8_t*>(before.bytes.data());
        if (before.definition != kNoDefinition && before.bytes.size() == length &&
            ReadU32(bytes) == ReadU32(record) &&
            std::memcmp(bytes + kOwnerEnd, record + kOwnerEnd, length - kOwnerEnd) == 0) {
            StartRow(objid);
            rows_.push_back(before.definition);
            return true;
        }
    }
    // The record is decoded; it is kept at its place, up to a bound on the bytes kept, to be
    // noted by Add.
    if (place > UINT32_MAX / 2) return false;
    if (place >= stored_.size()) {
        if (length > kStoredBytesMost - storedBytes_) return false;
        stored_.resize(place + 1);
    }
    StoredRecord& kept = stored_[place];
    if (length > kStoredBytesMost - (storedBytes_ - kept.bytes.size())) return false;
    storedBytes_ = storedBytes_ - kept.bytes.size() + length;
    kept.bytes.assign(reinterpret_cast<const char*>(record), length);
    kept.definition = kNoDefinition;
    pendingPlace_ = static_cast<uint32_t>(place);
    pendingObjid_ = objid;
    return false;
}

const CCatalogColumns::Row* CCatalogColumns::LikelyDefinition(size_t* definition) const {
    // The row about to be added stands at `offset` in the last run; the run before holds as
    // many rows or more.
    const size_t runs = runStarts_.size();
    if (runs < 2) return nullptr;
    const size_t offset = rows_.size() - runStarts_[runs - 1];
    const size_t before = runStarts_[runs - 2];
    if (offset >= runStarts_[runs - 1] - before) return nullptr;
    *definition = rows_[before + offset];
    return &definitions_[*definition];
}

std::string_view CCatalogColumns::DefaultBytes(uint32_t position) const {
    const CColumnValue& value = defaults_[position];
    return BytesOf(&value, static_cast<size_t>(value.Length()));
}

void CCatalogColumns::ForgetRecords() {
    stored_.clear();
    storedBytes_ = 0;
    place_ = 0;
    placeObjid_ = 0;
    pendingPlace_ = kNoDefinition;
}

void CCatalogColumns::Clear() {
    rows_.clear();
    definitions_.clear();
    definitionIndex_.clear();
    names_.clear();
    nameBytes_.clear();
    nameIndex_.clear();
    defaults_.resize(1);
    defaultIndex_.clear();
    runStarts_.clear();
    runObjids_.clear();
    inOrder_ = true;
    order_.clear();
    ForgetRecords();
    ++changes_;
}

CCatalogColumns::Range CCatalogColumns::RowsOf(uint32_t objid) const {
    Range range;
    range.owner_ = this;
    if (inOrder_) {
        // The one run of the object id, if any.
        const auto run = std::lower_bound(runObjids_.begin(), runObjids_.end(), objid);
        if (run == runObjids_.end() || *run != objid) return range;
        const auto at = static_cast<size_t>(run - runObjids_.begin());
        range.first_ = runStarts_[at];
        range.last_ = at + 1 < runStarts_.size() ? runStarts_[at + 1] : rows_.size();
        return range;
    }
    if (orderedAt_ != changes_) {
        // The runs by object id (in the order added among equal ones), each run's rows in turn;
        // beside it the object id of each position, for the search below.
        std::vector<uint32_t> runs(runObjids_.size());
        std::iota(runs.begin(), runs.end(), 0U);
        std::stable_sort(runs.begin(), runs.end(),
                         [this](uint32_t a, uint32_t b) { return runObjids_[a] < runObjids_[b]; });
        order_.clear();
        order_.reserve(rows_.size());
        for (const uint32_t run : runs) {
            const size_t end = run + 1 < runStarts_.size() ? runStarts_[run + 1] : rows_.size();
            for (size_t k = runStarts_[run]; k < end; ++k)
                order_.push_back(static_cast<uint32_t>(k));
        }
        orderedAt_ = changes_;
    }
    // Object id of the row at a position of the order: that of the last run starting at or
    // before it.
    auto objidAt = [this](uint32_t position) {
        const auto run = std::upper_bound(runStarts_.begin(), runStarts_.end(), position) - 1;
        return runObjids_[static_cast<size_t>(run - runStarts_.begin())];
    };
    range.order_ = &order_;
    range.first_ =
        static_cast<size_t>(std::partition_point(order_.begin(), order_.end(),
                                                 [&](uint32_t p) { return objidAt(p) < objid; }) -
                            order_.begin());
    range.last_ =
        static_cast<size_t>(std::partition_point(order_.begin(), order_.end(),
                                                 [&](uint32_t p) { return objidAt(p) <= objid; }) -
                            order_.begin());
    return range;
}
