// The column list of a table laid out for record decoding: which storage each column takes and
// where fixed columns lie in the fixed data.
#include <algorithm>
#include <unordered_map>

#include "ese/catalog.h"
#include "ese/page_decoder.h"

// Gives the byte width a fixed column of this type takes in a record's fixed data; any other type
// gives 0, which leaves a column no bytes there.
int GetFixedColumnSize(uint32_t columnType) {
    switch (static_cast<EseColumnType>(columnType)) {
        case EseColumnType::kNil:
        case EseColumnType::kBit:
        case EseColumnType::kUnsignedByte:
            return 1;
        case EseColumnType::kShort:
        case EseColumnType::kUnsignedShort:
            return 2;
        case EseColumnType::kLong:
        case EseColumnType::kSingle:
            return 4;
        case EseColumnType::kCurrency:
        case EseColumnType::kDouble:
        case EseColumnType::kDateTime:
        case EseColumnType::kLongLong:
            return 8;
        case EseColumnType::kGuid:
            return 16;
        default:
            return 0;
    }
}

namespace {

// Relies on the numeric order of EseColumnType: the types up to kDateTime and those from kLongLong
// through kUnsignedShort count as fixed.
bool IsFixedType(uint32_t type) {
    return type <= static_cast<uint32_t>(EseColumnType::kDateTime) ||
           (type >= static_cast<uint32_t>(EseColumnType::kLongLong) &&
            type <= static_cast<uint32_t>(EseColumnType::kUnsignedShort));
}

// These types take their width from the column's catalog size when they hold a fixed id (1 to
// 127), and become variable columns with ids from 128 to 255.
bool IsSizedType(uint32_t type) {
    const auto columnType = static_cast<EseColumnType>(type);
    return columnType == EseColumnType::kBinary || columnType == EseColumnType::kText ||
           columnType == EseColumnType::kUnsignedLong;
}

}  // namespace

// Compares the copies kept in layout_ with the table's current lists. Defaults are compared by
// length only, because a column's layout uses only whether its default is empty.
bool CEsePageDecoder::LayoutMatches(const CTableDef* table) const {
    const CColumnDefList& primary = table->primary;
    const CColumnDefList& secondary = table->secondary;
    if (layout_.table != table || layout_.ids != primary.ids || layout_.types != primary.types ||
        layout_.sizes != primary.sizes || layout_.fetch != primary.fetch ||
        layout_.names != primary.names || layout_.secondaryIds != secondary.ids ||
        layout_.secondaryNames != secondary.names ||
        layout_.defaultLengths.size() != primary.defaults.size())
        return false;
    for (size_t i = 0; i < primary.defaults.size(); ++i)
        if (layout_.defaultLengths[i] != primary.defaults[i].Length()) return false;
    return true;
}

// Builds and checks the table's layout, then notes its generation. DecodeLeafNode skips the check
// while this table stays trusted and no rebuild has raised layoutGeneration_. The previous trusted
// table is returned so the caller can restore it.
const CTableDef* CEsePageDecoder::TrustLayout(const CTableDef* table) {
    const CTableDef* previous = trustedTable_;
    trustedTable_ = table;
    if (table != nullptr) {
        LayoutFor(table, true);
        trustedGeneration_ = layoutGeneration_;
    }
    return previous;
}

const RecordLayout& CEsePageDecoder::LayoutFor(const CTableDef* table, bool validate) {
    // Without validate, a column list changed in place on the same table is not noticed, and the
    // cached layout is returned.
    if (layout_.table == table && (!validate || LayoutMatches(table))) return layout_;
    const CColumnDefList& primary = table->primary;
    const CColumnDefList& secondary = table->secondary;

    RecordLayout& layout = layout_;
    // Each rebuild raises the generation, which ends any trust that TrustLayout gave for the
    // layout before it.
    ++layoutGeneration_;
    layout.table = table;
    layout.ids = primary.ids;
    layout.types = primary.types;
    layout.sizes = primary.sizes;
    layout.fetch = primary.fetch;
    layout.names = primary.names;
    layout.secondaryIds = secondary.ids;
    layout.secondaryNames = secondary.names;
    layout.defaultLengths.clear();
    for (const CColumnValue& value : primary.defaults)
        layout.defaultLengths.push_back(value.Length());
    layout.columns.clear();
    // 1024 words of 64 bits cover ids 0 to 65535, so larger ids are not set below.
    layout.idBits.assign(1024, 0);
    layout.q6748 = layout.n67b0 = layout.n65f9 = -1;
    layout.derivedTable = !secondary.ids.empty();

    // The first position of each id in the secondary list.
    std::unordered_map<uint32_t, size_t> secondaryFirst;
    // emplace keeps an id's first position when the secondary list repeats it.
    for (size_t i = 0; i < secondary.ids.size(); ++i) secondaryFirst.emplace(secondary.ids[i], i);

    const size_t count = primary.ids.size();
    layout.columns.resize(count);
    // Fixed columns are laid out one after another in list order. For example, id 1 of type Long
    // (4) and id 2 of type DateTime (8) get offsets 0 and 4 and ends 4 and 12.
    uint32_t position = 0;  // from the first byte of fixed data
    bool onlyFixedSoFar = true;
    for (size_t i = 0; i < count; ++i) {
        RecordLayout::Column& column = layout.columns[i];
        const uint32_t id = primary.ids[i];
        const uint32_t type = i < primary.types.size() ? primary.types[i] : 0;
        const int16_t maxSize = i < primary.sizes.size() ? primary.sizes[i] : 0;
        column.id = id;
        column.fetch = i < primary.fetch.size() ? primary.fetch[i] : 0;
        column.defaultLength = i < primary.defaults.size() ? primary.defaults[i].Length() : 0;
        if (id < 65536) layout.idBits[id >> 6] |= uint64_t{1} << (id & 63);

        auto found = secondaryFirst.find(id);
        // A column belongs to the template only when its id stands in the secondary list and the
        // name at that id's first position is the same name.
        const bool templateTagged = found != secondaryFirst.end() &&
                                    found->second < secondary.names.size() &&
                                    secondary.names[found->second] == primary.names[i];
        if (templateTagged) {
            column.kind = RecordLayout::kTemplateTagged;
        } else if ((IsFixedType(type) || IsSizedType(type)) && id >= 1 && id <= 127) {
            column.kind = RecordLayout::kFixed;
            column.fixedOffset = position;
            // A zero or negative catalog size gives width 0.
            const int width = IsFixedType(type) ? GetFixedColumnSize(type) : maxSize;
            column.fixedSize = width > 0 ? static_cast<uint32_t>(width) : 0;
            position += column.fixedSize;
            column.fixedEnd = position;
        } else if (id >= 256) {
            // Ids from 256 are tagged columns, whatever their type.
            column.kind = RecordLayout::kTagged;
        } else if (IsFixedType(type)) {
            // A fixed type outside the fixed ids is never held in the fixed data.
            column.kind = RecordLayout::kFixed;
            // With no width, HeldFixedValue finds nothing, so FillRow falls back to the default or
            // the tagged lookup.
            column.fixedSize = 0;
        } else if (IsSizedType(type)) {
            column.kind = RecordLayout::kVariable;
        } else {
            column.kind = RecordLayout::kTagged;
        }

        const bool fixedId = id >= 1 && id <= 127 && column.kind == RecordLayout::kFixed;
        // The row-filter columns are found only in the leading run of fixed-id columns.
        // MatchFixedColumnKey stops its search at the same point.
        if (onlyFixedSoFar && fixedId) {
            const std::u16string& name = primary.names[i];
            if (name == u"Q6748" && layout.q6748 < 0) layout.q6748 = static_cast<int>(i);
            if (name == u"N67b0" && layout.n67b0 < 0) layout.n67b0 = static_cast<int>(i);
            if (name == u"N65f9" && layout.n65f9 < 0) layout.n65f9 = static_cast<int>(i);
        }
        if (id == 0 || id > 127) onlyFixedSoFar = false;
    }
    // Tagged columns by id, when every tagged id from 256 stands once in the list.
    layout.sparse = false;
    layout.taggedIndex.clear();
    layout.untaggedColumns.clear();
    layout.taggedDefaults.clear();
    // Derived tables are never sparse, because their template and own tagged columns can share
    // ids.
    if (!layout.derivedTable) {
        // A record's tagged entries carry 16-bit ids: a larger id read from a damaged catalog
        // can never be found among them and is resolved like the other columns.
        auto indexed = [](const RecordLayout::Column& column) {
            return column.kind == RecordLayout::kTagged && column.id >= 256 && column.id <= 0xFFFF;
        };
        bool unique = true;
        uint32_t maxId = 0;
        for (const RecordLayout::Column& column : layout.columns)
            if (indexed(column)) maxId = std::max(maxId, column.id);
        // There is one slot for each id from 256 to maxId. For example, maxId 300 gives 45 slots,
        // with -1 meaning no column.
        if (maxId >= 256) layout.taggedIndex.assign(maxId - 255, -1);
        // The loop stops at the first id that fills a slot twice. The lists it built are then
        // dropped below.
        for (size_t i = 0; i < count && unique; ++i) {
            const RecordLayout::Column& column = layout.columns[i];
            if (indexed(column)) {
                int32_t& slot = layout.taggedIndex[column.id - 256];
                if (slot >= 0) unique = false;
                slot = static_cast<int32_t>(i);
                if (column.defaultLength > 0)
                    layout.taggedDefaults.push_back(static_cast<uint32_t>(i));
            } else if (column.fetch) {  // a column not fetched is never filled
                // These columns are resolved one by one in FillRow's sparse path. Indexed tagged
                // columns are filled from the record's own entries instead.
                layout.untaggedColumns.push_back(static_cast<uint32_t>(i));
            }
        }
        // Sparse needs every indexed id to be unique and at least one such id. Otherwise the lists
        // are emptied and FillRow resolves every column in turn.
        layout.sparse = unique && maxId >= 256;
        if (!layout.sparse) {
            layout.taggedIndex.clear();
            layout.untaggedColumns.clear();
            layout.taggedDefaults.clear();
        }
    }
    return layout;
}
