#pragma once

#include <QSize>

class QDialog;
class QWidget;

// Fixed single border and a title bar without buttons: the dialog is left only through
// its own buttons.
void MakeFixedDialog(QDialog& dialog);

// Gives the dialog the outer size `outer` (frame included, as far as the platform tells it).
void SetOuterSize(QDialog& dialog, const QSize& outer);

// Centres the dialog on `over`'s window, or on the screen when `over` is null.
void CentreDialog(QDialog& dialog, const QWidget* over);
