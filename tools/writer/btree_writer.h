// Bulk loading of one B-tree (a table, a long-value tree or the catalog) into pages: leaf pages
// chained by previous/next page numbers, branch levels above them until one root page remains,
// key-prefix compression on every page but the root (whose tag 0 holds the space header).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace esewriter {

using PageImage = std::vector<uint8_t>;

// Page flags.
constexpr uint32_t kPageRoot = 0x1;
constexpr uint32_t kPageLeaf = 0x2;
constexpr uint32_t kPageParentOfLeaf = 0x4;
constexpr uint32_t kPageEmpty = 0x8;
constexpr uint32_t kPageSpaceTree = 0x20;
constexpr uint32_t kPageLongValue = 0x80;
constexpr uint32_t kPageNewRecordFormat = 0x800;
constexpr uint32_t kPageNewChecksum = 0x2000;

// Node (tag) flags.
constexpr uint8_t kNodeVersion = 0x1;
constexpr uint8_t kNodeDeleted = 0x2;
constexpr uint8_t kNodeCompressed = 0x4;

// Hands out page numbers; a reserved number is never handed out.
class PageAllocator {
  public:
    explicit PageAllocator(uint32_t first) : next_(first) {}
    void Reserve(uint32_t page) { reserved_.push_back(page); }
    uint32_t Allocate();
    uint32_t Highest() const { return highest_; }
    void Note(uint32_t page) {
        if (page > highest_) highest_ = page;
    }

  private:
    uint32_t next_;
    uint32_t highest_ = 0;
    std::vector<uint32_t> reserved_;
};

struct TreeEntry {
    std::vector<uint8_t> key;
    std::vector<uint8_t> data;
    bool deleted = false;
    // When set, the data is made by this call when the entry's page is written (`data` stays
    // empty) and is `producedSize` bytes long: entries of large long values are never all held.
    std::function<std::vector<uint8_t>()> produce;
    size_t producedSize = 0;
};

struct TreeOptions {
    uint32_t pageSize = 8192;
    uint32_t objid = 0;
    uint32_t rootPage = 0;
    uint32_t parentPage = 1;      // written into the root's space header
    uint32_t extraPageFlags = 0;  // kPageLongValue, kPageNewRecordFormat, kPageNewChecksum
    bool keyCompression = true;
    uint32_t maxLeafNodes = 0;  // 0 = as many as fit
    uint32_t maxBranchNodes = 0;
    uint64_t dbtime = 1;
    // The root's tag 0 in the newer form: a byte of present fields (0x03), the 16-byte space
    // header and an 8-byte auto-increment value (25 bytes).
    bool extendedRootHeader = false;
};

struct TreeLayout {
    std::vector<uint32_t> leafPages;
    std::vector<uint32_t> branchPages;
    uint32_t depth = 0;
};

// Receives every finished page image (checksum not yet stored).
class PageSink {
  public:
    virtual ~PageSink() = default;
    virtual void Put(uint32_t pageNumber, PageImage&& image) = 0;
};

// Writes the tree of `entries` (sorted by key, keys unique) into `pages`. Throws
// std::runtime_error when an entry cannot fit on a page.
TreeLayout WriteTree(std::vector<TreeEntry> entries, const TreeOptions& options,
                     PageAllocator& allocator, PageSink& pages);

// Header size of a page of this size: 40 bytes up to 8 KiB, 80 above.
inline uint32_t PageHeaderSize(uint32_t pageSize) {
    return pageSize > 8192 ? 80 : 40;
}

}  // namespace esewriter
