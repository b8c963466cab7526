// The store end to end on Exchange databases written by the test writer: scan, folder tree and
// item lists in both layouts, private and public stores, damaged tables, stop requests.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "recording_fakes.h"
#include "store/appointment_color.h"
#include "store/edb_reader.h"
#include "tests/store/reader_setup.h"
#include "tests/support/table_columns_text.h"
#include "tests/support/tz_guard.h"
#include "tools/support/exchange_fixture.h"
#include "tools/support/fresh_tmpdir.h"
#include "tools/writer/damage.h"

namespace {

using namespace exfixture;

// The date every item from Mail carries, in the same tick units as kDay; with the suite's UTC zone
// the listings show it as "Sat 05/14/2011 15:30 PM".
constexpr uint64_t kMay14 = 129498606000000000;  // 2011-05-14 15:30 UTC
// One day in kMay14's units: the task's due date kMay14 + kDay lists as Sun 05/15, and kDay / 24
// is the hour between the meeting's start at 15 and its end at 16.
constexpr uint64_t kDay = 864000000000;
constexpr uint64_t kAlice = 0x0100000000000001;
constexpr uint64_t kSystem = 0x0200000000000002;
constexpr uint64_t kBob = 0x0300000000000003;
constexpr uint64_t kTop = 0x0100000000000010;
constexpr uint64_t kInbox = 0x0100000000000011;
constexpr uint64_t kCalendar = 0x0100000000000012;
constexpr uint64_t kTasks = 0x0100000000000013;
constexpr uint64_t kBobInbox = 0x0300000000000031;

// Builds a plain mail item dated kMay14 in the given folder; callers change its class, dates,
// sender source or flags afterwards, and the task clears t39 so that t3007 gives its date.
Item Mail(uint64_t key, uint64_t folder, const std::string& from, const std::string& subject) {
    Item item;
    item.key = key;
    item.folder = folder;
    item.from = from;
    item.subject = subject;
    item.t39 = kMay14;
    return item;
}

// Builds one private store with three mailboxes and the items every private-store test lists. Only
// some of its folders reach the tree: kPrivateTree has no NON_IPM_SUBTREE subtree, no second
// Inbox, no Nameless folder, no System mailbox and no search folder. The A/B/"A again" loop shows
// A and B once each.
Database PrivateStore(uint32_t revision, uint32_t pageSize) {
    Database db;
    db.revision = revision;
    db.pageSize = pageSize;
    Mailbox alice{"Alice", kAlice, {}, false, "1-1"};
    alice.folders = {
        {"Top of Information Store", kTop, kAlice, "", "/", "1-10"},
        {"Inbox", kInbox, kTop, "IPF.Note", "/Inbox", "1-11"},
        {"Calendar", kCalendar, kTop, "IPF.Appointment", "", "1-12"},
        {"Tasks", kTasks, kTop, "IPF.Task", "", "1-13"},
        {"NON_IPM_SUBTREE", 0x0100000000000014, kAlice, "", "/NON_IPM_SUBTREE", "1-14"},
        {"Views", 0x0100000000000016, 0x0100000000000014, "", "", "1-16"},
        {"Inbox", 0x0100000000000015, kTop, "IPF.Note", "", "1-15"},  // a second "Inbox"
        {"Nameless", 0x0100000000000017, kTop, "IPF.Note", "", "1-17", true},
        {"A", 0x0100000000000051, kTop, "IPF.Note", "", "1-51"},
        {"B", 0x0100000000000052, 0x0100000000000051, "IPF.Note", "", "1-52"},
        {"A again", 0x0100000000000051, 0x0100000000000052, "IPF.Note", "", "1-51"},  // a loop
    };
    // A mailbox whose name is a directory path; it and its "Hidden" folder never appear in
    // kPrivateTree.
    Mailbox system{"/o=Org/ou=Site/cn=Recipients/cn=System", kSystem, {}, false, "2-2"};
    system.folders = {{"Hidden", 0x0200000000000021, kSystem, "IPF.Note", "", "2-21"}};
    Mailbox bob{"Bob", kBob, {}, false, "3-3"};
    bob.folders = {{"Inbox", kBobInbox, kBob, "IPF.Note", "/Inbox", "3-31"}};
    db.mailboxes = {alice, system, bob};
    // Alice's item table derives from a template; a table whose name holds "Folders" further on
    // is no folder table.
    db.derivedItemTable = revision >= 17 ? "MsgHeader-1-1" : "1-11";
    db.moreFolderTables["SearchFolders-1-1"] = {
        {"Search result", 0x0100000000000061, kTop, "IPF.Note", "", "1-61"}};

    // Seven Inbox items: the default listing in InboxRows shows four of them, and
    // settingShowAllItems raises the count to five.
    Item withAttachment = Mail(0x1000000000000001, kInbox, "Carol", "Hi");
    withAttachment.subjectSuffix = " there";
    withAttachment.attachments = true;
    Item senderFromBody = Mail(0x1000000000000002, kInbox, "", "Sent by Dave");
    senderFromBody.bodySender = "Dave";
    Item noSender = Mail(0x1000000000000003, kInbox, "", "No body row");
    Item deleted = Mail(0x1000000000000004, kInbox, "Eve", "Gone");
    deleted.deleted = true;
    Item design = Mail(0x1000000000000005, kInbox, "X", "View");
    design.messageClass = "IPM.Microsoft.FolderDesign.NamedView";
    Item ndr = Mail(0x1000000000000006, kInbox, "System", "Undeliverable");
    ndr.messageClass = "REPORT.IPM.Note.NDR";
    Item dr = Mail(0x1000000000000007, kInbox, "System", "Delivered");
    dr.messageClass = "REPORT.IPM.Post.DR";
    Item meeting = Mail(0x1000000000000021, kCalendar, "Carol", "Meeting");
    meeting.messageClass = "IPM.Appointment";
    // The meeting starts at kMay14 and ends one hour later, so the planner entry runs from hour 15
    // to hour 16.
    meeting.dates = {{"T814e", kMay14}, {"T814d", kMay14 + kDay / 24}};
    Item endOnly = Mail(0x1000000000000022, kCalendar, "Carol", "Ends");
    endOnly.messageClass = "IPM.Appointment";
    // With only an end date, the appointment lists from day 13 to day 14 in CalendarAndTaskRows.
    endOnly.dates = {{"T61", kMay14}};
    Item task = Mail(0x1000000000000031, kTasks, "Carol", "Do it");
    task.messageClass = "IPM.Task";
    task.t39.reset();
    task.t3007 = kMay14 + kDay;
    task.dates = {{"S3704", kMay14}};
    Item bobMail = Mail(0x1000000000000041, kBobInbox, "Frank", "For Bob");
    db.items = {withAttachment, senderFromBody, noSender, deleted, design, ndr, dr,
                meeting,        endOnly,        task,     bobMail};
    return db;
}

// The folder tree of PrivateStore.
constexpr char kPrivateTree[] =
    "Alice [12]\n"
    "  A [10]\n"
    "    B [10]\n"
    "  Calendar [1]\n"
    "  Inbox [3]\n"
    "  Tasks [8]\n"
    "Bob [12]\n"
    "  Inbox [3]\n";

// Counts the records CountingPeek took. It is a global because the peek is a plain function whose
// context goes on to CEdbReader::RecordPeek, so tests reset it before each scan they count.
int peekedRecords = 0;
// Defers the decision to CEdbReader::RecordPeek and counts only the records it took, so a test can
// show that the peek path was really used.
bool CountingPeek(CTableDef* table, const uint8_t* record, uint32_t length, void* context) {
    const bool taken = CEdbReader::RecordPeek(table, record, length, context);
    peekedRecords += taken ? 1 : 0;
    return taken;
}

// One on-disk layout under test; revision 17 and above is the newer layout, and the tests branch
// on that value.
struct Layout {
    uint32_t revision;
    uint32_t pageSize;
};

// Each test writes a database with the test writer, scans it into recording fakes and checks the
// tree, grid and planner they captured, once per Layout.
class ExchangeStoreTest : public ::testing::TestWithParam<Layout> {
  protected:
    // The color counter is global state: it starts at 10 so the first appointment's background is
    // 10, and TearDown restores it so that other suites see their own value.
    void SetUp() override {
        savedColor = AppointmentColorCounter;
        AppointmentColorCounter = 10;
    }
    void TearDown() override { AppointmentColorCounter = savedColor; }

    // Writes the database and scans it with a new reader.
    void Open(const Database& db, uint8_t showDuplicates = 0, uint8_t allPagesCorrupted = 0) {
        // Each Open writes the same path again and clears the tree, so a test can reopen with
        // other settings; progressCalls is not reset here and counts across calls.
        path = tmp.Path() + "/store.edb";
        written = esewriter::WriteEseDatabase(Design(db), path);
        tree.DeleteAllItems();
        reader = MakeReader(tmp.Path() + "/", db.pageSize, static_cast<int32_t>(db.revision));
        reader->settingShowDuplicateFolders = showDuplicates;
        reader->settingAllPagesCorrupted = allPagesCorrupted;
        reader->planner = &planner;
        // Returns true once the call count exceeds stopAfter. With stopAfter 1, the first call
        // goes on and the second stops; the default -1 never stops.
        reader->cancelCheck = [](void* context) {
            auto* self = static_cast<ExchangeStoreTest*>(context);
            ++self->progressCalls;
            return self->stopAfter >= 0 && self->progressCalls > self->stopAfter;
        };
        reader->cancelContext = this;
        root = tree.InsertItem(u"store.edb", 9, kTreeRoot);
        reader->rootItem = root;
        // A failed scan ends the calling test at once, because ASSERT in a void helper returns
        // from it.
        ASSERT_TRUE(reader->ScanDatabase(path, "", db.pageSize, &tree));
    }

    // The table columns of a scan of `file` by a new reader whose decoder asks `peek` first.
    std::string ScannedTableColumns(const std::string& file, RecordPeekProc peek) {
        // A separate tree and reader leave the fixture's reader untouched. The scan result is not
        // checked, so a damaged file still yields whatever columns were read.
        fakes::RecordingTree ownTree;
        auto own = MakeReader(tmp.Path() + "/", PageSize(), static_cast<int32_t>(Revision()));
        own->decoder.recordPeek = peek;
        own->rootItem = ownTree.InsertItem(u"db", 9, kTreeRoot);
        own->ScanDatabase(file, "", PageSize(), &ownTree);
        return TableColumnsText(own->catalog, own->catalogColumns);
    }

    // Lists the folder at this path below the database item.
    bool List(const std::string& folderPath) {
        // Paths are mailbox or folder names joined by "/", below the database item, e.g. "Public
        // Folder/IPM_SUBTREE/Projects".
        const TreeItem item = tree.FindPath(root, Utf8ToUtf16(folderPath));
        EXPECT_NE(item, 0u) << folderPath;
        // Only the planner is cleared here, so the appointments a listing adds are counted alone.
        planner.appointments.clear();
        return reader->LoadFolderItems(item, &grid);
    }

    // Collects one cell's text from every row in row order; at() throws if a row has fewer cells.
    std::vector<std::u16string> Column(int cell) const {
        std::vector<std::u16string> out;
        for (const auto& row : grid.rows)
            out.push_back(row.cells.at(static_cast<size_t>(cell)).text);
        return out;
    }

    uint32_t Revision() const { return GetParam().revision; }
    uint32_t PageSize() const { return GetParam().pageSize; }

    FreshTmpdir tmp;
    // Pins the time zone so kMay14 prints as 15:30 in every listing.
    TzGuard tz{"UTC"};
    std::string path;
    esewriter::EseWriteResult written;
    fakes::RecordingTree tree;
    fakes::RecordingGrid grid;
    fakes::RecordingPlanner planner;
    TreeItem root = 0;
    std::unique_ptr<CEdbReader> reader;
    int progressCalls = 0;
    // Negative means no stop requested; tests set it before the Open or List that should stop.
    int stopAfter = -1;
    uint32_t savedColor = 0;
};

// Checks the tree shape in both layouts. The newer layout keeps one folder record per mailbox,
// while the older one keeps a single Msg table with a primary index.
TEST_P(ExchangeStoreTest, PrivateStoreTree) {
    Open(PrivateStore(Revision(), PageSize()));
    EXPECT_EQ(tree.Dump(root), kPrivateTree);
    EXPECT_TRUE(tree.IsExpanded(root));
    EXPECT_EQ(reader->mailboxNames.size(), 3u);
    if (Revision() >= 17) {
        ASSERT_EQ(reader->folderRecords.size(), 3u);
        EXPECT_EQ(reader->folderRecords[0]->tableName, u"FOLDERS-1-1");
    } else {
        EXPECT_TRUE(reader->folderRecords.empty());
        EXPECT_EQ(reader->msgTable.name, u"Msg");
        EXPECT_GT(reader->msgTable.primary.Count(), 0);
    }

    // The second Open shows duplicate folders, so Alice's second "Inbox" appears next to the
    // first.
    Open(PrivateStore(Revision(), PageSize()), 1);
    const TreeItem alice = tree.FindChild(root, u"Alice");
    int inboxes = 0;
    for (TreeItem child : tree.Children(alice)) inboxes += tree.GetItemText(child) == u"Inbox";
    EXPECT_EQ(inboxes, 2);
}

// Checks the default Inbox rows and their cells: the attachment image, the key value, red sender
// text for the deleted row, and the " DELETED" mark in cell 8.
TEST_P(ExchangeStoreTest, InboxRows) {
    Open(PrivateStore(Revision(), PageSize()));
    ASSERT_TRUE(List("Alice/Inbox"));
    EXPECT_EQ(Column(3), (std::vector<std::u16string>{u"Carol", u"Dave", u"Eve", u"System"}));
    ASSERT_EQ(Column(4), (std::vector<std::u16string>{u"Hi there", u"Sent by Dave", u"Gone",
                                                      u"Undeliverable"}));
    EXPECT_EQ(Column(8), (std::vector<std::u16string>{u"", u"", u" DELETED", u""}));
    EXPECT_EQ(Column(7)[0], u"Sat 05/14/2011 15:30 PM");
    EXPECT_EQ(grid.rows[0].cells[kGridAttachment].image, 5);
    EXPECT_EQ(grid.rows[1].cells[kGridAttachment].image, -1);
    EXPECT_EQ(grid.rows[0].cells[kGridKey].value, 0x1000000000000001);
    EXPECT_EQ(grid.rows[2].cells[kGridFrom].textColor, kTextColorRed);
    EXPECT_EQ(grid.rows[0].cells[kGridFrom].textColor, kTextColorBlack);
    if (Revision() >= 17) {
        // In the newer layout, listing a folder also records its id and the folder table it came
        // from.
        EXPECT_EQ(SelectedFolderId, IdText(kInbox));
        EXPECT_EQ(SelectedFolderTable, u"FOLDERS-1-1");
    }

    // Every kind shown, and From taken from the body rows.
    reader->settingShowAllItems = 1;
    ASSERT_TRUE(List("Alice/Inbox"));
    EXPECT_EQ(grid.rows.size(), 5u);
    reader->settingShowAllItems = 0;
    // Taking From from the message table leaves only the item whose sender is in its body row, so
    // Dave is the single result.
    reader->settingFromMessageTable = 1;
    ASSERT_TRUE(List("Alice/Inbox"));
    EXPECT_EQ(Column(3), std::vector<std::u16string>{u"Dave"});

    reader->settingFromMessageTable = 0;
    ASSERT_TRUE(List("Bob/Inbox"));
    EXPECT_EQ(Column(3), std::vector<std::u16string>{u"Frank"});
}

// The fourth setting puts every column list in column-id order, keeping a derived table's own
// columns beside its template's of the same ids, and reads every tag slot of the leaf pages (so
// stale slots may add rows). A catalog that lists its columns out of id order then still gives
// every fixed column its place; without the setting it does not.
TEST_P(ExchangeStoreTest, AllPagesCorruptedSetting) {
    // Rows are matched by subject, not by position, because reading stale tag slots may add or
    // reorder rows.
    Database db = PrivateStore(Revision(), PageSize());
    db.catalogOutOfIdOrder = true;
    Open(db, 0, 1);
    EXPECT_EQ(tree.Dump(root), kPrivateTree);
    ASSERT_TRUE(List("Alice/Inbox"));
    struct Row {
        std::u16string from;
        std::u16string subject;
    };
    const Row expected[] = {{u"Carol", u"Hi there"},
                            {u"Dave", u"Sent by Dave"},
                            {u"Eve", u"Gone"},
                            {u"System", u"Undeliverable"}};
    for (const Row& row : expected) {
        const auto listed = std::find_if(grid.rows.begin(), grid.rows.end(), [&](const auto& r) {
            return r.cells.at(4).text == row.subject;
        });
        ASSERT_NE(listed, grid.rows.end()) << Utf16ToUtf8(row.subject);
        EXPECT_EQ(listed->cells.at(3).text, row.from);
        EXPECT_EQ(listed->cells.at(7).text, u"Sat 05/14/2011 15:30 PM");
    }

    // Reopened without the setting, the out-of-order catalog gives a different tree; this shows
    // the setting is what makes the first check pass.
    Open(db);
    EXPECT_NE(tree.Dump(root), kPrivateTree);
}

// The older layout's attachment tables take their columns from their templates: "1-23" from
// its own, the other four from the first template that "1-24", "1-A", "1-25" or "1-26" names
// (in that order), else from "1-26" itself (a long-value tree is listed as the column "LV").
TEST_P(ExchangeStoreTest, AttachmentTablesTakeTheirTemplatesColumns) {
    // The attachment tables exist only in the older layout, so the test skips revisions 17 and up.
    if (Revision() >= 17) GTEST_SKIP() << "attachment tables belong to the older layout";
    using Names = std::vector<std::u16string>;
    struct Case {
        const char* what;
        std::vector<AttachmentTable> tables;
        Names columns23;
        Names columnsOthers;
    };
    // In the first case, "1-23" names AttachA and gets Q3f88, S3704. "1-24" names nothing and
    // "1-A" names AttachB, so the other four get AttachB's Q3f88, S3001. In the second case, no
    // table names a template, so the others get the columns of "1-26": Q3f88, S678e.
    const Case cases[] = {
        {"templates named by some",
         {{"1-23", "AttachA", {"S3707"}},
          {"1-24", "", {"Q3f88", "S3712"}},
          {"1-A", "AttachB", {}},
          {"1-25", "AttachC", {}},
          {"1-26", "AttachC", {}}},
         {u"Q3f88", u"S3704", u"LV"},
         {u"Q3f88", u"S3001", u"LV"}},
        {"plain tables",
         {{"1-23", "", {"Q3f88", "S3712"}},
          {"1-24", "", {"Q3f88", "S3001"}},
          {"1-26", "", {"Q3f88", "S678e"}}},
         {u"Q3f88", u"S3712", u"LV"},
         {u"Q3f88", u"S678e", u"LV"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Database db = PrivateStore(Revision(), PageSize());
        // The same three templates serve both cases; only the tables that name them differ.
        db.attachmentTemplates = {{"AttachA", {"Q3f88", "S3704"}},
                                  {"AttachB", {"Q3f88", "S3001"}},
                                  {"AttachC", {"Q3f88", "S370e"}}};
        db.attachmentTables = c.tables;
        Open(db);
        EXPECT_EQ(reader->attach23Table.primary.names, c.columns23);
        for (const CTableDef* table : {&reader->attach24Table, &reader->attachATable,
                                       &reader->attach25Table, &reader->attach26Table})
            EXPECT_EQ(table->primary.names, c.columnsOthers) << Utf16ToUtf8(table->name);
    }
}

// Checks the calendar's planner entries and the task row. The first appointment keeps the start
// color 10, and the second gets 7010. The task date is t3007, kMay14 + kDay, listed as Sun 05/15.
// Start and end come from S3704 and t3007.
TEST_P(ExchangeStoreTest, CalendarAndTaskRows) {
    Open(PrivateStore(Revision(), PageSize()));
    ASSERT_TRUE(List("Alice/Calendar"));
    ASSERT_EQ(grid.rows.size(), 2u);
    ASSERT_EQ(planner.appointments.size(), 2u);
    EXPECT_EQ(grid.rows[0].cells[kGridType].image, 8);
    EXPECT_EQ(planner.appointments[0].description, u"Meeting");
    EXPECT_EQ(planner.appointments[0].start.hour, 15);
    EXPECT_EQ(planner.appointments[0].end.hour, 16);
    EXPECT_EQ(planner.appointments[0].backgroundColor, 10u);
    EXPECT_EQ(planner.appointments[1].backgroundColor, 7010u);
    EXPECT_EQ(planner.appointments[1].start.day, 13);
    EXPECT_EQ(planner.appointments[1].end.day, 14);

    ASSERT_TRUE(List("Alice/Tasks"));
    ASSERT_EQ(grid.rows.size(), 1u);
    EXPECT_EQ(grid.rows[0].cells[kGridDate].text, u"Sun 05/15/2011 15:30 PM");
    EXPECT_EQ(grid.rows[0].cells[kGridStart].text, u"Sat 05/14/2011 15:30 PM");
    EXPECT_EQ(grid.rows[0].cells[kGridEnd].text, u"Sun 05/15/2011 15:30 PM");
}

// The older layout returns true for these items and the newer returns false. In both cases no row
// is added.
TEST_P(ExchangeStoreTest, ItemsThatAreNotFolders) {
    Open(PrivateStore(Revision(), PageSize()));
    // The mailbox item and the database item list nothing.
    const bool mailbox = reader->LoadFolderItems(tree.FindChild(root, u"Alice"), &grid);
    EXPECT_EQ(mailbox, Revision() <= 16);
    EXPECT_EQ(grid.rows.size(), 0u);
    EXPECT_EQ(reader->LoadFolderItems(root, &grid), Revision() <= 16);
    EXPECT_EQ(grid.rows.size(), 0u);
}

// A store with only public folders. IPM_SUBTREE and Schedules both have parent 0x0100000000000000,
// but only IPM_SUBTREE is placed at the first level, and Schedules goes under "Other Folders".
TEST_P(ExchangeStoreTest, PublicStore) {
    Database db;
    db.revision = Revision();
    db.pageSize = PageSize();
    db.publicFolders = {
        {"IPM_SUBTREE", 0x0100000000000001, 0x0100000000000000, "", "", "1-1"},
        {"Projects", 0x0100000000000002, 0x0100000000000001, "IPF.Note", "", "1-2"},
        {"Schedules", 0x0100000000000003, 0x0100000000000000, "IPF.Appointment", "/Inbox", "1-3"},
    };
    db.items = {Mail(0x2000000000000001, 0x0100000000000002, "Gina", "Plan"),
                Mail(0x2000000000000002, 0x0100000000000003, "Hal", "Dates")};
    // Hal's item has no header sender, so its From in the listing comes from the body row.
    db.items[1].from.clear();
    db.items[1].bodySender = "Hal";
    Open(db);
    EXPECT_EQ(tree.Dump(root),
              "Public Folder [12]\n"
              "  IPM_SUBTREE [10]\n"
              "    Projects [10]\n"
              "  Other Folders [12]\n"
              "    Schedules [1]\n");
    EXPECT_EQ(reader->publicStore, 1);
    ASSERT_TRUE(List("Public Folder/IPM_SUBTREE/Projects"));
    EXPECT_EQ(Column(3), std::vector<std::u16string>{u"Gina"});
    ASSERT_TRUE(List("Public Folder/Other Folders/Schedules"));
    EXPECT_EQ(Column(3), std::vector<std::u16string>{u"Hal"});
    if (Revision() >= 17) {
        EXPECT_EQ(SelectedFolderTable, u"FOLDERS-1-3");
    }
}

// Removing the mailbox table, then the item tables plus Bob's folder table, must still give a scan
// and empty listings rather than a failure.
TEST_P(ExchangeStoreTest, MissingTables) {
    Database noMailboxTable = PrivateStore(Revision(), PageSize());
    noMailboxTable.withoutMailboxTable = true;
    Open(noMailboxTable);
    // Without mailboxes the folders are taken for a public store's: the older layout shows its
    // folders at the first level, the newer one finds no public folder table.
    if (Revision() >= 17) {
        EXPECT_EQ(tree.GetChildItem(root), 0u);
    } else {
        EXPECT_NE(tree.FindChild(tree.FindChild(root, u"Public Folder"), u"Other Folders"), 0u);
    }

    Database noItems = PrivateStore(Revision(), PageSize());
    noItems.withoutItemTables = true;
    // Bob still appears as a mailbox, but in the newer layout, without his folder table, he has no
    // children.
    noItems.mailboxes[2].withoutFolderTable = true;
    Open(noItems);
    EXPECT_TRUE(List("Alice/Inbox"));
    EXPECT_EQ(grid.rows.size(), 0u);
    const TreeItem bob = tree.FindChild(root, u"Bob");
    ASSERT_NE(bob, 0u);
    if (Revision() >= 17) {
        EXPECT_EQ(tree.GetChildItem(bob), 0u);
    }
}

// Small pages per node force the item and body tables to be at least three levels deep. The test
// then checks full listings, keyed lookups of every body row, and a stop partway through.
TEST_P(ExchangeStoreTest, DeepTablesAndStop) {
    Database db = PrivateStore(Revision(), PageSize());
    db.maxNodesPerLeaf = 4;
    db.maxNodesPerBranch = 4;
    db.items.clear();
    constexpr int kItems = 300;
    // Keys that differ in their last byte: the branch key between two leaves is then the whole
    // first key of the right leaf.
    constexpr uint64_t kFirstKey = 0x3000000000000000;
    // Even items carry "Sender i" in the header. Odd items have no header sender and carry "Body
    // i" in the body row, so rows[1] reads "Body 1" and rows[298] reads "Sender 298".
    for (int i = 0; i < kItems; ++i) {
        Item item = Mail(kFirstKey + static_cast<uint64_t>(i), kInbox,
                         i % 2 ? "" : "Sender " + std::to_string(i), "Item " + std::to_string(i));
        if (i % 2) item.bodySender = "Body " + std::to_string(i);
        db.items.push_back(item);
    }
    Open(db);
    for (const auto& table : written.tables) {
        // Only the table names of the current layout occur among the written tables, so each
        // layout checks its own item and body tables.
        if (table.name == "1-11" || table.name == "Msg" || table.name == "MsgHeader-1-1" ||
            table.name == "Body-1-1") {
            EXPECT_GE(table.depth, 3u) << table.name;
        }
    }
    ASSERT_TRUE(List("Alice/Inbox"));
    ASSERT_EQ(grid.rows.size(), static_cast<size_t>(kItems));
    EXPECT_EQ(grid.rows[1].cells[kGridFrom].text, u"Body 1");
    EXPECT_EQ(grid.rows[298].cells[kGridFrom].text, u"Sender 298");
    EXPECT_EQ(grid.rows[299].cells[kGridFrom].text, u"Body 299");

    // The keyed walk finds every body row, the last one of a leaf page too.
    std::vector<int> senderless;
    for (int i = 1; i < kItems; i += 2) {
        const int64_t key = static_cast<int64_t>(kFirstKey + static_cast<uint64_t>(i));
        std::u16string recipients;
        std::u16string from;
        // Asks for the content of one item by key, e.g. key kFirstKey + 299 must yield "Body 299";
        // any odd i whose From differs is collected so that a failure names it.
        reader->LoadItemContent(0, &key, recipients, from, nullptr, true);
        if (from != Utf8ToUtf16("Body " + std::to_string(i))) senderless.push_back(i);
    }
    EXPECT_EQ(senderless, std::vector<int>{});

    // A stop after a few pages ends the walk with the rows listed so far.
    progressCalls = 0;
    // The thirteenth cancel check stops the walk. The rows listed so far must be a non-empty,
    // strict prefix in key order, with row i holding "Item i".
    stopAfter = 12;
    ASSERT_TRUE(List("Alice/Inbox"));
    EXPECT_GT(grid.rows.size(), 0u);
    EXPECT_LT(grid.rows.size(), static_cast<size_t>(kItems));
    for (size_t i = 0; i < grid.rows.size(); ++i)
        EXPECT_EQ(grid.rows[i].cells[kGridSubject].text, Utf8ToUtf16("Item " + std::to_string(i)));
}

TEST_P(ExchangeStoreTest, StopDuringTheScan) {
    // The second cancel check stops the scan, so no mailbox is read and the tree stays empty.
    stopAfter = 1;  // the catalog's root page only
    Open(PrivateStore(Revision(), PageSize()));
    EXPECT_EQ(tree.GetChildItem(root), 0u);
    EXPECT_TRUE(reader->mailboxNames.empty());
}

// Damaged files: every folder of whatever tree results is listed; nothing may crash or hang.
// Where the damage leaves the catalog, the folder tables and Bob's item table untouched (branch
// pages pointing at themselves, bits flipped in Alice's item table only), the folder tree and,
// after the damaged tables were read, the items of the untouched tables are read in full.
TEST_P(ExchangeStoreTest, DamagedFilesGivePartialResults) {
    Database db = PrivateStore(Revision(), PageSize());
    // Three nodes per page and sixty extra items give the tables enough branch and leaf pages for
    // the damage to land in.
    db.maxNodesPerLeaf = 3;
    db.maxNodesPerBranch = 3;
    for (int i = 0; i < 60; ++i)
        db.items.push_back(Mail(0x4000000000000000 + 0x100 * static_cast<uint64_t>(i), kInbox,
                                i % 2 ? "" : "S", "Bulk"));
    const std::string aliceItems = Revision() >= 17 ? "MsgHeader-1-1" : "1-11";
    const std::string damaged = tmp.Path() + "/damaged.edb";
    // Seeds 7 to 9 flip bits in Alice's item table only. Odd seeds 1, 3 and 5 flip 40 × seed
    // random bits anywhere in the file. Even seeds 2, 4 and 6 make every branch page's child point
    // back at itself.
    for (uint32_t seed = 1; seed <= 9; ++seed) {
        SCOPED_TRACE(seed);
        Open(db);
        auto image = esewriter::DamagedImage::Load(path, PageSize());
        bool othersUntouched = true;
        if (seed > 6) {
            // Bits flipped in the pages of Alice's item table only.
            std::vector<uint32_t> pages;
            for (const auto& table : written.tables) {
                if (table.name != aliceItems) continue;
                pages = table.leafPages;
                pages.insert(pages.end(), table.branchPages.begin(), table.branchPages.end());
            }
            // More than three pages are needed so the flips spread over several of the table's
            // pages.
            ASSERT_GT(pages.size(), 3u);
            uint64_t state = seed;
            for (int flip = 0; flip < 60; ++flip) {
                // A 64-bit linear congruential step: bits above 33 pick the page, bits above 11
                // pick the byte within the page, and the top three bits pick one of the eight bits
                // to flip.
                state = state * 6364136223846793005ULL + 1442695040888963407ULL;
                uint8_t* page = image.Page(pages[(state >> 33) % pages.size()]);
                page[(state >> 11) % PageSize()] ^= static_cast<uint8_t>(1U << (state >> 61));
            }
        } else if (seed % 2) {
            image.FlipRandomBits(40 * seed, seed);
            othersUntouched = false;
        } else {
            // Branch pages that point back at themselves.
            for (const auto& table : written.tables)
                for (uint32_t page : table.branchPages) image.PointChildAt(page, 1, page);
        }
        // The reader is released before the damaged image is saved, since a scan holds its file
        // exclusively. The new reader has no cancel check, so a hang would show as a stuck test.
        reader.reset();
        image.Save(damaged);
        tree.DeleteAllItems();
        reader = std::make_unique<CEdbReader>(tmp.Path() + "/");
        reader->SetDatabaseFormat(PageSize(), static_cast<int32_t>(Revision()));
        reader->planner = &planner;
        root = tree.InsertItem(u"damaged.edb", 9, kTreeRoot);
        reader->rootItem = root;
        EXPECT_TRUE(reader->ScanDatabase(damaged, "", PageSize(), &tree));
        // A stack walk that lists every item of the resulting tree, children included; only the
        // absence of crashes and hangs is checked here.
        std::vector<TreeItem> pending = tree.Children(root);
        while (!pending.empty()) {
            const TreeItem item = pending.back();
            pending.pop_back();
            reader->LoadFolderItems(item, &grid);
            for (TreeItem child : tree.Children(item)) pending.push_back(child);
        }
        // When the catalog and folder tables survive, the full tree and Bob's item must come back.
        // Only the older layout's Calendar and Tasks listings are checked.
        if (othersUntouched) {
            EXPECT_EQ(tree.Dump(root), kPrivateTree);
            ASSERT_TRUE(List("Bob/Inbox"));
            EXPECT_EQ(Column(3), std::vector<std::u16string>{u"Frank"});
            EXPECT_EQ(Column(4), std::vector<std::u16string>{u"For Bob"});
            if (Revision() <= 16) {
                ASSERT_TRUE(List("Alice/Calendar"));
                EXPECT_EQ(Column(4), (std::vector<std::u16string>{u"Meeting", u"Ends"}));
                ASSERT_TRUE(List("Alice/Tasks"));
                EXPECT_EQ(Column(4), std::vector<std::u16string>{u"Do it"});
            }
        }
    }
}

// Catalog records that repeat a column definition of a table made alike (the item and folder
// tables of each mailbox) give the columns that decoding them gives, also in damaged catalogs.
TEST_P(ExchangeStoreTest, RepeatedCatalogRecordsGiveTheDecodedColumns) {
    // Compares the columns that the full scan built with those from a fresh scan that decodes
    // every catalog record, and with a scan whose peek goes through CountingPeek.
    Open(PrivateStore(Revision(), PageSize()));
    const std::string scanned = TableColumnsText(reader->catalog, reader->catalogColumns);
    reader.reset();  // the scan holds its file exclusively
    const std::string decoded = ScannedTableColumns(path, nullptr);
    EXPECT_EQ(scanned, decoded);
    peekedRecords = 0;
    EXPECT_EQ(ScannedTableColumns(path, &CountingPeek), decoded);
    // More than twenty records taken by the peek shows that the repeated-record path produced the
    // matching columns, not a fallback.
    EXPECT_GT(peekedRecords, 20);

    const std::string damaged = tmp.Path() + "/damaged.edb";
    std::vector<uint32_t> catalogPages = written.catalog.leafPages;
    ASSERT_FALSE(catalogPages.empty());
    // Eight seeds each flip twelve bits in the catalog's leaf pages, chosen the same way as in
    // DamagedFilesGivePartialResults. The peek path must still give exactly what plain decoding
    // gives.
    for (uint32_t seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(seed);
        auto image = esewriter::DamagedImage::Load(path, PageSize());
        uint64_t state = seed;
        for (int flip = 0; flip < 12; ++flip) {
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            uint8_t* page = image.Page(catalogPages[(state >> 33) % catalogPages.size()]);
            page[(state >> 11) % PageSize()] ^= static_cast<uint8_t>(1U << (state >> 61));
        }
        image.Save(damaged);
        EXPECT_EQ(ScannedTableColumns(damaged, &CEdbReader::RecordPeek),
                  ScannedTableColumns(damaged, nullptr));
    }
}

// Runs every test for two older-layout and two newer-layout revisions. Names read like "rev9_4k"
// or "rev17_32k", since 32768 / 1024 gives 32.
INSTANTIATE_TEST_SUITE_P(Layouts, ExchangeStoreTest,
                         ::testing::Values(Layout{9, 4096}, Layout{12, 8192}, Layout{17, 32768},
                                           Layout{20, 32768}),
                         [](const auto& info) {
                             return "rev" + std::to_string(info.param.revision) + "_" +
                                    std::to_string(info.param.pageSize / 1024) + "k";
                         });

}  // namespace
