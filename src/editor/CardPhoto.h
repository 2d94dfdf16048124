#pragma once

#include <QByteArray>
#include <QImage>
#include <QWidget>

// The card's photo area. A photo is shown centred, at its own size when it fits and
// otherwise reduced with its proportions kept; never enlarged.
//
// A photo given as encoded bytes is decoded only at the size shown, which is what keeps
// browsing fast with camera-sized pictures; the full picture is decoded from the kept
// bytes the first time someone asks for it (zoom, copy, print, storing the card).
class CardPhoto : public QWidget
{
    Q_OBJECT
public:
    CardPhoto(const QString& objectName, QWidget* parent);

    // The full picture at its own pixel size.
    QImage image() const;
    void setImage(const QImage& image);
    // Shows an encoded picture (JPEG, BMP, ...). False, with nothing changed, when the
    // bytes are not a readable picture.
    bool setEncoded(const QByteArray& bytes);

    // Pixel size of the full picture.
    QSize imageSize() const { return fullSize_; }
    // What is painted, already at its display size.
    const QImage& shownImage() const { return shown_; }
    // Where the picture is drawn, in widget coordinates.
    QRect imageRect() const;

Q_SIGNALS:
    void hovered();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QSize displaySize(const QSize& full) const;
    void rescale();

    mutable QImage full_; // null while only the bytes are kept
    QByteArray encoded_;
    QSize fullSize_;
    QImage shown_;
};
