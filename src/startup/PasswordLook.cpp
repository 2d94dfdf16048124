/*
 * Builds the shared parts of the two password windows. SetUpWindow fixes the window's size and
 * frame and lays a steel blue to white gradient beneath every other child. MakeField creates a
 * masked field together with its focus rectangle and hands the rectangle back through its out
 * parameter. MakeButton makes a button with a pointing cursor. Every widget is created with the
 * window as its Qt parent, which then owns it.
 */
#include "startup/PasswordLook.h"

#include "storage/WineRecord.h"
#include "ui/Widgets.h"
#include "ui/WindowHold.h"

#include <QLineEdit>
#include <QPalette>
#include <QPushButton>

namespace PasswordLook
{

void SetUpWindow(QWidget* window, const QString& title, int width, int height)
{
    window->setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint
                           | Qt::WindowTitleHint);
    HoldAgainstWindowManager(window);
    window->setWindowTitle(title);
    window->setFixedSize(width, height);
    auto* background = new GradientWidget(QStringLiteral("background"), Look::SteelBlue, Qt::white, window);
    background->setGeometry(0, 0, width, height);
    // lower() puts the background at the bottom of the sibling stack, so children created before
    // it still paint over it.
    background->lower();
}

QLineEdit* MakeField(QWidget* window, const QString& name, const QRect& geometry, FocusRectangle** rectangle,
                     const QString& rectangleName)
{
    // The rectangle is created before the field so it lies beneath it, six pixels wider on every
    // side: a field at (10, 10), 200 by 30, gets a rectangle at (4, 4), 212 by 42.
    auto* eff = new FocusRectangle(rectangleName, window);
    eff->setGeometry(geometry.adjusted(-6, -6, 6, 6));
    auto* field = new QLineEdit(window);
    field->setObjectName(name);
    field->setEchoMode(QLineEdit::Password);
    field->setGeometry(geometry);
    field->setFont(Verdana(14, true));
    // A palette rather than a style sheet: this window is the first thing painted.
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    field->setPalette(palette);
    // `rectangle` is written through without a check, so callers must pass a valid pointer.
    BindFocusRectangle(field, eff);
    *rectangle = eff;
    return field;
}

QPushButton* MakeButton(QWidget* window, const QString& name, const QString& text, const QRect& geometry)
{
    auto* button = new QPushButton(text, window);
    button->setObjectName(name);
    button->setGeometry(geometry);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(Verdana(10));
    return button;
}

bool IsBlank(const QString& text)
{
    // Text made only of blanks counts as blank, like the empty text.
    return TrimBlanks(text).isEmpty();
}

} // namespace PasswordLook
