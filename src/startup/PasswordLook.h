#pragma once

#include <QRect>
#include <QString>

class FocusRectangle;
class QLineEdit;
class QPushButton;
class QWidget;

// Shared look of the two password windows.
namespace PasswordLook
{

// Fixed size, centred on the screen, a title bar without buttons (held against the buttons
// some window managers draw anyway), steel blue to white.
void SetUpWindow(QWidget* window, const QString& title, int width, int height);
// A masked Verdana 14 bold field with its yellow focus rectangle behind it; LabelField names it.
QLineEdit* MakeField(QWidget* window, const QString& name, const QRect& geometry, FocusRectangle** rectangle,
                     const QString& rectangleName);
QPushButton* MakeButton(QWidget* window, const QString& name, const QString& text, const QRect& geometry);
bool IsBlank(const QString& text);

} // namespace PasswordLook
