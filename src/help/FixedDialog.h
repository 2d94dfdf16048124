#pragma once

#include <QDialog>
#include <QSize>

class QKeyEvent;
class QWidget;

// Fixed single border and a title bar without buttons: the dialog is left only through
// its own buttons.
void MakeFixedDialog(QDialog& dialog);

// Gives the dialog the outer size `outer` (frame included, as far as the platform tells it).
void SetOuterSize(QDialog& dialog, const QSize& outer);

// Centres the dialog on `over`'s window, or on the screen when `over` is null.
void CentreDialog(QDialog& dialog, const QWidget* over);

// A dialog with a fixed border and no title-bar buttons, which Escape does not close:
// it is left through its own "Chiudi" only.
class FixedDialog : public QDialog
{
    Q_OBJECT
public:
    explicit FixedDialog(QWidget* owner);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
