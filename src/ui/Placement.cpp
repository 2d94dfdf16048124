/*
 * Places windows. CentreWindow moves a window's frame onto the centre of another window or of the
 * screen. MakeMaximised sizes a window and flags it maximised. MakeCentredPanel adds a gradient
 * background and a panel; CentreKeeper, an event filter owned by the window, refits them on every
 * resize and show.
 */
#include "ui/Placement.h"

#include "ui/WindowLook.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>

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
        window->installEventFilter(this);
        place(window->size());
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
            place(static_cast<QWidget*>(watched)->size());
        // Returns false so the window still handles its own resize and show events.
        return false;
    }

private:
    void place(const QSize& size)
    {
        background_->setGeometry(QRect(QPoint(0, 0), size));
        // In a 1024×768 window, an 800×600 panel sits at (112, 84).
        panel_->move((size.width() - panel_->width()) / 2, (size.height() - panel_->height()) / 2);
    }

    QWidget* background_;
    QWidget* panel_;
};

} // namespace

void CentreWindow(QWidget& window, const QWidget* over)
{
    QRect area;
    if (over)
        area = over->window()->frameGeometry();
    else if (const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    // No usable area, such as when there is no screen, leaves the window where it is.
    if (area.isEmpty())
        return;
    QRect frame = window.frameGeometry();
    frame.moveCenter(area.center());
    window.move(frame.topLeft());
}

QWidget* MakeCentredPanel(QWidget* window, const QSize& panelSize, const QColor& top, const QColor& bottom)
{
    auto* background = new GradientWidget(QStringLiteral("background"), top, bottom, window);
    // Lowered so the panel and the window's other children are drawn above it.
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
    window->setWindowState(window->windowState() | Qt::WindowMaximized);
}
