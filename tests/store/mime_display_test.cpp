// The display form of MIME files: the body a reader shows first as its first part, followed by
// the parts that body names by "cid:", for the real messages of the mail corpus and an archive
// built from an HTML body.
#include "store/mail/mime_display.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "store/mail/mime_archive.h"
#include "tests/store/mime_test_support.h"
#include "tools/support/attachment_entries.h"
#include "tools/support/fresh_tmpdir.h"

namespace {

// A display form is expected exactly when the corpus gives a body content type; its parts after
// the body must be, as a set, the content ids the HTML body references.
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
            // Collapses each run of blanks to one space and drops leading blanks, so line breaks
            // added by the HTML form do not break the match; "\r\n a\n\nb" becomes "a b".
            std::string collapsed;
            for (const char* c = html; *c != '\0'; ++c) {
                const bool blank = *c == ' ' || *c == '\r' || *c == '\n' || *c == '\t';
                if (!blank || (!collapsed.empty() && collapsed.back() != ' '))
                    collapsed += blank ? ' ' : *c;
            }
            g_free(html);
            // The first 20 characters, or fewer for a shorter snippet, of the expected whitespace
            // form.
            const std::string snippet = JsonString(message.json, "snippet_ws").substr(0, 20);
            EXPECT_NE(collapsed.find(snippet), std::string::npos) << snippet;
        }
        // A set comparison ignores the order and any repeats of the referenced parts.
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
    const std::string archive = BuildMhtFile(
        folder, folder + "body.html",
        MhtAttachmentsOf(list, {folder + "chart.png", folder + "big.bin"}), u"", u"", u"", u"");
    ASSERT_TRUE(WriteMimeDisplayForm(archive, folder + "view.mht"));
    MimeMessagePtr form = LoadEmlMessage(folder + "view.mht");
    ASSERT_TRUE(form);
    GMimeObject* top = g_mime_message_get_mime_part(form.get());
    // big.bin is in the archive but not referenced by the body, so it is left out of the display
    // form.
    ASSERT_EQ(ChildCount(top), 2);
    EXPECT_EQ(TypeOf(Child(top, 0)), "text/html");
    // The body is written unchanged, including the upper-case "CID:" reference.
    EXPECT_EQ(DecodedContent(Child(top, 0)),
              "<p>Chart</p><img src=\"CID:Chart@X\"><img src=\"cid:huge@x\">");
    EXPECT_STREQ(g_mime_object_get_content_id(Child(top, 1)), "chart@x");
    EXPECT_EQ(DecodedContent(Child(top, 1)), "png");

    // Nothing to show: no file, no body.
    EXPECT_FALSE(WriteMimeDisplayForm(folder + "missing.mht", folder + "v2.mht"));
    // A message whose only part is an attachment has no body, so no display form is written.
    std::ofstream(folder + "only-attachment.eml")
        << "MIME-Version: 1.0\r\nContent-Type: application/pdf\r\nContent-Disposition: "
           "attachment; filename=a.pdf\r\n\r\nJVBE\r\n";
    EXPECT_FALSE(WriteMimeDisplayForm(folder + "only-attachment.eml", folder + "v3.mht"));
}

// A multipart/related message of an HTML body and parts with the given content ids.
std::string RelatedMessage(const std::string& html, const std::vector<std::string>& ids) {
    // Every listed part uses the same boundary "b", an image/png type and the content "png"; only
    // its content id differs.
    std::string eml =
        "MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=\"b\"\r\n\r\n"
        "--b\r\nContent-Type: text/html; charset=utf-8\r\n\r\n" +
        html + "\r\n";
    for (const std::string& id : ids)
        eml += "--b\r\nContent-Type: image/png\r\nContent-ID: <" + id + ">\r\n\r\npng\r\n";
    return eml + "--b--\r\n";
}

// The content ids of the parts that follow the body in the display form of `eml`.
std::vector<std::string> ShownPartIds(const FreshTmpdir& tmp, const std::string& eml) {
    // The static counter gives each call a new file name, so cases sharing one folder never
    // overwrite each other's files.
    static int serial = 0;
    const std::string path = tmp.Path() + "/m" + std::to_string(++serial) + ".eml";
    std::ofstream(path, std::ios::binary) << eml;
    // Failures come back as marker strings, so the test's comparison reports them instead of
    // reading a missing form.
    if (!WriteMimeDisplayForm(path, path + ".mht")) return {"<no display form>"};
    MimeMessagePtr form = LoadEmlMessage(path + ".mht");
    if (!form) return {"<unreadable display form>"};
    GMimeObject* top = g_mime_message_get_mime_part(form.get());
    std::vector<std::string> ids;
    for (int i = 1; i < ChildCount(top); ++i) {
        const char* id = g_mime_object_get_content_id(Child(top, i));
        ids.push_back(id ? id : "<none>");
    }
    return ids;
}

// Parts are matched case-insensitively, an address may run on past its id but not stop short of
// it, an address ends at its quote, an empty reference names nothing, and shown parts keep the
// message's order, not the body's.
TEST(MimeDisplay, PartsAreTakenByTheReferencesOfTheBody) {
    FreshTmpdir tmp;
    const struct {
        const char* what;
        std::string html;
        std::vector<std::string> ids;
        std::vector<std::string> shown;
    } cases[] = {
        {"quoted, in either case",
         R"(<img src="cid:a@x"><img src='CID:B@X'><img src="cid:c@x">)",
         {"a@x", "b@x", "C@X", "d@x"},
         {"a@x", "b@x", "C@X"}},
        {"unquoted, in CSS and at the very end",
         "<img src=cid:a@x><p style=\"background:url(cid:b@x)\">cid:c@x",
         {"c@x", "b@x", "a@x"},
         {"c@x", "b@x", "a@x"}},
        {"an address that goes on past the id", R"(<img src="cid:a@x#part">)", {"a@x"}, {"a@x"}},
        {"an id that goes on past the address", R"(<img src="cid:a@x">)", {"a@x.y"}, {}},
        {"an address ends at its quote",
         R"(<img src="cid:a" title="@x">)",
         {"a\" title=\"@x", "a"},
         {"a"}},
        {"a reference to nothing", R"(<img src="cid:"><img src="cid:a@x">)", {"a@x"}, {"a@x"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShownPartIds(tmp, RelatedMessage(c.html, c.ids)), c.shown) << c.what;

    // Thousands of parts, named in the reverse order, each by an address that runs on past its
    // id for every tenth; every second part is not named. They come in the message's order.
    constexpr int kParts = 4000;
    // For i = 10 the body gets "cid:p10@x?s"; odd i get no reference, and every tenth i is even,
    // so each suffixed address belongs to a shown part.
    std::string html;
    std::vector<std::string> ids;
    std::vector<std::string> shown;
    for (int i = kParts - 1; i >= 0; --i)
        if (i % 2 == 0)
            html +=
                "<img src=\"cid:p" + std::to_string(i) + "@x" + (i % 10 == 0 ? "?s" : "") + "\">";
    for (int i = 0; i < kParts; ++i) {
        ids.push_back("p" + std::to_string(i) + "@x");
        if (i % 2 == 0) shown.push_back(ids.back());
    }
    EXPECT_EQ(ShownPartIds(tmp, RelatedMessage(html, ids)), shown);
}

}  // namespace

namespace {

// A message whose multipart/alternative holds a short text part and `body` as `type` in
// `encoding`, followed by a picture with the content id "pic@x".
std::string AlternativeMessage(const std::string& type, const std::string& encoding,
                               const std::string& encoded) {
    // The related message holds the alternative (text first, then the given body) and then a
    // picture with the content id "pic@x" that the HTML pages reference.
    return "MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=\"r\"\r\n\r\n"
           "--r\r\nContent-Type: multipart/alternative; boundary=\"a\"\r\n\r\n"
           "--a\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nshort text\r\n"
           "--a\r\nContent-Type: " +
           type + "; charset=utf-8\r\nContent-Transfer-Encoding: " + encoding + "\r\n\r\n" +
           encoded +
           "\r\n--a--\r\n--r\r\nContent-Type: image/png\r\nContent-ID: <pic@x>\r\n\r\n"
           "png\r\n--r--\r\n";
}

// g_base64_encode gives one unbroken string, split here into lines of 76 characters each ending in
// CR LF; 100 characters become a line of 76 and a line of 24.
std::string Base64Lines(const std::string& bytes) {
    gchar* encoded = g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
    std::string lines;
    for (const char* at = encoded; *at != '\0';) {
        const size_t length = std::min<size_t>(76, std::strlen(at));
        lines.append(at, length);
        lines += "\r\n";
        at += length;
    }
    // The encoded string is allocated by GLib and is released with g_free.
    g_free(encoded);
    return lines;
}

}  // namespace

// A body longer than the bound is cut to its first decoded bytes, as the web engine is given
// it, and the lengths shown and whole are told; a body within it is written whole.
TEST(MimeDisplay, BodyIsCutToTheBound) {
    FreshTmpdir tmp;
    // The page and the plain text grow until they reach 3 * 4096 = 12,288 bytes, so they surely
    // exceed the bound, with FIRSTWORDS at the start and LASTWORDS only at the end.
    constexpr uint64_t kMost = 4096;
    std::string page = "<p>FIRSTWORDS <img src=\"cid:pic@x\"></p>";
    while (page.size() < 3 * kMost) page += "<p>quarterly report of the northern region</p>\r\n";
    page += "<p>LASTWORDS</p>";
    // The ampersand and "<b>" check that plain text is escaped when it is turned into an HTML
    // page.
    std::string plain = "FIRSTWORDS & <b>";
    while (plain.size() < 3 * kMost) plain += "quarterly report of the northern region\r\n";
    plain += "LASTWORDS";
    const std::string shortPage = "<p>FIRSTWORDS <img src=\"cid:pic@x\"> LASTWORDS</p>";
    // In the third case the decoded body is 3,996 + 9 = 4,005 bytes, within the 4,096 bound,
    // though its base64 lines take more bytes than the bound.
    const struct {
        const char* what;
        std::string eml;
        std::string body;  // decoded
        bool html;
    } cases[] = {
        {"HTML in base64", AlternativeMessage("text/html", "base64", Base64Lines(page)), page,
         true},
        {"HTML in 8 bits", AlternativeMessage("text/html", "8bit", page), page, true},
        {"HTML stored longer than the bound, decoded within it",
         AlternativeMessage("text/html", "base64",
                            Base64Lines(page.substr(0, kMost - 100) + "LASTWORDS")),
         page.substr(0, kMost - 100) + "LASTWORDS", true},
        {"text in base64, the only body",
         "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n"
         "Content-Transfer-Encoding: base64\r\n\r\n" +
             Base64Lines(plain),
         plain, false},
        {"HTML within the bound", AlternativeMessage("text/html", "8bit", shortPage), shortPage,
         true},
    };
    int serial = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = tmp.Path() + "/m" + std::to_string(++serial) + ".eml";
        std::ofstream(path, std::ios::binary) << c.eml;
        // Starting with 123 and 456 catches fields that the writer leaves unset.
        MimeDisplayBody shown{123, 456};
        ASSERT_TRUE(WriteMimeDisplayForm(path, path + ".mht", kMost, &shown));
        // Whether the body is cut depends on its decoded size, not on the stored encoded size.
        const bool cut = c.body.size() > kMost;
        if (cut) {
            EXPECT_EQ(shown.shownBytes, kMost);
            EXPECT_EQ(shown.bodyBytes, c.body.size());
        } else {
            // Only the equality of the two lengths is checked for a body that is written whole.
            EXPECT_EQ(shown.shownBytes, shown.bodyBytes);
        }
        MimeMessagePtr form = LoadEmlMessage(path + ".mht");
        ASSERT_TRUE(form);
        GMimeObject* top = g_mime_message_get_mime_part(form.get());
        ASSERT_GE(ChildCount(top), 1);
        const std::string written = DecodedContent(Child(top, 0));
        EXPECT_EQ(TypeOf(Child(top, 0)), "text/html");
        if (c.html) {
            // A cut HTML body is exactly its first 4,096 decoded bytes.
            EXPECT_EQ(written, cut ? c.body.substr(0, kMost) : c.body);
            EXPECT_STREQ(g_mime_object_get_content_type_parameter(Child(top, 0), "charset"),
                         "utf-8");
            // The picture the shown part names follows it.
            ASSERT_EQ(ChildCount(top), 2);
            EXPECT_STREQ(g_mime_object_get_content_id(Child(top, 1)), "pic@x");
        } else {
            EXPECT_NE(written.find("FIRSTWORDS &amp; &lt;b&gt;"), std::string::npos);
            // The bound also holds for the HTML made from plain text, allowing up to 200 bytes for
            // its wrapping.
            EXPECT_LT(written.size(), kMost + 200);
        }
        // LASTWORDS sits only at the end, so it appears exactly when the body is written whole.
        EXPECT_EQ(written.find("LASTWORDS") != std::string::npos, !cut);
    }
}
