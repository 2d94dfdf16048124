/*
 * Shows the card photo maximised in a centred panel, scaling it down once per fit only when it
 * exceeds the available area. The constructor fits it to the owner's screen and showEvent refits
 * it to the screen the dialog actually opens on; a left click on the panel or on the picture
 * accepts the dialog.
 */
#include "editor/Zoom.h"

#include "editor/CardSheet.h"
#include "ui/AppContext.h"
#include "ui/Widgets.h"

#include <QLabel>
#include <QMouseEvent>
#include <QScreen>

TfrmZoom::TfrmZoom(AppContext&, CardSheet& sheet)
    : QDialog(sheet.dialogOwner())
    , photo_(sheet.photo())
{
    setObjectName(QStringLiteral("frmZoom"));
    setWindowTitle(QStringLiteral(" Fai clic sulla foto per chiudere questa finestra"));
    MakeMaximised(this);
    ApplyItalianFormats();

    panZoom = MakeCentredPanel(this, QSize(1, 1), Look::SteelBlue, Qt::white);
    panZoom->installEventFilter(this);
    imgFoto = new PictureBox(QStringLiteral("imgFoto"), panZoom);
    connect(imgFoto, &PictureBox::clicked, this, &QDialog::accept);
    if (QScreen* screen = sheet.dialogOwner()->screen())
        fitToScreen(screen->size());
}

void TfrmZoom::fitToScreen(const QSize& screenSize)
{
    // Leaves 60 pixels across and 90 down, never below 1: a 1920×1080 screen gives a 1860×990
    // area.
    const QSize area(std::max(1, screenSize.width() - 60), std::max(1, screenSize.height() - 90));
    panZoom->setFixedSize(area);
    panZoom->move((width() - area.width()) / 2, (height() - area.height()) / 2);
    imgFoto->setGeometry(QRect(QPoint(0, 0), area));
    // Reduced once here rather than on every paint; never enlarged.
    if (photo_.width() > area.width() || photo_.height() > area.height())
        imgFoto->setImage(photo_.scaled(area, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
        imgFoto->setImage(photo_);
}

void TfrmZoom::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Refits once the dialog is shown, because it may open on a different screen from its owner.
    if (QScreen* screen = this->screen())
        fitToScreen(screen->size());
}

// Catches left-button releases on the panel around the picture, so a click beside the photo closes
// the dialog too; the event is still passed on.
bool TfrmZoom::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == panZoom && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        accept();
    return QDialog::eventFilter(watched, event);
}
