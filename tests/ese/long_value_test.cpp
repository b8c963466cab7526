// Long values: chunks collected along a chain of long-value leaf pages.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ese/btree_walk.h"
#include "tests/ese/page_builder.h"
#include "tests/support/file_bytes.h"

namespace {

// Every page in these tests is 4 KiB.
constexpr uint32_t kSize = 4096;

// Keys are big-endian: the 4-byte id alone for a root node, or the id followed by a 4-byte byte
// offset for a chunk.
Bytes Key(uint32_t lid, int64_t offset = -1) {
    Bytes key = BigEndian32(lid);
    if (offset >= 0) {
        const Bytes o = BigEndian32(static_cast<uint32_t>(offset));
        key.insert(key.end(), o.begin(), o.end());
    }
    return key;
}

Bytes Chunk(const Bytes& key, const std::string& data) {
    return LeafNode(key, Bytes(data.begin(), data.end()));
}

// A root node's data is two 32-bit words, 1 and the declared total size. The reader stops its
// output at that size.
Bytes Root(const Bytes& key, uint32_t size) {
    Bytes data;
    AppendU32(data, 1);
    AppendU32(data, size);
    return LeafNode(key, data);
}

// The page starts with an empty first node ahead of the given ones. `next` links to the following
// page, and 0 ends the chain.
PageBuilder LvLeaf(std::vector<Bytes> nodes, uint32_t next) {
    PageBuilder page(kSize, 0x0882);
    page.AddNode({});
    for (const Bytes& node : nodes) page.AddNode(node);
    page.SetNext(next);
    return page;
}

class LongValues : public ::testing::Test {
  protected:
    // The page file is opened on the first read only, and later reads reuse its decoder; the
    // revision is set before each read. The id goes into the high 32 bits of the search key.
    std::string Read(uint32_t firstPage, uint32_t lid, int32_t revision = 0x14) {
        CEsePageDecoder& decoder = opened ? file.decoder : file.Open();
        opened = true;
        decoder.formatRevision = revision;
        const std::string path = decoder.GetWorkFolder() + "value.bin";
        // The read is expected to succeed even when no chunk matches, as with id 77. Only the
        // output file's presence tells a missing value from a found one, hence the "<no file>"
        // result.
        EXPECT_TRUE(decoder.ReadLongValueToFile(firstPage, path,
                                                static_cast<int64_t>(uint64_t{lid} << 32)));
        if (!std::filesystem::exists(path)) return "<no file>";
        const std::string bytes = ReadFileText(path);
        std::filesystem::remove(path);
        return bytes;
    }
    PageFile file{kSize};
    bool opened = false;
};

TEST_F(LongValues, ChunksOfThreeChainedPagesInOrder) {
    // The chunks carry offsets 0, 10 and 20, and the chain 7 → 8 → 9 → 0 reaches them in that
    // order. The root declares 30 bytes, exactly their total.
    file.Put(7, LvLeaf({Root(Key(5), 30), Chunk(Key(5, 0), "aaaaaaaaaa")}, 8));
    file.Put(8, LvLeaf({Chunk(Key(5, 10), "bbbbbbbbbb")}, 9));
    file.Put(9, LvLeaf({Chunk(Key(5, 20), "cccccccccc"), Chunk(Key(6, 0), "other")}, 0));
    EXPECT_EQ(Read(7, 5), "aaaaaaaaaabbbbbbbbbbcccccccccc");
    // Id 6 has no root node and its chunk shares page 9 with id 5's last chunk; reading starts at
    // page 9 directly.
    EXPECT_EQ(Read(9, 6), "other");       // two long values share a page
    EXPECT_EQ(Read(7, 77), "<no file>");  // no chunk found: no file left behind
}

TEST_F(LongValues, AChainLoopingBackEnds) {
    // Page 8 links back to page 7, so the reader must stop at a page it has already read; each
    // chunk then appears once.
    file.Put(7, LvLeaf({Chunk(Key(5, 0), "one")}, 8));
    file.Put(8, LvLeaf({Chunk(Key(5, 3), "two")}, 7));
    EXPECT_EQ(Read(7, 5), "onetwo");
}

TEST_F(LongValues, AChunkOfEightBytesIsDataNotARoot) {
    // The root's data and the chunk's data are both 8 bytes here, so only the keys, 4 bytes
    // against 8, set them apart.
    file.Put(7, LvLeaf({Root(Key(5), 8), Chunk(Key(5, 0), "12345678")}, 0));
    EXPECT_EQ(Read(7, 5), "12345678");
}

TEST_F(LongValues, XpressChunksDecompressFromRevision17) {
    // The 12-byte chunk gives "abcabcabc" from revision 17 on. Below that revision the raw bytes
    // are cut to the 9 the root declares.
    const std::string xpress("\x18\x09\x00\x00\x00\x00\x10\x61\x62\x63\x13\x00", 12);
    file.Put(7, LvLeaf({Root(Key(5), 9), Chunk(Key(5, 0), xpress)}, 0));
    // Before revision 17 the chunk is taken as it stands, up to the size its root declares.
    EXPECT_EQ(Read(7, 5, 16), xpress.substr(0, 9));
    EXPECT_EQ(Read(7, 5, 17), "abcabcabc");
}

TEST_F(LongValues, OutputStopsAtTheDeclaredSize) {
    // A damaged chain: more chunks of the id than its root declares, on two chained pages.
    file.Put(7, LvLeaf({Root(Key(5), 14), Chunk(Key(5, 0), "aaaaaaaaaa")}, 8));
    file.Put(8, LvLeaf({Chunk(Key(5, 10), "bbbbbbbbbb")}, 9));
    file.Put(9, LvLeaf({Chunk(Key(5, 20), "cccccccccc")}, 0));
    // The root declares 14 bytes: all 10 of the first chunk and 4 of the second. Page 9's chunk is
    // never written.
    EXPECT_EQ(Read(7, 5), "aaaaaaaaaabbbb");
    // A root that declares nothing gives nothing.
    file.Put(10, LvLeaf({Root(Key(6), 0), Chunk(Key(6, 0), "dddd")}, 0));
    // A declared size of 0 writes nothing and leaves no file.
    EXPECT_EQ(Read(10, 6), "<no file>");
}

TEST_F(LongValues, SixtyFourBitIds) {
    // These are 8-byte ids. Reading with 0x80000009 matches keys that begin 80 00 00 00 80 00 00
    // 09 and skips the one ending 0A, so "nope" is left out.
    Bytes root = {0x80, 0, 0, 0, 0x80, 0, 0, 0x09};
    Bytes chunk0 = root;
    Bytes chunk1 = root;
    const Bytes o0 = BigEndian32(0), o1 = BigEndian32(4);
    chunk0.insert(chunk0.end(), o0.begin(), o0.end());
    chunk1.insert(chunk1.end(), o1.begin(), o1.end());
    Bytes other = {0x80, 0, 0, 0, 0x80, 0, 0, 0x0A, 0, 0, 0, 0};
    file.Put(7, LvLeaf({Root(root, 8), Chunk(chunk0, "wxyz"), Chunk(chunk1, "1234"),
                        Chunk(other, "nope")},
                       0));
    EXPECT_EQ(Read(7, 0x80000009), "wxyz1234");
}

TEST_F(LongValues, TheWalkFindsTheLeafByKey) {
    // A long-value root of the newer layout with two leaves; the keys select the second.
    PageBuilder root(kSize, 0x0881);
    root.AddNode({});
    root.AddNode(BranchNode(Key(5, 0), 7));
    root.AddNode(BranchNode({}, 8));
    file.Put(4, root);
    file.Put(7, LvLeaf({Chunk(Key(4, 0), "four")}, 8));
    file.Put(8, LvLeaf({Chunk(Key(5, 0x100), "five")}, 0));
    CEsePageDecoder& decoder = file.Open();
    opened = true;
    const std::string path = decoder.GetWorkFolder() + "walked.bin";
    CBTreeWalk walk(decoder);
    VisitedPages visited;
    // No table is given, only the id-5 search key and an output path, so the value found is
    // written to `path`.
    walk.Walk(4, visited, nullptr, static_cast<int64_t>(uint64_t{5} << 32), path, nullptr);
    EXPECT_EQ(ReadFileText(path), "five");
    std::filesystem::remove(path);
}

}  // namespace

// Only the page size is set on the decoder; no file is opened.
TEST(LongValueNodes, NodesOutsideThePageAreSkipped) {
    CEsePageDecoder decoder;
    decoder.pageSize = kSize;
    PageBuilder page = LvLeaf({Chunk(Key(5, 0), "abc")}, 0);
    PageTagLists tags;
    // The built page yields two tags: the empty first node and the chunk.
    ASSERT_EQ(decoder.ParsePageTags(page.page.data(), tags), 2);
    // Tags the page's own tag array never yields: a node running past the page, one starting past
    // it.
    tags.sizes.push_back(64);
    // A size of 64 at offset 4048 runs past the 4096-byte page, and offset 0x1FFF starts past it.
    tags.offsets.push_back(kSize - 40 - 8);
    tags.flags.push_back(0);
    tags.sizes.push_back(8);
    tags.offsets.push_back(0x1FFF);
    tags.flags.push_back(0);
    std::vector<LongValueNode> nodes;
    uint32_t prefixOffset = 0;
    uint16_t prefixLength = 0;
    decoder.ReadLongValueNodes(page.page.data(), tags, nodes, prefixOffset, prefixLength);
    // Only the real chunk is kept: its 8-byte key is the suffix and "abc" gives 3 data bytes.
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0].suffixLength, 8);
    EXPECT_EQ(nodes[0].dataLength, 3u);
}
