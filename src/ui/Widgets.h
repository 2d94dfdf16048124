#pragma once

class QPushButton;

// Small widgets shared by the windows.

#include "base/Look.h"

#include <QAbstractButton>
#include <QColor>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QWidget>

class QLineEdit;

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

// Gives a maximised window a gradient background and a fixed-size panel that stays
// centred in it; returns the panel, on which the window places its controls.
QWidget* MakeCentredPanel(QWidget* window, const QSize& panelSize, const QColor& top, const QColor& bottom);

// Marks a window maximised and gives it the screen's available area beforehand, so it
// fills the screen even on a desktop without a window manager to maximise it.
void MakeMaximised(QWidget* window);

// Moves `window` so that its frame is centred on `over`'s window, or on the screen's
// available area when `over` is null.
void CentreWindow(QWidget& window, const QWidget* over);

// Ties a field to the label beside it: the label is its buddy, and the field's accessible
// name is the label's text, as a screen reader should announce it.
void LabelField(QLabel* label, QLineEdit* field);

// The alice-blue field that turns yellow while it has the focus, with a sky-blue border.
void ApplyFieldHighlight(QLineEdit* field);

// Shows `rectangle` exactly while `field` has the keyboard focus.
void BindFocusRectangle(QWidget* field, QWidget* rectangle);

// Enter in a field of `chain` moves the focus to the next one (the last goes to the
// first) and does nothing else. The Tab order follows the same chain.
void InstallEnterChain(const QList<QWidget*>& chain);

// Applies the short date format and decimal separator the windows set on creation.
void ApplyItalianFormats();

// Every window writes in the look's Verdana.
using Look::Verdana;
using Look::VerdanaPixels;

// Loads a picture resource (SVG or bitmap) at the given size.
QImage RenderPicture(const QString& resource, const QSize& size);

// A push button with its text in Verdana 12 pixels, the hand cursor, and its text as the
// name screen readers announce.
QPushButton* TextButton(const QString& name, const QString& text, QWidget* parent, const QRect& geometry);
