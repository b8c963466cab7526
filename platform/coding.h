// Fixed-width numbers read from byte buffers: little-endian, as the database pages, compressed
// RTF headers and the streaming file's extent lists store them, and big-endian, as keys store
// theirs. The caller makes sure the bytes lie inside its buffer.
#pragma once

#include <cstdint>

inline uint16_t ReadU16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint32_t ReadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline uint64_t ReadU64(const uint8_t* p) {
    return static_cast<uint64_t>(ReadU32(p)) | (static_cast<uint64_t>(ReadU32(p + 4)) << 32);
}
// A little-endian read of `count` bytes (at most 8): fewer than a number's width give its low
// bytes.
inline uint64_t ReadLittleEndian(const uint8_t* p, int count) {
    uint64_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = (value << 8) | p[i];
    return value;
}
// The eight bytes of `value` in reverse order: a number read little-endian as it reads
// big-endian.
inline uint64_t ReverseBytes64(uint64_t value) {
    uint64_t reversed = 0;
    for (int i = 0; i < 8; ++i, value >>= 8) reversed = (reversed << 8) | (value & 0xFF);
    return reversed;
}
// A big-endian read of `count` bytes (at most 8).
inline uint64_t ReadBigEndian(const uint8_t* p, int count) {
    uint64_t value = 0;
    for (int i = 0; i < count; ++i) value = (value << 8) | p[i];
    return value;
}
