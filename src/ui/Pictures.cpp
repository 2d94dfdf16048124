/*
 * Renders picture resources and draws them in two widgets. RenderPicture draws an SVG at the exact
 * size and stretches a bitmap to it. PictureButton caches the result in a pixmap, per picture and
 * pixel size. PictureBox computes the rectangle its image is drawn into and reports clicks
 * released inside it.
 */
#include "ui/Pictures.h"

#include <QMouseEvent>
#include <QPainter>
#include <QSvgRenderer>

QImage RenderPicture(const QString& resource, const QSize& size)
{
    if (resource.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
        QSvgRenderer renderer(resource);
        // An SVG that does not load, or an empty size, gives a null image.
        if (!renderer.isValid() || size.isEmpty())
            return {};
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.render(&painter);
        return image;
    }
    QImage image(resource);
    // With an empty size, a bitmap comes back at its own size.
    if (image.isNull() || size.isEmpty())
        return image;
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// --- PictureButton

PictureButton::PictureButton(const QString& objectName, const QString& picture, const QString& accessibleName,
                             const QString& hint, QWidget* parent)
    : QAbstractButton(parent)
    , picture_(picture)
    , hint_(hint)
{
    setObjectName(objectName);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(accessibleName);
    setAccessibleDescription(hint);
    // The hint is shown through hintShown, not as a tooltip.
    setToolTip(QString());
}

void PictureButton::setPicture(const QString& picture)
{
    picture_ = picture;
    update();
}

QSize PictureButton::sizeHint() const
{
    return size();
}

void PictureButton::paintEvent(QPaintEvent*)
{
    // The picture is rendered once per size, not on every paint.
    const qreal ratio = devicePixelRatioF();
    // At a ratio of 1.5, a 32×32 button renders at 48×48 pixels and is drawn back at 32×32 through
    // the pixmap's ratio.
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (cache_.size() != pixels || cacheKey_ != picture_) {
        cache_ = QPixmap::fromImage(RenderPicture(picture_, pixels));
        cache_.setDevicePixelRatio(ratio);
        cacheKey_ = picture_;
    }
    QPainter painter(this);
    if (!cache_.isNull())
        painter.drawPixmap(0, 0, cache_);
    if (isDown())
        painter.fillRect(rect(), QColor(0, 0, 0, 40));
}

void PictureButton::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    Q_EMIT hintShown(hint_);
}

// --- PictureBox

PictureBox::PictureBox(const QString& objectName, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(objectName);
}

void PictureBox::setImage(const QImage& image)
{
    image_ = image;
    update();
}

void PictureBox::setScaleToFit(bool on)
{
    scaleToFit_ = on;
    update();
}

QRect PictureBox::imageRect() const
{
    if (image_.isNull())
        return {};
    QSize size = image_.size();
    // An 800×600 image in a 400×400 box becomes 400×300 at (0, 50). A 200×100 image stays as it
    // is, at (100, 150), unless scaleToFit_ is set.
    if (scaleToFit_ || size.width() > width() || size.height() > height())
        size = size.scaled(this->size(), Qt::KeepAspectRatio);
    return QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

void PictureBox::paintEvent(QPaintEvent*)
{
    if (image_.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(imageRect(), image_);
}

void PictureBox::mouseReleaseEvent(QMouseEvent* event)
{
    // A press that leaves the box before the release does not count.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}
