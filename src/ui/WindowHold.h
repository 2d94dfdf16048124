#pragma once

class QWidget;

// A window without title-bar buttons is left only through its own buttons. Some X11 window
// managers (openbox among them) draw close and minimise on every titled window whatever
// the window asks for, so a held window also stands up to them: a close request from the
// window manager leaves it open (the window's own close, accept and reject still work), and
// a minimised window comes straight back, since a minimised modal dialog would take its
// owner along and leave nothing on screen to click.
void HoldAgainstWindowManager(QWidget* window);
