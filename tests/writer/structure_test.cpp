// Structure of written files, checked page by page with a few lines of page reading here (not
// the project's reader): leaf chains, key-prefix compression, flag-deleted nodes, tags inside
// their pages, valid checksums; and the damage helpers, which must break exactly what they name
// while keeping the page checksum valid.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>

#include "tests/writer/xpress_reference_decoder.h"
#include "tools/writer/btree_writer.h"
#include "tools/writer/byte_order.h"
#include "tools/writer/damage.h"
#include "tools/writer/ese_checksum.h"
#include "tools/writer/ese_database_writer.h"
#include "tools/writer/sample_design.h"

namespace esewriter {
namespace {

struct Tag {
    uint32_t size;
    uint32_t offset;
    uint8_t flags;
};

std::vector<Tag> Tags(const uint8_t* page, uint32_t pageSize) {
    std::vector<Tag> tags;
    const bool large = pageSize > 8192;
    const uint32_t header = PageHeaderSize(pageSize);
    const uint32_t count = LoadLe16(page + 34) & 0x0FFF;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* t = page + pageSize - 4 * (i + 1);
        Tag tag{LoadLe16(t) & (large ? 0x7FFFu : 0x1FFFu),
                LoadLe16(t + 2) & (large ? 0x7FFFu : 0x1FFFu),
                static_cast<uint8_t>(LoadLe16(t + 2) >> 13)};
        if (large && i > 0) tag.flags = page[header + tag.offset + 1] >> 5;
        tags.push_back(tag);
    }
    return tags;
}

bool ChecksumValid(const uint8_t* page, uint32_t pageSize, uint32_t pageNumber) {
    std::vector<uint8_t> copy(page, page + pageSize);
    bool ecc = (LoadLe32(page + 36) & kPageNewChecksum) != 0;
    StorePageChecksum(copy.data(), pageSize, pageNumber, ecc);
    return std::equal(copy.begin(), copy.end(), page);
}

class WrittenStructure : public testing::TestWithParam<uint32_t> {};

TEST_P(WrittenStructure, LeavesChainedKeysCompressedDeletedNodesFlagged) {
    const uint32_t ps = GetParam();
    EseWriteResult result;
    std::vector<uint8_t> file = BuildEseDatabase(SampleDesign(ps, ps > 8192 ? 20 : 12), &result);
    DamagedImage image(file, ps);
    const EseTableLayout& contacts = result.tables[0];

    // Every written page: tags inside the page, checksum valid.
    std::set<uint32_t> pages(contacts.leafPages.begin(), contacts.leafPages.end());
    pages.insert(contacts.branchPages.begin(), contacts.branchPages.end());
    pages.insert(contacts.longValueLeafPages.begin(), contacts.longValueLeafPages.end());
    for (uint32_t pg : pages) {
        const uint8_t* p = image.Page(pg);
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(ChecksumValid(p, ps, pg)) << pg;
        for (const Tag& t : Tags(p, ps))
            EXPECT_LE(PageHeaderSize(ps) + t.offset + t.size, ps) << pg;
    }

    // The leaf chain runs through every leaf, in order, both ways.
    for (size_t i = 0; i < contacts.leafPages.size(); ++i) {
        const uint8_t* p = image.Page(contacts.leafPages[i]);
        EXPECT_EQ(LoadLe32(p + 16), i ? contacts.leafPages[i - 1] : 0u);
        EXPECT_EQ(LoadLe32(p + 20),
                  i + 1 < contacts.leafPages.size() ? contacts.leafPages[i + 1] : 0u);
        EXPECT_EQ(LoadLe32(p + 24), contacts.objid);
        EXPECT_TRUE(LoadLe32(p + 36) & kPageLeaf);
    }

    // Nodes: every row once, the deleted ones flagged, keys prefix-compressed.
    uint32_t nodes = 0, deleted = 0, compressed = 0;
    for (uint32_t pg : contacts.leafPages) {
        std::vector<Tag> tags = Tags(image.Page(pg), ps);
        for (size_t i = 1; i < tags.size(); ++i) {
            ++nodes;
            deleted += (tags[i].flags & kNodeDeleted) != 0;
            compressed += (tags[i].flags & kNodeCompressed) != 0;
        }
    }
    uint32_t expectedDeleted = 0;
    for (const auto& c : SampleContacts()) expectedDeleted += c.deleted;
    EXPECT_EQ(nodes, SampleContacts().size());
    EXPECT_EQ(deleted, expectedDeleted);
    EXPECT_GT(compressed, nodes / 2);
    EXPECT_EQ(contacts.liveRows, nodes - deleted);

    // The root holds the space header in tag 0; the header copies agree.
    EXPECT_EQ(Tags(image.Page(contacts.rootPage), ps)[0].size, 16u);
    EXPECT_TRUE(std::equal(file.begin(), file.begin() + ps, file.begin() + ps));
    std::vector<uint8_t> header(file.begin(), file.begin() + ps);
    StoreHeaderChecksum(header.data(), ps);
    EXPECT_EQ(LoadLe32(header.data()), LoadLe32(file.data()));
}

// Every long value, put together again from its root node and chunks along the leaf chain of the
// long-value tree, equals the value the row held, in the order the rows were written.
TEST_P(WrittenStructure, LongValuesComeBackFromTheirChunks) {
    const uint32_t ps = GetParam();
    const uint32_t revision = ps > 8192 ? 20 : 12;
    EseDatabaseDesign design = SampleDesign(ps, revision);
    EseWriteResult result;
    DamagedImage image(BuildEseDatabase(design, &result), ps);
    const EseTableLayout& contacts = result.tables[0];

    // The separated values in id order: long values above 1023 bytes, and the Blob cells.
    std::vector<Bytes> expected;
    for (const EseRow& r : design.tables[0].rows) {
        for (uint32_t id : {257u, 258u}) {
            auto it = r.cells.find(id);
            if (it == r.cells.end()) continue;
            if (it->second.bytes.size() > 1023 || it->second.storage == LongValueStorage::Separated)
                expected.push_back(it->second.bytes);
        }
    }

    std::map<uint32_t, uint32_t> sizes;                   // id -> size from the root node
    std::map<uint32_t, std::map<uint32_t, Bytes>> parts;  // id -> offset -> stored chunk
    const uint32_t header = PageHeaderSize(ps);
    uint32_t page = contacts.longValueLeafPages.front();
    std::set<uint32_t> seen;
    while (page && seen.insert(page).second) {
        const uint8_t* p = image.Page(page);
        ASSERT_NE(p, nullptr);
        std::vector<Tag> tags = Tags(p, ps);
        const uint8_t* prefix = p + header + tags[0].offset;
        for (size_t i = 1; i < tags.size(); ++i) {
            const uint8_t* n = p + header + tags[i].offset;
            uint32_t cp = 0;
            size_t pos = 0;
            if (tags[i].flags & kNodeCompressed) {
                cp = LoadLe16(n) & 0x1FFF;
                pos = 2;
            }
            uint32_t ks = LoadLe16(n + pos) & 0x1FFF;
            Bytes key(prefix, prefix + cp);
            key.insert(key.end(), n + pos + 2, n + pos + 2 + ks);
            Bytes data(n + pos + 2 + ks, n + tags[i].size);
            ASSERT_GE(key.size(), 4u);
            uint32_t id = (key[0] << 24) | (key[1] << 16) | (key[2] << 8) | key[3];
            if (key.size() == 4) {
                ASSERT_EQ(data.size(), 8u);
                sizes[id] = LoadLe32(data.data() + 4);
            } else {
                ASSERT_EQ(key.size(), 8u);
                uint32_t offset = (key[4] << 24) | (key[5] << 16) | (key[6] << 8) | key[7];
                parts[id][offset] = data;
            }
        }
        page = LoadLe32(p + 20);
    }
    EXPECT_EQ(seen.size(), contacts.longValueLeafPages.size());

    const uint32_t chunk = LongValueChunkSize(ps);
    ASSERT_EQ(sizes.size(), expected.size());
    uint32_t compressedChunks = 0;
    for (uint32_t id = 1; id <= expected.size(); ++id) {
        ASSERT_EQ(sizes[id], expected[id - 1].size()) << id;
        Bytes value;
        for (const auto& [offset, stored] : parts[id]) {
            ASSERT_EQ(offset, value.size()) << id;
            uint32_t want = std::min<uint32_t>(chunk, sizes[id] - offset);
            if (stored.size() < want) {  // shorter than expected: compressed
                ASSERT_EQ(stored[0], 0x18);
                ASSERT_EQ(LoadLe16(stored.data() + 1), want);
                Bytes plain = XpressDecode(Bytes(stored.begin() + 3, stored.end()), want);
                value.insert(value.end(), plain.begin(), plain.end());
                ++compressedChunks;
            } else {
                value.insert(value.end(), stored.begin(), stored.end());
            }
        }
        EXPECT_EQ(value, expected[id - 1]) << id;
    }
    EXPECT_EQ(compressedChunks > 0, revision >= 17);
}

INSTANTIATE_TEST_SUITE_P(PageSizes, WrittenStructure,
                         testing::Values(4096u, 8192u, 16384u, 32768u));

// The pages of one tree as WriteTree hands them over.
class PageMap : public PageSink {
  public:
    void Put(uint32_t pageNumber, PageImage&& image) override {
        pages[pageNumber] = std::move(image);
    }
    std::map<uint32_t, PageImage> pages;
};

struct WholeNode {
    Bytes key;
    Bytes data;
};

// A page's nodes with their whole keys: a compressed node's prefix taken from tag 0.
std::vector<WholeNode> WholeNodes(const uint8_t* page, uint32_t pageSize) {
    const std::vector<Tag> tags = Tags(page, pageSize);
    const uint8_t* base = page + PageHeaderSize(pageSize);
    std::vector<WholeNode> nodes;
    for (size_t i = 1; i < tags.size(); ++i) {
        const uint8_t* node = base + tags[i].offset;
        size_t position = 0;
        uint32_t prefixLength = 0;
        if (tags[i].flags & kNodeCompressed) {
            prefixLength = LoadLe16(node) & 0x1FFF;
            position = 2;
        }
        const uint32_t suffixLength = LoadLe16(node + position) & 0x1FFF;
        position += 2;
        WholeNode whole;
        whole.key.assign(base + tags[0].offset, base + tags[0].offset + prefixLength);
        whole.key.insert(whole.key.end(), node + position, node + position + suffixLength);
        whole.data.assign(node + position + suffixLength, node + tags[i].size);
        nodes.push_back(std::move(whole));
    }
    return nodes;
}

// A branch node's key and the number of leaf keys up to the end of its child's subtree.
struct BranchKey {
    Bytes key;
    size_t leafKeysBefore;
};

// Walks the tree from `page` in key order, collecting the leaf keys and the branch keys.
void CollectKeys(const PageMap& tree, uint32_t page, uint32_t pageSize,
                 std::vector<Bytes>* leafKeys, std::vector<BranchKey>* branchKeys) {
    const uint8_t* image = tree.pages.at(page).data();
    const bool leaf = (LoadLe32(image + 36) & kPageLeaf) != 0;
    for (const WholeNode& node : WholeNodes(image, pageSize)) {
        if (leaf) {
            leafKeys->push_back(node.key);
            continue;
        }
        ASSERT_EQ(node.data.size(), 4u);
        CollectKeys(tree, LoadLe32(node.data.data()), pageSize, leafKeys, branchKeys);
        branchKeys->push_back({node.key, leafKeys->size()});
    }
}

// Branch keys as the engine writes them: the key between two subtrees is the shortest prefix of
// the right one's first key that is greater than the left one's last key, so a seek that goes
// right on "key >= branch key" finds every key; only the last node of each level has no key.
TEST(WrittenTree, BranchKeysAreTheShortestPrefixAboveTheLeftSubtree) {
    const auto number = [](uint8_t last) { return Bytes{0x7F, 0, 1, 0, 1, 0, 0, 0, last}; };
    const auto texts = [](std::initializer_list<const char*> words) {
        std::vector<Bytes> keys;
        for (const char* word : words) keys.emplace_back(word, word + std::strlen(word));
        return keys;
    };
    std::vector<Bytes> numbers;
    for (uint8_t last = 1; last <= 40; ++last) numbers.push_back(number(last));
    const struct {
        const char* what;
        std::vector<Bytes> keys;
    } cases[] = {
        {"numbers that differ in their last byte", numbers},
        {"keys that begin others", texts({"a", "ab", "abc", "abd", "abda", "b", "ba", "bab", "c"})},
        {"keys a short prefix tells apart",
         texts({"alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf", "hotel"})},
    };
    for (const auto& c : cases) {
        for (uint32_t pageSize : {4096u, 32768u}) {
            for (uint32_t nodesPerLeaf : {1u, 2u, 3u}) {
                SCOPED_TRACE(std::string(c.what) + ", page size " + std::to_string(pageSize) +
                             ", nodes per leaf " + std::to_string(nodesPerLeaf));
                std::vector<TreeEntry> entries;
                for (const Bytes& key : c.keys) {
                    TreeEntry entry;
                    entry.key = key;
                    entry.data = {1, 2, 3};
                    entries.push_back(std::move(entry));
                }
                TreeOptions options;
                options.pageSize = pageSize;
                options.rootPage = 10;
                options.maxLeafNodes = nodesPerLeaf;
                options.maxBranchNodes = 2;
                PageAllocator allocator(11);
                PageMap tree;
                const TreeLayout layout = WriteTree(entries, options, allocator, tree);
                ASSERT_GE(layout.depth, 3u);

                std::vector<Bytes> leafKeys;
                std::vector<BranchKey> branchKeys;
                ASSERT_NO_FATAL_FAILURE(
                    CollectKeys(tree, options.rootPage, pageSize, &leafKeys, &branchKeys));
                ASSERT_EQ(leafKeys, c.keys);
                // The leaf keys between which a branch key is not the shortest prefix.
                std::vector<size_t> wrong;
                for (const BranchKey& branch : branchKeys) {
                    const size_t end = branch.leafKeysBefore;
                    if (branch.key.empty()) {
                        EXPECT_EQ(end, leafKeys.size());
                        continue;
                    }
                    ASSERT_GT(end, 0u);
                    ASSERT_LT(end, leafKeys.size());
                    const Bytes& left = leafKeys[end - 1];
                    const Bytes& right = leafKeys[end];
                    Bytes shortest;
                    for (size_t length = 1; length <= right.size() && shortest <= left; ++length)
                        shortest.assign(right.begin(), right.begin() + static_cast<long>(length));
                    if (branch.key != shortest) wrong.push_back(end);
                }
                EXPECT_EQ(wrong, std::vector<size_t>{});
            }
        }
    }
}

TEST(DamageHelpers, BreakWhatTheyNameAndKeepChecksums) {
    const uint32_t ps = 8192;
    EseWriteResult result;
    DamagedImage image(BuildEseDatabase(SampleDesign(ps, 12), &result), ps);
    const EseTableLayout& contacts = result.tables[0];
    ASSERT_GE(contacts.depth, 3u);

    // A branch child pointing back at the root.
    const uint32_t branch = contacts.branchPages.front();
    ASSERT_TRUE(image.PointChildAt(branch, 1, contacts.rootPage));
    const uint8_t* p = image.Page(branch);
    Tag first = Tags(p, ps)[1];
    EXPECT_EQ(LoadLe32(p + PageHeaderSize(ps) + first.offset + first.size - 4), contacts.rootPage);
    EXPECT_TRUE(ChecksumValid(p, ps, branch));
    EXPECT_FALSE(image.PointChildAt(branch, 999, 1));

    // A long-value chain that loops back to its first page.
    const auto& lv = contacts.longValueLeafPages;
    ASSERT_GE(lv.size(), 2u);
    image.SetNextPage(lv.back(), lv.front());
    EXPECT_EQ(LoadLe32(image.Page(lv.back()) + 20), lv.front());
    EXPECT_TRUE(ChecksumValid(image.Page(lv.back()), ps, lv.back()));

    // Tag counts and offsets out of range.
    const uint32_t leaf = contacts.leafPages[1];
    image.SetTagCount(leaf, 0x0FFF);
    EXPECT_EQ(LoadLe16(image.Page(leaf) + 34), 0x0FFF);
    image.SetTag(leaf, 1, 0x1FFF, 0x1FF0);
    EXPECT_EQ(Tags(image.Page(leaf), ps)[1].offset, 0x1FF0u);
    EXPECT_TRUE(ChecksumValid(image.Page(leaf), ps, leaf));

    // Zeroed, flipped and truncated pages.
    image.ZeroPage(contacts.leafPages[2]);
    EXPECT_EQ(LoadLe32(image.Page(contacts.leafPages[2]) + 36), 0u);
    std::vector<uint8_t> before = image.Bytes();
    image.FlipRandomBits(10, 42);
    size_t differing = 0;
    for (size_t i = 0; i < before.size(); ++i) differing += before[i] != image.Bytes()[i];
    EXPECT_GE(differing, 1u);
    EXPECT_LE(differing, 10u);
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + 2 * ps, image.Bytes().begin()));
    image.Truncate(5, 100);
    EXPECT_EQ(image.Bytes().size(), 6u * ps + 100);
    EXPECT_EQ(image.Page(5), nullptr);
    EXPECT_NE(image.Page(4), nullptr);
}

}  // namespace
}  // namespace esewriter
