// Item values written to files: inline values as they stand, values stored apart read from the
// right long-value tree, on written databases of both layouts.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "recording_fakes.h"
#include "store/edb_reader.h"
#include "store/item_record.h"
#include "tests/store/reader_setup.h"
#include "tests/support/bytes.h"
#include "tests/support/file_bytes.h"
#include "tests/support/inbox_json.h"
#include "tools/support/fresh_tmpdir.h"
#include "tools/writer/ese_database_writer.h"
#include "tools/writer/exchange_database.h"

namespace {

using esewriter::LongValueStorage;

// Writes each byte as two lowercase hex digits, high half first, so {0x00, 0xc8} becomes "00c8";
// the JSON body columns take their values in this form.
std::string HexOf(const Bytes& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// A pattern that tells every offset of a long value apart.
Bytes Pattern(size_t length) {
    Bytes out(length);
    // The odd multiplier 131 walks through all 256 byte values every 256 offsets, and i / 251
    // shifts each later block so the repeats do not line up; offsets 0, 1 and 2 give 0, 131 and 6.
    for (size_t i = 0; i < length; ++i) out[i] = static_cast<uint8_t>((i * 131 + i / 251) & 0xFF);
    return out;
}

// One body column per case: its value and how the record stores it.
struct StoredValue {
    const char* what;
    std::string column;
    Bytes bytes;
    LongValueStorage storage;
};

const Bytes kHi = Wide("Hi");  // 4 bytes
// Each storage is tried at several lengths: four, six and seven bytes sit around the length that
// early revisions judge alone, and 70000 bytes makes a long value split over many chunks.
const StoredValue kValues[] = {
    {"a short inline value is not an id", "N8223", kHi, LongValueStorage::Intrinsic},
    {"a short value stored apart", "N8212", kHi, LongValueStorage::Separated},
    {"six bytes inline", "N826f", Narrow("abcdef"), LongValueStorage::Intrinsic},
    {"seven bytes stored apart", "N81e9", Narrow("abcdefg"), LongValueStorage::Separated},
    {"a long value over many chunks", "N1013", Pattern(70000), LongValueStorage::Separated},
    {"a large inline value", "N683c", Pattern(900), LongValueStorage::Intrinsic},
};

class ItemValues : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        // One item whose key 0001000100000001 is the number passed to LoadItemContent below; its
        // body columns carry every case's bytes as hex.
        std::string items = R"([{"key": "0001000100000001", "class": "IPM.Note",
                                 "subject": "Values", "from": "Bob", "bodyColumns": {)";
        bool first = true;
        for (const StoredValue& v : kValues) {
            items += (first ? "\"" : ", \"") + v.column + "\": \"" + HexOf(v.bytes) + "\"";
            first = false;
        }
        const std::string json = InboxDatabaseJson(GetParam(), "Alice", items + "}}]");
        const auto description =
            esewriter::ExchangeDescriptionFromJson(esewriter::JsonValue::Parse(json));
        auto design = esewriter::BuildExchangeDesign(description);
        // Each value stored as its case says.
        for (auto& table : design.tables) {
            for (const StoredValue& v : kValues) {
                for (const auto& column : table.columns) {
                    if (column.name != v.column) continue;
                    for (auto& row : table.rows)
                        if (row.cells.count(column.id)) row.cells[column.id].storage = v.storage;
                }
            }
        }
        edb = tmp.Path() + "/values.edb";
        esewriter::WriteEseDatabase(design, edb);
        revision = static_cast<int32_t>(description.formatRevision);
        // The reader takes the page size and revision from the description the database was
        // written from, so each layout is read the way it was written.
        reader = MakeReader(tmp.Path() + "/", description.pageSize, revision);
        const TreeItem root = tree.InsertItem(u"values.edb", 9, kTreeRoot);
        reader->rootItem = root;
        // The scan and the folder listing must come first; only then can LoadItemContent find the
        // item by its key and fill record.
        ASSERT_TRUE(reader->ScanDatabase(edb, "", description.pageSize, &tree));
        const TreeItem inbox = tree.FindPath(root, u"Alice/Inbox");
        ASSERT_NE(inbox, 0u);
        ASSERT_TRUE(reader->LoadFolderItems(inbox, &grid));
        const int64_t key = 0x0001000100000001;
        std::u16string recipients, from;
        reader->LoadItemContent(0, &key, recipients, from, &record, true);
    }

    // Finds a column's slot by comparing its name, character by character, with
    // kItemRecordColumns, and returns nullptr for a name the record does not keep; the value stays
    // owned by record.
    const CColumnValue* Slot(const std::string& column) const {
        for (int slot = 0; slot < CItemRecord::kSlotCount; ++slot)
            if (std::u16string(kItemRecordColumns[slot]) ==
                std::u16string(column.begin(), column.end()))
                return record.values[static_cast<size_t>(slot)].get();
        return nullptr;
    }

    FreshTmpdir tmp;
    fakes::RecordingTree tree;
    fakes::RecordingGrid grid;
    std::string edb;
    int32_t revision = 0;
    std::unique_ptr<CEdbReader> reader;
    CItemRecord record;
};

TEST_P(ItemValues, EachValueComesOutAsStored) {
    for (const StoredValue& v : kValues) {
        const CColumnValue* value = Slot(v.column);
        ASSERT_NE(value, nullptr) << v.what;
        // An inline value is written as its bytes stand, a separated one is read through its
        // long-value id, and the file name ends in the given suffix.
        const std::string path = reader->SaveColumnToTempFile(value, ".txt", false);
        ASSERT_FALSE(path.empty()) << v.what;
        EXPECT_EQ(path.substr(path.size() - 4), ".txt");
        EXPECT_EQ(ReadFileBytes(path), v.bytes) << v.what;
    }
}

TEST_P(ItemValues, ReferencesThatFindNothingWriteNothing) {
    const std::string target = reader->decoder.GetWorkFolder() + "x.bin";
    struct Case {
        const char* what;
        Bytes bytes;
    };
    const Case cases[] = {
        {"id 0", B({0, 0, 0, 0})},
        {"an id no tree holds", B({0x77, 0x77, 0, 0})},
    };
    for (const Case& c : cases) {
        // Marked as separated, these bytes are read as a long-value id; id 0 and an id absent from
        // every tree both lead nowhere, so no call may write a file.
        CColumnValue value(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()));
        value.SetSeparated(true);
        EXPECT_FALSE(reader->WriteColumnValueToFile(&value, target, false)) << c.what;
        EXPECT_FALSE(reader->WriteColumnValueToFile(&value, target, true)) << c.what;
        EXPECT_FALSE(std::filesystem::exists(target)) << c.what;
        EXPECT_EQ(reader->SaveColumnToTempFile(&value, ".txt", false), "") << c.what;
    }
    // An existing file is never replaced, a link never followed.
    std::ofstream(target) << "kept";
    // N8212 is the short value stored apart and N8223 the inline one, so both kinds of value are
    // refused the existing file and the link.
    const CColumnValue* hi = Slot("N8212");
    EXPECT_FALSE(reader->WriteColumnValueToFile(hi, target, true));
    EXPECT_EQ(ReadFileBytes(target), Narrow("kept"));
    const std::string link = reader->decoder.GetWorkFolder() + "link.bin";
    std::filesystem::create_symlink(target, link);
    EXPECT_FALSE(reader->WriteColumnValueToFile(Slot("N8223"), link, true));
    EXPECT_EQ(ReadFileBytes(target), Narrow("kept"));
}

// Both tests run on a freshly written database of each of the four layouts.
INSTANTIATE_TEST_SUITE_P(Layouts, ItemValues,
                         ::testing::Values("exchange2003", "exchange2007", "exchange2010",
                                           "exchange2013"));

TEST(ItemValuesOfEarlyRevisions, LengthDecidesWithoutFlagBytes) {
    FreshTmpdir tmp;
    CEdbReader reader(tmp.Path() + "/");
    // Revision 2 has no flag bytes to tell inline values from separated ones, and with no database
    // scanned there is no long-value tree for an id to reach.
    reader.formatRevision = 2;
    const std::string target = reader.decoder.GetWorkFolder() + "v.bin";
    // Six bytes are an id there (no tree holds it), seven are the value.
    const Bytes six = Narrow("abcdef"), seven = Narrow("abcdefg");
    CColumnValue value(six.data(), 6);
    EXPECT_FALSE(reader.WriteColumnValueToFile(&value, target, false));
    // SetData points the same value at seven bytes; at that length it is taken as inline and
    // written unchanged.
    value.SetData(seven.data(), 7);
    EXPECT_TRUE(reader.WriteColumnValueToFile(&value, target, false));
    EXPECT_EQ(ReadFileBytes(target), seven);
}

}  // namespace
