/*
 * Turns key bytes into signed 64-bit numbers by copying them into a zero-filled buffer and reading
 * it big-endian, so a short key fills the high bytes: suffix 01 02 gives 0x0102000000000000.
 * Separator keys go through a 20-byte buffer and SkipSeparatorMarks.
 */
#include "ese/key_values.h"

#include <algorithm>
#include <cstring>

#include "ese/page_decoder.h"

namespace {

int64_t BigEndian8(const uint8_t* bytes) {
    return static_cast<int64_t>(ReadBigEndian(bytes, 8));
}

// The 0x7F skipping of separator keys over a zero-filled 20-byte buffer.
int64_t SkipSeparatorMarks(const uint8_t* buffer) {
    size_t start = 0;
    // start is at most 3, so the 8-byte read ends by byte 11, inside the 20-byte buffer.
    if (buffer[0] == 0x7F) start = buffer[2] == 0x7F ? 3 : 1;
    return BigEndian8(buffer + start);
}

}  // namespace

int64_t KeySuffixToInt64(const uint8_t* suffix, uint32_t length) {
    uint8_t buffer[8] = {};
    if (suffix != nullptr) std::memcpy(buffer, suffix, std::min<uint32_t>(length, 8));
    return BigEndian8(buffer);
}

int64_t SeparatorKeyToInt64(const uint8_t* suffix, uint32_t length) {
    if (suffix == nullptr || length == 0) return 0;
    uint8_t buffer[20] = {};
    std::memcpy(buffer, suffix, std::min<uint32_t>(length, 20));
    return SkipSeparatorMarks(buffer);
}

int64_t AssembleSeparatorKey64(const uint8_t* prefix, uint32_t prefixSize, const uint8_t* suffix,
                               uint32_t suffixSize, uint32_t prefixLength) {
    uint8_t buffer[20] = {};
    if (prefix != nullptr) std::memcpy(buffer, prefix, std::min<uint32_t>(prefixSize, 20));
    // Zeroes any prefix bytes past the node's prefix length and lays up to 9 suffix bytes there;
    // at length 8 that ends by byte 17.
    if (prefixLength <= 8) {
        std::memset(buffer + prefixLength, 0, 20 - prefixLength);
        if (suffix != nullptr)
            std::memcpy(buffer + prefixLength, suffix, std::min<uint32_t>(suffixSize, 9));
    }
    return SkipSeparatorMarks(buffer);
}

int64_t CEsePageDecoder::AssembleKey64(const uint8_t* prefix, uint32_t prefixSize,
                                       const uint8_t* suffix, uint32_t suffixSize,
                                       uint32_t prefixLength) {
    uint8_t buffer[8] = {};
    if (prefix != nullptr) std::memcpy(buffer, prefix, std::min<uint32_t>(prefixSize, 7));
    if (prefixLength < 8) {
        std::memset(buffer + prefixLength, 0, 8 - prefixLength);
        // For example, prefixLength 3 and suffixSize 10 give count = min(10, 5, 7) = 5, filling
        // bytes 3 to 7.
        const uint32_t count = std::min<uint32_t>({suffixSize, 8 - prefixLength, 7});
        if (suffix != nullptr) std::memcpy(buffer + prefixLength, suffix, count);
    }
    return BigEndian8(buffer);
}

uint32_t AssembleNodeKey(const uint8_t* prefix, uint32_t prefixLength, uint32_t nodePrefixLength,
                         const uint8_t* suffix, uint32_t suffixLength, uint8_t* key,
                         uint32_t capacity) {
    std::memset(key, 0, capacity);
    const uint32_t fromPrefix = std::min(nodePrefixLength, prefixLength);
    const uint32_t a = std::min(fromPrefix, capacity);
    if (a > 0) std::memcpy(key, prefix, a);
    const uint32_t b = std::min(suffixLength, capacity - a);
    if (b > 0) std::memcpy(key + a, suffix, b);
    // Returns the whole key length, not what fit: prefix 3 plus suffix 20 gives 23 with only 16
    // bytes kept, so callers comparing it to 4 or 8 see the real length.
    return fromPrefix + suffixLength;
}

int64_t SwapInt64Bytes(int64_t value) {
    return static_cast<int64_t>(ReverseBytes64(static_cast<uint64_t>(value)));
}
