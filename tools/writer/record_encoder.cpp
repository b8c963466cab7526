/*
 * Encodes one table row as an ESE record: a 4-byte header, the fixed-column data and its null
 * bitmap, the variable-column offsets and data, and the tagged-column area. EncodeRecord first
 * files each row cell by its resolved column id into fixed (below 128), variable (128 to 255) or
 * tagged (256 and up), then builds the areas in that order and concatenates them. A long value is
 * kept inline, possibly compressed by CompressValue, or handed to the context's long-value store,
 * whose returned id takes its place. Page sizes above 8192 switch tagged values to the large-page
 * form with header bytes.
 */
#include "tools/writer/record_encoder.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>

#include "tools/writer/byte_order.h"
#include "tools/writer/value_compression.h"

namespace esewriter {

namespace {

// Flag bits of a tagged value's header byte; 1023 is the largest long value kept inline under
// automatic storage and the largest tried with 7-bit packing under ColumnDefault.
constexpr uint8_t kTagLongValue = 0x01;
constexpr uint8_t kTagCompressed = 0x02;
constexpr uint8_t kTagSeparated = 0x04;
constexpr uint8_t kTagNull = 0x20;
constexpr size_t kIntrinsicLongValueMost = 1023;

[[noreturn]] void Fail(const std::string& what) {
    throw std::runtime_error("esewriter: " + what);
}

}  // namespace

bool IsLongValueType(ColumnType type) {
    return type == ColumnType::LongBinary || type == ColumnType::LongText;
}

// Fixed-width types get their storage width; any other type in a fixed slot, such as Text, takes
// the column's maxSize.
uint32_t FixedColumnSize(const EseColumnDesign& column) {
    switch (column.type) {
        case ColumnType::Bit:
        case ColumnType::UnsignedByte:
            return 1;
        case ColumnType::Short:
        case ColumnType::UnsignedShort:
            return 2;
        case ColumnType::Long:
        case ColumnType::UnsignedLong:
        case ColumnType::IEEESingle:
            return 4;
        case ColumnType::Currency:
        case ColumnType::IEEEDouble:
        case ColumnType::DateTime:
        case ColumnType::LongLong:
            return 8;
        case ColumnType::Guid:
            return 16;
        default:
            return column.maxSize;
    }
}

// Returns packed bytes, with compressed set, only when a packer gives a result strictly shorter
// than the input; otherwise the value comes back unchanged. An explicit method is tried for any
// column, while ColumnDefault compresses only compressed columns at format revision 17 or later.
Bytes CompressValue(const Bytes& value, ValueCompression compression, bool columnCompressed,
                    uint32_t formatRevision, uint32_t codePage, bool& compressed) {
    compressed = false;
    std::optional<Bytes> packed;
    switch (compression) {
        case ValueCompression::None:
            break;
        case ValueCompression::SevenBitAscii:
            packed = PackSevenBitAscii(value);
            break;
        case ValueCompression::SevenBitUnicode:
            packed = PackSevenBitUnicode(value);
            break;
        case ValueCompression::Xpress:
            packed = PackXpress(value);
            break;
        case ValueCompression::ColumnDefault:
            if (!columnCompressed || formatRevision < 17) break;
            if (value.size() <= kIntrinsicLongValueMost) {
                // Values of up to 1023 bytes try 7-bit packing first, the Unicode form for code
                // page 1200; Xpress is tried when that yields nothing or the value is longer.
                packed = codePage == 1200 ? PackSevenBitUnicode(value) : PackSevenBitAscii(value);
            }
            if (!packed) {
                packed = PackXpress(value);
                // At revision 17 a compressed value of up to 896 bytes is read as 7-bit text,
                // so short values are not stored in the Xpress form there.
                if (packed && formatRevision == 17 && packed->size() <= 896) packed.reset();
            }
            break;
    }
    if (packed && packed->size() < value.size()) {
        compressed = true;
        return *packed;
    }
    return value;
}

Bytes EncodeRecord(const std::vector<RecordColumn>& columns, const EseRow& row,
                   const RecordContext& context) {
    const bool largePage = context.pageSize > 8192;
    // Resolve every cell to its column.
    struct Cell {
        const RecordColumn* column;
        const EseCell* cell;
    };
    std::map<uint32_t, Cell> fixed;  // by id
    std::map<uint32_t, Cell> variable;
    std::vector<Cell> tagged;
    for (const auto& [key, cell] : row.cells) {
        const RecordColumn* found = nullptr;
        // kTemplateColumnBit in a row key selects a template column and is stripped to get the id.
        // The column whose template flag matches is preferred; a plain key below 256 with no such
        // column falls back to a template column of the same id. When several match, the last in
        // the list wins.
        const uint32_t id = key & ~kTemplateColumnBit;
        const bool wantTemplate = (key & kTemplateColumnBit) != 0;
        for (const auto& c : columns) {
            if (c.design->id == id && c.fromTemplate == wantTemplate) found = &c;
        }
        if (!found && !wantTemplate && id < 256) {
            for (const auto& c : columns)
                if (c.design->id == id && c.fromTemplate) found = &c;
        }
        if (!found) Fail("row cell for unknown column " + std::to_string(id));
        // A repeated fixed or variable id replaces the earlier cell, while every tagged cell is
        // kept.
        if (id < 128) {
            fixed[id] = {found, &cell};
        } else if (id < 256) {
            variable[id] = {found, &cell};
        } else {
            tagged.push_back({found, &cell});
        }
    }

    // Fixed columns up to the last one the row holds; the rest of the table's fixed columns are
    // not held (NULL or default for a reader).
    std::map<uint32_t, const RecordColumn*> fixedColumns;
    for (const auto& c : columns)
        if (c.design->id < 128) fixedColumns[c.design->id] = &c;
    // fixedLast is the highest fixed id in the row, or 0 when there is none; a table column below
    // it that the row lacks or holds as null still takes its full width, filled with 0x2A.
    const uint32_t fixedLast = fixed.empty() ? 0 : fixed.rbegin()->first;
    Bytes fixedData;
    // Indexed by id − 1; every bit starts null and is cleared only when a value is written.
    std::vector<bool> nullBits(fixedLast, true);
    for (const auto& [id, column] : fixedColumns) {
        if (id > fixedLast) break;
        const uint32_t size = FixedColumnSize(*column->design);
        auto it = fixed.find(id);
        if (it == fixed.end() || it->second.cell->null) {
            fixedData.insert(fixedData.end(), size, 0x2A);
            continue;
        }
        Bytes value = it->second.cell->bytes;
        if (value.size() > size)
            Fail("value of " + std::to_string(value.size()) + " bytes for fixed column " +
                 column->design->name);
        // Text shorter than the column is padded with spaces: for UTF-16, 0x20 0x00 pairs while
        // two bytes fit, then a single 0x20. A 3-byte value in a 6-byte code-page-1200 column gets
        // one pair and one 0x20. Other types are zero-filled below.
        if (column->design->type == ColumnType::Text) {
            // Text is padded with spaces (UTF-16 spaces in a UTF-16 column).
            if (column->design->codePage == 1200) {
                while (value.size() + 2 <= size) value.insert(value.end(), {0x20, 0x00});
            }
            value.resize(size, 0x20);
        }
        value.resize(size, 0);
        fixedData.insert(fixedData.end(), value.begin(), value.end());
        nullBits[id - 1] = false;
    }
    // One bit per fixed id from 1, rounded up to whole bytes, with bits past fixedLast set; ids 1
    // and 3 held and id 2 absent give the single byte 0xFA.
    Bytes bitmap((fixedLast + 7) / 8, 0);
    for (uint32_t i = 0; i < bitmap.size() * 8; ++i) {
        if (i >= fixedLast || nullBits[i]) bitmap[i / 8] |= static_cast<uint8_t>(1u << (i % 8));
    }

    // Variable columns: one end offset for every id from 128 to the last held.
    const uint32_t varLast = variable.empty() ? 127 : variable.rbegin()->first;
    Bytes offsets;
    Bytes varData;
    // Each offset is the running end of the data; a null or absent column repeats the previous end
    // with 0x8000 set, so it has length zero. Holding 3 bytes at 128, none at 129 and 2 at 130
    // gives 3, 0x8003, 5; with no variable cells varLast is 127 and nothing is written.
    for (uint32_t id = 128; id <= varLast; ++id) {
        auto it = variable.find(id);
        if (it == variable.end() || it->second.cell->null) {
            AppendLe16(offsets, static_cast<uint16_t>(varData.size() | 0x8000));
            continue;
        }
        const Bytes& value = it->second.cell->bytes;
        varData.insert(varData.end(), value.begin(), value.end());
        // Keeps every end offset below the 0x8000 null flag.
        if (varData.size() >= 0x8000) Fail("variable data too long");
        AppendLe16(offsets, static_cast<uint16_t>(varData.size()));
    }

    // Tagged columns: template (derived) columns first, then by id.
    std::sort(tagged.begin(), tagged.end(), [](const Cell& a, const Cell& b) {
        if (a.column->fromTemplate != b.column->fromTemplate) return a.column->fromTemplate;
        return a.column->design->id < b.column->design->id;
    });
    struct TaggedValue {
        uint16_t id;
        bool derived;
        bool hasHeader;
        bool null;
        uint8_t header;
        Bytes data;
    };
    std::vector<TaggedValue> values;
    for (const auto& t : tagged) {
        const EseColumnDesign& design = *t.column->design;
        TaggedValue v{
            static_cast<uint16_t>(design.id), t.column->fromTemplate, false, false, 0, {}};
        // A null tagged value has no data: on large pages it gets a header byte with the null
        // flag, on small pages only a flag bit in its word.
        if (t.cell->null) {
            v.null = true;
            if (largePage) {
                v.hasHeader = true;
                v.header = kTagNull;
            }
        } else if (IsLongValueType(design.type)) {
            v.hasHeader = true;
            v.header = kTagLongValue;
            const Bytes& value = t.cell->bytes;
            // Automatic storage separates values over 1023 bytes; a share name forces separation
            // and rules out Intrinsic storage.
            bool separate = t.cell->storage == LongValueStorage::Separated ||
                            (t.cell->storage == LongValueStorage::Automatic &&
                             value.size() > kIntrinsicLongValueMost);
            const bool columnCompressed = (design.flags & kColumnCompressed) != 0;
            const std::string& shareName = t.cell->shareName;
            if (!shareName.empty()) {
                if (t.cell->storage == LongValueStorage::Intrinsic)
                    Fail("a shared value of " + design.name + " cannot be inline");
                if (!context.longValues) Fail("no long-value tree for " + design.name);
                separate = true;
            }
            // A nonzero id from ShareLongValue is reused with no new data; otherwise the value is
            // stored below and, when named, registered with NameLongValue. A separated value holds
            // only its 4-byte little-endian id.
            const uint32_t sharedLid =
                shareName.empty() ? 0 : context.longValues->ShareLongValue(shareName);
            if (sharedLid != 0) {
                v.header |= kTagSeparated;
                AppendLe32(v.data, sharedLid);
            } else if (t.cell->generated) {
                if (t.cell->storage == LongValueStorage::Intrinsic)
                    Fail("a generated value of " + design.name + " cannot be inline");
                if (!context.longValues) Fail("no long-value tree for " + design.name);
                const uint32_t lid = context.longValues->StoreGeneratedLongValue(
                    *t.cell->generated, t.cell->compression, columnCompressed);
                if (!shareName.empty()) context.longValues->NameLongValue(shareName, lid);
                v.header |= kTagSeparated;
                AppendLe32(v.data, lid);
            } else if (separate) {
                if (!context.longValues) Fail("no long-value tree for " + design.name);
                uint32_t lid = context.longValues->StoreLongValue(value, t.cell->compression,
                                                                  columnCompressed);
                if (!shareName.empty()) context.longValues->NameLongValue(shareName, lid);
                v.header |= kTagSeparated;
                AppendLe32(v.data, lid);
            } else {
                // An inline long value gets the compressed flag only when CompressValue actually
                // shrank it.
                bool compressed = false;
                v.data = CompressValue(value, t.cell->compression, columnCompressed,
                                       context.formatRevision, design.codePage, compressed);
                if (compressed) v.header |= kTagCompressed;
            }
        } else {
            v.data = t.cell->bytes;
            // Other tagged values carry a header byte, left 0, only on large pages.
            v.hasHeader = largePage;
        }
        values.push_back(std::move(v));
    }
    Bytes taggedArea;
    if (!values.empty()) {
        Bytes array;
        Bytes data;
        // Small pages keep the offset in 13 bits, leaving 0x2000 and 0x4000 for the null and
        // header flags; large pages use 15 bits, and 0x8000 marks a derived column on both.
        const uint32_t mask = largePage ? 0x7FFF : 0x1FFF;
        // Each array entry is 4 bytes, an id and a word, so data starts after the whole array and
        // offsets count from the area's start: two values, the first 3 bytes long, give offsets 8
        // and 11.
        const size_t base = 4 * values.size();
        for (const auto& v : values) {
            size_t ib = base + data.size();
            if (ib > mask) Fail("tagged data too long for its offsets");
            uint16_t word = static_cast<uint16_t>(ib);
            if (v.derived) word |= 0x8000;
            if (!largePage && v.null) word |= 0x2000;
            if (!largePage && v.hasHeader) word |= 0x4000;
            AppendLe16(array, v.id);
            AppendLe16(array, word);
            if (v.hasHeader) data.push_back(v.header);
            data.insert(data.end(), v.data.begin(), v.data.end());
        }
        taggedArea = array;
        taggedArea.insert(taggedArea.end(), data.begin(), data.end());
    }

    Bytes record;
    // The header is the last fixed id, the last variable id (127 when none), and where the
    // variable offsets begin: 4 header bytes plus fixed data plus bitmap.
    record.push_back(static_cast<uint8_t>(fixedLast));
    record.push_back(static_cast<uint8_t>(varLast));
    AppendLe16(record, static_cast<uint16_t>(4 + fixedData.size() + bitmap.size()));
    record.insert(record.end(), fixedData.begin(), fixedData.end());
    record.insert(record.end(), bitmap.begin(), bitmap.end());
    record.insert(record.end(), offsets.begin(), offsets.end());
    record.insert(record.end(), varData.begin(), varData.end());
    record.insert(record.end(), taggedArea.begin(), taggedArea.end());
    return record;
}

}  // namespace esewriter
