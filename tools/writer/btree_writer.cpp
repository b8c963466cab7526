/*
 * Bulk-builds one B-tree into page images. WriteTree turns the sorted entries into nodes, then
 * repeatedly packs the current level into pages (PackLevel), encodes each node against its page's
 * key prefix (EncodeNode), lays out header and tag array (AssemblePage) and hands each page to the
 * sink. It then replaces the level with one parent node per page, keyed by SeparatorKey, until the
 * nodes fit in the root, which is written last with the space header in tag 0. minKeys and maxKeys
 * travel beside the nodes index for index, so every level knows each subtree's key range; page
 * numbers come from the shared PageAllocator.
 */
#include "tools/writer/btree_writer.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "tools/writer/byte_order.h"

namespace esewriter {

// Reserved numbers are skipped by a linear search of the reserved list; with next_ at 5 and 5 and
// 6 reserved, the call returns 7, leaves next_ at 8 and raises Highest to at least 7.
uint32_t PageAllocator::Allocate() {
    while (std::find(reserved_.begin(), reserved_.end(), next_) != reserved_.end()) ++next_;
    Note(next_);
    return next_++;
}

namespace {

using Bytes = std::vector<uint8_t>;

// A tree entry in level form; branch levels build Nodes whose data is the 4-byte child page
// number.
struct Node {
    Bytes key;
    Bytes data;
    bool deleted = false;
    std::function<Bytes()> produce;  // see TreeEntry
    size_t producedSize = 0;
    // The planned size stands in for data not yet produced, so pages can be packed before any
    // produce call runs.
    size_t DataSize() const { return produce ? producedSize : data.size(); }
};

struct EncodedNode {
    Bytes bytes;
    uint8_t tagFlags = 0;
};

size_t CommonPrefix(const Bytes& a, const Bytes& b) {
    // The cap keeps the prefix length below bit 13, where large pages store the node flags in the
    // same word.
    size_t n = std::min({a.size(), b.size(), static_cast<size_t>(0x1FFF)});
    size_t i = 0;
    while (i < n && a[i] == b[i]) ++i;
    return i;
}

// Prefix bytes shared with the page prefix worth compressing (a compressed node spends 2 bytes
// on the prefix length).
size_t UsefulPrefix(const Node& node, const Bytes& prefix) {
    size_t cp = CommonPrefix(node.key, prefix);
    // A node with cp shared bytes costs 4 + key - cp bytes instead of 2 + key, so compression
    // saves cp - 2: nothing at 2, one byte at 3.
    return cp > 2 ? cp : 0;
}

// The encoded length of a node without its 4-byte tag; it matches what EncodeNode emits for the
// same prefix.
size_t NodeSize(const Node& node, const Bytes& prefix) {
    size_t cp = UsefulPrefix(node, prefix);
    return (cp ? 4 : 2) + (node.key.size() - cp) + node.DataSize();
}

EncodedNode EncodeNode(const Node& node, const Bytes& prefix, bool largePage) {
    EncodedNode out;
    size_t cp = UsefulPrefix(node, prefix);
    out.tagFlags =
        static_cast<uint8_t>((node.deleted ? kNodeDeleted : 0) | (cp ? kNodeCompressed : 0));
    // On pages above 8 KiB the flags go into the top three bits of the node's first length word:
    // the prefix word when compressed, otherwise the suffix word.
    uint16_t flagBits = largePage ? static_cast<uint16_t>(out.tagFlags << 13) : 0;
    if (cp) AppendLe16(out.bytes, static_cast<uint16_t>(cp | flagBits));
    uint16_t suffix = static_cast<uint16_t>(node.key.size() - cp);
    AppendLe16(out.bytes, static_cast<uint16_t>(suffix | (cp ? 0 : flagBits)));
    out.bytes.insert(out.bytes.end(), node.key.begin() + static_cast<long>(cp), node.key.end());
    if (node.produce) {
        // The data is made only here, as the page is encoded; a length other than producedSize
        // would break the packing already planned with it.
        const Bytes data = node.produce();
        if (data.size() != node.producedSize)
            throw std::runtime_error("esewriter: produced data differs from its planned size");
        out.bytes.insert(out.bytes.end(), data.begin(), data.end());
    } else {
        out.bytes.insert(out.bytes.end(), node.data.begin(), node.data.end());
    }
    return out;
}

struct PageHeaderFields {
    uint32_t pageSize;
    uint32_t pageNumber;
    uint32_t objid;
    uint32_t prev = 0;
    uint32_t next = 0;
    uint32_t flags = 0;
    uint64_t dbtime = 1;
};

PageImage AssemblePage(const PageHeaderFields& h, const Bytes& tag0,
                       const std::vector<EncodedNode>& nodes) {
    // Above 8 KiB the header is 80 bytes and tags hold 15-bit sizes and offsets.
    const uint32_t hs = PageHeaderSize(h.pageSize);
    const bool large = h.pageSize > 8192;
    PageImage page(h.pageSize, 0);
    size_t tagCount = nodes.size() + 1;
    size_t dataSize = tag0.size();
    for (const auto& n : nodes) dataSize += n.bytes.size();
    // Tag 0 counts both as data and as one of the 4-byte tags.
    if (hs + dataSize + 4 * tagCount > h.pageSize)
        throw std::runtime_error("esewriter: page " + std::to_string(h.pageNumber) + " overflows");
    uint8_t* p = page.data();
    StoreLe64(p + 8, h.dbtime);
    StoreLe32(p + 16, h.prev);
    StoreLe32(p + 20, h.next);
    StoreLe32(p + 24, h.objid);
    // Free bytes left: an 8192-byte page with a 40-byte header, 1000 data bytes and 10 tags gives
    // 8192 - 40 - 1000 - 40 = 7112.
    StoreLe16(p + 28, static_cast<uint16_t>(h.pageSize - hs - dataSize - 4 * tagCount));
    StoreLe16(p + 30, 0);
    StoreLe16(p + 32, static_cast<uint16_t>(dataSize));
    StoreLe16(p + 34, static_cast<uint16_t>(tagCount));
    StoreLe32(p + 36, h.flags);
    // Only large pages carry their own page number, at offset 64 of the larger header.
    if (large) StoreLe32(p + 64, h.pageNumber);

    size_t offset = 0;
    auto place = [&](size_t index, const Bytes& bytes, uint8_t flags) {
        std::copy(bytes.begin(), bytes.end(), p + hs + offset);
        // Tags grow down from the page end: tag 0 is the last 4 bytes, tag 1 the 4 before them;
        // offsets count from the end of the header.
        uint8_t* tag = p + h.pageSize - 4 * (index + 1);
        if (large) {
            StoreLe16(tag, static_cast<uint16_t>(bytes.size() & 0x7FFF));
            StoreLe16(tag + 2, static_cast<uint16_t>(offset & 0x7FFF));
        } else {
            StoreLe16(tag, static_cast<uint16_t>(bytes.size() & 0x1FFF));
            // Small pages keep the node flags in the top three bits of the offset word; large
            // pages already have them inside the node bytes.
            StoreLe16(tag + 2, static_cast<uint16_t>((offset & 0x1FFF) | (flags << 13)));
        }
        offset += bytes.size();
    };
    place(0, tag0, 0);
    for (size_t i = 0; i < nodes.size(); ++i) place(i + 1, nodes[i].bytes, nodes[i].tagFlags);
    return page;
}

// One page of a level under construction.
struct LevelPage {
    std::vector<Node> nodes;
    Bytes prefix;
    Bytes minKey;  // smallest key in the page's subtree
    Bytes maxKey;  // largest key in the page's subtree
    uint32_t pageNumber = 0;
};

Bytes SpaceHeader(uint32_t pages, uint32_t parent, bool extended) {
    Bytes h;
    // The leading 0x03 and the 8 trailing zero bytes make the 25-byte form; without them the
    // header is 16 bytes.
    if (extended) h.push_back(0x03);
    AppendLe32(h, pages);
    AppendLe32(h, parent);
    AppendLe32(h, 1);  // single extent
    AppendLe32(h, 0);
    if (extended) {
        for (int i = 0; i < 8; ++i) h.push_back(0);  // auto-increment value
    }
    return h;
}

bool FitsInRoot(const std::vector<Node>& nodes, const TreeOptions& o, uint32_t maxNodes) {
    if (maxNodes && nodes.size() > maxNodes) return false;
    // The root estimate assumes no prefix compression, as the root is encoded with an empty
    // prefix: header, space header and tag 0, then per node a 2-byte length word, key, data and a
    // 4-byte tag.
    size_t size = PageHeaderSize(o.pageSize) + (o.extendedRootHeader ? 25 : 16) + 4;
    for (const auto& n : nodes) size += 2 + n.key.size() + n.DataSize() + 4;
    return size <= o.pageSize;
}

std::vector<LevelPage> PackLevel(std::vector<Node>& nodes, const std::vector<Bytes>& minKeys,
                                 const std::vector<Bytes>& maxKeys, const TreeOptions& o,
                                 uint32_t maxNodes) {
    std::vector<LevelPage> pages;
    const size_t capacity = o.pageSize - PageHeaderSize(o.pageSize);
    size_t used = 0;
    for (size_t i = 0; i < nodes.size(); ++i) {
        Node& n = nodes[i];
        // A count limit of 0 never forces a new page; otherwise a full page starts the next one.
        bool fresh = pages.empty() || (maxNodes && pages.back().nodes.size() >= maxNodes);
        if (!fresh) {
            size_t need = NodeSize(n, pages.back().prefix) + 4;
            if (used + need > capacity) fresh = true;
        }
        if (fresh) {
            LevelPage page;
            // The page's first key becomes its prefix, stored in tag 0, so that key compresses
            // almost entirely and later keys share whatever leading bytes they have with it.
            if (o.keyCompression) page.prefix = n.key;
            page.minKey = minKeys[i];
            pages.push_back(std::move(page));
            // A new page starts with tag 0's 4-byte tag and the prefix bytes already used.
            used = 4 + pages.back().prefix.size();
            size_t need = NodeSize(n, pages.back().prefix) + 4;
            // Only a node that cannot fit even on an otherwise empty page throws.
            if (used + need > capacity)
                throw std::runtime_error("esewriter: a node of " + std::to_string(need) +
                                         " bytes does not fit on a page");
        }
        used += NodeSize(n, pages.back().prefix) + 4;
        // Nodes are moved out of the caller's vector, which WriteTree replaces with the parent
        // level afterwards.
        pages.back().nodes.push_back(std::move(n));
        pages.back().maxKey = maxKeys[i];
    }
    return pages;
}

// The key of the branch node that separates a page whose largest key is `left` from the next
// page whose smallest key is `right`, as the engine writes it: the shortest prefix of `right`
// that is greater than `left` (`right` itself when they differ only in its last byte). Every key
// of the left page is below it and every key of the right page at or above it, so a seek that
// goes right on "key >= node key" finds every key.
Bytes SeparatorKey(const Bytes& left, const Bytes& right) {
    // Example: left "abc", right "abd": "a" and "ab" are below "abc", so "abd" is returned; left
    // "ab", right "b" gives "b". A prefix equal to left is not greater, so it is skipped.
    for (size_t n = 1; n <= right.size(); ++n) {
        Bytes prefix(right.begin(), right.begin() + static_cast<long>(n));
        if (prefix > left) return prefix;
    }
    // Reached only when right is not greater than left.
    throw std::runtime_error("esewriter: tree keys out of order");
}

}  // namespace

// Entries are taken by value and cleared after the move, so keys and data are not held twice while
// pages are built.
TreeLayout WriteTree(std::vector<TreeEntry> entries, const TreeOptions& o, PageAllocator& allocator,
                     PageSink& pages) {
    TreeLayout layout;
    const bool large = o.pageSize > 8192;
    std::vector<Node> nodes;
    std::vector<Bytes> minKeys;
    std::vector<Bytes> maxKeys;
    nodes.reserve(entries.size());
    for (auto& e : entries) {
        minKeys.push_back(e.key);
        maxKeys.push_back(e.key);
        nodes.push_back(
            {std::move(e.key), std::move(e.data), e.deleted, std::move(e.produce), e.producedSize});
    }
    entries.clear();
    entries.shrink_to_fit();
    // The root number is noted first, so Highest covers it even when the tree is the root page
    // alone.
    allocator.Note(o.rootPage);

    uint32_t level = 0;
    // Counts the root plus every page allocated below it; this total goes into the root's space
    // header.
    size_t treePages = 1;
    // Non-root levels, bottom up, until the nodes fit in the root page. A branch page holds at
    // least two nodes, or the levels would never shrink.
    const uint32_t maxBranch = o.maxBranchNodes == 1 ? 2 : o.maxBranchNodes;
    // The per-page count limit applies to the root too: maxLeafNodes while no level is built yet,
    // maxBranch after; 0 means no count limit.
    while (!FitsInRoot(nodes, o, level == 0 ? o.maxLeafNodes : maxBranch)) {
        uint32_t maxNodes = level == 0 ? o.maxLeafNodes : maxBranch;
        std::vector<LevelPage> levelPages = PackLevel(nodes, minKeys, maxKeys, o, maxNodes);
        // A whole level is numbered before any page of it is written, so each leaf can name its
        // neighbours.
        for (auto& lp : levelPages) lp.pageNumber = allocator.Allocate();
        treePages += levelPages.size();
        uint32_t flags =
            o.extraPageFlags | (level == 0 ? kPageLeaf : 0) | (level == 1 ? kPageParentOfLeaf : 0);
        for (size_t i = 0; i < levelPages.size(); ++i) {
            const LevelPage& lp = levelPages[i];
            PageHeaderFields h{o.pageSize, lp.pageNumber, o.objid};
            // Leaf pages are chained; branch pages are not.
            if (level == 0) {
                h.prev = i > 0 ? levelPages[i - 1].pageNumber : 0;
                h.next = i + 1 < levelPages.size() ? levelPages[i + 1].pageNumber : 0;
            }
            h.flags = flags;
            h.dbtime = o.dbtime;
            std::vector<EncodedNode> encoded;
            for (const auto& n : lp.nodes) encoded.push_back(EncodeNode(n, lp.prefix, large));
            pages.Put(lp.pageNumber, AssemblePage(h, lp.prefix, encoded));
            // The node data is dropped once its page image exists, so only the current level's
            // pages hold data at a time.
            levelPages[i].nodes.clear();
            levelPages[i].nodes.shrink_to_fit();
            (level == 0 ? layout.leafPages : layout.branchPages).push_back(lp.pageNumber);
        }
        // The parent level: one node per page; its key separates the page from the next one,
        // the last node's key is empty.
        std::vector<Node> parents;
        std::vector<Bytes> parentMin;
        std::vector<Bytes> parentMax;
        for (size_t i = 0; i < levelPages.size(); ++i) {
            Node n;
            if (i + 1 < levelPages.size())
                n.key = SeparatorKey(levelPages[i].maxKey, levelPages[i + 1].minKey);
            AppendLe32(n.data, levelPages[i].pageNumber);
            parents.push_back(std::move(n));
            // A parent covers its child's whole range, so subtree ranges carry upward for the next
            // SeparatorKey.
            parentMin.push_back(levelPages[i].minKey);
            parentMax.push_back(levelPages[i].maxKey);
        }
        nodes = std::move(parents);
        minKeys = std::move(parentMin);
        maxKeys = std::move(parentMax);
        ++level;
    }
    PageHeaderFields h{o.pageSize, o.rootPage, o.objid};
    // With no level built the root is itself the only leaf; after one level it is the parent of
    // the leaves.
    h.flags = o.extraPageFlags | kPageRoot | (level == 0 ? kPageLeaf : 0) |
              (level == 1 ? kPageParentOfLeaf : 0);
    h.dbtime = o.dbtime;
    std::vector<EncodedNode> encoded;
    // Root nodes are encoded without a prefix because the root's tag 0 holds the space header, not
    // a prefix.
    for (const auto& n : nodes) encoded.push_back(EncodeNode(n, {}, large));
    pages.Put(o.rootPage, AssemblePage(h,
                                       SpaceHeader(static_cast<uint32_t>(treePages), o.parentPage,
                                                   o.extendedRootHeader),
                                       encoded));
    if (level == 0) {
        layout.leafPages.push_back(o.rootPage);
    } else {
        layout.branchPages.push_back(o.rootPage);
    }
    // The root alone gives depth 1; one leaf level under the root gives 2.
    layout.depth = level + 1;
    return layout;
}

}  // namespace esewriter
