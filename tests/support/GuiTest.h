#pragma once

#include <QObject>
#include <QString>

class QWidget;

// The fixture every window test derives from. After each test function a question, message
// box, file dialog or dialog that nobody scripted (recorded by any TestContext alive or gone
// meanwhile) fails the test, and so does a modal window left open. A test class with its
// own cleanup() calls GuiTest::cleanup() at its end.
class GuiTest : public QObject
{
    Q_OBJECT
protected Q_SLOTS:
    void cleanup();
};

// Types `text` key by key, letters beyond ASCII included, as a keyboard would.
void TypeText(QWidget* widget, const QString& text);
