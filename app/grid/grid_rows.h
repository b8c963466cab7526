// The item grid's rows, packed: every cell text of every row back to back in one UTF-16
// buffer, a fixed record per row with the ends of its cell texts, and only the cells that carry
// an image, a colour other than black or a value get an attribute record of their own. A list
// of 50,000 items takes a few hundred bytes per row instead of one object per cell.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "store/item_grid.h"

class CGridRows {
  public:
    // Keeps the first kGridColumnCount cells of `row`; the row count stays at most INT_MAX
    // (further rows are dropped).
    void Append(const GridRow& row);
    void Clear();
    int Size() const { return static_cast<int>(rows_.size()); }

    // How many cells the row was given (at most the column count); cells past it read as empty.
    int CellCount(int row) const;
    // One cell into `cell`, reusing its text's storage; an empty cell outside the rows.
    void CellOf(int row, int column, GridCell* cell) const;
    std::u16string_view Text(int row, int column) const;
    // The cell's image index (-1 for none) and colour value, without its text.
    int Image(int row, int column) const;
    uint32_t TextColor(int row, int column) const;

  private:
    struct PackedRow {
        uint64_t textStart = 0;
        uint64_t attributesStart = 0;
        uint32_t textEnd[kGridColumnCount] = {};  // from textStart
        uint8_t attributeCount = 0;
        uint8_t cellCount = 0;
    };
    struct CellAttributes {
        int64_t value = 0;
        int32_t image = -1;
        uint32_t textColor = kTextColorBlack;
        uint8_t column = 0;
        bool hasValue = false;
    };

    bool InRange(int row, int column) const;
    const CellAttributes* AttributesOf(int row, int column) const;

    std::vector<PackedRow> rows_;
    std::vector<CellAttributes> attributes_;
    std::u16string text_;
};
