/*
 * A single-selection, row-selecting tree view with no root decoration shows the packed-row table
 * model as a flat grid, and answers the store's grid interface by reading rows, cells, serials and
 * cell counts back out of that model. Adding rows, clearing them and batching them all go to the
 * model; the view only asks for a repaint when the caller wants one. Changes of selection are
 * reported through SelectedRowChanged, except while RemoveAll clears the model, which the
 * clearing_ flag marks for selectionChanged.
 */
#include "app/grid/item_grid_widget.h"

#include <QHeaderView>

CItemGridWidget::CItemGridWidget(QWidget* parent) : QTreeView(parent) {
    model_ = new CItemGridModel(this);
    setModel(model_);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setIconSize(QSize(16, 16));
    setAllColumnsShowFocus(true);

    QHeaderView* head = header();
    head->setSectionsClickable(false);
    head->setMinimumSectionSize(0);
    head->setSectionsMovable(false);
    head->setStretchLastSection(false);
    // Each header section takes its resize mode and starting width from the model's static column
    // tables, so the user cannot drag a fixed column to another width.
    for (int column = 0; column < kGridColumnCount; ++column) {
        head->setSectionResizeMode(column, CItemGridModel::IsFixedWidth(column)
                                               ? QHeaderView::Fixed
                                               : QHeaderView::Interactive);
        head->resizeSection(column, CItemGridModel::ColumnWidth(column));
    }
}

void CItemGridWidget::RemoveAll() {
    // The flag is raised around the model reset so that any selectionChanged call made while the
    // rows go away emits nothing; it must be lowered again afterwards, or later selections by the
    // user would go unreported.
    clearing_ = true;
    model_->RemoveAll();
    clearing_ = false;
}

void CItemGridWidget::selectionChanged(const QItemSelection& selected,
                                       const QItemSelection& deselected) {
    QTreeView::selectionChanged(selected, deselected);
    if (!clearing_) emit SelectedRowChanged();
}

void CItemGridWidget::focusInEvent(QFocusEvent* event) {
    // Qt makes the first row current when a grid without a current row takes the focus; here
    // no row is current until one is selected, so the first Down key selects the first row.
    const bool hadCurrent = currentIndex().isValid();
    QTreeView::focusInEvent(event);
    // hadCurrent is read before the base handler runs, so only a current row that this focus-in
    // itself made is dropped; a row that was current before, or any selection, is left alone.
    if (!hadCurrent && !selectionModel()->hasSelection())
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

int CItemGridWidget::SelectedRow() const {
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    // The indexes of a selected row all carry the same row number, so the first one gives the row.
    return selected.isEmpty() ? -1 : selected.front().row();
}

void CItemGridWidget::Invalidate() {
    viewport()->update();
}

int CItemGridWidget::GetColumnCount() const {
    return model_->columnCount();
}

void CItemGridWidget::AddRow(const GridRow& row, bool redraw) {
    model_->AppendRow(row);
    if (redraw) viewport()->update();
}

void CItemGridWidget::HoldRows() {
    model_->HoldRows();
}

void CItemGridWidget::ShowHeldRows() {
    model_->ShowHeldRows();
}

int CItemGridWidget::GetRowCount() const {
    return model_->Rows().Size();
}

GridRow CItemGridWidget::RowCells(int row) const {
    GridRow cells;
    // Outside the rows the result is an empty GridRow; inside them every column gets a cell, even
    // the columns past the row's own cell count.
    if (row < 0 || row >= GetRowCount()) return cells;
    cells.cells.resize(kGridColumnCount);
    for (int column = 0; column < kGridColumnCount; ++column)
        model_->Rows().CellOf(row, column, &cells.cells[column]);
    return cells;
}

void CItemGridWidget::CellOf(int row, int column, GridCell* cell) const {
    model_->Rows().CellOf(row, column, cell);
}

quint64 CItemGridWidget::RowSerial(int row) const {
    return model_->RowSerial(row);
}

int CItemGridWidget::CellCount(int row) const {
    return model_->Rows().CellCount(row);
}

QRect CItemGridWidget::RowRect(int row) const {
    const QModelIndex first = model_->index(row, 0);
    const QModelIndex last = model_->index(row, kGridColumnCount - 1);
    // An index past the rows is invalid and gives an empty rectangle; otherwise the first and last
    // cells are joined and clipped to the viewport, so a row scrolled out of view also gives an
    // empty one.
    if (!first.isValid()) return {};
    return (visualRect(first) | visualRect(last)).intersected(viewport()->rect());
}

bool CItemGridWidget::GetSelectedRow(GridRow* out) const {
    const int row = SelectedRow();
    if (row < 0) return false;
    if (out) *out = RowCells(row);
    return true;
}

void CItemGridWidget::SelectRow(int index) {
    // Under single selection, setting the current index also selects the row, so the change
    // reaches selectionChanged and SelectedRowChanged.
    setCurrentIndex(model_->index(index, 0));
}
