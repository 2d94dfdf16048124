#pragma once

// The hit list of the search window: a model over the hit lines, so a list of any length
// is shown without one widget item per line, and a view that reports every double-click.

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

    const QList<QString>& lines() const { return lines_; }
    void setLines(QList<QString> lines);
    void clear() { setLines({}); }

    // Every item has this size, so the view never measures the lines one by one.
    void setItemSize(const QSize& size);

private:
    QList<QString> lines_;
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
