#include "ese/xpress_decoder.h"

#include <algorithm>
#include <cstring>

#include "platform/coding.h"

bool DecodeXpressPlainLz77(const uint8_t* stream, size_t streamLength, size_t expectedSize,
                           XpressRules rules, std::vector<uint8_t>& out) {
    const size_t expected = std::min(expectedSize, kXpressOutputMost);
    const bool revision17 = rules == XpressRules::kRevision17;
    out.resize(expected);
    uint8_t* const o = out.data();

    size_t i = 0;  // output position
    size_t p = 0;  // stream position
    uint32_t flags = 0;
    unsigned pendingFlags = 0;
    const uint8_t* halfNibble = nullptr;  // byte whose high nibble is still to be used

    bool damaged = false;
    // True when `need` more stream bytes are not there: the stream is damaged.
    auto missing = [&](size_t need) {
        if (need <= streamLength - p) return false;
        damaged = true;
        return true;
    };
    // True when decoding stops before a token that needs `need` more stream bytes: at revision
    // 17 once the read position has passed the expected size, else when the bytes are missing.
    auto cut = [&](size_t need) { return (revision17 && p > expected) || missing(need); };

    while (i < expected) {
        if (pendingFlags == 0) {
            if (cut(4)) break;
            flags = ReadU32(stream + p);
            p += 4;
            pendingFlags = 32;
        }
        --pendingFlags;
        if (((flags >> pendingFlags) & 1u) == 0) {
            if (cut(1)) break;
            o[i++] = stream[p++];
            continue;
        }

        if (cut(2)) break;
        const uint32_t word = ReadU16(stream + p);
        p += 2;
        const size_t distance = (word >> 3) + 1;
        size_t length = word & 7u;
        if (length == 7) {
            uint32_t nibble = 0;
            if (halfNibble == nullptr) {
                if (cut(1)) break;
                halfNibble = stream + p++;
                nibble = *halfNibble & 0x0Fu;
            } else {
                if (revision17 && p > expected) break;
                nibble = *halfNibble >> 4;
                halfNibble = nullptr;
            }
            length = nibble;
            if (nibble == 15) {
                if (missing(1)) break;
                const uint32_t extra = stream[p++];
                if (extra == 255) {
                    if (missing(2)) break;
                    const uint32_t full = ReadU16(stream + p);
                    p += 2;
                    // A word below 22 cannot hold a length; 0 would announce a 32-bit length.
                    if (full < 22) {
                        damaged = true;
                        break;
                    }
                    length = full - 22;
                } else {
                    length = extra;
                }
                length += 15;
            }
            length += 7;
        }
        length += 3;
        if (distance > i) {  // the match would start before the output
            damaged = true;
            break;
        }

        // Bytes are written only below the expected size; the position advances regardless.
        const size_t written = std::min(length, expected - i);
        // An overlapping match repeats the last `distance` bytes; copying whole periods at a
        // time keeps every copy's source apart from its destination.
        uint8_t* dst = o + i;
        for (size_t done = 0; done < written;) {
            const size_t period = distance * ((done + distance) / distance);
            const size_t n = std::min(period, written - done);
            std::memcpy(dst + done, dst + done - period, n);
            done += n;
        }
        i += length;
    }

    if (revision17) {
        // Past the expected size the output is zero: resize value-initialises the added bytes.
        out.resize(std::min(i, kXpressOutputMost));
    } else {
        out.resize(std::min(i, expected));
    }
    return !damaged;
}
