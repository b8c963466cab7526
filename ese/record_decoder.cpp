// Record decoding: one leaf node into one row of column values.
//
// Record layout: byte 0 the last fixed column id held, byte 1 the last variable column id held
// (127: none), bytes 2-3 the end of fixed data E. Fixed values follow in column order, then the
// fixed-column null bitmap ending at E (ese/fixed_null_bitmap.h), then one end offset per
// variable column id from 128 up to the last one (bit 15: NULL), the variable data and the
// tagged area.
//
// Tagged area from revision 3: an array of 4-byte entries {column id, word}, then the values. The
// word's low bits (PageOffsetMask) are the value's offset in the area; bit 15 marks a column of
// the table's template; on pages of 8 KiB and less bit 13 marks a NULL value and bit 14 a flag
// byte before the value (larger pages always have one). A value ends where the next one begins.
// Tagged area of revisions 1 and 2: consecutive runs {column id, word, data}, the data's length in
// the word's low 12 bits; top bits 0x8 say the data starts with a flag byte.
#include <algorithm>

#include "ese/column_compression.h"
#include "ese/database_header.h"
#include "ese/fixed_null_bitmap.h"
#include "ese/key_values.h"
#include "ese/page_decoder.h"
#include "ese/seven_bit_unpack.h"

// The column loop of a record is the walk's innermost loop: its helpers are inlined into it.
#if defined(__GNUC__) || defined(__clang__)
#define VANTOR_ALWAYS_INLINE __attribute__((always_inline))
#else
#define VANTOR_ALWAYS_INLINE
#endif

namespace {

// A variable column's end offset word.
constexpr uint16_t kVariableNullBit = 0x8000;
constexpr uint16_t kVariableEndMask = 0x7FFF;
// A tagged entry's word (besides its offset).
constexpr uint16_t kTaggedNullBit = 0x2000;      // pages of 8 KiB and less
constexpr uint16_t kTaggedFlagByteBit = 0x4000;  // pages of 8 KiB and less
constexpr uint16_t kTaggedDerivedBit = 0x8000;
// The word of a run of revisions 1 and 2.
constexpr uint16_t kRunLengthMask = 0x0FFF;
constexpr uint16_t kRunFormMask = 0xF000;
constexpr uint16_t kRunWithFlagByte = 0x8000;

// Where a record's fixed data and null bitmap lie, counted from the node's first byte.
struct FixedArea {
    uint32_t start = 0;    // F
    uint32_t dataEnd = 0;  // start of the null bitmap
    uint32_t lastId = 0;   // last fixed column id held
    bool readable = false;
};

FixedArea MakeFixedArea(const uint8_t* node, uint32_t F, uint32_t C, uint32_t size) {
    FixedArea area;
    area.start = F;
    area.lastId = node[F - 4];
    const uint32_t bitmapBytes = FixedNullBitmapBytes(area.lastId);
    area.readable = C <= size && C >= F && bitmapBytes <= C - F;
    area.dataEnd = area.readable ? C - bitmapBytes : F;
    return area;
}

// The fixed column's bytes when the record holds it and it is not NULL; else null, with `cut`
// set when the record says it holds the value but its fixed data ends before the value does.
VANTOR_ALWAYS_INLINE inline const uint8_t* HeldFixedValue(const FixedArea& area,
                                                          const uint8_t* node,
                                                          const RecordLayout::Column& column,
                                                          bool* cut) {
    if (!area.readable || column.fixedSize == 0 || column.id > area.lastId) return nullptr;
    if (FixedColumnIsNull(node + area.dataEnd, column.id)) return nullptr;
    if (column.fixedEnd > area.dataEnd - area.start) {
        *cut = true;
        return nullptr;
    }
    return node + area.start + column.fixedOffset;
}

}  // namespace

bool CEsePageDecoder::FixedColumnHolds(const RecordLayout& layout, const uint8_t* node, uint32_t F,
                                       uint32_t C, uint32_t size, int column, int64_t value) const {
    if (column < 0) return false;
    const RecordLayout::Column& def = layout.columns[static_cast<size_t>(column)];
    const FixedArea area = MakeFixedArea(node, F, C, size);
    bool cut = false;  // a cut value is counted where a row is filled, not by the row filters
    const uint8_t* bytes = def.fixedSize >= 8 ? HeldFixedValue(area, node, def, &cut) : nullptr;
    const int64_t stored = bytes ? static_cast<int64_t>(ReadU64(bytes)) : 0;
    return stored == value;
}

bool CEsePageDecoder::MatchFixedColumnKey(CTableDef* table, const uint8_t* node, uint32_t F,
                                          uint32_t C, uint32_t size, int64_t value,
                                          std::u16string_view columnName) {
    if (table == nullptr || node == nullptr || F < 4 || F > size) return false;
    const RecordLayout& layout = LayoutFor(table);
    int column = -1;
    for (size_t i = 0; i < layout.columns.size(); ++i) {
        const uint32_t id = layout.columns[i].id;
        if (table->primary.names[i] == columnName) {
            if (layout.columns[i].kind == RecordLayout::kFixed && id >= 1 && id <= 127)
                column = static_cast<int>(i);
            break;
        }
        if (id == 0 || id > 127) break;
    }
    return FixedColumnHolds(layout, node, F, C, size, column, value);
}

bool CEsePageDecoder::FindTaggedColumn(uint32_t id, const TaggedEntries& tagged, uint32_t& offset,
                                       uint32_t& length, uint8_t& flagByte, int derived) {
    const TaggedEntry* const first = tagged.begin();
    const TaggedEntry* const last = tagged.end();
    const TaggedEntry* hit = nullptr;
    auto wanted = [&](const TaggedEntry& e) {
        return e.id == id && (derived < 0 || e.derived == (derived == 1));
    };
    if (tagged.sortedById) {
        const TaggedEntry* it = std::lower_bound(
            first, last, id, [](const TaggedEntry& e, uint32_t v) { return e.id < v; });
        for (; it != last && it->id == id; ++it) {
            if (wanted(*it)) {
                hit = &*it;
                break;
            }
        }
    } else {
        for (const TaggedEntry& e : tagged) {
            if (wanted(e)) {
                hit = &e;
                break;
            }
        }
    }
    if (hit == nullptr) return false;
    offset = hit->offset;
    length = hit->length;
    flagByte = hit->flagByte;
    return true;
}

// Tagged area from `start` to `end` (node offsets).
void CEsePageDecoder::ParseTaggedArea(const RecordLayout& layout, const uint8_t* node,
                                      uint32_t start, uint32_t end) {
    tagged_.Clear();
    if (end <= start) return;
    const uint32_t areaLength = end - start;

    if (formatRevision < kFirstRevisionWithTagFlags) {
        // Consecutive runs {id, word, data}.
        uint32_t o = 0;
        while (4 <= areaLength - o) {
            const uint16_t id = ReadU16(node + start + o);
            const uint16_t w = ReadU16(node + start + o + 2);
            const uint32_t dataLength = w & kRunLengthMask;
            const uint32_t data = o + 4;
            if (dataLength > areaLength - data) {
                PassOverDamaged(DamageKind::kValue);  // this run and those after it
                break;
            }
            TaggedEntry e;
            e.id = id;
            if ((w & kRunFormMask) == kRunWithFlagByte && dataLength >= 1) {
                e.flagByte = node[start + data];
                e.offset = start + data + 1;
                e.length = dataLength - 1;
            } else {
                e.flagByte = dataLength ? node[start + data] : 0;
                e.offset = start + data;
                e.length = dataLength;
            }
            if (tagged_.count > 0 && tagged_.storage[tagged_.count - 1].id > e.id)
                tagged_.sortedById = false;
            *tagged_.Reserve(1) = e;
            ++tagged_.count;
            o = data + dataLength;
        }
        return;
    }

    const bool small = IsSmallPage(pageSize);
    const uint16_t mask = PageOffsetMask(pageSize);
    if (areaLength < 4) {
        PassOverDamaged(DamageKind::kValue);  // too short for one entry
        return;
    }
    // The array ends where the first value begins.
    const uint32_t firstOffset = ReadU16(node + start + 2) & mask;
    const uint32_t count = std::min(areaLength / 4, firstOffset / 4);
    if (count == 0) {
        PassOverDamaged(DamageKind::kValue);  // the first value begins inside the first entry
        return;
    }
    // Offsets relative to the area; a value's end is the next accepted entry's offset, so each
    // entry is completed when the next one is accepted (the last one at the area's end).
    uint32_t previousOffset = 0;
    bool previousNull = false;
    bool havePrevious = false;
    uint16_t previousId = 0;
    uint8_t previousMarker = 0;  // 0xFF: NULL; 1: a flag byte before the value; 0: none
    bool previousDerived = false;
    size_t accepted = 0;
    TaggedEntry* const entries = tagged_.Reserve(count);
    auto completePrevious = [&](uint32_t valueEnd) {
        TaggedEntry& e = entries[accepted++];
        e.id = previousId;
        e.derived = previousDerived;
        if (previousMarker == 0xFF) {  // NULL entry: an empty value
            e.offset = start + previousOffset;
            e.length = 0;
            e.flagByte = 0;
        } else if (previousMarker == 1) {
            e.flagByte = node[start + previousOffset];
            e.length = valueEnd > previousOffset ? valueEnd - previousOffset - 1 : 0;
            e.offset = start + previousOffset + 1;
        } else {
            e.flagByte = 0;
            e.length = valueEnd - previousOffset;
            e.offset = start + previousOffset;
        }
    };
    for (uint32_t i = 0; i < count; ++i) {
        const uint16_t id = ReadU16(node + start + 4 * i);
        const uint16_t ib = ReadU16(node + start + 4 * i + 2);
        const uint32_t o = ib & mask;
        const bool isNull = small && (ib & kTaggedNullBit) != 0;
        const bool hasFlagByte = !small || (ib & kTaggedFlagByteBit) != 0;
        // An entry of a column the table's list does not hold ends the array. So does an entry
        // that cannot be read, which is damage: it and the entries after it are passed over.
        if (id != 0 && !layout.HasId(id)) break;
        if (id == 0 || o < 4 * count || o > areaLength ||
            (hasFlagByte && !isNull && 1 > areaLength - o) ||
            (havePrevious && (o < previousOffset || (o == previousOffset && !previousNull)))) {
            PassOverDamaged(DamageKind::kValue);
            break;
        }
        if (havePrevious) {
            if (previousId > id) tagged_.sortedById = false;
            completePrevious(o);
        }
        previousId = id;
        previousOffset = o;
        previousNull = isNull;
        previousMarker = isNull ? 0xFF : (hasFlagByte ? 1 : 0);
        previousDerived = (ib & kTaggedDerivedBit) != 0;
        havePrevious = true;
    }
    if (havePrevious) completePrevious(areaLength);
    tagged_.count = accepted;
}

bool CEsePageDecoder::FillRow(const RecordLayout& layout, const CTableDef* table,
                              const uint8_t* node, uint32_t F, uint32_t C, uint32_t size,
                              int64_t folderFilter, int64_t searchKey, uint8_t varLast,
                              CRowValues& row) {
    // Row filters of the newer layout.
    if (HasNewerLayout(formatRevision)) {
        if (folderFilter != 0 &&
            !FixedColumnHolds(layout, node, F, C, size, layout.q6748, folderFilter))
            return false;
        if (searchKey != 0) {
            const int64_t reversed = SwapInt64Bytes(searchKey);
            if (!FixedColumnHolds(layout, node, F, C, size, layout.n67b0, reversed) &&
                !FixedColumnHolds(layout, node, F, C, size, layout.n65f9, reversed))
                return false;
        }
    }

    const FixedArea fixed = MakeFixedArea(node, F, C, size);
    if (!fixed.readable) PassOverDamaged(DamageKind::kValue);  // its fixed values

    // Variable columns: one end offset per id from 128 up to varLast.
    uint32_t varCount = varLast >= 128 ? varLast - 127U : 0;
    uint32_t varData = C;
    uint32_t taggedStart = size;
    bool variableDataCut = false;  // counted once for the record, not again for each value
    if (C <= size) {
        if (2 * varCount > size - C) {
            PassOverDamaged(DamageKind::kValue);  // the offsets do not fit: no variable values
            varCount = 0;
        }
        varData = C + 2 * varCount;
        const uint32_t lastEnd =
            varCount ? ReadU16(node + C + 2 * (varCount - 1)) & kVariableEndMask : 0;
        if (lastEnd > size - varData) {
            // The variable data runs past the record: the values past its end and the tagged
            // area are passed over.
            PassOverDamaged(DamageKind::kValue);
            variableDataCut = true;
            taggedStart = size;
        } else {
            taggedStart = varData + lastEnd;
        }
    } else {
        varCount = 0;
    }
    if (taggedStart < size) {
        ParseTaggedArea(layout, node, taggedStart, size);
    } else {
        tagged_.Clear();
    }

    // A row handed back by the callback is reused: its values are emptied in place and keep
    // their buffers for this record's values. A row that is unchanged since it was filled here
    // from a table of many tagged columns has values only at the positions filled then.
    const size_t columnCount = layout.columns.size();
    CColumnValue* values = nullptr;
    if (static_cast<size_t>(row.Count()) != columnCount) {
        row.Clear();
        row.Reserve(columnCount);
        for (size_t i = 0; i < columnCount; ++i) row.AppendEmpty();
        values = row.RefillValues();
    } else {
        values = row.RefillValues();
        if (row.RefillTracked() && refilledRow_ == &row) {
            for (size_t k = 0; k < refilledCount_; ++k)
                if (refilledPositions_[k] < columnCount)
                    values[refilledPositions_[k]].ClearKeepingBuffer();
        } else {
            for (size_t i = 0; i < columnCount; ++i) values[i].ClearKeepingBuffer();
        }
    }
    row.SetRefillTracked(false);
    refilledRow_ = nullptr;
    refilledCount_ = 0;

    const CColumnDefList& primary = table->primary;
    const bool decompress = HasNewerLayout(formatRevision);
    // Records of the first revisions have no flag byte before their tagged values.
    const bool flagsTellSeparated = formatRevision >= kFirstRevisionWithTagFlags;

    // Stores a found tagged value (decompressed where the revision says so) into column i.
    auto storeTagged = [&](size_t i, uint32_t offset, uint32_t length,
                           uint8_t flagByte) VANTOR_ALWAYS_INLINE {
        const RecordLayout::Column& column = layout.columns[i];
        if (!column.fetch || length == 0 || offset >= size || length > size - offset) return;
        const uint8_t* bytes = node + offset;
        // A separated value is the id of a long value (whose chunks carry any compression).
        if (flagsTellSeparated && FlagSaysSeparated(flagByte)) {
            values[i].SetData(bytes, length);
            values[i].SetSeparated(true);
            return;
        }
        if (decompress && column.id >= 256 && FlagSaysCompressed(flagByte)) {
            // 7-bit text is unpacked straight into the value.
            const SevenBitForm form = SevenBitFormOf(bytes, length, flagByte, formatRevision);
            if (form != SevenBitForm::kNone) {
                const bool wide = form == SevenBitForm::kWide;
                const size_t unpacked = SevenBitCountedSize(bytes, length, wide);
                if (unpacked > 0)
                    UnpackSevenBitCountedTo(bytes, length, wide,
                                            values[i].PrepareData(static_cast<uint32_t>(unpacked)));
                return;
            }
            scratch_.clear();
            bool damaged = false;
            if (DecompressColumnValue(bytes, length, flagByte, formatRevision, scratch_,
                                      &damaged)) {
                bytes = scratch_.data();
                length = static_cast<uint32_t>(scratch_.size());
            }
            if (damaged) PassOverDamaged(DamageKind::kValue);
        }
        if (length > 0) values[i].SetData(bytes, length);
    };

    // One column by its storage: fixed, variable, or the tagged lookup.
    auto resolve = [&](size_t i) VANTOR_ALWAYS_INLINE {
        const RecordLayout::Column& column = layout.columns[i];
        if (!column.fetch) return;  // left empty
        CColumnValue& value = values[i];
        const uint8_t* bytes = nullptr;
        uint32_t length = 0;
        bool lookupTagged = false;
        switch (column.kind) {
            case RecordLayout::kFixed: {
                bool cut = false;
                bytes = HeldFixedValue(fixed, node, column, &cut);
                if (cut) PassOverDamaged(DamageKind::kValue);
                if (bytes != nullptr) {
                    length = column.fixedSize;
                } else if (column.defaultLength > 0) {
                    value = primary.defaults[i];
                    return;
                } else {
                    lookupTagged = true;
                }
                break;
            }
            case RecordLayout::kVariable: {
                const uint32_t index = column.id - 128;
                if (column.id >= 128 && index < varCount) {
                    const uint16_t word = ReadU16(node + C + 2 * index);
                    const uint32_t begin =
                        index ? (ReadU16(node + C + 2 * (index - 1)) & kVariableEndMask) : 0;
                    const uint32_t end = word & kVariableEndMask;
                    if ((word & kVariableNullBit) == 0 && end > begin) {
                        if (end > size - varData) {
                            if (!variableDataCut) PassOverDamaged(DamageKind::kValue);
                        } else {
                            bytes = node + varData + begin;
                            length = end - begin;
                        }
                    }
                }
                if (bytes == nullptr) lookupTagged = true;
                break;
            }
            case RecordLayout::kTagged:
            case RecordLayout::kTemplateTagged:
                lookupTagged = true;
                break;
        }
        if (!lookupTagged) {
            if (length > 0) value.SetData(bytes, length);
            return;
        }
        // In a derived table the template's tagged columns and the table's own ones share
        // ids; the entry's derived bit tells them apart.
        int derived = -1;
        if (layout.derivedTable && column.id >= 256)
            derived = column.kind == RecordLayout::kTemplateTagged ? 0 : 1;
        uint32_t offset = 0;
        uint8_t flagByte = 0;
        // Entries sorted by id that all lie above this one cannot hold it (the usual case of
        // a fixed or variable column that the record leaves out).
        const bool mayHold =
            tagged_.count != 0 && !(tagged_.sortedById && tagged_.storage[0].id > column.id);
        if (mayHold && FindTaggedColumn(column.id, tagged_, offset, length, flagByte, derived)) {
            storeTagged(i, offset, length, flagByte);
        } else if (column.defaultLength > 0) {
            value = primary.defaults[i];
        }
    };

    if (!layout.sparse) {
        for (size_t i = 0; i < columnCount; ++i) resolve(i);
        return true;
    }

    // Tables of many tagged columns, most of them absent from a record: the tagged columns
    // are filled from the entries the record holds, the others one by one.
    // Each column is filled at most once, so the positions fit in one per column (were there
    // more, the row would be emptied whole next time).
    if (refilledPositions_.size() < columnCount) refilledPositions_.resize(columnCount);
    uint32_t* const filled = refilledPositions_.data();
    size_t filledCount = 0;
    bool allNoted = true;
    auto note = [&](uint32_t i) {
        if (filledCount < columnCount) {
            filled[filledCount++] = i;
        } else {
            allNoted = false;
        }
    };
    for (uint32_t i : layout.untaggedColumns) {
        resolve(i);
        note(i);
    }
    if (stamps_.size() < columnCount) stamps_.assign(columnCount, 0);
    if (++stamp_ == 0) {
        std::fill(stamps_.begin(), stamps_.end(), 0);
        stamp_ = 1;
    }
    for (const TaggedEntry& entry : tagged_) {
        if (entry.id < 256 || entry.id - 256 >= layout.taggedIndex.size()) continue;
        const int32_t i = layout.taggedIndex[entry.id - 256];
        if (i < 0 || stamps_[static_cast<size_t>(i)] == stamp_) continue;  // the first wins
        stamps_[static_cast<size_t>(i)] = stamp_;
        storeTagged(static_cast<size_t>(i), entry.offset, entry.length, entry.flagByte);
        note(static_cast<uint32_t>(i));
    }
    for (uint32_t i : layout.taggedDefaults) {
        if (stamps_[i] != stamp_ && layout.columns[i].fetch) {
            values[i] = primary.defaults[i];
            note(i);
        }
    }
    refilledRow_ = &row;
    refilledCount_ = filledCount;
    row.SetRefillTracked(allNoted);
    return true;
}

std::unique_ptr<CRowValues> CEsePageDecoder::DecodeRecordColumns(
    CTableDef* table, const uint8_t* node, uint32_t F, uint32_t C, int32_t L, uint32_t size,
    int64_t folderFilter, int64_t searchKey, uint8_t varLast) {
    (void)L;  // the area length follows from C and size
    if (table == nullptr || node == nullptr || F < 4 || F > size) return nullptr;
    const RecordLayout& layout = LayoutFor(table);
    auto row = std::make_unique<CRowValues>();
    if (!FillRow(layout, table, node, F, C, size, folderFilter, searchKey, varLast, *row))
        return nullptr;
    return row;
}

bool CEsePageDecoder::DecodeLeafRecord(CTableDef* table, const uint8_t* node, uint32_t size,
                                       int64_t searchKey, void* extra, int64_t folderFilter) {
    const LeafOutcome outcome = DecodeLeafNode(table, node, size, searchKey, extra, folderFilter);
    if (outcome == LeafOutcome::kDamaged) PassOverDamaged(DamageKind::kRecord);
    return outcome == LeafOutcome::kRow;
}

CEsePageDecoder::LeafOutcome CEsePageDecoder::DecodeLeafNode(CTableDef* table, const uint8_t* node,
                                                             uint32_t size, int64_t searchKey,
                                                             void* extra, int64_t folderFilter) {
    if (table == nullptr || node == nullptr) return LeafOutcome::kNoRow;
    // The key length, the key, and the record's 4-byte header.
    if (size < 8) return LeafOutcome::kDamaged;
    const uint32_t keyLength = ReadU16(node + 2) & kNodeKeyLengthMask;
    if (keyLength > size - 8) return LeafOutcome::kDamaged;
    const uint32_t endOfFixed = ReadU16(node + keyLength + 6);
    const uint8_t varLast = node[keyLength + 5];
    // The end of fixed data counts the 4-byte record header: a record of tagged columns only
    // ends its fixed data at 4.
    if (endOfFixed < 4) return LeafOutcome::kDamaged;
    const uint32_t F = keyLength + 8;
    const uint32_t C = keyLength + 4 + endOfFixed;
    if (recordPeek != nullptr && searchKey == 0 && folderFilter == 0 &&
        recordPeek(table, node + keyLength + 4, size - keyLength - 4, peekContext))
        return LeafOutcome::kRow;

    const bool trusted = (inPageScan_ && pageLayoutChecked_) ||
                         (trustedTable_ == table && trustedGeneration_ == layoutGeneration_);
    const RecordLayout& layout = LayoutFor(table, !trusted);
    if (inPageScan_) pageLayoutChecked_ = true;
    std::unique_ptr<CRowValues> row = std::move(spareRow_);
    if (!row) row = std::make_unique<CRowValues>();
    if (!FillRow(layout, table, node, F, C, size, folderFilter, searchKey, varLast, *row)) {
        spareRow_ = std::move(row);
        return LeafOutcome::kNoRow;
    }
    const uint8_t keep =
        rowCallback ? rowCallback(table, row.get(), callbackContext, searchKey, extra) : 1;
    if (keep) {
        table->keptRows.push_back(std::move(row));
    } else {
        spareRow_ = std::move(row);
    }
    return LeafOutcome::kRow;
}
