// The column list of a table: sorting by id keeps the first column of each id and origin.
#include "ese/column_def_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(ColumnDefList, SortByIdKeepsTheFirstColumnOfEachIdInAscendingOrder) {
    CColumnDefList list;
    const uint8_t d = 'd';
    list.Add(u"T256", 11, 256, 0, CColumnValue(), 1);
    list.Add(u"F2", 4, 2, 4, CColumnValue(&d, 1), 0);
    list.Add(u"V128", 10, 128, 255, CColumnValue(), 1);
    list.Add(u"F2 again", 3, 2, 2, CColumnValue(), 1);
    list.Add(u"F1", 4, 1, 4, CColumnValue(), 1);
    list.Add(u"T256 again", 11, 256, 0, CColumnValue(), 1);
    list.SortById();

    EXPECT_EQ(list.ids, (std::vector<uint32_t>{1, 2, 128, 256}));
    EXPECT_EQ(list.names, (std::vector<std::u16string>{u"F1", u"F2", u"V128", u"T256"}));
    EXPECT_EQ(list.types, (std::vector<uint32_t>{4, 4, 10, 11}));
    EXPECT_EQ(list.sizes, (std::vector<int16_t>{4, 4, 255, 0}));
    EXPECT_EQ(list.fetch, (std::vector<uint8_t>{1, 0, 1, 1}));
    ASSERT_EQ(list.defaults.size(), 4U);
    EXPECT_EQ(list.defaults[1].Length(), 1);
    EXPECT_EQ(list.defaults[1].GetFirstByte(), 'd');
    EXPECT_EQ(list.Count(), 4);
}

// A derived table lists its template's columns and then its own, whose tagged ids restart at
// 256: a column is the table's own when the secondary list holds it under the same id and name,
// and one column of each id and origin stays.
TEST(ColumnDefList, SortByIdKeepsATablesOwnColumnBesideItsTemplatesOfTheSameId) {
    CColumnDefList own;
    own.Add(u"Se1d", 12, 256, 0, CColumnValue(), 1);
    own.Add(u"S42", 12, 257, 0, CColumnValue(), 1);

    CColumnDefList list;
    list.Add(u"N67b0", 15, 1, 8, CColumnValue(), 1);
    list.Add(u"S1a", 12, 256, 0, CColumnValue(), 1);
    list.Add(u"S3d", 12, 257, 0, CColumnValue(), 1);
    list.Add(u"S1a again", 12, 256, 0, CColumnValue(), 1);  // a template column once more
    list.Add(u"Se1d", 12, 256, 0, CColumnValue(), 1);
    list.Add(u"S42", 12, 257, 0, CColumnValue(), 1);
    list.Add(u"Se1d", 12, 256, 0, CColumnValue(), 1);  // the own column once more
    list.SortById(&own);

    EXPECT_EQ(list.ids, (std::vector<uint32_t>{1, 256, 256, 257, 257}));
    EXPECT_EQ(list.names, (std::vector<std::u16string>{u"N67b0", u"S1a", u"Se1d", u"S3d", u"S42"}));

    // Without the table's own list every id keeps its first column only.
    list.SortById();
    EXPECT_EQ(list.names, (std::vector<std::u16string>{u"N67b0", u"S1a", u"S3d"}));
}
