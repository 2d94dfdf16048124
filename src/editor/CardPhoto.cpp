/*
 * Keeps a photo in up to three forms (encoded bytes, full image, and an image scaled for display)
 * together with the full pixel size. setEncoded decodes straight to the display size and keeps the
 * bytes; image() decodes the full picture from them on demand; setImage drops the bytes. Resizing
 * recomputes the shown image, and paintEvent draws it centred in imageRect.
 */
#include "editor/CardPhoto.h"

#include "storage/PictureFiles.h"

#include <QMouseEvent>
#include <QPainter>

CardPhoto::CardPhoto(const QString& objectName, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(objectName);
    setMouseTracking(true);
}

QSize CardPhoto::displaySize(const QSize& full) const
{
    // Never enlarges: 300x200 in a 400x300 widget stays 300x200, while 800x600 in a 400x400 widget
    // becomes 400x300.
    if (full.width() <= width() && full.height() <= height())
        return full;
    // expandedTo keeps each side at least one pixel for very thin pictures.
    return full.scaled(size(), Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

QImage CardPhoto::image() const
{
    if (full_.isNull() && !encoded_.isEmpty()) {
        const Result<QImage> decoded = ReadUprightPicture(encoded_);
        // If the full decode fails, the shown image stands in for the full one.
        full_ = decoded ? decoded.value() : shown_;
    }
    return full_;
}

void CardPhoto::setImage(const QImage& image)
{
    full_ = image;
    encoded_.clear();
    fullSize_ = image.size();
    rescale();
}

bool CardPhoto::setEncoded(const QByteArray& bytes)
{
    // Sizes are upright: a phone's photo stored on its side is shown the way it was taken.
    const QSize full = UprightPictureSize(bytes);
    if (!full.isValid())
        return false;
    const QSize shown = displaySize(full);
    const Result<QImage> decoded = ReadUprightPicture(bytes, shown);
    if (!decoded)
        return false;
    encoded_ = bytes;
    // The full image is kept only when no reduction happened; otherwise it stays null until
    // image() decodes it.
    full_ = shown == full ? decoded.value() : QImage();
    fullSize_ = full;
    shown_ = decoded.value();
    update();
    return true;
}

void CardPhoto::rescale()
{
    // With full_ null this scales the old shown image, which may be smaller than the new display
    // size.
    const QImage& source = full_.isNull() ? shown_ : full_;
    if (source.isNull() || width() <= 0 || height() <= 0) {
        shown_ = source;
    } else {
        const QSize shown = displaySize(fullSize_);
        shown_ = shown == source.size() ? source : source.scaled(shown, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    update();
}

QRect CardPhoto::imageRect() const
{
    if (shown_.isNull())
        return {};
    const QSize size = displaySize(fullSize_);
    return QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

void CardPhoto::paintEvent(QPaintEvent*)
{
    if (shown_.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(imageRect(), shown_);
}

void CardPhoto::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    Q_EMIT hovered();
}

void CardPhoto::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (full_.isNull() && !encoded_.isEmpty())
        setEncoded(QByteArray(encoded_));
    else
        rescale();
}
