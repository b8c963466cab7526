// The content browser shows text, HTML and MIME files without running scripts and without any
// request leaving the machine.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "app/preview_host_dlg.h"
#include "app/web_request_blocker.h"
#include "tests/app/app_test_support.h"
#include "tests/app/browser_test_support.h"

namespace {

class WebViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        host.resize(600, 400);
        host.show();
    }
    QTemporaryDir dir;
    CPreviewHostDlg host;
};

TEST_F(WebViewTest, HtmlBodyRunsNoScriptAndFetchesNothing) {
    const QString path = dir.filePath("body.html");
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
    for (const QUrl& url : blocker->AllowedUrls())
        EXPECT_FALSE(CWebRequestBlocker::IsRemoteScheme(url.scheme()))
            << url.toString().toStdString();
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
    ShowAndReadText(host, dir.filePath("first.html"));  // makes the browser
    host.Browser()->page()->settings()->setAttribute(
        QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    const QString text = ShowAndReadText(host, path);
    EXPECT_TRUE(text.contains("Local text"));
    CWebRequestBlocker* blocker = host.RequestBlocker();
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
    ASSERT_TRUE(WriteTestFile(path, "Plain <b>text</b> body\r\nsecond line\r\n"));
    const QString text = ShowAndReadText(host, path);
    EXPECT_TRUE(text.contains("Plain <b>text</b> body")) << text.toStdString();
    EXPECT_TRUE(text.contains("second line"));
}

TEST(WebRequestBlockerTest, RemoteSchemes) {
    for (const char* scheme : {"http", "https", "ws", "wss", "ftp", "HTTP"})
        EXPECT_TRUE(CWebRequestBlocker::IsRemoteScheme(scheme)) << scheme;
    for (const char* scheme : {"file", "data", "qrc", "blob", ""})
        EXPECT_FALSE(CWebRequestBlocker::IsRemoteScheme(scheme)) << scheme;
}

// What the blocker records does not grow with the items shown: each list keeps its newest
// addresses, and a data: address without its content.
TEST(WebRequestBlockerTest, RecordsStayBoundedWhateverTheBodiesAsk) {
    CWebRequestBlocker blocker;
    const QUrl bigData("data:image/png;base64," + QString(100000, QLatin1Char('A')));
    const qsizetype asked = CWebRequestBlocker::kRecordedMost + 500;
    for (qsizetype i = 0; i < asked; ++i) {
        EXPECT_TRUE(blocker.AllowsNavigation(bigData));
        EXPECT_FALSE(
            blocker.AllowsNavigation(QUrl(QString("http://remote.example.com/%1").arg(i))));
    }
    const QList<QUrl> navigations = blocker.Navigations();
    const QList<QUrl> refused = blocker.RefusedNavigations();
    ASSERT_EQ(navigations.size(), CWebRequestBlocker::kRecordedMost);
    ASSERT_EQ(refused.size(), CWebRequestBlocker::kRecordedMost);
    EXPECT_EQ(refused.back(), QUrl(QString("http://remote.example.com/%1").arg(asked - 1)));
    EXPECT_EQ(refused.front(), QUrl(QString("http://remote.example.com/%1")
                                        .arg(asked - CWebRequestBlocker::kRecordedMost)));
    qsizetype characters = 0;
    for (const QUrl& url : navigations) characters += url.toString().size();
    EXPECT_LT(characters, 100 * CWebRequestBlocker::kRecordedMost);
    EXPECT_EQ(navigations.front().scheme(), "data");
}

}  // namespace
