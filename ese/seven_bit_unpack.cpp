#include "ese/seven_bit_unpack.h"

#include <bit>
#include <cstring>

void UnpackSevenBitRun(const uint8_t* bits, size_t length, std::vector<uint8_t>& out) {
    out.resize(length * 8 / 7 + 2);
    uint8_t* o = out.data();
    size_t n = 0;
    uint16_t accumulator = 0;
    unsigned shift = 0;
    for (size_t k = 0; k < length; ++k) {
        accumulator = static_cast<uint16_t>(accumulator | (bits[k] << shift));
        o[n++] = static_cast<uint8_t>(accumulator & 0x7F);
        accumulator = static_cast<uint16_t>(accumulator >> 7);
        if (++shift == 7) {
            o[n++] = static_cast<uint8_t>(accumulator & 0x7F);
            accumulator = static_cast<uint16_t>(accumulator >> 7);
            shift = 0;
        }
    }
    if (accumulator != 0) o[n++] = static_cast<uint8_t>(accumulator & 0x7F);
    out.resize(n);
}

size_t SevenBitCountedSize(const uint8_t* value, size_t length, bool wide) {
    if (length < 2) return 0;
    const size_t count = ((length - 2) * 8 + (value[0] & 7u) + 1) / 7;
    return wide ? count * 2 : count;
}

void UnpackSevenBitCounted(const uint8_t* value, size_t length, bool wide,
                           std::vector<uint8_t>& out) {
    out.resize(SevenBitCountedSize(value, length, wide));
    if (!out.empty()) UnpackSevenBitCountedTo(value, length, wide, out.data());
}

void UnpackSevenBitCountedTo(const uint8_t* value, size_t length, bool wide, uint8_t* o) {
    if (length < 2) return;
    // The bit count never exceeds the bits of bytes 1 to the end, so every read stays inside.
    const size_t bitCount = (length - 2) * 8 + (value[0] & 7u) + 1;
    const size_t count = bitCount / 7;
    const uint8_t* in = value + 1;
    const uint8_t* const inEnd = value + length;
    size_t k = 0;
    if constexpr (std::endian::native == std::endian::little) {
        // Eight characters from every seven bytes. 8 * 7 * groups <= count * 7 <= bitCount, so
        // the groups' bytes lie inside; a group near the end is loaded with its seven bytes only.
        const size_t groups = count / 8;
        for (size_t g = 0; g < groups; ++g, in += 7) {
            uint64_t x = 0;
            if (inEnd - in >= 8) {
                std::memcpy(&x, in, 8);
            } else {
                std::memcpy(&x, in, 7);
            }
            if (wide) {
                const uint64_t low = x & 0x0FFF'FFFFU;
                const uint64_t high = (x >> 28) & 0x0FFF'FFFFU;
                const uint64_t w0 = (low & 0x7FU) | ((low << 9) & 0x7F'0000U) |
                                    ((low << 18) & 0x7F'0000'0000ULL) |
                                    ((low << 27) & 0x7F'0000'0000'0000ULL);
                const uint64_t w1 = (high & 0x7FU) | ((high << 9) & 0x7F'0000U) |
                                    ((high << 18) & 0x7F'0000'0000ULL) |
                                    ((high << 27) & 0x7F'0000'0000'0000ULL);
                std::memcpy(o + 2 * k, &w0, 8);
                std::memcpy(o + 2 * k + 8, &w1, 8);
            } else {
                const uint64_t w = (x & 0x7FU) | ((x << 1) & 0x7F00U) | ((x << 2) & 0x7F'0000U) |
                                   ((x << 3) & 0x7F00'0000U) | ((x << 4) & 0x7F'0000'0000ULL) |
                                   ((x << 5) & 0x7F00'0000'0000ULL) |
                                   ((x << 6) & 0x7F'0000'0000'0000ULL) |
                                   ((x << 7) & 0x7F00'0000'0000'0000ULL);
                std::memcpy(o + k, &w, 8);
            }
            k += 8;
        }
    }
    uint32_t bits = 0;
    unsigned held = 0;
    for (; k < count; ++k) {
        if (held < 7) {
            bits |= static_cast<uint32_t>(*in++) << held;
            held += 8;
        }
        const auto c = static_cast<uint8_t>(bits & 0x7F);
        bits >>= 7;
        held -= 7;
        if (wide) {
            o[2 * k] = c;
            o[2 * k + 1] = 0;
        } else {
            o[k] = c;
        }
    }
}
