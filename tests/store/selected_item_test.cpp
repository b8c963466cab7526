/*
 * Checks LoadSelectedItem and BuildSenderAddress on message rows made with RowBuilder.
 * LoadSelectedItem fills a CItemRecord's date text and value slots from named columns, clears its
 * details text and keeps its item type, and a later call replaces all of it. BuildSenderAddress
 * picks one address-list value out of several sender columns.
 */
#include "store/selected_item.h"

#include <gtest/gtest.h>

#include "row_builder.h"
#include "tz_guard.h"

namespace {

constexpr uint64_t kMay14 = 129498606000000000;  // 2011-05-14 15:30 UTC

// An address-list value: the display name in its short header, then an address.
std::vector<uint8_t> AddressList(const std::string& name, const std::string& address) {
    // Four zero bytes and a length byte come first, then the name and the address, each ended by a
    // zero byte. The length is name.size() cut to 8 bits, so names must stay under 256 bytes; an
    // empty address leaves only its zero.
    std::vector<uint8_t> bytes = {0, 0, 0, 0, static_cast<uint8_t>(name.size())};
    bytes.insert(bytes.end(), name.begin(), name.end());
    bytes.push_back(0);
    bytes.insert(bytes.end(), address.begin(), address.end());
    bytes.push_back(0);
    return bytes;
}

TEST(SelectedItem, RecordFromTheBodyRow) {
    TzGuard tz("UTC");
    RowBuilder b(u"Msg");
    b.Int64(u"T39", kMay14)
        .Text(u"N8223", "plain body")
        .Text(u"N1013", "<html>")
        .Bytes(u"N1009", {1, 2, 3})
        .Bytes(u"N67b4", {9, 9});
    CItemRecord record;
    // Set beforehand so the test can show the item type survives the load while the old details
    // text is cleared.
    record.itemType = 10;
    record.detailsText = u"old";
    LoadSelectedItem(&b.table, &b.row, &record);
    EXPECT_EQ(record.dateText, u"Sat 05/14/2011 15:30 PM");
    EXPECT_EQ(record.itemType, 10);
    EXPECT_EQ(record.detailsText, u"");
    ASSERT_TRUE(record.values[CItemRecord::kTextBody1]);
    EXPECT_EQ(record.values[CItemRecord::kTextBody1]->Length(), 10);
    EXPECT_EQ(record.values[CItemRecord::kHtmlBody1]->Length(), 6);
    EXPECT_TRUE(record.values[CItemRecord::kHtmlBody2]->Empty());  // no "N683c" column
    EXPECT_EQ(record.values[CItemRecord::kRtfBody]->Length(), 3);
    EXPECT_EQ(record.values[CItemRecord::kRecipients]->Length(), 2);

    // A second matching row replaces everything.
    RowBuilder second(u"Msg");
    // This row has only an N8212 column: the date and the first text body come back empty, and its
    // 5 bytes land in the second text-body slot.
    second.Text(u"N8212", "other");
    LoadSelectedItem(&second.table, &second.row, &record);
    EXPECT_EQ(record.dateText, u"");
    EXPECT_TRUE(record.values[CItemRecord::kTextBody1]->Empty());
    EXPECT_EQ(record.values[CItemRecord::kTextBody2]->Length(), 5);

    record.Reset();
    for (const auto& slot : record.values) EXPECT_EQ(slot, nullptr);
    LoadSelectedItem(&b.table, &b.row, nullptr);  // nothing to fill
}

TEST(SelectedItem, SenderPrefersAnAddressWithAt) {
    RowBuilder b(u"Msg");
    // N6776 comes last but holds the only '@', and the result is its whole address-list text.
    b.Bytes(u"N67b5", AddressList("John", ""))
        .Bytes(u"N67b6", AddressList("Jane", ""))
        .Bytes(u"N6776", AddressList("Jim", "jim@example.com"));
    const std::u16string expected = b.row.GetAddressList(b.table.GetColumnIndex(u"N6776"));
    ASSERT_NE(expected.find(u'@'), std::u16string::npos);
    EXPECT_EQ(BuildSenderAddress(&b.table, &b.row), expected);

    RowBuilder noAt(u"Msg");
    // With no '@' anywhere and N67b5 empty, the name from N67b6 is chosen over the one from L3fde.
    noAt.Empty(u"N67b5")
        .Bytes(u"N67b6", AddressList("Jane", ""))
        .Bytes(u"L3fde", AddressList("Jo", ""));
    EXPECT_EQ(BuildSenderAddress(&noAt.table, &noAt.row), u"Jane");

    RowBuilder none(u"Msg");
    // A row with no sender columns gives an empty text.
    none.Text(u"S3d", "subject");
    EXPECT_EQ(BuildSenderAddress(&none.table, &none.row), u"");
}

}  // namespace
