// The item preview: the layout figures by item type, with and without attachments, the frame
// colours, the attachment list's order and ".msg" rule, which body control is visible after
// each display call, the browser made ahead of the first body, and the keys and clicks the body
// never sees.
#include "app/preview/preview_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <stdexcept>

#include "tests/app/app_test_support.h"
#include "tests/app/browser_test_support.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 500;

class PreviewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        view.resize(kWidth, kHeight);
        view.show();
        QCoreApplication::processEvents();
    }
    CTesselMailPreviewView view;
};

TEST_F(PreviewTest, LayoutFiguresByItemType) {
    struct Case {
        int type;
        bool details;
        QColor frame;
    };
    const Case cases[] = {
        {6, true, QColor(0, 128, 0)},       {7, true, QColor(255, 85, 85)},
        {8, true, QColor(80, 80, 255)},     {9, true, QColor(255, 191, 128)},
        {11, true, QColor(133, 133, 133)},  {10, false, QColor(255, 255, 128)},
        {0, false, QColor(133, 133, 133)},  {5, false, QColor(133, 133, 133)},
        {-1, false, QColor(133, 133, 133)}, {42, false, QColor(133, 133, 133)},
    };
    const int d = 7;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        view.SetHeader(u"From", u"Subject", c.type);
        EXPECT_EQ(CTesselMailPreviewView::FrameColor(c.type), c.frame);
        const int f = c.details ? d + kWidth / 2 : 2 * d;

        // Without attachments: body at y 130, details at y 110, separator at 95.
        EXPECT_EQ(view.GetHostDialog()->geometry(),
                  QRect(f, 130, kWidth - 2 * d - f, kHeight - 7 * d - 95));
        EXPECT_EQ(view.DetailsEdit()->geometry(),
                  QRect(2 * d, 110, f - 2 * d, kHeight - 7 * d - 75));
        EXPECT_EQ(view.AttachmentList()->geometry().size(), QSize(0, 0));
        EXPECT_EQ(view.SeparatorY(), 95);
        EXPECT_FALSE(view.IsAttachmentsLabelShown());

        // With attachments: body and details at y 131, the list at (114, 75), separator 115.
        view.FillAttachmentList({u"a.txt"});
        EXPECT_EQ(view.GetHostDialog()->geometry(),
                  QRect(f, 131, kWidth - 2 * d - f, kHeight - 5 * d - 110));
        EXPECT_EQ(view.DetailsEdit()->geometry(),
                  QRect(2 * d, 131, f - 2 * d, kHeight - 5 * d - 110));
        EXPECT_EQ(view.AttachmentList()->geometry(), QRect(114, 75, kWidth - 4 * d - 100, 35));
        EXPECT_EQ(view.SeparatorY(), 115);
        EXPECT_TRUE(view.IsAttachmentsLabelShown());
    }
}

// The pixels that differ between two pictures inside some rows.
QRect ChangedPixels(const QImage& a, const QImage& b, int top, int bottom) {
    QRect changed;
    for (int y = top; y <= bottom; ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) changed |= QRect(x, y, 1, 1);
    return changed;
}

// The view's own drawing on white, without its child widgets on top of it.
QImage PaintHeader(QWidget& view) {
    QImage image(view.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    view.render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    return image;
}

TEST_F(PreviewTest, AttachmentListStartsRightOfTheDrawnLabelAtEveryFontSize) {
    const int d = 7;
    for (const int points : {0, 9, 10, 11, 12, 14}) {
        SCOPED_TRACE(points);
        QFont font = QApplication::font();
        if (points) font.setPointSize(points);
        view.setFont(font);
        view.SetHeader(u"Ann", u"Subject", 0);
        const QImage without = PaintHeader(view);
        view.FillAttachmentList({u"a.txt"});
        const QImage with = PaintHeader(view);
        // "Attachments:" is drawn from y 76; the separators at 95 and 115 stay out.
        const QRect label = ChangedPixels(with, without, 76, 94);
        ASSERT_FALSE(label.isEmpty());
        EXPECT_LE(std::abs(label.left() - 3 * d), 2);  // the label, not some other text
        const QRect list = view.AttachmentList()->geometry();
        EXPECT_GT(list.left(), label.right());
        EXPECT_GE(list.left(), 114);  // never left of its place at small fonts
        EXPECT_EQ(list.right(), kWidth - 2 * d - 1);
        EXPECT_EQ(list.top(), 75);
    }
    view.setFont(QApplication::font());
}

TEST_F(PreviewTest, RecipientsStartRightOfTheDrawnToLabelAtEveryFontSize) {
    const int d = 7;
    // The rows of the "To:" line, above the separator at 95.
    const int top = 3 * d + 39;
    const int bottom = 94;
    for (const int points : {0, 9, 10, 11, 12, 14, 16, 20}) {
        SCOPED_TRACE(points);
        QFont font = QApplication::font();
        if (points) font.setPointSize(points);
        view.setFont(font);
        // No sender or subject, so that the label is the only text on its rows.
        view.SetHeader(u"", u"", 0);
        view.SetToText(u"");
        const QImage labelOnly = PaintHeader(view);
        view.SetToText(u"Bob");
        const QImage withText = PaintHeader(view);
        // The label alone against a white panel: its drawn pixels are the dark ones.
        QRect label;
        for (int y = top; y <= bottom; ++y)
            for (int x = 2 * d; x < kWidth / 2; ++x)
                if (qGray(labelOnly.pixel(x, y)) < 200) label |= QRect(x, y, 1, 1);
        ASSERT_FALSE(label.isEmpty());
        EXPECT_LE(std::abs(label.left() - 3 * d), 2);
        const QRect text = ChangedPixels(withText, labelOnly, top, bottom);
        ASSERT_FALSE(text.isEmpty());
        EXPECT_GT(text.left(), label.right() + 1);
        EXPECT_GE(text.left(), 3 * d + 30);  // never left of its place at small fonts
    }
    view.setFont(QApplication::font());
}

TEST_F(PreviewTest, HeaderIsDrawnInTheFrameColourOnAWhitePanel) {
    view.SetHeader(u"Ann", u"Subject", 8);
    const QImage image = view.grab().toImage();
    EXPECT_EQ(image.pixelColor(3, 200), QColor(80, 80, 255));
    EXPECT_EQ(image.pixelColor(kWidth - 3, 3), QColor(80, 80, 255));
    // The panel's outline runs from (d, d) to (W - d - 1, H - d - 1); the bands keep the rest.
    EXPECT_EQ(image.pixelColor(7, 200), QColor(0, 0, 0));
    EXPECT_EQ(image.pixelColor(200, 7), QColor(0, 0, 0));
    EXPECT_EQ(image.pixelColor(kWidth - 8, 200), QColor(0, 0, 0));
    EXPECT_EQ(image.pixelColor(200, kHeight - 8), QColor(0, 0, 0));
    EXPECT_EQ(image.pixelColor(kWidth - 7, 200), QColor(80, 80, 255));
    EXPECT_EQ(image.pixelColor(200, kHeight - 7), QColor(80, 80, 255));
    // The separator from x = 2d up to, not including, W - 2d.
    EXPECT_EQ(image.pixelColor(14, 95), QColor(192, 192, 192));
    EXPECT_EQ(image.pixelColor(kWidth - 15, 95), QColor(192, 192, 192));
    EXPECT_EQ(image.pixelColor(kWidth - 14, 95), QColor(255, 255, 255));
    EXPECT_EQ(image.pixelColor(kWidth / 2, 100), QColor(255, 255, 255));
}

TEST_F(PreviewTest, AttachmentNamesInReverseOrderWithMsgForNamesWithoutDot) {
    view.FillAttachmentList({u"a", u"report.pdf", u"c.d.e", u".profile", u"Forwarded mail"});
    QStringList shown;
    for (int i = 0; i < view.AttachmentList()->count(); ++i)
        shown << view.AttachmentList()->item(i)->text();
    EXPECT_EQ(shown,
              QStringList({"Forwarded mail.msg", ".profile", "c.d.e", "report.pdf", "a.msg"}));
    for (int i = 0; i < view.AttachmentList()->count(); ++i)
        EXPECT_FALSE(view.AttachmentList()->item(i)->icon().isNull());
    EXPECT_TRUE(view.IsAttachmentListShown());

    // A new header hides the list and the label but keeps the names.
    view.SetHeader(u"", u"", -1);
    EXPECT_FALSE(view.IsAttachmentListShown());
    EXPECT_FALSE(view.IsAttachmentsLabelShown());
    EXPECT_EQ(view.AttachmentList()->count(), 5);
    EXPECT_EQ(view.AttachmentList()->geometry().size(), QSize(0, 0));

    // An empty array empties the list and lays out without it.
    view.FillAttachmentList({});
    EXPECT_EQ(view.AttachmentList()->count(), 0);
    EXPECT_FALSE(view.IsAttachmentListShown());
}

// The note of what an item's files left out leads the attachment list, as plain text that cannot
// be selected, shown also for an item without attachments; the next list drops it.
TEST_F(PreviewTest, LeftOutNoteLeadsTheAttachmentList) {
    const std::u16string note = u"Not written: the attachment \"<b>x</b>.bin\" (2 GiB).";
    for (const std::vector<std::u16string>& names :
         {std::vector<std::u16string>{}, std::vector<std::u16string>{u"x.bin", u"y.txt"}}) {
        view.FillAttachmentList(names);
        view.SetLeftOutNote(note);
        ASSERT_EQ(view.AttachmentList()->count(), static_cast<int>(names.size()) + 1);
        const QListWidgetItem* first = view.AttachmentList()->item(0);
        EXPECT_EQ(first->text(), QString::fromStdU16String(note));
        EXPECT_FALSE(first->flags() & Qt::ItemIsSelectable);
        EXPECT_EQ(view.LeftOutNote(), QString::fromStdU16String(note));
        EXPECT_TRUE(view.IsAttachmentListShown());
    }
    view.FillAttachmentList({u"z.txt"});
    EXPECT_EQ(view.AttachmentList()->count(), 1);
    EXPECT_EQ(view.LeftOutNote(), "");
    // An empty note adds nothing.
    view.SetLeftOutNote(u"");
    EXPECT_EQ(view.AttachmentList()->count(), 1);
}

TEST_F(PreviewTest, HeaderTextsStartAsTheirLabelsAndFollowTheSetters) {
    EXPECT_EQ(view.FromText(), "From");
    EXPECT_EQ(view.ToText(), "To");
    EXPECT_EQ(view.DateText(), "Date");
    EXPECT_EQ(view.SubjectText(), "");
    view.SetToText(u"Bob; Cid");
    view.SetDateText(u"Mon 01/02/2006 10:00 AM");
    view.SetItemDetailsText(u"Start: today\nEnd: tomorrow");
    EXPECT_EQ(view.ToText(), "Bob; Cid");
    EXPECT_EQ(view.DateText(), "Mon 01/02/2006 10:00 AM");
    EXPECT_EQ(view.DetailsEdit()->toPlainText(), "Start: today\nEnd: tomorrow");
    EXPECT_TRUE(view.DetailsEdit()->isReadOnly());
}

TEST_F(PreviewTest, EachDisplayCallShowsOneBodyControl) {
    CPreviewHostDlg* host = view.GetHostDialog();
    FreshFolder dir;
    const QString text = PathIn(dir, "body.txt");
    ASSERT_TRUE(WriteTestFile(text, "plain body\r\n"));
    const QString rtf = PathIn(dir, "rrrtf.rtf");
    ASSERT_TRUE(WriteTestFile(rtf, "{\\rtf1\\ansi Hello {\\b bold} world\\par}"));

    EXPECT_TRUE(host->IsRichEditVisible());
    EXPECT_FALSE(host->IsBrowserVisible());

    host->ShowPlainText(u"Please wait while current process finish");
    EXPECT_TRUE(host->IsRichEditVisible());
    EXPECT_FALSE(host->IsBrowserVisible());
    EXPECT_EQ(host->RichEdit()->toPlainText(), "Please wait while current process finish");

    host->NavigateContentBrowser(text.toStdString());
    EXPECT_TRUE(host->IsBrowserVisible());
    EXPECT_FALSE(host->IsRichEditVisible());
    EXPECT_EQ(host->Browser()->geometry(), host->rect());

    host->ShowRtfFile(rtf.toStdString());
    EXPECT_TRUE(host->IsRichEditVisible());
    EXPECT_FALSE(host->IsBrowserVisible());
    EXPECT_EQ(host->RtfBuffer().size(), QFile(rtf).size());
    EXPECT_EQ(host->RichEdit()->toPlainText().trimmed(), "Hello bold world");

    host->NavigateContentBrowser(text.toStdString());
    EXPECT_TRUE(host->IsBrowserVisible());
    host->ShowPlainText(u"");
    EXPECT_FALSE(host->IsBrowserVisible());
    EXPECT_EQ(host->RichEdit()->toPlainText(), "");

    // An RTF file that cannot be opened: the rich edit is shown, the failure reaches the caller.
    host->NavigateContentBrowser(text.toStdString());
    EXPECT_THROW(host->ShowRtfFile(PathIn(dir, "missing.rtf").toStdString()), std::runtime_error);
    EXPECT_TRUE(host->IsRichEditVisible());
    EXPECT_FALSE(host->IsBrowserVisible());
}

// Made ahead of the first body, the browser waits hidden; then it shows bodies of every kind, read
// through the preview's scheme or, for an archive, from its file, in the one renderer process it
// started: no body waits for a process to start.
TEST_F(PreviewTest, PreparedBrowserWaitsHiddenAndShowsEveryBodyInItsFirstRendererProcess) {
    CPreviewHostDlg& host = *view.GetHostDialog();
    bool warmed = false;
    QObject::connect(&host, &CPreviewHostDlg::BrowserLoadFinished, [&](bool) { warmed = true; });
    host.PrepareBrowser();
    QWebEngineView* browser = host.Browser();
    ASSERT_NE(browser, nullptr);
    QWebEnginePage* page = browser->page();
    ASSERT_TRUE(WaitFor([&] { return warmed; }, kBrowserWaitMs));
    EXPECT_TRUE(browser->isHidden());
    EXPECT_TRUE(host.IsRichEditVisible());
    const qint64 renderer = page->renderProcessPid();
    EXPECT_GT(renderer, 0);

    FreshFolder dir;
    const struct {
        const char* name;
        QByteArray content;
        const char* shown;
    } bodies[] = {
        {"first.txt", "First text body\r\n", "First text body"},
        {"second.html", "<html><body><p>Second, an HTML body</p></body></html>",
         "Second, an HTML body"},
        {"third.mht",
         "MIME-Version: 1.0\r\n"
         "Content-Type: multipart/related; boundary=\"b\"; type=\"text/html\"\r\n\r\n"
         "--b\r\nContent-Type: text/html; charset=\"utf-8\"\r\n"
         "Content-Location: file:///message.htm\r\n\r\n"
         "<html><body><p>Third, an archive</p></body></html>\r\n--b--\r\n",
         "Third, an archive"},
        {"fourth.txt", "Fourth, text again\r\n", "Fourth, text again"},
    };
    for (const auto& body : bodies) {
        SCOPED_TRACE(body.name);
        const QString path = PathIn(dir, body.name);
        ASSERT_TRUE(WriteTestFile(path, body.content));
        const QString text = ShowAndReadText(host, path);
        EXPECT_TRUE(text.contains(body.shown)) << text.toStdString();
        EXPECT_EQ(host.Browser(), browser);
        EXPECT_EQ(browser->page(), page);
        EXPECT_TRUE(host.IsBrowserVisible());
        EXPECT_EQ(page->renderProcessPid(), renderer);
    }
}

TEST_F(PreviewTest, EnterEscapeBackspaceAndDoubleClicksNeverReachTheBody) {
    QTextEdit* edit = view.GetHostDialog()->RichEdit();
    edit->setReadOnly(false);  // so that keys that got through would change the text
    edit->setPlainText("abc");
    edit->setFocus();
    edit->moveCursor(QTextCursor::End);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClick(edit, Qt::Key_Escape);
    QTest::keyClick(edit, Qt::Key_D);
    EXPECT_EQ(edit->toPlainText(), "abcd");

    // A double click would select a word.
    edit->moveCursor(QTextCursor::Start);
    QTest::mouseDClick(edit->viewport(), Qt::LeftButton, {},
                       edit->cursorRect(edit->textCursor()).center() + QPoint(3, 0));
    EXPECT_FALSE(edit->textCursor().hasSelection());
}

}  // namespace
