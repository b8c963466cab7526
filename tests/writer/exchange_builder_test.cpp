// The Exchange builder: table naming, dates, the JSON reader, and the sample descriptions of
// tools/edbbuild written and read back by the independent Debian reader (table names and row
// counts as the description implies them, folder names as written).
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/file_bytes.h"
#include "tests/support/sample_description.h"
#include "tests/writer/oracle_process.h"
#include "tools/support/fresh_tmpdir.h"
#include "tools/writer/byte_order.h"
#include "tools/writer/ese_database_writer.h"
#include "tools/writer/exchange_database.h"
#include "tools/writer/json_value.h"
#include "tools/writer/lzfu_encoder.h"

namespace esewriter {
namespace {

namespace fs = std::filesystem;

// Two hex digits per byte, read left to right. An odd trailing digit is dropped, and a non-hex
// pair makes std::stoul throw.
Bytes Hex(const std::string& digits) {
    Bytes b;
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        b.push_back(static_cast<uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
    return b;
}

TEST(ExchangeNames, FolderAndMailboxTableNames) {
    struct Case {
        const char* id;
        const char* folder;
        const char* mailbox;
    };
    // The two names agree after the dash but differ before it. The folder form keeps "10" and "0"
    // where the mailbox form gives "1" and nothing. An all-zero tail leaves nothing after the
    // dash.
    for (const Case& c :
         {Case{"0100000000000023", "1-23", "1-23"}, Case{"1a00000000000b0c", "1a-b0c", "1a-b0c"},
          Case{"1000000000000023", "10-23", "1-23"}, Case{"0100000000000000", "1-", "1-"},
          Case{"0000000000000065", "0-65", "-65"}}) {
        EXPECT_EQ(FolderIdTableName(Hex(c.id)), c.folder) << c.id;
        EXPECT_EQ(MailboxNumberTableName(Hex(c.id)), c.mailbox) << c.id;
    }
}

TEST(ExchangeDates, IsoTextToFileTime) {
    // FILETIME counts 100 ns ticks from 1601-01-01, so that date maps to 0.
    EXPECT_EQ(FileTimeFromIso("1601-01-01"), 0);
    EXPECT_EQ(FileTimeFromIso("2011-05-14T15:30:00Z"), 0x01CC124BC989CC00LL);
    // 600000000 ticks are one minute, so the step crosses the end of 1900, which is not a leap
    // year.
    EXPECT_EQ(FileTimeFromIso("1900-12-31T23:59:00Z") + 600000000LL,
              FileTimeFromIso("1901-01-01T00:00:00Z"));
    // Dates before the epoch throw, like text that is no date.
    EXPECT_THROW(FileTimeFromIso("1600-12-31"), std::runtime_error);
    EXPECT_THROW(FileTimeFromIso("yesterday"), std::runtime_error);
}

TEST(ExchangeJson, ReadsValuesAndReportsErrors) {
    JsonValue v = JsonValue::Parse(
        R"({"a": [1, -2, 3.5, true, null], "s": "x\"\u00e9\ud83e\udd8a\n", "o": {}})");
    ASSERT_EQ(v["a"].AsArray().size(), 5u);
    EXPECT_EQ(v["a"].AsArray()[1].AsInt(), -2);
    EXPECT_TRUE(v["a"].AsArray()[3].AsBool());
    EXPECT_EQ(v["s"].AsString(), "x\"\xc3\xa9\xf0\x9f\xa6\x8a\n");
    EXPECT_TRUE(v["o"].IsObject());
    // Indexing an absent key gives a null value rather than throwing.
    EXPECT_TRUE(v["missing"].IsNull());
    // The bad inputs are: an unclosed object, a trailing comma, a missing colon, an unterminated
    // string, a truncated literal, text after the value, and empty input.
    for (const char* bad : {"{", "[1,]", "{\"a\" 1}", "\"open", "tru", "[1] 2", ""}) {
        EXPECT_THROW(JsonValue::Parse(bad), std::runtime_error) << bad;
    }
    // Reading a string as an integer throws.
    EXPECT_THROW(v["s"].AsInt("s"), std::runtime_error);
}

TEST(ExchangeJson, RefusesBadDescriptions) {
    // Each case must throw while it is read from JSON. The cases are: an unknown layout, a number
    // shorter than 8 bytes, non-hex digits, an item date that is no date, an unknown detail key,
    // details with bodyColumns S3a06, a birthday that is no date, and senderName with bodyColumns
    // N67b5.
    for (const char* bad :
         {R"({"layout": "exchange1999"})", R"({"mailboxes": [{"name": "A", "number": "0102"}]})",
          R"({"mailboxes": [{"name": "A", "number": "01000000000000zz"}]})",
          R"({"mailboxes": [{"name": "A", "number": "0100000000000065", "folders": [
               {"id": "0100000000000101", "parent": "0100000000000065", "name": "F",
                "items": [{"key": "0001000000000001", "date": "someday"}]}]}]})",
          R"({"mailboxes": [{"name": "A", "number": "0100000000000065", "folders": [
               {"id": "0100000000000101", "parent": "0100000000000065", "name": "F",
                "items": [{"key": "0001000000000001", "details": {"shoeSize": "9"}}]}]}]})",
          R"({"mailboxes": [{"name": "A", "number": "0100000000000065", "folders": [
               {"id": "0100000000000101", "parent": "0100000000000065", "name": "F",
                "items": [{"key": "0001000000000001", "details": {"firstName": "Ann"},
                           "bodyColumns": {"S3a06": "Bob"}}]}]}]})",
          R"({"mailboxes": [{"name": "A", "number": "0100000000000065", "folders": [
               {"id": "0100000000000101", "parent": "0100000000000065", "name": "F",
                "items": [{"key": "0001000000000001", "details": {"birthday": "never"}}]}]}]})",
          R"({"mailboxes": [{"name": "A", "number": "0100000000000065", "folders": [
               {"id": "0100000000000101", "parent": "0100000000000065", "name": "F",
                "items": [{"key": "0001000000000001", "senderName": "Bob",
                           "bodyColumns": {"N67b5": "00"}}]}]}]})"}) {
        EXPECT_THROW(ExchangeDescriptionFromJson(JsonValue::Parse(bad)), std::runtime_error) << bad;
    }
    // A folder whose id names an attachment table of the older layout.
    ExchangeDescription d = ExchangeDescriptionFromJson(JsonValue::Parse(
        R"({"layout": "exchange2003", "mailboxes": [{"name": "A", "number": "0100000000000065",
            "folders": [{"id": "0100000000000024", "parent": "0100000000000065", "name": "F"}]}]})"));
    // The description reads fine, and only building the design refuses it. The folder's table name
    // would be "1-24", one of the fixed tables the older layout already has (the sample test below
    // expects it empty).
    EXPECT_THROW(BuildExchangeDesign(d), std::runtime_error);
}

TEST(ExchangeColumns, FurtherColumnsTakeTheirKindFromTheirLetter) {
    ExchangeDescription d = ExchangeDescriptionFromJson(JsonValue::Parse(R"({
        "layout": "exchange2013",
        "mailboxes": [{"name": "A", "number": "0100000000000065", "folders": [
          {"id": "0100000000000101", "parent": "0100000000000065", "name": "F", "items": [
            {"key": "0001000000000001", "columns": {"T0e06": "1601-01-02", "S1035": "id",
                                                    "Q6750": "0102030405060708"},
             "bodyColumns": {"N1013": "3c 68 3e"}}]}]}]})"));
    // The column letter picks the type. T gives Currency and Q gives Binary, both fixed with ids
    // below 128. S gives LongText, tagged from 256 on. N in bodyColumns gives LongBinary in the
    // body table.
    EseDatabaseDesign design = BuildExchangeDesign(d);
    auto table = [&](const std::string& name) -> const EseTableDesign& {
        for (const auto& t : design.tables)
            if (t.name == name) return t;
        throw std::runtime_error("no table " + name);
    };
    auto column = [](const EseTableDesign& t, const std::string& name) -> const EseColumnDesign& {
        for (const auto& c : t.columns)
            if (c.name == name) return c;
        throw std::runtime_error("no column " + name);
    };
    // Table names carry the mailbox number's name, so 0100000000000065 gives "1-65".
    const EseTableDesign& header = table("MsgHeader-1-65");
    const EseColumnDesign& date = column(header, "T0e06");
    EXPECT_EQ(date.type, ColumnType::Currency);
    EXPECT_LT(date.id, 128u);
    // 1601-01-02 is one day after the epoch: 86400 s × 10^7 ticks = 864000000000.
    EXPECT_EQ(header.rows[0].cells.at(date.id).bytes, Le64(864000000000ULL));
    const EseColumnDesign& id = column(header, "Q6750");
    EXPECT_EQ(id.type, ColumnType::Binary);
    EXPECT_LT(id.id, 128u);
    const EseColumnDesign& text = column(header, "S1035");
    EXPECT_EQ(text.type, ColumnType::LongText);
    EXPECT_GE(text.id, 256u);
    // Text is stored as UTF-16LE without a terminator.
    EXPECT_EQ(header.rows[0].cells.at(text.id).bytes, (Bytes{'i', 0, 'd', 0}));
    const EseTableDesign& body = table("Body-1-65");
    const EseColumnDesign& html = column(body, "N1013");
    EXPECT_EQ(html.type, ColumnType::LongBinary);
    // N values are hex byte text in which spaces may separate the pairs, so "3c 68 3e" gives three
    // bytes.
    EXPECT_EQ(body.rows[0].cells.at(html.id).bytes, (Bytes{0x3c, 0x68, 0x3e}));

    // The bad cases are: an odd count of hex digits, a T value that is no date, and a name with
    // two hex digits where the others have four.
    for (const char* bad : {R"({"N1013": "3c6"})", R"({"T0e06": "never"})", R"({"S1a": "x"})"}) {
        std::string json = std::string(R"({"mailboxes": [{"name": "A", "number": "0100000000000065",
            "folders": [{"id": "0100000000000101", "parent": "0100000000000065", "name": "F",
            "items": [{"key": "0001000000000001", "columns": )") +
                           bad + "}]}]}]}";
        EXPECT_THROW(BuildExchangeDesign(ExchangeDescriptionFromJson(JsonValue::Parse(json))),
                     std::runtime_error)
            << bad;
    }
}

// Value objects: a "repeat" value that goes to the long-value tree is generated (nothing held),
// one kept in the record is made; "rtf" in both forms of compressed RTF.
TEST(ExchangeValues, RepeatAndRtfForms) {
    const std::string rtf = "{\\rtf1\\ansi Hello}";
    const Bytes rtfBytes(rtf.begin(), rtf.end());
    const struct {
        const char* what;
        const char* json;
        bool generated;
        // Compared only when the case is not generated.
        Bytes bytes;  // when not generated
    } cases[] = {
        {"short repeat", R"({"repeat": "ab", "size": 5})", false, {'a', 'b', 'a', 'b', 'a'}},
        {"long repeat", R"({"repeat": "ab", "size": 1024})", true, {}},
        {"separated repeat", R"({"repeat": "ab", "size": 3, "storage": "separated"})", true, {}},
        {"inline repeat", R"({"repeat": "a", "size": 2000, "storage": "inline"})", false,
         Bytes(2000, 'a')},
        {"rtf", R"({"rtf": "{\\rtf1\\ansi Hello}"})", false, MelaWrap(rtfBytes)},
        {"lzfu rtf", R"({"rtf": "{\\rtf1\\ansi Hello}", "rtfForm": "lzfu"})", false,
         LzfuCompress(rtfBytes)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // N3701 is the column name under which the value is read.
        const ExchangeValue value = ExchangeValueFromJson("N3701", JsonValue::Parse(c.json));
        EXPECT_EQ(value.generated.has_value(), c.generated);
        if (c.generated) {
            EXPECT_TRUE(value.bytes.empty());
        } else {
            EXPECT_EQ(value.bytes, c.bytes);
        }
    }
    // A generated value is its pattern repeated and cut to size. For 1100 bytes of "abc" that is
    // 366 full copies (1098 bytes) plus "ab".
    EXPECT_EQ(ValueBytes(ExchangeValueFromJson(
                  "N3701", JsonValue::Parse(R"({"repeat": "abc", "size": 1100})"))),
              GeneratedBytes({"abc", 1100}).Slice(0, 1100));
    // The bad cases are: an unknown rtfForm, a size of 2^31, and an empty pattern with a positive
    // size.
    for (const char* bad :
         {R"({"rtf": "x", "rtfForm": "zip"})", R"({"repeat": "a", "size": 2147483648})",
          R"({"repeat": "", "size": 9})"})
        EXPECT_THROW(ExchangeValueFromJson("N3701", JsonValue::Parse(bad)), std::runtime_error)
            << bad;
}

// A database of one table "Values" whose long-binary column N3701 holds one value per cell.
EseDatabaseDesign ValuesDesign(uint32_t revision, uint32_t pageSize, std::vector<EseCell> cells) {
    EseDatabaseDesign d;
    d.formatRevision = revision;
    d.pageSize = pageSize;
    EseTableDesign t;
    t.name = "Values";
    EseColumnDesign column;
    column.id = 256;
    column.name = "N3701";
    column.type = ColumnType::LongBinary;
    // The compressed flag is set from revision 17 on, so chunks of separated values may be
    // compressed there.
    if (revision >= 17) column.flags = kColumnCompressed;
    t.columns = {column};
    // Each cell goes into its own row under the tagged column 256, moved out of the vector.
    for (EseCell& cell : cells) {
        EseRow row;
        row.cells[256] = std::move(cell);
        t.rows.push_back(std::move(row));
    }
    d.tables.push_back(std::move(t));
    return d;
}

// A generated long value gives the very file that the same value held in memory gives, on every
// page size (and, from revision 17 on, with its chunks compressed).
TEST(ExchangeValues, AGeneratedValueWritesTheSameFileAsItsBytes) {
    // 300001 is not a multiple of the 7-byte pattern: 42857 copies make 299999 bytes, plus 2 more.
    const GeneratedBytes generated{"0123456", 300001};
    for (const auto& [revision, pageSize] :
         {std::pair<uint32_t, uint32_t>{9, 4096}, {12, 8192}, {20, 32768}}) {
        SCOPED_TRACE(revision);
        auto cells = [&](bool generate) {
            std::vector<EseCell> out;
            // Each design holds two rows, one with automatic storage and one forced separated.
            for (const auto storage : {LongValueStorage::Automatic, LongValueStorage::Separated}) {
                EseCell cell;
                cell.storage = storage;
                if (generate) {
                    cell.generated = generated;
                } else {
                    // The held form is the same bytes, materialized in memory.
                    cell.bytes = generated.Slice(0, generated.size);
                }
                out.push_back(std::move(cell));
            }
            return out;
        };
        EseWriteResult held;
        // Only the held build keeps its write result, so its page count can be checked below.
        const Bytes heldImage =
            BuildEseDatabase(ValuesDesign(revision, pageSize, cells(false)), &held);
        const Bytes madeImage =
            BuildEseDatabase(ValuesDesign(revision, pageSize, cells(true)), nullptr);
        // Plain chunks fill many pages; compressed ones of a repeated text fit on one.
        if (revision < 17) {
            EXPECT_GT(held.tables[0].longValueLeafPages.size(), 1u);
        }
        // The two whole images must be equal byte for byte.
        EXPECT_TRUE(heldImage == madeImage);
    }
    EseCell inlineCell;
    inlineCell.generated = generated;
    inlineCell.storage = LongValueStorage::Intrinsic;
    // Keeping a generated value intrinsic in the record makes the build throw.
    EXPECT_THROW(BuildEseDatabase(ValuesDesign(12, 8192, {inlineCell}), nullptr),
                 std::runtime_error);
}

// Row counts (header line excluded) and rows of every table esedbexport writes.
std::map<std::string, std::vector<std::string>> Export(const std::string& file,
                                                       const std::string& dir) {
    std::map<std::string, std::vector<std::string>> tables;
    // The export files are named after the tables under x.export.
    RunQuiet("esedbexport -t " + Quote(dir + "/x") + " " + Quote(file));
    // With the error code, a missing export folder gives an empty map instead of throwing.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir + "/x.export", ec)) {
        std::string name = entry.path().filename().string();
        // The file name without its extension is the table name.
        name = name.substr(0, name.rfind('.'));
        std::ifstream in(entry.path());
        std::string line;
        std::getline(in, line);  // column names
        auto& rows = tables[name];
        while (std::getline(in, line)) rows.push_back(line);
    }
    return tables;
}

class BuiltSample : public testing::TestWithParam<const char*> {};

TEST_P(BuiltSample, DebianReaderSeesTheDescribedTables) {
    if (RunQuiet("command -v esedbexport") != 0) GTEST_SKIP() << "libesedb-utils missing";
    ExchangeDescription d;
    ASSERT_TRUE(ReadSampleDescription(GetParam(), &d)) << SampleJsonPath(GetParam());
    FreshFolder dir;
    const std::string edb = dir.Path() + "/sample.edb";
    // The MIME content goes to the separate streaming file passed here.
    EseWriteResult written = WriteExchangeDatabase(d, edb, dir.Path() + "/sample.stm");
    // The streaming file: its two header pages, then the MIME content of the items that have it.
    size_t mimeBytes = 0;
    size_t gaps = 0;
    for (const auto& m : d.mailboxes)
        for (const auto& f : m.folders)
            for (const auto& i : f.items) {
                mimeBytes += i.mimeContent.size();
                // Each item with MIME content adds its bytes plus one gap between each pair of
                // consecutive extents. For example, 3 extents with a gap of 100 add 200 bytes.
                if (!i.mimeContent.empty()) gaps += (i.mimeExtents - 1) * i.mimeGap;
            }
    // The two header pages take 8192 bytes.
    EXPECT_EQ(fs::file_size(dir.Path() + "/sample.stm"), 8192u + mimeBytes + gaps);

    // What the description implies.
    std::map<std::string, size_t> expected{{"Mailbox", d.mailboxes.size()}};
    std::vector<std::string> folderNames;
    // Body tables of the newer layout also hold the attachment rows.
    const bool attachmentRowsInBody = d.formatRevision >= 17;
    // The header count takes every item. The body count takes only items with a body row, plus
    // their attachment rows in the newer layout. Generated items count in both.
    auto countItems = [&](const std::vector<ExchangeFolder>& folders, bool bodyOnly) {
        size_t n = 0;
        for (const auto& f : folders) {
            for (const auto& i : f.items) {
                n += !bodyOnly || i.bodyRow;
                if (bodyOnly && attachmentRowsInBody) n += i.attachmentRows.size();
            }
            n += static_cast<size_t>(f.generated.count);
        }
        return n;
    };
    // Up to revision 16, tables are shared: one Folders table, one Msg table, and a table per
    // folder named by its id. Later revisions use per-mailbox Folders, MsgHeader and Body tables,
    // plus per-folder ones for public folders.
    if (d.formatRevision <= 16) {
        std::vector<ExchangeFolder> all;
        for (const auto& m : d.mailboxes) all.insert(all.end(), m.folders.begin(), m.folders.end());
        all.insert(all.end(), d.publicFolders.begin(), d.publicFolders.end());
        expected["Folders"] = all.size();
        for (const auto& f : all) expected[FolderIdTableName(f.id)] = ItemCount(f);
        expected["Msg"] = countItems(all, true);
        // These fixed tables are expected empty unless attachment rows name them, which the next
        // loop adds.
        for (const char* t : {"1-23", "1-24", "1-25", "1-26", "1-A", "AttachTemplate"})
            expected[t] = 0;
        for (const auto& f : all)
            for (const auto& i : f.items)
                for (const auto& a : i.attachmentRows) ++expected[a.table];
        for (const auto& f : all) folderNames.push_back(f.name);
    } else {
        for (const auto& m : d.mailboxes) {
            std::string n = MailboxNumberTableName(m.number);
            expected["Folders-" + n] = m.folders.size();
            expected["MsgHeader-" + n] = countItems(m.folders, false);
            expected["Body-" + n] = countItems(m.folders, true);
            for (const auto& f : m.folders) folderNames.push_back(f.name);
        }
        if (!d.publicFolders.empty()) {
            expected["Folders"] = d.publicFolders.size();
            for (const auto& f : d.publicFolders) {
                expected["MsgHeader-" + FolderIdTableName(f.id)] = ItemCount(f);
                expected["Body-" + FolderIdTableName(f.id)] = countItems({f}, true);
                folderNames.push_back(f.name);
            }
        }
    }

    auto tables = Export(edb, dir.Path());
    // The catalog tables are dropped because the description implies nothing about them.
    tables.erase("MSysObjects");
    tables.erase("MSysObjectsShadow");
    std::map<std::string, size_t> counts;
    for (const auto& [name, rows] : tables) counts[name] = rows.size();
    // Comparing whole maps fails on missing tables, extra tables and wrong counts alike.
    EXPECT_EQ(counts, expected);

    // Folder names (S3001, UTF-16 text) as written, in table order.
    std::vector<std::string> exportedNames;
    for (const auto& [name, rows] : tables) {
        if (name.rfind("Folders", 0) != 0) continue;
        for (const auto& row : rows) {
            std::vector<std::string> f;
            std::istringstream ls(row);
            std::string cell;
            while (std::getline(ls, cell, '\t')) f.push_back(cell);
            // The fourth field is the folder name. Rows with fewer fields are skipped.
            if (f.size() > 3) exportedNames.push_back(f[3]);
        }
    }
    // Both lists are sorted because the export's table and row order need not follow the
    // description.
    std::sort(exportedNames.begin(), exportedNames.end());
    std::sort(folderNames.begin(), folderNames.end());
    EXPECT_EQ(exportedNames, folderNames);

    // The largest contents table is a tree of at least three levels.
    uint32_t depth = 0;
    for (const auto& t : written.tables) depth = std::max(depth, t.depth);
    // public2013 is exempt from the depth check.
    if (std::string(GetParam()) != "public2013") {
        EXPECT_GE(depth, 3u);
    }
}

INSTANTIATE_TEST_SUITE_P(Samples, BuiltSample,
                         testing::Values("exchange2003", "exchange2007", "exchange2013",
                                         "public2013"));

TEST(EdbBuildTool, ExitStatus) {
    const std::string tool = std::string(VANTOR_BINARY_DIR) + "/tools/edbbuild/edbbuild";
    if (!fs::exists(tool)) GTEST_SKIP() << "edbbuild not built";
    FreshFolder dir;
    const std::string sample = SampleJsonPath("public2013");
    // No arguments, a missing input, and truncated JSON all exit with 2.
    EXPECT_EQ(RunQuiet(Quote(tool)), 2);
    EXPECT_EQ(RunQuiet(Quote(tool) + " " + Quote(dir.Path() + "/missing.json") + " out.edb"), 2);
    std::ofstream(dir.Path() + "/bad.json") << "{\"layout\": ";
    EXPECT_EQ(RunQuiet(Quote(tool) + " " + Quote(dir.Path() + "/bad.json") + " " +
                       Quote(dir.Path() + "/bad.edb")),
              2);
    // A good description exits with 0, and the database is larger than four 32 KiB pages.
    EXPECT_EQ(RunQuiet(Quote(tool) + " " + Quote(sample) + " " + Quote(dir.Path() + "/pub.edb")),
              0);
    EXPECT_GT(fs::file_size(dir.Path() + "/pub.edb"), 32768u * 4);
    // An output path in a folder that does not exist exits with 1.
    EXPECT_EQ(
        RunQuiet(Quote(tool) + " " + Quote(sample) + " " + Quote(dir.Path() + "/no/such/dir.edb")),
        1);
}

}  // namespace
}  // namespace esewriter
