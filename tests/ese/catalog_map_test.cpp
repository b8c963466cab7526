#include "ese/catalog_map.h"

#include <gtest/gtest.h>

namespace {

// Lookups by name ignore the case of ASCII letters, and of several entries with one name the
// first added answers.
TEST(CatalogMapTest, NameLookupsFindTheFirstEntryWhateverTheCase) {
    CCatalogMap map;
    map.AddEntry(8, 40, u"Folders", u"", 1);
    map.AddEntry(9, 41, u"MsgHeader-1-65", u"Template", 1);
    map.AddEntry(10, 42, u"FOLDERS", u"Other", 1);
    map.AddEntry(11, 43, u"LV", u"", 4);

    EXPECT_EQ(map.GetTableObjid(u"folders"), 8u);
    EXPECT_EQ(map.GetTableFdpPage(u"FOLDERS"), 40u);
    EXPECT_EQ(map.GetTemplateTableName(u"Folders"), u"");
    EXPECT_EQ(map.GetTableObjid(u"msgheader-1-65"), 9u);
    EXPECT_EQ(map.GetTemplateTableName(u"MSGHEADER-1-65"), u"Template");

    EXPECT_EQ(map.GetTableObjid(u"Missing"), 0u);
    EXPECT_EQ(map.GetTableFdpPage(u""), 0u);
    EXPECT_EQ(map.GetTemplateTableName(u"Missing"), u"");
    EXPECT_EQ(map.GetTreeFdpPage(11, u"lv"), 43u);
    EXPECT_EQ(map.Count(), 4);
}

// Every table's long-value tree is named "LV": the owner's object id tells them apart, whatever
// entry comes first.
TEST(CatalogMapTest, TreeLookupTakesTheOwnersEntry) {
    CCatalogMap map;
    map.AddEntry(8, 40, u"Msg", u"", 1);
    map.AddEntry(8, 41, u"LV", u"", 4);
    map.AddEntry(9, 50, u"1-23", u"", 1);
    map.AddEntry(9, 51, u"LV", u"", 4);

    EXPECT_EQ(map.GetTreeFdpPage(9, u"LV"), 51u);
    EXPECT_EQ(map.GetTreeFdpPage(8, u"Lv"), 41u);
    EXPECT_EQ(map.GetTreeFdpPage(10, u"LV"), 0u);  // an owner without a tree
    EXPECT_EQ(map.GetTreeFdpPage(9, u"Msg"), 0u);  // the name belongs to another owner
}

// Thousands of entries, each owner's tables and trees spread apart as in a damaged catalog: every
// name and tree is still found, the first entry of a name answering.
TEST(CatalogMapTest, ManyEntriesWithOwnersSpreadApart) {
    CCatalogMap map;
    constexpr uint32_t kTables = 3000;
    for (uint32_t i = 0; i < kTables; ++i)
        map.AddEntry(100 + i, 1000 + i,
                     u"Table-" + std::u16string(1, char16_t(u'a' + i % 26)) +
                         std::u16string(i / 26 + 1, u'x'),
                     u"", 1);
    for (uint32_t i = 0; i < kTables; ++i)
        map.AddEntry(100 + (i * 7) % kTables, 9000 + i, u"LV", u"", 4);
    map.AddEntry(100, 1, u"TABLE-AX", u"", 1);  // a second entry of the first table's name
    for (uint32_t i = 0; i < kTables; i += 37) {
        std::u16string upper = u"TABLE-" + std::u16string(1, char16_t(u'A' + i % 26)) +
                               std::u16string(i / 26 + 1, u'X');
        EXPECT_EQ(map.GetTableObjid(upper), 100 + i) << i;
        EXPECT_EQ(map.GetTableFdpPage(upper), 1000 + i) << i;
        // The tree of owner 100 + (k * 7) % kTables was added k-th.
        uint32_t k = 0;
        while ((k * 7) % kTables != i) ++k;
        EXPECT_EQ(map.GetTreeFdpPage(100 + i, u"lv"), 9000 + k) << i;
        EXPECT_EQ(map.GetTreeFdpPage(100 + i, upper), 1000 + i) << i;
    }
    EXPECT_EQ(map.GetTreeFdpPage(100 + kTables, u"LV"), 0u);
    EXPECT_EQ(map.Count(), static_cast<int>(2 * kTables + 1));
}

}  // namespace
