// Text values of the folder tree and the item list that the record keeps apart (long names and
// subjects): the tree and the list show the text from the table's long-value tree, at most
// kSeparatedTextMostBytes of it, never the value's id bytes; inline values are unchanged.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "item_content_fixture.h"
#include "recording_fakes.h"
#include "store/edb_reader.h"
#include "tests/store/reader_setup.h"
#include "tests/support/tz_guard.h"
#include "tools/support/fresh_tmpdir.h"
#include "tools/writer/exchange_database.h"
#include "tools/writer/json_value.h"

namespace {

using itemfixture::LongText;

std::u16string Wide(const std::string& ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

class SeparatedTextTest : public ::testing::TestWithParam<std::string> {
  protected:
    // A private store (or a public one) whose folder "Inbox" holds `itemsJson`, beside a folder
    // named `longFolder`; scanned into the tree and the Inbox listed.
    void Open(const std::string& mailboxName, const std::string& longFolder,
              const std::string& itemsJson, bool publicStore = false) {
        const std::string folders =
            R"([{"id": "0100000000000101", "parent": "0100000000000065",
                 "name": "Top of Information Store", "class": "IPF.Note", "url": "/"},
                {"id": "0100000000000102", "parent": "0100000000000101", "name": "Inbox",
                 "class": "IPF.Note", "url": "/Inbox", "items": )" +
            itemsJson + R"(},
                {"id": "0100000000000103", "parent": "0100000000000101", "name": ")" +
            longFolder + R"(", "class": "IPF.Note", "url": "/Long"}])";
        const std::string store =
            publicStore ? R"("publicStoreNumber": "0100000000000065", "publicFolders": )" + folders
                        : R"("mailboxes": [{"name": ")" + mailboxName +
                              R"(", "number": "0100000000000065", "folders": )" + folders + "}]";
        const std::string json = R"({"layout": ")" + GetParam() + R"(", )" + store + "}";
        description =
            esewriter::ExchangeDescriptionFromJson(esewriter::JsonValue::Parse(json), tmp.Path());
        const std::string edb = tmp.Path() + "/separated.edb";
        esewriter::WriteExchangeDatabase(description, edb, "");
        reader = MakeReader(tmp.Path() + "/", description.pageSize,
                            static_cast<int32_t>(description.formatRevision));
        reader->publicStore = publicStore ? 1 : 0;
        root = tree.InsertItem(u"separated.edb", 9, kTreeRoot);
        reader->rootItem = root;
        ASSERT_TRUE(reader->ScanDatabase(edb, "", description.pageSize, &tree));
    }

    // The first tree item below `from` with this text, depth first; 0 when none.
    TreeItem FindBelow(TreeItem from, const std::u16string& text) const {
        for (TreeItem child : tree.Children(from)) {
            if (tree.GetItemText(child) == text) return child;
            if (const TreeItem found = FindBelow(child, text)) return found;
        }
        return 0;
    }

    std::vector<std::u16string> GridColumn(size_t column) const {
        std::vector<std::u16string> out;
        for (const GridRow& row : grid.rows) out.push_back(row.cells[column].text);
        return out;
    }

    FreshTmpdir tmp;
    ScopedEnv data{"XDG_DATA_HOME", tmp.Path() + "/data"};
    TzGuard tz{"UTC"};
    esewriter::ExchangeDescription description;
    fakes::RecordingTree tree;
    fakes::RecordingGrid grid;
    TreeItem root = 0;
    std::unique_ptr<CEdbReader> reader;
};

// Subjects and senders longer than a record keeps (the builder keeps values over 1023 bytes
// apart) beside short inline ones, a subject beyond the bound, and the class kept apart.
const std::string kLongSubject = LongText("Subject ", 2000);
const std::string kLongFrom = LongText("Sender ", 700);
const std::string kHugeSubject = LongText("Huge ", 40000);

std::string ItemsJson() {
    return R"([
      {"key": "0001000100000001", "subject": ")" +
           kLongSubject + R"(", "from": ")" + kLongFrom + R"(", "date": "2011-05-14T15:30:00Z"},
      {"key": "0001000100000002", "subjectPrefix": "RE: ", "subject": "Short", "from": "Bob",
       "date": "2011-05-15T15:30:00Z"},
      {"key": "0001000100000003", "subject": ")" +
           kHugeSubject + R"(", "from": "Carol", "date": "2011-05-16T15:30:00Z"},
      {"key": "0001000100000004", "class": "IPM.Note.)" +
           LongText("Class", 600) + R"(", "subject": "Odd class", "from": "Dave",
       "date": "2011-05-17T15:30:00Z"}])";
}

TEST_P(SeparatedTextTest, TreeAndListShowTheTextKeptApart) {
    const std::string mailbox = LongText("Mailbox ", 600);
    const std::string longFolder = LongText("Folder ", 10000);
    Open(mailbox, longFolder, ItemsJson());

    // The mailbox name (1,200 bytes) and the folder name (20,000 bytes) are read whole.
    ASSERT_EQ(reader->mailboxNames.size(), 1u);
    EXPECT_EQ(reader->mailboxNames[0], Wide(mailbox));
    const TreeItem mailboxItem = tree.FindChild(root, Wide(mailbox));
    ASSERT_NE(mailboxItem, 0u) << "mailbox names: " << tree.Dump(root).substr(0, 200);
    EXPECT_NE(tree.FindChild(mailboxItem, Wide(longFolder)), 0u);
    EXPECT_NE(tree.FindChild(mailboxItem, u"Inbox"), 0u);

    ASSERT_TRUE(reader->LoadFolderItems(tree.FindChild(mailboxItem, u"Inbox"), &grid));
    ASSERT_EQ(grid.rows.size(), 4u);
    // A subject of 80,000 bytes gives its first 64 KiB.
    const std::u16string huge = Wide(kHugeSubject).substr(0, kSeparatedTextMostBytes / 2);
    EXPECT_EQ(GridColumn(4),
              (std::vector<std::u16string>{Wide(kLongSubject), u"RE: Short", huge, u"Odd class"}));
    EXPECT_EQ(GridColumn(3),
              (std::vector<std::u16string>{Wide(kLongFrom), u"Bob", u"Carol", u"Dave"}));
}

TEST_P(SeparatedTextTest, PublicStoreFoldersAndItems) {
    const std::string longFolder = LongText("Public ", 10000);
    Open("", longFolder, ItemsJson(), true);
    EXPECT_NE(FindBelow(root, Wide(longFolder)), 0u) << tree.Dump(root).substr(0, 300);
    ASSERT_TRUE(reader->LoadFolderItems(FindBelow(root, u"Inbox"), &grid));
    ASSERT_EQ(grid.rows.size(), 4u);
    EXPECT_EQ(GridColumn(4)[0], Wide(kLongSubject));
    EXPECT_EQ(GridColumn(3)[0], Wide(kLongFrom));
}

// A separated value whose long value is not there shows nothing rather than its id.
TEST_P(SeparatedTextTest, AnUnreadableValueShowsNoId) {
    Open("Alice", "Plain", ItemsJson());
    ASSERT_TRUE(reader->LoadFolderItems(tree.FindPath(root, u"Alice/Inbox"), &grid));
    CTableDef table(u"To Display Folders");
    table.AddColumn(u"S3d", 12, 0, 256, 1, CColumnValue(), false);
    CRowValues row;
    const uint8_t id[4] = {0x01, 0x00, 0x00, 0x00};
    row.Append(CColumnValue(id, 4));
    row.GetValue(0)->SetSeparated(true);
    reader->ResolveSeparatedText(&table, &row, 0);  // no long-value tree known
    EXPECT_TRUE(row.GetValue(0)->Empty());

    // An inline value stays as it is.
    const std::u16string text = u"Hi";
    row.GetValue(0)->SetData(reinterpret_cast<const uint8_t*>(text.data()), 4);
    reader->ResolveSeparatedText(&table, &row, 0);
    EXPECT_EQ(row.GetText(0), u"Hi");
}

INSTANTIATE_TEST_SUITE_P(Layouts, SeparatedTextTest,
                         ::testing::ValuesIn(itemfixture::AllLayouts()));

}  // namespace
