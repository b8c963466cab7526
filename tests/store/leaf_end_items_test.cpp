// Every item of a database whose tables hold only a few nodes per leaf page loads: the keyed walk
// to its body row finds the rows that end a leaf page as well as the others, through branch keys
// the way the engine writes them, in each layout of the sample databases (the older one with its
// streaming file, the newer one as a private and as a public store).
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "recording_fakes.h"
#include "store/edb_reader.h"
#include "store/item_record.h"
#include "tests/store/reader_setup.h"
#include "tests/support/bytes.h"
#include "tests/support/file_bytes.h"
#include "tests/support/scoped_env.h"
#include "tests/support/tz_guard.h"
#include "tools/support/fresh_tmpdir.h"
#include "tools/writer/exchange_database.h"
#include "tools/writer/json_value.h"

namespace {

// One sample database: name labels the test, layout goes to the builder, publicStore builds public
// folders in place of two mailboxes, and streamingFile adds the streaming file that holds some
// bodies.
struct SampleLayout {
    const char* name;
    const char* layout;  // the builder's layout
    bool publicStore;
    bool streamingFile;  // some bodies kept as MIME in the streaming file
};

// Lets googletest print a parameter by its name in failure messages.
void PrintTo(const SampleLayout& layout, std::ostream* out) {
    *out << layout.name;
}

const SampleLayout kSampleLayouts[] = {
    {"exchange2003", "exchange2003", false, true},
    {"exchange2007", "exchange2007", false, false},
    {"exchange2013", "exchange2013", false, false},
    {"public2013", "exchange2013", true, false},
};

// Both counts exceed 5, the largest leaf size the suite tries, so no folder's items fit in the
// nodes of a single leaf.
constexpr int kListedItems = 13;
constexpr int kGeneratedItems = 17;

// Two decimal digits with a leading zero for n from 0 to 99, so 7 becomes "07"; used for the last
// key byte and the minute of the date.
std::string TwoDigits(int n) {
    return std::string(1, static_cast<char>('0' + n / 10)) + static_cast<char>('0' + n % 10);
}

// The MIME content of the streaming-file item `n` of the folder numbered `folder`.
std::string MimeText(int folder, int n) {
    // The text names both the item and the folder, so a body read from the wrong item or folder
    // does not match.
    return "From: Bob <bob@example.com>\r\nSubject: Item " + std::to_string(n) +
           "\r\nContent-Type: text/plain\r\n\r\nMIME body of item " + std::to_string(n) +
           " in folder " + std::to_string(folder) + "\r\n";
}

// Text for a JSON string: line ends escaped (the texts here hold no quotes or backslashes).
std::string JsonEscaped(const std::string& text) {
    std::string out;
    // Only CR and LF are escaped; MimeText is the only input.
    for (char c : text) out += c == '\r' ? "\\r" : c == '\n' ? "\\n" : std::string(1, c);
    return out;
}

// A folder's listed items: keys that differ in their last byte only, each with a date and a
// body (with a streaming file, every third one's body is MIME content).
std::string ListedItemsJson(int folder, bool streamingFile) {
    std::string json = "[";
    for (int n = 1; n <= kListedItems; ++n) {
        if (n > 1) json += ",";
        // For folder 1 and n = 5 the key is "0001000100000005" and the time 10:05, so the keys
        // differ only in their last byte and every item has a date of its own; folder must be one
        // digit to keep the key at 16 hex digits.
        json += R"({"key": "0001000)" + std::to_string(folder) + "000000" + TwoDigits(n) +
                R"(", "subject": "Item )" + std::to_string(n) +
                R"(", "from": "Bob", "date": "2011-05-14T10:)" + TwoDigits(n) + R"(:00Z", )";
        // With a streaming file, items 3, 6, 9 and 12 get MIME content in place of a body.
        if (streamingFile && n % 3 == 0) {
            json += R"("mime": {"text": ")" + JsonEscaped(MimeText(folder, n)) +
                    R"(", "charset": "8bit"}})";
        } else {
            json += R"("body": "Body of item )" + std::to_string(n) + " in folder " +
                    std::to_string(folder) + R"("})";
        }
    }
    return json + "]";
}

std::string GeneratedItemsJson() {
    // The generated items share subject, sender, date and body; LoadEveryItem checks each against
    // GeneratedItem for its index.
    return R"({"count": )" + std::to_string(kGeneratedItems) +
           R"(, "subject": "Bulk item", "from": "Loader", "date": "2012-03-01T00:00:00Z",
              "body": "Bulk body", "bodyWords": 3})";
}

std::string FolderJson(const std::string& id, const std::string& parent, const std::string& name,
                       const std::string& url, const std::string& contents) {
    // contents goes just before the closing brace, so it must start with its own comma, as the
    // items and generate parts built in DatabaseJson do; an empty string gives a folder with no
    // items.
    return R"({"id": ")" + id + R"(", "parent": ")" + parent + R"(", "name": ")" + name +
           R"(", "class": "IPF.Note", "url": ")" + url + "\"" + contents + "}";
}

// Two folders of listed items and one of generated items, in one mailbox and a second one, or
// in a public store.
std::string DatabaseJson(const SampleLayout& layout, uint32_t nodesPerLeaf) {
    // Branch pages of at most three nodes give the trees several branch levels, so the walk to a
    // body row passes through branch keys as well as leaf pages.
    std::string json = R"({"layout": ")" + std::string(layout.layout) +
                       R"(", "maxNodesPerLeaf": )" + std::to_string(nodesPerLeaf) +
                       R"(, "maxNodesPerBranch": 3, )";
    const std::string inbox1 = R"(, "items": )" + ListedItemsJson(1, layout.streamingFile);
    const std::string inbox2 = R"(, "items": )" + ListedItemsJson(2, layout.streamingFile);
    const std::string bulk = R"(, "generate": )" + GeneratedItemsJson();
    // Three folders hold items in either case: Inbox, Bulk and Other in the public store, or
    // Alice's Inbox and Bulk and Bob's Inbox; the folders with empty contents only root the
    // others.
    if (layout.publicStore) {
        return json + R"("publicStoreNumber": "0100000000000200", "publicFolders": [)" +
               FolderJson("0100000000000201", "0100000000000200", "IPM_SUBTREE", "/", "") + "," +
               FolderJson("0100000000000202", "0100000000000201", "Inbox", "/Inbox", inbox1) + "," +
               FolderJson("0100000000000203", "0100000000000201", "Bulk", "/Bulk", bulk) + "," +
               FolderJson("0100000000000204", "0100000000000201", "Other", "/Other", inbox2) + "]}";
    }
    return json + R"("mailboxes": [{"name": "Alice Example", "number": "0100000000000065",
        "folders": [)" +
           FolderJson("0100000000000101", "0100000000000065", "Top of Information Store", "/", "") +
           "," + FolderJson("0100000000000102", "0100000000000101", "Inbox", "/Inbox", inbox1) +
           "," + FolderJson("0100000000000103", "0100000000000101", "Bulk", "/Bulk", bulk) +
           R"(]}, {"name": "Bob Example", "number": "0100000000000066", "folders": [)" +
           FolderJson("0100000000000201", "0100000000000066", "Top of Information Store", "/", "") +
           "," + FolderJson("0100000000000202", "0100000000000201", "Inbox", "/Inbox", inbox2) +
           "]}]}";
}

// Reads the key bytes big-endian, so "0001000100000005" becomes 0x0001000100000005, the number the
// grid's key cell holds for that item.
uint64_t KeyNumber(const esewriter::Bytes& key) {
    uint64_t number = 0;
    for (uint8_t b : key) number = number << 8 | b;
    return number;
}

class LeafEndItemsTest : public ::testing::TestWithParam<std::tuple<SampleLayout, uint32_t>> {
  protected:
    void SetUp() override {
        const auto& [layout, nodesPerLeaf] = GetParam();
        description = esewriter::ExchangeDescriptionFromJson(
            esewriter::JsonValue::Parse(DatabaseJson(layout, nodesPerLeaf)));
        const std::string edb = tmp.Path() + "/items.edb";
        // An empty path is passed when the layout has no streaming file.
        const std::string stm = layout.streamingFile ? tmp.Path() + "/items.stm" : "";
        esewriter::WriteExchangeDatabase(description, edb, stm);
        reader = MakeReader(tmp.Path() + "/", description.pageSize,
                            static_cast<int32_t>(description.formatRevision));
        // The preview fake stands in for both the view and its host, so every call LoadItemContent
        // makes to either is recorded in preview.calls.
        reader->previewView = &preview;
        reader->previewHost = &preview;
        root = tree.InsertItem(u"items.edb", 9, kTreeRoot);
        reader->rootItem = root;
        // The scan fills tree with the mailboxes or public folders, which LoadEveryItem then finds
        // by path.
        ASSERT_TRUE(reader->ScanDatabase(edb, stm, description.pageSize, &tree));
    }

    // Lists the folder, then loads each of its items as a selection does. Returns what went
    // wrong per item, by subject: a date other than the list's, a body missing or not its own.
    std::vector<std::string> LoadEveryItem(const std::u16string& path,
                                           const esewriter::ExchangeFolder& folder) {
        const TreeItem item = tree.FindPath(root, path);
        if (item == 0) return {"no folder " + Utf16ToUtf8(path)};
        grid.rows.clear();
        if (!reader->LoadFolderItems(item, &grid)) return {"folder not listed"};
        // The list's date text for each key, to be compared with the date each item's own load
        // shows.
        std::map<uint64_t, std::u16string> listedDates;
        for (const GridRow& row : grid.rows)
            listedDates[static_cast<uint64_t>(row.cells[kGridKey].value)] =
                row.cells[kGridDate].text;
        std::vector<std::string> faults;
        // A wrong count is one fault, and the loads below still run for every expected item.
        if (grid.rows.size() != esewriter::ItemCount(folder))
            faults.push_back(std::to_string(grid.rows.size()) + " items listed");

        for (size_t i = 0; i < esewriter::ItemCount(folder); ++i) {
            // Listed items come first; an index i past them selects the generated item numbered i
            // minus the count of listed items.
            const esewriter::ExchangeItem expected =
                i < folder.items.size()
                    ? folder.items[i]
                    : esewriter::GeneratedItem(folder.generated,
                                               static_cast<int64_t>(i - folder.items.size()));
            const uint64_t key = KeyNumber(expected.key);
            const std::string what = expected.subject + ": ";
            const int64_t key64 = static_cast<int64_t>(key);
            std::u16string recipients;
            std::u16string from;
            // Cleared so only this item's calls are counted; a load must make exactly four, the
            // first starting with "date:" and the second with "navigate:".
            preview.calls.clear();
            reader->LoadItemContent(0, &key64, recipients, from, &record, false);
            const auto& calls = preview.calls;
            if (calls.size() != 4 || calls[0].rfind(u"date:", 0) != 0 ||
                calls[1].rfind(u"navigate:", 0) != 0) {
                std::string got;
                for (const auto& call : calls) got += fakes::Printable(call) + " | ";
                faults.push_back(what + "calls " + got);
                continue;
            }
            // Drops the five characters of "date:". An empty date is a fault even though
            // listedDates[key], which inserts an empty text for an unlisted key, would match it.
            const std::u16string date = calls[0].substr(5);
            if (date.empty() || date != listedDates[key])
                faults.push_back(what + "date \"" + Utf16ToUtf8(date) + "\", listed \"" +
                                 Utf16ToUtf8(listedDates[key]) + "\"");
            // Drops the nine characters of "navigate:" to get the path of the body file and reads
            // that file back.
            const std::string body = ReadFileText(Utf16ToUtf8(calls[1].substr(9)));
            const std::string mime(expected.mimeContent.begin(), expected.mimeContent.end());
            // A MIME item must give back its MIME text exactly; any other item must give a
            // non-empty body equal to the expected one in narrow or wide form.
            const bool right = !mime.empty()
                                   ? body == mime
                                   : !expected.body.empty() &&
                                         (body == expected.body || body == WideText(expected.body));
            if (!right) faults.push_back(what + "body \"" + body + "\"");
        }
        return faults;
    }

    FreshTmpdir tmp;
    ScopedEnv data{"XDG_DATA_HOME", tmp.Path() + "/data"};
    TzGuard tz{"UTC"};
    esewriter::ExchangeDescription description;
    fakes::RecordingTree tree;
    fakes::RecordingGrid grid;
    fakes::RecordingPreview preview;
    TreeItem root = 0;
    std::unique_ptr<CEdbReader> reader;
    CItemRecord record;
};

TEST_P(LeafEndItemsTest, EveryItemLoadsItsDateAndBody) {
    const auto& [layout, nodesPerLeaf] = GetParam();
    // Paths as the tree names them: "Public Folder/IPM_SUBTREE/" and the folder name, or the
    // mailbox name and the folder name.
    std::vector<std::pair<std::u16string, const esewriter::ExchangeFolder*>> folders;
    if (layout.publicStore) {
        for (const auto& folder : description.publicFolders)
            if (esewriter::ItemCount(folder) > 0)
                folders.emplace_back(u"Public Folder/IPM_SUBTREE/" + Utf8ToUtf16(folder.name),
                                     &folder);
    } else {
        for (const auto& mailbox : description.mailboxes)
            for (const auto& folder : mailbox.folders)
                if (esewriter::ItemCount(folder) > 0)
                    folders.emplace_back(Utf8ToUtf16(mailbox.name + "/" + folder.name), &folder);
    }
    ASSERT_EQ(folders.size(), 3u);
    for (const auto& [path, folder] : folders) {
        // Labels each failure with the folder's path; comparing with an empty vector prints every
        // fault found.
        SCOPED_TRACE(Utf16ToUtf8(path));
        EXPECT_EQ(LoadEveryItem(path, *folder), std::vector<std::string>{});
    }
}

// Four layouts times leaf sizes 2, 3 and 5 give twelve runs, named like exchange2003_2PerLeaf.
INSTANTIATE_TEST_SUITE_P(Layouts, LeafEndItemsTest,
                         ::testing::Combine(::testing::ValuesIn(kSampleLayouts),
                                            ::testing::Values(2u, 3u, 5u)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::to_string(std::get<1>(info.param)) + "PerLeaf";
                         });

}  // namespace
