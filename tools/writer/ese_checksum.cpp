#include "tools/writer/ese_checksum.h"

#include "tools/writer/byte_order.h"

namespace esewriter {

namespace {

uint32_t XorWords(const uint8_t* p, size_t from, size_t to) {
    uint32_t x = 0;
    for (size_t i = from; i + 4 <= to; i += 4) x ^= LoadLe32(p + i);
    return x;
}

}  // namespace

void StoreHeaderChecksum(uint8_t* header, size_t pageSize) {
    StoreLe32(header, 0x89ABCDEFu ^ XorWords(header, 4, pageSize));
}

uint32_t BlockEcc(const uint8_t* block, size_t size, bool headerBlock) {
    // A Hamming code over the block's bits: every set bit at bit position P (byte offset times 8
    // plus the bit, counted from the block start) contributes P to the low half and its
    // complement within the width of the largest position to the high half.
    uint32_t width = 0;
    while ((size_t{1} << width) < size * 8) ++width;
    const uint32_t mask = (1u << width) - 1;
    uint32_t positions = 0;
    uint32_t parity = 0;
    for (size_t i = headerBlock ? 8 : 0; i + 4 <= size; i += 4) {
        uint32_t w = LoadLe32(block + i);
        while (w) {
            uint32_t bit = static_cast<uint32_t>(__builtin_ctz(w));
            positions ^= static_cast<uint32_t>(i * 8) + bit;
            parity ^= 1;
            w &= w - 1;
        }
    }
    uint32_t high = (positions ^ (parity ? mask : 0)) & 0xFFFF;
    return (high << 16) | (positions & 0xFFFF);
}

void StorePageChecksum(uint8_t* page, size_t pageSize, uint32_t pageNumber, bool ecc) {
    if (!ecc) {
        StoreLe32(page + 4, pageNumber);
        StoreLe32(page, 0x89ABCDEFu ^ XorWords(page, 4, pageSize));
        return;
    }
    if (pageSize <= 8192) {
        StoreLe32(page + 4, BlockEcc(page, pageSize, true));
        StoreLe32(page, XorWords(page, 8, pageSize) ^ pageNumber);
        return;
    }
    size_t block = pageSize / 4;
    for (int b = 1; b < 4; ++b) {
        const uint8_t* start = page + block * b;
        uint8_t* slot = page + 40 + 8 * (b - 1);
        StoreLe32(slot, XorWords(start, 0, block) ^ pageNumber);
        StoreLe32(slot + 4, BlockEcc(start, block, false));
    }
    StoreLe32(page + 4, BlockEcc(page, block, true));
    StoreLe32(page, XorWords(page, 8, block) ^ pageNumber);
}

}  // namespace esewriter
