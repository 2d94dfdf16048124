#include "ui/WindowHold.h"

#include <QEvent>
#include <QObject>
#include <QWidget>

namespace
{

class WindowHold : public QObject
{
public:
    explicit WindowHold(QWidget* window)
        : QObject(window)
        , window_(window)
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != window_)
            return false;
        // Our own close() arrives as a plain event; only the window manager's is spontaneous.
        if (event->type() == QEvent::Close && event->spontaneous()) {
            event->ignore();
            return true;
        }
        if (event->type() == QEvent::WindowStateChange && window_->isMinimized()) {
            // Asked again from inside the window manager's own notice, the state would not stick.
            QMetaObject::invokeMethod(
                window_,
                [window = window_] {
                    if (!window->isVisible() || !window->isMinimized())
                        return;
                    window->showNormal();
                    window->raise();
                    window->activateWindow();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    QWidget* window_;
};

} // namespace

void HoldAgainstWindowManager(QWidget* window)
{
    new WindowHold(window);
}
