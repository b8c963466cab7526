/*
 * Tests how CEdbReader builds its folder tree, drawing into a recording fake tree control, across
 * format revisions 12, 17 and 20. Each parameterized test fills the reader's mailbox lists and
 * folder lists, calls BuildFolderTree or AddFolderChildren, and compares the tree's dump. The
 * folder lists are one shared set before revision 17 and one record per mailbox table from 17 on.
 * In the dump each line is an item's text with its image number in brackets, indented two spaces
 * per level. The bookkeeping the build leaves on the reader is checked after each dump: visited
 * ids, folder pairs, the mapping from items to ids, and the public-store flag. Plain tests cover
 * folder images, TextNumbering and the reader's lookup helpers.
 */
#include "store/folder_tree.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "recording_fakes.h"
#include "store/edb_reader.h"
#include "store/folder_images.h"
#include "store/text_numbering.h"
#include "tools/support/fresh_tmpdir.h"

namespace {

// An 8-byte id as the folder lists hold it: " 00 00 00 00 00 00 00 0b" for 11.
std::u16string Id(uint64_t v) {
    std::u16string out;
    static const char16_t* digits = u"0123456789abcdef";
    // Bytes run from the most significant down, so 0x0100000000000001 becomes " 01 00 00 00 00 00
    // 00 01".
    for (int i = 7; i >= 0; --i) {
        const auto b = static_cast<unsigned>((v >> (8 * i)) & 0xFF);
        out += u' ';
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// The tests name mailbox A's folder table "folders-1-1" or "FOLDERS-1-1" after this short form;
// LookupsOnTheReader shows the name is matched without regard to case.
const std::u16string kMailboxA = Id(0x0100000000000001);  // short form "1-1"
const std::u16string kMailboxB = Id(0x0200000000000002);  // short form "2-2"

// Appends one row to every parallel list, so index i names the same folder in each of them. Every
// list must grow together.
void AddFolder(CMailboxFolders& lists, const std::u16string& name, uint64_t id,
               const std::u16string& parent, const std::u16string& mailbox,
               const std::u16string& containerClass = u"IPF.Note",
               const std::u16string& url = u"") {
    lists.names.push_back(name);
    lists.ids.push_back(Id(id));
    lists.parentIds.push_back(parent);
    lists.mailboxNumbers.push_back(mailbox);
    lists.containerClasses.push_back(containerClass);
    lists.urlNames.push_back(url);
    // treeItems starts at 0 for each new row.
    lists.treeItems.push_back(0);
    // The same id is kept both as 8-byte text and as a number.
    lists.ids64.push_back(static_cast<int64_t>(id));
}

// The parameter becomes the reader's formatRevision.
class FolderTreeTest : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override { Reset(); }

    // An empty tree with its database item and a fresh reader drawing into it.
    void Reset() {
        // Clearing the tree and making a new reader drops all earlier bookkeeping and settings, so
        // a test can loop and build again from scratch.
        tree.DeleteAllItems();
        reader = std::make_unique<CEdbReader>(tmp.Path() + "/");
        reader->formatRevision = GetParam();
        // The database item, image 0, is the root that every build draws under and that Dump
        // starts from.
        root = tree.InsertItem(u"db.edb", 0, kTreeRoot);
        reader->rootItem = root;
        reader->treeControl = &tree;
    }

    // From revision 17 on, each mailbox has its own folder table record.
    bool Newer() const { return GetParam() >= 17; }

    // The folder lists for a mailbox (by its folder table name from revision 17 on) or, with an
    // empty name, for the public store.
    CMailboxFolders& Lists(const std::u16string& tableName) {
        // Before revision 17 the table name is ignored and every mailbox shares reader->folders.
        if (!Newer()) return reader->folders;
        // The existing record is reused, so repeated calls such as Lists(u"FOLDERS-1-1") in
        // AFolderIdRepeatedInAnotherMailbox add to the same lists.
        if (CMailboxFolders* found = reader->FindMailboxFoldersByName(tableName)) return *found;
        auto record = std::make_unique<CMailboxFolders>();
        record->tableName = tableName;
        reader->folderRecords.push_back(std::move(record));
        return *reader->folderRecords.back();
    }

    void AddMailbox(const std::u16string& name, const std::u16string& number) {
        reader->mailboxNames.push_back(name);
        reader->mailboxNumbers.push_back(number);
    }

    std::string Dump() const { return tree.Dump(root); }

    // The id text that the reader maps a tree item to, in the way of the revision.
    std::u16string FolderIdOf(TreeItem item) const {
        // From revision 17 on, the record lookup gives the id text through an out parameter; the
        // table name it returns is dropped here.
        if (!Newer()) return reader->GetFolderIdOfTreeItem(item);
        std::u16string id;
        int64_t id64 = 0;
        reader->FindFolderRecordByItem(item, &id, &id64);
        return id;
    }

    FreshTmpdir tmp;
    fakes::RecordingTree tree;
    TreeItem root = 0;
    std::unique_ptr<CEdbReader> reader;
};

TEST_P(FolderTreeTest, PrivateStoreTextsImagesNesting) {
    AddMailbox(u"Alice", kMailboxA);
    AddMailbox(u"/o=Org/ou=Site/cn=Recipients/cn=SystemMailbox", kMailboxB);
    // The system mailbox before it is not shown, yet this one, with the same number kMailboxB, is
    // shown with B-Inbox in every revision. So the skipped mailbox does not claim the number that,
    // up to revision 16, would hide a second mailbox.
    AddMailbox(u"Bob CN=x", kMailboxB);  // only one of the two words: shown
    CMailboxFolders& a = Lists(u"folders-1-1");
    AddFolder(a, u"Top of Information Store", 10, kMailboxA, kMailboxA, u"", u"/");
    AddFolder(a, u"Inbox", 11, Id(10), kMailboxA, u"IPF.Appointment", u"/Inbox");
    AddFolder(a, u"Calendar", 12, Id(10), kMailboxA, u"ipf.appointment");
    AddFolder(a, u"Sub", 13, Id(11), kMailboxA, u"IPF.Note");
    AddFolder(a, u"NON_IPM_SUBTREE", 14, kMailboxA, kMailboxA, u"", u"/NON_IPM_SUBTREE");
    AddFolder(a, u"Hidden", 15, Id(14), kMailboxA);
    AddFolder(a, u"Orphan", 16, Id(99), kMailboxA);
    AddFolder(a, u"Sent Items", 17, Id(10), kMailboxA, u"IPF.Note", u"/Sent Items");
    AddFolder(a, u"drafts", 18, Id(10), kMailboxA, u"IPF.Note", u"/Drafts");
    AddFolder(a, u"Outbox", 19, Id(10), kMailboxA, u"IPF.Task", u"/Outbox");
    AddFolder(a, u"Deleted Items", 20, Id(10), kMailboxA, u"IPF.Contact", u"/Deleted Items");
    AddFolder(a, u"Contacts", 21, Id(10), kMailboxA, u"IPF.Contact");
    AddFolder(a, u"Journal", 22, Id(10), kMailboxA, u"IPF.Journal");
    AddFolder(a, u"Notes", 23, Id(10), kMailboxA, u"IPF.StickyNote");
    AddFolder(a, u"Tasks", 24, Id(10), kMailboxA, u"IPF.Task");
    AddFolder(a, u"Other", 25, Id(10), kMailboxA, u"");
    // Children are sorted without regard to case ("drafts" falls between "Deleted Items" and
    // "Inbox"). The "/" folder ("Top of Information Store") is not shown, and its children sit
    // directly under the mailbox. NON_IPM_SUBTREE, its child and the orphan whose parent 99 is
    // missing are left out.
    AddFolder(Lists(u"FOLDERS-2-2"), u"B-Inbox", 30, kMailboxB, kMailboxB, u"IPF.Note", u"/Inbox");

    EXPECT_TRUE(reader->BuildFolderTree());
    // The folder's URL picks some images over its class: "/Inbox" gives 3 to an appointment class,
    // and "/Deleted Items" gives 10 to a contact class. Folders with no URL take their image from
    // the class.
    EXPECT_EQ(Dump(),
              "Alice [12]\n"
              "  Calendar [1]\n"
              "  Contacts [11]\n"
              "  Deleted Items [10]\n"
              "  drafts [2]\n"
              "  Inbox [3]\n"
              "    Sub [10]\n"
              "  Journal [4]\n"
              "  Notes [5]\n"
              "  Other [10]\n"
              "  Outbox [6]\n"
              "  Sent Items [7]\n"
              "  Tasks [8]\n"
              "Bob CN=x [12]\n"
              "  B-Inbox [3]\n");
    EXPECT_TRUE(tree.IsExpanded(root));
    // Mailboxes were present, so the public-store flag stays 0.
    EXPECT_EQ(reader->publicStore, 0);

    // Bookkeeping: every folder item maps back to its id; the "/" folder and the hidden
    // subtree are examined (or not) as the tree shows.
    const TreeItem alice = tree.FindChild(root, u"Alice");
    const TreeItem inbox = tree.FindChild(alice, u"Inbox");
    EXPECT_EQ(FolderIdOf(inbox), Id(11));
    EXPECT_EQ(FolderIdOf(tree.FindChild(inbox, u"Sub")), Id(13));
    EXPECT_EQ(FolderIdOf(root), u"");
    // Up to revision 16 a mailbox item maps to its mailbox number; from 17 on it maps to no id.
    EXPECT_EQ(reader->GetFolderIdOfTreeItem(alice), Newer() ? u"" : kMailboxA);
    // Folder 10 is the hidden "/" folder, yet its pair is recorded. The NON_IPM_SUBTREE folder
    // (14) and the orphan (16) are not recorded.
    EXPECT_TRUE(reader->HasFolderPair(kMailboxA, Id(10)));
    EXPECT_TRUE(reader->HasFolderPair(kMailboxA, Id(13)));
    EXPECT_FALSE(reader->HasFolderPair(kMailboxA, Id(14)));
    EXPECT_FALSE(reader->HasFolderPair(kMailboxA, Id(16)));
    if (Newer()) {
        std::u16string id;
        int64_t id64 = 0;
        EXPECT_EQ(reader->FindFolderRecordByItem(inbox, &id, &id64), u"folders-1-1");
        EXPECT_EQ(id64, 11);
        // From revision 17 on, the inserted-items list is not filled.
        EXPECT_TRUE(reader->insertedItems.empty());
        EXPECT_EQ(reader->FindFolderRecordByItem(alice, &id, &id64), u"");
    }
}

TEST_P(FolderTreeTest, DuplicateNamesAndIds) {
    for (uint8_t showDuplicates : {0, 1}) {
        SCOPED_TRACE(showDuplicates);
        // Each pass needs a fresh reader and tree, or the first pass's visited ids would block the
        // second.
        Reset();
        reader->settingShowDuplicateFolders = showDuplicates;
        AddMailbox(u"Alice", kMailboxA);
        CMailboxFolders& a = Lists(u"FOLDERS-1-1");
        AddFolder(a, u"Inbox", 11, kMailboxA, kMailboxA);
        AddFolder(a, u"Inbox", 12, kMailboxA, kMailboxA);
        AddFolder(a, u"Child of second", 13, Id(12), kMailboxA);
        AddFolder(a, u"Same id", 14, kMailboxA, kMailboxA);
        // A second row with id 14 is not placed in either mode.
        AddFolder(a, u"Same id", 14, kMailboxA, kMailboxA);
        reader->BuildFolderTree();
        if (showDuplicates) {
            EXPECT_EQ(Dump(),
                      "Alice [12]\n  Inbox [10]\n  Inbox [10]\n    Child of second [10]\n"
                      "  Same id [10]\n");
        } else {
            // With duplicates hidden, the second Inbox is not placed, and neither is its child.
            EXPECT_EQ(Dump(), "Alice [12]\n  Inbox [10]\n  Same id [10]\n");
        }
    }
}

// With no mailboxes, the store is treated as public and drawn under a "Public Folder" item.
TEST_P(FolderTreeTest, PublicStore) {
    CMailboxFolders& p = Lists(u"Folders");
    AddFolder(p, u"IPM_SUBTREE", 1, Id(0), Id(0), u"");
    AddFolder(p, u"Projects", 2, Id(1), Id(0), u"IPF.Appointment", u"/Inbox");
    AddFolder(p, u"Schedule", 3, Id(0), Id(0), u"IPF.Appointment", u"/Inbox");
    AddFolder(p, u"Other Folders", 4, Id(0), Id(0));
    AddFolder(p, u"Dup", 5, Id(0), Id(0));
    AddFolder(p, u"Dup", 6, Id(0), Id(0));
    AddFolder(p, u"Under dup", 7, Id(5), Id(0));
    AddFolder(p, u"Lost", 8, Id(77), Id(0));

    EXPECT_TRUE(reader->BuildFolderTree());
    // The "Other Folders" item has image 12, not the 10 of a note folder, and no second item of
    // that name appears. It takes the top-level folders other than IPM_SUBTREE, as well as the
    // folder whose parent 77 is missing. Both "Dup" rows appear, and "Under dup" goes below the
    // first, whose id 5 is its parent.
    EXPECT_EQ(Dump(),
              "Public Folder [12]\n"
              "  IPM_SUBTREE [10]\n"
              "    Projects [3]\n"
              "  Other Folders [12]\n"
              "    Dup [10]\n"
              "      Under dup [10]\n"
              "    Dup [10]\n"
              "    Lost [10]\n"
              "    Schedule [1]\n");
    const TreeItem publicItem = tree.FindChild(root, u"Public Folder");
    const TreeItem subtree = tree.FindChild(publicItem, u"IPM_SUBTREE");
    EXPECT_EQ(reader->publicStore, 1);
    // rootItem moves from the database item to the public item.
    EXPECT_EQ(reader->rootItem, publicItem);
    EXPECT_TRUE(tree.IsExpanded(root));
    EXPECT_TRUE(tree.IsExpanded(publicItem));
    EXPECT_TRUE(tree.IsExpanded(subtree));
    EXPECT_EQ(reader->GetFolderIdOfTreeItem(subtree), Id(1));
    EXPECT_EQ(FolderIdOf(tree.FindChild(subtree, u"Projects")), Id(2));
    EXPECT_EQ(FolderIdOf(publicItem), u"");
}

TEST_P(FolderTreeTest, EmptyPublicStoreLeavesNoItem) {
    // Before revision 17 the shared lists are already empty; from 17 on an empty table record is
    // added.
    if (Newer()) Lists(u"FOLDERS");
    reader->BuildFolderTree();
    EXPECT_EQ(Dump(), "");
    EXPECT_EQ(reader->publicStore, 1);
    // rootItem still names the "Public Folder" item that was deleted because it had no folders.
    EXPECT_NE(reader->rootItem, root);  // the deleted "Public Folder" item
}

TEST_P(FolderTreeTest, ParentIdLoopsEnd) {
    AddMailbox(u"Alice", kMailboxA);
    CMailboxFolders& a = Lists(u"FOLDERS-1-1");
    AddFolder(a, u"A", 1, kMailboxA, kMailboxA);
    AddFolder(a, u"B", 2, Id(1), kMailboxA);
    // Id 1 is already visited, so this row is not placed, and the walk from A down to B ends.
    AddFolder(a, u"A again", 1, Id(2), kMailboxA);  // a second row for A below its child
    AddFolder(a, u"Self", 3, Id(3), kMailboxA);     // its own parent, not placed
    AddFolder(a, u"X", 5, Id(6), kMailboxA);        // a loop off the tree
    AddFolder(a, u"Y", 6, Id(5), kMailboxA);
    // C is a "/" folder, so it is not shown and its child D is raised to the mailbox level. "C
    // again" below D is not placed, because id 7 was already visited.
    AddFolder(a, u"C", 7, kMailboxA, kMailboxA, u"", u"/");  // "/" folder in a loop
    AddFolder(a, u"D", 8, Id(7), kMailboxA);
    AddFolder(a, u"C again", 7, Id(8), kMailboxA, u"", u"/");
    reader->BuildFolderTree();
    EXPECT_EQ(Dump(), "Alice [12]\n  A [10]\n    B [10]\n  D [10]\n");
}

TEST_P(FolderTreeTest, AFolderIdRepeatedInAnotherMailbox) {
    AddMailbox(u"Alice", kMailboxA);
    AddMailbox(u"Bob", kMailboxB);
    AddFolder(Lists(u"FOLDERS-1-1"), u"Inbox", 11, kMailboxA, kMailboxA);
    AddFolder(Lists(u"FOLDERS-1-1"), u"Sub", 12, Id(11), kMailboxA);
    AddFolder(Lists(u"FOLDERS-2-2"), u"Bob's Inbox", 11, kMailboxB, kMailboxB);
    AddFolder(Lists(u"FOLDERS-2-2"), u"Bob's Sub", 13, Id(11), kMailboxB);
    reader->BuildFolderTree();
    if (Newer()) {
        // A folder table per mailbox; a pair (mailbox, id) is visited, not an id.
        EXPECT_EQ(Dump(),
                  "Alice [12]\n  Inbox [10]\n    Sub [10]\n"
                  "Bob [12]\n  Bob's Inbox [10]\n    Bob's Sub [10]\n");
    } else {
        // One folder table for all mailboxes: children are found by parent id alone, and an id
        // placed once is not placed again.
        EXPECT_EQ(Dump(), "Alice [12]\n  Inbox [10]\n    Bob's Sub [10]\n    Sub [10]\nBob [12]\n");
    }
    // Both pairs are recorded in every revision, even up to revision 16, where Bob's Inbox is not
    // placed.
    EXPECT_TRUE(reader->HasFolderPair(kMailboxA, Id(11)));
    EXPECT_TRUE(reader->HasFolderPair(kMailboxB, Id(11)));
}

TEST_P(FolderTreeTest, AddFolderChildrenOnItsOwnAfterABuild) {
    for (uint8_t showDuplicates : {0, 1}) {
        SCOPED_TRACE(showDuplicates);
        Reset();
        AddMailbox(u"Alice", kMailboxA);
        CMailboxFolders& a = Lists(u"FOLDERS-1-1");
        AddFolder(a, u"Inbox", 11, kMailboxA, kMailboxA);
        AddFolder(a, u"Sub", 12, Id(11), kMailboxA);
        reader->BuildFolderTree();
        const std::vector<std::u16string> visited = {Id(12), Id(11)};
        // Sub (12) is recorded before its parent Inbox (11).
        EXPECT_EQ(reader->visitedFolderIds, visited);

        // Later rows below the Inbox: a new folder, and one named like the Inbox's child. The
        // call works from the reader's bookkeeping and the tree's texts alone: the Inbox's child
        // was visited (and, up to revision 16, its id inserted), so it is not placed again.
        AddFolder(a, u"Late", 14, Id(11), kMailboxA);
        AddFolder(a, u"Sub", 15, Id(11), kMailboxA);
        reader->settingShowDuplicateFolders = showDuplicates;
        const TreeItem inbox = tree.FindPath(root, u"Alice/Inbox");
        // The call visits each row whose parent id is 11, in row order: 12, then 14 and 15. Id 12
        // is not placed again in either mode; the second Sub (15) is placed only when duplicates
        // are shown.
        reader->AddFolderChildren(inbox, Id(11));
        EXPECT_EQ(Dump(), showDuplicates
                              ? "Alice [12]\n  Inbox [10]\n    Late [10]\n    Sub [10]\n"
                                "    Sub [10]\n"
                              : "Alice [12]\n  Inbox [10]\n    Late [10]\n    Sub [10]\n");
        EXPECT_EQ(FolderIdOf(tree.FindChild(inbox, u"Late")), Id(14));
        const std::vector<std::u16string> visitedAfter = {Id(12), Id(11), Id(12), Id(14), Id(15)};
        EXPECT_EQ(reader->visitedFolderIds, visitedAfter);
        // No tree index is left on the reader after the call.
        EXPECT_EQ(reader->treeIndex, nullptr);
    }
}

TEST_P(FolderTreeTest, DeepChainIsPlacedWithoutRecursion) {
    AddMailbox(u"Alice", kMailboxA);
    CMailboxFolders& a = Lists(u"FOLDERS-1-1");
    constexpr int kDepth = 100000;
    AddFolder(a, u"F", 1, kMailboxA, kMailboxA);
    for (int i = 2; i <= kDepth; ++i)
        AddFolder(a, u"F", static_cast<uint64_t>(i), Id(i - 1u), kMailboxA);
    AddFolder(a, u"Back to the top", 1, Id(kDepth), kMailboxA);
    reader->BuildFolderTree();
    // One database item, one mailbox item and kDepth folders. The last row, "Back to the top", is
    // not placed because id 1 was visited.
    EXPECT_EQ(tree.insertCount, 1 + 1 + kDepth);
    // kDepth folders plus the one repeated row are recorded as visited.
    EXPECT_EQ(reader->visitedFolderIds.size(), static_cast<size_t>(kDepth + 1));
}

TEST_P(FolderTreeTest, StopBetweenMailboxesKeepsCompleteSubtrees) {
    AddMailbox(u"Alice", kMailboxA);
    AddMailbox(u"Bob", kMailboxB);
    AddFolder(Lists(u"FOLDERS-1-1"), u"Inbox", 11, kMailboxA, kMailboxA);
    AddFolder(Lists(u"FOLDERS-1-1"), u"Sub", 12, Id(11), kMailboxA);
    AddFolder(Lists(u"FOLDERS-2-2"), u"Inbox", 21, kMailboxB, kMailboxB);
    int calls = 0;
    reader->cancelContext = &calls;
    // The first check returns false and the second returns true, so Bob's mailbox is stopped
    // before it is placed.
    reader->cancelCheck = [](void* context) { return ++*static_cast<int*>(context) > 1; };
    EXPECT_TRUE(reader->BuildFolderTree());
    EXPECT_EQ(Dump(), "Alice [12]\n  Inbox [10]\n    Sub [10]\n");
    // The build still returns true and keeps Alice's finished subtree.
    EXPECT_EQ(calls, 2);
}

TEST_P(FolderTreeTest, MailboxWithoutFoldersOrSeenTwice) {
    AddMailbox(u"Alice", kMailboxA);
    AddMailbox(u"Alice again", kMailboxA);
    reader->BuildFolderTree();
    // Up to revision 16 the mailbox number is bookkept like a folder id: the second is skipped.
    EXPECT_EQ(Dump(), Newer() ? "Alice [12]\nAlice again [12]\n" : "Alice [12]\n");
}

// The suites are named rev12, rev17 and rev20.
INSTANTIATE_TEST_SUITE_P(Revisions, FolderTreeTest, ::testing::Values(12, 17, 20),
                         [](const auto& info) { return "rev" + std::to_string(info.param); });

TEST(FolderTree, FolderImages) {
    EXPECT_EQ(GetFolderImage(u"IPF.Note"), 10);
    // Class words are matched without regard to case.
    EXPECT_EQ(GetFolderImage(u"ipf.task"), 8);
    EXPECT_EQ(GetFolderImage(u"IPF.Contact"), 11);
    EXPECT_EQ(GetFolderImage(u"IPF.Appointment"), 1);
    EXPECT_EQ(GetFolderImage(u"IPF.StickyNote"), 5);
    EXPECT_EQ(GetFolderImage(u"IPF.Journal"), 4);
    EXPECT_EQ(GetFolderImage(u"IPF.Note.IPF.Task"), 10);  // the first tested word wins
    // An empty class falls back to the note image 10.
    EXPECT_EQ(GetFolderImage(u""), 10);
}

TEST(FolderTree, TextNumberingGivesOneNumberPerTextInTheOrderFirstSeen) {
    TextNumbering numbering;
    EXPECT_EQ(numbering.Find(u"x"), -1);
    // Enough texts to grow the table many times from empty, among them the empty text and texts
    // that begin like others; the texts stay in place while the table keeps views of them.
    std::vector<std::u16string> texts = {u"", u" 0", u" 00"};
    // Multiplying by 0x10001 keeps the 5000 ids distinct. Numbers follow first sight: the three
    // short texts take 0 to 2, and Id(i * 0x10001) takes i + 3, so Id(4999 * 0x10001) takes 5002.
    for (uint64_t i = 0; i < 5000; ++i) texts.push_back(Id(i * 0x10001));
    std::vector<int> expected(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) expected[i] = static_cast<int>(i);
    // Applies `number` to each text in order and collects the results.
    const auto numbersOf = [&](auto number) {
        std::vector<int> out;
        for (const auto& text : texts) out.push_back(number(text));
        return out;
    };
    EXPECT_EQ(numbersOf([&](const std::u16string& t) { return numbering.Number(t); }), expected);
    // Numbering a text a second time returns its first number and adds no entry.
    EXPECT_EQ(numbersOf([&](const std::u16string& t) { return numbering.Number(t); }), expected);
    EXPECT_EQ(numbersOf([&](const std::u16string& t) { return numbering.Find(t); }), expected);
    // Equal texts elsewhere in memory find the same numbers; texts never numbered find none.
    EXPECT_EQ(numbering.Find(Id(4999 * 0x10001)), 5002);
    EXPECT_EQ(numbering.Find(Id(5000 * 0x10001)), -1);
    // " 000" begins like " 00" but is not found.
    EXPECT_EQ(numbering.Find(u" 000"), -1);
    EXPECT_EQ(numbering.Count(), texts.size());
}

TEST(FolderTree, LookupsOnTheReader) {
    FreshTmpdir tmp;
    CEdbReader reader(tmp.Path() + "/");
    fakes::RecordingTree tree;
    reader.treeControl = &tree;
    const TreeItem parent = tree.InsertItem(u"P", 0, kTreeRoot);
    tree.InsertItem(u"Inbox", 3, parent);
    EXPECT_TRUE(reader.FindTreeChildByText(u"Inbox", parent));
    // Text is matched with regard to case.
    EXPECT_FALSE(reader.FindTreeChildByText(u"inbox", parent));
    reader.settingShowDuplicateFolders = 1;
    // Once duplicates are shown, no child counts as found, so same-named folders are placed.
    EXPECT_FALSE(reader.FindTreeChildByText(u"Inbox", parent));

    auto record = std::make_unique<CMailboxFolders>();
    record->tableName = u"FOLDERS-1-1";
    reader.folderRecords.push_back(std::move(record));
    EXPECT_EQ(reader.FindMailboxFoldersByName(u"folders-1-1"), reader.folderRecords[0].get());
    // Table names must match in full; a prefix of the name is not found.
    EXPECT_EQ(reader.FindMailboxFoldersByName(u"FOLDERS-1-"), nullptr);

    reader.folders.parentIds = {u" 01", u" 02"};
    EXPECT_TRUE(reader.HasChildFolders(u" 02"));
    // Parent ids are matched as whole texts, so "02" without the leading space does not match "
    // 02".
    EXPECT_FALSE(reader.HasChildFolders(u"02"));
}

}  // namespace
