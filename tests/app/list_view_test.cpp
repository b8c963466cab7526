// The item list pane: the grid's columns, the caption and count, the layout of the top row,
// grid and planner, the planner's views, and a row selection turning into the preview header and
// the item request.
#include "app/grid/list_view.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QWindow>
#include <algorithm>

#include "app/command_ids.h"
#include "app/main_frame.h"
#include "tests/app/app_test_support.h"

namespace {

GridRow MakeRow(const QString& from, const QString& subject, int type, qint64 key,
                const QString& date, bool attachment = false, uint32_t colour = kTextColorBlack) {
    GridRow row;
    row.cells.resize(kGridColumnCount);
    for (GridCell& cell : row.cells) cell.textColor = colour;
    row.cells[kGridType].image = type;
    if (attachment) row.cells[kGridAttachment].image = 5;
    row.cells[kGridFrom].text = from.toStdU16String();
    row.cells[kGridSubject].text = subject.toStdU16String();
    row.cells[kGridKey].hasValue = true;
    row.cells[kGridKey].value = key;
    row.cells[kGridDate].text = date.toStdU16String();
    row.cells[kGridStatus].text = u"Read";
    return row;
}

// Where an item's text and icon are drawn in the viewport: the pixels that change when the item
// is painted without them.
struct DrawnItem {
    QRect text;
    QRect icon;
};

QRect ChangedPixels(const QImage& a, const QImage& b, const QRect& within) {
    QRect changed;
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) changed |= QRect(x, y, 1, 1);
    return changed;
}

DrawnItem FindDrawnItem(QTreeWidget* tree, QTreeWidgetItem* item) {
    auto paint = [&] { return tree->viewport()->grab().toImage(); };
    const QRect row = tree->visualItemRect(item).intersected(tree->viewport()->rect());
    const QString text = item->text(0);
    const QIcon icon = item->icon(0);
    const QImage full = paint();
    item->setText(0, QString());
    const QImage noText = paint();
    item->setIcon(0, QIcon());
    const QImage neither = paint();
    item->setText(0, text);
    item->setIcon(0, icon);
    return {ChangedPixels(full, noText, row), ChangedPixels(noText, neither, row)};
}

TEST(ItemGridTest, ElevenColumnsWithTitlesWidthsAndHeaderImages) {
    CItemGridWidget grid;
    ASSERT_EQ(grid.GetColumnCount(), 11);
    const char* titles[] = {"Importance",
                            "Icon",
                            "Attachment",
                            "From",
                            "Subject",
                            "Message Id",
                            "row position in msg table",
                            "Date/Time",
                            "Status",
                            "DATE CALENDER START",
                            "DATE CALENDER END"};
    const int widths[] = {20, 20, 20, 150, 200, 0, 0, 200, 200, 0, 0};
    const bool fixed[] = {true, true, true, false, false, true, true, false, false, true, true};
    for (int column = 0; column < 11; ++column) {
        EXPECT_EQ(grid.model()->headerData(column, Qt::Horizontal).toString(), titles[column]);
        EXPECT_EQ(grid.header()->sectionSize(column), widths[column]) << column;
        EXPECT_EQ(grid.header()->sectionResizeMode(column) == QHeaderView::Fixed, fixed[column]);
        const QVariant image = grid.model()->headerData(column, Qt::Horizontal, Qt::DecorationRole);
        EXPECT_EQ(!image.value<QIcon>().isNull(), column < 3) << column;
        EXPECT_FALSE(grid.header()->isSectionHidden(column));
    }
    EXPECT_FALSE(grid.header()->sectionsMovable());
}

TEST(ItemGridTest, RowsKeepCellsImagesColoursAndTheKey) {
    CItemGridWidget grid;
    grid.AddRow(MakeRow("Ann", "Hello", 0, 0x123456789ALL, "Mon 01/02/2006 10:00 AM", true), true);
    grid.AddRow(MakeRow("Bob", "Deleted", 8, -5, "", false, kTextColorRed), false);
    EXPECT_EQ(grid.GetRowCount(), 2);
    EXPECT_FALSE(grid.GetSelectedRow(nullptr));

    grid.SelectRow(1);
    GridRow row;
    ASSERT_TRUE(grid.GetSelectedRow(&row));
    EXPECT_EQ(row.cells[kGridFrom].text, u"Bob");
    EXPECT_EQ(row.cells[kGridType].image, 8);
    EXPECT_EQ(row.cells[kGridKey].value, -5);
    EXPECT_EQ(row.cells[kGridFrom].textColor, kTextColorRed);
    const QModelIndex sender = grid.model()->index(1, 3);
    EXPECT_EQ(sender.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(255, 0, 0));
    EXPECT_FALSE(grid.model()->index(1, 1).data(Qt::DecorationRole).value<QIcon>().isNull());

    grid.SelectRow(0);
    ASSERT_TRUE(grid.GetSelectedRow(&row));
    EXPECT_EQ(row.cells[kGridKey].value, 0x123456789ALL);
    EXPECT_EQ(row.cells[kGridAttachment].image, 5);

    grid.RemoveAll();
    EXPECT_EQ(grid.GetRowCount(), 0);
    EXPECT_FALSE(grid.GetSelectedRow(&row));
}

TEST(ListViewTest, CaptionShowsTheCountOnlyWhenRowsExist) {
    CTesselListView view;
    view.SetFolderCaption("Inbox", QIcon(), false);
    EXPECT_EQ(view.UpdateItemCount(QIcon()), 0);
    EXPECT_EQ(view.Caption()->Text(), "Inbox");

    view.Grid()->AddRow(MakeRow("a", "b", 0, 1, ""), true);
    EXPECT_EQ(view.UpdateItemCount(QIcon()), 1);
    EXPECT_EQ(view.Caption()->Text(), "Inbox (1 )");
    for (int i = 0; i < 11; ++i) view.Grid()->AddRow(MakeRow("a", "b", 0, i + 2, ""), false);
    EXPECT_EQ(view.UpdateItemCount(QIcon()), 12);
    EXPECT_EQ(view.Caption()->Text(), "Inbox (12 )");
    EXPECT_EQ(view.ItemCount(), 12);

    // A new caption resets the count but keeps the rows until the grid is cleared.
    view.SetFolderCaption("Calendar", QIcon(), true);
    EXPECT_EQ(view.ItemCount(), 0);
    EXPECT_EQ(view.Caption()->Text(), "Calendar");
    EXPECT_TRUE(view.IsCalendarShown());
}

TEST(ListViewTest, LayoutOfTopRowGridAndPlanner) {
    CTesselListView view;
    view.resize(601, 300);
    view.show();
    EXPECT_EQ(view.ToolBar()->geometry(), QRect(0, 0, 170, 25));
    EXPECT_EQ(view.BusyAnimation()->geometry().size(), QSize(0, 0));
    EXPECT_EQ(view.Caption()->geometry(), QRect(170, 0, 431, 25));
    EXPECT_EQ(view.Grid()->geometry(), QRect(0, 25, 601, 275));
    EXPECT_EQ(view.Planner()->geometry().size(), QSize(0, 0));

    view.SetBusy(true);
    EXPECT_EQ(view.BusyAnimation()->geometry(), QRect(170, 0, 21, 25));
    EXPECT_EQ(view.Caption()->geometry(), QRect(191, 0, 410, 25));
    EXPECT_TRUE(view.BusyAnimation()->IsPlaying());
    view.SetBusy(false);
    EXPECT_EQ(view.Caption()->geometry(), QRect(170, 0, 431, 25));

    // The calendar takes the right half; an odd width gives the extra pixel to the planner.
    view.SetFolderCaption("Calendar", QIcon(), true);
    EXPECT_EQ(view.Grid()->geometry(), QRect(0, 25, 300, 275));
    EXPECT_EQ(view.Planner()->geometry(), QRect(300, 25, 301, 275));
    view.OnToggleCalendar();
    EXPECT_EQ(view.Grid()->geometry(), QRect(0, 25, 601, 275));
    EXPECT_EQ(view.Planner()->geometry().size(), QSize(0, 0));
}

TEST(ListViewTest, ToolbarCommandsAndPlannerViews) {
    CTesselListView view;
    const QList<QAction*> actions = view.ToolBar()->actions();
    ASSERT_EQ(actions.size(), 7);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(actions[i]->data().toInt(), ID_SAVE_LIST_HTML + i);
    // Prompt (status bar) and tooltip of each button, blanks included.
    const struct {
        const char* prompt;
        const char* tip;
    } texts[] = {
        {"Save list information to HTML file", "Save list information to HTML file"},
        {"Stop current process ", " Stop current process "},
        {"Show/hide Calendar view", "Show/hide Calendar view"},
        {"Show one day", "Show one day"},
        {"Show working days", "Show working days"},
        {"Show week days ", " Show week days"},
        {"Show month days ", " Show month days"},
    };
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(actions[i]->statusTip(), texts[i].prompt) << i;
        EXPECT_EQ(actions[i]->toolTip(), texts[i].tip) << i;
    }
    EXPECT_EQ(view.ToolBar()->iconSize(), QSize(16, 15));
    // All seven buttons fit the toolbar's 170 pixels (none moves into an overflow menu).
    view.resize(600, 300);
    view.show();
    QCoreApplication::processEvents();
    for (QAction* action : actions) {
        QWidget* button = view.ToolBar()->widgetForAction(action);
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isVisible()) << action->data().toInt();
        EXPECT_LE(button->geometry().right(), 170);
    }

    EXPECT_EQ(view.PlannerType(), 2);  // week at start
    const struct {
        int id;
        CPlannerWidget::View view;
    } cases[] = {{ID_CALENDAR_DAY, CPlannerWidget::View::Day},
                 {ID_CALENDAR_WORKWEEK, CPlannerWidget::View::WorkWeek},
                 {ID_CALENDAR_MONTH, CPlannerWidget::View::Month},
                 {ID_CALENDAR_WEEK, CPlannerWidget::View::Week}};
    for (const auto& c : cases) {
        view.CommandAction(c.id)->trigger();
        EXPECT_EQ(view.Planner()->GetView(), c.view) << c.id;
    }
    // The type persists when another folder is opened.
    view.OnCalendarMonth();
    view.SetFolderCaption("Other", QIcon(), false);
    view.SetFolderCaption("Calendar", QIcon(), true);
    EXPECT_EQ(view.Planner()->GetView(), CPlannerWidget::View::Month);

    // Enable rules of the view itself.
    EXPECT_FALSE(view.IsCommandEnabled(ID_SAVE_LIST_HTML));
    view.Grid()->AddRow(MakeRow("a", "b", 0, 1, ""), true);
    view.UpdateItemCount(QIcon());
    EXPECT_TRUE(view.IsCommandEnabled(ID_SAVE_LIST_HTML));
    EXPECT_FALSE(view.IsCommandEnabled(ID_STOP_PROCESS));
    EXPECT_TRUE(view.IsCommandEnabled(ID_CALENDAR_DAY));
}

TEST(ListViewTest, RowSelectionGivesTheHeaderThenTheItemRequest) {
    ClearAllSettings();
    CMainFrame frame;
    CTesselListView* view = frame.ListView();
    CItemGridWidget* grid = view->Grid();
    QStringList order;
    QList<QPair<int, qint64>> requests;
    QObject::connect(&frame, &CMainFrame::ItemRequested, [&](int type, qint64 key) {
        // The header is in place before the request arrives.
        order << frame.PreviewView()->SubjectText();
        requests.append({type, key});
    });

    grid->AddRow(
        MakeRow("Ann\tSmith", "Lunch\tplans", 8, 0x1122334455667788LL, "Tue 03/04/2008 09:30 AM"),
        true);
    grid->AddRow(MakeRow("Bob", "Report", 0, 42, "Wed 03/05/2008 10:00 AM"), true);

    grid->SelectRow(0);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].first, 8);
    EXPECT_EQ(requests[0].second, 0x1122334455667788LL);
    EXPECT_EQ(order[0], "Lunch plans");
    EXPECT_EQ(frame.PreviewView()->FromText(), "Ann Smith");
    EXPECT_EQ(frame.PreviewView()->ItemType(), 8);
    EXPECT_EQ(frame.PreviewView()->DateText(), "Tue 03/04/2008 09:30 AM");
    EXPECT_EQ(frame.ItemDateText(), "Tue 03/04/2008 09:30 AM");

    // Moving with the keyboard requests each row reached.
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Down);
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[1].second, 42);
    EXPECT_EQ(frame.PreviewView()->SubjectText(), "Report");

    // The same row again does nothing; another and then the first again loads the first again.
    view->OnListSelChanged();
    EXPECT_EQ(requests.size(), 2);
    grid->SelectRow(0);
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(requests[2].second, 0x1122334455667788LL);

    // Rows of a refilled grid are new rows, even at the same place.
    grid->RemoveAll();
    grid->AddRow(MakeRow("Cid", "New", 1, 7, ""), true);
    grid->SelectRow(0);
    ASSERT_EQ(requests.size(), 4);
    EXPECT_EQ(requests[3].second, 7);
}

TEST(FolderTreeTest, ItemsAreInsertedSortedAndAddressedByHandle) {
    CFolderTreeControl tree;
    const TreeItem root = tree.InsertItem(u"/data/priv1.edb", 9, kTreeRoot);
    const TreeItem mailbox = tree.InsertItem(u"Mailbox - Zed", 12, root);
    const TreeItem second = tree.InsertItem(u"mailbox - adam", 12, root);
    const TreeItem third = tree.InsertItem(u"Mailbox - Mia", 12, root);
    const TreeItem inbox = tree.InsertItem(u"Inbox", 3, second);
    tree.Expand(root);

    EXPECT_EQ(tree.GetChildItem(kTreeRoot), root);
    EXPECT_EQ(tree.GetChildItem(root), second);
    EXPECT_EQ(tree.GetNextSiblingItem(second), third);
    EXPECT_EQ(tree.GetNextSiblingItem(third), mailbox);
    EXPECT_EQ(tree.GetNextSiblingItem(mailbox), 0u);
    EXPECT_EQ(tree.GetChildItem(second), inbox);
    EXPECT_EQ(tree.GetItemText(inbox), u"Inbox");
    EXPECT_EQ(tree.GetItemImage(root), 9);
    EXPECT_TRUE(tree.ItemOf(root)->isExpanded());
    EXPECT_FALSE(tree.ItemOf(inbox)->icon(0).isNull());

    // Deleting a subtree forgets its handles; handles are not reused.
    tree.DeleteItem(second);
    EXPECT_EQ(tree.GetItemText(inbox), u"");
    EXPECT_EQ(tree.GetChildItem(root), third);
    const TreeItem again = tree.InsertItem(u"Inbox", 3, third);
    EXPECT_NE(again, inbox);
    EXPECT_EQ(tree.InsertItem(u"orphan", 10, inbox), 0u);
    tree.DeleteAllItems();
    EXPECT_EQ(tree.GetChildItem(kTreeRoot), 0u);
    EXPECT_EQ(tree.GetItemImage(root), -1);

    // Many siblings, names repeated in other cases, in no order: sorted without case, those of
    // equal names in the order they came.
    const TreeItem parent = tree.InsertItem(u"db", 9, kTreeRoot);
    std::vector<std::pair<QString, TreeItem>> added;
    uint32_t state = 7;
    for (int i = 0; i < 300; ++i) {
        state = state * 1103515245U + 12345U;
        QString name = QString("Folder %1").arg((state >> 16) % 37);
        if ((state >> 8) & 1) name = name.toUpper();
        added.emplace_back(name, tree.InsertItem(name.toStdU16String(), 10, parent));
    }
    std::stable_sort(added.begin(), added.end(), [](const auto& a, const auto& b) {
        return QString::compare(a.first, b.first, Qt::CaseInsensitive) < 0;
    });
    TreeItem child = tree.GetChildItem(parent);
    for (const auto& [name, handle] : added) {
        ASSERT_EQ(child, handle) << name.toStdString();
        child = tree.GetNextSiblingItem(child);
    }
    EXPECT_EQ(child, 0u);
}

TEST(FolderViewTest, LabelClicksPostRequestsAndUpDownReleasesSendThem) {
    CTesselFolderView view;
    view.resize(300, 400);
    view.show();
    EXPECT_EQ(view.Caption()->Text(), "Folder List");
    EXPECT_EQ(view.Caption()->geometry(), QRect(0, 0, 300, 25));
    EXPECT_EQ(view.Tree()->geometry(), QRect(0, 25, 300, 375));
    CFolderTreeControl* tree = view.Tree();
    const TreeItem root = tree->InsertItem(u"/data/priv1.edb", 9, kTreeRoot);
    const TreeItem a = tree->InsertItem(u"Alpha", 10, root);
    const TreeItem b = tree->InsertItem(u"Beta", 10, root);
    tree->Expand(root);
    QCoreApplication::processEvents();

    QSignalSpy posted(&view, &CTesselFolderView::FolderRequestPosted);
    QSignalSpy sent(&view, &CTesselFolderView::FolderRequestSent);
    const DrawnItem drawn = FindDrawnItem(tree, tree->ItemOf(b));
    ASSERT_FALSE(drawn.text.isEmpty());
    ASSERT_FALSE(drawn.icon.isEmpty());
    ASSERT_LT(drawn.icon.right(), drawn.text.left());
    const int y = drawn.text.center().y();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, drawn.text.center());
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(posted[0][0].value<TreeItem>(), b);
    // At either end of the drawn text.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(drawn.text.left(), y));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(drawn.text.right(), y));
    EXPECT_EQ(posted.size(), 3);
    // Beside the label: on the icon, and right of the text.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, drawn.icon.center());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(drawn.text.right() + 30, y));
    EXPECT_EQ(posted.size(), 3);
    EXPECT_TRUE(tree->hasFocus());

    // A double-click is one click notification: one request.
    QWindow* window = view.windowHandle();
    ASSERT_NE(window, nullptr);
    QTest::mouseDClick(window, Qt::LeftButton, {},
                       tree->viewport()->mapTo(&view, drawn.text.center()));
    QCoreApplication::processEvents();
    EXPECT_EQ(posted.size(), 4);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, drawn.text.center());
    EXPECT_EQ(posted.size(), 5);
    posted.clear();

    // A disabled tree (during a scan or an item load) takes no clicks, also when they reach it
    // (the work's event pumping delivers held input).
    tree->setEnabled(false);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, drawn.text.center());
    EXPECT_TRUE(posted.isEmpty());
    tree->setEnabled(true);

    // Up or Down: one request, on release, for the item selected then; Space does nothing.
    tree->SelectItem(a);
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_Down);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0][0].value<TreeItem>(), b);
    QTest::keyClick(tree, Qt::Key_Space);
    EXPECT_EQ(sent.size(), 1);
    tree->setCurrentItem(nullptr);
    QTest::keyRelease(tree, Qt::Key_Up);
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[1][0].value<TreeItem>(), 0u);
    EXPECT_TRUE(posted.isEmpty());
}

// The tree is one with lines and buttons, and shows every label whole: the database's path as the
// root's label is wider than the pane, which then scrolls sideways to it.
TEST(FolderViewTest, LabelsAreShownWholeAndLinesJoinTheItems) {
    CTesselFolderView view;
    view.resize(200, 300);
    view.show();
    CFolderTreeControl* tree = view.Tree();
    const QString path =
        "/srv/exchange/storage groups/first storage group/mailbox store/exchange2003.edb";
    const TreeItem root = tree->InsertItem(path.toStdU16String(), 9, kTreeRoot);
    const TreeItem alpha = tree->InsertItem(u"Alpha", 12, root);
    const TreeItem beta = tree->InsertItem(u"Beta", 12, root);
    tree->InsertItem(u"Inbox", 3, alpha);
    tree->InsertItem(u"Sent Items", 7, alpha);
    tree->Expand(root);
    tree->Expand(alpha);
    QCoreApplication::processEvents();

    // The column reaches past the whole label, and the scroll bar's range covers the column.
    const int labelEnd = tree->LabelRect(root).right() + tree->horizontalScrollBar()->value();
    EXPECT_GT(labelEnd, tree->viewport()->width());
    EXPECT_GE(tree->header()->sectionSize(0), labelEnd);
    EXPECT_GE(tree->horizontalScrollBar()->maximum() + tree->viewport()->width(),
              tree->header()->sectionSize(0));
    // Scrolled to its end, the label ends inside the pane.
    tree->horizontalScrollBar()->setValue(tree->horizontalScrollBar()->maximum());
    EXPECT_LT(tree->LabelRect(root).right(), tree->viewport()->width());

    // Dotted lines in the branch area of a leaf (the last child: a line from above and one to its
    // icon), where an arrow style draws nothing.
    tree->horizontalScrollBar()->setValue(0);
    const QImage image = tree->viewport()->grab().toImage();
    const QRect row = tree->visualItemRect(tree->ItemOf(beta));
    const QRgb line = tree->palette().color(QPalette::Dark).rgba();
    int linePixels = 0;
    for (int y = row.top(); y <= row.bottom(); ++y)
        for (int x = 0; x < row.left(); ++x)
            if (image.pixel(x, y) == line) ++linePixels;
    EXPECT_GT(linePixels, 4);
    EXPECT_TRUE(view.grab().save(ScreenshotDir() + "/folder_tree_lines_and_long_label.png"));
}

TEST(FolderViewTest, FrameServesALabelClickAfterTheCurrentEvent) {
    ClearAllSettings();
    CMainFrame frame;
    QList<TreeItem> requests;
    QObject::connect(&frame, &CMainFrame::FolderRequested,
                     [&](TreeItem item) { requests << item; });
    CFolderTreeControl* tree = frame.FolderView()->Tree();
    const TreeItem root = tree->InsertItem(u"db", 9, kTreeRoot);
    emit frame.FolderView()->FolderRequestPosted(root);
    EXPECT_TRUE(requests.isEmpty());
    QCoreApplication::processEvents();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0], root);
    emit frame.FolderView()->FolderRequestSent(root);
    EXPECT_EQ(requests.size(), 2);
}

}  // namespace
