// The store drives the application's own widgets: a sample database, built into a temporary
// folder, is scanned into the main window's folder tree and its calendar folder is listed into
// the grid and the calendar. What the widgets hold is compared with what the recording fakes get
// from the same database, and the main window is saved as a picture to look at.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <memory>
#include <string>

#include "app/dialogs/progress_wait_dlg.h"
#include "app/grid/item_grid_widget.h"
#include "app/grid/list_view.h"
#include "app/image_lists.h"
#include "app/main_frame.h"
#include "app/planner/planner_widget.h"
#include "app/tree/folder_tree_control.h"
#include "app/tree/folder_view.h"
#include "ese/database_header.h"
#include "platform/text_codec.h"
#include "store/appointment_color.h"
#include "store/edb_reader.h"
#include "tests/app/app_test_support.h"
#include "tests/app/sample_database.h"
#include "tests/store/recording_fakes.h"
#include "tests/support/sample_description.h"
#include "tests/support/tz_guard.h"
#include "tools/writer/exchange_database.h"

namespace {

class StoreWidgetsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        esewriter::ExchangeDescription description;
        ASSERT_TRUE(ReadSampleDescription("exchange2013", &description))
            << SampleJsonPath("exchange2013");
        base = dir.path().toStdString();
        edb = base + "/priv1.edb";
        stm = base + "/priv1.stm";
        esewriter::WriteExchangeDatabase(description, edb, stm);
        ASSERT_TRUE(GetDatabaseFileInfo(edb, info));
        // The header tells what the description asked for.
        ASSERT_EQ(info.pageSize, description.pageSize);
        ASSERT_EQ(info.formatRevision, static_cast<int32_t>(description.formatRevision));
        savedColor = AppointmentColorCounter;
    }
    void TearDown() override { AppointmentColorCounter = savedColor; }

    // A reader wired as the main window wires it: its own work folder, the header's page size
    // and revision, the root item (image 9) in the given tree, the progress controls and the
    // calendar.
    std::unique_ptr<CEdbReader> MakeReader(const std::string& work, ITreeControl* tree,
                                           IPlanner* planner, ITextControl* step,
                                           ITextControl* name, ITextControl* counter,
                                           IProgressBar* bar) {
        std::filesystem::create_directories(base + "/" + work);
        auto reader = std::make_unique<CEdbReader>(base + "/" + work + "/");
        reader->SetDatabaseFormat(info.pageSize, info.formatRevision);
        reader->planner = planner;
        reader->stepText = step;
        reader->nameText = name;
        reader->counterText = counter;
        reader->progressBar = bar;
        reader->rootItem = tree->InsertItem(Utf8ToUtf16(edb), 9, kTreeRoot);
        return reader;
    }

    QTemporaryDir dir;
    TzGuard tz{"UTC"};
    std::string base, edb, stm;
    EseDatabaseInfo info;
    uint32_t savedColor = 0;
};

TEST_F(StoreWidgetsTest, ScanAndCalendarListFillTheWidgetsAsTheyFillTheFakes) {
    // The same scan and list against the recording fakes.
    fakes::RecordingTree fakeTree;
    fakes::RecordingGrid fakeGrid;
    fakes::RecordingPlanner fakePlanner;
    fakes::RecordingText fakeStep, fakeName, fakeCounter;
    fakes::RecordingBar fakeBar;
    auto fakeReader =
        MakeReader("fake", &fakeTree, &fakePlanner, &fakeStep, &fakeName, &fakeCounter, &fakeBar);
    ASSERT_TRUE(fakeReader->ScanDatabase(edb, stm, info.pageSize, &fakeTree));
    const TreeItem fakeCalendar =
        FindTreePath(fakeTree, fakeReader->rootItem, u"Alice Example/Calendar");
    ASSERT_NE(fakeCalendar, 0u);
    AppointmentColorCounter = 10;
    ASSERT_TRUE(fakeReader->LoadFolderItems(fakeCalendar, &fakeGrid));
    ASSERT_EQ(fakeGrid.rows.size(), 11u);
    ASSERT_EQ(fakePlanner.appointments.size(), 11u);
    fakeReader.reset();  // the database is opened exclusively

    ClearAllSettings();
    CMainFrame frame;
    frame.resize(1400, 860);
    frame.show();
    CFolderTreeControl* tree = frame.FolderView()->Tree();
    CItemGridWidget* grid = frame.ListView()->Grid();
    CPlannerWidget* planner = frame.ListView()->Planner();
    CProgressWaitDlg* progress = frame.ProgressDialog();
    auto reader = MakeReader("qt", tree, planner, progress->StepText(), progress->NameText(),
                             progress->CounterText(), progress->ProgressBar());
    ASSERT_TRUE(reader->ScanDatabase(edb, stm, info.pageSize, tree));

    // The tree: same texts, images, order, nesting and expanded items; icons from the list.
    std::string fakeDump;
    DumpFakeLevel(fakeTree, kTreeRoot, 0, &fakeDump);
    EXPECT_EQ(DumpWidgetTree(*tree), fakeDump);
    EXPECT_NE(fakeDump.find("  Alice Example ["), std::string::npos) << fakeDump;
    EXPECT_EQ(progress->StepText()->text().toStdU16String(), fakeStep.Last());

    // The calendar folder's list: the rows and their eleven cells, shown as the store gave them.
    const TreeItem calendar = FindTreePath(*tree, reader->rootItem, u"Alice Example/Calendar");
    ASSERT_NE(calendar, 0u);
    EXPECT_EQ(tree->GetItemImage(calendar), 1);
    AppointmentColorCounter = 10;
    ASSERT_TRUE(reader->LoadFolderItems(calendar, grid));
    ASSERT_EQ(grid->GetRowCount(), 11);
    ASSERT_EQ(grid->model()->rowCount(), 11);
    ASSERT_EQ(grid->model()->columnCount(), 11);
    for (int i = 0; i < grid->GetRowCount(); ++i) {
        const GridRow& expected = fakeGrid.rows[static_cast<size_t>(i)];
        EXPECT_EQ(fakes::RowLine(grid->RowCells(i)), fakes::RowLine(expected)) << "row " << i;
        for (int column = 0; column < 11; ++column)
            EXPECT_EQ(grid->model()->index(i, column).data().toString().toStdU16String(),
                      expected.cells[static_cast<size_t>(column)].text)
                << "row " << i << " column " << column;
    }

    // The calendar holds the appointments, with their texts and colours.
    ASSERT_EQ(planner->AppointmentCount(), 11);
    for (int i = 0; i < 11; ++i) {
        const Appointment& expected = fakePlanner.appointments[static_cast<size_t>(i)];
        EXPECT_EQ(planner->AppointmentText(i).toStdU16String(), expected.description);
        EXPECT_EQ(planner->AppointmentColor(i),
                  CPlannerWidget::ColorFromColorRef(expected.backgroundColor));
    }

    // The picture: the real tree with the calendar folder selected, its list and the calendar
    // moved to the first appointment.
    tree->SelectItem(calendar);
    frame.ListView()->SetFolderCaption("Calendar", FolderImages()[1], true);
    frame.SetCalendarFlag(true);
    frame.ListView()->UpdateItemCount(FolderImages()[1]);
    planner->SetDate(fakePlanner.appointments[0].start, true);
    EXPECT_EQ(planner->AppointmentsOnDay(planner->CurrentDate()).size(), 1u);
    QCoreApplication::processEvents();
    EXPECT_TRUE(frame.grab().save(ScreenshotDir() + "/main_window_database.png"));
}

}  // namespace
