// Structure of written files, checked page by page with a few lines of page reading here (not
// the project's reader): leaf chains, key-prefix compression, flag-deleted nodes, tags inside
// their pages, valid checksums; and the damage helpers, which must break exactly what they name
// while keeping the page checksum valid.
#include <gtest/gtest.h>

#include <set>

#include "tests/writer/btree_writer.h"
#include "tests/writer/byte_order.h"
#include "tests/writer/damage.h"
#include "tests/writer/ese_checksum.h"
#include "tests/writer/ese_database_writer.h"
#include "tests/writer/sample_database.h"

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
    std::vector<uint8_t> file = BuildEseDatabase(SampleDatabase(ps, ps > 8192 ? 20 : 12), &result);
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

INSTANTIATE_TEST_SUITE_P(PageSizes, WrittenStructure,
                         testing::Values(4096u, 8192u, 16384u, 32768u));

TEST(DamageHelpers, BreakWhatTheyNameAndKeepChecksums) {
    const uint32_t ps = 8192;
    EseWriteResult result;
    DamagedImage image(BuildEseDatabase(SampleDatabase(ps, 12), &result), ps);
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
