// The item list's grid as the store fills it: rows of a cell for each column.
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

// The grid's columns in their order; a row has a cell for each. The window gives kGridMessageId,
// kGridKey, kGridStart and kGridEnd no width.
enum GridColumn : int {
    kGridImportance = 0,
    kGridType = 1,        // image: the item type (store/message_class.h)
    kGridAttachment = 2,  // image: kImageAttachment when the item has attachments
    kGridFrom = 3,
    kGridSubject = 4,
    kGridMessageId = 5,
    kGridKey = 6,  // value: the item's key in its table
    kGridDate = 7,
    kGridStatus = 8,  // " DELETED" for a deleted item
    kGridStart = 9,   // an appointment's or task's start, decimal FILETIME text
    kGridEnd = 10,
    kGridColumnCount = 11,
};

// The attachment cell's image (the paperclip of the row images).
inline constexpr int kImageAttachment = 5;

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
