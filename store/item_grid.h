// The item list's grid as the store fills it: rows of eleven cells.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline constexpr uint32_t kTextColorBlack = 0x000000;
inline constexpr uint32_t kTextColorRed = 0x0000FF;  // a Windows colour value (0x00BBGGRR)

struct GridCell {
    int image = -1;  // image index, -1 for none
    std::u16string text;
    uint32_t textColor = kTextColorBlack;
    bool hasValue = false;  // the cell carries a 64-bit value (the item key)
    int64_t value = 0;
};

struct GridRow {
    std::vector<GridCell> cells;
};

class IItemGrid {
  public:
    virtual ~IItemGrid() = default;

    virtual void RemoveAll() = 0;
    virtual void Invalidate() = 0;
    virtual int GetColumnCount() const = 0;
    virtual void AddRow(const GridRow& row, bool redraw) = 0;
    virtual int GetRowCount() const = 0;
    // The selected row's cells; false when no row is selected.
    virtual bool GetSelectedRow(GridRow* out) const = 0;
};
