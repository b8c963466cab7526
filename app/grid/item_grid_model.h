// The item grid's table model over packed rows. Rows are stored as they arrive and shown to the
// views in batches: while rows are held (a folder load), the views learn of the stored rows at
// most every show interval (kShowIntervalMs unless set), so a list of many thousand rows is laid
// out a few times instead of once per batch of events; otherwise every row is shown as it arrives.
#pragma once

#include <QAbstractTableModel>
#include <QElapsedTimer>

#include "app/grid/grid_rows.h"

class CItemGridModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    static constexpr int kShowIntervalMs = 100;

    explicit CItemGridModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void AppendRow(const GridRow& row);
    void RemoveAll();
    // Between these the stored rows reach the views in batches; the last batch at the end.
    void HoldRows();
    void ShowHeldRows();
    void SetShowInterval(int milliseconds) { showIntervalMs_ = milliseconds; }

    const CGridRows& Rows() const { return rows_; }
    // The serial number a row got when it was added (never reused); 0 outside the rows.
    quint64 RowSerial(int row) const;

    // Column titles, widths and fixed-width marks.
    static QString ColumnTitle(int column);
    static int ColumnWidth(int column);
    static bool IsFixedWidth(int column);

  private:
    void ShowStoredRows();

    CGridRows rows_;
    int shown_ = 0;  // the rows the views know of
    int holdDepth_ = 0;
    int showIntervalMs_ = kShowIntervalMs;
    QElapsedTimer sinceShown_;
    quint64 firstSerial_ = 1;
};
