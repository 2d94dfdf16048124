/*
 * Paints the shared backgrounds, panels and focus boxes and builds the common text button.
 * GradientWidget keeps its colours, border and direction in fields; each setter stores the new
 * value and calls update(), so the next paintEvent draws the new look. Its mouse handlers pass the
 * event to QWidget first and then emit hovered or clicked. FocusRectangle draws a fixed yellow box
 * and lets mouse events pass through, and ApplyItalianFormats changes the process-wide default
 * locale.
 */
#include "ui/WindowLook.h"

#include <QLinearGradient>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

// --- GradientWidget

GradientWidget::GradientWidget(const QString& objectName, const QColor& top, const QColor& bottom, QWidget* parent)
    : QWidget(parent)
    , top_(top)
    , bottom_(bottom)
{
    setObjectName(objectName);
    // Without mouse tracking, mouseMoveEvent, and so hovered, would arrive only while a button is
    // held.
    setMouseTracking(true);
}

void GradientWidget::setColors(const QColor& top, const QColor& bottom)
{
    top_ = top;
    bottom_ = bottom;
    update();
}

void GradientWidget::setBorder(const QColor& color, int width)
{
    border_ = color;
    borderWidth_ = width;
    update();
}

void GradientWidget::setHorizontal(bool horizontal)
{
    horizontal_ = horizontal;
    update();
}

void GradientWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Equal colours skip the gradient and take a plain fill.
    if (top_ == bottom_) {
        painter.fillRect(rect(), top_);
    } else {
        // The gradient runs from the top-left corner to (width, 0) when horizontal, or to (0,
        // height) otherwise.
        QLinearGradient gradient(0, 0, horizontal_ ? width() : 0, horizontal_ ? 0 : height());
        gradient.setColorAt(0, top_);
        gradient.setColorAt(1, bottom_);
        painter.fillRect(rect(), gradient);
    }
    if (borderWidth_ > 0) {
        QPen pen(border_, borderWidth_);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // A pen is stroked centred on its path, so insetting by half the width keeps the whole
        // border inside the widget; with width 2 the rectangle is inset by 1 on each side.
        const qreal half = borderWidth_ / 2.0;
        painter.drawRect(QRectF(rect()).adjusted(half, half, -half, -half));
    }
}

void GradientWidget::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    Q_EMIT hovered();
}

void GradientWidget::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    // Only a left-button release emits clicked; other buttons only reach the base handler.
    if (event->button() == Qt::LeftButton)
        Q_EMIT clicked();
}

FocusRectangle::FocusRectangle(const QString& objectName, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(objectName);
    // Mouse events pass through to the field underneath, so the rectangle never takes a click
    // meant for it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void FocusRectangle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient stroke(0, 0, 0, height());
    stroke.setColorAt(0, Qt::yellow);
    stroke.setColorAt(1, Qt::white);
    painter.setPen(QPen(QBrush(stroke), 1));
    painter.setBrush(Qt::yellow);
    // The half-pixel inset puts the 1-pixel stroke on pixel centres, so it stays sharp and inside
    // the widget.
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

void ApplyItalianFormats()
{
    // Only QLocale objects created after this call, default-constructed, pick up the Italian
    // formats.
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
}

QPushButton* TextButton(const QString& name, const QString& text, QWidget* parent, const QRect& geometry)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setFont(VerdanaPixels(12));
    button->setCursor(Qt::PointingHandCursor);
    button->setAccessibleName(text);
    button->setGeometry(geometry);
    return button;
}
