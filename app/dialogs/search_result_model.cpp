/*
 * ShownPathText shortens a path for display, and the model maps its rows onto the finder's results
 * in reverse order, so newly shown results arrive as rows at the top.
 */
#include "app/dialogs/search_result_model.h"

#include <QFile>

#include "platform/file_search.h"

QString ShownPathText(const QString& path) {
    // Example: a path of 513 characters comes back whole; one of 600 gives its first 256, the
    // ellipsis and its last 256, 513 characters in all.
    if (path.size() <= 2 * kShownPathEnd + 1) return path;
    qsizetype headLength = kShownPathEnd;
    // A surrogate pair split by either cut is left out rather than halved, making that side one
    // character shorter.
    if (path.at(headLength - 1).isHighSurrogate()) --headLength;
    qsizetype tailStart = path.size() - kShownPathEnd;
    if (path.at(tailStart).isLowSurrogate()) ++tailStart;
    return path.left(headLength) + QChar(0x2026) + path.mid(tailStart);
}

void CSearchResultModel::Clear() {
    beginResetModel();
    shown_ = 0;
    endResetModel();
}

void CSearchResultModel::ShowResultsUpTo(size_t count) {
    if (count <= shown_) return;
    // Example: with 3 shown and count 5, two rows, 0 and 1, are inserted at the top.
    beginInsertRows(QModelIndex(), 0, static_cast<int>(count - shown_) - 1);
    shown_ = count;
    endInsertRows();
}

QString CSearchResultModel::PathAt(int row) const {
    const int count = rowCount();
    if (row < 0 || row >= count) return {};
    return QFile::decodeName(
        finder_->GetResult(static_cast<size_t>(count - 1 - row)).GetPath().c_str());
}

int CSearchResultModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(shown_);
}

QVariant CSearchResultModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || index.column() != 0) return {};
    return ShownPathText(PathAt(index.row()));
}

QVariant CSearchResultModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal && section == 0)
        return QStringLiteral("File Name");
    return {};
}
