#pragma once

// The hit list of the search window: a model over the hits that makes a line's text only
// when the view asks for it, so a list of any length costs no widget item and no string per
// line, and a view that reports every double-click.

#include "search/HitLines.h"

#include <QAbstractListModel>
#include <QListView>
#include <QSize>

class HitListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit HitListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    const HitLines& hits() const { return hits_; }
    void setHits(HitLines hits);
    void clear() { setHits({}); }

    // Every item has this size, so the view never measures the lines one by one.
    void setItemSize(const QSize& size);

private:
    HitLines hits_;
    QSize itemSize_;
};

class HitListView : public QListView
{
    Q_OBJECT
public:
    explicit HitListView(QWidget* parent = nullptr);

Q_SIGNALS:
    // A double-click anywhere on the list, after the click has moved the selection.
    void listDoubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};
