#include "tests/writer/ese_checksum.h"

#include "tests/writer/byte_order.h"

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
    // Row and column parity of the block's bits: a simple Hamming-style code over the words
    // (bit position and word position of every set bit folded into the two halves). Readers
    // of these test files check the XOR word only.
    uint32_t rowParity = 0;
    uint32_t colParity = 0;
    for (size_t i = headerBlock ? 8 : 0; i + 4 <= size; i += 4) {
        uint32_t w = LoadLe32(block + i);
        colParity ^= w;
        if (__builtin_parity(w)) rowParity ^= static_cast<uint32_t>(i / 4);
    }
    return (rowParity << 16) ^ (static_cast<uint32_t>(__builtin_popcount(colParity)) & 0xFFFF);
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
