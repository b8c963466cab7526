// Compressed column values: tagged values and long-value chunks stored compressed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ese/database_header.h"

// A tagged value with its flag byte. Returns true and fills `out` with the decompressed bytes
// when the value is compressed in a form this reader knows; false when the value is to be used
// as stored. Revision 17 selects the form by the value's length and first byte; later revisions
// by the scheme in the first byte (7-bit ASCII, 7-bit Unicode, Xpress, LZ4). Damaged compressed
// data yields whatever output was produced before a stop rule applied (a damaged LZ4 block
// yields none), and sets `*damaged` when `damaged` is given. Nothing is read outside the value.
bool DecompressColumnValue(const uint8_t* data, size_t length, uint8_t flagByte,
                           int32_t formatRevision, std::vector<uint8_t>& out,
                           bool* damaged = nullptr);

// Whether a tagged value's flag byte marks it compressed (0xFF: no flag byte at all). A value
// not so marked is used as stored at every revision.
inline bool FlagSaysCompressed(uint8_t flagByte) {
    return flagByte != 0xFF && (flagByte & 0x02) != 0;
}

// The flag byte's bit for a value stored apart from the record (its long-value id is stored).
constexpr uint8_t kTagFlagSeparated = 0x04;
inline bool FlagSaysSeparated(uint8_t flagByte) {
    return flagByte != 0xFF && (flagByte & kTagFlagSeparated) != 0;
}
// Whether DecompressColumnValue takes the tagged value for 7-bit text (later revisions), and in
// which form: one byte (kNarrow) or one UTF-16LE unit (kWide) per character.
enum class SevenBitForm { kNone, kNarrow, kWide };
inline SevenBitForm SevenBitFormOf(const uint8_t* data, size_t length, uint8_t flagByte,
                                   int32_t formatRevision) {
    // Revision 17 selects its forms otherwise (by the value's length).
    if (data == nullptr || length == 0 || formatRevision <= kNewerLayoutRevision)
        return SevenBitForm::kNone;
    if (!FlagSaysCompressed(flagByte)) return SevenBitForm::kNone;
    if (data[0] >= 0x08 && data[0] <= 0x0F) return SevenBitForm::kNarrow;
    if (data[0] >= 0x10 && data[0] <= 0x17) return SevenBitForm::kWide;
    return SevenBitForm::kNone;
}

// A long-value chunk. `expectedSize` is the chunk's logical size (the chunk size, or what is
// left of the long value for its last chunk; 0 when unknown). Returns true and fills `out` when
// the chunk is compressed: at revision 17 when it starts with the Xpress scheme byte, from
// revision 18 on when it is shorter than expected. Below revision 17 chunks are never compressed.
// Damaged compressed data is handled as by DecompressColumnValue.
bool DecompressLongValueChunk(const uint8_t* data, size_t length, uint32_t expectedSize,
                              int32_t formatRevision, std::vector<uint8_t>& out,
                              bool* damaged = nullptr);
