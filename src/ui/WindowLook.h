#pragma once

#include "base/Look.h"

#include <QColor>
#include <QWidget>

class QPushButton;

// The look the windows share: painted backgrounds, panels and boxes, the text button,
// the Verdana of every window and the Italian formats they set.

// A filled rectangle: a vertical gradient (or a plain colour when both are equal),
// with an optional border. Used for backgrounds, panels and boxes.
class GradientWidget : public QWidget
{
    Q_OBJECT
public:
    GradientWidget(const QString& objectName, const QColor& top, const QColor& bottom, QWidget* parent);

    void setColors(const QColor& top, const QColor& bottom);
    void setBorder(const QColor& color, int width = 1);
    void setHorizontal(bool horizontal);

Q_SIGNALS:
    // The mouse moved over the widget itself (not over a child).
    void hovered();
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QColor top_;
    QColor bottom_;
    QColor border_;
    int borderWidth_ = 0;
    bool horizontal_ = false;
};

// The yellow rectangle behind a field of the search and password windows, shown while
// the field has the focus: a yellow fill and a border that fades from yellow to white.
class FocusRectangle : public QWidget
{
    Q_OBJECT
public:
    FocusRectangle(const QString& objectName, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Applies the short date format and decimal separator the windows set on creation.
void ApplyItalianFormats();

// Every window writes in the look's Verdana.
using Look::Verdana;
using Look::VerdanaPixels;

// A push button with its text in Verdana 12 pixels, the hand cursor, and its text as the
// name screen readers announce.
QPushButton* TextButton(const QString& name, const QString& text, QWidget* parent, const QRect& geometry);
