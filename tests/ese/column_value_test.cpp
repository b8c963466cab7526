// Text, hexadecimal, number and date forms of column values and the positional reads of a row.
#include "ese/column_value.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ese/row_values.h"
#include "tests/support/bytes.h"
#include "tests/support/zone_test.h"

namespace {

// Wraps the vector's bytes and size in a column value, narrowing the size to 32 bits; every value
// built here is far below that limit.
CColumnValue Value(const Bytes& bytes) {
    return CColumnValue(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// Lays out the lowest `count` bytes of `number`, least significant first: LittleEndian(0x0102, 2)
// gives {0x02, 0x01}. The default of 8 gives the full stored form of a 64-bit file time.
Bytes LittleEndian(uint64_t number, int count = 8) {
    Bytes out;
    for (int k = 0; k < count; ++k) out.push_back(static_cast<uint8_t>(number >> (8 * k)));
    return out;
}

// The high-order `count` bytes of a little-endian number, in stored order.
Bytes HighBytes(uint64_t number, int count) {
    // The full 8-byte form is built first, and its last `count` bytes are kept.
    // HighBytes(kMay2011, 7) drops only the low byte, which is zero in kMay2011, so a reader that
    // puts seven bytes at the high end gets kMay2011 back.
    const Bytes all = LittleEndian(number);
    return Bytes(all.end() - count, all.end());
}

// 2011-05-14 15:30 UTC, a Saturday.
constexpr uint64_t kMay2011 = 0x01CC124BC989CC00ULL;
// 1901-01-01 00:00 UTC, a Tuesday; one minute is 600000000 ticks.
constexpr uint64_t kFirstShown = 94670208000000000ULL;
constexpr uint64_t kMinute = 600000000ULL;

}  // namespace

// The tie case has six bytes. The 16-bit reading gives three units, and the 8-bit reading gives
// "ABC" before stopping at the zero byte. Both have three characters, so the wide reading wins. In
// the surrogate case with one character, the 16-bit reading gives two code points. The 8-bit
// reading gives five characters through Windows-1252, with 0x8A as U+0160, so the 8-bit reading
// wins.
TEST(ColumnValueText, TakesTheLongerReadingAndTheWideOneOnATie) {
    struct Case {
        const char* name;
        Bytes bytes;
        std::u16string text;
    };
    const Case cases[] = {
        {"empty", {}, u""},
        {"8-bit", {0x61, 0x62, 0x63}, u"abc"},
        {"16-bit", {0x61, 0x00, 0x62, 0x00}, u"ab"},
        {"tie goes to 16-bit", {0x41, 0x42, 0x43, 0x00, 0x44, 0x00}, u"\u4241\u0043\u0044"},
        {"8-bit through Windows-1252", {0x80, 0x41, 0x42}, u"\u20ACAB"},
        {"odd length: the last unit ends in the zero tail", {0x41, 0x00, 0x42}, u"AB"},
        {"surrogate pair and three characters: a tie",
         {0x3E, 0xD8, 0x8A, 0xDD, 0x61, 0x00, 0x62, 0x00, 0x63, 0x00},
         u"\U0001F98Aabc"},
        {"surrogate pair and one character: the 8-bit reading is longer",
         {0x3E, 0xD8, 0x8A, 0xDD, 0x21, 0x00},
         u">\u00D8\u0160\u00DD!"},
        {"zero first byte, 16-bit reading", {0x00, 0x41, 0x00, 0x00}, u"\u4100"},
        {"zero first unit", {0x00, 0x00, 0x41}, u""},
    };
    // Each case checks only ToString. A case with a zero first byte or unit shows where each
    // reading stops.
    for (const Case& c : cases) {
        // Tags every failure with the case name, because all cases share one EXPECT line.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Value(c.bytes).ToString(), c.text);
    }
}

// Each byte becomes a blank and two lowercase hex digits, so n bytes give 3n characters. An empty
// value gives an empty string, not a lone blank.
TEST(ColumnValueText, HexHasABlankBeforeEveryByte) {
    EXPECT_EQ(Value({0x01, 0xAB}).ToHex(), u" 01 ab");
    EXPECT_EQ(Value({0x00, 0xFF, 0x10}).ToHex(), u" 00 ff 10");
    EXPECT_EQ(Value({}).ToHex(), u"");
    // Values of 32 bytes and less are written on the stack, longer ones in the string itself:
    // both sides of that bound and a long value give every byte in order.
    for (const size_t length : {32, 33, 1000}) {
        SCOPED_TRACE(length);
        // A length of 0 or more is allowed here. The fill below wraps at 256 through the cast, so
        // the 1000-byte value repeats byte values.
        Bytes bytes(length);
        std::u16string expected;
        for (size_t k = 0; k < length; ++k) {
            bytes[k] = static_cast<uint8_t>(k * 7 + 3);
            static const char16_t* digits = u"0123456789abcdef";
            // Builds the expected text independently of ToHex: the high nibble is shifted down and
            // the low nibble is masked with 15.
            expected += {u' ', digits[bytes[k] >> 4], digits[bytes[k] & 15]};
        }
        EXPECT_EQ(Value(bytes).ToHex(), expected);
    }
}

// The same instant is shown under three zones, and only the wall-clock text changes. The numeric
// form is the decimal tick count and ignores the zone. In the EST5 case, 1901-01-01 00:00 UTC is
// 1900-12-31 19:00 local time. That falls before the first shown year, so both forms are empty.
TEST_F(ZoneTest, DatesShowInLocalTimeFrom1901On) {
    struct Case {
        const char* name;
        const char* zone;
        Bytes bytes;
        std::u16string text;
        std::u16string numeric;
    };
    // The decimal form of kMay2011, shared by every case that shows that instant.
    const std::u16string may2011Number = u"129498606000000000";
    const Case cases[] = {
        {"afternoon, UTC", "UTC0", LittleEndian(kMay2011), u"Sat 05/14/2011 15:30 PM",
         may2011Number},
        {"same instant, New York summer time", "EST5EDT,M3.2.0,M11.1.0", LittleEndian(kMay2011),
         u"Sat 05/14/2011 11:30 AM", may2011Number},
        {"same instant, two hours east", "XYZ-2", LittleEndian(kMay2011),
         u"Sat 05/14/2011 17:30 PM", may2011Number},
        {"7 bytes fill the high end", "UTC0", HighBytes(kMay2011, 7), u"Sat 05/14/2011 15:30 PM",
         may2011Number},
        {"first shown minute", "UTC0", LittleEndian(kFirstShown), u"Tue 01/01/1901 00:00 AM",
         u"94670208000000000"},
        {"one minute earlier", "UTC0", LittleEndian(kFirstShown - kMinute), u"", u""},
        {"1901 in UTC is 1900 further west", "EST5", LittleEndian(kFirstShown), u"", u""},
        {"noon is PM", "UTC0", LittleEndian(kFirstShown + 12 * 60 * kMinute),
         u"Tue 01/01/1901 12:00 PM", u"94670640000000000"},
        {"year above 9999", "UTC0", LittleEndian(2650467743400000000ULL + 60 * 24 * kMinute), u"",
         u""},
        {"top bit set", "UTC0", LittleEndian(0x8000000000000000ULL), u"", u""},
        {"empty", "UTC0", {}, u"", u""},
        {"9 bytes", "UTC0", Bytes(9, 0x01), u"", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The zone is set before the value is read, so each case's text uses its own zone.
        UseZone(c.zone);
        const CColumnValue v = Value(c.bytes);
        // `false` asks for the weekday, date and 12-hour time text, and `true` asks for the tick
        // count in decimal. Both come back empty in every case that is out of range, too short or
        // too long.
        EXPECT_EQ(v.ToDateText(false), c.text);
        EXPECT_EQ(v.ToDateText(true), c.numeric);
    }
}

// ToFileTime needs exactly eight bytes and gives 0 when it refuses. FileTimeNumberText is also
// empty whenever the date text would be empty.
TEST_F(ZoneTest, FileTimeAndItsNumberTextTakeEightBytesOnly) {
    const CColumnValue may = Value(LittleEndian(kMay2011));
    EXPECT_EQ(may.ToFileTime(), kMay2011);
    EXPECT_EQ(may.FileTimeNumberText(), u"129498606000000000");

    // Seven bytes show as a date but are no file time.
    const Bytes seven = HighBytes(kMay2011, 7);
    // The same seven bytes give a date text in the earlier test, but not a file time.
    EXPECT_EQ(Value(seven).ToFileTime(), 0u);
    EXPECT_EQ(Value(seven).FileTimeNumberText(), u"");

    // The file time has no year limit; its number text has the date's.
    const uint64_t early = kFirstShown - kMinute;
    EXPECT_EQ(Value(LittleEndian(early)).ToFileTime(), early);
    // A time one minute before 1901 is still a file time, but its number text is empty because it
    // falls before the first shown date.
    EXPECT_EQ(Value(LittleEndian(early)).FileTimeNumberText(), u"");
    // A value with the top bit set gives 0 here, as it gives empty text in the date test.
    EXPECT_EQ(Value(LittleEndian(0x8000000000000000ULL)).ToFileTime(), 0u);
}

// The row holds five slots: text, an 8-byte time, a 7-byte time, an address list and an empty
// slot. Each typed read is checked inside the row, and then at indexes before, at and past the
// end.
TEST_F(ZoneTest, RowReadsGiveEmptyResultsOutsideTheRow) {
    CRowValues row;
    row.Append(Value({0x61, 0x62, 0x63}));
    row.Append(Value(LittleEndian(kMay2011)));
    row.Append(Value(HighBytes(kMay2011, 7)));
    row.Append(Value({0x00, 0x00, 0x00, 0x00, 0x05, 0x4A, 0x6F, 0x68, 0x6E, 0x00}));
    // The empty slot reads as empty text and 0, the same as an index outside the row.
    row.AppendEmpty();

    EXPECT_EQ(row.GetText(0), u"abc");
    EXPECT_EQ(row.GetHex(0), u" 61 62 63");
    EXPECT_EQ(row.GetFileTime(1), kMay2011);
    EXPECT_EQ(row.GetFileTimeNumber(1), u"129498606000000000");
    EXPECT_EQ(row.GetDateText(1, false), u"Sat 05/14/2011 15:30 PM");
    EXPECT_EQ(row.GetDateText(2, false), u"Sat 05/14/2011 15:30 PM");
    // The 7-byte slot gives the same integer as the 8-byte one, so integer reads also place short
    // values at the high end.
    EXPECT_EQ(row.GetInt64(2), static_cast<int64_t>(kMay2011));
    EXPECT_EQ(row.GetInt64(1), static_cast<int64_t>(kMay2011));
    EXPECT_EQ(row.GetAddressList(3), u"John");
    EXPECT_EQ(row.GetText(4), u"");
    EXPECT_EQ(row.GetInt64(4), 0);

    // Count() is one past the last slot. With -1 and 1000, this covers both sides of the row and a
    // far index.
    for (int i : {-1, row.Count(), 1000}) {
        SCOPED_TRACE(i);
        // GetValue gives nullptr for these indexes, and every typed read below turns that into its
        // empty result.
        EXPECT_EQ(row.GetValue(i), nullptr);
        EXPECT_EQ(row.GetText(i), u"");
        EXPECT_EQ(row.GetHex(i), u"");
        EXPECT_EQ(row.GetFileTime(i), 0u);
        EXPECT_EQ(row.GetFileTimeNumber(i), u"");
        EXPECT_EQ(row.GetDateText(i, false), u"");
        EXPECT_EQ(row.GetDateText(i, true), u"");
        EXPECT_EQ(row.GetInt64(i), 0);
        EXPECT_EQ(row.GetAddressList(i), u"");
    }
}

// Lengths alternate between growing and shrinking, so each SetData either fits into or outgrows
// what the value already holds.
TEST(ColumnValueData, RefillingKeepsTheBytesAndTheZeroTail) {
    // One value refilled with longer and shorter data, across the inline and heap sizes, as a
    // walk refills its row for every record; copies and moves take the current data only.
    CColumnValue value;
    for (uint32_t length : {40u, 5u, 100u, 60u, 0u, 26u, 27u, 200u, 199u, 1u}) {
        SCOPED_TRACE(length);
        Bytes bytes(length);
        for (uint32_t i = 0; i < length; ++i)
            bytes[i] = static_cast<uint8_t>('a' + (i + length) % 26);
        value.SetData(bytes.data(), length);
        ASSERT_EQ(value.Length(), static_cast<int32_t>(length));
        if (length == 0) {
            // A zero length leaves no data pointer at all. The copy and move checks below are
            // skipped for it.
            EXPECT_EQ(value.Data(), nullptr);
            continue;
        }
        EXPECT_EQ(Bytes(value.Data(), value.Data() + length), bytes);
        // Three zero bytes follow the data. The 16-bit and odd-length text readings rely on this
        // tail.
        EXPECT_EQ(Bytes(value.Data() + length, value.Data() + length + 3), Bytes(3, 0));
        const std::u16string text(bytes.begin(), bytes.end());
        EXPECT_EQ(value.ToString(), text);
        CColumnValue copy = value;
        EXPECT_EQ(copy.ToString(), text);
        CColumnValue moved = std::move(copy);
        EXPECT_EQ(moved.ToString(), text);
        // After clearing, the value reports empty and a null pointer, and the next SetData must
        // give the new bytes.
        value.ClearKeepingBuffer();
        EXPECT_TRUE(value.Empty());
        EXPECT_EQ(value.Data(), nullptr);
        // Restores the value from the moved copy, so the next length refills a value that already
        // holds data.
        value = moved;
    }
    // Data taken from the value's own bytes.
    const Bytes filler(100, 'x');
    // The second SetData reads 50 bytes starting at offset 10 of the value's own 100 bytes. The
    // source lies inside the buffer being refilled.
    value.SetData(filler.data(), 100);
    value.SetData(value.Data() + 10, 50);
    EXPECT_EQ(value.ToString(), std::u16string(50, u'x'));
}
