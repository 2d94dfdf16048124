#pragma once

#include "output/ExportWorkbook.h"

#include <QAbstractTableModel>

// The export grid's model over the rows read from the catalogue: a cell object is made
// only when a cell is shown, so the grid opens quickly on a large catalogue.
class ExportGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Replaces the rows (the grid is filled once, when the window is shown).
    void setTable(ExportTable table);
    const ExportTable& table() const { return table_; }
    // Packs the rows kept unpacked (ExportTable::packRest), off the interface thread.
    void packRest(const std::atomic<bool>* stop) { table_.packRest(stop); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    ExportTable table_;
};
