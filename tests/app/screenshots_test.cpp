// Pictures for a reviewer, written into the build folder's "screenshots": the main window with a
// database's tree, a folder's list with the calendar, and the preview of each item type. The
// panes are filled through the interfaces the store drives.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QWebEngineView>

#include "app/about_info_dlg.h"
#include "app/edb_version_dlg.h"
#include "app/image_lists.h"
#include "app/information_dlg.h"
#include "app/main_frame.h"
#include "tests/app/app_test_support.h"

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
    row.cells.resize(11);
    for (GridCell& cell : row.cells) cell.textColor = deleted ? kTextColorRed : kTextColorBlack;
    row.cells[1].image = type;
    if (attachment) row.cells[2].image = 5;
    row.cells[3].text = from;
    row.cells[4].text = subject;
    row.cells[6].hasValue = true;
    row.cells[6].value = key;
    row.cells[7].text = date;
    row.cells[8].text = deleted ? u"Deleted" : u"Read";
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

bool Save(QWidget* widget, const QString& name) {
    return widget->grab().save(ScreenshotDir() + "/" + name);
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
    EXPECT_TRUE(Save(&frame, "main_window.png"));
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
        EXPECT_TRUE(
            Save(&view, QStringLiteral("preview_type_%1.png").arg(type, 2, 10, QChar('0'))));
    }
}

TEST(ScreenshotsTest, PreviewWithAnHtmlBody) {
    QTemporaryDir dir;
    const QString path = dir.filePath("body.html");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        "<html><body style='font-family:sans-serif'><h2>Newsletter</h2>"
        "<p>Remote picture below is not fetched:</p>"
        "<img src='https://remote.example.com/banner.png' width=200 height=40>"
        "</body></html>");
    file.close();
    CTesselMailPreviewView view;
    view.resize(760, 420);
    view.show();
    view.SetHeader(u"News <news@example.com>", u"HTML body", 0);
    bool finished = false;
    QObject::connect(view.GetHostDialog(), &CPreviewHostDlg::BrowserLoadFinished,
                     [&](bool) { finished = true; });
    view.GetHostDialog()->NavigateContentBrowser(path.toStdString());
    ASSERT_TRUE(WaitFor([&] { return finished; }));
    QTest::qWait(300);  // let the page paint
    EXPECT_TRUE(Save(&view, "preview_html_body.png"));
}

TEST(ScreenshotsTest, PreviewWithAnRtfBodyAndTheDialogs) {
    QTemporaryDir dir;
    const QString path = dir.filePath("rrrtf.rtf");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial;}}"
        "{\\colortbl;\\red200\\green0\\blue0;}\\f0\\fs24 Dear team,\\par\\par "
        "the {\\b figures} are {\\i final}; see {\\cf1 the red line}.\\par "
        "Caf\\'e9 \\u8364? 12\\par}");
    file.close();
    CTesselMailPreviewView view;
    view.resize(760, 420);
    view.show();
    view.SetHeader(u"Ann Lee", u"RTF body", 1);
    view.GetHostDialog()->ShowRtfFile(path.toStdString());
    QCoreApplication::processEvents();
    EXPECT_TRUE(Save(&view, "preview_rtf_body.png"));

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
    EXPECT_TRUE(Save(&about, "about_box.png"));
    EXPECT_TRUE(Save(&progress, "progress_dialog.png"));
    EXPECT_TRUE(Save(&version, "version_dialog.png"));
    EXPECT_TRUE(Save(&information, "information_dialog.png"));
}

}  // namespace
