#pragma once

#include <QColor>
#include <QSize>

class QWidget;

// Where windows sit: maximised over the screen, centred on another window, or holding a
// panel centred in them.

// Gives a maximised window a gradient background and a fixed-size panel that stays
// centred in it; returns the panel, on which the window places its controls.
QWidget* MakeCentredPanel(QWidget* window, const QSize& panelSize, const QColor& top, const QColor& bottom);

// Marks a window maximised and gives it the screen's available area beforehand, so it
// fills the screen even on a desktop without a window manager to maximise it.
void MakeMaximised(QWidget* window);

// Moves `window` so that its frame is centred on `over`'s window, or on the screen's
// available area when `over` is null.
void CentreWindow(QWidget& window, const QWidget* over);
