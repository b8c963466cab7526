// The scan dialogs and the about box: the version prompt's choices, the progress dialog's
// Cancel with its question and its timer, the controls the store writes, and the links.
#include <gtest/gtest.h>

#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStyle>

#include "app/about_info_dlg.h"
#include "app/dialog_units.h"
#include "app/edb_version_dlg.h"
#include "app/information_dlg.h"
#include "app/progress_wait_dlg.h"
#include "tests/app/app_test_support.h"

namespace {

TEST(EdbVersionDlgTest, ChoicesAndCancel) {
    struct Case {
        int pick;  // 0: leave the first choice
        int choice;
    };
    for (const Case& c : {Case{0, 1}, Case{2, 2}, Case{3, 3}, Case{1, 1}}) {
        CEdbVersionDlg dialog;
        EXPECT_EQ(dialog.windowTitle(), "Select EDB File Version");
        EXPECT_TRUE(dialog.Option(1)->isChecked());
        EXPECT_FALSE(dialog.Option(2)->isChecked());
        if (c.pick) dialog.Option(c.pick)->setChecked(true);
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.Choice(), c.choice) << c.pick;
    }
    CEdbVersionDlg cancelled;
    cancelled.reject();
    EXPECT_EQ(cancelled.result(), QDialog::Rejected);
    EXPECT_EQ(cancelled.Option(2)->text(), "Exchange Server 2007 ");
    EXPECT_EQ(cancelled.Option(3)->text(), "Exchange Server 2010 or upper version");
}

TEST(ProgressWaitDlgTest, CancelAsksAndSendsTheStopRequestOnYesOnly) {
    QWidget owner;
    CProgressWaitDlg dialog(&owner);
    QSignalSpy stops(&dialog, &CProgressWaitDlg::StopRequested);
    dialog.shownFlag = true;
    dialog.show();

    ScopedMessageBoxes boxes;
    boxes.answers = {QMessageBox::No, QMessageBox::Yes, QMessageBox::Yes};
    dialog.CancelButton()->click();
    EXPECT_EQ(stops.size(), 0);
    EXPECT_TRUE(dialog.isVisible());
    dialog.CancelButton()->click();
    dialog.close();  // the close box asks the same
    EXPECT_EQ(stops.size(), 2);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(boxes.texts, QStringList(3, "Do you really want to stop current process?"));
    // Escape and Enter do nothing.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QTest::keyClick(&dialog, Qt::Key_Return);
    EXPECT_EQ(boxes.texts.size(), 3);
    EXPECT_EQ(stops.size(), 2);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(boxes.offered[0], QMessageBox::Yes | QMessageBox::No);
}

TEST(ProgressWaitDlgTest, ControlsTimerAndShownFlag) {
    QWidget owner;
    CProgressWaitDlg dialog(&owner);
    EXPECT_EQ(dialog.windowTitle(), "Please wait while current process finishes...");
    EXPECT_EQ(dialog.StepText()->text(), "Static");
    EXPECT_TRUE(dialog.IsTimerRunning());
    EXPECT_TRUE(dialog.Animation()->IsPlaying());

    ITextControl* step = dialog.StepText();
    ITextControl* name = dialog.NameText();
    ITextControl* counter = dialog.CounterText();
    IProgressBar* bar = dialog.ProgressBar();
    step->SetText(u"Reading catalog");
    name->SetText(u"Mailbox - Ann");
    counter->SetText(u"");
    bar->SetPosition(40);
    EXPECT_EQ(dialog.StepText()->text(), "Reading catalog");
    EXPECT_EQ(dialog.NameText()->text(), "Mailbox - Ann");
    EXPECT_EQ(dialog.CounterText()->text(), "");
    EXPECT_EQ(dialog.ProgressBar()->value(), 40);
    EXPECT_EQ(dialog.ProgressBar()->maximum(), 100);

    // The timer keeps the dialog hidden while its flag is off, whatever showed it.
    dialog.shownFlag = true;
    dialog.show();
    dialog.OnTimer();
    EXPECT_TRUE(dialog.isVisible());
    dialog.shownFlag = false;
    dialog.OnTimer();
    EXPECT_FALSE(dialog.isVisible());
}

TEST(AboutInfoDlgTest, TextsAndLinksOpenTheirTargetsOnce) {
    ClearAllSettings();
    ScopedUrlRecorder urls;
    CAboutInfoDlg dialog;
    dialog.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog.windowTitle(), "About Vantorview - Version 11.05.01");
    const QStringList lines = dialog.VersionText()->text().split('\n');
    ASSERT_EQ(lines.size(), 9);
    EXPECT_EQ(lines[0], "Vantorview ");
    EXPECT_EQ(lines[1], " Version 11.05.01");
    EXPECT_TRUE(lines[2].contains("2011"));
    EXPECT_TRUE(lines[3].isEmpty() && lines[4].isEmpty() && lines[5].isEmpty());
    EXPECT_EQ(dialog.ProductLink()->text(), "Vantorfix");

    // The box around the notice is a white frame on the light blue background.
    const QImage image = dialog.grab().toImage();
    const QRect box = DluRect(7, 166, 282, 42);
    EXPECT_EQ(image.pixelColor(box.left(), box.center().y()), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(box.center().x(), box.top()), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(box.left() - 2, box.center().y()), QColor(213, 228, 242));

    const LinkTargets links = ReadLinkTargets();
    struct Case {
        CHyperLinkEx* link;
        QUrl target;
    };
    const Case cases[] = {{dialog.WebLink(), QUrl(links.webSite)},
                          {dialog.SalesLink(), QUrl("mailto:" + links.salesMail)},
                          {dialog.SupportLink(), QUrl("mailto:" + links.supportMail)},
                          {dialog.ProductLink(), QUrl(links.productPage)}};
    for (const Case& c : cases) {
        urls.urls.clear();
        EXPECT_FALSE(c.link->IsVisited());
        const QRect textRect =
            c.link->style()->itemTextRect(c.link->fontMetrics(), c.link->contentsRect(),
                                          c.link->alignment(), true, c.link->text());
        QTest::mouseClick(c.link, Qt::LeftButton, {}, textRect.center());
        ASSERT_EQ(urls.urls.size(), 1) << c.target.toString().toStdString();
        EXPECT_EQ(urls.urls[0], c.target);
        EXPECT_TRUE(c.link->IsVisited());
    }
}

TEST(AboutInfoDlgTest, LinkTargetsComeFromTheSettings) {
    ClearAllSettings();
    OpenAppSettings()->setValue("Links/WebSite", "https://vantor.example.org/");
    ScopedUrlRecorder urls;
    {
        CAboutInfoDlg dialog;
        dialog.OnWebLink();
    }
    ClearAllSettings();
    ASSERT_EQ(urls.urls.size(), 1);
    EXPECT_EQ(urls.urls[0], QUrl("https://vantor.example.org/"));
}

TEST(HyperLinkTest, ClickBesideTheTextOpensButDoesNotMarkVisited) {
    QWidget parent;
    CHyperLinkEx link("Vantorfix", &parent);
    link.setGeometry(0, 0, 300, 20);
    link.SetTarget("Vantorfix");
    parent.show();
    EXPECT_EQ(link.toolTip(), "Vantorfix");
    QSignalSpy clicks(&link, &CHyperLinkEx::Clicked);
    QTest::mouseClick(&link, Qt::LeftButton, {}, QPoint(290, 10));
    EXPECT_EQ(clicks.size(), 1);
    EXPECT_FALSE(link.IsVisited());
    QTest::mouseClick(&link, Qt::LeftButton, {}, QPoint(5, 10));
    EXPECT_EQ(clicks.size(), 2);
    EXPECT_TRUE(link.IsVisited());
}

TEST(InformationDlgTest, LightBlueNoticeWithTheProductLink) {
    ClearAllSettings();
    ScopedUrlRecorder urls;
    CInformationDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), "Information");
    EXPECT_EQ(dialog.palette().color(QPalette::Window), QColor(213, 228, 242));
    EXPECT_TRUE(dialog.MainText()->font().bold());
    EXPECT_EQ(dialog.ProductLink()->text(), ReadLinkTargets().productName);
    emit dialog.ProductLink()->Clicked();
    ASSERT_EQ(urls.urls.size(), 1);
    EXPECT_EQ(urls.urls[0], QUrl(ReadLinkTargets().productPage));
    EXPECT_EQ(dialog.result(), 0);  // still open
}

// Texts of one line are shown whole: every non-wrapping text and every radio button of the
// dialogs is wide enough for its text in the font the dialogs are drawn in.
TEST(DialogLayoutTest, OneLineTextsFitTheirControls) {
    QWidget owner;
    CProgressWaitDlg progress(&owner);
    CEdbVersionDlg version;
    CInformationDlg information;
    CAboutInfoDlg about;
    for (QDialog* dialog :
         std::initializer_list<QDialog*>{&progress, &version, &information, &about}) {
        SCOPED_TRACE(dialog->windowTitle().toStdString());
        for (QLabel* label : dialog->findChildren<QLabel*>()) {
            if (label->wordWrap() || label->text().isEmpty()) continue;
            const QFontMetrics metrics(label->font());
            for (const QString& line : label->text().split('\n')) {
                EXPECT_LE(metrics.horizontalAdvance(line), label->contentsRect().width())
                    << line.toStdString();
            }
        }
        for (QRadioButton* radio : dialog->findChildren<QRadioButton*>())
            EXPECT_LE(radio->sizeHint().width(), radio->width()) << radio->text().toStdString();
    }
}

}  // namespace
