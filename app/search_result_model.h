// The finds of a database-file search as the dialog's list shows them: one column, "File Name",
// the newest find in the first row. Finds are kept in the order found, so that adding one costs
// the same however many rows there are.
#pragma once

#include <QAbstractListModel>
#include <QString>
#include <QStringList>
#include <vector>

class CSearchResultModel : public QAbstractListModel {
    Q_OBJECT
  public:
    using QAbstractListModel::QAbstractListModel;

    // Empties the list (selections and the selection mark go with the rows).
    void Clear();
    // Shows `paths` (in the order found) as the new first rows, the last of them first.
    void AddNewest(const QStringList& paths);
    // The text of a row; empty outside the list.
    QString PathAt(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

  private:
    std::vector<QString> found_;  // oldest first
};
