// Values of the real databases decode to what their makers stored.
#include <gtest/gtest.h>

#include "ese/column_value.h"
#include "platform/text_codec.h"
#include "tests/ese/test_database.h"

namespace {

// Lowercase hex, two digits per byte, high nibble first: bytes 0x01 0xAB give "01ab". An empty
// input gives "", which is how the cases below spell an empty value.
std::string Hex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Each UTF-16 code unit becomes two bytes, low byte first. A character outside the basic plane,
// such as the one at 636, is two units and so four bytes.
std::string Utf16Le(std::u16string_view text) {
    std::string out;
    for (char16_t c : text) {
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>(c >> 8);
    }
    return out;
}

// Returns "<absent>" for an unknown column name or a row past the kept rows. No expected value
// below equals that text, so such a miss fails the check instead of passing as empty.
std::string Column(const CTableDef& table, size_t row, std::u16string_view name) {
    const int index = table.GetColumnIndex(name);
    if (index < 0 || row >= table.keptRows.size()) return "<absent>";
    return ValueBytes(table.keptRows[row]->GetValue(index));
}

struct RawCase {
    const char16_t* column;
    size_t row;
    // Expected bytes are written in the order they are stored, so multi-byte numbers appear least
    // significant byte first.
    const char* hex;  // "" for an empty (NULL) value
};

TEST(RealValues, BasicFixedColumnsAndFixedColumnsBeyondTheRecord) {
    VANTOR_TEST_DATA_OR_SKIP(file, "ese/dissect-basic.edb");
    TestDatabase db(file);
    auto table = db.ReadTable(u"basic");
    ASSERT_TRUE(table);
    ASSERT_EQ(table->keptRows.size(), 2u);
    const RawCase cases[] = {
        {u"Id", 0, "01000000"},
        {u"Bit", 0, "00"},
        {u"UnsignedByte", 0, "d5"},
        {u"Short", 0, "c7fa"},
        {u"Long", 0, "37f833ff"},
        {u"Currency", 0, "c9b000b41dc00400"},
        {u"IEEESingle", 0, "0000803f"},
        {u"IEEEDouble", 0, "43614724f9806941"},
        {u"DateTime", 0, "0000000080afe140"},
        {u"UnsignedLong", 0, "c907cc00"},
        {u"LongLong", 0, "37f833ffffffffff"},
        {u"GUID", 0, "f10a363f6667dc469af20dacf295c2a1"},
        {u"UnsignedShort", 0, "3905"},
        {u"Id", 1, "02000000"},
        {u"Bit", 1, "ff"},
        {u"Short", 1, "3b05"},
        {u"Currency", 1, "151fc996103efbff"},
        {u"DateTime", 1, "00000000f01409c1"},
        // Fixed columns 10-13 lie beyond the record's last fixed column.
        {u"UnsignedLong", 1, ""},
        {u"LongLong", 1, ""},
        {u"GUID", 1, ""},
        {u"UnsignedShort", 1, ""},
    };
    // The column name and row streamed here identify which case failed.
    for (const RawCase& c : cases)
        EXPECT_EQ(Hex(Column(*table, c.row, c.column)), c.hex)
            << Utf16ToUtf8(c.column) << " row " << c.row;
}

TEST(RealValues, BinaryColumnsInEveryStorageForm) {
    VANTOR_TEST_DATA_OR_SKIP(file, "ese/dissect-binary.edb");
    TestDatabase db(file);
    auto table = db.ReadTable(u"binary");
    ASSERT_TRUE(table);
    ASSERT_EQ(table->keptRows.size(), 1u);
    // A fixed column keeps its whole width: 22 bytes of text plus 233 zero bytes make 255.
    EXPECT_EQ(Column(*table, 0, u"FixedBinary"), "test fixed binary data" + std::string(233, '\0'));
    EXPECT_EQ(Column(*table, 0, u"NullableFixedBinary"), "");  // null bit set over 0x2A fill
    EXPECT_EQ(Column(*table, 0, u"Binary"), "test binary data");
    EXPECT_EQ(Column(*table, 0, u"NullableBinary"), "");
    // Repeat comes from the shared test support and builds a run of one character.
    EXPECT_EQ(Column(*table, 0, u"MaxBinary"), "test max binary data " + Repeat('a', 70));
    EXPECT_EQ(Column(*table, 0, u"TaggedBinary"), "test tagged binary data");
    EXPECT_EQ(Column(*table, 0, u"NullableTaggedBinary"), "");
    EXPECT_EQ(Column(*table, 0, u"LongBinary"), "test long binary data " + Repeat('a', 1000));
    EXPECT_EQ(Column(*table, 0, u"MaxLongBinary"), "test max long binary data " + Repeat('a', 900));
    // Intrinsic, 7-bit compressed.
    EXPECT_EQ(Column(*table, 0, u"MaxLongCompressedBinary"),
              "test max long compressed binary data " + Repeat('a', 900));
    // Separated: the record holds the long-value id; the value comes from the long-value tree
    // as one Xpress-compressed chunk.
    EXPECT_EQ(Hex(Column(*table, 0, u"LongCompressedBinary")), "01000000");
    EXPECT_EQ(db.ReadLongValue(u"binary", 1),
              "test long compressed binary data " + Repeat('a', 1000));
}

TEST(RealValues, TextColumnsInEveryStorageForm) {
    VANTOR_TEST_DATA_OR_SKIP(file, "ese/dissect-text.edb");
    TestDatabase db(file);
    auto table = db.ReadTable(u"text");
    ASSERT_TRUE(table);
    const std::u16string fox = u"\U0001F98A";
    // Fixed ASCII is padded with spaces, not zeros: 16 characters plus 239 spaces make 255 bytes.
    EXPECT_EQ(Column(*table, 0, u"FixedASCII"), "Fixed ASCII text" + Repeat(' ', 239));
    const std::string fixedUnicode = Column(*table, 0, u"FixedUnicode");
    // 255 bytes is odd, so the value cannot be whole UTF-16 units; only the first 42 bytes are
    // compared: 19 characters plus 2 units for the fox make 21 units, which is 42 bytes.
    EXPECT_EQ(fixedUnicode.size(), 255u);
    EXPECT_EQ(fixedUnicode.substr(0, 42), Utf16Le(u"Fixed Unicode text " + fox));
    EXPECT_EQ(Column(*table, 0, u"NullableFixedASCII"), "");
    EXPECT_EQ(Column(*table, 0, u"NullableFixedUnicode"), "");
    EXPECT_EQ(Column(*table, 0, u"ASCII"), "Simple ASCII text");
    EXPECT_EQ(Column(*table, 0, u"Unicode"), Utf16Le(u"Simple Unicode text " + fox));
    EXPECT_EQ(Column(*table, 0, u"NullableASCII"), "");
    EXPECT_EQ(Column(*table, 0, u"MaxASCII"), "Max ASCII text that can't be that long");
    EXPECT_EQ(Column(*table, 0, u"TaggedASCII"), "Tagged ASCII text");
    EXPECT_EQ(Column(*table, 0, u"TaggedUnicode"), Utf16Le(u"Tagged Unicode text " + fox));
    EXPECT_EQ(Column(*table, 0, u"LongTinyASCII"), "Tiny ASCII");
    EXPECT_EQ(Column(*table, 0, u"LongTinyCompressedUnicode"), Utf16Le(u"Tiny c " + fox));
    EXPECT_EQ(Column(*table, 0, u"MaxLongASCII"),
              "Max long ASCII text that can be a bit longer " + Repeat('a', 900));
    EXPECT_EQ(Column(*table, 0, u"MaxLongCompressedASCII"),
              "Max long compressed ASCII text that can be a bit longer " + Repeat('a', 900));

    // Separated long values by id: plain and Xpress-compressed chunks.
    const std::u16string a1024(1024, u'a');
    // Separated values are fetched by table and long-value id, and their bytes are returned whole.
    EXPECT_EQ(db.ReadLongValue(u"text", 1), "Long ASCII text " + Repeat('a', 1024));
    EXPECT_EQ(db.ReadLongValue(u"text", 2), Utf16Le(u"Long Unicode text " + fox + u" " + a1024));
    EXPECT_EQ(db.ReadLongValue(u"text", 3), "Long compressed ASCII text " + Repeat('a', 1024));
    EXPECT_EQ(db.ReadLongValue(u"text", 4),
              Utf16Le(u"Long compressed Unicode text " + fox + u" " + a1024));
    EXPECT_EQ(db.ReadLongValue(u"text", 6),
              Utf16Le(u"Max long compressed Unicode text that can be a bit longer " + fox + u" " +
                      std::u16string(900, u'a')));
    // An id that does not exist gives an empty string rather than failing.
    EXPECT_EQ(db.ReadLongValue(u"text", 99), "");  // no such long value: no file
}

TEST(RealValues, CatalogDefaultsStandInForAbsentColumns) {
    VANTOR_TEST_DATA_OR_SKIP(file, "ese/dissect-default.edb");
    TestDatabase db(file);
    auto table = db.ReadTable(u"default");
    ASSERT_TRUE(table);
    // The value comes from the catalog default because the record itself has no value for this
    // column.
    EXPECT_EQ(Hex(Column(*table, 0, u"Short")), "3412");
    EXPECT_EQ(Hex(Column(*table, 0, u"GUID")), "0dd001c0addeefbefacefeeddeadbeef");
    EXPECT_EQ(Column(*table, 0, u"Binary"), "Short default binary");
    EXPECT_EQ(Column(*table, 0, u"LongBinary"), "Long default binary " + Repeat('a', 200));
    EXPECT_EQ(Column(*table, 0, u"LongASCII"), "Long default ASCII " + Repeat('a', 200));
    // Only the length of the Unicode default is checked.
    EXPECT_EQ(Column(*table, 0, u"LongUnicode").size(), 176u);
}

TEST(RealValues, MultiValuesKeepTheirStoredBytes) {
    VANTOR_TEST_DATA_OR_SKIP(file, "ese/dissect-multi.edb");
    TestDatabase db(file);
    auto table = db.ReadTable(u"multi");
    ASSERT_TRUE(table);
    ASSERT_EQ(table->keptRows.size(), 2u);
    EXPECT_EQ(Hex(Column(*table, 0, u"Bit")), "0100ff");  // two values
    // The two adjacent literals join into one hex string.
    EXPECT_EQ(Hex(Column(*table, 0, u"UnsignedByte")),
              "06000700080000"
              "7fff");
    // The stored bytes of the multi-valued long column are compared raw, without following any
    // long-value ids in them.
    EXPECT_EQ(Hex(Column(*table, 0, u"LongBinary")), "06800a800e80010000000200000003000000");
    EXPECT_EQ(Column(*table, 1, u"Bit"), "");  // tag absent in record 2
    EXPECT_EQ(db.ReadLongValue(u"multi", 1),
              "Some very long binary data that has multiple values, this is value 1 " +
                  Repeat('a', 1024));
}

TEST(RealValues, CompressedIntrinsicAndSeparatedValues) {
    VANTOR_TEST_DATA_OR_SKIP(file, "ese/stroz-decompress_test.edb");
    TestDatabase db(file);
    auto table = db.ReadTable(u"test_table");
    ASSERT_TRUE(table);
    ASSERT_EQ(table->keptRows.size(), 10u);
    // Each row r holds "Record", ten spaces and the digit r, 17 bytes, in every text and binary
    // column.
    for (size_t r = 0; r < 10; ++r) {
        const std::string text = "Record" + Repeat(' ', 10) + std::to_string(r);
        EXPECT_EQ(Column(*table, r, u"compressed_ascii"), text);
        EXPECT_EQ(Column(*table, r, u"compressed_binary"), text);
        EXPECT_EQ(Column(*table, r, u"usual_text"), text);
        // The Unicode column gives the same text as UTF-16LE bytes, so it is twice as long: 34
        // bytes.
        EXPECT_EQ(Column(*table, r, u"compressed_unicode"), Utf16Le(Utf8ToUtf16(text)));
    }

    VANTOR_TEST_DATA_OR_SKIP(separatedFile, "ese/stroz-decompress_test2.edb");
    TestDatabase separated(separatedFile);
    auto rows = separated.ReadTable(u"test_table");
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->keptRows.size(), 10u);
    const int column = rows->GetColumnIndex(u"compressed_binary");
    // In this file, row 3 of this column holds a 4-byte long-value id instead of the text.
    const std::string lidBytes = ValueBytes(rows->keptRows[3]->GetValue(column));
    ASSERT_EQ(lidBytes.size(), 4u);
    uint32_t lid = 0;
    // Assembles the id little-endian by starting from the highest byte and shifting it up: bytes
    // 05 00 00 00 give 5.
    for (int i = 3; i >= 0; --i) lid = (lid << 8) | static_cast<uint8_t>(lidBytes[i]);
    // The expected value is 6 + 2048 + 1 = 2055 bytes.
    EXPECT_EQ(separated.ReadLongValue(u"test_table", lid), "Record" + Repeat(' ', 2048) + "3");
}

TEST(RealValues, LargeSeparatedValueAcrossChunks) {
    VANTOR_TEST_DATA_OR_SKIP(file, "ese/stroz-test.edb");
    TestDatabase db(file);
    auto table = db.ReadTable(u"TestTable");
    ASSERT_TRUE(table);
    // Passing the length 15 keeps the trailing zero byte, which a plain literal would drop when
    // converted to std::string.
    EXPECT_EQ(Column(*table, 0, u"TextDefaultValue"), std::string("Default value.\0", 15));
    // The LongBinary column holds two values; the second (offset flagged 0x8000) is the id of
    // a separated 65,536-byte value stored in 17 chunks.
    const std::string stored = Column(*table, 0, u"LongBinary");
    ASSERT_GE(stored.size(), 4u);
    // Bytes 2 and 3 form a 16-bit little-endian word for the second value. Its low 15 bits give
    // that value's byte offset within stored: 0x04 0x80 gives 0x8004, so offset 4.
    const size_t second =
        (static_cast<uint8_t>(stored[2]) | (static_cast<uint8_t>(stored[3]) << 8));
    ASSERT_EQ(second & 0x8000, 0x8000u);
    const size_t at = second & 0x7FFF;
    // Checks that all four id bytes lie inside stored before reading them.
    ASSERT_GE(stored.size(), at + 4);
    uint32_t lid = 0;
    for (int i = 3; i >= 0; --i) lid = (lid << 8) | static_cast<uint8_t>(stored[at + i]);
    const std::string value = db.ReadLongValue(u"TestTable", lid);
    // Only the length of the reassembled value is checked, not its content.
    EXPECT_EQ(value.size(), 65536u);
}

TEST(RealValues, LargePagesWithThousandsOfTaggedColumns) {
    VANTOR_TEST_DATA_OR_SKIP(file, "ese/dissect-large.edb");
    TestDatabase db(file);
    auto table = db.ReadTable(u"large");
    ASSERT_TRUE(table);
    ASSERT_EQ(table->keptRows.size(), 16u);
    // Column i lives in row i / 4096: 4096 is in row 1, 40000 in row 9 and 64992 in row 15. Each
    // value is i as a 16-bit little-endian number, and i & 0xFFFF leaves all of these unchanged.
    for (int i : {0, 1, 4095, 4096, 8191, 40000, 64992}) {
        const std::u16string name = Utf8ToUtf16("Column" + std::to_string(i));
        const std::string v = Column(*table, static_cast<size_t>(i / 4096), name);
        ASSERT_EQ(v.size(), 2u) << i;
        EXPECT_EQ(static_cast<uint8_t>(v[0]) | (static_cast<uint8_t>(v[1]) << 8), i & 0xFFFF);
        // A column whose value lives in a later row must read as empty in row 0.
        if (i / 4096 != 0) {
            EXPECT_EQ(Column(*table, 0, name), "") << i;
        }
    }
    // The last of the 16 rows is also read through a fixed column, so that row's fixed part is
    // decoded too.
    EXPECT_EQ(Hex(Column(*table, 15, u"Id")), "10000000");
}

TEST(RealValues, SixtyFourBitLongValueIds) {
    VANTOR_TEST_DATA_OR_SKIP(file, "ese/goese-qmgr.db");
    TestDatabase db(file);
    for (const char16_t* name : {u"Jobs", u"Files"}) {
        auto table = db.ReadTable(name);
        ASSERT_TRUE(table);
        ASSERT_EQ(table->keptRows.size(), 1u);
        const std::string blob = Column(*table, 0, u"Blob");
        ASSERT_EQ(blob.size(), 8u);  // an 8-byte id with the top bit set
        EXPECT_EQ(static_cast<uint8_t>(blob[7]) & 0x80, 0x80);
        uint32_t lid = 0;
        // Only the low four bytes form the id passed on; the upper four bytes, including the set
        // top bit, are not used.
        for (int i = 3; i >= 0; --i) lid = (lid << 8) | static_cast<uint8_t>(blob[i]);
        // Only that some value comes back is checked, not its content.
        EXPECT_FALSE(db.ReadLongValue(name, lid).empty()) << Utf16ToUtf8(name);
    }
}

}  // namespace
