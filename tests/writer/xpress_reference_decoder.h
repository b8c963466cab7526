// Plain LZ77 (Xpress) decoding written out from the published algorithm, for the writer's own
// tests only: it checks what the writer's compressor produced.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/writer/byte_order.h"

namespace esewriter {

// Plain LZ77 decoding as the published algorithm states it.
inline std::vector<uint8_t> XpressDecode(const std::vector<uint8_t>& in, size_t outSize) {
    std::vector<uint8_t> out;
    size_t p = 0;
    uint32_t flags = 0;
    int flagCount = 0;
    // Index of the byte whose high nibble still holds the next long-match length; SIZE_MAX while
    // no such byte is waiting.
    size_t lastHalf = SIZE_MAX;
    while (out.size() < outSize) {
        if (flagCount == 0) {
            if (p + 4 > in.size()) break;
            flags = LoadLe32(in.data() + p);
            p += 4;
            flagCount = 32;
        }
        --flagCount;
        if (((flags >> flagCount) & 1) == 0) {
            if (p >= in.size()) break;
            out.push_back(in[p++]);
            continue;
        }
        if (p == in.size()) break;
        if (p + 2 > in.size()) return {};
        uint16_t m = LoadLe16(in.data() + p);
        p += 2;
        // The low three bits are the length minus 3 and the rest is the distance minus 1: m =
        // 0x0011 gives len 1 and dist 3, so four bytes are copied from three back.
        size_t len = m & 7;
        size_t dist = (m >> 3) + 1;
        if (len == 7) {
            // The first long match takes the low nibble of a new byte, and the following one
            // reuses that same byte's high nibble.
            if (lastHalf == SIZE_MAX) {
                len = in.at(p) & 0x0F;
                lastHalf = p++;
            } else {
                len = in.at(lastHalf) >> 4;
                lastHalf = SIZE_MAX;
            }
            if (len == 15) {
                len = in.at(p++);
                if (len == 255) {
                    len = LoadLe16(in.data() + p);
                    p += 2;
                    // The 16-bit form holds the whole extra length, so the 15 + 7 added below is
                    // taken off first.
                    if (len < 15 + 7) return {};
                    len -= 15 + 7;
                }
                len += 15;
            }
            len += 7;
        }
        len += 3;
        if (dist > out.size()) return {};
        // Copies one byte at a time so that a distance shorter than the length repeats bytes just
        // written.
        for (size_t i = 0; i < len; ++i) out.push_back(out[out.size() - dist]);
    }
    return out;
}

}  // namespace esewriter
