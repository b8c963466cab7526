// Databases written by the test writer, read back by the independent Debian reader
// (esedbinfo / esedbexport from libesedb-utils): table names, column names, row counts and plain
// fixed and variable values must come out as written, at every page size and revision that
// reader supports (it refuses pages above 8 KiB below revision 0x11). Separated long values are
// not compared: this reader's key search reads the keys of uncompressed nodes from the wrong
// offset and drops the suffix of compressed ones, so it finds a long value only by chance (it
// misses most of those in the real test databases too).
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/writer/oracle_process.h"
#include "tools/support/fresh_tmpdir.h"
#include "tools/writer/byte_order.h"
#include "tools/writer/ese_database_writer.h"
#include "tools/writer/sample_design.h"

namespace esewriter {
namespace {

namespace fs = std::filesystem;

struct InfoTable {
    std::string name;
    std::vector<std::string> columns;
};

// Tables and their column names as esedbinfo lists them.
std::vector<InfoTable> ReadInfo(const std::string& file) {
    std::vector<InfoTable> tables;
    std::istringstream in(RunCapture("esedbinfo " + Quote(file) + " 2>/dev/null"));
    std::string line;
    bool inColumns = false;
    while (std::getline(in, line)) {
        if (line.rfind("Table: ", 0) == 0) {
            // "Table: N<tabs>NAME (OBJID)"
            size_t start = line.find_first_not_of('\t', line.find('\t'));
            std::string rest = start == std::string::npos ? "" : line.substr(start);
            tables.push_back({rest.substr(0, rest.rfind(" (")), {}});
            inColumns = false;
        } else if (line.find("Column\tIdentifier\tName\tType") != std::string::npos) {
            inColumns = true;
        } else if (inColumns && !line.empty() && line[0] == '\t' && !tables.empty()) {
            std::vector<std::string> f;
            std::istringstream ls(line.substr(1));
            std::string cell;
            while (std::getline(ls, cell, '\t')) f.push_back(cell);
            if (f.size() >= 3) {
                tables.back().columns.push_back(f[2]);
            } else {
                inColumns = false;
            }
        } else {
            inColumns = false;
        }
    }
    return tables;
}

using Export = std::map<std::string, std::vector<std::vector<std::string>>>;

// Every table as esedbexport writes it: header line, then one line per row.
Export ReadExport(const std::string& file, const std::string& dir) {
    Export result;
    std::string target = dir + "/x";
    std::system(
        ("esedbexport -t " + Quote(target) + " " + Quote(file) + " > /dev/null 2>&1").c_str());
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(target + ".export", ec)) {
        std::string name = entry.path().filename().string();
        name = name.substr(0, name.rfind('.'));
        std::ifstream in(entry.path());
        std::string line;
        auto& rows = result[name];
        while (std::getline(in, line)) {
            std::vector<std::string> f;
            size_t start = 0;
            while (true) {
                size_t tab = line.find('\t', start);
                f.push_back(line.substr(start, tab - start));
                if (tab == std::string::npos) break;
                start = tab + 1;
            }
            rows.push_back(std::move(f));
        }
    }
    return result;
}

struct Layout {
    uint32_t pageSize;
    uint32_t revision;
};

std::string LayoutName(const testing::TestParamInfo<Layout>& info) {
    return std::to_string(info.param.pageSize / 1024) + "k_rev" +
           std::to_string(info.param.revision);
}

class WrittenDatabase : public testing::TestWithParam<Layout> {};

TEST_P(WrittenDatabase, DebianReaderSeesTablesColumnsRowsAndValues) {
    if (!HaveTool("esedbexport") || !HaveTool("esedbinfo"))
        GTEST_SKIP() << "libesedb-utils missing";
    FreshFolder dir;
    ASSERT_FALSE(dir.Path().empty());
    const std::string file = dir.Path() + "/sample.edb";
    EseDatabaseDesign design = SampleDesign(GetParam().pageSize, GetParam().revision);
    // Newer engines write a 25-byte root header; try it on some layouts.
    design.extendedRootHeaders = GetParam().revision >= 20 && GetParam().pageSize >= 8192;
    EseWriteResult layout = WriteEseDatabase(design, file);

    // The shape the writer promises: a deep table and a long-value tree over several pages.
    ASSERT_EQ(layout.tables.size(), design.tables.size());
    EXPECT_GE(layout.tables[0].depth, 3u);
    EXPECT_GT(layout.tables[0].longValueLeafPages.size(), 2u);

    // Header facts: format revision (printed in decimal) and page size.
    const std::string header = RunCapture("esedbinfo " + Quote(file) + " 2>/dev/null");
    std::ostringstream format;
    format << "Current format:\t\t0x620," << GetParam().revision << "\n";
    EXPECT_NE(header.find(format.str()), std::string::npos) << header.substr(0, 300);
    EXPECT_NE(header.find("Page size:\t\t" + std::to_string(GetParam().pageSize) + " bytes"),
              std::string::npos);

    std::vector<InfoTable> info = ReadInfo(file);
    std::vector<std::string> names;
    for (const auto& t : info) names.push_back(t.name);
    std::vector<std::string> expectedNames{"MSysObjects", "MSysObjectsShadow"};
    std::vector<const EseTableDesign*> listed;
    for (const auto& t : design.tables) {
        if (t.catalogDeleted) continue;  // flag-deleted catalog rows are not listed
        expectedNames.push_back(t.name);
        listed.push_back(&t);
    }
    EXPECT_EQ(names, expectedNames);
    for (size_t i = 0; i < listed.size() && i + 2 < info.size(); ++i) {
        // A derived table lists only its own columns here.
        std::vector<std::string> expected;
        for (const auto& c : listed[i]->columns) expected.push_back(c.name);
        EXPECT_EQ(info[i + 2].columns, expected) << listed[i]->name;
    }

    Export exported = ReadExport(file, dir.Path());
    EXPECT_FALSE(exported.count("OldContacts"));
    for (const auto& t : layout.tables) {
        if (t.name == "OldContacts") continue;
        ASSERT_TRUE(exported.count(t.name)) << t.name;
        EXPECT_EQ(exported[t.name].size(), t.liveRows + 1) << t.name;
    }
    EXPECT_EQ(exported["MSysObjects"].size(), layout.catalog.liveRows + 1);

    // Plain fixed and variable values of every live row, in key order.
    const auto& rows = exported["Contacts"];
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0], (std::vector<std::string>{"Id", "Age", "Level", "Balance", "Code", "Name",
                                                 "Tag", "Note", "Body", "Blob"}));
    size_t r = 1;
    for (const auto& c : SampleContacts()) {
        if (c.deleted) continue;
        ASSERT_LT(r, rows.size());
        const auto& f = rows[r++];
        ASSERT_GE(f.size(), 8u);
        EXPECT_EQ(f[0], std::to_string(c.id));
        // This reader ignores the null bitmap and prints a NULL fixed column's fill bytes
        // (0x2A2A).
        EXPECT_EQ(f[1], c.ageNull ? "10794" : std::to_string(c.age)) << c.id;
        EXPECT_EQ(f[2], std::to_string(c.level));
        EXPECT_EQ(f[3], std::to_string(c.balance));
        EXPECT_EQ(f[5], c.nameNull ? "" : c.name);
        EXPECT_EQ(f[7], c.note);
        // Intrinsic long text; from revision 17 on it is stored 7-bit compressed, which this
        // reader prints as UTF-16 garbage.
        if (!c.body.empty() && c.body.size() <= 1023 && GetParam().revision < 17) {
            EXPECT_EQ(f[8], c.body) << c.id;
        }
    }

    // Rows of the derived table carry the template's fixed and variable columns. (This reader
    // pairs tagged entries with columns by id alone, so the derived table's own tagged columns,
    // whose ids restart at 256, are not compared.)
    const auto& folders = exported["Folders"];
    ASSERT_EQ(folders.size(), 26u);
    for (size_t i = 1; i < folders.size(); ++i) {
        ASSERT_GE(folders[i].size(), 2u);
        EXPECT_EQ(folders[i][0], std::to_string(1000 + i));
        EXPECT_EQ(folders[i][1], "Folder " + std::to_string(i));
    }
}

// Rows whose long value is shared (one value named by several records, its root counting them):
// the independent reader takes the database and exports every row. (It exports no value kept in
// the long-value tree, shared or not: the rows and their other columns are what it can confirm.)
TEST_P(WrittenDatabase, DebianReaderReadsLongValuesSharedByRows) {
    if (!HaveTool("esedbexport") || !HaveTool("esedbinfo"))
        GTEST_SKIP() << "libesedb-utils missing";
    FreshFolder dir;
    ASSERT_FALSE(dir.Path().empty());
    const std::string file = dir.Path() + "/shared.edb";
    EseDatabaseDesign design;
    design.pageSize = GetParam().pageSize;
    design.formatRevision = GetParam().revision;
    EseTableDesign files;
    files.name = "Files";
    files.columns = {ColumnDesign(1, "Id", ColumnType::Long),
                     ColumnDesign(256, "Data", ColumnType::LongBinary)};
    for (uint32_t id = 1; id <= 5; ++id) {
        EseRow row;
        row.Set(1, Le32(id));
        EseCell& data = row.cells[256];
        data.storage = LongValueStorage::Separated;
        data.compression = ValueCompression::None;
        data.bytes = Bytes(3000, static_cast<uint8_t>(id == 5 ? 'B' : 'A'));
        if (id < 5) data.shareName = "one";
        files.rows.push_back(std::move(row));
    }
    design.tables = {files};
    WriteEseDatabase(design, file);

    std::vector<std::string> names;
    for (const InfoTable& table : ReadInfo(file)) names.push_back(table.name);
    EXPECT_EQ(names, (std::vector<std::string>{"MSysObjects", "MSysObjectsShadow", "Files"}));
    Export exported = ReadExport(file, dir.Path());
    const auto& rows = exported["Files"];
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"Id", "Data"}));
    for (size_t r = 1; r <= 5; ++r) {
        ASSERT_FALSE(rows[r].empty());
        EXPECT_EQ(rows[r][0], std::to_string(r));
    }
}

INSTANTIATE_TEST_SUITE_P(PageSizesAndRevisions, WrittenDatabase,
                         testing::Values(Layout{4096, 9}, Layout{4096, 12}, Layout{4096, 20},
                                         Layout{8192, 12}, Layout{8192, 17}, Layout{8192, 20},
                                         Layout{16384, 17}, Layout{16384, 20}, Layout{32768, 17},
                                         Layout{32768, 20}),
                         LayoutName);

}  // namespace
}  // namespace esewriter
