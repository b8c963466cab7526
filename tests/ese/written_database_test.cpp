// Databases written by the test writer, at every page size and at revisions of both record
// layouts: deep trees with prefix-compressed keys, flag-deleted rows, fixed, variable and tagged
// columns with NULLs and defaults, long values across chains of pages, compressed values and a
// derived table.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include "platform/temp_folders.h"
#include "tests/ese/test_database.h"
#include "tests/ese/written_design.h"
#include "tools/writer/ese_database_writer.h"

using namespace esewriter;
using namespace writtendb;

namespace {

// Page size and format revision of one instance.
struct Layout {
    uint32_t pageSize;
    uint32_t revision;
};

class WrittenDatabase : public ::testing::TestWithParam<Layout> {
  protected:
    void SetUp() override {
        // The pid and the layout in the name keep parallel processes and instances from sharing a
        // file. TearDown deletes it.
        path = GetPrivateTempFolder() + "written-" + std::to_string(::getpid()) + "-" +
               std::to_string(GetParam().pageSize) + "-" + std::to_string(GetParam().revision) +
               ".edb";
        // The write result is kept so the test can check the tree depth reported for the first
        // table, "Items".
        result = WriteEseDatabase(Design(GetParam().pageSize, GetParam().revision), path);
    }
    void TearDown() override { std::remove(path.c_str()); }
    std::string path;
    EseWriteResult result;
};

std::string Cell(const CTableDef& table, const CRowValues& row, std::u16string_view name) {
    return ValueBytes(row.GetValue(table.GetColumnIndex(name)));
}

TEST_P(WrittenDatabase, TablesRowsAndValues) {
    TestDatabase db(path);
    ASSERT_TRUE(db.opened);
    EXPECT_EQ(db.info.pageSize, GetParam().pageSize);
    ASSERT_NE(db.Find(u"Items"), nullptr);
    ASSERT_NE(db.Find(u"Derived"), nullptr);
    EXPECT_GE(result.tables[0].depth, 3u);

    auto table = db.ReadTable(u"Items");
    ASSERT_TRUE(table);
    std::vector<int> live;
    // Rows with i % 13 == 12 (12, 25, …, 298) are flag-deleted, so 23 of the 300 are skipped. The
    // remaining 277 should be kept in row order.
    for (int i = 0; i < kRows; ++i)
        if (i % 13 != 12) live.push_back(i);
    ASSERT_EQ(table->keptRows.size(), live.size());
    EXPECT_EQ(db.CountRows(*db.Find(u"Items")), live.size());

    for (size_t r = 0; r < live.size(); ++r) {
        const int i = live[r];
        const CRowValues& row = *table->keptRows[r];
        SCOPED_TRACE("row " + std::to_string(i));
        ASSERT_EQ(Cell(*table, row, u"Id"), Str(Le(static_cast<uint32_t>(i + 1), 4)));
        // Rows with i % 4 == 0 were written as NULL and read back empty; the others hold i * 3 as
        // two bytes.
        EXPECT_EQ(Cell(*table, row, u"Small"),
                  i % 4 == 0 ? "" : Str(Le(static_cast<uint16_t>(i * 3), 2)));
        // Rows with i % 3 == 0 leave Flag unset and read back as the column default, 0x5D.
        EXPECT_EQ(Cell(*table, row, u"Flag"),
                  i % 3 != 0 ? std::string(1, static_cast<char>(i)) : std::string("\x5D"));
        EXPECT_EQ(Cell(*table, row, u"Name"), i % 5 != 0 ? "name " + std::to_string(i) : "");
        EXPECT_EQ(Cell(*table, row, u"Blob"), i % 2 == 0 ? "blob" + std::to_string(i) : "");
        // An unset Note reads back as its default text.
        EXPECT_EQ(Cell(*table, row, u"Note"),
                  i % 7 != 0 ? "note " + std::to_string(i) : "default note");
        if (i % 11 == 2) {
            std::string packed = Cell(*table, row, u"Packed");
            // Revision 17 unpacks 7-bit text without its bit count: a last zero character may
            // follow the text.
            if (GetParam().revision == 17 && !packed.empty() && packed.back() == '\0')
                packed.pop_back();
            EXPECT_EQ(packed, CompressibleText(i));
        }
        if (i % 10 == 1) {
            const std::string lid = Cell(*table, row, u"Body");
            ASSERT_EQ(lid.size(), 4u);
            uint32_t id = 0;
            // Rebuilds the four-byte little-endian long-value id from the highest byte down: bytes
            // 05 00 00 00 give 5.
            for (int k = 3; k >= 0; --k) id = (id << 8) | static_cast<uint8_t>(lid[k]);
            EXPECT_EQ(db.ReadLongValue(u"Items", id), LongText(i));
        }
    }

    auto derived = db.ReadTable(u"Derived");
    ASSERT_TRUE(derived);
    ASSERT_EQ(derived->keptRows.size(), 3u);
    // The derived table's three rows are checked against the values Design sets: Kind 40 + i, then
    // the "Label" and "Extra" texts.
    for (int i = 0; i < 3; ++i) {
        const CRowValues& row = *derived->keptRows[static_cast<size_t>(i)];
        EXPECT_EQ(Cell(*derived, row, u"Kind"), Str(Le(static_cast<uint32_t>(40 + i), 4)));
        EXPECT_EQ(Cell(*derived, row, u"Label"), "label " + std::to_string(i));
        EXPECT_EQ(Cell(*derived, row, u"Extra"), "extra " + std::to_string(i));
    }
}

// Eight layouts. Revisions 0x09 and 0x0c run only at 4096 and 8192, and 0x11 and 0x14 run at every
// page size from 4096 to 32768.
INSTANTIATE_TEST_SUITE_P(Layouts, WrittenDatabase,
                         ::testing::Values(Layout{4096, 0x09}, Layout{8192, 0x0c},
                                           Layout{4096, 0x11}, Layout{8192, 0x14},
                                           Layout{16384, 0x11}, Layout{16384, 0x14},
                                           Layout{32768, 0x11}, Layout{32768, 0x14}),
                         [](const ::testing::TestParamInfo<Layout>& info) {
                             return std::to_string(info.param.pageSize) + "_rev" +
                                    std::to_string(info.param.revision);
                         });

}  // namespace
