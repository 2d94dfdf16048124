/*
 * Sets up the fixed, modal dialog window and keeps its size and place. setOuterSize first uses the
 * outer size as the client size. takePlace then subtracts the frame margins and recentres the
 * dialog; it runs on every show and on each expose of the native window, which an event filter
 * reports once it is installed.
 */
#include "ui/FixedDialog.h"

#include "ui/Widgets.h"
#include "ui/WindowHold.h"

#include <QEvent>
#include <QKeyEvent>
#include <QWindow>

FixedDialog::FixedDialog(QWidget* owner)
    : QDialog(owner)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);
    HoldAgainstWindowManager(this);
}

void FixedDialog::setOuterSize(const QSize& outer)
{
    outer_ = outer;
    setFixedSize(outer);
}

void FixedDialog::keyPressEvent(QKeyEvent* event)
{
    // Accepted and dropped here, so QDialog never turns Escape into reject().
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void FixedDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!watching_ && windowHandle()) {
        windowHandle()->installEventFilter(this);
        watching_ = true;
    }
    takePlace();
}

bool FixedDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Exposed means mapped, and by then the window manager has put its frame around it.
    if (watched == windowHandle() && event->type() == QEvent::Expose && windowHandle()->isExposed())
        takePlace();
    return QDialog::eventFilter(watched, event);
}

void FixedDialog::takePlace()
{
    if (outer_.isValid()) {
        const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
        // With an outer size of 400×300 and margins of 1, 24, 1 and 1, the client area is 398×275.
        const QSize client(outer_.width() - frame.left() - frame.right(),
                           outer_.height() - frame.top() - frame.bottom());
        if (size() != client)
            setFixedSize(client);
    }
    CentreWindow(*this, centre_ == Centre::OnOwner ? parentWidget() : nullptr);
}
