// Key values: branch-node and long-value keys built into signed 64-bit numbers, taking bytes
// big-endian (the first byte taken is the most significant) and zero-filling the low end.
#pragma once

#include <cstdint>

// The first 8 bytes of a key suffix; an empty suffix gives 0.
int64_t KeySuffixToInt64(const uint8_t* suffix, uint32_t length);

// A separator key of a root page: a leading 0x7F is skipped, and when byte 2 is also 0x7F the
// value starts at byte 3.
int64_t SeparatorKeyToInt64(const uint8_t* suffix, uint32_t length);

// A separator key assembled from the page's common prefix, a node's suffix and its prefix
// length, with the 0x7F skipping of SeparatorKeyToInt64.
int64_t AssembleSeparatorKey64(const uint8_t* prefix, uint32_t prefixSize, const uint8_t* suffix,
                               uint32_t suffixSize, uint32_t prefixLength);

// The eight bytes of a value in reverse order.
int64_t SwapInt64Bytes(int64_t value);
