// The scan dialogs and the about box: the version prompt's choices, the progress dialog's
// Cancel with its question and its timer, the controls the store writes, and the links.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStyle>

#include "app/dialogs/about_info_dlg.h"
#include "app/dialogs/dialog_units.h"
#include "app/dialogs/edb_version_dlg.h"
#include "app/dialogs/information_dlg.h"
#include "app/dialogs/progress_wait_dlg.h"
#include "tests/app/app_test_support.h"

namespace {

// Where a label draws its text: the pixels that change when it is painted without the text.
QRect DrawnText(QLabel* label) {
    const QString text = label->text();
    const QImage with = label->grab().toImage();
    label->setText(QString());
    const QImage without = label->grab().toImage();
    label->setText(text);
    QRect changed;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x)
            if (with.pixel(x, y) != without.pixel(x, y)) changed |= QRect(x, y, 1, 1);
    return changed;
}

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

// The store writes mailbox and folder names of the database into the texts: shown as they are,
// never read as markup (a label would lay out "<b>...</b>" as bold rich text).
TEST(ProgressWaitDlgTest, DatabaseNamesShowAsPlainText) {
    QWidget owner;
    CProgressWaitDlg dialog(&owner);
    const QString name = "<b>Inbox</b><table><tr><td>x";
    for (CStaticText* label : {dialog.NameText(), dialog.StepText(), dialog.CounterText()}) {
        label->SetText(name.toStdU16String());
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        EXPECT_GE(label->sizeHint().width(), label->fontMetrics().horizontalAdvance(name));
    }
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
    const QRect box = CDialogUnits(dialog.font()).Rect(7, 166, 282, 42);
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
        const QRect textRect = DrawnText(c.link);
        ASSERT_FALSE(textRect.isEmpty());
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
    const QRect text = DrawnText(&link);
    ASSERT_FALSE(text.isEmpty());
    ASSERT_LT(text.right() + 10, 300);
    QSignalSpy clicks(&link, &CHyperLinkEx::Clicked);
    QTest::mouseClick(&link, Qt::LeftButton, {}, QPoint(text.right() + 10, text.center().y()));
    EXPECT_EQ(clicks.size(), 1);
    EXPECT_FALSE(link.IsVisited());
    // The first and the last column of the drawn text count as over the text.
    QTest::mouseClick(&link, Qt::LeftButton, {}, QPoint(text.right(), text.center().y()));
    EXPECT_EQ(clicks.size(), 2);
    EXPECT_TRUE(link.IsVisited());
    CHyperLinkEx other("Vantorfix", &parent);
    other.setGeometry(0, 30, 300, 20);
    other.show();
    QTest::mouseClick(&other, Qt::LeftButton, {}, QPoint(text.left(), text.center().y()));
    EXPECT_TRUE(other.IsVisited());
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

// Sets the application font (the dialogs' font) to a point size while it lives; 0 keeps it.
class ScopedFontSize {
  public:
    explicit ScopedFontSize(int points) : saved_(QApplication::font()) {
        if (points <= 0) return;
        QFont font = saved_;
        font.setPointSize(points);
        QApplication::setFont(font);
    }
    ~ScopedFontSize() { QApplication::setFont(saved_); }

  private:
    QFont saved_;
};

// Where a text control draws its text, in the coordinates of its dialog (clipped to the
// control); an empty rectangle for controls without text.
QRect DrawnTextArea(QWidget* control) {
    QRect area;
    if (auto* label = qobject_cast<QLabel*>(control)) {
        if (label->text().isEmpty()) return {};
        const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
        area = label->fontMetrics()
                   .boundingRect(label->contentsRect(), flags, label->text())
                   .intersected(label->contentsRect());
    } else if (qobject_cast<QRadioButton*>(control) || qobject_cast<QPushButton*>(control)) {
        area = control->rect();
    }
    return area.isEmpty() ? QRect() : area.translated(control->pos());
}

// Every text of the dialogs is shown whole at every font size, also at a scale factor of 2 (the
// suite runs once more with QT_SCALE_FACTOR=2): one-line texts and radio buttons are wide and
// high enough, word-wrapped texts have room for all their lines, multi-line texts for their
// first paragraph, no two texts overlap, and every text lies inside its dialog, which grows
// with its font.
TEST(DialogLayoutTest, TextsFitAtEveryFontSize) {
    ClearAllSettings();
    QSize smallest[4];
    for (const int points : {0, 9, 10, 11, 12}) {
        ScopedFontSize size(points);
        QWidget owner;
        CProgressWaitDlg progress(&owner);
        CEdbVersionDlg version;
        CInformationDlg information;
        CAboutInfoDlg about;
        const QDialog* dialogs[] = {&progress, &version, &information, &about};
        for (int i = 0; i < 4; ++i) {
            const QDialog* dialog = dialogs[i];
            SCOPED_TRACE(dialog->windowTitle().toStdString() + " at " + std::to_string(points) +
                         " pt");
            if (points == 9) smallest[i] = dialog->size();
            if (points == 12) {
                EXPECT_GT(dialog->width(), smallest[i].width());
                EXPECT_GT(dialog->height(), smallest[i].height());
            }
            for (QLabel* label : dialog->findChildren<QLabel*>()) {
                if (label->text().isEmpty()) continue;
                const std::string text = label->text().toStdString();
                const QFontMetrics metrics(label->font());
                const QRect inside = label->contentsRect();
                if (label->wordWrap()) {
                    EXPECT_LE(label->heightForWidth(label->width()), label->height()) << text;
                    continue;
                }
                // Lines after the first empty line are left below the control on purpose.
                const QStringList paragraph = label->text().split("\n\n").front().split('\n');
                EXPECT_LE(metrics.lineSpacing() * (paragraph.size() - 1) + metrics.height(),
                          inside.height())
                    << text;
                for (const QString& line : label->text().split('\n'))
                    EXPECT_LE(metrics.horizontalAdvance(line), inside.width()) << text;
            }
            for (QRadioButton* radio : dialog->findChildren<QRadioButton*>()) {
                EXPECT_LE(radio->sizeHint().width(), radio->width()) << radio->text().toStdString();
                // Its text and its indicator are drawn whole (the size hint adds the focus
                // frame's margins).
                EXPECT_LE(radio->fontMetrics().height(), radio->height());
                EXPECT_LE(radio->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorHeight, nullptr,
                                                      radio),
                          radio->height());
            }
            for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
                EXPECT_LT(button->fontMetrics().horizontalAdvance(button->text()), button->width());
                EXPECT_LE(button->fontMetrics().height(), button->height());
            }
            QList<QPair<QString, QRect>> texts;
            for (QWidget* control : dialog->findChildren<QWidget*>()) {
                const QRect area = DrawnTextArea(control);
                if (area.isEmpty()) continue;
                const QString name = control->property("text").toString();
                EXPECT_TRUE(dialog->rect().contains(area)) << name.toStdString();
                for (const auto& [otherName, otherArea] : texts)
                    EXPECT_FALSE(area.intersects(otherArea))
                        << name.toStdString() << " | " << otherName.toStdString();
                texts.append({name, area});
            }
        }
    }
}

// Dialog units follow the font: a quarter of the average width of the letters and an eighth of
// the height, each edge of a rectangle rounded on its own.
TEST(DialogLayoutTest, DialogUnitsComeFromTheFontsMetrics) {
    for (const int points : {8, 9, 10, 11, 12, 20}) {
        QFont font = QApplication::font();
        font.setPointSize(points);
        const QFontMetrics metrics(font);
        const CDialogUnits units(font);
        const int letters =
            metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
        // The average is rounded, not cut.
        EXPECT_LE(std::abs(units.BaseX() * 52 - letters), 26) << points;
        EXPECT_EQ(units.BaseY(), metrics.height()) << points;
        EXPECT_EQ(units.X(4), units.BaseX());
        EXPECT_EQ(units.Y(8), units.BaseY());
        const QRect rect = units.Rect(7, 15, 50, 14);
        EXPECT_EQ(rect.left(), units.X(7));
        EXPECT_EQ(rect.right() + 1, units.X(57));
        EXPECT_EQ(rect.bottom() + 1, units.Y(29));
    }
    // The classic dialog font's 6 x 13 pixels: 7 units make 10.5 pixels, rounded up.
    QFont font = QApplication::font();
    font.setPixelSize(13);
    const CDialogUnits units(font);
    if (units.BaseX() == 6 && units.BaseY() == 13) {
        EXPECT_EQ(units.X(7), 11);
        EXPECT_EQ(units.Y(14), 23);
        EXPECT_EQ(units.Rect(7, 15, 50, 14), QRect(11, 24, 75, 23));
    }
}

}  // namespace
