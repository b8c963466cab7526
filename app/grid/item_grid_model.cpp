/*
 * Shows CGridRows to Qt views as a flat table model. AppendRow stores a row at once, but views
 * learn of new rows only through ShowStoredRows. That runs at once when rows are not held, when
 * nothing is shown yet, or when showIntervalMs_ has passed since the last showing. shown_ counts
 * the rows views know, and rows_ may hold more. HoldRows and ShowHeldRows nest through a depth
 * counter. RemoveAll resets the model and advances firstSerial_, so serials keep rising from one
 * list to the next.
 */
#include "app/grid/item_grid_model.h"

#include <QBrush>
#include <QColor>
#include <array>

#include "app/image_lists.h"

namespace {

struct ColumnDef {
    const char* title;
    int width;
    int headerImage;  // -1: none
    bool fixed;
};

// The table is filled by a constexpr lambda indexed by the column constants, so each entry lines
// up with its column whatever order the constants have.
constexpr std::array<ColumnDef, kGridColumnCount> kColumns = [] {
    std::array<ColumnDef, kGridColumnCount> columns{};
    columns[kGridImportance] = {"Importance", 20, 1, true};
    columns[kGridType] = {"Icon", 20, 0, true};
    columns[kGridAttachment] = {"Attachment", 20, 2, true};
    columns[kGridFrom] = {"From", 150, -1, false};
    columns[kGridSubject] = {"Subject", 200, -1, false};
    columns[kGridMessageId] = {"Message Id", 0, -1, true};
    columns[kGridKey] = {"row position in msg table", 0, -1, true};
    columns[kGridDate] = {"Date/Time", 200, -1, false};
    columns[kGridStatus] = {"Status", 200, -1, false};
    columns[kGridStart] = {"DATE CALENDER START", 0, -1, true};
    columns[kGridEnd] = {"DATE CALENDER END", 0, -1, true};
    return columns;
}();

// The colour value keeps red in the low byte, then green, then blue: 0x0000FF gives red and
// 0xFF0000 gives blue.
QColor FromColorRef(uint32_t value) {
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

}  // namespace

CItemGridModel::CItemGridModel(QObject* parent) : QAbstractTableModel(parent) {}

QString CItemGridModel::ColumnTitle(int column) {
    return column >= 0 && column < kGridColumnCount ? kColumns[column].title : QString();
}

int CItemGridModel::ColumnWidth(int column) {
    return column >= 0 && column < kGridColumnCount ? kColumns[column].width : 0;
}

bool CItemGridModel::IsFixedWidth(int column) {
    return column >= 0 && column < kGridColumnCount && kColumns[column].fixed;
}

int CItemGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : shown_;
}

int CItemGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kGridColumnCount;
}

Qt::ItemFlags CItemGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

QVariant CItemGridModel::data(const QModelIndex& index, int role) const {
    const int row = index.row();
    const int column = index.column();
    // Rows that are stored but not yet announced through beginInsertRows return nothing, since
    // views do not know of them yet.
    if (!index.isValid() || row >= shown_) return {};
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole: {
            const std::u16string_view text = rows_.Text(row, column);
            return QString(reinterpret_cast<const QChar*>(text.data()),
                           static_cast<qsizetype>(text.size()));
        }
        case Qt::DecorationRole: {
            const int image = rows_.Image(row, column);
            const QList<QIcon>& images = RowImages();
            // An image index outside the icon list gives no decoration rather than a wrong icon.
            if (image >= 0 && image < images.size()) return images[image];
            return {};
        }
        case Qt::ForegroundRole:
            // Every cell the row was given has its colour; black unless marked.
            if (column < rows_.CellCount(row))
                return QBrush(FromColorRef(rows_.TextColor(row, column)));
            return {};
        default:
            return {};
    }
}

QVariant CItemGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= kGridColumnCount) return {};
    if (role == Qt::DisplayRole) return ColumnTitle(section);
    // Only columns with a header image index of 0 or more get an icon in their header.
    if (role == Qt::DecorationRole && kColumns[section].headerImage >= 0)
        return HeaderImages()[kColumns[section].headerImage];
    return {};
}

quint64 CItemGridModel::RowSerial(int row) const {
    // The serial counts across cleared lists; if firstSerial_ starts at 0 and a 100-row list is
    // removed, row 0 of the next list has serial 100. Rows outside the stored range give 0.
    return row >= 0 && row < rows_.Size() ? firstSerial_ + static_cast<quint64>(row) : 0;
}

void CItemGridModel::AppendRow(const GridRow& row) {
    rows_.Append(row);
    // While held, stored rows are announced in batches at most once per interval, but the first
    // row of an empty grid always shows at once.
    if (holdDepth_ == 0 || shown_ == 0 || sinceShown_.elapsed() >= showIntervalMs_)
        ShowStoredRows();
}

void CItemGridModel::ShowStoredRows() {
    // The timer restarts even when nothing new is stored, so the interval always counts from the
    // last call.
    sinceShown_.start();
    const int stored = rows_.Size();
    if (stored <= shown_) return;
    // Only the new range is announced; with 10 shown and 25 stored, rows 10 to 24 are inserted.
    beginInsertRows(QModelIndex(), shown_, stored - 1);
    shown_ = stored;
    endInsertRows();
}

void CItemGridModel::RemoveAll() {
    beginResetModel();
    // The serial base is advanced before Clear, because Size reads the rows that are about to go.
    firstSerial_ += static_cast<quint64>(rows_.Size());
    rows_.Clear();
    shown_ = 0;
    endResetModel();
}

void CItemGridModel::HoldRows() {
    ++holdDepth_;
}

void CItemGridModel::ShowHeldRows() {
    // The depth never drops below zero, and an unmatched call still shows the stored rows.
    if (holdDepth_ > 0) --holdDepth_;
    ShowStoredRows();
}
