/*
 * Unpacks 7-bit packed text. UnpackSevenBitRun emits one byte per 7 bits of the whole run. The
 * counted form sizes its output from the header byte and fills it through UnpackSevenBitCountedTo.
 * That function works in three stages: sixteen characters per fourteen bytes with SSSE3 when the
 * CPU has it and at least sixteen remain, then eight per seven bytes through 64-bit shifts on
 * little-endian hosts, then one bit-by-bit loop. Each stage resumes at the character and input
 * byte the previous one reached, so all three keep 7 input bytes per 8 characters and leave the
 * input byte-aligned.
 */
#include "ese/seven_bit_unpack.h"

#include <bit>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

void UnpackSevenBitRun(const uint8_t* bits, size_t length, std::vector<uint8_t>& out) {
    // Room for one byte per 7 bits plus the leftover byte; for example, length 7 gives 56 / 7 + 2
    // = 10 slots, of which 8 are used.
    out.resize(length * 8 / 7 + 2);
    uint8_t* o = out.data();
    size_t n = 0;
    uint16_t accumulator = 0;
    unsigned shift = 0;
    for (size_t k = 0; k < length; ++k) {
        // `shift` counts the bits carried over before this byte (0 to 6), so the accumulator holds
        // at most 14 bits and fits in 16.
        accumulator = static_cast<uint16_t>(accumulator | (bits[k] << shift));
        o[n++] = static_cast<uint8_t>(accumulator & 0x7F);
        accumulator = static_cast<uint16_t>(accumulator >> 7);
        // Each byte adds 8 bits and removes 7, so after seven bytes the 7 carried bits form one
        // more whole character.
        if (++shift == 7) {
            o[n++] = static_cast<uint8_t>(accumulator & 0x7F);
            accumulator = static_cast<uint16_t>(accumulator >> 7);
            shift = 0;
        }
    }
    // Leftover bits that are all zero are dropped; for example, the single byte 0x80 gives 0x00
    // and then a final 0x01.
    if (accumulator != 0) o[n++] = static_cast<uint8_t>(accumulator & 0x7F);
    out.resize(n);
}

void UnpackSevenBitCounted(const uint8_t* value, size_t length, bool wide,
                           std::vector<uint8_t>& out) {
    // A value shorter than two bytes sizes `out` to 0, so the writer runs only when there is room.
    out.resize(SevenBitCountedSize(value, length, wide));
    if (!out.empty()) UnpackSevenBitCountedTo(value, length, wide, out.data());
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VANTOR_SEVEN_BIT_SSSE3 1
namespace {

// Sixteen characters from every fourteen bytes while sixteen bytes can be loaded: each 16-bit
// lane takes the two bytes that hold its character, multiplies it up to bit 7 and shifts it
// down. Returns the characters written (a multiple of 8; 7 bytes read for every 8).
__attribute__((target("ssse3"))) size_t UnpackSixteenAtATime(const uint8_t* in, size_t inAvailable,
                                                             size_t count, bool wide, uint8_t* o) {
    // Lane j takes the two bytes holding bit 7j. `raise` is 2^(7 - 7j mod 8), so after the
    // multiply the character sits in bits 7 to 13. For j = 2 (bit 14), the lane holds bytes 1 and
    // 2, the multiplier is 2, and the shift right by 7 leaves bits 6 to 12 of that pair. pickHigh
    // repeats this for characters 8 to 15 from byte 7 on.
    const __m128i pickLow = _mm_setr_epi8(0, 1, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7);
    const __m128i pickHigh = _mm_setr_epi8(7, 8, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14);
    const __m128i raise = _mm_setr_epi16(128, 1, 2, 4, 8, 16, 32, 64);
    const __m128i sevenBits = _mm_set1_epi16(0x7F);
    size_t k = 0;
    // A load takes 16 bytes although only 14 are consumed, hence the 16-byte check on the input.
    while (16 <= count - k && inAvailable >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        __m128i low = _mm_shuffle_epi8(bytes, pickLow);
        __m128i high = _mm_shuffle_epi8(bytes, pickHigh);
        low = _mm_and_si128(_mm_srli_epi16(_mm_mullo_epi16(low, raise), 7), sevenBits);
        high = _mm_and_si128(_mm_srli_epi16(_mm_mullo_epi16(high, raise), 7), sevenBits);
        if (wide) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 2 * k), low);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 2 * k + 16), high);
        } else {
            // Every lane is at most 0x7F, so the saturating pack narrows without changing any
            // value.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o + k), _mm_packus_epi16(low, high));
        }
        k += 16;
        in += 14;
        inAvailable -= 14;
    }
    return k;
}

bool HasSsse3() {
    // The CPU check runs once; later calls reuse the stored answer.
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}

}  // namespace
#endif

void UnpackSevenBitCountedTo(const uint8_t* value, size_t length, bool wide, uint8_t* o) {
    // An empty or header-only value writes nothing.
    if (length < 2) return;
    // The bit count never exceeds the bits of bytes 1 to the end, so every read stays inside.
    const size_t bitCount = (length - 2) * 8 + (value[0] & 7u) + 1;
    const size_t count = bitCount / 7;
    const uint8_t* in = value + 1;
    const uint8_t* const inEnd = value + length;
    size_t k = 0;
#ifdef VANTOR_SEVEN_BIT_SSSE3
    if (count >= 16 && HasSsse3()) {
        // `k` is a multiple of 16, and each 16 characters used 14 input bytes.
        k = UnpackSixteenAtATime(in, static_cast<size_t>(inEnd - in), count, wide, o);
        in += k / 8 * 7;
    }
#endif
    // The 64-bit load below reads the bytes as little-endian only on such hosts; others go
    // straight to the bit loop.
    if constexpr (std::endian::native == std::endian::little) {
        // Eight characters from every seven bytes. 8 * 7 * groups <= count * 7 <= bitCount, so
        // the groups' bytes lie inside; a group near the end is loaded with its seven bytes only.
        const size_t groups = (count - k) / 8;
        for (size_t g = 0; g < groups; ++g, in += 7) {
            uint64_t x = 0;
            // Eight characters need only 56 bits; the 8th byte is loaded only when it exists, to
            // stay inside the value.
            if (inEnd - in >= 8) {
                std::memcpy(&x, in, 8);
            } else {
                std::memcpy(&x, in, 7);
            }
            if (wide) {
                // Wide output splits the 56 bits into two 28-bit halves of four characters each.
                // Every character is spread into its own 16-bit lane with a zero high byte.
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
                // Character j sits at bit 7j; shifting left by j puts it at bit 8j, the start of
                // output byte j.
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
    // The bit loop refills one byte whenever fewer than 7 bits are held, so at most 14 bits are
    // held at once.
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
            // 7-bit characters always have a zero high byte as UTF-16LE units.
            o[2 * k + 1] = 0;
        } else {
            o[k] = c;
        }
    }
}
