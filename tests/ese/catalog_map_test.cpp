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

}  // namespace
