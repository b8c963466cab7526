// The display form of MIME files: the body a reader shows first as its first part, followed by
// the parts that body names by "cid:", for the real messages of the mail corpus and an archive
// built from an HTML body.
#include "store/mime_display.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "store/mime_archive.h"
#include "tests/store/mime_test_support.h"
#include "tests/support/attachment_entries.h"
#include "tests/support/fresh_tmpdir.h"

namespace {

TEST(MimeDisplay, RealMessagesGiveTheirBodyAndTheirReferencedParts) {
    VANTOR_TEST_DATA_OR_SKIP(first, "mail/eml/01-plain-reply.eml");
    FreshTmpdir tmp;
    for (const RealMessage& message : RealMessages()) {
        SCOPED_TRACE(message.name);
        const std::string display = tmp.Path() + "/" + message.name + ".mht";
        const std::string type = JsonString(message.json, "content_type");
        ASSERT_EQ(WriteMimeDisplayForm(message.emlPath, display), !type.empty());
        if (type.empty()) continue;  // no body
        const std::string text = ReadFileText(display);
        EXPECT_TRUE(EveryLineEndsInCrLf(text));

        MimeMessagePtr form = LoadEmlMessage(display);
        ASSERT_TRUE(form);
        GMimeObject* top = g_mime_message_get_mime_part(form.get());
        EXPECT_EQ(TypeOf(top), "multipart/related");
        ASSERT_GE(ChildCount(top), 1);
        // Plain text is shown as an HTML page of it.
        GMimeObject* body = Child(top, 0);
        EXPECT_EQ(TypeOf(body), "text/html");
        if (type == "text/plain") {
            char* html = g_mime_text_part_get_text(GMIME_TEXT_PART(body));
            std::string collapsed;
            for (const char* c = html; *c != '\0'; ++c) {
                const bool blank = *c == ' ' || *c == '\r' || *c == '\n' || *c == '\t';
                if (!blank || (!collapsed.empty() && collapsed.back() != ' '))
                    collapsed += blank ? ' ' : *c;
            }
            g_free(html);
            const std::string snippet = JsonString(message.json, "snippet_ws").substr(0, 20);
            EXPECT_NE(collapsed.find(snippet), std::string::npos) << snippet;
        }
        std::set<std::string> ids;
        for (int i = 1; i < ChildCount(top); ++i)
            ids.insert(g_mime_object_get_content_id(Child(top, i)));
        const std::vector<std::string> referenced = JsonStrings(message.json, "html_cid_refs");
        EXPECT_EQ(ids, std::set<std::string>(referenced.begin(), referenced.end()));
    }
}

TEST(MimeDisplay, BuiltArchiveShowsItsHtmlWithTheNamedAttachmentsOfBoundedSizeOnly) {
    FreshTmpdir tmp;
    const std::string folder = tmp.Path() + "/";
    std::ofstream(folder + "body.html")
        << "<p>Chart</p><img src=\"CID:Chart@X\"><img src=\"cid:huge@x\">";
    // Named by the body, but too large to be parsed before anything is shown.
    std::ofstream(folder + "huge.bin") << std::string((16 << 20) + 1, 'h');
    std::ofstream(folder + "chart.png") << "png";
    std::ofstream(folder + "big.bin") << "not named by the body";
    CAttachmentList list;
    AddListedAttachment(&list, u"image/png", u"chart@x", u"chart.png");
    AddListedAttachment(&list, u"application/octet-stream", u"big@x", u"big.bin");
    const std::string archive =
        BuildMhtFile(folder, folder + "body.html", list, {folder + "chart.png", folder + "big.bin"},
                     u"", u"", u"", u"");
    ASSERT_TRUE(WriteMimeDisplayForm(archive, folder + "view.mht"));
    MimeMessagePtr form = LoadEmlMessage(folder + "view.mht");
    ASSERT_TRUE(form);
    GMimeObject* top = g_mime_message_get_mime_part(form.get());
    ASSERT_EQ(ChildCount(top), 2);
    EXPECT_EQ(TypeOf(Child(top, 0)), "text/html");
    EXPECT_EQ(DecodedContent(Child(top, 0)),
              "<p>Chart</p><img src=\"CID:Chart@X\"><img src=\"cid:huge@x\">");
    EXPECT_STREQ(g_mime_object_get_content_id(Child(top, 1)), "chart@x");
    EXPECT_EQ(DecodedContent(Child(top, 1)), "png");

    // Nothing to show: no file, no body.
    EXPECT_FALSE(WriteMimeDisplayForm(folder + "missing.mht", folder + "v2.mht"));
    std::ofstream(folder + "only-attachment.eml")
        << "MIME-Version: 1.0\r\nContent-Type: application/pdf\r\nContent-Disposition: "
           "attachment; filename=a.pdf\r\n\r\nJVBE\r\n";
    EXPECT_FALSE(WriteMimeDisplayForm(folder + "only-attachment.eml", folder + "v3.mht"));
}

}  // namespace
