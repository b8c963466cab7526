// The main window on an X server (ctest runs these under xvfb-run; elsewhere they are skipped):
// what the user sees and can do during the fixed wait between Ok in the source dialog and the
// opening.
#include <gtest/gtest.h>

#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/dialogs/information_dlg.h"
#include "app/dialogs/select_source_dlg.h"
#include "app/grid/list_view.h"
#include "app/main_frame.h"
#include "app/tree/folder_view.h"
#include "tests/app/app_test_support.h"
#include "tests/app/modal_script.h"
#include "tests/app/sample_database.h"
#include "tests/app/window_system_input.h"
#include "tests/support/tz_guard.h"

namespace {

// Counts the paint events of one window's widgets.
class PaintCounter : public QObject {
  public:
    explicit PaintCounter(QWidget* window) : window_(window) { qApp->installEventFilter(this); }
    ~PaintCounter() override { qApp->removeEventFilter(this); }
    int count = 0;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::Paint && widget != nullptr && widget->window() == window_)
            ++count;
        return false;
    }

  private:
    QWidget* window_;
};

// The share of pixels that differ between two pictures of one size.
double ChangedShare(const QImage& a, const QImage& b) {
    if (a.size() != b.size() || a.isNull()) return 0;
    qint64 changed = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) changed += a.pixel(x, y) != b.pixel(x, y);
    return double(changed) / (double(a.width()) * a.height());
}

// Shows the frame on the screen and opens `db` in it as the source dialog's Ok does, with the
// notice that follows the scan accepted.
void ShowAndOpen(CMainFrame* frame, const SampleDatabase& db, const QString& folder) {
    frame->resize(1000, 700);
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    ModalScript notice;
    notice.Then<CInformationDlg>([](CInformationDlg* dialog) { dialog->accept(); });
    frame->BeginWork();
    frame->OpenAndScanDatabase(QString::fromStdString(db.edb), "", folder + "/");
    frame->EndWork();
    ASSERT_TRUE(notice.Done());
}

// After Ok the dialog leaves the screen and the frame is repainted at once, while a click on the
// frame during the wait is held until the opening has disabled the panes: it does nothing.
TEST(RealWindowTest, TheWaitAfterOkRepaintsTheFrameAndHoldsInput) {
    if (!OnAnXServer()) GTEST_SKIP() << "needs an X server (ctest runs it under xvfb-run)";
    const TzGuard tz("UTC");
    ClearAllSettings();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const SampleDatabase db = WriteSampleDatabase("exchange2013", dir.path().toStdString());
    const SampleDatabase next = WriteSampleDatabase("exchange2007", dir.path().toStdString());
    ScopedMessageBoxes boxes;

    CMainFrame frame;
    ShowAndOpen(&frame, db, dir.path());
    if (HasFatalFailure()) return;
    CFolderTreeControl* tree = frame.FolderView()->Tree();
    const TreeItem root = tree->HandleOf(tree->topLevelItem(0));
    const TreeItem inbox = FindTreePath(*tree, root, u"Alice Example/Inbox");
    ASSERT_NE(inbox, 0u);
    // The click goes to the database's item, the first row, which the new database's tree has
    // in the same place while it is scanned.
    const QPoint label = tree->LabelRect(root).center();
    QList<TreeItem> requested;
    QObject::connect(&frame, &CMainFrame::FolderRequested,
                     [&](TreeItem item) { requested << item; });

    // The wait runs while the old tree is still there and no work has begun.
    auto inTheWait = [&] { return !frame.IsBusy() && tree->ItemOf(inbox) != nullptr; };
    struct Seen {
        bool early = false, late = false;  // each check ran inside the wait
        bool dialogHidden = false;
        int paints = 0;
        double screenChanged = 0;  // share of the dialog's place on the screen that changed
        qsizetype requests = 0;
    } seen;
    PaintCounter paints(&frame);
    QPointer<CSelectSourceDlg> source;
    QRect dialogPlace;
    QImage dialogShown;
    ModalScript script;
    script
        .Then<CSelectSourceDlg>([&](CSelectSourceDlg* dialog) {
            source = dialog;
            dialog->EdbCombo()->setEditText(QString::fromStdString(next.edb));
            QCoreApplication::processEvents();
            dialogPlace = dialog->frameGeometry();
            dialogShown = frame.screen()
                              ->grabWindow(0, dialogPlace.x(), dialogPlace.y(), dialogPlace.width(),
                                           dialogPlace.height())
                              .toImage();
            QTimer::singleShot(500, [&] {
                seen.early = inTheWait();
                seen.dialogHidden = source.isNull() || !source->isVisible();
                seen.paints = paints.count;
                const QImage now = frame.screen()
                                       ->grabWindow(0, dialogPlace.x(), dialogPlace.y(),
                                                    dialogPlace.width(), dialogPlace.height())
                                       .toImage();
                seen.screenChanged = ChangedShare(dialogShown, now);
                frame.screen()->grabWindow(0).save(ScreenshotDir() + "/open_wait_after_ok.png");
                EXPECT_TRUE(ClickThroughTheWindowSystem(tree->viewport(), label));
            });
            QTimer::singleShot(1500, [&] {
                seen.late = inTheWait();
                seen.requests = requested.size();
            });
            paints.count = 0;
            dialog->OkButton()->click();
        })
        .Then<CInformationDlg>([](CInformationDlg* notice) { notice->accept(); });
    frame.OnSelectFile();

    EXPECT_TRUE(script.Done());
    EXPECT_TRUE(script.unexpected.isEmpty()) << script.unexpected.join(",").toStdString();
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join("|").toStdString();
    EXPECT_TRUE(seen.early);
    EXPECT_TRUE(seen.late);
    EXPECT_TRUE(seen.dialogHidden);
    EXPECT_GT(seen.paints, 0);
    EXPECT_GT(seen.screenChanged, 0.3);
    EXPECT_EQ(seen.requests, 0);
    // Held until the panes were disabled for the opening, the click requested nothing at all.
    QTest::qWait(200);
    EXPECT_TRUE(requested.isEmpty());
    EXPECT_EQ(frame.DatabasePath().toStdString(), next.edb);
    EXPECT_NE(frame.Reader(), nullptr);
    EXPECT_FALSE(frame.IsBusy());
}

// After any click in the folder tree, the highlighted folder is the one whose items the list
// shows: a label click loads its folder and highlights it; a click beside a label (right of a
// short name, on the icon) or below the last row loads nothing and leaves the highlight where it
// was. Keyboard moves highlight and load together as before.
TEST(RealWindowTest, TheHighlightedFolderIsTheFolderListed) {
    if (!OnAnXServer()) GTEST_SKIP() << "needs an X server (ctest runs it under xvfb-run)";
    const TzGuard tz("UTC");
    ClearAllSettings();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const SampleDatabase db = WriteSampleDatabase("exchange2013", dir.path().toStdString());
    ScopedMessageBoxes boxes;

    CMainFrame frame;
    ShowAndOpen(&frame, db, dir.path());
    if (HasFatalFailure()) return;
    CFolderTreeControl* tree = frame.FolderView()->Tree();
    const TreeItem root = tree->HandleOf(tree->topLevelItem(0));
    const TreeItem inbox = FindTreePath(*tree, root, u"Alice Example/Inbox");
    const TreeItem tasks = FindTreePath(*tree, root, u"Alice Example/Tasks");
    const TreeItem calendar = FindTreePath(*tree, root, u"Alice Example/Calendar");
    ASSERT_NE(inbox, 0u);
    ASSERT_NE(tasks, 0u);
    ASSERT_NE(calendar, 0u);
    tree->Expand(FindTreePath(*tree, root, u"Alice Example"));
    QCoreApplication::processEvents();
    TreeItem listed = 0;  // the folder whose items the list shows
    QObject::connect(&frame, &CMainFrame::FolderRequested, [&](TreeItem item) { listed = item; });
    auto settle = [&] {
        QTest::qWait(300);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !frame.IsBusy(); }, 10000));
    };
    auto rowMiddle = [&](TreeItem item) { return tree->LabelRect(item).center().y(); };

    // The label of a short name leaves most of its row free to its right.
    const QRect tasksLabel = tree->LabelRect(tasks);
    const QRect tasksRow = tree->visualItemRect(tree->ItemOf(tasks));
    ASSERT_GT(tasksRow.right() - tasksLabel.right(), 40);
    ASSERT_LT(tasksLabel.right() + 40, tree->viewport()->width());
    const TreeItem alice = FindTreePath(*tree, root, u"Alice Example");
    const QRect aliceCell = tree->visualItemRect(tree->ItemOf(alice));
    const QPoint aliceButton(aliceCell.left() - tree->indentation() / 2, aliceCell.center().y());
    ASSERT_TRUE(tree->ItemOf(alice)->isExpanded());
    const QPoint belowTheRows(tasksLabel.center().x(), tree->viewport()->height() - 4);
    ASSERT_EQ(tree->itemAt(belowTheRows), nullptr);

    const struct {
        const char* what;
        QPoint at;
        TreeItem highlighted;  // the folder listed and highlighted after the click
        uint8_t button = 1;    // the left
        int clicks = 1;        // two make a double-click
    } cases[] = {
        {"the label of Inbox", tree->LabelRect(inbox).center(), inbox},
        {"the right button on the label of Calendar", tree->LabelRect(calendar).center(), inbox, 3},
        {"right of the label of Tasks", QPoint(tasksLabel.right() + 40, rowMiddle(tasks)), inbox},
        {"the icon of Calendar",
         QPoint(tree->LabelRect(calendar).left() - tree->iconSize().width() / 2 - 2,
                rowMiddle(calendar)),
         inbox},
        {"below the last row", belowTheRows, inbox},
        {"a double-click right of the label of Tasks",
         QPoint(tasksLabel.right() + 40, rowMiddle(tasks)), inbox, 1, 2},
        {"the button of Alice Example (collapses it)", aliceButton, inbox},
        // Elsewhere first: two clicks in one place, however far apart, count as a double-click
        // (the events sent carry no time).
        {"below the rows, Alice Example collapsed", belowTheRows, inbox},
        {"the button of Alice Example (expands it)", aliceButton, inbox},
        {"the label of Tasks", tasksLabel.center(), tasks},
        {"right of the label of Inbox",
         QPoint(tree->LabelRect(inbox).right() + 40, rowMiddle(inbox)), tasks},
    };
    bool aliceExpanded = true;
    for (const auto& c : cases) {
        for (int click = 0; click < c.clicks; ++click)
            ASSERT_TRUE(ClickThroughTheWindowSystem(tree->viewport(), c.at, c.button)) << c.what;
        settle();
        EXPECT_EQ(listed, c.highlighted) << c.what;
        EXPECT_EQ(tree->GetSelectedItem(), c.highlighted) << c.what;
        const QList<QTreeWidgetItem*> selected = tree->selectedItems();
        EXPECT_TRUE(selected.size() == 1 && tree->HandleOf(selected[0]) == c.highlighted) << c.what;
        // The list's caption: the folder's name and its item count.
        const QString name = QString::fromStdU16String(tree->GetItemText(c.highlighted));
        EXPECT_TRUE(frame.ListView()->Caption()->Text().startsWith(name + " ("))
            << c.what << ": " << frame.ListView()->Caption()->Text().toStdString();
        if (c.at == aliceButton) {
            aliceExpanded = !aliceExpanded;
            EXPECT_EQ(tree->ItemOf(alice)->isExpanded(), aliceExpanded) << c.what;
        }
    }
    frame.screen()->grabWindow(0).save(ScreenshotDir() + "/folder_click_beside_label.png");

    // Keyboard moves stay as they were: Down highlights the next folder and lists it.
    const TreeItem next = tree->HandleOf(tree->itemBelow(tree->ItemOf(tasks)));
    ASSERT_NE(next, 0u);
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_Down);
    settle();
    EXPECT_EQ(tree->GetSelectedItem(), next);
    EXPECT_EQ(listed, next);
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join("|").toStdString();
}

}  // namespace
