// A text body in the preview's rich-text control looks the same whatever the control showed
// before it: the look at the end of an RTF body (or of the note after a cut body) is not carried
// into the text shown next.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFragment>
#include <functional>
#include <string>
#include <vector>

#include "app/preview/body_file_prefix.h"
#include "app/preview/preview_host_dlg.h"
#include "store/lzfu.h"
#include "tests/app/app_test_support.h"
#include "tests/support/real_rtf_bodies.h"

namespace {

// What a reader sees of the control's text: the look of every fragment and every paragraph, and
// the font the document starts from.
struct TextLook {
    QFont defaultFont;
    std::vector<QTextCharFormat> characters;
    std::vector<QTextBlockFormat> paragraphs;
    std::vector<QTextCharFormat> paragraphCharacters;

    bool operator==(const TextLook&) const = default;
};

// The look of the control's paragraphs, up to (not counting) the last `skipLast` of them.
TextLook LookOf(const QTextEdit& edit, int skipLast = 0) {
    TextLook look;
    const QTextDocument* document = edit.document();
    look.defaultFont = document->defaultFont();
    const int blocks = document->blockCount() - skipLast;
    int index = 0;
    for (QTextBlock block = document->begin(); block.isValid() && index < blocks;
         block = block.next(), ++index) {
        look.paragraphs.push_back(block.blockFormat());
        look.paragraphCharacters.push_back(block.charFormat());
        for (auto it = block.begin(); !it.atEnd(); ++it)
            look.characters.push_back(it.fragment().charFormat());
    }
    return look;
}

std::string Describe(const TextLook& look) {
    std::string text = "default font " + look.defaultFont.toString().toStdString() + ", " +
                       std::to_string(look.characters.size()) + " fragments, the first ones:";
    for (size_t i = 0; i < look.characters.size() && i < 3; ++i) {
        const QTextCharFormat& format = look.characters[i];
        text += "\n  fragment: " + format.font().toString().toStdString() + " colour " +
                format.foreground().color().name().toStdString() +
                (format.fontUnderline() ? " underlined" : "");
    }
    return text;
}

class Collect : public ILzfuSink {
  public:
    bool Put(const uint8_t* bytes, size_t length) override {
        rtf.append(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(length));
        return true;
    }
    QByteArray rtf;
};

// The RTF of a real compressed body value.
QByteArray RtfOfValue(const Bytes& value) {
    RtfHeader header;
    if (!ReadRtfHeader(value.data(), value.size(), &header)) return {};
    Collect out;
    if (header.compressionType == kRtfTypeLzfu) {
        CLzfuDecoder decoder(&out, kLzfuExpansionMost * value.size());
        decoder.Feed(value.data() + kRtfHeaderSize, value.size() - kRtfHeaderSize);
        decoder.Finish();
    } else {
        out.Put(value.data() + kRtfHeaderSize, value.size() - kRtfHeaderSize);
    }
    return out.rtf;
}

// Lines of words, `bytes` long.
QByteArray LinesOfWords(qint64 bytes) {
    QByteArray text;
    while (text.size() < bytes) text += "quarterly report of the northern region\r\n";
    return text.left(bytes);
}

class PreviewTextLookTest : public ::testing::Test {
  protected:
    void SetUp() override {
        host.resize(600, 400);
        host.show();
        fresh.resize(600, 400);
        fresh.show();
        longText = dir.filePath("{0F8FAD5B-D9CB-469F-A165-70867728950E}.txt");
        ASSERT_TRUE(WriteTestFile(longText, LinesOfWords(kShownBodyMost + 5000)));
        fresh.ShowPlainText(kShortText);
        shortLook = LookOf(*fresh.RichEdit());
        // The long text body's first part; its last paragraph is the note.
        fresh.NavigateContentBrowser(longText.toStdString());
        longLook = LookOf(*fresh.RichEdit(), 1);
    }

    // Shows `rtf` and then each kind of text body; each looks as in a control that showed
    // nothing before.
    void ExpectTextLooksFreshAfter(const QByteArray& rtf, const char* what) {
        SCOPED_TRACE(what);
        const QString path = dir.filePath("body.rtf");
        ASSERT_TRUE(WriteTestFile(path, rtf));
        host.ShowRtfFile(path.toStdString());
        host.ShowPlainText(kShortText);
        const TextLook afterRtf = LookOf(*host.RichEdit());
        EXPECT_TRUE(afterRtf == shortLook) << Describe(afterRtf) << "\nfresh:\n"
                                           << Describe(shortLook);

        host.ShowRtfFile(path.toStdString());
        host.NavigateContentBrowser(longText.toStdString());
        const TextLook longAfterRtf = LookOf(*host.RichEdit(), 1);
        EXPECT_TRUE(longAfterRtf == longLook) << Describe(longAfterRtf);
    }

    const std::u16string kShortText = u"Short text body\r\nsecond line";
    QTemporaryDir dir;
    QString longText;
    CPreviewHostDlg host;
    CPreviewHostDlg fresh;
    TextLook shortLook;
    TextLook longLook;
};

TEST_F(PreviewTextLookTest, TextBodyAfterRtfBodiesOfALookOfTheirOwn) {
    const struct {
        const char* what;
        QByteArray rtf;
    } cases[] = {
        {"ends in a bold, italic, red 24-point run",
         "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}{\\colortbl;\\red255\\green0"
         "\\blue0;}\\pard\\qc plain start \\f1\\b\\i\\cf1\\fs48 bold italic red end}"},
        {"ends in an underlined blue link",
         "{\\rtf1\\ansi{\\fonttbl{\\f0 Tahoma;}}{\\colortbl;\\red0\\green0\\blue255;}\\fs16 "
         "Text {\\field{\\*\\fldinst HYPERLINK \"https://example.com\"}{\\fldrslt \\cf1\\ul "
         "https://example.com}}}"},
        {"ends in a right-aligned paragraph", "{\\rtf1\\ansi\\pard\\qr\\fs36 right}"},
    };
    for (const auto& c : cases) ExpectTextLooksFreshAfter(c.rtf, c.what);
}

TEST_F(PreviewTextLookTest, TextBodyAfterEachRealRtfBody) {
    const std::vector<RealRtfBody> bodies = RealRtfBodies();
    if (bodies.empty()) GTEST_SKIP() << "the mail corpus is not available (VANTOR_TESTDATA)";
    for (const RealRtfBody& body : bodies) {
        const QByteArray rtf = RtfOfValue(body.value);
        ASSERT_TRUE(rtf.startsWith("{\\rtf")) << body.name;
        ExpectTextLooksFreshAfter(rtf, body.name.c_str());
    }
}

TEST_F(PreviewTextLookTest, TextBodyAfterTheNoteOfACutBody) {
    // The italic note after a cut body is not the look of the next body's text.
    const QString longRtf = dir.filePath("long.rtf");
    ASSERT_TRUE(
        WriteTestFile(longRtf, "{\\rtf1\\ansi " + LinesOfWords(kShownBodyMost + 5000) + "}"));
    const struct {
        const char* what;
        std::function<void()> showCutBody;
    } cases[] = {
        {"a cut RTF body", [&] { host.ShowRtfFile(longRtf.toStdString()); }},
        {"a cut text body", [&] { host.NavigateContentBrowser(longText.toStdString()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.showCutBody();
        ASSERT_TRUE(
            host.RichEdit()->document()->lastBlock().begin().fragment().charFormat().fontItalic());
        host.NavigateContentBrowser(longText.toStdString());
        EXPECT_TRUE(LookOf(*host.RichEdit(), 1) == longLook)
            << Describe(LookOf(*host.RichEdit(), 1));
        c.showCutBody();
        host.ShowPlainText(kShortText);
        EXPECT_TRUE(LookOf(*host.RichEdit()) == shortLook) << Describe(LookOf(*host.RichEdit()));
    }
}

}  // namespace
