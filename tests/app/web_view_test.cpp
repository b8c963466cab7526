// The content browser shows text, HTML and MIME files without running scripts and without any
// request leaving the machine.
#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextEdit>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "app/preview/preview_host_dlg.h"
#include "app/preview/web_request_blocker.h"
#include "tests/app/app_test_support.h"
#include "tests/app/browser_test_support.h"

namespace {

class WebViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Shown before any test displays content, at a fixed 600 by 400, so every test and
        // screenshot starts from the same window.
        host.resize(600, 400);
        host.show();
    }
    QTemporaryDir dir;
    CPreviewHostDlg host;
};

TEST_F(WebViewTest, HtmlBodyRunsNoScriptAndFetchesNothing) {
    const QString path = dir.filePath("body.html");
    // The page holds several ways to run script or reach out: scripts in head and body, a remote
    // stylesheet, two remote images and an ftp iframe. If any script ran, the title would read
    // "ran" or the paragraph would read "SCRIPT RAN"; the noscript text appears only when scripts
    // are off.
    ASSERT_TRUE(WriteTestFile(
        path,
        "<html><head><script>document.title='ran';</script>"
        "<link rel=stylesheet href='https://remote.example.com/style.css'></head><body>"
        "<p id=t>Quarterly figures attached</p>"
        "<img src='http://remote.example.com/track.gif?user=1'>"
        "<img src='https://remote.example.com/logo.png'>"
        "<iframe src='ftp://remote.example.com/file'></iframe>"
        "<script>document.getElementById('t').textContent='SCRIPT RAN';</script>"
        "<noscript>scripts are off</noscript>"
        "</body></html>"));
    const QString text = ShowAndReadText(host, path);
    EXPECT_TRUE(text.contains("Quarterly figures attached")) << text.toStdString();
    EXPECT_FALSE(text.contains("SCRIPT RAN"));
    EXPECT_TRUE(text.contains("scripts are off"));
    EXPECT_NE(host.Browser()->page()->title(), "ran");

    // No remote request was let through: the local page may not reach remote addresses.
    CWebRequestBlocker* blocker = host.RequestBlocker();
    ASSERT_NE(blocker, nullptr);
    // Every address the blocker let through must have a local scheme.
    for (const QUrl& url : blocker->AllowedUrls())
        EXPECT_FALSE(CWebRequestBlocker::IsRemoteScheme(url.scheme()))
            << url.toString().toStdString();
    // A count of one means the stylesheet, images and iframe were never among the allowed
    // requests.
    EXPECT_EQ(blocker->AllowedUrls().size(), 1);  // the body file itself
    // The browser keeps no history.
    EXPECT_FALSE(host.Browser()->page()->history()->canGoBack());
}

TEST_F(WebViewTest, RemoteRequestsThatGetPastThePageSettingsAreBlocked) {
    // The second line of defence: with the page's own barrier lifted, every remote request
    // reaches the interceptor and is blocked there; nothing remote is shown.
    const QString path = dir.filePath("remote.html");
    ASSERT_TRUE(WriteTestFile(path,
                              "<html><body><p>Local text</p>"
                              "<img src='http://remote.example.com/track.gif?user=1'>"
                              "<img src='https://remote.example.com/logo.png'>"
                              "<link rel=stylesheet href='https://remote.example.com/style.css'>"
                              "</body></html>"));
    // Shown only so that the browser and its page exist before their settings are changed; this
    // test never writes first.html, so what it shows is not checked.
    ShowAndReadText(host, dir.filePath("first.html"));  // makes the browser
    // Lifting this attribute lets the local page ask for remote addresses, so the requests get
    // past the engine and must be stopped by the blocker's interceptor instead.
    host.Browser()->page()->settings()->setAttribute(
        QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    const QString text = ShowAndReadText(host, path);
    EXPECT_TRUE(text.contains("Local text"));
    CWebRequestBlocker* blocker = host.RequestBlocker();
    // Blocking happens as the engine issues requests, after the text may already be readable, so
    // wait until at least three addresses are recorded; only the two images are then checked by
    // name.
    EXPECT_TRUE(WaitFor([&] { return blocker->BlockedUrls().size() >= 3; }, kBrowserWaitMs));
    QStringList blocked;
    for (const QUrl& url : blocker->BlockedUrls()) blocked << url.toString();
    EXPECT_TRUE(blocked.contains("http://remote.example.com/track.gif?user=1"));
    EXPECT_TRUE(blocked.contains("https://remote.example.com/logo.png"));
    for (const QUrl& url : blocker->AllowedUrls())
        EXPECT_FALSE(CWebRequestBlocker::IsRemoteScheme(url.scheme()))
            << url.toString().toStdString();

    // A navigation to a remote page is refused: the view stays, nothing remote is requested.
    const QUrl shown = host.Browser()->page()->url();
    // The URL shown before this call is kept in shown; a refused navigation must leave the page on
    // the local file.
    host.Browser()->setUrl(QUrl("https://remote.example.com/page"));
    EXPECT_TRUE(WaitFor(
        [&] {
            return blocker->RefusedNavigations().contains(QUrl("https://remote.example.com/page"));
        },
        kBrowserWaitMs));
    EXPECT_EQ(host.Browser()->page()->url(), shown);
    EXPECT_FALSE(blocker->AllowedUrls().contains(QUrl("https://remote.example.com/page")));
}

TEST_F(WebViewTest, MhtArchiveShowsItsHtmlPartWithoutRemoteFetches) {
    const QString path = dir.filePath("message.mht");
    // A multipart/related archive with CRLF line ends and one text/html part, whose
    // Content-Location is a local file address; the part carries a remote pixel and a script that
    // would replace the body text.
    QByteArray mht =
        "From: <Saved by Vantorview>\r\n"
        "Subject: Test\r\n"
        "MIME-Version: 1.0\r\n"
        "Content-Type: multipart/related; boundary=\"----=_Part_0\"; type=\"text/html\"\r\n"
        "\r\n"
        "------=_Part_0\r\n"
        "Content-Type: text/html; charset=\"utf-8\"\r\n"
        "Content-Transfer-Encoding: 8bit\r\n"
        "Content-Location: file:///message.htm\r\n"
        "\r\n"
        "<html><body><p>Archived mail body</p>"
        "<img src=\"http://remote.example.com/pixel.gif\">"
        "<script>document.body.textContent='SCRIPT RAN';</script></body></html>\r\n"
        "------=_Part_0--\r\n";
    ASSERT_TRUE(WriteTestFile(path, mht));
    const QString text = ShowAndReadText(host, path);
    EXPECT_TRUE(text.contains("Archived mail body")) << text.toStdString();
    EXPECT_FALSE(text.contains("SCRIPT RAN"));
    for (const QUrl& url : host.RequestBlocker()->AllowedUrls())
        EXPECT_FALSE(CWebRequestBlocker::IsRemoteScheme(url.scheme()))
            << url.toString().toStdString();
}

TEST_F(WebViewTest, TextBodyIsShownAsText) {
    const QString path = dir.filePath("body.txt");
    // The angle brackets must come back literally in the text read, so a .txt body is not parsed
    // as HTML.
    ASSERT_TRUE(WriteTestFile(path, "Plain <b>text</b> body\r\nsecond line\r\n"));
    const QString text = ShowAndReadText(host, path);
    EXPECT_TRUE(text.contains("Plain <b>text</b> body")) << text.toStdString();
    EXPECT_TRUE(text.contains("second line"));
}

// Bodies asked for a few milliseconds apart, as random clicks across folders ask for them: once
// the loads have settled, the page shown is the last one asked for, and a finished load is told
// only for the page last asked for.
TEST_F(WebViewTest, LastBodyAskedForIsShownWhateverTheIntervals) {
    // Each body in a folder of its own, as each item's files are.
    constexpr int kBodies = 8;
    QStringList paths;
    // Body i carries the marker BODY-i and 400 * (i % 3) filler paragraphs: body 4 gets 400, body
    // 5 gets 800, body 6 none.
    for (int i = 0; i < kBodies; ++i) {
        const QString folder = dir.filePath(QString("item-%1").arg(i));
        ASSERT_TRUE(QDir().mkpath(folder));
        // The index is padded to two digits, so body 3 ends in "03"; the names differ only there,
        // and the file name is what the checks below compare.
        paths << folder + QString("/{0F8FAD5B-D9CB-469F-A165-7086772895%1}.html")
                              .arg(i, 2, 10, QChar('0'));
        QByteArray body = "<html><body><p>BODY-" + QByteArray::number(i) + "</p>";
        // Bodies of a few sizes, so that loads take different times.
        for (int line = 0; line < 400 * (i % 3); ++line)
            body += "<p>quarterly report of the northern region with figures</p>";
        ASSERT_TRUE(WriteTestFile(paths.back(), body + "</body></html>"));
    }
    // The browser is made here so that the page pointer taken next is valid for the connections
    // below.
    host.PrepareBrowser();
    QWebEnginePage* page = host.Browser()->page();
    QString lastAsked;
    int finishedSinceAsked = 0;
    QStringList toldForAnother;
    QElapsedTimer sinceEvent;
    sinceEvent.start();
    // Each finished load told by the host counts toward settle and restarts the quiet timer; one
    // told while the page's URL names another file than the last asked is recorded as a fault.
    QObject::connect(&host, &CPreviewHostDlg::BrowserLoadFinished, [&](bool) {
        ++finishedSinceAsked;
        sinceEvent.restart();
        if (page->url().fileName() != QFileInfo(lastAsked).fileName())
            toldForAnother << page->url().fileName() + " told while " + lastAsked + " was asked";
    });
    // Any loading change also restarts the quiet timer, so settle waits until the engine stops
    // moving.
    QObject::connect(page, &QWebEnginePage::loadingChanged,
                     [&](const QWebEngineLoadingInfo&) { sinceEvent.restart(); });
    // Settled: a load was told after the last ask and the engine has been quiet since.
    constexpr int kQuietMs = 400;
    // True once a load finished after the last ask and more than 400 ms passed with no event;
    // false if kBrowserWaitMs runs out first.
    const auto settle = [&] {
        return WaitFor([&] { return finishedSinceAsked > 0 && sinceEvent.elapsed() > kQuietMs; },
                       kBrowserWaitMs);
    };
    lastAsked = paths[0];
    // The first body is shown and read through the usual path, so the runs start from a finished
    // load.
    ShowAndReadText(host, paths[0]);

    // A fixed seed gives the same asks and pauses on every run of the test.
    QRandomGenerator random(20261215);
    constexpr int kRuns = 60;
    int wrong = 0;
    for (int run = 0; run < kRuns; ++run) {
        // Two or three asks per run.
        const int asks = 2 + static_cast<int>(random.bounded(2));
        for (int ask = 0; ask < asks; ++ask) {
            lastAsked = paths[static_cast<int>(random.bounded(kBodies))];
            // Reset on each ask, so only a load finished after the final ask lets settle succeed.
            finishedSinceAsked = 0;
            host.NavigateContentBrowser(lastAsked.toStdString());
            const int pauseMs = static_cast<int>(random.bounded(16));
            QElapsedTimer pause;
            pause.start();
            // Between asks the test waits 0 to 15 ms while pumping events, so loads start and
            // overlap; after the last ask settle does the waiting.
            while (ask + 1 < asks && pause.elapsed() < pauseMs)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
        EXPECT_TRUE(settle()) << "run " << run << ": no load finished for the last body";
        const QString want = "BODY-" + QString::number(paths.indexOf(lastAsked));
        const QString text = PageText(host);
        // The marker must open the text or stand as a paragraph ending in a newline; a miss is
        // counted and reported with the first twelve characters shown.
        if (!text.contains(want + "\n") && !text.startsWith(want)) {
            ++wrong;
            ADD_FAILURE() << "run " << run << ": asked for " << want.toStdString() << ", shown "
                          << text.left(12).toStdString();
        }
        // The page's URL must name the last file asked, not only show its text.
        EXPECT_EQ(page->url().fileName(), QFileInfo(lastAsked).fileName()) << "run " << run;
    }
    EXPECT_EQ(wrong, 0);
    // Filled by the load handler above whenever a finished load was told for a file other than the
    // last asked.
    EXPECT_TRUE(toldForAnother.isEmpty()) << toldForAnother.join("\n").toStdString();
}

// A renderer that ends abnormally leaves a plain message naming what happened and the file shown;
// the next body is shown as ever.
TEST_F(WebViewTest, RendererThatEndsLeavesAMessageAndTheNextBodyShows) {
    const QString first = dir.filePath("first.html");
    const QString next = dir.filePath("next.html");
    ASSERT_TRUE(WriteTestFile(first, "<html><body><p>First body</p></body></html>"));
    ASSERT_TRUE(WriteTestFile(next, "<html><body><p>Next body</p></body></html>"));
    // Two rounds show that the host recovers from a killed renderer more than once.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_TRUE(ShowAndReadText(host, first).contains("First body"));
        // The renderer's process id must be positive before it is killed with SIGKILL, so the kill
        // hits the page's own renderer.
        const qint64 renderer = host.Browser()->page()->renderProcessPid();
        ASSERT_GT(renderer, 0);
        ASSERT_EQ(::kill(static_cast<pid_t>(renderer), SIGKILL), 0);
        // After the kill the host swaps to the rich edit with the message and hides the browser.
        ASSERT_TRUE(WaitFor([&] { return host.IsRichEditVisible(); }, kBrowserWaitMs));
        EXPECT_FALSE(host.IsBrowserVisible());
        const QString message = host.RichEdit()->toPlainText();
        EXPECT_TRUE(message.contains("was killed")) << message.toStdString();
        EXPECT_TRUE(message.contains(first)) << message.toStdString();
        // The message's first block is in plain, not italic, type.
        EXPECT_FALSE(host.RichEdit()->document()->firstBlock().charFormat().fontItalic());
        SaveScreenshot(host, "preview-renderer-ended");

        // The next body brings the browser back and hides the rich edit.
        EXPECT_TRUE(ShowAndReadText(host, next).contains("Next body"));
        EXPECT_TRUE(host.IsBrowserVisible());
        EXPECT_FALSE(host.IsRichEditVisible());
        EXPECT_TRUE(WaitForInk(host));
    }
}

TEST(WebRequestBlockerTest, RemoteSchemes) {
    // Schemes compare without regard to case: "HTTP" counts as remote.
    for (const char* scheme : {"http", "https", "ws", "wss", "ftp", "HTTP"})
        EXPECT_TRUE(CWebRequestBlocker::IsRemoteScheme(scheme)) << scheme;
    // The empty scheme is not remote.
    for (const char* scheme : {"file", "data", "qrc", "blob", ""})
        EXPECT_FALSE(CWebRequestBlocker::IsRemoteScheme(scheme)) << scheme;
}

// What the blocker records does not grow with the items shown: each list keeps its newest
// addresses, and a data: address without its content.
TEST(WebRequestBlockerTest, RecordsStayBoundedWhateverTheBodiesAsk) {
    CWebRequestBlocker blocker;
    // A data address of 100000 characters, far longer than the bound on what is kept.
    const QUrl bigData("data:image/png;base64," + QString(100000, QLatin1Char('A')));
    // 500 more asks than the bound, so the oldest records must be dropped.
    const qsizetype asked = CWebRequestBlocker::kRecordedMost + 500;
    for (qsizetype i = 0; i < asked; ++i) {
        // Data addresses are allowed and remote ones refused; both go into Navigations, refused
        // ones also into RefusedNavigations.
        EXPECT_TRUE(blocker.AllowsNavigation(bigData));
        EXPECT_FALSE(
            blocker.AllowsNavigation(QUrl(QString("http://remote.example.com/%1").arg(i))));
    }
    const QList<QUrl> navigations = blocker.Navigations();
    const QList<QUrl> refused = blocker.RefusedNavigations();
    ASSERT_EQ(navigations.size(), CWebRequestBlocker::kRecordedMost);
    ASSERT_EQ(refused.size(), CWebRequestBlocker::kRecordedMost);
    // Only the newest kRecordedMost refusals stay: the last is number asked - 1 and the first is
    // number 500, since asked - kRecordedMost is 500.
    EXPECT_EQ(refused.back(), QUrl(QString("http://remote.example.com/%1").arg(asked - 1)));
    EXPECT_EQ(refused.front(), QUrl(QString("http://remote.example.com/%1")
                                        .arg(asked - CWebRequestBlocker::kRecordedMost)));
    qsizetype characters = 0;
    for (const QUrl& url : navigations) characters += url.toString().size();
    // Fewer than 100 characters per kept entry on average shows that the data addresses are stored
    // without their 100000-character content, while the front entry keeps the data scheme.
    EXPECT_LT(characters, 100 * CWebRequestBlocker::kRecordedMost);
    EXPECT_EQ(navigations.front().scheme(), "data");
}

}  // namespace
