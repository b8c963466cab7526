// A selected item loaded from written databases of every layout into the recording preview: the
// files of its bodies, its recipients, its attachments and what the preview is told, in order.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "item_content_fixture.h"
#include "platform/text_codec.h"

namespace {

using itemfixture::ItemContentTest;
using itemfixture::LongText;

// A preview call with the file it names replaced by "kind=<its content>", so that calls can be
// compared without the fresh file names.
std::vector<std::string> CallsWithContent(const std::vector<std::u16string>& calls) {
    std::vector<std::string> out;
    for (const std::u16string& call : calls) {
        std::string text = Utf16ToUtf8(call);
        for (const std::string kind : {"navigate:", "rtf:"}) {
            if (text.rfind(kind, 0) != 0) continue;
            const std::string path = text.substr(kind.size());
            text =
                kind + std::filesystem::path(path).extension().string() + "=" + ReadFileText(path);
            break;
        }
        out.push_back(text);
    }
    return out;
}

class ItemLoadTest : public ItemContentTest {};

TEST_P(ItemLoadTest, TextAndHtmlBodiesRecipientsAndAttachments) {
    Open(R"([{"key": "0001000100000001", "subject": "Report", "from": "Bob",
      "date": "2011-05-14T15:30:00Z", "body": "Body in S1000",
      "bodyColumns": {"N8223": {"text": "Hi", "charset": "utf16"},
                      "N1013": {"text": "<html><body><img src=\"cid:logo\">Report</body></html>",
                                "charset": "8bit"}},
      "recipients": [{"name": "Carol Example", "address": "carol@example.com"},
                     {"name": "Dave Example", "address": "dave@example.com", "charset": "8bit"}],
      "attachments": [
        {"name": "logo.png", "mimeType": "image/png", "contentId": "logo",
         "data": {"hex": "89504e470d0a1a0a0000"}},
        {"name": "report.pdf", "mimeType": "application/pdf",
         "data": {"repeat": "%PDF", "size": 4000, "storage": "separated"}}]}])");
    Load(0x0001000100000001);
    const auto calls = CallsWithContent(preview.calls);
    ASSERT_EQ(calls.size(), 6u) << ::testing::PrintToString(calls);
    EXPECT_EQ(calls[0], "date:Sat 05/14/2011 15:30 PM");
    // Text slots 1 and 3 in their order, the HTML body last (its archive, or the HTML itself).
    EXPECT_EQ(calls[1], "navigate:.txt=" + WideText("Hi"));
    // A body kept in its 7-bit form comes back as 8-bit text; the preview reads both alike.
    EXPECT_THAT(calls[2], ::testing::AnyOf("navigate:.txt=" + WideText("Body in S1000"),
                                           std::string("navigate:.txt=Body in S1000")));
    EXPECT_EQ(calls[3].rfind("navigate:", 0), 0u);
    EXPECT_NE(calls[3].find("Report</body>"), std::string::npos);
    EXPECT_EQ(calls[4], "attachments:logo.png;report.pdf;");
    EXPECT_EQ(calls[5], "to:Carol Example;Dave Example;carol@example.com;dave@example.com");
    EXPECT_EQ(ReadFileText(WorkFolder() + "report.pdf").size(), 4000u);
    EXPECT_EQ(ReadFileText(WorkFolder() + "logo.png").size(), 10u);
}

// An attachment whose name, MIME type and content id its row keeps apart is shown and written
// under its real name, and the HTML body's archive gives it its real type and content id.
TEST_P(ItemLoadTest, AttachmentTextsKeptApart) {
    Open(R"([{"key": "0001000100000001", "subject": "Report", "from": "Bob",
      "bodyColumns": {"N1013": {"text": "<html><body><img src=\"cid:logo@x\">Report</body></html>",
                                "charset": "8bit"}},
      "attachments": [
        {"displayName": {"text": "logo.png", "storage": "separated"}, "table": "1-A",
         "mimeType": {"text": "image/png", "storage": "separated"},
         "contentId": {"text": "logo@x", "storage": "separated"},
         "data": {"hex": "89504e470d0a1a0a0000"}}]}])");
    Load(0x0001000100000001);
    const auto calls = CallsWithContent(preview.calls);
    ASSERT_EQ(calls.size(), 4u) << ::testing::PrintToString(calls);
    EXPECT_NE(calls[1].find("Content-Type: image/png"), std::string::npos) << calls[1];
    EXPECT_NE(calls[1].find("Content-Id: <logo@x>"), std::string::npos) << calls[1];
    EXPECT_EQ(calls[2], "attachments:logo.png;");
    EXPECT_EQ(ReadFileText(WorkFolder() + "logo.png").size(), 10u);
}

TEST_P(ItemLoadTest, RecipientsHeldAsALongValue) {
    // Separated recipients are read back from their own file, up to 64 KiB.
    Open(R"([{"key": "0001000100000001", "subject": "Apart", "from": "Bob",
       "recipients": [{"name": "Carol Example", "address": "carol@example.com"}],
       "recipientsStorage": "separated"},
      {"key": "0001000100000002", "subject": "Too long", "from": "Bob",
       "recipients": [{"name": "Carol Example", "address": "carol@example.com"}],
       "recipientsPadding": 70000, "recipientsStorage": "separated"}])");
    Load(0x0001000100000001);
    ASSERT_FALSE(preview.calls.empty());
    EXPECT_EQ(preview.calls.back(), u"to:Carol Example;carol@example.com");
    Load(0x0001000100000002);
    EXPECT_EQ(preview.calls.back(), u"to:");
}

TEST_P(ItemLoadTest, NothingToShow) {
    Open(R"([{"key": "0001000100000001", "subject": "Empty", "from": "Bob"},
      {"key": "0001000100000002", "subject": "No body row", "from": "Bob", "bodyRow": false}])");
    const std::vector<std::u16string> empty = {u"date:", u"plain:", u"attachments:", u"to:"};
    Load(0x0001000100000001);
    EXPECT_EQ(preview.calls, empty);
    Load(0x0001000100000002);
    EXPECT_EQ(preview.calls, empty);
    Load(0);
    EXPECT_EQ(preview.calls, empty);
}

TEST_P(ItemLoadTest, EveryLoadEmptiesTheWorkFolderRowOnlyToo) {
    Open(R"([{"key": "0001000100000001", "subject": "Body", "from": "Bob", "body": "text"}])");
    Load(0x0001000100000001);
    ASSERT_FALSE(std::filesystem::is_empty(WorkFolder()));
    const int64_t key = 0x0001000100000001;
    std::u16string recipients;
    std::u16string from;
    reader->LoadItemContent(0, &key, recipients, from, &record, true);
    EXPECT_TRUE(std::filesystem::is_empty(WorkFolder()));
}

// The details columns written by their names in the builder reach the details text.
TEST_P(ItemLoadTest, DetailsColumnsByName) {
    Open(R"([
      {"key": "0001000100000001", "class": "IPM.Activity", "subject": "Call", "from": "Bob",
       "details": {"entryType": "Phone call", "companies": "Acme",
                   "journalStart": "2011-05-14T15:30:00Z", "categories": "Sales"}},
      {"key": "0001000100000002", "class": "IPM.Task", "subject": "Do", "from": "Bob",
       "details": {"owner": "Carol", "mileage": "12 km", "contacts": "Dave",
                   "taskDue": "2011-05-15T15:30:00Z"}},
      {"key": "0001000100000003", "class": "IPM.Appointment", "subject": "Meet", "from": "Bob",
       "details": {"location": "Room 4", "timeZone": "UTC"}},
      {"key": "0001000100000004", "class": "IPM.Contact", "subject": "Ann", "from": "Ann",
       "details": {"firstName": "Ann", "lastName": "Example", "fullName": "Ann Example",
                   "mobilePhone": "+1 555 0100",
                   "businessCity": "Springfield", "email": "ann@example.com",
                   "birthday": "1980-02-03T12:00:00Z"}}])");
    const struct {
        const char* what;
        uint64_t key;
        int type;
        std::vector<std::string> lines;
    } cases[] = {
        {"journal",
         0x0001000100000001,
         6,
         {"Entry Type : Phone call\r\n", "Company : Acme\r\n",
          "Start Date Time : Sat 05/14/2011 15:30 PM\r\n", "Catgories : Sales\r\n"}},
        {"task",
         0x0001000100000002,
         7,
         {"Onower : Carol\r\n", "Milage : 12 km\r\n", "Contacts : Dave\r\n",
          "Due Date Time : Sun 05/15/2011 15:30 PM\r\n"}},
        {"appointment", 0x0001000100000003, 8, {"Location : Room 4\r\n", "Gmt : UTC\r\n"}},
        {"contact",
         0x0001000100000004,
         9,
         {"First Name : Ann\r\n", "Last Name : Example\r\n", "Full Name : Ann Example\r\n",
          "Phone Number Mobile       : +1 555 0100\r\n",
          "Busness Address city           : Springfield\r\n",
          "Email Address 1    : ann@example.com\r\n", "Birthday : "}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Load(c.key, c.type);
        const std::string details = Utf16ToUtf8(record.detailsText);
        for (const std::string& line : c.lines)
            EXPECT_NE(details.find(line), std::string::npos) << line << " in " << details;
    }
}

// An address list (display name, then address) as hexadecimal digits, padded with zero bytes to
// `size` bytes: over 1023 bytes the builder keeps it apart from the record.
std::string AddressListHex(const std::string& name, const std::string& address, size_t size) {
    std::string bytes =
        std::string(4, '\0') + static_cast<char>(name.size() + 1) + name + '\0' + address + '\0';
    bytes.resize(size, '\0');
    std::string hex;
    for (const char c : bytes) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned char>(c));
        hex += digits;
    }
    return hex;
}

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// The sender lists and the details values that the body row keeps apart (longer than a record
// keeps, or marked so) show their text, read from the body table's long values; a value beyond
// 64 KiB gives its first 64 KiB; inline values are as they were.
TEST_P(ItemLoadTest, SenderAndDetailsKeptApart) {
    const std::string companies = LongText("Companies ", 1500);
    const std::string owner = LongText("Owner ", 3000);
    const std::string location = LongText("Room ", 2000);
    const std::string city = LongText("Springfield ", 2000);
    Open(R"([
      {"key": "0001000100000001", "subject": "Sender apart",
       "bodyColumns": {"N67b5": ")" +
         AddressListHex("Bob Example", "bob@example.com", 1100) + R"("}},
      {"key": "0001000100000002", "subject": "Fallback sender apart",
       "bodyColumns": {"N6776": ")" +
         AddressListHex("Jim", "jim@example.com", 1100) + R"("}},
      {"key": "0001000100000003", "subject": "Sender inline", "senderName": "Ann",
       "senderAddress": "ann@example.com"},
      {"key": "0001000100000004", "class": "IPM.Activity", "subject": "Call",
       "details": {"entryType": {"text": "Phone call", "storage": "separated"},
                   "companies": )" +
         Quoted(companies) + R"(}},
      {"key": "0001000100000005", "class": "IPM.Task", "subject": "Do",
       "details": {"owner": )" +
         Quoted(owner) + R"(, "mileage": "12 km"}},
      {"key": "0001000100000006", "class": "IPM.Appointment", "subject": "Meet",
       "details": {"location": )" +
         Quoted(location) + R"(}},
      {"key": "0001000100000007", "class": "IPM.Contact", "subject": "Ann",
       "details": {"firstName": "Ann", "businessCity": )" +
         Quoted(city) + R"(,
                   "jobTitle": {"repeat": "Chief ", "size": 80000}}},
      {"key": "0001000100000008", "class": "IPM.DistList", "subject": "Team",
       "bodyColumns": {"N67b6": ")" +
         AddressListHex("Team", "team@example.com", 1100) + R"("}}])");
    // 64 KiB of "Chief Chief ...", read as 8-bit text.
    std::string chief;
    while (chief.size() < kSeparatedTextMostBytes) chief += "Chief ";
    chief.resize(kSeparatedTextMostBytes);
    const struct {
        const char* what;
        uint64_t key;
        int type;
        std::string sender;
        std::string details;
    } cases[] = {
        {"sender list", 0x0001000100000001, 0, "Bob Example<bob@example.com>", ""},
        {"fallback sender", 0x0001000100000002, 0, "Jim<jim@example.com>", ""},
        {"inline sender", 0x0001000100000003, 0, "Ann<ann@example.com>", ""},
        {"journal", 0x0001000100000004, 6, "",
         "Entry Type : Phone call\r\nCompany : " + companies + "\r\n"},
        {"task", 0x0001000100000005, 7, "", "Onower : " + owner + "\r\nMilage : 12 km\r\n"},
        {"appointment", 0x0001000100000006, 8, "", "Location : " + location + "\r\n"},
        {"contact", 0x0001000100000007, 9, "",
         "First Name : Ann\r\nJob Title : " + chief +
             "\r\nBusness Address city           : " + city + "\r\n"},
        {"distribution list", 0x0001000100000008, 11, "Team<team@example.com>",
         "Distribution list email : Team<team@example.com>\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Load(c.key, c.type);
        EXPECT_EQ(Utf16ToUtf8(record.sender), c.sender);
        EXPECT_EQ(Utf16ToUtf8(record.detailsText), c.details);
    }
    // The list shows the body row's sender for an item without a From text of its own.
    ASSERT_EQ(grid.rows.size(), std::size(cases));
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(Utf16ToUtf8(grid.rows[i].cells[kGridFrom].text), cases[i].sender)
            << cases[i].what;
}

// A value kept apart whose long value cannot be read leaves its field empty, never its id.
TEST_P(ItemLoadTest, SenderAndDetailsKeptApartUnreadable) {
    Open(R"([{"key": "0001000100000001", "class": "IPM.Contact", "subject": "Ann",
       "bodyColumns": {"N67b5": ")" +
         AddressListHex("Bob Example", "bob@example.com", 1100) + R"("},
       "details": {"firstName": "Ann", "businessCity": )" +
         Quoted(LongText("City ", 2000)) + R"(,
                   "jobTitle": {"text": "Chief", "storage": "separated"}}}])");
    Load(0x0001000100000001, 9);
    ASSERT_EQ(Utf16ToUtf8(record.sender), "Bob Example<bob@example.com>");
    // The body table's long-value tree is lost.
    ASSERT_NO_FATAL_FAILURE(LoseLongValues(u"Msg"));
    Load(0x0001000100000001, 9);
    EXPECT_EQ(record.sender, u"");
    EXPECT_EQ(record.detailsText, u"First Name : Ann\r\n");
}

INSTANTIATE_TEST_SUITE_P(Layouts, ItemLoadTest, ::testing::ValuesIn(itemfixture::AllLayouts()));

// Items whose MIME content lies in the streaming file (older layout, Exchange 2000/2003).
class StreamingItemLoadTest : public ItemContentTest {};

// Text as the inside of a JSON string.
std::string JsonText(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '"') {
            out += "\\\"";
        } else {
            out += c;
        }
    }
    return out;
}

// The attachment names the preview is given for a MIME item: those of its MIME content when it has
// no attachment rows, those of its rows alone when it has.
TEST_P(StreamingItemLoadTest, AttachmentNamesOfTheMimeContentOrOfTheRows) {
    const std::string mime =
        "From: Carol <carol@example.com>\r\nSubject: Files\r\nMIME-Version: 1.0\r\n"
        "Content-Type: multipart/mixed; boundary=\"part\"\r\n\r\n"
        "--part\r\nContent-Type: text/plain\r\n\r\nBody text.\r\n"
        "--part\r\nContent-Type: application/pdf; name=\"one.pdf\"\r\n"
        "Content-Disposition: attachment; filename=\"one.pdf\"\r\n"
        "Content-Transfer-Encoding: base64\r\n\r\nJVBERg==\r\n"
        "--part\r\nContent-Type: text/plain\r\n"
        "Content-Disposition: attachment; filename=\"two.txt\"\r\n\r\ntwo\r\n"
        "--part--\r\n";
    const std::string mimeMember =
        R"("mime": {"text": ")" + JsonText(mime) + R"(", "charset": "8bit", "extents": 2})";
    Open(R"([{"key": "0001000100000001", "subject": "MIME only", "from": "Carol", )" + mimeMember +
         R"(},
      {"key": "0001000100000002", "subject": "MIME and rows", "from": "Carol", )" +
         mimeMember + R"(, "attachments": [
        {"name": "row.bin", "data": {"text": "row data", "charset": "8bit"}}]}])");
    const struct {
        uint64_t key;
        std::u16string names;
    } cases[] = {
        {0x0001000100000001, u"attachments:one.pdf;two.txt;"},
        {0x0001000100000002, u"attachments:row.bin;"},
    };
    for (const auto& c : cases) {
        Load(c.key);
        // The MIME content is shown, then the names.
        ASSERT_GE(preview.calls.size(), 3u) << ::testing::PrintToString(preview.calls);
        EXPECT_EQ(Utf16ToUtf8(preview.calls[1]).substr(0, 9), "navigate:");
        EXPECT_TRUE(Utf16ToUtf8(preview.calls[1]).ends_with(".mht"));
        EXPECT_EQ(preview.calls[2], c.names) << ::testing::PrintToString(preview.calls);
    }
}

INSTANTIATE_TEST_SUITE_P(OlderLayout, StreamingItemLoadTest, ::testing::Values("exchange2003"));

}  // namespace
