#include "ese/key_values.h"

#include <algorithm>
#include <cstring>

#include "ese/page_decoder.h"

namespace {

int64_t BigEndian8(const uint8_t* bytes) {
    uint64_t value = 0;
    for (int i = 0; i < 8; ++i) value = (value << 8) | bytes[i];
    return static_cast<int64_t>(value);
}

// The 0x7F skipping of separator keys over a zero-filled 20-byte buffer.
int64_t SkipSeparatorMarks(const uint8_t* buffer) {
    size_t start = 0;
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
        const uint32_t count = std::min<uint32_t>({suffixSize, 8 - prefixLength, 7});
        if (suffix != nullptr) std::memcpy(buffer + prefixLength, suffix, count);
    }
    return BigEndian8(buffer);
}

int64_t SwapInt64Bytes(int64_t value) {
    uint64_t v = static_cast<uint64_t>(value);
    uint64_t r = 0;
    for (int i = 0; i < 8; ++i) {
        r = (r << 8) | (v & 0xFF);
        v >>= 8;
    }
    return static_cast<int64_t>(r);
}
