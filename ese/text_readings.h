// Readings of a value's bytes as zero-terminated text at a byte offset. Reads are bounded to
// the data; the bytes after the data count as zero, as the value's zero tail holds them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/coding.h"

// Number of bytes before the first zero byte at `offset` (0 outside the data).
size_t EightBitTextLength(const uint8_t* data, int64_t length, int64_t offset);
// Number of little-endian 16-bit units before the first zero unit at `offset` (0 outside).
size_t SixteenBitTextLength(const uint8_t* data, int64_t length, int64_t offset);

// The little-endian 16-bit unit at `offset` (inside the data); a unit cut by the data's end has
// the missing high byte zero.
inline uint16_t SixteenBitUnitAt(const uint8_t* data, int64_t length, int64_t offset) {
    return length - offset >= 2 ? ReadU16(data + offset) : data[offset];
}

// The 8-bit reading: the bytes up to the first zero, converted from Windows-1252.
std::u16string ReadEightBitText(const uint8_t* data, int64_t length, int64_t offset);
// The 16-bit reading: little-endian UTF-16 code units up to the first zero unit.
std::u16string ReadSixteenBitText(const uint8_t* data, int64_t length, int64_t offset);
