/*
 * Keeps a whole database file in memory, reads it with Load, changes bytes of its logical pages
 * and writes it back with Save. Logical page n lies at file offset (n + 1) * pageSize, after the
 * two header pages; Page maps numbers to offsets and refuses page 0 and pages past the end, so
 * each page mutator does nothing or returns false there. A mutator given rechecksum stores a fresh
 * checksum through Rechecksum, in the format the page's flags or size call for.
 */
#include "tools/writer/damage.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "tools/writer/btree_writer.h"
#include "tools/writer/byte_order.h"
#include "tools/writer/ese_checksum.h"

namespace esewriter {

DamagedImage::DamagedImage(std::vector<uint8_t> bytes, uint32_t pageSize)
    : bytes_(std::move(bytes)), pageSize_(pageSize) {}

DamagedImage DamagedImage::Load(const std::string& path, uint32_t pageSize) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("esewriter: cannot read " + path);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    return DamagedImage(std::move(bytes), pageSize);
}

void DamagedImage::Save(const std::string& path) const {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes_.data()),
              static_cast<std::streamsize>(bytes_.size()));
    if (!out) throw std::runtime_error("esewriter: cannot write " + path);
}

uint32_t DamagedImage::PageCount() const {
    size_t pages = bytes_.size() / pageSize_;
    // The two header pages are not counted, nor is a partial last page: a 5.5-page file gives 3.
    return pages > 2 ? static_cast<uint32_t>(pages - 2) : 0;
}

uint8_t* DamagedImage::Page(uint32_t pageNumber) {
    // With 8192-byte pages, page 1 starts at 16384, just after the two header pages.
    size_t offset = static_cast<size_t>(pageNumber + 1) * pageSize_;
    if (pageNumber == 0 || offset + pageSize_ > bytes_.size()) return nullptr;
    return bytes_.data() + offset;
}

void DamagedImage::Rechecksum(uint32_t pageNumber) {
    uint8_t* p = Page(pageNumber);
    if (!p) return;
    // Pages above 8 KiB always use the newer checksum form; smaller ones only when their flags say
    // so.
    bool ecc = (LoadLe32(p + 36) & kPageNewChecksum) != 0 || pageSize_ > 8192;
    StorePageChecksum(p, pageSize_, pageNumber, ecc);
}

void DamagedImage::FlipBit(size_t offset, int bit) {
    if (offset < bytes_.size()) bytes_[offset] ^= static_cast<uint8_t>(1u << (bit & 7));
}

void DamagedImage::FlipRandomBits(uint32_t count, uint32_t seed) {
    const size_t start = 2 * static_cast<size_t>(pageSize_);
    if (bytes_.size() <= start) return;
    // The seed goes through one step of a 64-bit linear congruential generator; each later step
    // yields an offset from bits 16 and up and a bit number (0..7) from the top three bits.
    uint64_t state = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    for (uint32_t i = 0; i < count; ++i) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // Offsets are taken modulo the bytes after the header pages, so the header pages are never
        // flipped.
        size_t offset = start + static_cast<size_t>((state >> 16) % (bytes_.size() - start));
        FlipBit(offset, static_cast<int>(state >> 61));
    }
}

void DamagedImage::ZeroPage(uint32_t pageNumber) {
    if (uint8_t* p = Page(pageNumber)) std::fill(p, p + pageSize_, 0);
}

void DamagedImage::Truncate(uint32_t pageNumber, uint32_t keepBytes) {
    // Only shrinks: with 4096-byte pages, page 3 and keepBytes 100 keep 4 * 4096 + 100 = 16484
    // bytes.
    size_t size = static_cast<size_t>(pageNumber + 1) * pageSize_ + keepBytes;
    if (size < bytes_.size()) bytes_.resize(size);
}

bool DamagedImage::PointChildAt(uint32_t branchPage, uint32_t node, uint32_t target,
                                bool rechecksum) {
    uint8_t* p = Page(branchPage);
    if (!p) return false;
    const uint32_t header = PageHeaderSize(pageSize_);
    const uint32_t mask = pageSize_ > 8192 ? 0x7FFF : 0x1FFF;
    // Only the low 12 bits of the word hold the tag count.
    const uint32_t tags = LoadLe16(p + 34) & 0x0FFF;
    // Tag 0 is the prefix or space header, not a child pointer.
    if (node == 0 || node >= tags) return false;
    const uint8_t* tag = p + pageSize_ - 4 * (node + 1);
    uint32_t size = LoadLe16(tag) & mask;
    uint32_t offset = LoadLe16(tag + 2) & mask;
    // A node shorter than 4 bytes, or one reaching past the page, is left unchanged.
    if (size < 4 || header + offset + size > pageSize_) return false;
    // The child page number is the last 4 bytes of the node.
    StoreLe32(p + header + offset + size - 4, target);
    if (rechecksum) Rechecksum(branchPage);
    return true;
}

void DamagedImage::SetNextPage(uint32_t pageNumber, uint32_t next, bool rechecksum) {
    if (uint8_t* p = Page(pageNumber)) {
        StoreLe32(p + 20, next);
        if (rechecksum) Rechecksum(pageNumber);
    }
}

void DamagedImage::SetTagCount(uint32_t pageNumber, uint16_t count, bool rechecksum) {
    if (uint8_t* p = Page(pageNumber)) {
        StoreLe16(p + 34, count);
        if (rechecksum) Rechecksum(pageNumber);
    }
}

void DamagedImage::SetTag(uint32_t pageNumber, uint32_t tag, uint16_t size, uint16_t offset,
                          bool rechecksum) {
    uint8_t* p = Page(pageNumber);
    // The tag must lie inside the page, counted 4 bytes per tag from its end.
    if (!p || 4 * (tag + 1) > pageSize_) return;
    uint8_t* t = p + pageSize_ - 4 * (tag + 1);
    if (pageSize_ > 8192) {
        StoreLe16(t, size);
        StoreLe16(t + 2, offset);
    } else {
        // Small pages keep the node flags in the top three bits of each word; only the low 13 bits
        // are replaced.
        StoreLe16(t, static_cast<uint16_t>((LoadLe16(t) & 0xE000) | (size & 0x1FFF)));
        StoreLe16(t + 2, static_cast<uint16_t>((LoadLe16(t + 2) & 0xE000) | (offset & 0x1FFF)));
    }
    if (rechecksum) Rechecksum(pageNumber);
}

}  // namespace esewriter
