/*
 * Helpers for fixed-size modal dialogs without title-bar buttons: setting flags, sizing by outer
 * frame and centring on an owner window or screen. FixedDialog applies the flags in its
 * constructor and swallows Escape, so only the dialog's own buttons close it.
 */
#include "help/FixedDialog.h"

#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QWindow>

void MakeFixedDialog(QDialog& dialog)
{
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::MSWindowsFixedSizeDialogHint);
    dialog.setModal(true);
}

void SetOuterSize(QDialog& dialog, const QSize& outer)
{
    // Before the native window exists there is no handle, so the margins count as zero and the
    // inner size equals `outer`.
    const QMargins frame = dialog.windowHandle() ? dialog.windowHandle()->frameMargins() : QMargins();
    dialog.setFixedSize(outer.width() - frame.left() - frame.right(), outer.height() - frame.top() - frame.bottom());
}

void CentreDialog(QDialog& dialog, const QWidget* over)
{
    QRect area;
    if (over)
        area = over->window()->frameGeometry();
    else if (const QScreen* screen = dialog.screen() ? dialog.screen() : QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    // An empty area (no owner frame yet, no screen) leaves the dialog where it is.
    if (area.isEmpty())
        return;
    QRect frame = dialog.frameGeometry();
    frame.moveCenter(area.center());
    dialog.move(frame.topLeft());
}

FixedDialog::FixedDialog(QWidget* owner)
    : QDialog(owner)
{
    MakeFixedDialog(*this);
}

void FixedDialog::keyPressEvent(QKeyEvent* event)
{
    // Escape is accepted and dropped instead of reaching QDialog, which would reject the dialog.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
