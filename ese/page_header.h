// The page header and the class of a page by its flags.
#pragma once

#include <cstdint>

// An in-memory copy of a page header.
struct EsePageHeader {
    uint32_t pageNumber = 0;  // offset 4 (pages of the older checksum format)
    uint32_t objidFdp = 0;
    uint32_t checksum = 0;
    uint64_t dbTime = 0;
    uint16_t freeBytes = 0;
    uint16_t firstFree = 0;
    uint16_t tagState = 0;  // itagMicFree: tag count in the low 12 bits
    uint16_t uncommittedFree = 0;
    uint32_t nextPage = 0;
    uint32_t previousPage = 0;
    uint32_t flags = 0;

    uint16_t TagCount() const { return tagState & 0x0FFF; }
};

// Page flags the reader tests.
constexpr uint32_t kPageFlagRoot = 0x0001;
constexpr uint32_t kPageFlagLeaf = 0x0002;
constexpr uint32_t kPageFlagLongValue = 0x0080;
constexpr uint32_t kPageFlagNewRecordFormat = 0x0800;

// Node flags of a tag.
constexpr uint8_t kNodeFlagVersion = 0x1;
constexpr uint8_t kNodeFlagDeleted = 0x2;
constexpr uint8_t kNodeFlagCompressed = 0x4;

// Pages of 8 KiB or less carry the 40-byte header and the small tag layout.
inline bool IsSmallPage(int64_t pageSize) {
    return pageSize <= 8192;
}
inline int PageHeaderSize(int64_t pageSize) {
    return IsSmallPage(pageSize) ? 40 : 80;
}

// The class of a page: 1 long-value leaf, 2 data leaf, 3 root, 5 other page of a tree, 6
// long-value root of the older page format.
enum PageKind : int {
    kPageLongValueLeaf = 1,
    kPageDataLeaf = 2,
    kPageRoot = 3,
    kPageOther = 5,
    kPageLongValueRoot = 6,
};

PageKind GetPageKind(uint32_t flags);

// Little-endian reads from a byte buffer.
inline uint16_t ReadU16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint32_t ReadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline uint64_t ReadU64(const uint8_t* p) {
    return static_cast<uint64_t>(ReadU32(p)) | (static_cast<uint64_t>(ReadU32(p + 4)) << 32);
}
