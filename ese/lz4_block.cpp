/*
 * Wraps liblz4's bounded block decoder so callers get a vector sized to the bytes actually
 * produced.
 */
#include "ese/lz4_block.h"

#include <lz4.h>

#include <climits>

bool DecodeLz4Block(const uint8_t* block, size_t blockLength, size_t declaredSize,
                    std::vector<uint8_t>& out) {
    out.clear();
    // liblz4 takes int lengths, so larger sizes are refused rather than narrowed.
    if (blockLength > INT_MAX || declaredSize > INT_MAX) return false;
    if (declaredSize == 0) return true;
    out.resize(declaredSize);
    const int produced = LZ4_decompress_safe(
        reinterpret_cast<const char*>(block), reinterpret_cast<char*>(out.data()),
        static_cast<int>(blockLength), static_cast<int>(declaredSize));
    if (produced < 0) {
        out.clear();
        return false;
    }
    out.resize(static_cast<size_t>(produced));
    return true;
}
