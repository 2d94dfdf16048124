/*
 * Paints its picture stretched over the whole widget, loading the SVG or image again on each
 * paint.
 */
#include "ui/SvgPicture.h"

#include <QPainter>
#include <QSvgRenderer>

SvgPicture::SvgPicture(const QString& objectName, const QString& picture, QWidget* parent)
    : QWidget(parent)
    , picture_(picture)
{
    setObjectName(objectName);
    // Clicks pass through to the widget underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SvgPicture::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (picture_.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
        QSvgRenderer renderer(picture_);
        renderer.render(&painter, QRectF(rect()));
    } else {
        // A bitmap is stretched to the widget's rectangle as well.
        painter.drawImage(rect(), QImage(picture_));
    }
}
