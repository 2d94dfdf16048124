/*
 * Draws a one-line underlined link text in its current colour and turns button presses into colour
 * changes and an activated signal. The text itself and every icon given to attachIcon share the
 * same handlers: pressed sets the held colour, released the rest colour, and clicked goes through
 * activate.
 */
#include "help/LinkLabel.h"

#include "base/Look.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

LinkLabel::LinkLabel(const QString& objectName, const QString& text, QWidget* parent)
    : QAbstractButton(parent)
    , color_(QColor::fromRgba(RestColor))
{
    setObjectName(objectName);
    setText(text);
    setAccessibleName(text);
    setCursor(Qt::PointingHandCursor);
    QFont linkFont = Look::Tahoma(14);
    linkFont.setUnderline(true);
    setFont(linkFont);
    connect(this, &QAbstractButton::pressed, this, [this] { setTextColor(HeldColor); });
    connect(this, &QAbstractButton::released, this, [this] { setTextColor(RestColor); });
    connect(this, &QAbstractButton::clicked, this, &LinkLabel::activate);
}

// The connections use this link as their context, so they end when the link is destroyed; the icon
// stays owned by its own parent.
void LinkLabel::attachIcon(QAbstractButton* icon)
{
    icon->setCursor(Qt::PointingHandCursor);
    connect(icon, &QAbstractButton::pressed, this, [this] { setTextColor(HeldColor); });
    connect(icon, &QAbstractButton::released, this, [this] { setTextColor(RestColor); });
    connect(icon, &QAbstractButton::clicked, this, &LinkLabel::activate);
}

QSize LinkLabel::sizeHint() const
{
    const QFontMetrics metrics(font());
    // The 4 px added to the text size are the 2 px inset on each side within which paintEvent
    // draws the text.
    return metrics.size(Qt::TextSingleLine, text()) + QSize(4, 4);
}

void LinkLabel::setTextColor(QRgb color)
{
    color_ = QColor::fromRgba(color);
    update();
}

void LinkLabel::activate()
{
    // The colour is reset before emitting, so the text is at rest whichever handle was clicked.
    setTextColor(RestColor);
    Q_EMIT activated();
}

void LinkLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(color_);
    painter.setFont(font());
    const QRect area = rect().adjusted(2, 2, -2, -2);
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = rect();
        // The focus frame takes the full rect, outside the inset text area.
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}
