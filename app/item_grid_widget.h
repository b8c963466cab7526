// The item list's grid: eleven columns with header and row images, red text for deleted
// items, the item key kept as 64-bit item data. Implements the store's grid interface.
#pragma once

#include <QTreeWidget>

#include "store/item_grid.h"

inline constexpr int kGridColumnCount = 11;

class CItemGridWidget : public QTreeWidget, public IItemGrid {
    Q_OBJECT
  public:
    explicit CItemGridWidget(QWidget* parent = nullptr);

    void RemoveAll() override;
    void Invalidate() override;
    int GetColumnCount() const override;
    void AddRow(const GridRow& row, bool redraw) override;
    int GetRowCount() const override;
    bool GetSelectedRow(GridRow* out) const override;

    // The cells of a row; the serial number a row got when it was added (never reused).
    GridRow RowCells(const QTreeWidgetItem* item) const;
    // One cell of a row into `cell`, reusing its text's storage.
    static void CellOf(const QTreeWidgetItem* item, int column, GridCell* cell);
    static quint64 RowSerial(const QTreeWidgetItem* item);
    // How many cells the row was given when it was added (at most the column count).
    static int CellCount(const QTreeWidgetItem* item);
    void SelectRow(int index);
    // The selected row (not merely the current one: focus can make a row current without
    // selecting it), nullptr when none.
    QTreeWidgetItem* SelectedItem() const;

  signals:
    // The selected row changed by the user or by SelectRow; clearing the grid does not count.
    void SelectedRowChanged();

  protected:
    void focusInEvent(QFocusEvent* event) override;
    void selectionChanged(const QItemSelection& selected,
                          const QItemSelection& deselected) override;

    // Column titles, widths and fixed-width marks.
    static QString ColumnTitle(int column);
    static int ColumnWidth(int column);
    static bool IsFixedWidth(int column);

  private:
    quint64 nextSerial_ = 1;
    bool clearing_ = false;
};
