#include "ese/seven_bit_unpack.h"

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

void UnpackSevenBitCounted(const uint8_t* value, size_t length, bool wide,
                           std::vector<uint8_t>& out) {
    if (length < 2) {
        out.clear();
        return;
    }
    // The bit count never exceeds the bits of bytes 1 to the end, so every read stays inside.
    const size_t bitCount = (length - 2) * 8 + (value[0] & 7u) + 1;
    const size_t count = bitCount / 7;
    out.resize(wide ? count * 2 : count);
    uint8_t* o = out.data();
    const uint8_t* in = value + 1;
    uint32_t bits = 0;
    unsigned held = 0;
    for (size_t k = 0; k < count; ++k) {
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
