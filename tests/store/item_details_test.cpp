#include "store/item_details.h"

#include <gtest/gtest.h>

#include "row_builder.h"
#include "store/selected_item.h"
#include "tests/support/tz_guard.h"

namespace {

constexpr uint64_t kMay14 = 129498606000000000;  // 2011-05-14 15:30 UTC
constexpr uint64_t kMay15 = kMay14 + 864000000000ULL;
constexpr uint64_t kYear1850 = 78639552000000000;  // 1850-03-15 00:00 UTC

std::u16string Details(RowBuilder& b, ItemType type) {
    CItemRecord record;
    record.itemType = type;
    LoadSelectedItem(&b.table, &b.row, &record);
    return record.detailsText;
}

TEST(ItemDetails, TaskLinesInTheirOrderWithDates) {
    TzGuard tz("UTC");
    RowBuilder b(u"Msg");
    b.Int64(u"T811f", kMay15)
        .Int64(u"T8198", kMay14)
        .Text(u"S8231", "Ann")
        .Text(u"MS80db", "Work")
        .Text(u"MS813a", "Acme")
        .Text(u"S808b", "B-7")
        .Text(u"S814a", "12 km")
        .Text(u"S8122", "Bob");
    EXPECT_EQ(Details(b, kItemTask),
              u"Onower : Bob\r\nMilage : 12 km\r\nBilling Information : B-7\r\n"
              u"Compnies : Acme\r\nContacts : Ann\r\nCatagories : Work\r\n"
              u"Start Date time : Sat 05/14/2011 15:30 PM\r\n"
              u"Due Date Time : Sun 05/15/2011 15:30 PM\r\n");

    // A due date of 1900 or earlier shows no line (the item loader adds its own).
    RowBuilder old(u"Msg");
    old.Int64(u"T811f", kYear1850).Text(u"S8122", "Bob");
    EXPECT_EQ(Details(old, kItemTask), u"Onower : Bob\r\n");
}

TEST(ItemDetails, JournalAndAppointmentFallBackToTheSecondColumn) {
    TzGuard tz("UTC");
    RowBuilder journal(u"Msg");
    journal.Empty(u"S8242").Text(u"S82c0", "Phone call").Int64(u"T8240", kMay14);
    EXPECT_EQ(Details(journal, kItemJournal),
              u"Entry Type : Phone call\r\nStart Date Time : Sat 05/14/2011 15:30 PM\r\n");

    RowBuilder appointment(u"Msg");
    appointment.Text(u"MS819b", "Ann").Text(u"S8231", "Not shown").Text(u"S81da", "GMT+1");
    EXPECT_EQ(Details(appointment, kItemAppointment), u"Contact : Ann\r\nGmt : GMT+1\r\n");
}

TEST(ItemDetails, KindsWithoutDetailsGetNone) {
    RowBuilder b(u"Msg");
    b.Text(u"S8122", "Bob").Text(u"S3a06", "Ann").Text(u"S810c", "Room 1");
    for (ItemType type : {kItemMail, kItemStickyNote, ItemType{3}}) {
        EXPECT_EQ(Details(b, type), u"") << type;
    }
}

TEST(ItemDetails, ContactLines) {
    TzGuard tz("UTC");
    struct Case {
        const char* what;
        std::vector<std::pair<std::u16string, std::string>> texts;
        std::u16string expected;
    };
    const Case cases[] = {
        {"labels keep their padding and the tab",
         {{u"S3a24", "555"}, {u"S3a0d", "Here"}, {u"S3a2a", "1000"}, {u"S3a61", "2000"}},
         u"Phone Number Busness fax   : 555\r\n"
         u"Busness Address zip/postal code        : 1000\r\n"
         u"Home Address location\t : Here\r\n"
         u"Other Address zip/postal code : 2000\r\n"},
        {"po box falls back to the second column",
         {{u"S809f", "PO 9"}},
         u"Busness Address po box         : PO 9\r\n"},
        {"po box prefers the first column",
         {{u"S3a2b", "PO 1"}, {u"S809f", "PO 9"}},
         u"Busness Address po box         : PO 1\r\n"},
        {"only the first full business address",
         {{u"S80a7", "Main St 1"}, {u"S3a15", "Other"}},
         u"Busness Full Address 1 : Main St 1\r\n"},
        {"the second full business address stands in",
         {{u"S3a15", "Other"}},
         u"Busness Full Address 2 : Other\r\n"},
        {"SMTP names the address in the next column",
         {{u"S81b0", "SMTP"}, {u"S81b1", "a@x.org"}, {u"S81b5", "SMTP"}, {u"S81b6", "b@x.org"}},
         u"Email Address 1    : a@x.org\r\nEmail Address 2    : b@x.org\r\n"},
        {"first e-mail address falls back along the chain",
         {{u"S81b0", "SMTP"}, {u"S802c", "c@x.org"}, {u"S3003", "last@x.org"}},
         u"Email Address 1    : c@x.org\r\n"},
        {"the end of the chain",
         {{u"S3003", "last@x.org"}},
         u"Email Address 1    : last@x.org\r\n"},
        {"a display name before the address is dropped",
         {{u"S81b0", "Ann Lee (ann@x.org)"}},
         u"Email Address 1    : ann@x.org\r\n"},
        {"an address that starts with ( stays",
         {{u"S81b0", "(ann@x.org)"}},
         u"Email Address 1    : (ann@x.org)\r\n"},
        {"both contacts lines",
         {{u"MS819b", "Ann"}, {u"S8231", "Bob"}},
         u"Contacts          : Ann\r\nContacts          : Bob\r\n"},
    };
    for (const Case& c : cases) {
        RowBuilder b(u"Msg");
        for (const auto& [column, text] : c.texts) b.Text(column, text);
        EXPECT_EQ(Details(b, kItemContact), c.expected) << c.what;
    }
}

// An address-list value: the display name in its short header, then an address.
std::vector<uint8_t> AddressList(const std::string& name, const std::string& address) {
    std::vector<uint8_t> bytes = {0, 0, 0, 0, static_cast<uint8_t>(name.size())};
    bytes.insert(bytes.end(), name.begin(), name.end());
    bytes.push_back(0);
    bytes.insert(bytes.end(), address.begin(), address.end());
    bytes.push_back(0);
    return bytes;
}

TEST(ItemDetails, DistributionListAddressesAndAnniversaries) {
    TzGuard tz("UTC");
    RowBuilder b(u"Msg");
    b.Text(u"S3001", "Team")
        .Bytes(u"N67b5", AddressList("Old", "old@example.com"))
        .Bytes(u"N67b6", AddressList("Team", "team@example.com"))
        .Int64(u"T3a41", kMay15)
        .Int64(u"T3a42", kYear1850);
    const std::u16string members = b.row.GetAddressList(b.table.GetColumnIndex(u"N67b6"));
    ASSERT_FALSE(members.empty());
    // A birthday before 1901 is shown all the same.
    const std::u16string dates =
        u"Birthday : Fri 03/15/1850 00:00 AM\r\nAniverciry : Sun 05/15/2011 15:30 PM\r\n";
    EXPECT_EQ(Details(b, kItemDistributionList),
              u"Full Name : Team\r\nDistribution list email : " + members + u"\r\n" + dates);
    // A contact never lists them.
    EXPECT_EQ(Details(b, kItemContact), u"Full Name : Team\r\n" + dates);

    // Without "N67b6" the list's addresses come from "N67b5"; a file time with zero low bits
    // gives no line.
    RowBuilder fallback(u"Msg");
    fallback.Bytes(u"N67b5", AddressList("Old", "old@example.com"))
        .Int64(u"T3a42", kMay14 & ~uint64_t{0xFFFFFFFF});
    EXPECT_EQ(Details(fallback, kItemDistributionList),
              u"Distribution list email : " +
                  fallback.row.GetAddressList(fallback.table.GetColumnIndex(u"N67b5")) + u"\r\n");
}

TEST(ItemDetails, FormatLabelLine) {
    EXPECT_EQ(FormatLabelLine(u"x", u"", u"Label"), u"x");
    EXPECT_EQ(FormatLabelLine(u"x", u"v", u"Label  "), u"xLabel   : v\r\n");
}

}  // namespace
