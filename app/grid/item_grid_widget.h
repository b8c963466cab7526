// The item list's grid: eleven columns with header and row images, red text for deleted
// items, the item key kept as a 64-bit cell value. Implements the store's grid interface over a
// model of packed rows.
#pragma once

#include <QTreeView>

#include "app/grid/item_grid_model.h"
#include "store/item_grid.h"

class CItemGridWidget : public QTreeView, public IItemGrid {
    Q_OBJECT
  public:
    explicit CItemGridWidget(QWidget* parent = nullptr);

    void RemoveAll() override;
    void Invalidate() override;
    int GetColumnCount() const override;
    void AddRow(const GridRow& row, bool redraw) override;
    int GetRowCount() const override;
    bool GetSelectedRow(GridRow* out) const override;

    // While a folder load adds its rows, the view shows them in batches; the last at the end.
    void HoldRows();
    void ShowHeldRows();

    // The cells of a row (empty outside the rows).
    GridRow RowCells(int row) const;
    // One cell of a row into `cell`, reusing its text's storage.
    void CellOf(int row, int column, GridCell* cell) const;
    // The serial number a row got when it was added (never reused); 0 outside the rows.
    quint64 RowSerial(int row) const;
    // How many cells the row was given when it was added (at most the column count).
    int CellCount(int row) const;
    // The part of the viewport a row takes (empty when the row is not in view).
    QRect RowRect(int row) const;
    void SelectRow(int index);
    // The selected row (not merely the current one: focus can make a row current without
    // selecting it), -1 when none.
    int SelectedRow() const;

  signals:
    // The selected row changed by the user or by SelectRow; clearing the grid does not count.
    void SelectedRowChanged();

  protected:
    void focusInEvent(QFocusEvent* event) override;
    void selectionChanged(const QItemSelection& selected,
                          const QItemSelection& deselected) override;

  private:
    CItemGridModel* model_;
    bool clearing_ = false;
};
