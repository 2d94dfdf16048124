#pragma once

#include <QAbstractButton>
#include <QImage>
#include <QPixmap>
#include <QWidget>

// Pictures in the windows: a picture resource rendered at a size, a button drawn as a
// picture, a box that shows one image.

// Loads a picture resource (SVG or bitmap) at the given size.
QImage RenderPicture(const QString& resource, const QSize& size);

// A flat button that draws a picture (an SVG or bitmap resource) scaled to its size,
// with the hand cursor. Its hint is its accessible description and is announced with
// hintShown() when the mouse enters it, for the window's status bar.
class PictureButton : public QAbstractButton
{
    Q_OBJECT
public:
    PictureButton(const QString& objectName, const QString& picture, const QString& accessibleName, const QString& hint,
                  QWidget* parent);

    void setPicture(const QString& picture);
    QString picture() const { return picture_; }
    QString hint() const { return hint_; }
    QSize sizeHint() const override;

Q_SIGNALS:
    void hintShown(const QString& hint);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;

private:
    QString picture_;
    QString hint_;
    QPixmap cache_;
    QString cacheKey_;
};

// Shows one image centred: at its own size when it fits, otherwise reduced with its
// proportions kept; never enlarged. Emits clicked() on a mouse click.
class PictureBox : public QWidget
{
    Q_OBJECT
public:
    PictureBox(const QString& objectName, QWidget* parent);

    const QImage& image() const { return image_; }
    void setImage(const QImage& image);
    // The rectangle the image is drawn into, in widget coordinates.
    QRect imageRect() const;
    // When set, the image is always scaled to fill the box with its proportions kept.
    void setScaleToFit(bool on);

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage image_;
    bool scaleToFit_ = false;
};
