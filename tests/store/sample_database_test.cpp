// The sample databases that users are pointed at, built from their descriptions, as the store
// shows them: the folder tree and the item lists of chosen folders.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/text_codec.h"
#include "recording_fakes.h"
#include "store/appointment_color.h"
#include "store/edb_reader.h"
#include "store/item_record.h"
#include "tests/store/reader_setup.h"
#include "tests/support/sample_description.h"
#include "tests/support/tz_guard.h"
#include "tools/support/fresh_tmpdir.h"
#include "tools/writer/exchange_database.h"

namespace {

// Each instance writes one sample database from its description into a fresh temporary folder and
// scans it into the recording tree. It leaves the reader ready for List to load folders into the
// recording grid and planner. The parameter is the sample's name, as passed to
// ReadSampleDescription.
class SampleDatabaseTest : public ::testing::TestWithParam<std::string> {
  protected:
    // The planner, the root item and the color counter are all in place before ScanDatabase runs.
    // Any failed ASSERT here ends SetUp, and gtest then skips the test body.
    void SetUp() override {
        esewriter::ExchangeDescription description;
        // On failure the message gives the path SampleJsonPath reports for this sample.
        ASSERT_TRUE(ReadSampleDescription(GetParam(), &description)) << SampleJsonPath(GetParam());
        const std::string edb = tmp.Path() + "/sample.edb";
        // The second file is written beside the database, and the scan below is given the same
        // path.
        esewriter::WriteExchangeDatabase(description, edb, tmp.Path() + "/sample.stm");
        // The reader works in the temporary folder; the format revision is narrowed to the int32_t
        // that MakeReader takes.
        reader = MakeReader(tmp.Path() + "/", description.pageSize,
                            static_cast<int32_t>(description.formatRevision));
        reader->planner = &planner;
        // Image 9 and kTreeRoot make the top node; the mailbox nodes the scan adds are read back
        // as children of this item.
        root = tree.InsertItem(u"sample.edb", 9, kTreeRoot);
        reader->rootItem = root;
        // The global AppointmentColorCounter is saved and then set to 10, so every test starts
        // from the same count; TearDown puts the saved value back for the tests that run later.
        savedColor = AppointmentColorCounter;
        AppointmentColorCounter = 10;
        ASSERT_TRUE(
            reader->ScanDatabase(edb, tmp.Path() + "/sample.stm", description.pageSize, &tree));
    }
    void TearDown() override { AppointmentColorCounter = savedColor; }

    // Loads the folder at `path` (names joined with '/') into the grid. The planner's appointments
    // are cleared first, so after a load they hold only that folder's. The grid is not cleared, so
    // the row counts checked after several loads rely on each load replacing its rows. Callers
    // wrap this in ASSERT_NO_FATAL_FAILURE because the ASSERT below only leaves this helper.
    void List(const std::u16string& path) {
        const TreeItem item = tree.FindPath(root, path);
        // FindPath gives 0 when no item matches the path.
        ASSERT_NE(item, 0u);
        planner.appointments.clear();
        EXPECT_TRUE(reader->LoadFolderItems(item, &grid));
    }

    // The texts of column `cell`, one per grid row in row order; for example, Cells(4)[0] is "RE:
    // Quarterly report" after the Inbox load.
    std::vector<std::u16string> Cells(int cell) const {
        std::vector<std::u16string> out;
        for (const auto& row : grid.rows) out.push_back(row.cells[static_cast<size_t>(cell)].text);
        return out;
    }

    // Texts of the direct children of `item`, in the tree's order.
    std::vector<std::u16string> ChildTexts(TreeItem item) const {
        std::vector<std::u16string> out;
        for (TreeItem child : tree.Children(item)) out.push_back(tree.GetItemText(child));
        return out;
    }

    FreshTmpdir tmp;
    // Date texts such as "Sat 05/14/2011 15:30 PM" are expected in UTC, so the guard holds the
    // time zone at UTC for the fixture's life.
    TzGuard tz{"UTC"};
    fakes::RecordingTree tree;
    fakes::RecordingGrid grid;
    fakes::RecordingPlanner planner;
    TreeItem root = 0;
    // Declared after planner, so it is destroyed before the planner it holds a pointer to.
    std::unique_ptr<CEdbReader> reader;
    uint32_t savedColor = 0;
};

TEST_P(SampleDatabaseTest, MailboxesAndFolders) {
    // The system mailbox ("CN=" and "O=") is left out.
    EXPECT_EQ(ChildTexts(root), (std::vector<std::u16string>{u"Alice Example", u"Bob Example"}));
    const TreeItem alice = tree.FindChild(root, u"Alice Example");
    ASSERT_EQ(ChildTexts(alice),
              (std::vector<std::u16string>{u"Bulk", u"Calendar", u"Contacts", u"Deleted Items",
                                           u"Drafts", u"Inbox", u"Journal", u"Notes", u"Outbox",
                                           u"Sent Items", u"Tasks"}));
    // Expected images in the order of the child list above; for example, Bulk 10, Calendar 1,
    // Contacts 11.
    const int images[] = {10, 1, 11, 10, 2, 3, 4, 5, 6, 7, 8};
    int i = 0;
    for (TreeItem child : tree.Children(alice)) EXPECT_EQ(tree.GetItemImage(child), images[i++]);
    // Two sibling folders named "Projects": the first with its subtree.
    EXPECT_NE(tree.FindPath(root, u"Alice Example/Inbox/Projects/Archive"), 0u);
    EXPECT_EQ(ChildTexts(tree.FindPath(root, u"Alice Example/Inbox")),
              std::vector<std::u16string>{u"Projects"});
}

TEST_P(SampleDatabaseTest, InboxList) {
    ASSERT_NO_FATAL_FAILURE(List(u"Alice Example/Inbox"));
    ASSERT_EQ(grid.rows.size(), 8u);
    EXPECT_EQ(Cells(4),
              (std::vector<std::u16string>{u"RE: Quarterly report", u"No sender in the list row",
                                           u"Deleted message", u"A post", u"Undeliverable: test",
                                           u"Read: note", u"Old date", u"Signed mail"}));
    EXPECT_EQ(Cells(3)[0], u"Bob Example");
    EXPECT_EQ(Cells(3)[1].substr(0, 12), u"Carol Sender");  // from the body row
    EXPECT_EQ(Cells(3)[7], u"Heidi H");
    // Row 2 is the deleted message, and its column-8 text keeps a leading space.
    EXPECT_EQ(Cells(8)[2], u" DELETED");
    // Column 7 holds the date as weekday, month/day/year, 24-hour time and AM or PM, so 15:30
    // reads as "15:30 PM".
    EXPECT_EQ(Cells(7)[0], u"Sat 05/14/2011 15:30 PM");
    EXPECT_EQ(Cells(7)[3], u"Wed 05/18/2011 08:00 AM");
    EXPECT_EQ(Cells(7)[6], u"");  // 1899 is no date
    EXPECT_EQ(grid.rows[0].cells[kGridAttachment].image, 5);
    // The key cell holds a number rather than text; DetailsOfRow hands it back to the reader.
    EXPECT_EQ(grid.rows[0].cells[kGridKey].value, 0x0001000100000001);
}

TEST_P(SampleDatabaseTest, CalendarTasksAndBulk) {
    ASSERT_NO_FATAL_FAILURE(List(u"Alice Example/Calendar"));
    ASSERT_EQ(grid.rows.size(), 11u);
    ASSERT_EQ(planner.appointments.size(), 11u);
    // The first nine appointments start on days 2 to 10 and run from 09:00 to 10:00; the last two
    // each lack either an end or a start.
    for (size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(planner.appointments[i].start.day, static_cast<int>(i) + 2);
        EXPECT_EQ(planner.appointments[i].start.hour, 9);
        EXPECT_EQ(planner.appointments[i].end.hour, 10);
    }
    EXPECT_EQ(planner.appointments[9].end.day, 22);     // start only: one day later
    EXPECT_EQ(planner.appointments[10].start.day, 21);  // end only: one day earlier
    // This value is checked with AppointmentColorCounter started at 10 by SetUp.
    EXPECT_EQ(planner.appointments[1].backgroundColor, 7010u);

    ASSERT_NO_FATAL_FAILURE(List(u"Alice Example/Tasks"));
    // Column 9 is a task's start and column 10 its due date, as the first task's details show; the
    // second task has no due date.
    EXPECT_EQ(Cells(9), (std::vector<std::u16string>{u"Fri 07/01/2011 08:00 AM",
                                                     u"Mon 07/11/2011 08:00 AM"}));
    EXPECT_EQ(Cells(10), (std::vector<std::u16string>{u"Sun 07/10/2011 08:00 AM", u""}));
    EXPECT_EQ(Cells(7)[1], u"Mon 07/11/2011 08:00 AM");  // the creation date stands in

    ASSERT_NO_FATAL_FAILURE(List(u"Alice Example/Contacts"));
    ASSERT_EQ(grid.rows.size(), 2u);
    // Rows 0 and 1 are the contact and the distribution list that EachKindShowsItsDetails reads,
    // and each has its own type image.
    EXPECT_EQ(grid.rows[0].cells[kGridType].image, 9);
    EXPECT_EQ(grid.rows[1].cells[kGridType].image, 11);

    ASSERT_NO_FATAL_FAILURE(List(u"Alice Example/Bulk"));
    EXPECT_EQ(grid.rows.size(), 1200u);
}

// What the details pane shows for the row at `index` of the listed folder.
std::u16string DetailsOfRow(CEdbReader& reader, const fakes::RecordingGrid& grid, size_t index) {
    // The item's type and key are read back from the grid row, as the type cell's image and the
    // key cell's value, and passed to LoadItemContent. The recipients and sender texts it fills
    // are dropped, and only the record's details text is returned.
    const GridRow& row = grid.rows.at(index);
    const int64_t key = row.cells[kGridKey].value;
    std::u16string recipients;
    std::u16string from;
    CItemRecord record;
    reader.LoadItemContent(row.cells[kGridType].image, &key, recipients, from, &record, true);
    return record.detailsText;
}

// Every kind of item with details shows them: a contact with its phones and e-mail addresses,
// the list's members, the journal entry's and the tasks' fields, an appointment's place.
TEST_P(SampleDatabaseTest, EachKindShowsItsDetails) {
    const struct {
        const char* what;
        const char16_t* folder;
        size_t row;
        std::vector<std::u16string> lines;  // the whole text, or lines of it with "..." first
    } cases[] = {
        {"contact",
         u"Alice Example/Contacts",
         0,
         {u"...", u"First Name : Judy\r\n", u"Full Name : Judy Contact\r\n",
          u"Phone Number Busness      : +1 555 0100\r\n",
          u"Busness Address city           : Springfield\r\n",
          u"Email Address 1    : judy@example.com\r\n",
          u"Email Address 2    : judy.contact@example.org\r\n",
          u"Birthday : Sat 04/12/1975 12:00 PM\r\n"}},
        {"distribution list",
         u"Alice Example/Contacts",
         1,
         {u"Full Name : Team list\r\n", u"Categories          : Team\r\n",
          u"Distribution list email : Team list<alice@example.com>,<bob@example.com>,"
          u"<judy@example.com>\r\n"}},
        {"journal entry",
         u"Alice Example/Journal",
         0,
         {u"Entry Type : Phone call\r\n", u"Company : Example Corp\r\n",
          u"Start Date Time : Mon 02/01/2010 10:00 AM\r\n", u"Catgories : Calls\r\n"}},
        {"task",
         u"Alice Example/Tasks",
         0,
         {u"Onower : Ivan\r\n", u"Milage : 42 km\r\n", u"Billing Information : Project 7\r\n",
          u"Compnies : Example Corp\r\n", u"Contacts : Judy Contact\r\n",
          u"Catagories : Planning\r\n", u"Start Date time : Fri 07/01/2011 08:00 AM\r\n",
          u"Due Date Time : Sun 07/10/2011 08:00 AM\r\n"}},
        {"task without start",
         u"Bob Example/Tasks",
         1,
         {u"Onower : Ivan\r\n", u"Billing Information : Project 7\r\n",
          u"Contacts : Judy Contact\r\n", u"Catagories : Planning\r\n"}},
        {"appointment",
         u"Alice Example/Calendar",
         0,
         {u"Contact : Judy Contact\r\n", u"Location : Room 101\r\n",
          u"Gmt : (UTC) Coordinated Universal Time\r\n"}},
        {"another appointment", u"Bob Example/Calendar", 10, {u"Location : Room 111\r\n"}},
    };
    // Each case lists its folder again, so the grid holds that folder's rows before the row at
    // c.row is read; SCOPED_TRACE labels any failure with the case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(List(c.folder));
        const std::u16string details = DetailsOfRow(*reader, grid, c.row);
        // Without a leading "...", the details must equal the lines joined in order, and both
        // sides are converted to UTF-8 before comparing.
        if (c.lines.front() != u"...") {
            std::u16string whole;
            for (const std::u16string& line : c.lines) whole += line;
            EXPECT_EQ(Utf16ToUtf8(details), Utf16ToUtf8(whole));
            continue;
        }
        // With "..." first, each later line must appear somewhere in the details, in any order and
        // with other text around it, spelled exactly as listed.
        for (size_t i = 1; i < c.lines.size(); ++i)
            EXPECT_NE(details.find(c.lines[i]), std::u16string::npos)
                << Utf16ToUtf8(c.lines[i]) << " in " << Utf16ToUtf8(details);
    }
}

// Every TEST_P above runs once for each of the three samples.
INSTANTIATE_TEST_SUITE_P(Samples, SampleDatabaseTest,
                         ::testing::Values("exchange2003", "exchange2007", "exchange2013"));

// The public-store sample is scanned without the fixture: an empty path stands for the second file
// in both the writer and the scan, no planner is attached, and the color counter is left alone.
TEST(SamplePublicStore, Tree) {
    FreshTmpdir tmp;
    esewriter::ExchangeDescription description;
    ASSERT_TRUE(ReadSampleDescription("public2013", &description));
    const std::string edb = tmp.Path() + "/public.edb";
    esewriter::WriteExchangeDatabase(description, edb, "");
    CEdbReader reader(tmp.Path() + "/");
    reader.SetDatabaseFormat(description.pageSize,
                             static_cast<int32_t>(description.formatRevision));
    fakes::RecordingTree tree;
    fakes::RecordingGrid grid;
    const TreeItem root = tree.InsertItem(u"public.edb", 9, kTreeRoot);
    reader.rootItem = root;
    ASSERT_TRUE(reader.ScanDatabase(edb, "", description.pageSize, &tree));
    const TreeItem subtree = tree.FindPath(root, u"Public Folder/IPM_SUBTREE");
    ASSERT_NE(subtree, 0u);
    // The scan leaves IPM_SUBTREE expanded.
    EXPECT_TRUE(tree.IsExpanded(subtree));
    EXPECT_EQ(tree.GetItemImage(tree.FindChild(subtree, u"Team Calendar")), 1);
    EXPECT_TRUE(reader.LoadFolderItems(tree.FindChild(subtree, u"Announcements"), &grid));
    ASSERT_EQ(grid.rows.size(), 1u);
    EXPECT_EQ(grid.rows[0].cells[kGridFrom].text, u"Admin");

    // The appointment of the team calendar shows its place.
    ASSERT_TRUE(reader.LoadFolderItems(tree.FindChild(subtree, u"Team Calendar"), &grid));
    // The same grid was loaded twice, and the single row checked here is the Team Calendar's.
    ASSERT_EQ(grid.rows.size(), 1u);
    EXPECT_EQ(Utf16ToUtf8(DetailsOfRow(reader, grid, 0)),
              "Contact : Admin\r\nLocation : Main hall\r\n"
              "Gmt : (UTC) Coordinated Universal Time\r\n");
}

}  // namespace
