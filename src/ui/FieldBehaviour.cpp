/*
 * Gives line edits their label, highlight, focus rectangle and Enter navigation. Each helper class
 * is an event filter parented to a watched widget, so Qt deletes it with that widget. The free
 * functions create the helpers and keep no pointer to them.
 */
#include "ui/FieldBehaviour.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

namespace
{

class FocusRectangleBinder : public QObject
{
public:
    FocusRectangleBinder(QWidget* field, QWidget* rectangle)
        : QObject(field)
        , rectangle_(rectangle)
    {
        field->installEventFilter(this);
        // Starts in step with the current focus, because the filter only sees later changes.
        rectangle->setVisible(field->hasFocus());
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (rectangle_ && event->type() == QEvent::FocusIn)
            rectangle_->show();
        else if (rectangle_ && event->type() == QEvent::FocusOut)
            rectangle_->hide();
        return false;
    }

private:
    // QPointer becomes null if the rectangle is destroyed first, and the filter then leaves it
    // alone.
    QPointer<QWidget> rectangle_;
};

class EnterChain : public QObject
{
public:
    explicit EnterChain(const QList<QWidget*>& chain)
        : QObject(chain.isEmpty() ? nullptr : chain.first())
        , chain_(chain.begin(), chain.end())
    {
        for (QWidget* w : chain)
            w->installEventFilter(this);
        // Tab follows the same chain, but only Enter wraps from the last widget to the first.
        for (qsizetype i = 0; i + 1 < chain.size(); ++i)
            QWidget::setTabOrder(chain[i], chain[i + 1]);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        for (qsizetype i = 0; i < chain_.size(); ++i) {
            if (chain_[i] == watched) {
                // The modulo wraps: with three widgets, Enter in the third (i = 2) focuses
                // chain_[0].
                QWidget* next = chain_[(i + 1) % chain_.size()];
                if (next)
                    next->setFocus(Qt::TabFocusReason);
                // Consumes the key even when the next widget is gone, so Enter never reaches the
                // field.
                return true;
            }
        }
        return false;
    }

private:
    QList<QPointer<QWidget>> chain_;
};

} // namespace

void LabelField(QLabel* label, QLineEdit* field)
{
    label->setBuddy(field);
    field->setAccessibleName(label->text());
}

void ApplyFieldHighlight(QLineEdit* field)
{
    field->setStyleSheet(QStringLiteral("QLineEdit { background-color: #F0F8FF; border: 1px solid #87CEEB; }"
                                        "QLineEdit:focus { background-color: #FFFF00; }"));
}

void BindFocusRectangle(QWidget* field, QWidget* rectangle)
{
    new FocusRectangleBinder(field, rectangle);
}

void InstallEnterChain(const QList<QWidget*>& chain)
{
    if (!chain.isEmpty())
        new EnterChain(chain);
}
