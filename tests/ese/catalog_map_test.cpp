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

}  // namespace
