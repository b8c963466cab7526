// Pictures of the window for whoever changes its look, written into the build folder's
// "screenshots": the main window with a database's tree, a folder's list with the calendar, and
// the preview of each item type. The panes are filled through the interfaces the store drives.
#include <gtest/gtest.h>

#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QWebEngineView>
#include <functional>

#include "app/dialogs/about_info_dlg.h"
#include "app/dialogs/edb_version_dlg.h"
#include "app/dialogs/information_dlg.h"
#include "app/image_lists.h"
#include "app/main_frame.h"
#include "tests/app/app_test_support.h"
#include "tests/app/browser_test_support.h"
#include "tests/support/test_data.h"

namespace {

CivilTime At(int day, int hour, int minute = 0) {
    CivilTime time;
    time.year = 2008;
    time.month = 3;
    time.day = day;
    time.hour = hour;
    time.minute = minute;
    return time;
}

GridRow Row(int type, const char16_t* from, const char16_t* subject, const char16_t* date,
            int64_t key, bool attachment, bool deleted = false) {
    GridRow row;
    row.cells.resize(kGridColumnCount);
    for (GridCell& cell : row.cells) cell.textColor = deleted ? kTextColorRed : kTextColorBlack;
    row.cells[kGridType].image = type;
    if (attachment) row.cells[kGridAttachment].image = 5;
    row.cells[kGridFrom].text = from;
    row.cells[kGridSubject].text = subject;
    row.cells[kGridKey].hasValue = true;
    row.cells[kGridKey].value = key;
    row.cells[kGridDate].text = date;
    row.cells[kGridStatus].text = deleted ? u"Deleted" : u"Read";
    return row;
}

void FillTree(ITreeControl* tree) {
    const TreeItem root = tree->InsertItem(u"/srv/exchange/priv1.edb", 9, kTreeRoot);
    const TreeItem ann = tree->InsertItem(u"Mailbox - Ann Lee", 12, root);
    const TreeItem bob = tree->InsertItem(u"Mailbox - Bob Kerr", 12, root);
    const struct {
        const char16_t* name;
        int image;
    } folders[] = {{u"Inbox", 3},      {u"Calendar", 1}, {u"Contacts", 11}, {u"Deleted Items", 0},
                   {u"Drafts", 2},     {u"Journal", 4},  {u"Notes", 5},     {u"Outbox", 7},
                   {u"Sent Items", 6}, {u"Tasks", 8},    {u"Projects", 10}};
    for (const auto& folder : folders) tree->InsertItem(folder.name, folder.image, ann);
    tree->InsertItem(u"Inbox", 3, bob);
    tree->Expand(root);
    tree->Expand(ann);
}

// Saves the picture of a widget into the screenshots folder, to be looked at ("name@2x.png" on a
// screen scaled by 2), and returns it for the checks of what it shows.
QImage Shoot(QWidget* widget, const QString& name) {
    const QPixmap picture = widget->grab();
    const QString file = picture.devicePixelRatio() > 1
                             ? QString(name).replace(".png", QStringLiteral("@2x.png"))
                             : name;
    EXPECT_TRUE(picture.save(ScreenshotDir() + "/" + file)) << file.toStdString();
    return picture.toImage();
}

// The colour of a picture at a position in the widget's own (logical) coordinates.
QColor At(const QImage& picture, QPoint logical) {
    return picture.pixelColor((QPointF(logical) * picture.devicePixelRatio()).toPoint());
}

// How many pixels inside a logical rectangle of the picture satisfy a condition.
int Count(const QImage& picture, const QRect& logical, const std::function<bool(QColor)>& test) {
    const qreal ratio = picture.devicePixelRatio();
    const QRect pixels = QRect((QPointF(logical.topLeft()) * ratio).toPoint(),
                               (QSizeF(logical.size()) * ratio).toSize())
                             .intersected(picture.rect());
    int count = 0;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x)
            if (test(picture.pixelColor(x, y))) ++count;
    return count;
}

bool IsDark(QColor c) {
    return c.red() < 100 && c.green() < 100 && c.blue() < 100;
}

// Styles shade their highlights: a colour near the palette's counts.
bool Near(QColor c, QColor target) {
    return std::abs(c.red() - target.red()) <= 40 && std::abs(c.green() - target.green()) <= 40 &&
           std::abs(c.blue() - target.blue()) <= 40;
}

// The place of a child widget in the coordinates of one of its ancestors.
QRect PlaceIn(const QWidget* ancestor, const QWidget* child) {
    return QRect(child->mapTo(ancestor, QPoint(0, 0)), child->size());
}

TEST(ScreenshotsTest, MainWindowWithTreeListCalendarAndPreview) {
    ClearAllSettings();
    CMainFrame frame;
    frame.resize(1400, 860);
    frame.show();
    FillTree(frame.FolderView()->Tree());
    CTesselListView* list = frame.ListView();
    list->SetFolderCaption("Calendar", FolderImages()[1], true);
    frame.SetCalendarFlag(true);
    IItemGrid* grid = list->Grid();
    grid->AddRow(Row(8, u"Ann Lee", u"Project review", u"Mon 03/03/2008 09:00 AM", 1, false), true);
    grid->AddRow(Row(8, u"Bob Kerr", u"Budget meeting", u"Tue 03/04/2008 02:00 PM", 2, true), true);
    grid->AddRow(Row(8, u"Ann Lee", u"Dentist", u"Thu 03/06/2008 11:30 AM", 3, false, true), true);
    IPlanner* planner = list->Planner();
    planner->SetDate(At(4, 9), false);
    planner->AddAppointment({At(3, 9), At(3, 10, 30), u"Project review", 0xF0C080, false}, false);
    planner->AddAppointment({At(4, 14), At(4, 15), u"Budget meeting", 0x80C0F0, false}, false);
    planner->AddAppointment({At(6, 11, 30), At(6, 12), u"Dentist", 0xA0E0A0, false}, true);
    list->UpdateItemCount(FolderImages()[1]);
    frame.ListView()->Grid()->SelectRow(1);
    IMailPreviewView* preview = frame.PreviewView();
    preview->SetToText(u"Ann Lee; Cid Moss");
    preview->FillAttachmentList({u"agenda.pdf", u"Minutes"});
    preview->SetItemDetailsText(
        u"Start: Tue 03/04/2008 02:00 PM\nEnd: Tue 03/04/2008 03:00 PM\n"
        u"Location: Room 4");
    frame.PreviewView()->GetHostDialog()->ShowPlainText(
        u"Hello all,\n\nthe budget meeting moves to room 4.\n\nBob");
    QCoreApplication::processEvents();
    const QImage picture = Shoot(&frame, "main_window.png");

    // The preview's frame in the appointment colour, the selected row highlighted, the
    // appointments in the planner, and the folder names in the tree.
    const QRect pane = PlaceIn(&frame, frame.PreviewView());
    EXPECT_EQ(At(picture, pane.topLeft() + QPoint(3, pane.height() / 2)), QColor(80, 80, 255));
    CItemGridWidget* rows = frame.ListView()->Grid();
    const QRect selected =
        rows->RowRect(1).translated(rows->viewport()->mapTo(&frame, QPoint(0, 0)));
    const QColor highlight = rows->palette().color(QPalette::Highlight);
    auto highlighted = [&](QColor c) { return Near(c, highlight); };
    EXPECT_GT(Count(picture, selected, highlighted), selected.width() * selected.height() / 2);
    const QColor budget(0xF0, 0xC0, 0x80);  // 0x80C0F0 as a COLORREF
    EXPECT_GT(
        Count(picture, PlaceIn(&frame, list->Planner()), [&](QColor c) { return c == budget; }),
        200);
    EXPECT_GT(Count(picture, PlaceIn(&frame, frame.FolderView()->Tree()), IsDark), 500);
}

TEST(ScreenshotsTest, PreviewOfEachItemType) {
    const char16_t* subjects[] = {u"Mail (unread)",  u"Mail (read)",
                                  u"Important mail", u"Low importance mail",
                                  u"Flagged mail",   u"Mail with attachment",
                                  u"Journal entry",  u"Task",
                                  u"Appointment",    u"Contact",
                                  u"Sticky note",    u"Distribution list"};
    for (int type = 0; type <= 11; ++type) {
        CTesselMailPreviewView view;
        view.resize(760, 420);
        view.show();
        view.SetHeader(u"Ann Lee <ann@example.com>", subjects[type], type);
        view.SetDateText(u"Tue 03/04/2008 02:00 PM");
        view.SetToText(u"Bob Kerr; Cid Moss");
        if (type % 2 == 1) view.FillAttachmentList({u"report.pdf", u"photo.jpg", u"Forwarded"});
        view.SetItemDetailsText(u"Details of the item\nSecond line");
        view.GetHostDialog()->ShowPlainText(u"The body of the item.");
        QCoreApplication::processEvents();
        const QImage picture =
            Shoot(&view, QStringLiteral("preview_type_%1.png").arg(type, 2, 10, QChar('0')));
        // The frame in the type's colour, the subject's text, the body's text.
        SCOPED_TRACE(type);
        EXPECT_EQ(At(picture, QPoint(3, 300)), CTesselMailPreviewView::FrameColor(type));
        EXPECT_GT(Count(picture, QRect(21, 21, 300, 14), IsDark), 30);
        EXPECT_GT(Count(picture, PlaceIn(&view, view.GetHostDialog()), IsDark), 30);
        if (type % 2 == 1) {
            EXPECT_GT(Count(picture, PlaceIn(&view, view.AttachmentList()), IsDark), 30);
        }
    }
}

TEST(ScreenshotsTest, PreviewWithAnHtmlBody) {
    QTemporaryDir dir;
    const QString path = dir.filePath("body.html");
    ASSERT_TRUE(
        WriteTestFile(path,
                      "<html><body style='font-family:sans-serif'><h2>Newsletter</h2>"
                      "<p>Remote picture below is not fetched:</p>"
                      "<img src='https://remote.example.com/banner.png' width=200 height=40>"
                      "</body></html>"));
    CTesselMailPreviewView view;
    view.resize(760, 420);
    view.show();
    view.SetHeader(u"News <news@example.com>", u"HTML body", 0);
    bool finished = false;
    QObject::connect(view.GetHostDialog(), &CPreviewHostDlg::BrowserLoadFinished,
                     [&](bool) { finished = true; });
    view.GetHostDialog()->NavigateContentBrowser(path.toStdString());
    ASSERT_TRUE(WaitFor([&] { return finished; }, kBrowserWaitMs));
    // The page's heading and text are in the body once the browser has drawn it.
    const QRect body = PlaceIn(&view, view.GetHostDialog());
    EXPECT_TRUE(
        WaitFor([&] { return Count(view.grab().toImage(), body, IsDark) > 200; }, kBrowserWaitMs));
    const QImage picture = Shoot(&view, "preview_html_body.png");
    EXPECT_GT(Count(picture, body, IsDark), 200);
}

// Real RTF bodies of the mail corpus as the preview shows them: a receipt converted from HTML of
// nested tables with shaded cells (18), and one of bulleted lists (19).
TEST(ScreenshotsTest, PreviewOfRealRtfBodies) {
    VANTOR_TEST_DATA_OR_SKIP(folder, "mail/rtf");
    for (const char* name : {"18-html-63k", "19-embedded-html-72k"}) {
        SCOPED_TRACE(name);
        CTesselMailPreviewView view;
        view.resize(1000, 1400);
        view.show();
        view.SetHeader(u"Real body", QString::fromLatin1(name).toStdU16String(), 1);
        view.GetHostDialog()->ShowRtfFile(folder + "/" + name + ".rtf");
        QCoreApplication::processEvents();
        const QImage body = Shoot(&view, QStringLiteral("preview_rtf_%1.png").arg(name));
        EXPECT_GT(Count(body, PlaceIn(&view, view.GetHostDialog()), IsDark), 200);
    }
}

TEST(ScreenshotsTest, PreviewWithAnRtfBodyAndTheDialogs) {
    QTemporaryDir dir;
    const QString path = dir.filePath("rrrtf.rtf");
    ASSERT_TRUE(
        WriteTestFile(path,
                      "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial;}}"
                      "{\\colortbl;\\red200\\green0\\blue0;}\\f0\\fs24 Dear team,\\par\\par "
                      "the {\\b figures} are {\\i final}; see {\\cf1 the red line}.\\par "
                      "Caf\\'e9 \\u8364? 12\\par}"));
    CTesselMailPreviewView view;
    view.resize(760, 420);
    view.show();
    view.SetHeader(u"Ann Lee", u"RTF body", 1);
    view.GetHostDialog()->ShowRtfFile(path.toStdString());
    QCoreApplication::processEvents();
    const QImage body = Shoot(&view, "preview_rtf_body.png");
    // The text, and the red of its coloured words.
    const QRect host = PlaceIn(&view, view.GetHostDialog());
    EXPECT_GT(Count(body, host, IsDark), 200);
    EXPECT_GT(Count(body, host, [](QColor c) { return c.red() > 150 && c.green() < 80; }), 20);

    ClearAllSettings();
    CAboutInfoDlg about;
    about.show();
    QWidget owner;
    CProgressWaitDlg progress(&owner);
    progress.StepText()->SetText(u"Reading folder tables");
    progress.NameText()->SetText(u"Mailbox - Ann Lee");
    progress.ProgressBar()->SetPosition(45);
    progress.shownFlag = true;
    progress.show();
    CEdbVersionDlg version;
    version.show();
    CInformationDlg information;
    information.show();
    QCoreApplication::processEvents();
    const QColor lightBlue(213, 228, 242);
    auto notBackground = [&](QColor c) { return c != lightBlue; };

    // About box: the banner across the top and the logo are drawn, the texts are shown.
    const QImage aboutPicture = Shoot(&about, "about_box.png");
    EXPECT_GT(Count(aboutPicture, QRect(0, 0, about.width(), 40), notBackground),
              about.width() * 40 * 9 / 10);
    EXPECT_GT(Count(aboutPicture, PlaceIn(&about, about.VersionText()), IsDark), 200);
    EXPECT_GT(Count(aboutPicture, PlaceIn(&about, about.ProductLink()),
                    [](QColor c) { return c.blue() > 150 && c.red() < 100; }),
              20);

    // Progress dialog: the bar filled to 45 percent, the step text written.
    const QImage progressPicture = Shoot(&progress, "progress_dialog.png");
    const QRect bar = PlaceIn(&progress, progress.ProgressBar());
    const QColor filled =
        At(progressPicture, bar.topLeft() + QPoint(bar.width() * 30 / 100, bar.height() / 2));
    const QColor empty =
        At(progressPicture, bar.topLeft() + QPoint(bar.width() * 70 / 100, bar.height() / 2));
    EXPECT_TRUE(Near(filled, progress.ProgressBar()->palette().color(QPalette::Highlight)));
    EXPECT_FALSE(Near(empty, filled));
    EXPECT_GT(Count(progressPicture, PlaceIn(&progress, progress.StepText()), IsDark), 50);

    // Version prompt: the first choice drawn checked, the others not.
    const QImage versionPicture = Shoot(&version, "version_dialog.png");
    auto indicator = [&](int choice) {
        QRadioButton* radio = version.Option(choice);
        QStyleOptionButton option;
        option.initFrom(radio);
        const QRect mark = radio->style()
                               ->subElementRect(QStyle::SE_RadioButtonIndicator, &option, radio)
                               .translated(radio->mapTo(&version, QPoint(0, 0)));
        const qreal ratio = versionPicture.devicePixelRatio();
        return versionPicture.copy(QRect((QPointF(mark.topLeft()) * ratio).toPoint(),
                                         (QSizeF(mark.size()) * ratio).toSize()));
    };
    EXPECT_NE(indicator(1), indicator(2));
    EXPECT_EQ(indicator(2), indicator(3));

    // Notice dialog: the information icon and the bold notice on the light blue.
    const QImage informationPicture = Shoot(&information, "information_dialog.png");
    EXPECT_EQ(At(informationPicture, QPoint(information.width() - 3, information.height() / 2)),
              lightBlue);
    EXPECT_GT(Count(informationPicture, PlaceIn(&information, information.MainText()), IsDark),
              200);
}

}  // namespace
