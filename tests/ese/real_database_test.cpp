// Every real database opens, lists its tables and gives the live row counts of each table.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/text_codec.h"
#include "tests/ese/test_database.h"
#include "tests/support/table_columns_text.h"

namespace {

// One database file under test: the page size and format revision its header must report, and each
// table with its live row count.
struct DatabaseCase {
    const char* file;
    int64_t pageSize;
    int32_t revision;
    // Compared by index against the tables as read, so the order here must match the catalog
    // exactly.
    std::vector<std::pair<std::u16string, uint64_t>> tables;  // catalog order
};

// Puts the four catalog tables first, in this order, and then the user tables. The shadow table is
// given the same count as the objects table.
std::vector<std::pair<std::u16string, uint64_t>> Small(
    uint64_t objects, uint64_t objids, uint64_t locales,
    std::vector<std::pair<std::u16string, uint64_t>> user) {
    std::vector<std::pair<std::u16string, uint64_t>> all = {{u"MSysObjects", objects},
                                                            {u"MSysObjectsShadow", objects},
                                                            {u"MSysObjids", objids},
                                                            {u"MSysLocales", locales}};
    all.insert(all.end(), user.begin(), user.end());
    return all;
}

// Built once on first call and returned by reference, so ValuesIn can take it when the suite is
// instantiated.
const std::vector<DatabaseCase>& Cases() {
    static const std::vector<DatabaseCase> cases = {
        {"dissect-basic.edb", 4096, 0x14, Small(87, 7, 7, {{u"basic", 2}})},
        {"dissect-binary.edb", 4096, 0x14, Small(87, 8, 7, {{u"binary", 1}})},
        {"dissect-default.edb", 4096, 0x14, Small(93, 7, 7, {{u"default", 1}})},
        {"dissect-index.edb", 4096, 0x14, Small(112, 26, 8, {{u"index", 1}})},
        {"dissect-multi.edb", 4096, 0x14, Small(97, 8, 7, {{u"multi", 2}})},
        {"dissect-text.edb", 4096, 0x14, Small(102, 8, 7, {{u"text", 1}})},
        {"dissect-large.edb", 32768, 0x14, Small(65068, 7, 7, {{u"large", 16}})},
        {"stroz-test.edb", 4096, 0x14, Small(92, 8, 7, {{u"TestTable", 1}})},
        {"stroz-decompress_test.edb", 8192, 0x14, Small(77, 7, 7, {{u"test_table", 10}})},
        {"stroz-decompress_test2.edb", 8192, 0x14, Small(78, 8, 7, {{u"test_table", 10}})},
        {"goese-qmgr.db", 16384, 0x12c, Small(86, 10, 7, {{u"Jobs", 1}, {u"Files", 1}})},
        {"dissect-SRUDB.dat", 4096, 0x14,
         Small(161, 28, 7,
               {{u"SruDbIdMapTable", 106},
                {u"SruDbCheckpointTable", 0},
                {u"{17F4D97B-F26A-5E79-3A82-90040A47D13D}", 6},
                {u"{841A7317-3805-518B-C2EA-AD224CB4AF84}", 3},
                {u"{D10CA2FE-6FCF-4F6D-848E-B2E99266FA89}", 203},
                {u"{DC3D3B50-BB90-5066-FA4E-A5F90DD8B677}", 3},
                {u"{DD6636C4-8929-4683-974E-22C046A43763}", 3},
                {u"{EEE2F477-0659-5C47-EF03-6D6BEFD441B3}", 2}})},
        {"dissect-Current.mdb", 4096, 0x14,
         Small(467, 16, 8,
               {{u"ROLE_ACCESS", 3}, {u"CLIENTS", 19}, {u"DNS", 12}, {u"VIRTUALMACHINES", 0}})},
        {"museum-win11-SRUDB-clean.dat", 4096, 0xc8,
         Small(243, 34, 7,
               {{u"SruDbIdMapTable", 1044},
                {u"SruDbCheckpointTable", 0},
                {u"{DA73FB89-2BEA-4DDC-86B8-6E048C6DA477}", 810},
                {u"{5C8CF1C7-7257-4F13-B223-970EF5939312}", 791},
                {u"{7ACBBAA3-D029-4BE4-9A7A-0885927F1D8F}", 33},
                {u"{973F5D5C-1D90-4944-BE8E-24B94231A174}", 143},
                {u"{D10CA2FE-6FCF-4F6D-848E-B2E99266FA89}", 662},
                {u"{DD6636C4-8929-4683-974E-22C046A43763}", 9},
                {u"{FEE4E14F-02A9-4550-B5CE-5FA2DA202E37}", 13},
                {u"{FEE4E14F-02A9-4550-B5CE-5FA2DA202E37}LT", 2}})},
        {"museum-win10-Windows-clean.edb",
         32768,
         0x6e,
         {{u"MSysObjects", 795},
          {u"MSysObjectsShadow", 795},
          {u"CatalogManager_Properties", 0},
          {u"CatalogStorageManager", 1},
          {u"SystemIndex_Gthr", 1256},
          {u"SystemIndex_GthrPth", 190},
          {u"SystemIndex_GthrAppOwner", 0},
          {u"SystemIndex_1_Properties", 73},
          {u"SystemIndex_1", 5},
          {u"SystemIndex_PropertyStore", 918},
          {u"ChangeTracking", 3},
          {u"SystemIndex_1_DATA_14", 14},
          {u"SystemIndex_1_OCC_14", 1},
          {u"SystemIndex_1_DATA_15", 5},
          {u"SystemIndex_1_OCC_15", 1},
          {u"SystemIndex_1_DATA_16", 5},
          {u"SystemIndex_1_OCC_16", 1},
          {u"SystemIndex_1_DATA_21", 4},
          {u"SystemIndex_1_OCC_21", 1},
          {u"SystemIndex_1_DATA_22", 2},
          {u"SystemIndex_1_OCC_22", 1},
          {u"MSysObjids", 31},
          {u"MSysLocales", 8}}},
    };
    return cases;
}

// Parameterised on DatabaseCase, so each entry of Cases() runs every TEST_P below as its own
// instance.
class RealDatabase : public ::testing::TestWithParam<DatabaseCase> {};

TEST_P(RealDatabase, ListsItsTablesWithTheirLiveRowCounts) {
    const DatabaseCase& c = GetParam();
    VANTOR_TEST_DATA_OR_SKIP(file, std::string("ese/") + c.file);
    TestDatabase db(file);
    // ASSERT ends the test here, since the checks below read tables of an opened database.
    ASSERT_TRUE(db.opened);
    EXPECT_EQ(db.info.pageSize, c.pageSize);
    EXPECT_EQ(db.info.formatRevision, c.revision);
    std::vector<std::pair<std::u16string, uint64_t>> got;
    // Row counts are taken per table in the order db.tables lists them, which the expected list
    // mirrors.
    for (const CatalogTable& table : db.tables) got.emplace_back(table.name, db.CountRows(table));
    // Stops on a length mismatch before the loop indexes c.tables past its end.
    ASSERT_EQ(got.size(), c.tables.size());
    for (size_t i = 0; i < got.size(); ++i) {
        // Names are compared as UTF-8 so that a failure prints readable text.
        EXPECT_EQ(Utf16ToUtf8(got[i].first), Utf16ToUtf8(c.tables[i].first));
        // The table name is streamed so that a wrong count shows which table it belongs to.
        EXPECT_EQ(got[i].second, c.tables[i].second) << Utf16ToUtf8(got[i].first);
    }
}

// Catalog records that repeat a column definition of an earlier table give the columns that
// decoding them gives.
TEST_P(RealDatabase, RepeatedCatalogRecordsGiveTheDecodedColumns) {
    VANTOR_TEST_DATA_OR_SKIP(file, std::string("ese/") + GetParam().file);
    // Each call opens a fresh TestDatabase with skipRepeated as its second argument and renders
    // the catalog and its columns as text. It uses EXPECT_TRUE because gtest ASSERT macros only
    // work in functions returning void, and this lambda returns a value.
    auto columns = [&](bool skipRepeated) {
        TestDatabase db(file, skipRepeated);
        EXPECT_TRUE(db.opened);
        return TableColumnsText(db.database->catalog, db.database->catalogColumns);
    };
    // The text must be identical whether repeated catalog records are skipped or decoded.
    EXPECT_EQ(columns(true), columns(false));
}

// The name generator replaces each character that is not a letter or digit with an underscore,
// since gtest names allow only those and underscores: "dissect-basic.edb" becomes
// "dissect_basic_edb".
INSTANTIATE_TEST_SUITE_P(AllFiles, RealDatabase, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<DatabaseCase>& info) {
                             std::string name = info.param.file;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

TEST(RealDatabaseWithoutCatalog, GivesAnEmptyCatalog) {
    // Page 4 of this file is the root of another object: nothing is read as catalog rows.
    VANTOR_TEST_DATA_OR_SKIP(file, "ese/museum-ntds-temp.edb");
    TestDatabase db(file);
    // Opening must still succeed; only the catalog comes back empty.
    ASSERT_TRUE(db.opened);
    EXPECT_EQ(db.info.pageSize, 8192);
    // All three views of the catalog must be empty: the table list, the catalog columns and the
    // catalog rows.
    EXPECT_TRUE(db.tables.empty());
    EXPECT_EQ(db.database->catalogColumns.Count(), 0u);
    EXPECT_EQ(db.database->catalog.Count(), 0);
}

TEST(RealDatabaseCatalog, SkipsFlagDeletedDefinitions) {
    // An older, flag-deleted definition of this table stands beside the live one.
    VANTOR_TEST_DATA_OR_SKIP(file, "ese/museum-win11-SRUDB-clean.dat");
    TestDatabase db(file);
    ASSERT_TRUE(db.opened);
    // Counting by name shows whether the old definition also surfaced; exactly one entry is
    // expected.
    int seen = 0;
    for (const CatalogTable& table : db.tables)
        if (table.name == u"{5C8CF1C7-7257-4F13-B223-970EF5939312}") ++seen;
    EXPECT_EQ(seen, 1);
    // The objid tells which of the two definitions was kept.
    EXPECT_EQ(db.Find(u"{5C8CF1C7-7257-4F13-B223-970EF5939312}")->objid, 17u);
}

}  // namespace
