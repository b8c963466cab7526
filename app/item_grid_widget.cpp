/*
 * A QTreeWidget form of the item grid that keeps each row as a QTreeWidgetItem. The cell texts,
 * icons and foreground colours are for display, and custom data roles hold each cell's image
 * index, colour and optional 64-bit value; column 0 also holds the row's serial and cell count.
 * RowCells and CellOf read those roles back to rebuild the GridRow that AddRow was given. A single
 * table, kColumns, sets up the header and answers the static column queries. SelectedRowChanged is
 * held back while RemoveAll clears the items.
 */
#include "app/item_grid_widget.h"

#include <QHeaderView>
#include <array>

#include "app/image_lists.h"

namespace {

struct ColumnDef {
    const char* title;
    int width;
    int headerImage;  // -1: none
    bool fixed;
};

// The array's size makes the table have exactly kGridColumnCount entries. A column of width 0 is
// also fixed, so it takes no room but still holds its data.
constexpr std::array<ColumnDef, kGridColumnCount> kColumns{{
    {"Importance", 20, 1, true},
    {"Icon", 20, 0, true},
    {"Attachment", 20, 2, true},
    {"From", 150, -1, false},
    {"Subject", 200, -1, false},
    {"Message Id", 0, -1, true},
    {"row position in msg table", 0, -1, true},
    {"Date/Time", 200, -1, false},
    {"Status", 200, -1, false},
    {"DATE CALENDER START", 0, -1, true},
    {"DATE CALENDER END", 0, -1, true},
}};

// Roles above Qt::UserRole keep the row's stored data apart from Qt's own display, decoration and
// foreground roles.
constexpr int kImageRole = Qt::UserRole + 1;
constexpr int kHasValueRole = Qt::UserRole + 2;
constexpr int kValueRole = Qt::UserRole + 3;
constexpr int kColorRole = Qt::UserRole + 4;
constexpr int kSerialRole = Qt::UserRole + 5;
constexpr int kCellCountRole = Qt::UserRole + 6;

// The low byte is red, the next green and the third blue, and the top byte is ignored: 0x0000FF
// gives pure red and 0xFF0000 pure blue.
QColor FromColorRef(uint32_t value) {
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

}  // namespace

CItemGridWidget::CItemGridWidget(QWidget* parent) : QTreeWidget(parent) {
    setColumnCount(kGridColumnCount);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setIconSize(QSize(16, 16));
    setAllColumnsShowFocus(true);

    QTreeWidgetItem* headerItem = new QTreeWidgetItem;
    for (int column = 0; column < kGridColumnCount; ++column) {
        headerItem->setText(column, kColumns[column].title);
        // A header image index of -1 leaves the section with a title only.
        if (kColumns[column].headerImage >= 0)
            headerItem->setIcon(column, HeaderImages()[kColumns[column].headerImage]);
    }
    setHeaderItem(headerItem);

    QHeaderView* head = header();
    // With a minimum section size of 0, the zero-width columns really take no width.
    head->setMinimumSectionSize(0);
    head->setSectionsMovable(false);
    head->setStretchLastSection(false);
    for (int column = 0; column < kGridColumnCount; ++column) {
        head->setSectionResizeMode(
            column, kColumns[column].fixed ? QHeaderView::Fixed : QHeaderView::Interactive);
        head->resizeSection(column, kColumns[column].width);
    }
}

QString CItemGridWidget::ColumnTitle(int column) {
    // A column outside 0 to kGridColumnCount - 1 gets an empty title, width 0 and no fixed mark.
    return column >= 0 && column < kGridColumnCount ? kColumns[column].title : QString();
}

int CItemGridWidget::ColumnWidth(int column) {
    return column >= 0 && column < kGridColumnCount ? kColumns[column].width : 0;
}

bool CItemGridWidget::IsFixedWidth(int column) {
    return column >= 0 && column < kGridColumnCount && kColumns[column].fixed;
}

void CItemGridWidget::RemoveAll() {
    clearing_ = true;
    clear();
    clearing_ = false;
}

void CItemGridWidget::selectionChanged(const QItemSelection& selected,
                                       const QItemSelection& deselected) {
    QTreeWidget::selectionChanged(selected, deselected);
    if (!clearing_) emit SelectedRowChanged();
}

void CItemGridWidget::focusInEvent(QFocusEvent* event) {
    // Qt makes the first row current when a grid without a current row takes the focus; here
    // no row is current until one is selected, so the first Down key selects the first row.
    const bool hadCurrent = currentIndex().isValid();
    QTreeWidget::focusInEvent(event);
    // The current row is dropped only when this focus-in made it current and no row is selected.
    if (!hadCurrent && selectedItems().isEmpty())
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

QTreeWidgetItem* CItemGridWidget::SelectedItem() const {
    const QList<QTreeWidgetItem*> rows = selectedItems();
    return rows.isEmpty() ? nullptr : rows.front();
}

void CItemGridWidget::Invalidate() {
    viewport()->update();
}

int CItemGridWidget::GetColumnCount() const {
    return columnCount();
}

void CItemGridWidget::AddRow(const GridRow& row, bool redraw) {
    auto* item = new QTreeWidgetItem;
    const auto& images = RowImages();
    // Cells past the column count are dropped, and a shorter row fills only its first columns: 13
    // cells keep 11, and 5 cells leave columns 5 to 10 empty. The number kept becomes the row's
    // cell count.
    const int cells = std::min<int>(static_cast<int>(row.cells.size()), kGridColumnCount);
    for (int column = 0; column < cells; ++column) {
        const GridCell& cell = row.cells[column];
        item->setText(column, QString::fromStdU16String(cell.text));
        item->setData(column, kImageRole, cell.image);
        // The image index is stored even when no icon exists for it, such as -1, so CellOf returns
        // it unchanged.
        if (cell.image >= 0 && cell.image < images.size())
            item->setIcon(column, images[cell.image]);
        item->setData(column, kColorRole, static_cast<uint>(cell.textColor));
        item->setForeground(column, FromColorRef(cell.textColor));
        item->setData(column, kHasValueRole, cell.hasValue);
        // The value is stored only when the cell has one; CellOf reads 0 for the others.
        if (cell.hasValue)
            item->setData(column, kValueRole, QVariant::fromValue<qint64>(cell.value));
    }
    // Each row takes the next serial from nextSerial_; RemoveAll does not reset it, so a serial is
    // not handed out twice within the widget.
    item->setData(0, kSerialRole, QVariant::fromValue<quint64>(nextSerial_++));
    item->setData(0, kCellCountRole, cells);
    addTopLevelItem(item);
    if (redraw) viewport()->update();
}

int CItemGridWidget::GetRowCount() const {
    return topLevelItemCount();
}

GridRow CItemGridWidget::RowCells(const QTreeWidgetItem* item) const {
    GridRow row;
    if (item == nullptr) return row;
    row.cells.resize(kGridColumnCount);
    for (int column = 0; column < kGridColumnCount; ++column)
        CellOf(item, column, &row.cells[column]);
    return row;
}

void CItemGridWidget::CellOf(const QTreeWidgetItem* item, int column, GridCell* cell) {
    const QString text = item->text(column);
    // The QString's UTF-16 code units are copied into the cell's string, and assign can reuse the
    // buffer already in it.
    cell->text.assign(reinterpret_cast<const char16_t*>(text.utf16()),
                      static_cast<size_t>(text.size()));
    const QVariant image = item->data(column, kImageRole);
    cell->image = image.isValid() ? image.toInt() : -1;
    cell->textColor = item->data(column, kColorRole).toUInt();
    cell->hasValue = item->data(column, kHasValueRole).toBool();
    cell->value = cell->hasValue ? item->data(column, kValueRole).value<qint64>() : 0;
}

quint64 CItemGridWidget::RowSerial(const QTreeWidgetItem* item) {
    // A null item gives serial 0, and CellCount gives 0 for one as well.
    return item ? item->data(0, kSerialRole).value<quint64>() : 0;
}

int CItemGridWidget::CellCount(const QTreeWidgetItem* item) {
    return item ? item->data(0, kCellCountRole).toInt() : 0;
}

bool CItemGridWidget::GetSelectedRow(GridRow* out) const {
    const QTreeWidgetItem* item = SelectedItem();
    if (item == nullptr) return false;
    if (out) *out = RowCells(item);
    return true;
}

void CItemGridWidget::SelectRow(int index) {
    // topLevelItem gives no item for an index outside the rows.
    setCurrentItem(topLevelItem(index));
}
