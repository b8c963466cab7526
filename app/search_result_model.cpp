/*
 * Keeps the found paths oldest first and shows them newest first: each row is counted from the end
 * of the stored list, so appending a batch puts it at the top of a flat, one-column list headed
 * "File Name".
 */
#include "app/search_result_model.h"

void CSearchResultModel::Clear() {
    beginResetModel();
    found_.clear();
    endResetModel();
}

void CSearchResultModel::AddNewest(const QStringList& paths) {
    if (paths.isEmpty()) return;
    // The appended paths become rows 0 to n-1 because PathAt reads from the end: with {a,b}
    // stored, adding {c,d} gives {a,b,c,d}, so row 0 is d, row 1 is c and row 3 is a.
    beginInsertRows(QModelIndex(), 0, static_cast<int>(paths.size()) - 1);
    found_.insert(found_.end(), paths.begin(), paths.end());
    endInsertRows();
}

QString CSearchResultModel::PathAt(int row) const {
    const int count = rowCount();
    if (row < 0 || row >= count) return {};
    return found_[static_cast<size_t>(count - 1 - row)];
}

int CSearchResultModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(found_.size());
}

QVariant CSearchResultModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || index.column() != 0) return {};
    return PathAt(index.row());
}

QVariant CSearchResultModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal && section == 0)
        return QStringLiteral("File Name");
    return {};
}
