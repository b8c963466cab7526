// The page header and the class of a page by its flags.
//
// Page header, all numbers little-endian. Pages of 8 KiB or less have these 40 bytes; larger
// pages have 80, these 40 followed by the checksums of the page's other blocks and its number.
//   offset  size  field
//   0       8     checksum (the older checksum format: 4 bytes of checksum, then the page number)
//   8       8     database time of the page's last change
//   16      4     previous page of the same tree level
//   20      4     next page of the same tree level
//   24      4     object id of the tree the page belongs to
//   28      2     free bytes
//   30      2     uncommitted free bytes
//   32      2     first free byte, counted from the end of the header
//   34      2     tag state: the tag count in its low 12 bits
//   36      4     page flags
// The tag array grows backwards from the page's end (ese/page_tags.h). A node starts with its key
// length (13 bits), after a prefix length (13 bits) when its key is compressed; on pages above
// 8 KiB the top three bits of the node's first word are the node's flags.
#pragma once

#include <cstdint>

#include "platform/coding.h"

// Offsets of the header fields the reader uses.
constexpr uint32_t kNextPageOffset = 20;
constexpr uint32_t kObjidOffset = 24;
constexpr uint32_t kTagStateOffset = 34;
constexpr uint32_t kPageFlagsOffset = 36;
// The tag count's bits of the tag state.
constexpr uint16_t kTagCountMask = 0x0FFF;

// Page flags the reader tests.
constexpr uint32_t kPageFlagRoot = 0x0001;
constexpr uint32_t kPageFlagLeaf = 0x0002;
constexpr uint32_t kPageFlagLongValue = 0x0080;
constexpr uint32_t kPageFlagNewRecordFormat = 0x0800;

// Node flags of a tag.
constexpr uint8_t kNodeFlagVersion = 0x1;
constexpr uint8_t kNodeFlagDeleted = 0x2;
constexpr uint8_t kNodeFlagCompressed = 0x4;

// The bits of a node's key-length and prefix-length words that hold the length, on every page
// size.
constexpr uint16_t kNodeKeyLengthMask = 0x1FFF;

// Pages of 8 KiB or less carry the 40-byte header and the small tag layout.
inline bool IsSmallPage(int64_t pageSize) {
    return pageSize <= 8192;
}
inline int PageHeaderSize(int64_t pageSize) {
    return IsSmallPage(pageSize) ? 40 : 80;
}
// Tag sizes and offsets, and the offsets of a record's tagged entries: 13 bits on small pages,
// 15 bits on larger ones.
inline uint16_t PageOffsetMask(int64_t pageSize) {
    return IsSmallPage(pageSize) ? 0x1FFF : 0x7FFF;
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
