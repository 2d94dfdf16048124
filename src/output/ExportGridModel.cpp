/*
 * Presents an ExportTable as a flat Qt table: rows come from the table, the column count is fixed,
 * and every cell's text is read through ExportTable::text. Edits go back through
 * ExportTable::setText, but only in columns that Columns() does not mark read-only. setTable
 * replaces the whole table at once.
 */
#include "output/ExportGridModel.h"

void ExportGridModel::setTable(ExportTable table)
{
    // The reset brackets the move so that attached views drop every index before the rows change.
    beginResetModel();
    table_ = std::move(table);
    endResetModel();
}

int ExportGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : table_.rowCount();
}

int ExportGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ExportTable::ColumnCount;
}

QVariant ExportGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return table_.text(index.row(), index.column());
}

bool ExportGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Columns marked readOnly are refused here, such as "N." and Nome through Invecchiamento; an
    // accepted edit is kept among the table's edits, and its stored bytes stay as they were.
    if (!index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    table_.setText(index.row(), index.column(), value.toString());
    Q_EMIT dataChanged(index, index, { Qt::DisplayRole, Qt::EditRole });
    return true;
}

QVariant ExportGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The section is checked because Columns() is indexed below without a bounds check.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ExportTable::ColumnCount)
        return {};
    return ExportTable::Columns()[static_cast<size_t>(section)].gridHeader;
}

Qt::ItemFlags ExportGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!ExportTable::Columns()[static_cast<size_t>(index.column())].readOnly)
        f |= Qt::ItemIsEditable;
    return f;
}
