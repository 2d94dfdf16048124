/*
 * Gathers the program's small widgets and helpers: picture rendering with the picture button and
 * box, the gradient background, the centred panel, window placement and the focus helpers.
 * FocusRectangleBinder shows a rectangle while its field has focus. EnterChain moves focus along a
 * list of widgets on Enter. Each of these helpers is an event filter parented to a widget it
 * watches, so it goes with that widget.
 */
#include "ui/Widgets.h"

#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLinearGradient>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSvgRenderer>

QImage RenderPicture(const QString& resource, const QSize& size)
{
    if (resource.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
        QSvgRenderer renderer(resource);
        // Without a valid renderer or a size to draw at, no image is made.
        if (!renderer.isValid() || size.isEmpty())
            return {};
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.render(&painter);
        return image;
    }
    QImage image(resource);
    if (image.isNull() || size.isEmpty())
        return image;
    // The bitmap is stretched to the exact size; its proportions are not kept.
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
    // No tooltip; the hint travels through hintShown.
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
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    // Rendered again only when the pixel size or the picture changes, as after a resize or
    // setPicture.
    if (cache_.size() != pixels || cacheKey_ != picture_) {
        cache_ = QPixmap::fromImage(RenderPicture(picture_, pixels));
        // The ratio makes the pixmap cover the button in logical pixels when it is drawn at 0, 0.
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
    // Reduced when it does not fit or when scaleToFit_ is set: a 300×900 image in a 600×300 box
    // becomes 100×300 at (250, 0).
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
    // Only a left-button release inside the box is a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}

// --- GradientWidget

GradientWidget::GradientWidget(const QString& objectName, const QColor& top, const QColor& bottom, QWidget* parent)
    : QWidget(parent)
    , top_(top)
    , bottom_(bottom)
{
    setObjectName(objectName);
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
    // Equal colours give a plain fill, with no gradient set up.
    if (top_ == bottom_) {
        painter.fillRect(rect(), top_);
    } else {
        // The gradient runs from top to bottom, or from left to right when horizontal_ is set.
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
        // The pen is centred on the path, so the rectangle is inset by half its width: a 2-pixel
        // border is drawn 1 pixel in and stays inside the widget.
        const qreal half = borderWidth_ / 2.0;
        painter.drawRect(QRectF(rect()).adjusted(half, half, -half, -half));
    }
}

void GradientWidget::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    // With mouse tracking on, hovered is emitted on every move, whether or not a button is
    // pressed.
    Q_EMIT hovered();
}

void GradientWidget::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        Q_EMIT clicked();
}

// --- Centred panel

namespace
{

class CentreKeeper : public QObject
{
public:
    CentreKeeper(QWidget* window, QWidget* background, QWidget* panel)
        : QObject(window)
        , background_(background)
        , panel_(panel)
    {
        // Placed at once, then again on each resize or show of the window.
        window->installEventFilter(this);
        place(window->size());
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
            place(static_cast<QWidget*>(watched)->size());
        return false;
    }

private:
    void place(const QSize& size)
    {
        background_->setGeometry(QRect(QPoint(0, 0), size));
        // Integer halves: a 1000×700 window places an 801×600 panel at (99, 50).
        panel_->move((size.width() - panel_->width()) / 2, (size.height() - panel_->height()) / 2);
    }

    QWidget* background_;
    QWidget* panel_;
};

class FocusRectangleBinder : public QObject
{
public:
    FocusRectangleBinder(QWidget* field, QWidget* rectangle)
        : QObject(field)
        , rectangle_(rectangle)
    {
        field->installEventFilter(this);
        // The rectangle starts out matching the field's current focus.
        rectangle->setVisible(field->hasFocus());
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (rectangle_ && event->type() == QEvent::FocusIn)
            rectangle_->show();
        else if (rectangle_ && event->type() == QEvent::FocusOut)
            rectangle_->hide();
        return false;
    }

private:
    // Guarded, so a rectangle deleted before its field is simply left alone.
    QPointer<QWidget> rectangle_;
};

class EnterChain : public QObject
{
public:
    // Parented to the first widget, so the chain lives as long as that widget does;
    // InstallEnterChain never passes an empty list.
    explicit EnterChain(const QList<QWidget*>& chain)
        : QObject(chain.isEmpty() ? nullptr : chain.first())
        , chain_(chain.begin(), chain.end())
    {
        for (QWidget* w : chain)
            w->installEventFilter(this);
        // Tab follows the same order as Enter, but without the wrap from last to first.
        for (qsizetype i = 0; i + 1 < chain.size(); ++i)
            QWidget::setTabOrder(chain[i], chain[i + 1]);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        for (qsizetype i = 0; i < chain_.size(); ++i) {
            if (chain_[i] == watched) {
                // The chain wraps: with three widgets, Enter in the third moves focus to the
                // first.
                QWidget* next = chain_[(i + 1) % chain_.size()];
                if (next)
                    next->setFocus(Qt::TabFocusReason);
                // The key is consumed even when the next widget is gone, so Enter then does
                // nothing.
                return true;
            }
        }
        return false;
    }

private:
    QList<QPointer<QWidget>> chain_;
};

} // namespace

FocusRectangle::FocusRectangle(const QString& objectName, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(objectName);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void FocusRectangle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient stroke(0, 0, 0, height());
    stroke.setColorAt(0, Qt::yellow);
    stroke.setColorAt(1, Qt::white);
    // A 1-pixel outline fading from yellow to white, over a yellow fill.
    painter.setPen(QPen(QBrush(stroke), 1));
    painter.setBrush(Qt::yellow);
    // Inset by half a pixel so the 1-pixel line falls on whole pixels inside the widget.
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

void LabelField(QLabel* label, QLineEdit* field)
{
    label->setBuddy(field);
    // The accessible name is the label's text as it is now; a later change to the label does not
    // reach it.
    field->setAccessibleName(label->text());
}

void CentreWindow(QWidget& window, const QWidget* over)
{
    QRect area;
    if (over)
        area = over->window()->frameGeometry();
    else if (const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isEmpty())
        return;
    // Centred by its frame, so the title bar counts in the centring.
    QRect frame = window.frameGeometry();
    frame.moveCenter(area.center());
    window.move(frame.topLeft());
}

QWidget* MakeCentredPanel(QWidget* window, const QSize& panelSize, const QColor& top, const QColor& bottom)
{
    auto* background = new GradientWidget(QStringLiteral("background"), top, bottom, window);
    // Lowered below the window's other children, the panel included.
    background->lower();
    auto* panel = new QWidget(window);
    panel->setObjectName(QStringLiteral("panel"));
    panel->setFixedSize(panelSize);
    panel->setMouseTracking(true);
    new CentreKeeper(window, background, panel);
    return panel;
}

void MakeMaximised(QWidget* window)
{
    if (QScreen* screen = window->screen())
        window->setGeometry(screen->availableGeometry());
    // The maximised flag is added to the existing state rather than replacing it.
    window->setWindowState(window->windowState() | Qt::WindowMaximized);
}

void ApplyFieldHighlight(QLineEdit* field)
{
    // Replaces any style sheet the field had with one that sets a colour at rest and another while
    // focused.
    field->setStyleSheet(QStringLiteral("QLineEdit { background-color: #F0F8FF; border: 1px solid #87CEEB; }"
                                        "QLineEdit:focus { background-color: #FFFF00; }"));
}

void BindFocusRectangle(QWidget* field, QWidget* rectangle)
{
    // The binder is owned by the field and goes with it.
    new FocusRectangleBinder(field, rectangle);
}

void InstallEnterChain(const QList<QWidget*>& chain)
{
    // An empty list installs nothing.
    if (!chain.isEmpty())
        new EnterChain(chain);
}

void ApplyItalianFormats()
{
    // Sets the default locale, which any QLocale built afterwards without arguments takes.
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
}

QPushButton* TextButton(const QString& name, const QString& text, QWidget* parent, const QRect& geometry)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setFont(VerdanaPixels(12));
    button->setCursor(Qt::PointingHandCursor);
    // The button's text doubles as its accessible name.
    button->setAccessibleName(text);
    button->setGeometry(geometry);
    return button;
}
