// The finds of a database-file search as the dialog's list shows them: one column, "File Name",
// the newest find in the first row. The rows are the finder's own results, in the order found:
// a row's path is made only when the row is shown or chosen, so the list holds no path of its
// own however many finds a deep tree gives.
#pragma once

#include <QAbstractListModel>
#include <QString>
#include <cstddef>

class CFileSearch;

// The characters of a path's start, and as many of its end, that a row (or the dialog's status
// text) shows of a longer path, around an ellipsis. A path below hundreds of folders has hundreds
// of thousands of characters, and the text engine lays out the whole of a row's text, also when it
// elides it to the column: a repaint of rows of 125,000 characters takes over half a second, of
// 250,000 nearly two. A repaint of ten rows of 513 characters takes about 2 ms (search_list_bench
// text), and 256 characters at either end are more than a column as wide as the screen shows.
constexpr qsizetype kShownPathEnd = 256;

// A path as a row shows it: whole up to 2 * kShownPathEnd + 1 characters, else its first and its
// last kShownPathEnd characters around U+2026; a character of two UTF-16 units at either cut
// goes whole.
QString ShownPathText(const QString& path);

class CSearchResultModel : public QAbstractListModel {
    Q_OBJECT
  public:
    // The rows are results of `finder`, which outlives the model.
    explicit CSearchResultModel(const CFileSearch* finder, QObject* parent = nullptr)
        : QAbstractListModel(parent), finder_(finder) {}

    // Empties the list (selections and the selection mark go with the rows).
    void Clear();
    // Shows the finder's results up to `count` (those not shown yet, in the order found) as the
    // new first rows, the last of them first.
    void ShowResultsUpTo(size_t count);
    // The whole path of a row; empty outside the list. The row shows it as ShownPathText.
    QString PathAt(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

  private:
    const CFileSearch* finder_;
    size_t shown_ = 0;  // the finder's results shown, oldest first
};
