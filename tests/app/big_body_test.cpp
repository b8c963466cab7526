// Bodies longer than the preview's bound (kShownBodyMost): the rich-text control is given only
// their first bytes, then a note that says how much is not shown and names the file that holds
// the body whole; a text body of that length goes to the control, not to the browser. And the
// text of a text body's bytes in its reading, cut anywhere.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QWebEngineView>

#include "app/preview/body_file_prefix.h"
#include "app/preview/preview_host_dlg.h"
#include "tests/app/app_test_support.h"
#include "tests/app/browser_test_support.h"

namespace {

// Lines of words, `first` at the start and `last` at the very end, `bytes` bytes in all.
QByteArray WordsBetween(const QByteArray& first, const QByteArray& last, qint64 bytes,
                        const QByteArray& lineEnd) {
    QByteArray words = first + " ";
    const QByteArray line = "quarterly report of the northern region with figures" + lineEnd;
    while (words.size() + line.size() <= bytes - last.size()) words += line;
    return words + QByteArray(bytes - last.size() - words.size(), ' ') + last;
}

TEST(BigBodyTest, LongBodiesShowTheirStartAndANoteOnTheRest) {
    constexpr qint64 kBodyBytes = 3 * kShownBodyMost + 123;
    const QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}" +
                           WordsBetween("FIRSTWORDS", "LASTWORDS}", kBodyBytes - 30, "\\par\r\n");
    const QByteArray text = WordsBetween("FIRSTWORDS", "LASTWORDS", kBodyBytes, "\r\n");
    const QByteArray utf16 = Utf16Le(
        QString::fromLatin1(WordsBetween("FIRSTWORDS", "LASTWORDS", kBodyBytes / 2, "\r\n")));
    const struct {
        const char* what;
        QString name;
        QByteArray bytes;
        bool rtf;
        qint64 mostCharacters;
    } cases[] = {
        {"RTF body", "rrrtf.rtf", rtf, true, kShownBodyMost},
        {"Windows-1252 text body", "{0F8FAD5B-D9CB-469F-A165-70867728950E}.txt", text, false,
         kShownBodyMost},
        {"UTF-16 text body", "{1F8FAD5B-D9CB-469F-A165-70867728950E}.txt", utf16, false,
         kShownBodyMost / 2},
    };
    QTemporaryDir dir;
    CPreviewHostDlg host;
    host.resize(640, 420);
    host.show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath(c.name);
        ASSERT_TRUE(WriteTestFile(path, c.bytes));
        ASSERT_GT(c.bytes.size(), kShownBodyMost);
        host.ShowPlainText(u"");
        if (c.rtf)
            host.ShowRtfFile(path.toStdString());
        else
            host.NavigateContentBrowser(path.toStdString());
        EXPECT_TRUE(host.IsRichEditVisible());
        EXPECT_FALSE(host.IsBrowserVisible());
        if (c.rtf) {
            EXPECT_LE(host.RtfBuffer().size(), kShownBodyMost);
        }

        const QTextDocument* document = host.RichEdit()->document();
        const QString shown = document->toPlainText();
        EXPECT_TRUE(shown.startsWith("FIRSTWORDS quarterly report"))
            << shown.left(80).toStdString();
        EXPECT_FALSE(shown.contains("LASTWORDS"));

        // The last paragraph is the note; the body before it is within the bound.
        const QString note = document->lastBlock().text();
        EXPECT_LE(document->characterCount() - note.size(), c.mostCharacters + 1);
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        EXPECT_TRUE(note.contains(english.toString(c.bytes.size() - kShownBodyMost) + " bytes"))
            << note.toStdString();
        EXPECT_TRUE(note.contains(english.toString(c.bytes.size()) + " bytes"))
            << note.toStdString();
        EXPECT_TRUE(note.endsWith(path)) << note.toStdString();
        EXPECT_TRUE(document->lastBlock().charFormat().fontItalic() ||
                    document->lastBlock().begin().fragment().charFormat().fontItalic());
        if (c.rtf) {
            // The end of the shown part with its note, as a reader scrolls to it.
            host.RichEdit()->moveCursor(QTextCursor::End);
            host.RichEdit()->ensureCursorVisible();
            SaveScreenshot(host, "preview-long-rtf-body-end");
        }
        QFile::remove(path);
    }
}

TEST(BigBodyTest, BodiesWithinTheBoundAreShownWholeWithoutANote) {
    QTemporaryDir dir;
    CPreviewHostDlg host;
    host.resize(640, 420);
    host.show();
    const QString rtf = dir.filePath("rrrtf.rtf");
    ASSERT_TRUE(WriteTestFile(
        rtf, "{\\rtf1\\ansi " +
                 WordsBetween("FIRSTWORDS", "LASTWORDS}", kShownBodyMost - 12, "\\par\r\n")));
    ASSERT_EQ(QFile(rtf).size(), kShownBodyMost);
    host.ShowRtfFile(rtf.toStdString());
    EXPECT_EQ(host.RtfBuffer().size(), kShownBodyMost);
    EXPECT_TRUE(host.RichEdit()->toPlainText().trimmed().endsWith("LASTWORDS"));

    // A text body of the bound's length is still the browser's.
    const QString text = dir.filePath("body.txt");
    ASSERT_TRUE(
        WriteTestFile(text, WordsBetween("FIRSTWORDS", "LASTWORDS", kShownBodyMost, "\r\n")));
    ASSERT_EQ(QFile(text).size(), kShownBodyMost);
    host.NavigateContentBrowser(text.toStdString());
    EXPECT_TRUE(host.IsBrowserVisible());
    EXPECT_FALSE(host.IsRichEditVisible());
}

TEST(BigBodyTest, TextOfBodyBytesInItsReadingCutAnywhere) {
    const QString euro = QString::fromUtf8("caf\xc3\xa9 \xe2\x82\xac");
    const QString clef = QString::fromUtf8("a\xf0\x9d\x84\x9e");  // a and a surrogate pair
    const struct {
        const char* what;
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"Windows-1252", "caf\xe9 \x80", euro},
        {"Windows-1252 up to its first zero", QByteArray("abcdef\0\0gh", 10), "abcdef"},
        {"UTF-16", Utf16Le(euro), euro},
        {"UTF-16 cut in a unit", Utf16Le(euro) + "x", euro},
        {"UTF-16 up to its first zero unit", Utf16Le("ab") + QByteArray(2, '\0') + Utf16Le("cd"),
         "ab"},
        {"UTF-16 cut in a surrogate pair", Utf16Le(clef).chopped(2), "a"},
        {"UTF-16 whole surrogate pair", Utf16Le(clef), clef},
        {"empty", QByteArray(), QString()},
        {"UTF-16 marks after a base past the bound",
         Utf16Le("a" + QString(QChar(0x0301)).repeated(1000) + "b"),
         "a" + QString(QChar(0x0301)).repeated(30) + "b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TextOfBodyBytes(c.bytes), c.text);
    }
    EXPECT_EQ(NotShownNoteOf(100, 100, "/work/body.txt"), QString());
}

// The bytes of a 16-bit text body that the browser is given: runs of combining characters
// bounded, all else byte for byte.
TEST(BigBodyTest, SixteenBitTextForTheBrowserHasBoundedCombiningRuns) {
    const QString acute(QChar(0x0301));
    const QString clef = QString::fromUtf8("a\xf0\x9d\x84\x9e");
    const struct {
        const char* what;
        QByteArray bytes;
        QByteArray shown;
    } cases[] = {
        {"marks past the bound", Utf16Le("a" + acute.repeated(1000) + "b"),
         Utf16Le("a" + acute.repeated(30) + "b")},
        {"marks past the bound, an odd last byte", Utf16Le("a" + acute.repeated(40)) + "x",
         Utf16Le("a" + acute.repeated(30)) + "x"},
        {"real text with a surrogate pair and zero units",
         Utf16Le(QString::fromUtf16(u"e\u0301\u0323 ") + clef) + QByteArray(4, '\0'),
         Utf16Le(QString::fromUtf16(u"e\u0301\u0323 ") + clef) + QByteArray(4, '\0')},
        {"empty", QByteArray(), QByteArray()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SixteenBitTextWithBoundedCombiningRuns(c.bytes), c.shown);
    }
}

}  // namespace

namespace {

// An HTML page of paragraphs of words, `first` in the first and `last` in the last, `bytes`
// long or a little longer.
QByteArray PageBetween(const QByteArray& first, const QByteArray& last, qint64 bytes) {
    QByteArray page = "<html><body><p>" + first + "</p>\r\n";
    while (page.size() < bytes) page += "<p>quarterly report of the <b>northern</b> region</p>\r\n";
    return page + "<p>" + last + "</p></body></html>";
}

// A MIME message whose HTML part (base64) is `page`, beside a short text part.
QByteArray MimeMessageOf(const QByteArray& page) {
    QByteArray encoded;
    const QByteArray base64 = page.toBase64();
    for (qsizetype at = 0; at < base64.size(); at += 76) encoded += base64.mid(at, 76) + "\r\n";
    return "MIME-Version: 1.0\r\nSubject: big\r\n"
           "Content-Type: multipart/alternative; boundary=\"b1\"\r\n\r\n"
           "--b1\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nshort text\r\n"
           "--b1\r\nContent-Type: text/html; charset=utf-8\r\nContent-Transfer-Encoding: base64"
           "\r\n\r\n" +
           encoded + "--b1--\r\n";
}

}  // namespace

// HTML bodies and MIME files of any length: the browser is given the body's first
// kShownHtmlMost bytes, and the note below it says how much is left out and which file holds the
// whole body; a body within the bound has no note.
TEST(BigBodyTest, LongHtmlAndMimeBodiesShowTheirStartAndANoteOnTheRest) {
    constexpr qint64 kBodyBytes = 3 * kShownHtmlMost;
    const QByteArray page = PageBetween("FIRSTWORDS", "LASTWORDS", kBodyBytes);
    const QByteArray shortPage = PageBetween("FIRSTWORDS", "LASTWORDS", 1000);
    const struct {
        const char* what;
        QString name;
        QByteArray bytes;
        qint64 bodyBytes;  // 0: shown whole
    } cases[] = {
        {"HTML file", "{2F8FAD5B-D9CB-469F-A165-70867728950E}.html", page, page.size()},
        {"MIME file with a long HTML part", "{3F8FAD5B-D9CB-469F-A165-70867728950E}.mht",
         MimeMessageOf(page), page.size()},
        {"short HTML file", "short.html", shortPage, 0},
        {"MIME file with a short HTML part", "short.mht", MimeMessageOf(shortPage), 0},
    };
    QTemporaryDir dir;
    CPreviewHostDlg host;
    host.resize(640, 420);
    host.show();
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath(c.name);
        ASSERT_TRUE(WriteTestFile(path, c.bytes));
        const QString text = ShowAndReadText(host, path);
        EXPECT_TRUE(host.IsBrowserVisible());
        EXPECT_TRUE(text.startsWith("FIRSTWORDS")) << text.left(40).toStdString();
        EXPECT_EQ(text.contains("LASTWORDS"), c.bodyBytes == 0);
        const QString note = host.BrowserNote();
        if (c.bodyBytes == 0) {
            EXPECT_TRUE(note.isEmpty()) << note.toStdString();
            continue;
        }
        EXPECT_TRUE(note.contains(english.toString(c.bodyBytes - kShownHtmlMost) + " bytes"))
            << note.toStdString();
        EXPECT_TRUE(note.contains(english.toString(c.bodyBytes) + " bytes")) << note.toStdString();
        EXPECT_TRUE(note.endsWith(path)) << note.toStdString();
        EXPECT_LT(host.Browser()->geometry().bottom(), host.height() - 10);
        EXPECT_TRUE(WaitForInk(host));
        SaveScreenshot(
            host, QString("preview-long-html-body-") + (c.name.endsWith(".mht") ? "mime" : "file"));
        // The whole body stays in its file.
        EXPECT_EQ(QFileInfo(path).size(), c.bytes.size());
    }
    // A text body after them has no note.
    host.ShowPlainText(u"text");
    EXPECT_TRUE(host.BrowserNote().isEmpty());
}
