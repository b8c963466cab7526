// The MIME files of an item: the archive built from an HTML body and attachment files (its
// structure, its fields, CR LF lines, hostile values from the database, missing files) and the
// attachment names of real MIME messages against what an independent parser found in them.
#include "store/mail/mime_archive.h"

#include <gmime/gmime.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/text_codec.h"
#include "store/mail/mime_objects.h"
#include "tests/store/mime_test_support.h"
#include "tests/support/test_data.h"
#include "tools/support/attachment_entries.h"
#include "tools/support/fresh_tmpdir.h"

namespace {

// Each test gets its own fixture object, so every test starts with a new temporary folder, a new
// HTML body file and an attachment list that only its own Add calls fill.
class MimeArchiveTest : public ::testing::Test {
  protected:
    // Writes in binary mode so CR LF and NUL bytes reach the file unchanged; the stream is a
    // temporary that is closed at the end of the statement, so the file is complete before the
    // returned path is used.
    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = folder + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // One attachment entry of the list (data is not read by the builder).
    void Add(std::u16string mimeType, std::u16string contentId, std::u16string fileName,
             std::u16string secondName = u"") {
        AddListedAttachment(&list, std::move(mimeType), std::move(contentId), std::move(fileName),
                            std::move(secondName));
    }
    // Pairs the list's entries with the written paths and passes a fixed date text and two empty
    // strings; callers compare the result with `html` because the builder returns the HTML path
    // when it cannot write an archive.
    std::string Build(const std::vector<std::string>& paths, std::u16string subject = u"") {
        return BuildMhtFile(folder, html, MhtAttachmentsOf(list, paths), u"Sat 05/14/2011 15:30 PM",
                            u"", u"", subject);
    }

    // Members are initialized in declaration order, so `tmp` must come before `folder`, and
    // `folder` before `html`, whose initializer calls Write with `folder`.
    FreshTmpdir tmp;
    std::string folder = tmp.Path() + "/";
    // The body has CR LF lines, a "cid:chart" reference and a non-ASCII UTF-8 byte pair, which the
    // first test expects to come back unchanged through quoted-printable.
    std::string html = Write("body.html",
                             "<html><body>\r\n<p>Quarterly figures</p><img src=\"cid:chart\">\r\n"
                             "caf\xc3\xa9 = done\r\n</body></html>\r\n");
    // Filled by Add; the hostile-value test clears it for each case so every archive holds exactly
    // one attachment.
    CAttachmentList list;
};

TEST_F(MimeArchiveTest, HtmlAndAttachmentsAreChildrenOfOneContainerUnderAMixedMessage) {
    // The explicit length of 10 is needed because the bytes hold a NUL, where a plain C-string
    // constructor would stop.
    const std::string chart = Write("chart.png", std::string("\x89PNG\r\n\x1a\n\0\x01", 10));
    const std::string notes = Write("notes.txt", "first\nsecond\n");
    // The first entry has no file name: it has no written file, and the second attachment
    // still gets its own fields.
    Add(u"application/pdf", u"unused", u"");
    Add(u"image/png", u"chart", u"chart.png");
    Add(u"text/plain", u"", u"notes.txt", u"notes-second-name");

    // Three entries are listed but only two paths are given; the entry with no file name has no
    // written file.
    const std::string archive = Build({chart, notes}, u"Figures");
    // Equality with the HTML path would mean the builder fell back and wrote no archive.
    ASSERT_NE(archive, html);
    EXPECT_EQ(archive.substr(0, folder.size()), folder);
    // The name is the folder, 38 characters of GUID text and ".mht", the GUID length that
    // MimeFileNames checks.
    EXPECT_EQ(archive.size(), folder.size() + 38 + 4);  // GUID text + ".mht"
    EXPECT_EQ(archive.substr(archive.size() - 4), ".mht");

    const std::string text = ReadFileText(archive);
    // Checks every LF in the whole file, in headers, the quoted-printable body and the base64
    // parts alike.
    EXPECT_TRUE(EveryLineEndsInCrLf(text));
    EXPECT_NE(text.find("Subject: Figures\r\n"), std::string::npos);

    MimeMessagePtr message = LoadEmlMessage(archive);
    ASSERT_TRUE(message);
    GMimeObject* top = g_mime_message_get_mime_part(message.get());
    // One multipart/mixed holds a single container, whose children are the body and then each
    // written attachment: 1 + 2 = 3.
    EXPECT_EQ(TypeOf(top), "multipart/mixed");
    ASSERT_EQ(ChildCount(top), 1);
    GMimeObject* container = Child(top, 0);
    ASSERT_EQ(ChildCount(container), 3);

    GMimeObject* body = Child(container, 0);
    EXPECT_EQ(TypeOf(body), "text/html");
    EXPECT_EQ(Header(body, "Content-Transfer-Encoding"), "quoted-printable");
    EXPECT_EQ(DecodedContent(body), ReadFileText(html));

    // The second attachment has an empty content id, so its second name is expected as its
    // Content-ID.
    const struct {
        const char* what;
        std::string type, id, disposition, content;
    } parts[] = {
        {"content id", "image/png", "chart", "attachment; filename=chart.png", ReadFileText(chart)},
        {"second name as content id", "text/plain", "notes-second-name",
         "attachment; filename=notes.txt", ReadFileText(notes)},
    };
    // Child 0 of the container is the HTML body, so attachment i is child i + 1.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(parts[i].what);
        GMimeObject* part = Child(container, i + 1);
        EXPECT_EQ(TypeOf(part), parts[i].type);
        // Attachments are expected in base64 even when their type is text/plain.
        EXPECT_EQ(Header(part, "Content-Transfer-Encoding"), "base64");
        EXPECT_EQ(Header(part, "Content-ID"), "<" + parts[i].id + ">");
        EXPECT_EQ(Header(part, "Content-Disposition"), parts[i].disposition);
        EXPECT_EQ(DecodedContent(part), parts[i].content);
    }
}

// Each case puts CR LF, composite types or missing subtypes into values read from a database; the
// type falls back to application/octet-stream, parameters are dropped, CR and LF are removed from
// the content id, and existing angle brackets are not doubled.
TEST_F(MimeArchiveTest, DatabaseValuesNeverAddAHeaderOrAPart) {
    const std::string data = Write("data.bin", "payload");
    const struct {
        const char* what;
        std::u16string mimeType, contentId, secondName;
        std::string expectedType, expectedId;
    } cases[] = {
        {"header in the MIME type", u"text/plain\r\nX-Injected: yes", u"a", u"",
         "application/octet-stream", "<a>"},
        {"composite MIME type", u"multipart/mixed; boundary=\"b\"", u"b", u"",
         "application/octet-stream", "<b>"},
        {"parameters dropped", u"image/gif; name=\"x\r\nX-Injected: yes\"", u"c", u"", "image/gif",
         "<c>"},
        {"no subtype", u"image", u"d", u"", "application/octet-stream", "<d>"},
        {"header in the content id", u"image/png", u"e\r\nX-Injected: yes", u"", "image/png",
         "<eX-Injected: yes>"},
        {"part in the second name", u"image/png", u"",
         u"f\r\n\r\n--boundary\r\nContent-Type: text/html\r\n\r\n<b>x</b>", "image/png",
         "<f--boundaryContent-Type: text/html<b>x</b>>"},
        {"bracketed content id", u"image/png", u"<g@example>", u"", "image/png", "<g@example>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing keeps one attachment per archive, so the container is expected to hold 2
        // children: body and attachment.
        list.Clear();
        Add(c.mimeType, c.contentId, u"data.bin", c.secondName);
        // The subject also carries CR LF and boundary-like text, which the search below covers
        // along with the part headers.
        const std::string archive = Build({data}, u"Hi\r\nX-Injected: yes\r\n\r\n--x");
        ASSERT_NE(archive, html);
        const std::string text = ReadFileText(archive);
        // A line beginning with "X-Injected" would be a new header, so any CR LF directly before
        // that word fails the case.
        EXPECT_EQ(text.find("\r\nX-Injected"), std::string::npos);
        EXPECT_TRUE(EveryLineEndsInCrLf(text));

        MimeMessagePtr message = LoadEmlMessage(archive);
        ASSERT_TRUE(message);
        GMimeObject* top = g_mime_message_get_mime_part(message.get());
        ASSERT_EQ(ChildCount(top), 1);
        GMimeObject* container = Child(top, 0);
        ASSERT_EQ(ChildCount(container), 2);
        GMimeObject* part = Child(container, 1);
        EXPECT_EQ(TypeOf(part), c.expectedType);
        EXPECT_EQ(Header(part, "Content-ID"), c.expectedId);
        EXPECT_EQ(DecodedContent(part), "payload");
        // Four headers per part; any injected line that became a header would raise the count.
        EXPECT_EQ(HeaderCount(part), 4);
    }
}

// The name holds a quote and a semicolon, which must stay inside the filename value instead of
// opening a parameter "x".
TEST_F(MimeArchiveTest, HostileFileNameStaysOneParameter) {
    const std::string name = "report\"; x=\"y.pdf";
    const std::string data = Write(name, "pdf");
    Add(u"application/pdf", u"", Utf8ToUtf16(name));
    MimeMessagePtr message = LoadEmlMessage(Build({data}));
    ASSERT_TRUE(message);
    GMimeObject* part = Child(Child(g_mime_message_get_mime_part(message.get()), 0), 1);
    EXPECT_STREQ(LeafFileName(part), name.c_str());
    EXPECT_EQ(g_mime_object_get_content_disposition_parameter(part, "x"), nullptr);
}

// The missing file's entry is dropped, but the parts before and after it keep their own content
// ids: body + "<1>" + "<3>" = 3 children.
TEST_F(MimeArchiveTest, AMissingAttachmentFileDropsItsOwnPartOnly) {
    const std::string first = Write("first.txt", "one");
    const std::string third = Write("third.txt", "three");
    Add(u"text/plain", u"1", u"first.txt");
    Add(u"text/plain", u"2", u"missing.txt");
    Add(u"text/plain", u"3", u"third.txt");
    MimeMessagePtr message = LoadEmlMessage(Build({first, folder + "missing.txt", third}));
    ASSERT_TRUE(message);
    GMimeObject* container = Child(g_mime_message_get_mime_part(message.get()), 0);
    ASSERT_EQ(ChildCount(container), 3);
    EXPECT_EQ(Header(Child(container, 1), "Content-ID"), "<1>");
    EXPECT_EQ(Header(Child(container, 2), "Content-ID"), "<3>");
}

// Both failures, an unreadable body and an unwritable folder, return the HTML path that was passed
// in.
TEST_F(MimeArchiveTest, FallsBackToTheHtmlFile) {
    // The HTML body cannot be read.
    EXPECT_EQ(
        BuildMhtFile(folder, folder + "none.html", MhtAttachmentsOf(list, {}), u"", u"", u"", u""),
        folder + "none.html");
    // The archive cannot be written.
    EXPECT_EQ(BuildMhtFile(folder + "no-such-folder/", html, MhtAttachmentsOf(list, {}), u"", u"",
                           u"", u""),
              html);
}

// The file name part is the text after the last slash, the whole string when there is none, and
// empty when the path ends in one.
TEST(MimeFileNames, FileNamePartAndGuidText) {
    EXPECT_EQ(GetFileNamePart("/work/folder/report.pdf"), "report.pdf");
    EXPECT_EQ(GetFileNamePart("report.pdf"), "report.pdf");
    EXPECT_EQ(GetFileNamePart("/work/folder/"), "");
    const std::string guid = NewGuidText();
    EXPECT_EQ(guid.size(), 38u);
    EXPECT_NE(guid, NewGuidText());
}

// The list is seeded with "kept" to check that found names are appended after existing entries,
// and the count of 21 keeps an empty corpus from passing with no messages checked.
TEST(MimeListing, RealMessagesGiveTheAttachmentNamesAnIndependentParserFinds) {
    VANTOR_TEST_DATA_OR_SKIP(index, "mail/eml/01-plain-reply.eml");
    int checked = 0;
    for (const RealMessage& message : RealMessages()) {
        SCOPED_TRACE(message.name);
        std::vector<std::u16string> names = {u"kept"};
        ListEmlAttachmentNames(message.emlPath, &names);
        std::vector<std::string> listed;
        for (size_t i = 1; i < names.size(); ++i) listed.push_back(Utf16ToUtf8(names[i]));
        EXPECT_EQ(names.front(), u"kept");
        EXPECT_EQ(listed, JsonStrings(message.json, "attachments_outer"));
        ++checked;
    }
    EXPECT_EQ(checked, 21);
}

// A missing file, an empty file and NUL-filled garbage all leave the list empty.
TEST(MimeListing, UnreadableOrEmptyFilesListNothing) {
    FreshTmpdir tmp;
    const std::string empty = tmp.Path() + "/empty.eml";
    std::ofstream(empty).close();
    const std::string garbage = tmp.Path() + "/garbage.eml";
    // The length of 8 is given because the bytes start with a NUL.
    std::ofstream(garbage, std::ios::binary) << std::string("\0\xff\r\n--\r\n\0", 8);
    for (const std::string& path : {tmp.Path() + "/missing.eml", empty, garbage}) {
        std::vector<std::u16string> names;
        ListEmlAttachmentNames(path, &names);
        EXPECT_TRUE(names.empty()) << path;
    }
}

}  // namespace
