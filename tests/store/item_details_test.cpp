/*
 * Tests the details text that LoadSelectedItem writes into a CItemRecord, using one row per check
 * built with RowBuilder on a "Msg" table. Each check sets the record's item type and compares the
 * whole text or pieces of it, so label spelling, padding, order and CRLF endings are all pinned
 * here. Tasks, journals, appointments, contacts and distribution lists each read their own
 * columns, and some fall back to a second column when the first is missing or empty. Other kinds
 * get no text. FormatLabelLine, the single-line builder, is tested on its own.
 */
#include "store/item_details.h"

#include <gtest/gtest.h>

#include "platform/text_codec.h"
#include "row_builder.h"
#include "store/selected_item.h"
#include "tests/support/tz_guard.h"

namespace {

constexpr uint64_t kMay14 = 129498606000000000;  // 2011-05-14 15:30 UTC
// One day after kMay14, in 100-nanosecond ticks.
constexpr uint64_t kMay15 = kMay14 + 864000000000ULL;
constexpr uint64_t kYear1850 = 78639552000000000;  // 1850-03-15 00:00 UTC

// Runs LoadSelectedItem on a fresh record with only its type set, so the text comes from the
// builder's row alone. The same builder can be read as several types.
std::u16string Details(RowBuilder& b, ItemType type) {
    CItemRecord record;
    record.itemType = type;
    LoadSelectedItem(&b.table, &b.row, &record);
    return record.detailsText;
}

TEST(ItemDetails, TaskLinesInTheirOrderWithDates) {
    TzGuard tz("UTC");
    RowBuilder b(u"Msg");
    // Columns go in in an order unlike the output. The due date goes in first yet its line comes
    // last, and the owner goes in last yet leads, so the line order is the loader's own.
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
    // S8242 is present but empty, so the entry type comes from S82c0.
    journal.Empty(u"S8242").Text(u"S82c0", "Phone call").Int64(u"T8240", kMay14);
    EXPECT_EQ(Details(journal, kItemJournal),
              u"Entry Type : Phone call\r\nStart Date Time : Sat 05/14/2011 15:30 PM\r\n");

    RowBuilder appointment(u"Msg");
    // MS819b is filled, so S8231's text is never shown, while S81da becomes the Gmt line.
    appointment.Text(u"MS819b", "Ann").Text(u"S8231", "Not shown").Text(u"S81da", "GMT+1");
    EXPECT_EQ(Details(appointment, kItemAppointment), u"Contact : Ann\r\nGmt : GMT+1\r\n");
}

TEST(ItemDetails, KindsWithoutDetailsGetNone) {
    RowBuilder b(u"Msg");
    // S8122 feeds a task's Onower line and S3a06 a contact's First Name, yet mail, sticky notes
    // and type 3 still give nothing.
    b.Text(u"S8122", "Bob").Text(u"S3a06", "Ann").Text(u"S810c", "Room 1");
    for (ItemType type : {kItemMail, kItemStickyNote, ItemType{3}}) {
        EXPECT_EQ(Details(b, type), u"") << type;
    }
}

TEST(ItemDetails, ContactLines) {
    TzGuard tz("UTC");
    // "what" names the case in failure output. "texts" lists column and 8-bit text pairs set on an
    // otherwise empty row, and "expected" is the full details text.
    struct Case {
        const char* what;
        std::vector<std::pair<std::u16string, std::string>> texts;
        std::u16string expected;
    };
    // Lines follow the loader's order, not the case's: S3a0d is listed second but its Home Address
    // line comes after the business zip line. For e-mail 1, the text "SMTP" in S81b0 sends the
    // loader to S81b1. Without S81b1 it tries S802c and then S3003. A "name (address)" text keeps
    // only the part in parentheses, unless the text starts with "(".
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
        // A fresh builder per case, so no column carries over into the next one.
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
    // The expected members text is the row's own GetAddressList reading of N67b6. The check
    // therefore covers which column is used, not how the list becomes text.
    const std::u16string members = b.row.GetAddressList(b.table.GetColumnIndex(u"N67b6"));
    ASSERT_FALSE(members.empty());
    // A birthday before 1901 is shown all the same.
    const std::u16string dates =
        u"Birthday : Fri 03/15/1850 00:00 AM\r\nAniverciry : Sun 05/15/2011 15:30 PM\r\n";
    // A distribution list puts its members line between the Full Name line and the dates. The 1850
    // birthday still shows, unlike a task's due date of that year.
    EXPECT_EQ(Details(b, kItemDistributionList),
              u"Full Name : Team\r\nDistribution list email : " + members + u"\r\n" + dates);
    // A contact never lists them.
    EXPECT_EQ(Details(b, kItemContact), u"Full Name : Team\r\n" + dates);

    // Without "N67b6" the list's addresses come from "N67b5"; a file time with zero low bits
    // gives no line.
    RowBuilder fallback(u"Msg");
    fallback.Bytes(u"N67b5", AddressList("Old", "old@example.com"))
        .Int64(u"T3a42", kMay14 & ~uint64_t{0xFFFFFFFF});
    // Only the members line read from N67b5 is left: there is no Full Name column and no birthday
    // line.
    EXPECT_EQ(Details(fallback, kItemDistributionList),
              u"Distribution list email : " +
                  fallback.row.GetAddressList(fallback.table.GetColumnIndex(u"N67b5")) + u"\r\n");
}

// A contact with every column its details read, each holding its own name as its text (the
// second columns too, which a filled first column hides), gives the whole text below: every
// label as the store writes it, in its place, with its column's value.
TEST(ItemDetails, AFullyFilledContactAndDistributionList) {
    TzGuard tz("UTC");
    // Every column here is filled. Those missing from the expected text are second columns hidden
    // by a filled first one: S809f behind S3a2b, S3a15 behind S80a7, and S81b1, S802c and S3003
    // behind S81b0, whose text is not "SMTP".
    static constexpr const char16_t* kColumns[] = {
        u"S3a06", u"S3a11", u"S3a16", u"S3a17", u"S3a44", u"S81c2",  u"S70",    u"S3001", u"S3a02",
        u"S3a1a", u"S3a1b", u"S3a1d", u"S3a1e", u"S3a1f", u"S3a21",  u"S3a23",  u"S3a25", u"S3a2c",
        u"S3a2d", u"S3a2e", u"S3a2f", u"S3a4b", u"S3a57", u"S3a08",  u"S3a09",  u"S3a1c", u"S3a24",
        u"S3a2b", u"S809f", u"S3a26", u"S808d", u"S3a27", u"S8097",  u"S3a28",  u"S80a5", u"S3a29",
        u"S80a6", u"S3a2a", u"S809e", u"S80a7", u"S3a15", u"S3a5d",  u"S3a59",  u"S3a5a", u"S3a5b",
        u"S3a5c", u"S3a5e", u"S8095", u"S3a0d", u"S3a63", u"S3a5f",  u"S3a60",  u"S3a61", u"S3a62",
        u"S3a64", u"S809c", u"S81b0", u"S81b1", u"S818c", u"S818f",  u"S802f",  u"S802c", u"S803b",
        u"N81dc", u"N81cf", u"S801f", u"S8010", u"S3003", u"S81b5",  u"S81b6",  u"S81ba", u"S81bb",
        u"S81b4", u"S81b9", u"S3a51", u"S8258", u"S824c", u"MS80db", u"MS819b", u"S8231", u"S3a18",
        u"S3a19", u"S3a46", u"S3a4e", u"S3a30", u"S3a4f", u"S3a48",  u"S3a45",  u"S3a05", u"S8106",
        u"S3a07", u"S3a10", u"S3a43", u"S3a47", u"S3a49", u"S3a4a",  u"S3a4c",  u"S3a50", u"MS3a58",
        u"S8027", u"S3a0c"};
    RowBuilder b(u"Msg");
    for (const char16_t* column : kColumns) {
        const std::u16string name = column;
        // Each column's text is its own name, narrowed char by char to 8-bit text since the names
        // are ASCII. Every value in the expected text thus tells which column fed it.
        b.Text(name, std::string(name.begin(), name.end()));
    }
    // T3a42 gives the birthday line and T3a41 the anniversary line. The two address lists reach
    // only the distribution list text.
    b.Bytes(u"N67b5", AddressList("Old", "old@example.com"))
        .Bytes(u"N67b6", AddressList("Team", "team@example.com"))
        .Int64(u"T3a42", kMay14)
        .Int64(u"T3a41", kMay15);
    const std::u16string contact =
        u"First Name : S3a06\r\n"
        u"Last Name : S3a11\r\n"
        u"Company : S3a16\r\n"
        u"Job Title : S3a17\r\n"
        u"Middle Name : S3a44\r\n"
        u"File As 1 : S81c2\r\n"
        u"File As 2 : S70\r\n"
        u"Full Name : S3001\r\n"
        u"Phone Number Callback     : S3a02\r\n"
        u"Phone Number Primary      : S3a1a\r\n"
        u"Phone Number Busness 2    : S3a1b\r\n"
        u"Phone Number Radio        : S3a1d\r\n"
        u"Phone Number Car          : S3a1e\r\n"
        u"Phone Number Other        : S3a1f\r\n"
        u"Phone Number Pager        : S3a21\r\n"
        u"Phone Number Other fax    : S3a23\r\n"
        u"Phone Number Home fax     : S3a25\r\n"
        u"Phone Number Telex        : S3a2c\r\n"
        u"Phone Number Isdn         : S3a2d\r\n"
        u"Phone Number Assistent    : S3a2e\r\n"
        u"Phone Number Home 2       : S3a2f\r\n"
        u"Phone Number Tty/dd       : S3a4b\r\n"
        u"Phone Number Company      : S3a57\r\n"
        u"Phone Number Busness      : S3a08\r\n"
        u"Phone Number Home         : S3a09\r\n"
        u"Phone Number Mobile       : S3a1c\r\n"
        u"Phone Number Busness fax   : S3a24\r\n"
        u"Busness Address po box         : S3a2b\r\n"
        u"Busness Address contry/region  : S3a26\r\n"
        u"Busness Address city           : S3a27\r\n"
        u"Busness Address state/province  : S3a28\r\n"
        u"Busness Address street         : S3a29\r\n"
        u"Busness Address zip/postal code        : S3a2a\r\n"
        u"Busness Full Address 1 : S80a7\r\n"
        u"Home Address street          : S3a5d\r\n"
        u"Home Address city          : S3a59\r\n"
        u"Home Address contry/region   : S3a5a\r\n"
        u"Home Address zip/postal code     : S3a5b\r\n"
        u"Home Address state/province  : S3a5c\r\n"
        u"Home Address po box          : S3a5e\r\n"
        u"Home Address Full : S8095\r\n"
        u"Home Address location\t : S3a0d\r\n"
        u"Other Address street         : S3a63\r\n"
        u"Other Address city          : S3a5f\r\n"
        u"Other Address contry/region  : S3a60\r\n"
        u"Other Address zip/postal code : S3a61\r\n"
        u"Other Address stat/province   : S3a62\r\n"
        u"Other po box          : S3a64\r\n"
        u"Other Address Full : S809c\r\n"
        u"Email Address 1    : S81b0\r\n"
        u"Email Address 2    : S81b5\r\n"
        u"Email Address 3  : S81ba\r\n"
        u"Email Address 2 display as  : S81b4\r\n"
        u"Email Address 3 display as  : S81b9\r\n"
        u"Webpage Address 1  : S3a51\r\n"
        u"Webpage Address 2 : S8258\r\n"
        u"Im Address : S824c\r\n"
        u"Categories          : MS80db\r\n"
        u"Contacts          : MS819b\r\n"
        u"Contacts          : S8231\r\n"
        u"Department      : S3a18\r\n"
        u"Office          : S3a19\r\n"
        u"Profession      : S3a46\r\n"
        u"Manager's Name   : S3a4e\r\n"
        u"Assistent Name   : S3a30\r\n"
        u"Nicek Name          : S3a4f\r\n"
        u"Spouse Name         : S3a48\r\n"
        u"Nick name title     : S3a45\r\n"
        u"Nick name suffix    : S3a05\r\n"
        u"Interne Free busy address : S8106\r\n"
        u"Goverment Id Number          : S3a07\r\n"
        u"Org Id Number          : S3a10\r\n"
        u"Hobbies       : S3a43\r\n"
        u"Referred By Name          : S3a47\r\n"
        u"Computer Network Name        : S3a49\r\n"
        u"Customer id          : S3a4a\r\n"
        u"Ftp : S3a4c\r\n"
        u"Home Page : S3a50\r\n"
        u"Children Name        : MS3a58\r\n"
        u"followup flag        : S8027\r\n"
        u"personal field language      : S3a0c\r\n";
    const std::u16string dates =
        u"Birthday : Sat 05/14/2011 15:30 PM\r\nAniverciry : Sun 05/15/2011 15:30 PM\r\n";
    // A contact reads the same columns but never the address lists.
    EXPECT_EQ(Details(b, kItemContact), contact + dates);
    // The list's members stand before the dates, those of "N67b6" only.
    const std::u16string members = b.row.GetAddressList(b.table.GetColumnIndex(u"N67b6"));
    ASSERT_NE(members.find(u"team@example.com"), std::u16string::npos) << Utf16ToUtf8(members);
    EXPECT_EQ(Details(b, kItemDistributionList),
              contact + u"Distribution list email : " + members + u"\r\n" + dates);
}

TEST(ItemDetails, FormatLabelLine) {
    // An empty value leaves the text unchanged, with no label.
    EXPECT_EQ(FormatLabelLine(u"x", u"", u"Label"), u"x");
    // Otherwise the label is appended as given, then " : ", the value and CRLF. "Label  " with its
    // two spaces becomes "Label   : v".
    EXPECT_EQ(FormatLabelLine(u"x", u"v", u"Label  "), u"xLabel   : v\r\n");
}

}  // namespace
