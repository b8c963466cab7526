// Record decoding: fixed, variable and tagged columns, defaults, filters and the row callback.
#include <gtest/gtest.h>

#include "ese/key_values.h"
#include "tests/ese/page_builder.h"

namespace {

// Copies the string's bytes with no zero end.
Bytes Str(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// Builds a column value from a string's bytes; these serve as the defaults handed to AddColumn.
CColumnValue Value(const std::string& s) {
    return CColumnValue(reinterpret_cast<const uint8_t*>(s.data()),
                        static_cast<uint32_t>(s.size()));
}

// The fields are in the order Node writes them. varLast 127 goes with no offsets, since the tests
// give varLast − 127 offsets: 128 needs one and 130 needs three.
struct RecordParts {
    uint8_t fixedLast = 0;
    uint8_t varLast = 127;
    Bytes fixedData;
    Bytes nullBitmap;
    std::vector<uint16_t> varOffsets;
    Bytes varData;
    Bytes tagged;
};

// Builds a record with only fixed data and a null bitmap: no variable offsets and no tagged area.
RecordParts Fixed(uint8_t last, const std::string& data, Bytes bitmap) {
    RecordParts r;
    r.fixedLast = last;
    r.fixedData = Str(data);
    r.nullBitmap = std::move(bitmap);
    return r;
}

// A node of the compressed-key layout: prefix length, key length, key, record.
Bytes Node(const RecordParts& r) {
    // The first four bytes hold the prefix length 0 and the key length 2, followed by the two key
    // bytes; byte 8 is where the record's end of fixed data sits, which the tests later overwrite
    // with PutU16(node, 8, ...).
    Bytes node = {0, 0, 2, 0, 0x7F, 0x01};
    node.push_back(r.fixedLast);
    node.push_back(r.varLast);
    // The end of fixed data is counted from the record's first byte: four header bytes plus fixed
    // data plus bitmap. For example, Fixed(4, "IIIISSBLLLL", {0}) gives 4 + 11 + 1 = 16.
    AppendU16(node, static_cast<uint16_t>(4 + r.fixedData.size() + r.nullBitmap.size()));
    node.insert(node.end(), r.fixedData.begin(), r.fixedData.end());
    node.insert(node.end(), r.nullBitmap.begin(), r.nullBitmap.end());
    // Variable offsets follow the bitmap, then come the variable values, and the tagged area comes
    // last.
    for (uint16_t o : r.varOffsets) AppendU16(node, o);
    node.insert(node.end(), r.varData.begin(), r.varData.end());
    node.insert(node.end(), r.tagged.begin(), r.tagged.end());
    return node;
}

// Each entry is a 16-bit id then a 16-bit offset, and offsets count from the area's start. With
// three entries the first value therefore lies at 12, with two at 8, and with one at 4; callers OR
// flag bits such as 0x4000 into the offset.
Bytes Tagged(const std::vector<std::pair<uint16_t, uint16_t>>& entries, const Bytes& values) {
    Bytes area;
    for (const auto& [id, ib] : entries) {
        AppendU16(area, id);
        AppendU16(area, ib);
    }
    area.insert(area.end(), values.begin(), values.end());
    return area;
}

class RecordDecoding : public ::testing::Test {
  protected:
    void SetUp() override {
        // 8192 gives the small-page tagged layout checked below; tests that need another page size
        // or revision set it themselves after SetUp.
        decoder.pageSize = 8192;
        decoder.formatRevision = 0x14;
        decoder.workFolder = "/nonexistent-folder-for-tests/";
    }
    // Decodes one node and returns the kept row's values as strings ("" for empty).
    std::vector<std::string> Decode(CTableDef& table, const Bytes& node, bool* decoded = nullptr) {
        table.keptRows.clear();
        const bool ok = decoder.DecodeLeafRecord(&table, node.data(),
                                                 static_cast<uint32_t>(node.size()), 0, nullptr, 0);
        if (decoded) *decoded = ok;
        std::vector<std::string> values;
        if (table.keptRows.empty()) return values;
        const CRowValues& row = *table.keptRows.back();
        for (int i = 0; i < row.Count(); ++i) {
            const CColumnValue* v = row.GetValue(i);
            values.emplace_back(v->Empty() ? std::string()
                                           : std::string(reinterpret_cast<const char*>(v->Data()),
                                                         static_cast<size_t>(v->Length())));
        }
        return values;
    }
    CEsePageDecoder decoder;
};

TEST_F(RecordDecoding, FixedColumnsFollowTheLastFixedIdAndTheNullBitmap) {
    CTableDef table(u"t");
    table.AddColumn(u"Id", 4, 4, 1, 1, CColumnValue(), false);
    table.AddColumn(u"Short", 3, 2, 2, 1, Value("dS"), false);
    table.AddColumn(u"Byte", 2, 1, 3, 1, CColumnValue(), false);
    table.AddColumn(u"Long", 4, 4, 4, 1, Value("DDDD"), false);

    struct Case {
        const char* what;
        RecordParts record;
        std::vector<std::string> expected;
    };
    // Columns 1 to 4 have sizes 4, 2, 1 and 4, so they sit at offsets 0, 4, 6 and 7 of the fixed
    // data. Bitmap bit i belongs to column i + 1: 0x06 sets bits 1 and 2, making Short take "dS"
    // and Byte stay empty. A column above fixedLast, such as Long, takes its default.
    const Case cases[] = {
        {"all held", Fixed(4, "IIIISSBLLLL", {0x00}), {"IIII", "SS", "B", "LLLL"}},
        // A 2-byte column in the last two bytes of the fixed data is read.
        {"short last", Fixed(2, "IIIISS", {0x00}), {"IIII", "SS", "", "DDDD"}},
        // A held column with its null bit set takes its default, else stays empty.
        {"null bits", Fixed(3, "IIII**?", {0x06}), {"IIII", "dS", "", "DDDD"}},
        {"no fixed column held", Fixed(0, "", {}), {"", "dS", "", "DDDD"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Decode(table, Node(c.record)), c.expected) << c.what;
}

TEST_F(RecordDecoding, VariableColumnsAreFoundByTheirId) {
    CTableDef table(u"t");
    table.AddColumn(u"A", 9, 255, 128, 1, CColumnValue(), false);
    table.AddColumn(u"C", 10, 255, 130, 1, CColumnValue(), false);
    table.AddColumn(u"D", 9, 255, 131, 1, Value("default"), false);
    // Offsets are running end positions: 3, 5 and 7 give "aaa" for 128, "bb" for 129 (which no
    // column reads) and "CC" for 130; D, id 131, lies above varLast and takes its default.
    RecordParts gap;  // offsets for 128, 129 (not in the table), 130
    gap.varLast = 130;
    gap.varOffsets = {3, 5, 7};
    gap.varData = Str("aaabbCC");
    EXPECT_EQ(Decode(table, Node(gap)), (std::vector<std::string>{"aaa", "CC", "default"}));

    RecordParts fewer;  // the record holds only column 128
    fewer.varLast = 128;
    fewer.varOffsets = {2};
    fewer.varData = Str("aa");
    EXPECT_EQ(Decode(table, Node(fewer)), (std::vector<std::string>{"aa", "", "default"}));

    RecordParts nulls;  // NULL entries keep the running end
    nulls.varLast = 130;
    // 0x8000 marks a NULL entry and leaves the running end at 0, so the value of 130 spans bytes 0
    // to 2, "cc".
    nulls.varOffsets = {0x8000, 0x8000, 2};
    nulls.varData = Str("cc");
    EXPECT_EQ(Decode(table, Node(nulls)), (std::vector<std::string>{"", "cc", "default"}));
}

TEST_F(RecordDecoding, TaggedEntriesOnSmallPages) {
    CTableDef table(u"t");
    table.AddColumn(u"Plain", 11, 0, 256, 1, CColumnValue(), false);
    table.AddColumn(u"WithFlag", 11, 0, 257, 1, CColumnValue(), false);
    table.AddColumn(u"Null", 11, 0, 258, 1, Value("dflt"), false);
    table.AddColumn(u"Absent", 11, 0, 259, 1, Value("dflt"), false);
    table.AddColumn(u"Var", 9, 255, 128, 1, CColumnValue(), false);
    RecordParts record;
    record.varLast = 129;
    record.varOffsets = {0x8000, 0x8000};  // both NULL: the tagged area follows the offsets
    // Offsets 12, 15 (with a flag byte), 19 (NULL): 3-byte plain value, flag byte + 3 bytes.
    record.tagged = Tagged({{256, 12}, {257, 15 | 0x4000}, {258, 19 | 0x2000}}, Str("xyz\x01uvw"));
    // The 0x2000 entry of Null gives an empty value even though the column has a default; Absent
    // has no entry at all and takes "dflt"; Var's offset is NULL and stays empty.
    EXPECT_EQ(Decode(table, Node(record)),
              (std::vector<std::string>{"xyz", "uvw", "", "dflt", ""}));
}

TEST_F(RecordDecoding, TaggedEntriesOnLargePagesAlwaysHaveAFlagByte) {
    decoder.pageSize = 32768;
    CTableDef table(u"t");
    table.AddColumn(u"A", 17, 2, 256, 1, CColumnValue(), false);
    table.AddColumn(u"B", 17, 2, 257, 1, CColumnValue(), false);
    RecordParts record;
    // The 0x8000 bit is masked off the second offset, so B's value still starts at 11. Each
    // value's first byte, 0, is a flag byte that the decoder skips.
    record.tagged = Tagged({{256, 8}, {257, 11 | 0x8000}}, Bytes{0, 'A', 'A', 0, 'B', 'B'});
    EXPECT_EQ(Decode(table, Node(record)), (std::vector<std::string>{"AA", "BB"}));
}

TEST_F(RecordDecoding, DamagedTaggedArraysEndAtTheFirstBadEntry) {
    CTableDef table(u"t");
    table.AddColumn(u"A", 11, 0, 256, 1, CColumnValue(), false);
    table.AddColumn(u"B", 11, 0, 257, 1, CColumnValue(), false);
    table.AddColumn(u"C", 11, 0, 258, 1, CColumnValue(), false);
    struct Case {
        const char* what;
        Bytes area;
        std::vector<std::string> expected;
    };
    // A repeated offset, an unknown id or an offset past the area ends the array, and the last
    // good entry runs to the area's end: "aabbcc" or "aabb". A repeated id is passed over, so C
    // still gets "cc". An offset of 2 points inside the 4-byte array itself, which leaves every
    // column empty.
    const Case cases[] = {
        {"repeated offset",
         Tagged({{256, 12}, {257, 12}, {258, 14}}, Str("aabbcc")),
         {"aabbcc", "", ""}},
        {"repeated id takes the first",
         Tagged({{256, 12}, {256, 14}, {258, 16}}, Str("aabbcc")),
         {"aa", "", "cc"}},
        {"unknown id",
         Tagged({{256, 12}, {999, 14}, {258, 16}}, Str("aabbcc")),
         {"aabbcc", "", ""}},
        {"offset beyond the area",
         Tagged({{256, 8}, {257, 0x1FFF}}, Str("aabb")),
         {"aabb", "", ""}},
        {"first offset inside the array", Tagged({{256, 2}}, Str("aa")), {"", "", ""}},
    };
    for (const Case& c : cases) {
        RecordParts record;
        record.tagged = c.area;
        EXPECT_EQ(Decode(table, Node(record)), c.expected) << c.what;
    }
}

TEST_F(RecordDecoding, TaggedColumnsOfAnyTypeTakeTheirValueBeforeTheirDefault) {
    CTableDef table(u"t");
    table.AddColumn(u"Long", 4, 4, 256, 1, Value("dflt"), false);
    table.AddColumn(u"Text", 10, 255, 257, 1, Value("dtxt"), false);
    table.AddColumn(u"Same", 4, 4, 256, 1, CColumnValue(), false);  // an id listed twice
    RecordParts with;
    with.tagged = Tagged({{256, 8}, {257, 12}}, Str("LLLLtext"));
    // Any column whose id is 256 or more is read from the tagged area whatever its type and size;
    // the second column with id 256 gets the same "LLLL".
    EXPECT_EQ(Decode(table, Node(with)), (std::vector<std::string>{"LLLL", "text", "LLLL"}));
    RecordParts without;
    // With no tagged area each column takes its own default, so Same, which has none, stays empty.
    EXPECT_EQ(Decode(table, Node(without)), (std::vector<std::string>{"dflt", "dtxt", ""}));
}

TEST_F(RecordDecoding, ATaggedColumnIdBeyondSixteenBitsTakesItsDefault) {
    // A damaged catalog can give any 32-bit id; no record entry carries one above 0xFFFF.
    CTableDef table(u"t");
    table.AddColumn(u"A", 11, 0, 256, 1, CColumnValue(), false);
    table.AddColumn(u"Huge", 11, 0, 0xFFFFFFFFU, 1, Value("dflt"), false);
    // The low 16 bits of 0x10100 are 256, yet B stays empty rather than reading "tag", so the id
    // is not cut to 16 bits.
    table.AddColumn(u"B", 11, 0, 0x10100, 1, CColumnValue(), false);
    RecordParts record;
    record.tagged = Tagged({{256, 4}}, Str("tag"));
    EXPECT_EQ(Decode(table, Node(record)), (std::vector<std::string>{"tag", "dflt", ""}));
}

TEST_F(RecordDecoding, RecordsWithoutFixedDataAndBrokenRecords) {
    CTableDef table(u"t");
    table.AddColumn(u"A", 11, 0, 256, 1, CColumnValue(), false);
    table.AddColumn(u"F", 4, 4, 1, 1, Value("dflt"), false);
    RecordParts tagOnly;
    tagOnly.tagged = Tagged({{256, 4}}, Str("tag"));
    bool decoded = false;
    // With no fixed column held, the end of fixed data is 4 and the tagged area starts right after
    // the header; F takes its default.
    EXPECT_EQ(Decode(table, Node(tagOnly), &decoded), (std::vector<std::string>{"tag", "dflt"}));
    EXPECT_TRUE(decoded);

    Bytes broken = Node(tagOnly);
    // An end of 3 falls inside the four header bytes, and the record is refused.
    PutU16(broken, 8, 3);  // end of fixed data inside the record header
    Decode(table, broken, &decoded);
    EXPECT_FALSE(decoded);

    Bytes longKey = Node(tagOnly);
    // With the key as long as the whole node, no bytes remain for a record, and decoding fails.
    PutU16(longKey, 2, static_cast<uint16_t>(longKey.size()));  // key as long as the node
    Decode(table, longKey, &decoded);
    EXPECT_FALSE(decoded);

    // An end of fixed data far beyond the node: fixed columns take their defaults.
    RecordParts beyond;
    beyond.fixedLast = 1;
    beyond.fixedData = Str("FFFF");
    beyond.nullBitmap = {0};
    Bytes node = Node(beyond);
    // Here the tagged area cannot be found, so A is empty, while F, a fixed column, takes its
    // default.
    PutU16(node, 8, 4000);
    EXPECT_EQ(Decode(table, node, &decoded), (std::vector<std::string>{"", "dflt"}));
}

TEST_F(RecordDecoding, FetchFlagAndCompressedValuesByRevision) {
    CTableDef table(u"t");
    table.AddColumn(u"Kept", 12, 0, 256, 1, CColumnValue(), false);
    table.AddColumn(u"Skipped", 12, 0, 257, 0, CColumnValue(), false);
    RecordParts record;
    // 7-bit packed "abc" behind a flag byte with the compressed bit.
    record.tagged =
        Tagged({{256, 8 | 0x4000}, {257, 13}}, Bytes{0x02, 0x14, 0x61, 0xF1, 0x18, 'z'});
    decoder.formatRevision = 16;
    // At revision 16 the four bytes after the flag byte come back as stored.
    EXPECT_EQ(Decode(table, Node(record)), (std::vector<std::string>{"\x14\x61\xF1\x18", ""}));
    decoder.formatRevision = 17;
    EXPECT_EQ(Decode(table, Node(record)), (std::vector<std::string>{"abc", ""}));
    decoder.formatRevision = 20;  // scheme byte 0x10: 7-bit Unicode
    EXPECT_EQ(Decode(table, Node(record)),
              (std::vector<std::string>{std::string("a\0b\0c\0", 6), ""}));
}

TEST_F(RecordDecoding, AColumnListChangedBetweenRecordsIsFollowed) {
    // The same descriptor object, refilled with another list of as many columns.
    CTableDef table(u"t");
    table.AddColumn(u"A", 4, 4, 1, 1, CColumnValue(), false);
    table.AddColumn(u"B", 11, 0, 256, 1, CColumnValue(), false);
    RecordParts record = Fixed(2, "aaaabb", {0});
    record.tagged = Tagged({{256, 4}}, Str("tag"));
    EXPECT_EQ(Decode(table, Node(record)), (std::vector<std::string>{"aaaa", "tag"}));
    table.primary.Clear();
    table.AddColumn(u"A", 3, 2, 1, 1, CColumnValue(), false);
    table.AddColumn(u"B", 3, 2, 2, 1, CColumnValue(), false);
    // After Clear, both columns are 2-byte fixed columns at ids 1 and 2, so "aaaabb" gives "aa" at
    // bytes 0 and 1 and "aa" at bytes 2 and 3.
    EXPECT_EQ(Decode(table, Node(record)), (std::vector<std::string>{"aa", "aa"}));
    table.primary.defaults[1] = Value("d");
    table.primary.fetch[0] = 0;
    record = Fixed(1, "aaaa", {0});
    // A fetch value of 0 leaves A empty even though it is held; fixedLast 1 puts B outside the
    // record, so it takes its new default "d".
    EXPECT_EQ(Decode(table, Node(record)), (std::vector<std::string>{"", "d"}));
}

uint8_t RefuseRow(CTableDef*, CRowValues*, void* context, int64_t, void*) {
    ++*static_cast<int*>(context);
    return 0;
}

TEST_F(RecordDecoding, RowFiltersOfTheNewerLayoutAndTheCallback) {
    CTableDef table(u"t");
    table.AddColumn(u"Q6748", 5, 8, 1, 1, CColumnValue(), false);
    table.AddColumn(u"N67b0", 9, 8, 2, 1, CColumnValue(), false);
    RecordParts record;
    record.fixedLast = 2;
    // The first column's bytes read low byte first give 0x10; the second column's bytes 1 to 8
    // read high byte first give 0x0102030405060708.
    record.fixedData = {0x10, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};
    record.nullBitmap = {0};
    const Bytes node = Node(record);
    int calls = 0;
    decoder.rowCallback = &RefuseRow;
    decoder.callbackContext = &calls;
    const uint32_t size = static_cast<uint32_t>(node.size());
    decoder.formatRevision = 17;
    // Filter 0x11 does not match 0x10, so the record is refused before the callback runs.
    EXPECT_FALSE(decoder.DecodeLeafRecord(&table, node.data(), size, 0, nullptr, 0x11));
    EXPECT_EQ(calls, 0);
    // Filter 0x10 matches, and the callback runs once.
    EXPECT_TRUE(decoder.DecodeLeafRecord(&table, node.data(), size, 0, nullptr, 0x10));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(table.keptRows.empty());  // the callback refused it
    EXPECT_TRUE(
        decoder.DecodeLeafRecord(&table, node.data(), size, 0x0102030405060708LL, nullptr, 0));
    // The byte-reversed value 0x0807060504030201 does not match, and the record is refused.
    EXPECT_FALSE(
        decoder.DecodeLeafRecord(&table, node.data(), size, 0x0807060504030201LL, nullptr, 0));
    decoder.formatRevision = 16;  // no filters in the older layout
    EXPECT_TRUE(decoder.DecodeLeafRecord(&table, node.data(), size, 0x77, nullptr, 0x11));
    // 10 is the node offset of the fixed data (six key bytes plus four header bytes) and 27 is the
    // node's length; the column name must match in case.
    EXPECT_TRUE(decoder.MatchFixedColumnKey(&table, node.data(), 10, 27, size, 0x10, u"Q6748"));
    EXPECT_FALSE(decoder.MatchFixedColumnKey(&table, node.data(), 10, 27, size, 0x10, u"q6748"));
}

// Keeps a copy of every row's values as strings and drops the row; on the second row it also
// writes into a position that record left empty.
struct RowLog {
    std::vector<std::vector<std::string>> rows;
};

// Copies each value as a string the same way Decode does, then returns 0 so the row is not kept.
uint8_t LogAndDropRow(CTableDef*, CRowValues* row, void* context, int64_t, void*) {
    auto* log = static_cast<RowLog*>(context);
    const CRowValues& read = *row;
    std::vector<std::string> values;
    for (int i = 0; i < read.Count(); ++i) {
        const CColumnValue* v = read.GetValue(i);
        values.emplace_back(v->Empty() ? std::string()
                                       : std::string(reinterpret_cast<const char*>(v->Data()),
                                                     static_cast<size_t>(v->Length())));
    }
    log->rows.push_back(values);
    // Position 3 is D, which the second record leaves empty; writing "x" there checks that the
    // next record does not inherit it.
    if (log->rows.size() == 2) row->GetValue(3)->SetData(reinterpret_cast<const uint8_t*>("x"), 1);
    return 0;
}

TEST_F(RecordDecoding, ARowDroppedByTheCallbackIsRefilledWithoutEarlierValues) {
    // Tagged columns by id with a default among them: each record gets only its own values,
    // whatever the records before it held or the callback wrote into the dropped row.
    CTableDef table(u"t");
    table.AddColumn(u"A", 4, 4, 1, 1, CColumnValue(), false);
    table.AddColumn(u"B", 11, 0, 256, 1, CColumnValue(), false);
    table.AddColumn(u"C", 11, 0, 257, 1, Value("dc"), false);
    table.AddColumn(u"D", 11, 0, 258, 1, CColumnValue(), false);
    RowLog log;
    decoder.rowCallback = &LogAndDropRow;
    decoder.callbackContext = &log;
    std::vector<Bytes> nodes;
    RecordParts record = Fixed(1, "aaaa", {0});
    record.tagged = Tagged({{256, 8}, {258, 10}}, Str("b1d1"));
    nodes.push_back(Node(record));
    record.tagged = Tagged({{257, 4}}, Str("c2"));
    nodes.push_back(Node(record));
    record.tagged.clear();
    nodes.push_back(Node(record));
    record = Fixed(0, "", {});
    record.tagged = Tagged({{258, 4}}, Str("d4"));
    nodes.push_back(Node(record));
    for (const Bytes& node : nodes)
        EXPECT_TRUE(decoder.DecodeLeafRecord(&table, node.data(),
                                             static_cast<uint32_t>(node.size()), 0, nullptr, 0));
    using Row = std::vector<std::string>;
    // Row 2 lacks row 1's "b1" and "d1"; row 3 gets C's default again and not row 2's "c2", and D
    // stays empty despite the "x"; row 4 has fixedLast 0, so A is empty.
    EXPECT_EQ(log.rows, (std::vector<Row>{{"aaaa", "b1", "dc", "d1"},
                                          {"aaaa", "", "c2", ""},
                                          {"aaaa", "", "dc", ""},
                                          {"", "", "dc", "d4"}}));
    // Each row was dropped by the callback, so none is kept.
    EXPECT_TRUE(table.keptRows.empty());
}

}  // namespace
