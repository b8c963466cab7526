// Exchange databases described in the builder's JSON, written, scanned and opened for the item
// content tests: one folder "Alice Example/Inbox" whose items the tests describe.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/text_codec.h"
#include "recording_fakes.h"
#include "store/edb_reader.h"
#include "store/item_record.h"
#include "tests/store/reader_setup.h"
#include "tests/support/file_bytes.h"
#include "tests/support/inbox_json.h"
#include "tests/support/scoped_env.h"
#include "tests/support/tz_guard.h"
#include "tools/support/fresh_tmpdir.h"
#include "tools/writer/damage.h"
#include "tools/writer/exchange_database.h"
#include "tools/writer/json_value.h"

namespace itemfixture {

// `count` characters of a pattern that does not compress to nothing: head, then "0001 0002 ...".
inline std::string LongText(const std::string& head, size_t count) {
    std::string text = head;
    for (int n = 1; text.size() < count; ++n) {
        char number[8];
        std::snprintf(number, sizeof number, "%04d ", n % 10000);
        text += number;
    }
    text.resize(count);
    return text;
}

// The names the preview's attachment list received, in order.
inline std::vector<std::string> ListedNames(const std::vector<std::u16string>& calls) {
    std::vector<std::string> names;
    for (const std::u16string& call : calls) {
        if (!call.starts_with(u"attachments:")) continue;
        std::string rest = Utf16ToUtf8(call.substr(12));
        for (size_t start = 0; start < rest.size();) {
            const size_t end = rest.find(';', start);
            names.push_back(rest.substr(start, end - start));
            start = end == std::string::npos ? rest.size() : end + 1;
        }
    }
    return names;
}

// The layouts, by the builder's names.
inline std::vector<std::string> AllLayouts() {
    return {"exchange2003", "exchange2007", "exchange2010", "exchange2013"};
}

class ItemContentTest : public ::testing::TestWithParam<std::string> {
  protected:
    // Writes a database of the test's layout whose Inbox holds `itemsJson` (a JSON array), scans
    // it and lists the Inbox.
    void Open(const std::string& itemsJson) {
        const std::string json = InboxDatabaseJson(GetParam(), "Alice Example", itemsJson);
        description =
            esewriter::ExchangeDescriptionFromJson(esewriter::JsonValue::Parse(json), tmp.Path());
        edb = tmp.Path() + "/items.edb";
        stm = tmp.Path() + "/items.stm";
        esewriter::WriteExchangeDatabase(description, edb, stm);
        Scan();
    }

    // Opens the database written by Open anew (after a test changed its file), scans it and
    // lists the Inbox.
    void Scan() {
        reader.reset();  // its work folder goes with it
        reader = MakeReader(tmp.Path() + "/", description.pageSize,
                            static_cast<int32_t>(description.formatRevision));
        reader->planner = &planner;
        reader->previewView = &preview;
        reader->previewHost = &preview;
        root = tree.InsertItem(u"items.edb", 9, kTreeRoot);
        reader->rootItem = root;
        ASSERT_TRUE(reader->ScanDatabase(edb, stm, description.pageSize, &tree));
        const TreeItem inbox = tree.FindPath(root, u"Alice Example/Inbox");
        ASSERT_NE(inbox, 0u);
        ASSERT_TRUE(reader->LoadFolderItems(inbox, &grid));
    }

    // Zeroes the root page of the long-value tree of a row set's table ("Msg", "1-23", ...; from
    // revision 17 on the body table) in the database file, then opens it anew.
    void LoseLongValues(const std::u16string& rowSetName) {
        const uint32_t root = reader->LongValueRootOfRowSet(rowSetName);
        ASSERT_NE(root, 0u);
        esewriter::DamagedImage image = esewriter::DamagedImage::Load(edb, description.pageSize);
        image.ZeroPage(root);
        image.Save(edb);
        Scan();
    }

    // Loads the item of this key (16 hexadecimal digits) as a selection does.
    void Load(uint64_t key, int itemType = 0) {
        const int64_t key64 = static_cast<int64_t>(key);
        std::u16string recipients;
        std::u16string from;
        preview.calls.clear();
        reader->LoadItemContent(itemType, &key64, recipients, from, &record, false);
    }

    std::string WorkFolder() const { return reader->decoder.GetWorkFolder(); }
    bool Revision17() const { return description.formatRevision >= 17; }

    FreshTmpdir tmp;
    ScopedEnv data{"XDG_DATA_HOME", tmp.Path() + "/data"};
    TzGuard tz{"UTC"};
    esewriter::ExchangeDescription description;
    std::string edb;
    std::string stm;
    fakes::RecordingTree tree;
    fakes::RecordingGrid grid;
    fakes::RecordingPlanner planner;
    fakes::RecordingPreview preview;
    TreeItem root = 0;
    std::unique_ptr<CEdbReader> reader;
    CItemRecord record;
};

}  // namespace itemfixture
