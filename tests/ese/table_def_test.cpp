// A table descriptor: a column's position by its name.
#include "ese/table_def.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Names compare exactly: letter case counts, as the mailbox columns "N67b0" and "N67B0" would
// be two columns.
TEST(TableDef, GetColumnIndexComparesNamesExactly) {
    CTableDef table(u"Msg");
    table.AddColumn(u"N67b0", 15, 8, 1, 1, CColumnValue(), false);
    table.AddColumn(u"S42", 12, 0, 256, 1, CColumnValue(), true);
    table.AddColumn(u"S42", 12, 0, 257, 1, CColumnValue(), false);
    struct Case {
        const char* what;
        std::u16string name;
        int index;
    };
    const Case cases[] = {
        {"exact", u"N67b0", 0},       {"a secondary column at its primary position", u"S42", 1},
        {"lower case", u"n67b0", -1}, {"upper case", u"N67B0", -1},
        {"a prefix", u"N67b", -1},    {"empty", u"", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(table.GetColumnIndex(c.name), c.index) << c.what;
}

}  // namespace
