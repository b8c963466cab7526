// The main window: its bars, panes and initial sizes, the close question and the close deferred
// while work runs, the refusal of "Select File" during work, the keys, the banner zone and the
// enable rules of the list toolbar.
#include "app/main_frame.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QSvgRenderer>
#include <QTimer>
#include <QToolButton>

#include "app/application_look.h"
#include "app/command_ids.h"
#include "app/dialogs/about_info_dlg.h"
#include "app/dialogs/select_source_dlg.h"
#include "app/image_lists.h"
#include "tests/app/app_test_support.h"
#include "tests/app/modal_script.h"

namespace {

const char kCloseQuestion[] = "Are you sure, you want to close this application ?";

class MainFrameTest : public ::testing::Test {
  protected:
    void SetUp() override { ClearAllSettings(); }
};

QStringList ActionTexts(const QList<QAction*>& actions) {
    QStringList texts;
    for (QAction* action : actions)
        if (!action->isSeparator()) texts << action->text();
    return texts;
}

TEST_F(MainFrameTest, BarsMenusAndToolbarButtons) {
    CMainFrame frame;
    EXPECT_EQ(frame.windowTitle(), "Vantorview - Version 11.05.01");

    const QList<QAction*> menus = frame.menuBar()->actions();
    ASSERT_EQ(menus.size(), 2);
    EXPECT_EQ(menus[0]->text(), "&File");
    EXPECT_EQ(ActionTexts(menus[0]->menu()->actions()),
              QStringList({"&Select File...\tCtrl+R", "E&xit"}));
    EXPECT_EQ(menus[1]->text(), "&Help");
    EXPECT_EQ(ActionTexts(menus[1]->menu()->actions()), QStringList({"About Vantorview"}));

    // The main toolbar: exactly Select File, About, Exit, with their tooltips.
    CMainToolBar* toolBar = frame.MainToolBar();
    EXPECT_EQ(toolBar->windowTitle(), "Standard");
    EXPECT_EQ(toolBar->iconSize(), QSize(48, 58));
    const QList<QAction*> buttons = toolBar->actions();
    ASSERT_EQ(buttons.size(), 3);
    const int ids[] = {ID_SELECT_FILE, ID_APP_ABOUT, ID_APP_EXIT};
    const char* tips[] = {"Select file (Ctrl+R)", "About", "Exit"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(buttons[i]->data().toInt(), ids[i]);
        EXPECT_EQ(buttons[i]->toolTip(), tips[i]);
        EXPECT_FALSE(buttons[i]->icon().isNull());
    }
    EXPECT_EQ(frame.CommandAction(ID_APP_EXIT)->statusTip(), "Quit the application");

    // The progress dialog exists, hidden, with its shown flag off.
    ASSERT_NE(frame.ProgressDialog(), nullptr);
    EXPECT_FALSE(frame.ProgressDialog()->isVisible());
    EXPECT_FALSE(frame.ProgressDialog()->shownFlag);
}

// The preview's body lies inside the window, at least this high.
::testing::AssertionResult BodyShown(CMainFrame& frame, int minimumHeight) {
    QWidget* body = frame.PreviewView()->GetHostDialog();
    const QRect inWindow(body->mapTo(&frame, QPoint(0, 0)), body->size());
    if (!body->isVisible() || !frame.rect().contains(inWindow) || body->height() < minimumHeight)
        return ::testing::AssertionFailure()
               << "body at " << inWindow.x() << "," << inWindow.y() << " " << inWindow.width()
               << "x" << inWindow.height() << " in a window of " << frame.height();
    return ::testing::AssertionSuccess();
}

TEST_F(MainFrameTest, PanesSitInTheSplittersAndAreSizedFromTheShownWindow) {
    {
        CMainFrame frame;
        QSplitter* left = frame.LeftSplitter();
        QSplitter* right = frame.RightSplitter();
        ASSERT_EQ(left->count(), 2);
        EXPECT_EQ(left->widget(0), frame.FolderView());
        EXPECT_EQ(left->widget(1), right);
        ASSERT_EQ(right->count(), 2);
        EXPECT_EQ(right->widget(0), frame.ListView());
        EXPECT_EQ(right->widget(1), frame.PreviewView());
    }
    // The window is sized after its creation, as a desktop or a saved placement does: the list
    // takes half the shown window's height less 60 where that leaves the preview room for its
    // body, and the preview keeps its body otherwise.
    const struct {
        const char* what;
        QSize size;
        bool listByFormula;
    } cases[] = {
        {"large", {1400, 860}, true}, {"medium", {900, 600}, true}, {"small", {640, 420}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CMainFrame frame;
        frame.resize(c.size);
        frame.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(frame.LeftSplitter()->sizes()[0], 200);
        const int listHeight = frame.RightSplitter()->sizes()[0];
        if (c.listByFormula)
            EXPECT_EQ(listHeight, c.size.height() / 2 - 60);
        else
            EXPECT_LE(listHeight, c.size.height() / 2 - 60);
        EXPECT_GT(listHeight, 25);  // the list's top row and some of its grid
        EXPECT_TRUE(BodyShown(frame, CTesselMailPreviewView::kMinimumBodyHeight));
    }

    // A larger window gives the extra room to the list's neighbours, not to the fixed panes; a
    // smaller one keeps the preview's body.
    CMainFrame frame;
    frame.show();
    QCoreApplication::processEvents();
    const int listHeight = frame.height() / 2 - 60;
    EXPECT_EQ(frame.RightSplitter()->sizes()[0], listHeight);
    frame.resize(frame.width() + 300, frame.height() + 200);
    QCoreApplication::processEvents();
    EXPECT_EQ(frame.LeftSplitter()->sizes()[0], 200);
    EXPECT_EQ(frame.RightSplitter()->sizes()[0], listHeight);
    frame.resize(640, 420);
    QCoreApplication::processEvents();
    EXPECT_TRUE(BodyShown(frame, CTesselMailPreviewView::kMinimumBodyHeight));
    EXPECT_GT(frame.RightSplitter()->sizes()[0], 25);
}

TEST_F(MainFrameTest, CloseAsksAndNoChangesNothing) {
    ScopedMessageBoxes boxes;
    CMainFrame frame;
    frame.show();
    boxes.answers = {QMessageBox::No};
    EXPECT_FALSE(frame.close());
    EXPECT_TRUE(frame.isVisible());
    EXPECT_FALSE(frame.StopFlag());
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.texts[0], kCloseQuestion);
    EXPECT_EQ(boxes.offered[0], QMessageBox::Yes | QMessageBox::No);

    boxes.answers = {QMessageBox::Yes};
    EXPECT_TRUE(frame.close());
    EXPECT_FALSE(frame.isVisible());
    EXPECT_TRUE(frame.StopFlag());
}

TEST_F(MainFrameTest, CloseConfirmedWhileBusyWaitsForTheOutermostWork) {
    ScopedMessageBoxes boxes(QMessageBox::Yes);
    CMainFrame frame;
    frame.show();
    frame.BeginWork();  // a folder load
    frame.BeginWork();  // an item load inside it
    EXPECT_FALSE(frame.close());
    EXPECT_TRUE(frame.isVisible());
    EXPECT_TRUE(frame.StopFlag());
    EXPECT_TRUE(frame.IsClosePending());

    frame.EndWork();  // the inner work returns: still open
    EXPECT_TRUE(frame.isVisible());
    frame.EndWork();  // the outermost returns: closed without asking again
    EXPECT_FALSE(frame.isVisible());
    EXPECT_EQ(boxes.texts.size(), 1);
}

TEST_F(MainFrameTest, ExitCommandAndCtrlXAskToClose) {
    ScopedMessageBoxes boxes(QMessageBox::No);
    CMainFrame frame;
    frame.show();
    frame.CommandAction(ID_APP_EXIT)->trigger();
    EXPECT_EQ(boxes.texts.size(), 1);
    frame.MainToolBar()->actions()[2]->trigger();
    EXPECT_EQ(boxes.texts.size(), 2);

    // Ctrl+X posts the close: the question comes once events run.
    QTest::keyClick(frame.FolderView()->Tree(), Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(boxes.texts.size(), 2);
    QCoreApplication::processEvents();
    ASSERT_EQ(boxes.texts.size(), 3);
    EXPECT_EQ(boxes.texts[2], kCloseQuestion);
    EXPECT_TRUE(frame.isVisible());

    // Ctrl held with Shift still counts.
    QTest::keyClick(frame.FolderView()->Tree(), Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier);
    QCoreApplication::processEvents();
    ASSERT_EQ(boxes.texts.size(), 4);
    EXPECT_EQ(boxes.texts[3], kCloseQuestion);
}

TEST_F(MainFrameTest, SelectFileIsRefusedWhileBusyAndCtrlRThenDoesNothing) {
    ScopedMessageBoxes boxes;
    CMainFrame frame;
    frame.show();
    // Idle: the source dialog opens (and is cancelled here).
    ModalScript script;
    script.Then<CSelectSourceDlg>(
        [](CSelectSourceDlg* dialog) { dialog->CancelButton()->click(); });
    frame.CommandAction(ID_SELECT_FILE)->trigger();
    EXPECT_TRUE(script.Done());
    EXPECT_TRUE(boxes.texts.isEmpty());

    frame.BeginWork();
    frame.CommandAction(ID_SELECT_FILE)->trigger();
    frame.MainToolBar()->actions()[0]->trigger();
    EXPECT_EQ(boxes.texts, QStringList({"Please stop the current process.",
                                        "Please stop the current process."}));
    QTest::keyClick(frame.ListView()->Grid(), Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(boxes.texts.size(), 2);
    frame.EndWork();
    EXPECT_TRUE(script.unexpected.isEmpty());
}

TEST_F(MainFrameTest, DocumentKeysActOnlyWhileNoWorkRuns) {
    CMainFrame frame;
    frame.show();
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    // Ctrl+O opens the file dialog; whatever modal window shows up is recorded and closed.
    QStringList dialogs;
    auto pressCtrlO = [&] {
        frame.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
        QTimer::singleShot(0, [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                dialogs << modal->metaObject()->className();
                modal->close();
            }
        });
        QTest::keyClick(frame.FolderView()->Tree(), Qt::Key_O, Qt::ControlModifier);
        QCoreApplication::processEvents();
    };
    pressCtrlO();
    ASSERT_EQ(dialogs, QStringList({"QFileDialog"}));

    // While work runs the document keys do nothing, as Ctrl+R and Ctrl+X do.
    frame.BeginWork();
    pressCtrlO();
    EXPECT_EQ(dialogs.size(), 1);
    frame.EndWork();
    pressCtrlO();
    EXPECT_EQ(dialogs.size(), 2);
}

TEST_F(MainFrameTest, StopRequestsSetTheStopFlagOnlyWhileWorkRuns) {
    CMainFrame frame;
    ScopedMessageBoxes boxes(QMessageBox::Yes);
    // Nothing runs: a stop would only end the next item load before it read anything.
    frame.ListView()->CommandAction(ID_STOP_PROCESS)->trigger();
    frame.ProgressDialog()->CancelButton()->click();
    EXPECT_FALSE(frame.StopFlag());

    frame.BeginWork();
    frame.ListView()->CommandAction(ID_STOP_PROCESS)->trigger();
    EXPECT_TRUE(frame.StopFlag());
    frame.ClearStopFlag();
    frame.ProgressDialog()->CancelButton()->click();
    EXPECT_TRUE(frame.StopFlag());
    frame.EndWork();
}

TEST_F(MainFrameTest, BannerZoneOpensThePage) {
    ScopedUrlRecorder urls;
    CMainFrame frame;
    frame.setGeometry(0, 0, 1000, 700);
    frame.show();
    QCoreApplication::processEvents();
    const QRect outer = frame.frameGeometry();
    const int right = outer.right() + 1;
    struct Case {
        QPoint global;
        bool inside;
    };
    const Case cases[] = {{{right - 449, outer.top() + 41}, true},
                          {{right - 450, outer.top() + 41}, false},
                          {{right - 100, outer.top() + 40}, false},
                          {{right - 100, outer.top() + 99}, true},
                          {{right - 100, outer.top() + 100}, false}};
    for (const Case& c : cases) EXPECT_EQ(frame.InBannerZone(c.global), c.inside) << c.global.x();

    const QPoint inZone = frame.MainToolBar()->mapFromGlobal(QPoint(right - 60, outer.top() + 45));
    ASSERT_TRUE(frame.MainToolBar()->rect().contains(inZone));
    QWidget* target = frame.MainToolBar()->childAt(inZone);
    if (target == nullptr) target = frame.MainToolBar();
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(frame.MainToolBar(), inZone));
    ASSERT_EQ(urls.urls.size(), 1);
    EXPECT_EQ(urls.urls[0], QUrl(ReadLinkTargets().bannerPage));
}

TEST(MainToolBarTest, BannerSitsBottomRightAndTheBandCoversItOnNarrowBars) {
    const QPixmap banner = ArtworkPixmap("banner", QSize(452, 67));
    const QPixmap band = ArtworkPixmap("banner_fill", QSize(216, 92));
    auto paint = [](QSize size) {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        CMainToolBar::PaintBannerBackground(painter, QRect(QPoint(0, 0), size));
        return image;
    };
    const QImage bannerImage = banner.toImage();
    // Wide bar: the banner unscaled at the right edge, one pixel below the bottom.
    const QImage wide = paint(QSize(1000, 70));
    for (QPoint p : {QPoint(990, 60), QPoint(700, 20), QPoint(560, 68)}) {
        const QPoint source(p.x() - (1000 - 452), p.y() - (70 - 67 + 1));
        EXPECT_EQ(wide.pixelColor(p), bannerImage.pixelColor(source)) << p.x() << "," << p.y();
    }
    // Above the banner and band: the fill colour.
    const QImage tall = paint(QSize(1000, 120));
    EXPECT_EQ(tall.pixelColor(10, 10), kBannerFillColor);
    // Narrow bar: the band stretched over the whole width covers the banner.
    const QImage narrow = paint(QSize(300, 70));
    QImage expected(QSize(300, 70), QImage::Format_ARGB32);
    expected.fill(Qt::black);
    {
        QPainter painter(&expected);
        painter.fillRect(expected.rect(), kBannerFillColor);
        painter.drawPixmap(QRect(0, 70 - 67, 300, 67), band, QRect(0, 0, 216, 67));
    }
    EXPECT_EQ(narrow.pixelColor(290, 40), expected.pixelColor(290, 40));
    EXPECT_EQ(narrow.pixelColor(10, 60), expected.pixelColor(10, 60));
}

// The share of pixels whose colours differ by more than a rounding step between two pictures
// of the same size.
double DifferentShare(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    if (x.size() != y.size()) return 1.0;
    qint64 different = 0;
    for (int row = 0; row < x.height(); ++row) {
        for (int column = 0; column < x.width(); ++column) {
            const QRgb p = x.pixel(column, row);
            const QRgb q = y.pixel(column, row);
            const int delta =
                std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            if (delta > 8) ++different;
        }
    }
    return double(different) / (qint64(x.width()) * x.height());
}

// The artwork drawn straight from its file into `pixels`, over `background`.
QImage RenderSvg(const QString& name, QSize pixels, QColor background = Qt::transparent) {
    ArtworkIcon(name);  // registers the artwork
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    QSvgRenderer renderer(QStringLiteral(":/images/%1.svg").arg(name));
    QPainter painter(&image);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
    return image;
}

// On a screen scaled by 2 the pictures are drawn with its pixels, not enlarged from 1x ones.
TEST(ArtworkTest, PicturesAreRenderedAtTheDevicePixelRatio) {
    for (const qreal ratio : {1.0, 1.5, 2.0}) {
        SCOPED_TRACE(ratio);
        const QPixmap logo = ArtworkPixmap("logo", QSize(48, 48), ratio);
        EXPECT_EQ(logo.devicePixelRatio(), ratio);
        EXPECT_EQ(logo.deviceIndependentSize(), QSizeF(48, 48));
        EXPECT_LT(DifferentShare(logo.toImage(), RenderSvg("logo", logo.size())), 0.01);
    }
    // What the test tells apart: a 1x picture enlarged is visibly coarser.
    const QImage enlarged = ArtworkPixmap("logo", QSize(48, 48)).toImage().scaled(96, 96);
    EXPECT_GT(DifferentShare(enlarged, RenderSvg("logo", QSize(96, 96))), 0.03);

    // The toolbar's banner painted on a device of ratio 2: its 904 x 134 pixels at the bottom
    // right of the bar, one logical pixel below it (the bar is 1000 x 70).
    QImage bar(2000, 140, QImage::Format_ARGB32_Premultiplied);
    bar.setDevicePixelRatio(2);
    bar.fill(Qt::black);
    {
        QPainter painter(&bar);
        CMainToolBar::PaintBannerBackground(painter, QRect(0, 0, 1000, 70));
    }
    const QImage drawn = bar.copy(QRect(2 * (1000 - 452), 8, 904, 132));
    const QImage expected =
        RenderSvg("banner", QSize(904, 134), kBannerFillColor).copy(QRect(0, 0, 904, 132));
    EXPECT_LT(DifferentShare(drawn, expected), 0.01);
}

// The dialogs' pictures follow the ratio of the screen they are made on (checked again when the
// suite runs with QT_SCALE_FACTOR=2).
TEST(ArtworkTest, DialogPicturesFollowTheScreen) {
    ClearAllSettings();
    QWidget owner;
    CProgressWaitDlg progress(&owner);
    CAboutInfoDlg about;
    int pictures = 0;
    for (QDialog* dialog : std::initializer_list<QDialog*>{&progress, &about}) {
        for (QLabel* label : dialog->findChildren<QLabel*>()) {
            const QPixmap picture = label->pixmap();
            if (picture.isNull()) continue;
            ++pictures;
            EXPECT_EQ(picture.devicePixelRatio(), dialog->devicePixelRatioF());
        }
    }
    EXPECT_EQ(pictures, 3);  // the progress header, the about box's banner and logo
}

// A shown, active main window whose item requests are recorded by key.
class GridRequestTest : public MainFrameTest {
  protected:
    void SetUp() override {
        MainFrameTest::SetUp();
        frame.show();
        frame.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
        QObject::connect(&frame, &CMainFrame::ItemRequested,
                         [this](int, qint64 key) { requests << key; });
    }
    void AddRow(qint64 key) {
        GridRow row;
        row.cells.resize(kGridColumnCount);
        row.cells[kGridSubject].text = u"row";
        row.cells[kGridKey].hasValue = true;
        row.cells[kGridKey].value = key;
        grid->AddRow(row, true);
    }

    CMainFrame frame;
    CItemGridWidget* grid = frame.ListView()->Grid();
    CFolderTreeControl* tree = frame.FolderView()->Tree();
    QList<qint64> requests;
};

TEST_F(GridRequestTest, HoverAndFocusRequestNothingAndAClickRequestsOnlyItsRow) {
    tree->InsertItem(u"db", 9, kTreeRoot);
    for (qint64 key : {11, 22, 33}) AddRow(key);
    QCoreApplication::processEvents();

    // The mouse over the filled grid takes the focus (Qt then makes a row current) and over the
    // tree takes it back; a keyboard focus change does the same: no item is requested.
    QTest::mouseMove(grid->viewport(), QPoint(20, 20));
    EXPECT_TRUE(grid->hasFocus());
    QTest::mouseMove(tree->viewport(), QPoint(20, 20));
    EXPECT_TRUE(tree->hasFocus());
    grid->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    EXPECT_TRUE(requests.isEmpty());

    // A click on the third row requests that row only.
    const QRect third = grid->RowRect(2);
    ASSERT_FALSE(third.isEmpty());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, third.center());
    EXPECT_EQ(requests, QList<qint64>({33}));

    // Into a refilled grid by the keyboard: the first Down selects the first row.
    tree->setFocus();
    grid->RemoveAll();
    AddRow(44);
    AddRow(55);
    grid->setFocus(Qt::TabFocusReason);
    QTest::keyClick(grid, Qt::Key_Down);
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(requests, QList<qint64>({33, 44, 55}));
}

TEST_F(GridRequestTest, ClearingTheGridRequestsNothingAndLeavesTheFocus) {
    const TreeItem root = tree->InsertItem(u"db", 9, kTreeRoot);
    const TreeItem first = tree->InsertItem(u"Alpha", 10, root);
    const TreeItem second = tree->InsertItem(u"Beta", 10, root);
    tree->Expand(root);
    AddRow(1);
    AddRow(2);
    grid->SelectRow(1);
    ASSERT_EQ(requests, QList<qint64>({2}));

    // A folder load clears the grid while the tree has the focus: no request, the focus stays,
    // and the next Down key moves in the tree.
    tree->SelectItem(first);
    tree->setFocus();
    QCoreApplication::processEvents();
    grid->RemoveAll();
    AddRow(3);
    QCoreApplication::processEvents();
    EXPECT_EQ(requests, QList<qint64>({2}));
    EXPECT_TRUE(tree->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(tree->GetSelectedItem(), second);
    EXPECT_EQ(requests, QList<qint64>({2}));
}

TEST_F(MainFrameTest, ListToolbarFollowsTheActiveViewsRules) {
    CMainFrame frame;
    frame.show();
    frame.activateWindow();
    CTesselListView* list = frame.ListView();
    auto enabled = [&](int id) { return list->CommandAction(id)->isEnabled(); };

    // The frame's rules while the tree has the focus: Stop always, calendar types by the
    // frame's calendar flag, the report by the frame's count.
    frame.FolderView()->Tree()->setFocus();
    QCoreApplication::processEvents();
    frame.UpdateCommandUI();
    EXPECT_FALSE(frame.IsListViewActive());
    EXPECT_TRUE(enabled(ID_STOP_PROCESS));
    EXPECT_TRUE(enabled(ID_TOGGLE_CALENDAR));
    EXPECT_FALSE(enabled(ID_SAVE_LIST_HTML));
    EXPECT_FALSE(enabled(ID_CALENDAR_WEEK));
    frame.SetCalendarFlag(true);
    frame.SetListedItemCount(3);
    frame.UpdateCommandUI();
    EXPECT_TRUE(enabled(ID_CALENDAR_DAY));
    EXPECT_TRUE(enabled(ID_CALENDAR_MONTH));
    EXPECT_TRUE(enabled(ID_SAVE_LIST_HTML));

    // The list view's rules while it is active: Stop only while a folder loads, the calendar
    // types by its own flag, the report by its own count (rows not yet counted). Focusing the
    // filled grid requests no item.
    int requests = 0;
    QObject::connect(&frame, &CMainFrame::ItemRequested, [&] { ++requests; });
    GridRow row;
    row.cells.resize(kGridColumnCount);
    list->Grid()->AddRow(row, true);
    list->Grid()->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(requests, 0);
    frame.UpdateCommandUI();
    EXPECT_TRUE(frame.IsListViewActive());
    EXPECT_FALSE(enabled(ID_STOP_PROCESS));
    EXPECT_FALSE(enabled(ID_CALENDAR_DAY));
    EXPECT_FALSE(enabled(ID_SAVE_LIST_HTML));
    EXPECT_TRUE(enabled(ID_TOGGLE_CALENDAR));
    list->SetBusy(true);
    list->OnToggleCalendar();
    frame.UpdateCommandUI();
    EXPECT_TRUE(enabled(ID_STOP_PROCESS));
    EXPECT_TRUE(enabled(ID_CALENDAR_WORKWEEK));
    // The toggle keeps the frame's copy of the flag.
    EXPECT_TRUE(frame.CalendarFlag());
    list->OnToggleCalendar();
    EXPECT_FALSE(frame.CalendarFlag());
}

TEST_F(MainFrameTest, ScanFinishedEnablesThePanes) {
    CMainFrame frame;
    QWidget* panes[] = {frame.FolderView()->Tree(), frame.ListView()->Grid(),
                        frame.ListView()->Planner(), frame.PreviewView()->GetHostDialog()};
    for (QWidget* pane : panes) pane->setEnabled(false);
    QMetaObject::invokeMethod(&frame, "OnScanFinished", Qt::DirectConnection);
    for (QWidget* pane : panes) EXPECT_TRUE(pane->isEnabled());
}

}  // namespace
