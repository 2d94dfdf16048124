/*
 * Builds the preview dialog around a QPrintPreviewWidget, which draws through the caller's paint
 * function on the caller's printer. The toolbar actions print, zoom, switch to full screen and
 * close. Printing runs the print dialog on the same printer; when the dialog is accepted, it calls
 * the paint function once more and closes the preview as accepted.
 */
#include "ui/PrintPreview.h"

#include <QAction>
#include <QIcon>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

PrintPreviewDialog::PrintPreviewDialog(QPrinter& printer, std::function<void(QPrinter*)> paint, QWidget* parent)
    : QDialog(parent)
    , printer_(printer)
    , paint_(std::move(paint))
{
    setObjectName(QStringLiteral("frmAnteprima"));
    setWindowTitle(QStringLiteral(" Anteprima di stampa"));
    resize(900, 1000);

    auto* toolbar = new QToolBar(this);
    toolbar->setObjectName(QStringLiteral("barAnteprima"));
    toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The preview holds the caller's printer by reference, so the printer must outlive the dialog.
    view_ = new QPrintPreviewWidget(&printer_, this);
    view_->setObjectName(QStringLiteral("vistaAnteprima"));
    connect(view_, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* p) { paint_(p); });

    // Adds one toolbar action with its object name and connects its trigger to the given callable.
    auto add = [&](const QString& name, const QString& text, const QIcon& icon, auto slot) {
        QAction* action = toolbar->addAction(icon, text);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    add(QStringLiteral("actStampa"), QStringLiteral("Stampa"),
        QIcon::fromTheme(QStringLiteral("document-print"), QIcon(QStringLiteral(":/output/stampante.svg"))),
        [this] { print(); });
    add(QStringLiteral("actZoomPiu"), QStringLiteral("Ingrandisci"), style()->standardIcon(QStyle::SP_ArrowUp),
        [this] { view_->zoomIn(); });
    add(QStringLiteral("actZoomMeno"), QStringLiteral("Riduci"), style()->standardIcon(QStyle::SP_ArrowDown),
        [this] { view_->zoomOut(); });
    add(QStringLiteral("actSchermoIntero"), QStringLiteral("Schermo intero"),
        style()->standardIcon(QStyle::SP_TitleBarMaxButton), [this] { toggleFullScreen(); });
    add(QStringLiteral("actChiudi"), QStringLiteral("Chiudi"), style()->standardIcon(QStyle::SP_DialogCloseButton),
        [this] { reject(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolbar);
    layout->addWidget(view_, 1);

    view_->setZoomMode(QPrintPreviewWidget::CustomZoom);
    // A fixed factor of 1.0 starts the preview at 100 %.
    view_->setZoomFactor(1.0);
}

void PrintPreviewDialog::print()
{
    QPrintDialog dialog(&printer_, this);
    // Cancelling the print dialog leaves the preview open.
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The page is painted again with the settings the dialog left on the printer.
    paint_(&printer_);
    accept();
}

void PrintPreviewDialog::toggleFullScreen()
{
    if (isFullScreen())
        showNormal();
    else
        showFullScreen();
}
