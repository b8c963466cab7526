#include "ese/xpress_decoder.h"

#include <algorithm>
#include <cstring>

namespace {

inline uint32_t ReadLe16(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8);
}

inline uint32_t ReadLe32(const uint8_t* p) {
    return ReadLe16(p) | (ReadLe16(p + 2) << 16);
}

}  // namespace

void DecodeXpressPlainLz77(const uint8_t* stream, size_t streamLength, size_t expectedSize,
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

    // True when `need` more stream bytes cannot be read at the current position.
    auto cut = [&](size_t need) { return need > streamLength - p || (revision17 && p > expected); };

    while (i < expected) {
        if (pendingFlags == 0) {
            if (cut(4)) break;
            flags = ReadLe32(stream + p);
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
        const uint32_t word = ReadLe16(stream + p);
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
                if (p >= streamLength) break;
                const uint32_t extra = stream[p++];
                if (extra == 255) {
                    if (streamLength - p < 2) break;
                    const uint32_t full = ReadLe16(stream + p);
                    p += 2;
                    // A word below 22 cannot hold a length; 0 would announce a 32-bit length.
                    if (full < 22) break;
                    length = full - 22;
                } else {
                    length = extra;
                }
                length += 15;
            }
            length += 7;
        }
        length += 3;
        if (distance > i) break;  // the match would start before the output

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
}
