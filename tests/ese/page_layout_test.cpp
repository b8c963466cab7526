// Page reads, tags in both layouts, and page kinds.
#include <gtest/gtest.h>

#include "ese/page_header.h"
#include "tests/ese/page_builder.h"

namespace {

PageTagLists Parse(CEsePageDecoder& decoder, const Bytes& page) {
    PageTagLists tags;
    decoder.ParsePageTags(page.data(), tags);
    return tags;
}

CEsePageDecoder& Sized(CEsePageDecoder& decoder, int64_t pageSize) {
    decoder.pageSize = pageSize;
    decoder.workFolder = "/nonexistent-folder-for-tests/";
    return decoder;
}

TEST(PageTags, SmallPagesKeepTheFlagsInTheOffsetWord) {
    CEsePageDecoder decoder;
    Sized(decoder, 4096);
    PageBuilder page(4096, 0x0802);
    page.SetRawTag(0, 0x0004, 0x0000);
    page.SetRawTag(1, 0x0003, 0xA010);  // offset 0x10, flags 5
    const PageTagLists tags = Parse(decoder, page.page);
    ASSERT_EQ(tags.Count(), 2u);
    EXPECT_EQ(tags.offsets[1], 0x10);
    EXPECT_EQ(tags.flags[1], 5);
    EXPECT_EQ(tags.sizes[1], 3);
    // Tag i is read at page size - 4(i + 1).
    EXPECT_EQ(page.page[4096 - 8 + 2], 0x10);
}

TEST(PageTags, LargePagesKeepTheFlagsInTheNodesFirstWord) {
    CEsePageDecoder decoder;
    Sized(decoder, 32768);
    PageBuilder page(32768, 0x0802);
    page.page[80 + 0x1234 + 1] = 0xA0;           // node flags 5 in the node's first word
    page.SetRawTag(0, 0x8004, 0x1234 | 0x8000);  // 15-bit size and offset
    const Bytes before = page.page;
    const PageTagLists first = Parse(decoder, page.page);
    ASSERT_EQ(first.Count(), 1u);
    EXPECT_EQ(first.offsets[0], 0x1234);
    EXPECT_EQ(first.sizes[0], 4);
    EXPECT_EQ(first.flags[0], 5);
    // Parsing leaves the page unchanged, so a second parse gives the same flags.
    EXPECT_EQ(page.page, before);
    EXPECT_EQ(Parse(decoder, page.page).flags, first.flags);
}

struct CountCase {
    const char* what;
    uint16_t tagState;
    size_t expected;
};

TEST(PageTags, TagCountIsTheLowTwelveBitsOfItagState) {
    const CountCase cases[] = {
        {"reserved-tag nibble ignored", 0x2003, 3},
        {"0x8000 holds no tags", 0x8000, 0},
        {"zero", 0, 0},
        {"array reaching into the header", 0x0FFF, 0},
    };
    CEsePageDecoder decoder;
    Sized(decoder, 4096);
    for (const CountCase& c : cases) {
        PageBuilder page(4096, 0x0802);
        for (size_t i = 0; i < 3; ++i) page.SetRawTag(i, 2, static_cast<uint16_t>(4 * i));
        page.SetTagCount(c.tagState);
        EXPECT_EQ(Parse(decoder, page.page).Count(), c.expected) << c.what;
    }
}

TEST(PageTags, TagsReachingTheEndOfThePageAreDropped) {
    CEsePageDecoder decoder;
    Sized(decoder, 4096);
    PageBuilder page(4096, 0x0802);
    page.SetRawTag(0, 10, 0);
    page.SetRawTag(1, 16, 4096 - 40 - 16);  // ends exactly at the page end: dropped
    page.SetRawTag(2, 15, 4096 - 40 - 16);  // ends one byte before: kept
    const PageTagLists tags = Parse(decoder, page.page);
    ASSERT_EQ(tags.Count(), 2u);
    EXPECT_EQ(tags.sizes[1], 15);
}

TEST(BranchEntries, NodesOutsideThePageOrTooShortForAChildAreSkipped) {
    CEsePageDecoder decoder;
    Sized(decoder, 4096);
    PageBuilder page(4096, 0x0801);
    page.AddNode(Bytes{});                           // tag 0: no common prefix
    page.AddNode(BranchNode(Bytes{0x7F, 0x01}, 9));  // one good child
    page.AddNode(Bytes{0, 0, 1, 2});                 // too short for a child number
    PageTagLists tags = Parse(decoder, page.page);
    ASSERT_EQ(tags.Count(), 3u);
    // Tags the page's own tag array never yields: a node running past the page, one starting past
    // it.
    tags.sizes.push_back(64);
    tags.offsets.push_back(4096 - 40 - 8);
    tags.flags.push_back(0);
    tags.sizes.push_back(8);
    tags.offsets.push_back(0x1FFF);
    tags.flags.push_back(0);
    BranchEntries entries;
    decoder.ReadBranchEntries(page.page.data(), tags, entries);
    EXPECT_EQ(entries.children, (std::vector<uint32_t>{9}));
    EXPECT_EQ(entries.suffixLengths, (std::vector<uint16_t>{2}));
}

TEST(PageTags, AllSlotsOptionReadsEverySlotOfNewerLayoutLeaves) {
    CEsePageDecoder decoder;
    Sized(decoder, 4096);
    decoder.allSlots = 1;
    PageBuilder leaf(4096, 0x0802);
    leaf.SetRawTag(0, 2, 0);
    leaf.SetTagCount(1);
    // Every zero slot reads as a tag of size 0 at offset 0, inside the page.
    EXPECT_EQ(Parse(decoder, leaf.page).Count(), (4096u - 40u) / 4u);
    PageBuilder root(4096, 0x0801);
    root.SetRawTag(0, 2, 0);
    EXPECT_EQ(Parse(decoder, root.page).Count(), 1u);
}

TEST(PageKinds, ClassifiedByFlagsInOrder) {
    const std::pair<uint32_t, PageKind> cases[] = {
        {0x0881, kPageOther},    {0x0081, kPageLongValueRoot}, {0x0805, kPageRoot},
        {0x0803, kPageDataLeaf}, {0x0883, kPageLongValueLeaf}, {0x0882, kPageLongValueLeaf},
        {0x0800, kPageOther},    {0x0082, kPageLongValueLeaf}, {0x0002, kPageDataLeaf},
        {0x0001, kPageRoot},     {0x0000, kPageOther},         {0x2802, kPageDataLeaf},
    };
    for (const auto& [flags, kind] : cases) EXPECT_EQ(GetPageKind(flags), kind) << flags;
}

TEST(PageReads, PagesAreFoundOnePageIntoTheFile) {
    PageFile file(4096);
    PageBuilder zero(4096, 0x0802, 11);
    PageBuilder five(4096, 0x0802, 55);
    file.Put(0, zero);
    file.Put(5, five);
    CEsePageDecoder& decoder = file.Open();
    auto buffer = std::make_unique<uint8_t[]>(kLargestPageSize);
    ASSERT_TRUE(decoder.ReadPage(0, buffer.get()));
    EXPECT_EQ(ReadU32(buffer.get() + 24), 11u);
    ASSERT_TRUE(decoder.ReadPage(5, buffer.get()));
    EXPECT_EQ(ReadU32(buffer.get() + 24), 55u);
    EXPECT_FALSE(decoder.ReadPage(6, buffer.get()));   // beyond the end of the file
    EXPECT_FALSE(decoder.ReadPage(-1, buffer.get()));  // negative
    EXPECT_FALSE(decoder.ReadPage(INT64_MAX / 2, buffer.get()));
    decoder.pageSize = 131072;  // larger than the page buffer
    EXPECT_FALSE(decoder.ReadPage(0, buffer.get()));
}

TEST(PageReads, AShortLastPageReadsAsZeroBeyondTheFile) {
    PageFile file(4096);
    PageBuilder page(4096, 0x0802, 0xABCDEF01);
    file.Put(1, page);
    CEsePageDecoder& decoder = file.Open();
    decoder.fileSize -= 100;  // as if the file ended 100 bytes into the page's end
    auto buffer = std::make_unique<uint8_t[]>(kLargestPageSize);
    std::fill(buffer.get(), buffer.get() + kLargestPageSize, 0xEE);
    ASSERT_TRUE(decoder.ReadPage(1, buffer.get()));
    EXPECT_EQ(ReadU32(buffer.get() + 24), 0xABCDEF01u);
}

// The fields the reader takes from a page header, at the places the builder writes them; the
// fields around them hold other numbers, so that a field read one place off shows.
TEST(PageHeader, FieldsTheReaderUsesAreReadAtTheirOffsets) {
    CEsePageDecoder decoder;
    Sized(decoder, 8192);
    PageBuilder page(8192, 0x2803, 42);
    PutU32(page.page, 0, 0x11223344);
    PutU32(page.page, 4, 77);
    PutU32(page.page, 16, 5);
    page.SetNext(9);
    PutU16(page.page, 28, 100);
    PutU16(page.page, 32, 200);
    for (size_t i = 0; i < 5; ++i) page.SetRawTag(i, 2, static_cast<uint16_t>(4 * i));
    PutU16(page.page, 34, 0x2005);
    const uint8_t* bytes = page.page.data();
    EXPECT_EQ(ReadU32(bytes + kNextPageOffset), 9u);
    EXPECT_EQ(ReadU32(bytes + kObjidOffset), 42u);
    EXPECT_EQ(ReadU16(bytes + kTagStateOffset) & kTagCountMask, 5);
    EXPECT_EQ(Parse(decoder, page.page).Count(), 5u);
    EXPECT_EQ(ReadU32(bytes + kPageFlagsOffset), 0x2803u);
    EXPECT_EQ(GetPageKind(ReadU32(bytes + kPageFlagsOffset)), kPageDataLeaf);
    EXPECT_EQ(PageHeaderSize(8192), 40);
    EXPECT_EQ(PageHeaderSize(16384), 80);
}

}  // namespace
