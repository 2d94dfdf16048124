/*
 * Serves the hit list to a view from one HitLines value. The rows and their display and accessible
 * text come from it, setHits swaps it whole inside a model reset, and setItemSize gives every row
 * the same size hint. The view raises a signal after the base double-click handling.
 */
#include "search/HitList.h"

HitListModel::HitListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

int HitListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: only the root has rows.
    return parent.isValid() ? 0 : static_cast<int>(hits_.size());
}

QVariant HitListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= hits_.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return hits_.line(index.row());
    case Qt::SizeHintRole:
        return itemSize_.isValid() ? QVariant(itemSize_) : QVariant();
    default:
        return {};
    }
}

void HitListModel::setHits(HitLines hits)
{
    beginResetModel();
    hits_ = std::move(hits);
    endResetModel();
}

void HitListModel::setItemSize(const QSize& size)
{
    itemSize_ = size;
    if (!hits_.isEmpty())
        Q_EMIT dataChanged(index(0), index(static_cast<int>(hits_.size()) - 1), { Qt::SizeHintRole });
}

HitListView::HitListView(QWidget* parent)
    : QListView(parent)
{
}

void HitListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    QListView::mouseDoubleClickEvent(event);
    Q_EMIT listDoubleClicked();
}
