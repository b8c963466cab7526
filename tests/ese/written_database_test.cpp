// Databases written by the test writer, at every page size and at revisions of both record
// layouts: deep trees with prefix-compressed keys, flag-deleted rows, fixed, variable and tagged
// columns with NULLs and defaults, long values across chains of pages, compressed values and a
// derived table.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include "platform/temp_folders.h"
#include "tests/ese/test_database.h"
#include "tests/writer/ese_database_writer.h"

using namespace esewriter;

namespace {

Bytes B(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

Bytes Le(uint64_t v, int n) {
    Bytes out;
    for (int i = 0; i < n; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return out;
}

std::string Str(const Bytes& b) {
    return std::string(b.begin(), b.end());
}

constexpr int kRows = 300;

std::string LongText(int i) {
    return "long value " + std::to_string(i) + " " + std::string(9000 + 37 * (i % 5), 'x');
}

std::string CompressibleText(int i) {
    return "compressible " + std::to_string(i) + " " + std::string(400, 'q');
}

EseDatabaseSpec Spec(uint32_t pageSize, uint32_t revision) {
    EseDatabaseSpec spec;
    spec.pageSize = pageSize;
    spec.formatRevision = revision;

    EseTableSpec t;
    t.name = "Items";
    t.keyColumn = 1;
    t.maxNodesPerLeaf = 7;
    t.maxNodesPerBranch = 3;  // several branch levels
    t.maxChunksPerLongValuePage = 1;
    t.columns = {
        {1, "Id", ColumnType::Long, 4, 0, kColumnNotNull, {}},
        {2, "Small", ColumnType::Short, 2, 0, 0, {}},
        {3, "Flag", ColumnType::UnsignedByte, 1, 0, 0, Bytes{0x5D}},
        {128, "Name", ColumnType::Text, 255, 1252, 0, {}},
        {130, "Blob", ColumnType::Binary, 255, 0, 0, {}},
        {256, "Note", ColumnType::Text, 0, 1252, 0, B("default note")},
        {257, "Body", ColumnType::LongText, 0, 1252, 0, {}},
        {258, "Packed", ColumnType::LongText, 0, 1252, kColumnCompressed, {}},
    };
    for (int i = 0; i < kRows; ++i) {
        EseRow row;
        row.Set(1, Le(static_cast<uint32_t>(i + 1), 4));
        if (i % 4 == 0) {
            row.SetNull(2);
        } else {
            row.Set(2, Le(static_cast<uint16_t>(i * 3), 2));
        }
        if (i % 3 != 0) row.Set(3, Bytes{static_cast<uint8_t>(i)});
        if (i % 5 != 0) row.Set(128, B("name " + std::to_string(i)));
        if (i % 2 == 0) row.Set(130, B("blob" + std::to_string(i)));
        if (i % 7 != 0) row.Set(256, B("note " + std::to_string(i)));
        if (i % 10 == 1) {
            row.Set(257, B(LongText(i)));
            row.cells[257].storage = LongValueStorage::Separated;
        }
        if (i % 11 == 2) row.Set(258, B(CompressibleText(i)));
        row.deleted = i % 13 == 12;
        t.rows.push_back(std::move(row));
    }
    spec.tables.push_back(std::move(t));

    EseTableSpec base;
    base.name = "Base";
    base.isTemplate = true;
    base.columns = {{1, "Kind", ColumnType::Long, 4, 0, 0, {}},
                    {256, "Label", ColumnType::Text, 0, 1252, 0, {}}};
    spec.tables.push_back(std::move(base));

    EseTableSpec derived;
    derived.name = "Derived";
    derived.templateTable = "Base";
    derived.columns = {{256, "Extra", ColumnType::Text, 0, 1252, 0, {}}};
    for (int i = 0; i < 3; ++i) {
        EseRow row;
        row.Set(TemplateColumn(1), Le(static_cast<uint32_t>(40 + i), 4));
        row.Set(TemplateColumn(256), B("label " + std::to_string(i)));
        row.Set(256, B("extra " + std::to_string(i)));
        derived.rows.push_back(std::move(row));
    }
    spec.tables.push_back(std::move(derived));
    return spec;
}

struct Layout {
    uint32_t pageSize;
    uint32_t revision;
};

class WrittenDatabase : public ::testing::TestWithParam<Layout> {
  protected:
    void SetUp() override {
        path = GetPrivateTempFolder() + "written-" + std::to_string(::getpid()) + "-" +
               std::to_string(GetParam().pageSize) + "-" + std::to_string(GetParam().revision) +
               ".edb";
        result = WriteEseDatabase(Spec(GetParam().pageSize, GetParam().revision), path);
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
    for (int i = 0; i < kRows; ++i)
        if (i % 13 != 12) live.push_back(i);
    ASSERT_EQ(table->keptRows.size(), live.size());
    EXPECT_EQ(db.CountRows(*db.Find(u"Items")), live.size());

    for (size_t r = 0; r < live.size(); ++r) {
        const int i = live[r];
        const CRowValues& row = *table->keptRows[r];
        SCOPED_TRACE("row " + std::to_string(i));
        ASSERT_EQ(Cell(*table, row, u"Id"), Str(Le(static_cast<uint32_t>(i + 1), 4)));
        EXPECT_EQ(Cell(*table, row, u"Small"),
                  i % 4 == 0 ? "" : Str(Le(static_cast<uint16_t>(i * 3), 2)));
        EXPECT_EQ(Cell(*table, row, u"Flag"),
                  i % 3 != 0 ? std::string(1, static_cast<char>(i)) : std::string("\x5D"));
        EXPECT_EQ(Cell(*table, row, u"Name"), i % 5 != 0 ? "name " + std::to_string(i) : "");
        EXPECT_EQ(Cell(*table, row, u"Blob"), i % 2 == 0 ? "blob" + std::to_string(i) : "");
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
            for (int k = 3; k >= 0; --k) id = (id << 8) | static_cast<uint8_t>(lid[k]);
            EXPECT_EQ(db.ReadLongValue(u"Items", id), LongText(i));
        }
    }

    auto derived = db.ReadTable(u"Derived");
    ASSERT_TRUE(derived);
    ASSERT_EQ(derived->keptRows.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const CRowValues& row = *derived->keptRows[static_cast<size_t>(i)];
        EXPECT_EQ(Cell(*derived, row, u"Kind"), Str(Le(static_cast<uint32_t>(40 + i), 4)));
        EXPECT_EQ(Cell(*derived, row, u"Label"), "label " + std::to_string(i));
        EXPECT_EQ(Cell(*derived, row, u"Extra"), "extra " + std::to_string(i));
    }
}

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
