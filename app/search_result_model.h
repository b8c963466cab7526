// The finds of a database-file search as the dialog's list shows them: one column, "File Name",
// the newest find in the first row. The rows are the finder's own results, in the order found:
// a row's path is made only when the row is shown or chosen, so the list holds no path of its
// own however many finds a deep tree gives.
#pragma once

#include <QAbstractListModel>
#include <QString>
#include <cstddef>

class CFileSearch;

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
    // The text of a row; empty outside the list.
    QString PathAt(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

  private:
    const CFileSearch* finder_;
    size_t shown_ = 0;  // the finder's results shown, oldest first
};
