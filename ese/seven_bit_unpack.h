// 7-bit packed text: consecutive 7-bit characters stored as a little-endian bit stream, least
// significant bits first, after a one-byte header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The revision-17 unpacking of the bytes after the header: one output byte per 7 bits, and a
// final byte for the bits left over when they are not all zero. Output is at most
// `length * 8 / 7 + 1` bytes; it replaces `out`.
void UnpackSevenBitRun(const uint8_t* bits, size_t length, std::vector<uint8_t>& out);

// Unpacking by the header byte of the value (header included in `value`): its low three bits
// give the number of bits used in the final byte less one, so the value holds exactly
// ((length - 2) * 8 + low3 + 1) / 7 characters. `wide` writes each character as a UTF-16LE code
// unit (two bytes). A value shorter than two bytes gives an empty output.
void UnpackSevenBitCounted(const uint8_t* value, size_t length, bool wide,
                           std::vector<uint8_t>& out);

// The output size of UnpackSevenBitCounted for the value: its character count, twice that when
// `wide`; 0 for a value shorter than two bytes.
inline size_t SevenBitCountedSize(const uint8_t* value, size_t length, bool wide) {
    if (length < 2) return 0;
    const size_t count = ((length - 2) * 8 + (value[0] & 7u) + 1) / 7;
    return wide ? count * 2 : count;
}

// UnpackSevenBitCounted into `out`, which holds SevenBitCountedSize(value, length, wide) bytes.
void UnpackSevenBitCountedTo(const uint8_t* value, size_t length, bool wide, uint8_t* out);
