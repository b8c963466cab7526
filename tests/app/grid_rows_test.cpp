// The grid's packed rows and its model: cells come back as they were added, and rows added
// during a folder load reach the view in batches.
#include "app/grid/grid_rows.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "app/grid/item_grid_model.h"

namespace {

GridCell Cell(std::u16string text, int image = -1, uint32_t colour = kTextColorBlack,
              bool hasValue = false, int64_t value = 0) {
    return {image, std::move(text), colour, hasValue, value};
}

GridRow RowOfCells(std::vector<GridCell> cells) {
    GridRow row;
    row.cells = std::move(cells);
    return row;
}

GridRow NumberedRow(int number) {
    GridRow row;
    row.cells.resize(kGridColumnCount);
    row.cells[kGridSubject].text =
        u"row " + std::u16string(1, static_cast<char16_t>(u'0' + number % 10));
    row.cells[kGridKey] = Cell(u"", -1, kTextColorBlack, true, number);
    return row;
}

void ExpectSameCell(const GridCell& got, const GridCell& want, const char* what, int column) {
    SCOPED_TRACE(testing::Message() << what << ", column " << column);
    EXPECT_EQ(got.text, want.text);
    EXPECT_EQ(got.image, want.image);
    EXPECT_EQ(got.textColor, want.textColor);
    EXPECT_EQ(got.hasValue, want.hasValue);
    EXPECT_EQ(got.value, want.hasValue ? want.value : 0);
}

}  // namespace

TEST(GridRowsTest, CellsComeBackAsTheyWereAdded) {
    struct Case {
        const char* what;
        std::vector<GridCell> cells;
        int cellCount;  // the cells kept
    };
    std::vector<GridCell> twelve(12, Cell(u"x", 3, kTextColorRed));
    twelve[11] = Cell(u"twelfth", 7, 0x123456, true, 99);
    const Case cases[] = {
        {"a list row: images, red texts, the key",
         {Cell(u""), Cell(u"", 8), Cell(u"", 5), Cell(u"Ann", -1, kTextColorRed),
          Cell(u"Lunch", -1, kTextColorRed), Cell(u""), Cell(u"", -1, kTextColorBlack, true, -5),
          Cell(u"Mon 01/02/2006 10:00 AM", -1, kTextColorRed), Cell(u" DELETED"), Cell(u"1"),
          Cell(u"2")},
         11},
        {"a short row: the missing cells read empty", {Cell(u"a"), Cell(u"b", 0)}, 2},
        {"no cells at all", {}, 0},
        {"cells past the eleventh are dropped", twelve, 11},
        {"empty texts between filled ones",
         {Cell(u""), Cell(u"one"), Cell(u""), Cell(u""), Cell(u"four")},
         5},
        {"text outside the BMP, a NUL and a value without its flag",
         {Cell(u"\U0001F600 a\0b", -1, kTextColorBlack, false, 77),
          Cell(std::u16string(70000, u'z'), 11, 0xFFFFFF, true, INT64_MIN)},
         2},
    };
    // All rows in one store: one row's texts and attributes never show in another's.
    CGridRows rows;
    for (const Case& c : cases) rows.Append(RowOfCells(c.cells));
    ASSERT_EQ(rows.Size(), static_cast<int>(std::size(cases)));
    for (int row = 0; row < rows.Size(); ++row) {
        const Case& c = cases[row];
        EXPECT_EQ(rows.CellCount(row), c.cellCount) << c.what;
        GridCell got;
        got.text = u"stale";
        for (int column = 0; column < kGridColumnCount; ++column) {
            rows.CellOf(row, column, &got);
            const GridCell want = column < c.cellCount ? c.cells[column] : GridCell{};
            ExpectSameCell(got, want, c.what, column);
            EXPECT_EQ(rows.Text(row, column), want.text) << c.what << ", column " << column;
            EXPECT_EQ(rows.Image(row, column), want.image) << c.what << ", column " << column;
        }
    }

    // Outside the rows and columns every cell reads empty; a cleared store has no rows.
    GridCell outside = Cell(u"stale", 4, kTextColorRed, true, 1);
    for (const auto& [row, column] : {std::pair{-1, 0}, {rows.Size(), 0}, {0, -1}, {0, 11}}) {
        rows.CellOf(row, column, &outside);
        ExpectSameCell(outside, GridCell{}, "outside", column);
    }
    rows.Clear();
    EXPECT_EQ(rows.Size(), 0);
    EXPECT_EQ(rows.CellCount(0), 0);
    rows.Append(RowOfCells({Cell(u"again")}));
    EXPECT_EQ(rows.Text(0, 0), u"again");
}

TEST(ItemGridModelTest, HeldRowsReachTheViewInBatches) {
    CItemGridModel model;
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);

    // Not held: each row is shown as it arrives.
    model.AppendRow(NumberedRow(0));
    model.AppendRow(NumberedRow(1));
    EXPECT_EQ(inserted.count(), 2);
    EXPECT_EQ(model.rowCount(), 2);

    // Held with a long interval: the first row of an empty list shows at once, the others are
    // stored (and counted, and readable) but reach the view together at the end.
    model.SetShowInterval(60 * 60 * 1000);
    model.RemoveAll();
    inserted.clear();
    model.HoldRows();
    for (int number = 0; number < 500; ++number) model.AppendRow(NumberedRow(number));
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(model.Rows().Size(), 500);
    GridCell key;
    model.Rows().CellOf(499, 6, &key);
    EXPECT_EQ(key.value, 499);
    EXPECT_FALSE(model.index(1, 0).isValid());
    model.ShowHeldRows();
    EXPECT_EQ(model.rowCount(), 500);
    ASSERT_EQ(inserted.count(), 2);
    EXPECT_EQ(inserted[1][1].toInt(), 1);
    EXPECT_EQ(inserted[1][2].toInt(), 499);
    EXPECT_EQ(model.index(499, 4).data().toString(), "row 9");

    // Held with an interval that has always passed: rows show as they arrive (a load that
    // dispatches events shows its list growing).
    model.SetShowInterval(0);
    model.HoldRows();
    model.AppendRow(NumberedRow(500));
    EXPECT_EQ(model.rowCount(), 501);
    model.ShowHeldRows();

    // A refilled list's rows are new rows: their serial numbers are never reused.
    const quint64 before = model.RowSerial(0);
    model.RemoveAll();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.RowSerial(0), 0u);
    model.AppendRow(NumberedRow(0));
    EXPECT_GT(model.RowSerial(0), before + 500);
}
