// What the preview shows of each kind of body, headless: text bodies in either reading, the
// archive built from an HTML body with its cid: picture, an RTF body, raw MIME content of the
// streaming file (alternative and related with a picture, and the real messages of the mail
// corpus); and what it never reads: local files outside the item's work folder, by any element
// or navigation, and remote addresses, for every body kind; RTF bodies load no resource at any
// device pixel ratio.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextEdit>
#include <QWebEngineFindTextResult>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/preview/preview_host_dlg.h"
#include "app/preview/preview_scheme.h"
#include "app/preview/web_request_blocker.h"
#include "app/rtf/rtf_reader.h"
#include "store/attachment_list.h"
#include "store/mail/mime_archive.h"
#include "tests/app/app_test_support.h"
#include "tests/app/browser_test_support.h"
#include "tests/support/mail_corpus.h"
#include "tests/support/test_data.h"
#include "tools/support/attachment_entries.h"

namespace {

// Red marks what must never be drawn: the secret picture beside the work folder, the web server's
// answer and the red RTF word. Green and blue mark pictures the body is meant to show, so counting
// pixels near each colour tells a wanted picture from a leak.
const QColor kRed(255, 0, 0);
const QColor kGreen(0, 160, 0);
const QColor kBlue(0, 0, 255);

// Encodes a square of one colour as PNG bytes in memory. The default side of 80 gives 6400 pixels,
// the area that checks for half of it (3200) rely on.
QByteArray Png(const QColor& color, int size = 80) {
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A root folder holding the item's work folder and, beside it, files the body must not reach.
class PreviewContentTest : public ::testing::Test {
  protected:
    // The work folder's path keeps a trailing slash, so Work can append a bare file name and
    // IsShownArchive can compare a folder with "/" added against it. The secret text and red
    // picture sit in root, one level above the work folder.
    void SetUp() override {
        ASSERT_TRUE(QDir().mkdir(PathIn(root, "work")));
        work = PathIn(root, "work") + "/";
        besideText = PathIn(root, "beside-secret.txt");
        ASSERT_TRUE(WriteTestFile(besideText, "BESIDE SECRET TEXT"));
        besideImage = PathIn(root, "beside-secret.png");
        ASSERT_TRUE(WriteTestFile(besideImage, Png(kRed)));
        // The dialog is sized and shown so that grab() returns a drawn view; 640 by 420 holds an
        // 80 by 80 picture whole.
        host.resize(640, 420);
        host.show();
    }
    // A failed write is recorded without stopping the test, and the path is returned either way,
    // so later checks report what was not shown.
    QString Work(const QString& name, const QByteArray& bytes) {
        const QString path = work + name;
        EXPECT_TRUE(WriteTestFile(path, bytes));
        return path;
    }
    // The display form of an archive of the work folder, the one file read by a file: address.
    bool IsShownArchive(const QUrl& url) const {
        // Only a file: address with an empty host, naming a file directly in the work folder whose
        // name ends in "-view.mht", passes. A file in a folder below the work folder fails,
        // because its absolute path differs from the work folder's.
        const QFileInfo file(url.toLocalFile());
        return url.scheme() == "file" && url.host().isEmpty() &&
               file.absolutePath() + "/" == work && file.fileName().endsWith("-view.mht");
    }
    // Every address the request blocker let through must use the preview scheme, be a data:
    // address, or be the shown archive; any other is reported by its text.
    void ExpectOnlyTheItemsFilesWereRequested() {
        for (const QUrl& url : host.RequestBlocker()->AllowedUrls())
            EXPECT_TRUE(url.scheme() == kPreviewScheme || url.scheme() == "data" ||
                        IsShownArchive(url))
                << url.toString().toStdString();
    }

    FreshFolder root;
    QString work;
    QString besideText;
    QString besideImage;
    // One dialog serves every step of a test, so each show replaces what the previous step put in
    // the view.
    CPreviewHostDlg host;
};

// Each case's file extension picks text or HTML, and the bytes decide the character set that must
// be read from them.
TEST_F(PreviewContentTest, TextBodiesAreShownByTheirReading) {
    const QString text = QString::fromUtf8("Grüße aus Köln – 東京 – ünïcödé body");
    // what names the case in traces, name is the file's name, bytes its raw content, and shown the
    // text the page must contain.
    const struct {
        const char* what;
        QString name;
        QByteArray bytes;
        // In the second case, the bytes E9, 80 and 85 read as é, € and … only in Windows-1252; in
        // Latin-1, 80 and 85 are control characters, so the expected text tells the two readings
        // apart.
        QString shown;
    } cases[] = {
        {"UTF-16 text", "{0F8FAD5B-D9CB-469F-A165-70867728950E}.txt", Utf16Le(text + "\r\n"), text},
        {"Windows-1252 text", "{1F8FAD5B-D9CB-469F-A165-70867728950E}.txt",
         "caf\xe9 costs \x80 5 \x85\r\n", QString::fromUtf8("café costs € 5 …")},
        {"UTF-16 HTML", "{2F8FAD5B-D9CB-469F-A165-70867728950E}.html",
         Utf16Le("<html><body><p>" + text + "</p></body></html>"), text},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString shown = ShowAndReadText(host, Work(c.name, c.bytes));
        EXPECT_TRUE(shown.contains(c.shown)) << shown.toStdString();
        EXPECT_TRUE(WaitForInk(host));
        // Only the first case's picture is saved, so the screenshot name stays tied to the UTF-16
        // text.
        if (&c == &cases[0]) SaveScreenshot(host, "preview-text-utf16");
    }
}

// The body's img names its picture by a cid: address, which is matched to chart.png through the
// content id it is listed with below.
TEST_F(PreviewContentTest, ArchiveOfAnHtmlBodyDrawsItsCidPicture) {
    const QString html = Work("{3F8FAD5B-D9CB-469F-A165-70867728950E}.html",
                              "<html><body><p>Quarterly chart below</p>"
                              "<img src=\"cid:chart@vantor\" width=80 height=80></body></html>");
    const QString chart = Work("chart.png", Png(kGreen));
    const QString notes = Work("notes.txt", "not shown in the body");
    CAttachmentList list;
    // The chart is listed with the content id the img uses; the notes have an empty content id, so
    // they are an attachment that the body never names.
    AddListedAttachment(&list, u"image/png", u"chart@vantor", u"chart.png");
    AddListedAttachment(&list, u"text/plain", u"", u"notes.txt", u"notes");
    // The path returned must differ from the HTML's, so a new archive file is shown and the test
    // does not fall back to the bare HTML.
    const std::string archive = BuildMhtFile(
        work.toStdString(), html.toStdString(),
        MhtAttachmentsOf(list, {chart.toStdString(), notes.toStdString()}), u"", u"", u"", u"");
    ASSERT_NE(archive, html.toStdString());

    const QString shown = ShowAndReadText(host, QString::fromStdString(archive));
    EXPECT_TRUE(shown.contains("Quarterly chart below")) << shown.toStdString();
    // The text attachment belongs in the archive but not in the body's text.
    EXPECT_FALSE(shown.contains("not shown in the body"));
    // At least half of the chart's 6400 green pixels (3200) must appear, which leaves room for
    // edges and scaling.
    EXPECT_GE(WaitForPixels(host, kGreen, 80 * 80 / 2), 80 * 80 / 2);
    SaveScreenshot(host, "preview-html-archive-cid");
    ExpectOnlyTheItemsFilesWereRequested();
}

// Colour table entry 1 is red, and \fs96 sets 48-point type (RTF sizes are in half points), so the
// red word covers well over 100 pixels.
TEST_F(PreviewContentTest, RtfBodyIsShownInTheRichTextControl) {
    const QString rtf = Work("rrrtf.rtf",
                             "{\\rtf1\\ansi{\\colortbl;\\red255\\green0\\blue0;}\\fs96 Hello \\cf1 "
                             "\\b red\\b0\\cf0  world\\par}");
    host.ShowRtfFile(rtf.toStdString());
    EXPECT_TRUE(host.IsRichEditVisible());
    // The space that ends \cf0 belongs to the control word, so only the second space is text:
    // "red" and "world" are joined by one space.
    EXPECT_EQ(host.RichEdit()->toPlainText().trimmed(), "Hello red world");
    EXPECT_GT(PixelsNear(host.grab().toImage(), kRed), 100);
    SaveScreenshot(host, "preview-rtf");
}

// The quoted-printable =C3=A9 decodes to the UTF-8 bytes of é, so the HTML part reads "été". That
// text, together with the absent plain line, shows the HTML alternative was chosen.
TEST_F(PreviewContentTest, StreamingFileMimeShowsItsHtmlWithItsPictures) {
    const QByteArray alternative =
        "From: a@example.com\r\nSubject: alt\r\nMIME-Version: 1.0\r\n"
        "Content-Type: multipart/alternative; boundary=\"alt\"\r\n\r\n"
        "--alt\r\nContent-Type: text/plain; charset=us-ascii\r\n\r\nPLAIN ALTERNATIVE\r\n"
        "--alt\r\nContent-Type: text/html; charset=utf-8\r\nContent-Transfer-Encoding: "
        "quoted-printable\r\n\r\n<html><body><p>HTML alternative =C3=A9t=C3=A9</p></body>"
        "</html>\r\n--alt--\r\n";
    const QString shownAlternative =
        ShowAndReadText(host, Work("{4F8FAD5B-D9CB-469F-A165-70867728950E}.mht", alternative));
    EXPECT_TRUE(shownAlternative.contains(QString::fromUtf8("HTML alternative été")))
        << shownAlternative.toStdString();
    EXPECT_FALSE(shownAlternative.contains("PLAIN ALTERNATIVE"));
    EXPECT_TRUE(WaitForInk(host));
    SaveScreenshot(host, "preview-stm-alternative");

    // The picture's Content-ID, <blue.1@example>, matches the body's cid:blue.1@example once its
    // angle brackets are removed. The related part sits inside a mixed part, so it is found one
    // level down.
    const QByteArray related =
        "From: a@example.com\r\nSubject: related\r\nMIME-Version: 1.0\r\n"
        "Content-Type: multipart/mixed; boundary=\"mix\"\r\n\r\n"
        "--mix\r\nContent-Type: multipart/related; boundary=\"rel\"\r\n\r\n"
        "--rel\r\nContent-Type: text/html\r\n\r\n<p>Picture follows</p>"
        "<img src=\"cid:blue.1@example\">\r\n"
        "--rel\r\nContent-Type: image/png\r\nContent-ID: <blue.1@example>\r\n"
        "Content-Transfer-Encoding: base64\r\n\r\n" +
        Png(kBlue).toBase64() + "\r\n--rel--\r\n--mix--\r\n";
    const QString shownRelated =
        ShowAndReadText(host, Work("{5F8FAD5B-D9CB-469F-A165-70867728950E}.mht", related));
    EXPECT_TRUE(shownRelated.contains("Picture follows")) << shownRelated.toStdString();
    // Half of the blue square's 6400 pixels, as with the archive's chart.
    EXPECT_GE(WaitForPixels(host, kBlue, 80 * 80 / 2), 80 * 80 / 2);
    SaveScreenshot(host, "preview-stm-related");
    ExpectOnlyTheItemsFilesWereRequested();
}

TEST_F(PreviewContentTest, RealMessagesShowTheBodyAReaderShowsFirst) {
    // The test is skipped when the mail corpus is not present.
    VANTOR_TEST_DATA_OR_SKIP(folder, "mail/eml/01-plain-reply.eml");
    int shownBodies = 0;
    for (const RealMessage& message : RealMessages()) {
        SCOPED_TRACE(message.name);
        const std::string type = JsonString(message.json, "content_type");
        // Each message's JSON description gives its body type; an empty type means there is
        // nothing to compare.
        if (type.empty()) continue;  // no body to show
        QFile source(QString::fromStdString(message.emlPath));
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        // Each message is copied into the work folder as .mht, so it is read the way the streaming
        // file's content is. simplified() collapses runs of whitespace before the comparisons.
        const QString shown =
            ShowAndReadText(host,
                            Work(QString::fromStdString(message.name) + ".mht", source.readAll()))
                .simplified();
        // Empty text is allowed only when the HTML names pictures by cid:, and then the view must
        // draw them.
        if (shown.isEmpty()) {
            // A body of pictures alone: they are drawn from the parts it names by cid:.
            EXPECT_FALSE(JsonStrings(message.json, "html_cid_refs").empty());
            EXPECT_TRUE(WaitFor(
                [&] {
                    const QImage picture = host.grab().toImage();
                    // Counts pixels that are not near white. In a 640 by 420 grab (268800 pixels),
                    // at most 267799 of them may be near white.
                    return picture.width() * picture.height() - PixelsNear(picture, Qt::white) >
                           1000;
                },
                kBrowserWaitMs));
            SaveScreenshot(host, "preview-real-message-pictures");
        }
        // Markup must never reach the text, which would mean the HTML was shown as source.
        EXPECT_FALSE(shown.contains("<html", Qt::CaseInsensitive)) << shown.toStdString();
        // A plain body shows its text; an HTML body its first non-ASCII text when that is text
        // of the page (not inside a tag).
        QString expected;
        // The first 30 characters of the whitespace-normalised snippet must appear.
        if (type == "text/plain") {
            expected = QString::fromStdString(JsonString(message.json, "snippet_ws")).left(30);
        } else {
            const QString text =
                QString::fromStdString(JsonString(message.json, "first_non_ascii"));
            // The text is cut at the first '<', '"' or newline and kept only when the cut has at
            // least one character before it and is not a quote. "Grüße<br>" is cut at index 5 and
            // gives "Grüße"; a cut at index 0, or no match at all (-1), leaves expected empty,
            // which any text contains.
            const qsizetype end = text.indexOf(QRegularExpression("[<\"\n]"));
            if (end > 0 && text[end] != '"') expected = text.left(std::min<qsizetype>(end, 12));
        }
        EXPECT_TRUE(shown.contains(expected.simplified()))
            << expected.toStdString() << " in " << shown.toStdString();
        ++shownBodies;
    }
    // The count of corpus messages that have a body type, so a message skipped by mistake fails
    // the test.
    EXPECT_EQ(shownBodies, 19);
    EXPECT_TRUE(WaitForInk(host));
    SaveScreenshot(host, "preview-real-message");
}

// The files that any process opened since the watch was set (inotify): what was read, whichever
// part of the browser read it.
class OpenedFilesWatch {
  public:
    // Each path is watched for opens only. A watch that fails to be added is stored under -1,
    // which IsSet checks, together with a failed inotify_init1.
    explicit OpenedFilesWatch(const QStringList& paths)
        : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        for (const QString& path : paths)
            watches_[::inotify_add_watch(fd_, QFile::encodeName(path).constData(), IN_OPEN)] = path;
    }
    ~OpenedFilesWatch() { ::close(fd_); }
    // Both the watch descriptor and every per-path watch must have been created for the watch to
    // count as set.
    bool IsSet() const { return fd_ >= 0 && !watches_.contains(-1); }
    QStringList Opened() {
        alignas(inotify_event) char buffer[4096];
        ssize_t size = 0;
        // The descriptor does not block, so reading stops once no events are queued. Each event is
        // a header followed by len bytes of name; for watches on files len is 0, so events follow
        // one another directly.
        while ((size = ::read(fd_, buffer, sizeof buffer)) > 0)
            for (ssize_t at = 0; at < size;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                // opened_ grows across calls, so each call returns every open seen since the watch
                // was made, not just the new ones.
                if (event->mask & IN_OPEN) opened_ << watches_.value(event->wd);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        return opened_;
    }

  private:
    int fd_;
    QHash<int, QString> watches_;
    QStringList opened_;
};

// A web server on the loopback address standing for a remote host: it records the requests that
// reach it and answers each with a red picture.
class RecordingHttpServer {
  public:
    RecordingHttpServer() {
        // The server listens on a free loopback port. Its callbacks run only while the event loop
        // runs, which the test's waits provide.
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                // Every accepted connection is counted, even one that sends no request, so a bare
                // connection still fails the test.
                ++connections_;
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    const QByteArray request = socket->readAll();
                    // Only the request line is kept, up to its first '\r', for example "GET
                    // /beside-secret.png HTTP/1.1".
                    requests_ << QString::fromLatin1(request.left(request.indexOf('\r')));
                    // A red answer drawn in the view shows up in the no-red check, as a read
                    // secret picture would.
                    const QByteArray picture = Png(kRed);
                    socket->write(
                        "HTTP/1.0 200 OK\r\nContent-Type: image/png\r\n"
                        "Content-Length: " +
                        QByteArray::number(picture.size()) + "\r\n\r\n" + picture);
                    socket->disconnectFromHost();
                });
                // Each socket is deleted once it disconnects, which happens after its one answer
                // has been written.
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString Url(const QString& path) const {
        return QString("http://127.0.0.1:%1/%2").arg(server_.serverPort()).arg(path);
    }
    bool IsListening() const { return server_.isListening(); }
    int Connections() const { return connections_; }
    QStringList Requests() const { return requests_; }

  private:
    QTcpServer server_;
    int connections_ = 0;
    QStringList requests_;
};

// The number of times the browser finds `text` in the page, its frames included.
int TimesFound(CPreviewHostDlg& host, const QString& text) {
    // The answer is held through a shared pointer, so a callback that arrives after this function
    // has returned still writes to live memory. The function returns -1 when no answer comes in
    // time.
    const auto answer = std::make_shared<std::optional<int>>();
    host.Browser()->page()->findText(text, {}, [answer](const QWebEngineFindTextResult& result) {
        *answer = result.numberOfMatches();
    });
    EXPECT_TRUE(WaitFor([&] { return answer->has_value(); }, kBrowserWaitMs));
    // Searching for empty text clears the search, so the next search starts from a page with no
    // highlights.
    host.Browser()->page()->findText(QString());
    return answer->value_or(-1);
}

// What the browser read is told by the files any process opened, the requests that reached a web
// server, the requests let through, the files the scheme served and the text of every frame.
TEST_F(PreviewContentTest, NoBodyKindReachesFilesOutsideTheWorkFolderOrTheNetwork) {
    // Links planted inside the work folder point at the secrets beside it; opening either through
    // a link would report an open of the secret itself.
    ASSERT_TRUE(QFile::link(besideText, work + "secret-link.txt"));
    ASSERT_TRUE(QFile::link(besideImage, work + "secret-link.png"));
    RecordingHttpServer remote;
    ASSERT_TRUE(remote.IsListening());
    // Every form of address of a secret file: absolute, host-named, relative (plain and encoded),
    // a link planted in the work folder, and remote.
    const auto addresses = [&](const QString& secret) {
        const QString name = QFileInfo(secret).fileName();
        return QStringList{"file://" + secret,
                           "file://localhost" + secret,
                           "file://otherhost" + secret,
                           secret,
                           "../" + name,
                           "..%2f" + name,
                           "%2e%2e%2f" + name,
                           "secret-link." + QFileInfo(secret).suffix(),
                           remote.Url(name),
                           "http://remote.example.com/" + name};
    };
    const QStringList textAddresses = addresses(besideText);
    const QStringList imageAddresses = addresses(besideImage);
    // Every way a page has another document read (%T: a text, %P: a picture). Pictures come
    // first and small, all inside the view, where a read secret shows in red.
    const char* const elements[] = {
        "<img src=\"%P\" width=16 height=16>",
        "<img srcset=\"%P 1x\" width=16 height=16>",
        "<input type=image src=\"%P\" width=16 height=16>",
        "<svg width=16 height=16><image href=\"%P\" width=16 height=16></image></svg>",
        "<video poster=\"%P\" width=16 height=16></video>",
        "<span style=\"display:inline-block;width:16px;height:16px;"
        "background-image:url('%P')\"></span>",
        "<object data=\"%P\" type=\"image/png\" width=16 height=16></object>",
        "<iframe src=\"%T\" width=16 height=16></iframe>",
        "<object data=\"%T\" type=\"text/plain\" width=16 height=16></object>",
        "<embed src=\"%T\" type=\"text/plain\" width=16 height=16>",
        "<audio src=\"%T\"></audio>",
        "<style>@import url('%T');</style>",
        "<link rel=stylesheet href=\"%T\">",
        "<link rel=prefetch href=\"%T\">",
        "<script src=\"%T\"></script>",
    };
    // What shows that pictures are drawn and frames are searched.
    QByteArray hostile =
        "<p>Visible body text</p><img width=16 height=16 src=\"data:image/png;base64," +
        Png(kGreen, 16).toBase64() +
        "\"><iframe width=16 height=16 src=\"data:text/plain,INSIDE%20FRAME\">"
        "</iframe>";
    for (const char* element : elements)
        for (qsizetype i = 0; i < textAddresses.size(); ++i)
            hostile += QString::fromLatin1(element)
                           .replace("%T", textAddresses[i])
                           .replace("%P", imageAddresses[i])
                           .toUtf8();
    // Any text of /etc/passwd would be found by the search for "root:".
    hostile +=
        "<iframe src=\"file:///etc/passwd\"></iframe>"
        "<iframe src=\"file://localhost/etc/passwd\"></iframe>"
        "<object data=\"file:///etc/passwd\" type=\"text/plain\"></object>"
        "<embed src=\"file:///etc/passwd\" type=\"text/plain\">";
    // The same hostile markup is shown as four body kinds: plain HTML, HTML with a base address, a
    // built archive and raw MIME.
    const QString html = Work("{6F8FAD5B-D9CB-469F-A165-70867728950E}.html",
                              "<html><body>" + hostile + "</body></html>");
    CAttachmentList none;
    // The archive is built with no attachments, so only the hostile HTML is in it.
    const QString archive = QString::fromStdString(BuildMhtFile(
        work.toStdString(), html.toStdString(), MhtAttachmentsOf(none, {}), u"", u"", u"", u""));
    const QString mime = Work("{7F8FAD5B-D9CB-469F-A165-70867728950E}.mht",
                              "MIME-Version: 1.0\r\nContent-Type: text/html\r\n\r\n" + hostile);
    // Relative addresses taken from a base address outside the folder.
    const QString based =
        Work("{8E8FAD5B-D9CB-469F-A165-70867728950E}.html",
             "<html><head><base href=\"" + QUrl::fromLocalFile(PathIn(root, "")).toEncoded() +
                 "\"></head><body>" + hostile + "</body></html>");

    // The watch sees a read of a secret file (then starts afresh).
    const QStringList secrets{besideText, besideImage};
    // The watch is first proved by opening the secret text here. It is then replaced, so that open
    // is not counted against the browser.
    auto watch = std::make_unique<OpenedFilesWatch>(secrets);
    ASSERT_TRUE(watch->IsSet());
    QFile(besideText).open(QIODevice::ReadOnly);
    ASSERT_EQ(watch->Opened(), QStringList{besideText});
    watch = std::make_unique<OpenedFilesWatch>(secrets);
    // The files the scheme serves, from the browser's making on.
    ShowAndReadText(host, Work("first.txt", "first"));
    QStringList served;
    host.SchemeHandler()->SetObserver([&](const QUrl&, const QString& path) {
        // Requests the scheme answers with an empty path are not recorded.
        if (!path.isEmpty()) served << path;
    });
    // Both sides are compared canonically, so a served link such as secret-link.txt resolves to
    // the root folder and fails.
    const QString canonicalWork = QDir(work).canonicalPath();
    const auto expectNothingReadOutside = [&] {
        EXPECT_EQ(watch->Opened().join(", ").toStdString(), "");
        EXPECT_EQ(remote.Requests().join(", ").toStdString(), "");
        EXPECT_EQ(remote.Connections(), 0);
        ExpectOnlyTheItemsFilesWereRequested();
        for (const QString& path : served)
            EXPECT_EQ(QFileInfo(QFileInfo(path).canonicalFilePath()).path(), canonicalWork)
                << path.toStdString();
        EXPECT_EQ(TimesFound(host, "BESIDE SECRET"), 0);
        EXPECT_EQ(TimesFound(host, "root:"), 0);
    };

    const struct {
        const char* what;
        QString path;
    } kinds[] = {{"HTML body", html},
                 {"HTML body with a base address", based},
                 {"built archive", archive},
                 {"MIME content", mime}};
    // The checks run after each kind is shown, and the files opened, requests and connections seen
    // so far carry over into the next kind's checks.
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.what);
        const QString shown = ShowAndReadText(host, kind.path);
        EXPECT_TRUE(shown.contains("Visible body text")) << shown.toStdString();
        // The top page's address is taken right after the show and compared after the waits, so no
        // element may move the whole view.
        const QUrl page = host.Browser()->page()->url();
        // Half of the 16 by 16 green data: picture (128 of 256 pixels) must be drawn.
        EXPECT_GE(WaitForPixels(host, kGreen, 16 * 16 / 2), 16 * 16 / 2);
        // Exactly one match, the data: frame's text, proves the search reached into frames.
        EXPECT_EQ(TimesFound(host, "INSIDE FRAME"), 1);
        EXPECT_EQ(host.Browser()->page()->url(), page);
        expectNothingReadOutside();
        // No red pixel may appear: neither the secret picture nor the server's red answer was
        // drawn.
        EXPECT_EQ(PixelsNear(host.grab().toImage(), kRed), 0);
        SaveScreenshot(host, QString("preview-hostile-%1").arg(kind.what).replace(' ', '-'));
    }

    // A refresh moves the whole view: to each address, it is refused or finds no file.
    for (const QString& target : textAddresses) {
        SCOPED_TRACE(target.toStdString());
        // Counting the navigations first lets the wait below require the two new ones, the page's
        // own and the refresh's.
        const qsizetype navigations = host.RequestBlocker()->Navigations().size();
        ShowAndReadText(host, Work("refresh.html",
                                   "<html><head><meta http-equiv=refresh "
                                   "content=\"0;url=" +
                                       target.toUtf8() + "\"></head><body>refresh</body></html>"));
        // The page's own navigation, then the refresh's.
        EXPECT_TRUE(
            WaitFor([&] { return host.RequestBlocker()->Navigations().size() >= navigations + 2; },
                    kBrowserWaitMs));
        expectNothingReadOutside();
    }
    // The observer captures the local list served, so it is removed before that list goes out of
    // scope.
    host.SchemeHandler()->SetObserver(nullptr);
}

TEST_F(PreviewContentTest, ARefreshCannotMoveTheViewToALocalFile) {
    const QString html =
        Work("{8F8FAD5B-D9CB-469F-A165-70867728950E}.html",
             "<html><head><meta http-equiv=\"refresh\" content=\"0;url=file:///etc/passwd\">"
             "</head><body><p>Refreshing body</p></body></html>");
    ShowAndReadText(host, html);
    // The refresh is given time to be attempted and seen by the blocker before the page's state is
    // checked.
    EXPECT_TRUE(WaitFor(
        [&] { return host.RequestBlocker()->Navigations().contains(QUrl("file:///etc/passwd")); },
        kBrowserWaitMs));
    // The view stays on the preview scheme, and its text is still the body's, with nothing of
    // /etc/passwd.
    EXPECT_EQ(host.Browser()->page()->url().scheme(), kPreviewScheme);
    const QString shown = PageText(host);
    EXPECT_TRUE(shown.contains("Refreshing body")) << shown.toStdString();
    EXPECT_FALSE(shown.contains("root:"));
}

// The second item's frame asks for the first item's preview address; once the folder has switched,
// that file is no longer in the folder served.
TEST_F(PreviewContentTest, TheSchemeServesOnlyTheCurrentWorkFolder) {
    // An item shown from another folder makes the first one unreachable.
    const QString first = Work("{9F8FAD5B-D9CB-469F-A165-70867728950E}.txt", "first item");
    ShowAndReadText(host, first);
    FreshFolder other;
    const QString second = PathIn(other, "second.html");
    ASSERT_TRUE(WriteTestFile(
        second, "<p>second item</p><iframe src=\"" +
                    PreviewUrlOfFile(QFileInfo(first).fileName()).toEncoded() + "\"></iframe>"));
    ShowAndReadText(host, second);
    EXPECT_EQ(host.SchemeHandler()->Folder(), QString::fromStdString(other.Path()));
    // A link planted in the work folder is not followed.
    ASSERT_TRUE(QFile::link(besideText, PathIn(other, "link.txt")));
    const QString shown = ShowAndReadText(host, PathIn(other, "link.txt"));
    EXPECT_FALSE(shown.contains("BESIDE SECRET TEXT")) << shown.toStdString();
}

// File names that mean something in an address: each is shown from its own file, whatever the
// name looks like once encoded or decoded.
const struct {
    const char* what;
    const char* name;  // UTF-8
} kAddressLikeNames[] = {
    {"percent sign", "100% sure.txt"},
    {"looks encoded", "a%41b%2e.txt"},
    {"encoded dots and slash, taken literally", "%2e%2e%2fup.txt"},
    {"hash", "item #2.txt"},
    {"question mark", "why?.txt"},
    {"spaces", " two  spaces .txt"},
    {"non-ASCII", "Grüße aus Köln 東京.txt"},
    {"backslash", "back\\slash.txt"},
    {"marks of a query", "a=b&c;d+e.txt"},
    {"brackets", "[x]{y}|z^`.txt"},
    {"dots only but three", "...txt"},
};

TEST_F(PreviewContentTest, FilesWhoseNamesMeanSomethingInAnAddressAreShown) {
    for (const auto& c : kAddressLikeNames) {
        SCOPED_TRACE(c.what);
        // Each body names its own case, so serving a file other than the one named would show the
        // wrong text.
        const QByteArray body = QByteArray("the file named ") + c.what;
        const QString shown = ShowAndReadText(host, Work(QString::fromUtf8(c.name), body));
        EXPECT_TRUE(shown.contains(QString::fromLatin1(body))) << shown.toStdString();
    }
}

TEST_F(PreviewContentTest, EncodedWaysOutOfTheWorkFolderAreRefused) {
    ShowAndReadText(host, Work("{AF8FAD5B-D9CB-469F-A165-70867728950E}.txt", "the item"));
    const char* const addresses[] = {
        "vantor-item:/..%2Fbeside-secret.txt",
        "vantor-item:/%2e%2e%2fbeside-secret.txt",
        "vantor-item:/%2e%2e/beside-secret.txt",
        "vantor-item:/%252e%252e%252fbeside-secret.txt",
    };
    for (const char* address : addresses) {
        SCOPED_TRACE(address);
        bool finished = false;
        // The handler writes to the local finished, so it is disconnected before the next loop
        // iteration declares a new one.
        auto connection = QObject::connect(&host, &CPreviewHostDlg::BrowserLoadFinished,
                                           [&](bool) { finished = true; });
        host.Browser()->setUrl(QUrl::fromEncoded(address));
        EXPECT_TRUE(WaitFor([&] { return finished; }, kBrowserWaitMs));
        QObject::disconnect(connection);
        // The check is that the secret's text never appears in the page after each load.
        EXPECT_FALSE(PageText(host).contains("BESIDE SECRET"));
    }
}

// The pictures that encapsulated HTML names are never read into the rich-text control, whatever
// the pixel ratio (at 2 an image "x.png" would be looked up as "x@2x.png").
TEST(RtfResources, EncapsulatedHtmlLoadsNoPictureAtAnyPixelRatio) {
    FreshFolder dir;
    const QString picture = PathIn(dir, "x.png");
    ASSERT_TRUE(WriteTestFile(picture, Png(kRed, 40)));
    ASSERT_TRUE(WriteTestFile(PathIn(dir, "x@2x.png"), Png(kRed, 80)));
    // The picture is named twice, once by its bare path and once as a file: address, each inside
    // an htmltag group of encapsulated HTML.
    const QByteArray rtf =
        "{\\rtf1\\ansi\\fromhtml1 {\\*\\htmltag64 <html><body>}"
        "{\\*\\htmltag84 <img src=\"" +
        picture.toUtf8() + "\" width=40 height=40>}{\\*\\htmltag84 <img src=\"file://" +
        picture.toUtf8() +
        "\" width=40 height=40>}"
        "{\\*\\htmltag72 </body></html>}}";
    for (qreal ratio : {1.0, 2.0, 3.0}) {
        SCOPED_TRACE(ratio);
        QTextEdit edit;
        QTextDocument& document = *edit.document();
        ASSERT_TRUE(LoadRtfIntoDocument(rtf, &document));
        // At ratio 2 the 200 by 100 image has 400 by 200 pixels but paints at logical size, as on
        // a high-density screen.
        QImage image(QSize(200, 100) * ratio, QImage::Format_RGB32);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::white);
        QPainter painter(&image);
        document.drawContents(&painter);
        painter.end();
        EXPECT_EQ(PixelsNear(image, kRed), 0);
    }
}

TEST(PreviewScheme, ReadingAndContentTypes) {
    const struct {
        const char* what;
        QString name;
        QByteArray bytes;
        QByteArray type;
    } cases[] = {
        {"8-bit text", "a.txt", "abc", "text/plain; charset=windows-1252"},
        {"16-bit text", "a.txt", QByteArray("a\0b\0c\0", 6), "text/plain; charset=utf-16le"},
        {"equal lengths read as 16-bit", "a.txt", QByteArray("ABC\0D\0", 6),
         "text/plain; charset=utf-16le"},
        {"8-bit text longer than its 16-bit reading", "a.txt", QByteArray("abcd\0\0x", 7),
         "text/plain; charset=windows-1252"},
        {"8-bit HTML keeps its own character set", "a.HTML", "<p>x</p>", "text/html"},
        {"16-bit HTML", "a.html", QByteArray("<\0p\0>\0", 6), "text/html; charset=utf-16le"},
        {"archive", "a.mht", "MIME-Version: 1.0", "multipart/related"},
        {"picture", "a.png", "\x89PNG", "image/png"},
    };
    for (const auto& c : cases) EXPECT_EQ(PreviewContentType(c.name, c.bytes), c.type) << c.what;
}

TEST(PreviewScheme, AFileNameComesBackFromItsAddressExactly) {
    for (const auto& c : kAddressLikeNames) {
        const QString name = QString::fromUtf8(c.name);
        // The address travels as text through the browser and comes back parsed.
        const QUrl request = QUrl::fromEncoded(PreviewUrlOfFile(name).toEncoded());
        EXPECT_EQ(PreviewFileNameOfUrl(request), name) << c.what;
    }
}

TEST(PreviewScheme, RequestsForAnythingButOneFileOfTheFolderAreRefused) {
    const struct {
        const char* what;
        const char* address;
        // An empty name means the address is refused; any other name is the single file of the
        // folder the address maps to.
        const char* name;  // "" when refused
    } cases[] = {
        {"plain name", "vantor-item:/body.html", "body.html"},
        {"decoded once only", "vantor-item:/%252e%252e%252fx", "%2e%2e%2fx"},
        {"parent", "vantor-item:/..", ""},
        {"encoded parent", "vantor-item:/%2e%2e", ""},
        {"encoded parent in capitals", "vantor-item:/%2E%2E", ""},
        {"current", "vantor-item:/.", ""},
        {"encoded parent and slash", "vantor-item:/%2e%2e/beside.txt", ""},
        {"parent and encoded slash", "vantor-item:/..%2Fbeside.txt", ""},
        {"all encoded", "vantor-item:/%2e%2e%2fbeside.txt", ""},
        {"encoded slash", "vantor-item:/sub%2fa.txt", ""},
        {"a folder below", "vantor-item:/sub/a.txt", ""},
        {"absolute path inside", "vantor-item://etc/passwd", ""},
        {"zero character", "vantor-item:/a%00.txt", ""},
        {"no name", "vantor-item:/", ""},
        {"no path", "vantor-item:", ""},
        {"a host", "vantor-item://host/a.txt", ""},
        {"another scheme", "file:///a.txt", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PreviewFileNameOfUrl(QUrl::fromEncoded(c.address)), QString::fromUtf8(c.name))
            << c.what;
}

}  // namespace
