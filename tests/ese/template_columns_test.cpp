// The columns of a table made from a template table, as a walk of every catalog table (esewalk,
// the walk benchmark) gives them: the template's columns first, then the table's own in the
// secondary list as well, so that the record decoder tells a template column from an own column
// of the same id.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ese/catalog_table.h"
#include "ese/ese_database.h"
#include "platform/text_codec.h"
#include "tests/ese/test_database.h"
#include "tools/support/fresh_tmpdir.h"
#include "tools/writer/ese_database_writer.h"

using namespace esewriter;

namespace {

// Joins the column names of a list with single spaces, each converted from UTF-16 to UTF-8, so
// that a whole list compares as one string such as "Kind Label Extra". An empty list gives "".
std::string Names(const CColumnDefList& columns) {
    std::string out;
    for (const std::u16string& name : columns.names)
        out += (out.empty() ? "" : " ") + Utf16ToUtf8(name);
    return out;
}

// ----- A written database: one template and two tables made from it -----

Bytes TextBytes(const std::string& text) {
    // Copies the characters as raw bytes, one byte per char, with no terminator.
    return Bytes(text.begin(), text.end());
}

// Builds three tables: the template "Base" with column ids 1 and 256, then "WithOwn" and
// "WithoutOwn", both made from it and each holding three rows. Only "WithOwn" declares a column of
// its own. Its id is 256, the same as the template's "Label", and that clash is the case the
// decoder has to keep apart.
EseDatabaseDesign TemplateDesign(uint32_t pageSize, uint32_t revision) {
    EseDatabaseDesign design;
    design.pageSize = pageSize;
    design.formatRevision = revision;

    EseTableDesign base;
    base.name = "Base";
    base.isTemplate = true;
    base.columns = {{1, "Kind", ColumnType::Long, 4, 0, 0, {}},
                    {256, "Label", ColumnType::Text, 0, 1252, 0, {}}};
    design.tables.push_back(std::move(base));

    // Runs once with own columns and once without, so the two derived tables differ only in
    // whether they declare and fill "Extra".
    for (const bool ownColumns : {true, false}) {
        EseTableDesign derived;
        derived.name = ownColumns ? "WithOwn" : "WithoutOwn";
        derived.templateTable = "Base";
        if (ownColumns) derived.columns = {{256, "Extra", ColumnType::Text, 0, 1252, 0, {}}};
        for (int i = 0; i < 3; ++i) {
            EseRow row;
            // TemplateColumn(1) addresses the template's column 1 rather than an own column. Row i
            // holds 40 + i as a little-endian four-byte Long: row 2 gives bytes 42, 0, 0, 0.
            row.Set(TemplateColumn(1), {static_cast<uint8_t>(40 + i), 0, 0, 0});
            row.Set(TemplateColumn(256), TextBytes("label " + std::to_string(i)));
            // A plain 256 here is the table's own "Extra", set in the same row as the template's
            // column 256.
            if (ownColumns) row.Set(256, TextBytes("extra " + std::to_string(i)));
            derived.rows.push_back(std::move(row));
        }
        design.tables.push_back(std::move(derived));
    }
    return design;
}

// Page size and format revision of one written database, the parameter of each test instance.
struct Layout {
    uint32_t pageSize;
    uint32_t revision;
};

class WrittenTemplateTables : public ::testing::TestWithParam<Layout> {
  protected:
    FreshTmpdir tmp_;
};

// Writes the database and opens it. For each derived table it checks the column lists loaded from
// the catalog, then the values of every row read back.
TEST_P(WrittenTemplateTables, TakeTheTemplatesColumnsAndTheirOwn) {
    const std::string path = tmp_.Path() + "/template.edb";
    WriteEseDatabase(TemplateDesign(GetParam().pageSize, GetParam().revision), path);
    TestDatabase db(path);
    ASSERT_TRUE(db.opened);

    // Per table: the expected primary list (template columns first, then own), the expected
    // secondary list (own columns only), and whether the "Extra" value is checked.
    const struct {
        const char* what;
        const char16_t* table;
        const char* primary;
        const char* secondary;
        bool extra;
    } cases[] = {
        {"own columns", u"WithOwn", "Kind Label Extra", "Extra", true},
        {"no own columns", u"WithoutOwn", "Kind Label", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CatalogTable* entry = db.Find(c.table);
        ASSERT_NE(entry, nullptr);
        // Loading fills both column lists and also copies the catalog entry's objid and root page,
        // which the next lines compare.
        CTableDef columns(entry->name);
        db.database->LoadTable(*entry, &columns);
        EXPECT_EQ(Names(columns.primary), c.primary);
        EXPECT_EQ(Names(columns.secondary), c.secondary);
        EXPECT_EQ(columns.objid, entry->objid);
        EXPECT_EQ(columns.rootPage, entry->rootPage);

        // Walks the table's pages with its catalog columns and keeps every row, in the order the
        // walk meets them.
        const auto table = db.ReadTable(c.table);
        ASSERT_TRUE(table);
        ASSERT_EQ(table->keptRows.size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            const CRowValues& row = *table->keptRows[i];
            // Looks a value up by column name. In "WithOwn", "Label" and "Extra" share id 256 and
            // must still each yield the value written under their own name.
            auto cell = [&](std::u16string_view name) {
                return ValueBytes(row.GetValue(table->GetColumnIndex(name)));
            };
            EXPECT_EQ(cell(u"Kind"), std::string({static_cast<char>(40 + i), 0, 0, 0}));
            EXPECT_EQ(cell(u"Label"), "label " + std::to_string(i));
            if (c.extra) {
                EXPECT_EQ(cell(u"Extra"), "extra " + std::to_string(i));
            }
        }
    }
}

// Each instance is named from page size and revision in decimal: Layout{8192, 0x11} gives
// "8192_rev17".
INSTANTIATE_TEST_SUITE_P(Layouts, WrittenTemplateTables,
                         ::testing::Values(Layout{4096, 0x09}, Layout{8192, 0x11},
                                           Layout{32768, 0x14}),
                         [](const ::testing::TestParamInfo<Layout>& info) {
                             return std::to_string(info.param.pageSize) + "_rev" +
                                    std::to_string(info.param.revision);
                         });

// ----- Catalogs made row by row: the cases no writer makes -----

CColumnValue Value(const std::vector<uint8_t>& bytes) {
    return CColumnValue(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// Encodes v little-endian: 0x01020304 gives bytes 04, 03, 02, 01.
CColumnValue Dword(uint32_t v) {
    return Value({static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                  static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)});
}

CColumnValue Text(const std::string& text) {
    return Value(std::vector<uint8_t>(text.begin(), text.end()));
}

// A catalog row in the positions of the catalog descriptor: table (type 1) or column (type 2).
void AddRow(CEseDatabase& database, uint32_t objid, uint16_t type, uint32_t id,
            const std::string& name, const std::string& templateName = "") {
    // Starts from 21 empty values so that each catalog position can be set by index, with unset
    // positions staying empty. The object id goes to position 0, the type as two bytes to 1, the
    // id to 2 and the name to 10. Position 3 gets 30 + objid for a table row and 4 for a column
    // row, and position 4 gets 4.
    CRowValues row;
    for (int i = 0; i < 21; ++i) row.AppendEmpty();
    *row.GetValue(0) = Dword(objid);
    *row.GetValue(1) = Value({static_cast<uint8_t>(type), 0});
    *row.GetValue(2) = Dword(id);
    *row.GetValue(3) = Dword(type == 1 ? 30 + objid : 4);
    *row.GetValue(4) = Dword(4);
    *row.GetValue(10) = Text(name);
    // An empty template name leaves position 12 empty, which the "no template" case relies on.
    if (!templateName.empty()) *row.GetValue(12) = Text(templateName);
    // Appends the row to the database's catalog and its catalog column list.
    AddCatalogRow(row, &database.catalog, &database.catalogColumns);
}

// Builds table 8 "Base" with Kind (1) and Label (256), and table 9 "Own" with Id (1) and Note
// (257). Only the template name given to table 9 varies. Each case then loads table 9's columns.
TEST(CatalogTemplateColumns, FollowOneRule) {
    const struct {
        const char* what;
        const char* templateName;  // of table 9, "Own"
        const char* primary;
        const char* secondary;
    } cases[] = {
        {"no template", "", "Id Note", ""},
        {"a template", "Base", "Kind Label Id Note", "Id Note"},
        // The template is the table itself (in another letter case): its columns come once.
        {"the table itself", "OWN", "Id Note", ""},
        // A template the catalog does not name gives no columns; the table's own stay its own.
        {"a template not in the catalog", "Missing", "Id Note", "Id Note"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh database with an empty path for each case, so the catalog holds only the rows
        // added below.
        CEseDatabase database("");
        AddRow(database, 8, 1, 8, "Base");
        AddRow(database, 8, 2, 1, "Kind");
        AddRow(database, 8, 2, 256, "Label");
        AddRow(database, 9, 1, 9, "Own", c.templateName);
        AddRow(database, 9, 2, 1, "Id");
        AddRow(database, 9, 2, 257, "Note");
        // The two tables come back in catalog order, "Base" then "Own", so tables[1] is "Own".
        const std::vector<CatalogTable> tables = ListCatalogTables(database.catalog);
        ASSERT_EQ(tables.size(), 2u);
        CTableDef table(u"Own");
        database.LoadTable(tables[1], &table);
        EXPECT_EQ(Names(table.primary), c.primary);
        EXPECT_EQ(Names(table.secondary), c.secondary);
    }
}

}  // namespace
