// Damaged input passed over, counted by kind: each case builds a small tree with one piece of
// damage and walks it as a table walk does. The rows that can be read still come out, and the
// decoder's counts say what was passed over.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "ese/btree_walk.h"
#include "ese/catalog.h"
#include "ese/column_compression.h"
#include "ese/ese_database.h"
#include "tests/ese/page_builder.h"
#include "tests/support/file_bytes.h"

namespace {

constexpr uint32_t kSize = 4096;
constexpr uint32_t kRoot = 4;

// A record with the fixed column Id (id 1), the variable column Name (id 128) when a name is
// given, and the tagged area given.
Bytes Record(uint32_t id, const std::string& name = "", const Bytes& tagged = {}) {
    Bytes record = {1, static_cast<uint8_t>(name.empty() ? 127 : 128), 9, 0};
    AppendU32(record, id);
    record.push_back(0);  // null bitmap
    if (!name.empty()) AppendU16(record, static_cast<uint16_t>(name.size()));
    record.insert(record.end(), name.begin(), name.end());
    record.insert(record.end(), tagged.begin(), tagged.end());
    return record;
}

PageBuilder Leaf(const std::vector<Bytes>& records, uint32_t objid = 7) {
    PageBuilder page(kSize, 0x0802, objid);
    page.AddNode({});  // tag 0: no common prefix
    for (size_t i = 0; i < records.size(); ++i)
        page.AddNode(LeafNode(BigEndian32(static_cast<uint32_t>(i + 1)), records[i]));
    return page;
}

PageBuilder Root(const std::vector<Bytes>& nodes) {
    PageBuilder page(kSize, 0x0801);
    page.AddNode({});
    for (const Bytes& node : nodes) page.AddNode(node);
    return page;
}

struct DamageCase {
    const char* what;
    std::function<void(PageFile&)> build;  // the tree from page 4
    size_t rows;                           // rows still read
    uint64_t pages;
    uint64_t records;
    uint64_t values;
};

TEST(DamageCounts, EachPieceOfDamageIsCountedByKind) {
    const DamageCase cases[] = {
        {"a sound tree",
         [](PageFile& file) {
             file.Put(kRoot, Root({BranchNode({}, 5), BranchNode({}, 6)}));
             file.Put(5, Leaf({Record(1, "one")}));
             file.Put(6, Leaf({Record(2)}));
         },
         2, 0, 0, 0},
        {"a child beyond the file",
         [](PageFile& file) {
             file.Put(kRoot, Root({BranchNode({}, 5), BranchNode({}, 99)}));
             file.Put(5, Leaf({Record(1)}));
         },
         1, 1, 0, 0},
        {"a child of another tree",
         [](PageFile& file) {
             file.Put(kRoot, Root({BranchNode({}, 5), BranchNode({}, 6)}));
             file.Put(5, Leaf({Record(1)}));
             file.Put(6, Leaf({Record(2)}, 8));
         },
         1, 1, 0, 0},
        {"a child entered twice",
         [](PageFile& file) {
             file.Put(kRoot, Root({BranchNode({}, 5), BranchNode({}, 5)}));
             file.Put(5, Leaf({Record(1)}));
         },
         1, 1, 0, 0},
        {"a tag array reaching into the header",
         [](PageFile& file) {
             file.Put(kRoot, Root({BranchNode({}, 5), BranchNode({}, 6)}));
             file.Put(5, Leaf({Record(1)}));
             PageBuilder leaf = Leaf({Record(2)});
             leaf.SetTagCount(0x0FFF);
             file.Put(6, leaf);
         },
         1, 1, 0, 0},
        {"a tag running past the page",
         [](PageFile& file) {
             PageBuilder leaf = Leaf({Record(1), Record(2)});
             leaf.SetRawTag(3, 100, kSize - 40 - 50);
             file.Put(kRoot, leaf);
         },
         2, 0, 1, 0},
        {"a branch node too short for its child",
         [](PageFile& file) {
             file.Put(kRoot, Root({BranchNode({}, 5), Bytes{0, 0, 1}}));
             file.Put(5, Leaf({Record(1)}));
         },
         1, 0, 1, 0},
        {"a branch key running past its node (the child is kept)",
         [](PageFile& file) {
             Bytes node = BranchNode({0x7F, 1}, 6);
             node[0] = 200;
             file.Put(kRoot, Root({BranchNode({}, 5), node}));
             file.Put(5, Leaf({Record(1)}));
             file.Put(6, Leaf({Record(2)}));
         },
         2, 0, 1, 0},
        {"a record whose key runs past its node",
         [](PageFile& file) {
             PageBuilder leaf = Leaf({Record(1)});
             leaf.AddNode({0x20, 0x01, 1, 2, 3, 4, 5, 6, 7, 8});
             file.Put(kRoot, leaf);
         },
         1, 0, 1, 0},
        {"fixed data ending before its null bitmap",
         [](PageFile& file) {
             file.Put(kRoot, Leaf({{1, 127, 4, 0}, Record(2)}));
         },
         2, 0, 0, 1},
        {"a fixed value cut by the end of the fixed data",
         [](PageFile& file) {
             file.Put(kRoot, Leaf({{1, 127, 7, 0, 'a', 'b', 0}}));
         },
         1, 0, 0, 1},
        // Three offsets, four bytes: read as a tagged area instead, they hold no column of the
        // table.
        {"variable offsets that do not fit the record",
         [](PageFile& file) {
             file.Put(kRoot, Leaf({{0, 130, 4, 0, 3, 0, 5, 0}}));
         },
         1, 0, 0, 1},
        {"a variable value running past the record",
         [](PageFile& file) {
             Bytes record = Record(1, "abc");
             record[9] = 50;  // the end of the value
             file.Put(kRoot, Leaf({record}));
         },
         1, 0, 0, 1},
        {"tagged entries out of order",
         [](PageFile& file) {
             Bytes tagged;
             for (const auto& [id, offset] : {std::pair{256, 9}, std::pair{257, 8}}) {
                 AppendU16(tagged, static_cast<uint16_t>(id));
                 AppendU16(tagged, static_cast<uint16_t>(offset | 0x4000));
             }
             const Bytes values = Narrow("\x01xy");
             tagged.insert(tagged.end(), values.begin(), values.end());
             file.Put(kRoot, Leaf({Record(1, "", tagged)}));
         },
         1, 0, 0, 1},
        {"a tagged area too short for an entry",
         [](PageFile& file) {
             file.Put(kRoot, Leaf({Record(1, "", {1, 1})}));
         },
         1, 0, 0, 1},
    };
    for (const DamageCase& c : cases) {
        PageFile file(kSize);
        c.build(file);
        CEsePageDecoder& decoder = file.Open();
        CTableDef table(u"t");
        table.AddColumn(u"Id", 4, 4, 1, 1, CColumnValue(), false);
        table.AddColumn(u"Name", 10, 255, 128, 1, CColumnValue(), false);
        table.AddColumn(u"Note", 12, 0, 256, 1, CColumnValue(), false);
        table.AddColumn(u"Other", 12, 0, 257, 1, CColumnValue(), false);
        CBTreeWalk walk(decoder);
        VisitedPages visited;
        walk.Walk(kRoot, visited, &table, 0, std::string(), nullptr);
        const CDamageCounts& damage = decoder.Damage();
        EXPECT_EQ(table.keptRows.size(), c.rows) << c.what;
        EXPECT_EQ(damage.Of(DamageKind::kPage), c.pages) << c.what;
        EXPECT_EQ(damage.Of(DamageKind::kRecord), c.records) << c.what;
        EXPECT_EQ(damage.Of(DamageKind::kValue), c.values) << c.what;
    }
}

// Long values: a chunk passed over, and a compressed chunk whose data is damaged.
TEST(DamageCounts, LongValueChunks) {
    auto chunk = [](uint32_t offset, const Bytes& data) {
        Bytes key = BigEndian32(5);
        const Bytes at = BigEndian32(offset);
        key.insert(key.end(), at.begin(), at.end());
        return LeafNode(key, data);
    };
    struct Case {
        const char* what;
        std::vector<Bytes> nodes;
        std::string value;
        uint64_t records;
        uint64_t values;
    };
    const Case cases[] = {
        {"sound chunks", {chunk(0, Narrow("ab")), chunk(2, Narrow("cd"))}, "abcd", 0, 0},
        {"a chunk whose key leaves no data",
         {chunk(0, Narrow("ab")), {8, 0, 0, 0, 0, 5, 0, 0, 0, 2}},
         "ab",
         1,
         0},
        // Scheme byte of LZ4, 40 bytes declared, a block that ends inside its first literal run.
        {"a damaged LZ4 chunk", {chunk(0, {0x38, 40, 0, 0xF0})}, "", 0, 1},
    };
    for (const Case& c : cases) {
        PageFile file(kSize);
        PageBuilder leaf(kSize, 0x0882);
        leaf.AddNode({});
        for (const Bytes& node : c.nodes) leaf.AddNode(node);
        file.Put(kRoot, leaf);
        CEsePageDecoder& decoder = file.Open();
        decoder.formatRevision = 0x14;
        const std::string path = decoder.GetWorkFolder() + "value.bin";
        CBTreeWalk walk(decoder);
        VisitedPages visited;
        walk.Walk(kRoot, visited, nullptr, static_cast<int64_t>(uint64_t{5} << 32), path, nullptr);
        const std::string value = ReadFileText(path);
        std::remove(path.c_str());
        EXPECT_EQ(value, c.value) << c.what;
        EXPECT_EQ(decoder.Damage().Of(DamageKind::kPage), 0u) << c.what;
        EXPECT_EQ(decoder.Damage().Of(DamageKind::kRecord), c.records) << c.what;
        EXPECT_EQ(decoder.Damage().Of(DamageKind::kValue), c.values) << c.what;
    }
}

// Compressed values report damage to the decoder that counts it; what they give is unchanged.
TEST(DamageCounts, CompressedValuesSayWhenTheirDataIsDamaged) {
    struct Case {
        const char* what;
        Bytes value;
        int32_t revision;
        bool damaged;
    };
    const Case cases[] = {
        {"7-bit text", {0x08, 'a' << 1 | 1, 0x31}, 0x14, false},
        {"Xpress: literals to the declared size", {0x18, 2, 0, 0, 0, 0, 0, 'a', 'b'}, 0x14, false},
        {"Xpress: the stream ends before the declared size",
         {0x18, 9, 0, 0, 0, 0, 0, 'a', 'b'},
         0x14,
         true},
        {"Xpress: a match before the output", {0x18, 9, 0, 0, 0, 0, 0x80, 0x08, 0}, 0x14, true},
        {"LZ4: a block ending inside its literal run", {0x38, 40, 0, 0xF0}, 0xd2, true},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> out;
        bool damaged = false;
        EXPECT_TRUE(
            DecompressColumnValue(c.value.data(), c.value.size(), 0x02, c.revision, out, &damaged))
            << c.what;
        EXPECT_EQ(damaged, c.damaged) << c.what;
    }
}

}  // namespace

// A catalog row whose Type cannot be read (the record holds no Type, or holds it NULL) is passed
// over and counted; the table row beside it is read.
TEST(DamageCounts, CatalogRowsWithoutTheirType) {
    // A catalog record: the fixed columns ObjidTable, Type, Id, ColtypOrPgnoFDP and SpaceUsage up
    // to `lastFixed`, their null bitmap, and the variable column Name.
    auto catalogRecord = [](uint8_t lastFixed, uint8_t nullBitmap, const std::string& name) {
        Bytes fixed;
        AppendU32(fixed, 9);                      // ObjidTable
        if (lastFixed >= 2) AppendU16(fixed, 1);  // Type: a table
        if (lastFixed >= 5) {
            AppendU32(fixed, 9);   // Id
            AppendU32(fixed, 40);  // root page
            AppendU32(fixed, 0);   // SpaceUsage
        }
        Bytes record = {lastFixed, 128};
        AppendU16(record, static_cast<uint16_t>(4 + fixed.size() + 1));
        record.insert(record.end(), fixed.begin(), fixed.end());
        record.push_back(nullBitmap);
        AppendU16(record, static_cast<uint16_t>(name.size()));
        record.insert(record.end(), name.begin(), name.end());
        return record;
    };
    PageFile file(kSize);
    file.Put(kRoot, Leaf({catalogRecord(5, 0, "Kept"), catalogRecord(1, 0, "NoType"),
                          catalogRecord(5, 0x02, "NullType")},
                         kCatalogObjid));
    file.Open();
    CEseDatabase database("");
    ASSERT_TRUE(database.file.Open(file.path, false));
    PointDecoderAt(&database.file, kSize, &database.decoder);
    database.decoder.formatRevision = file.decoder.formatRevision;
    database.ReadCatalog();
    ASSERT_EQ(database.Tables().size(), 1u);
    EXPECT_EQ(database.Tables()[0].name, u"Kept");
    EXPECT_EQ(database.decoder.Damage().Of(DamageKind::kRecord), 2u);
    EXPECT_EQ(database.decoder.Damage().Total(), 2u);
}
