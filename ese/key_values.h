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

// A node's full key: the first `nodePrefixLength` bytes of the page's common prefix (of
// `prefixLength` bytes; no more than it holds), then the node's own suffix. Its first `capacity`
// bytes are copied to `key`, zero-filled beyond the key. Returns the full key's length.
uint32_t AssembleNodeKey(const uint8_t* prefix, uint32_t prefixLength, uint32_t nodePrefixLength,
                         const uint8_t* suffix, uint32_t suffixLength, uint8_t* key,
                         uint32_t capacity);

// The mask of a 64-bit long-value id: the key's top bit marks the 64-bit form.
constexpr uint64_t kLongValueId64Mask = 0x7FFF'FFFF'FFFF'FFFFULL;

// The eight bytes of a value in reverse order.
int64_t SwapInt64Bytes(int64_t value);
