// The null bitmap of a record's fixed columns: ceil(n/8) bytes ending at the end of the fixed
// data, n the last fixed column id the record holds; bit (id - 1), counted from the first byte's
// lowest bit, is set when fixed column id is NULL.
#pragma once

#include <cstdint>

// Bytes of the bitmap of a record whose last fixed column id is `lastFixedId`.
inline uint32_t FixedNullBitmapBytes(uint32_t lastFixedId) {
    return (lastFixedId + 7) / 8;
}

// Whether fixed column `id` (1 up to the last fixed column id) is NULL; `bitmap` is the bitmap's
// first byte.
inline bool FixedColumnIsNull(const uint8_t* bitmap, uint32_t id) {
    const uint32_t bit = id - 1;
    return ((bitmap[bit / 8] >> (bit % 8)) & 1U) != 0;
}
