#include "editor/Slideshow_Vini.h"

#include "editor/Vini.h"
#include "ui/AppContext.h"

#include <QLabel>

// Placeholder until this window lands.
TfrmSlideshow_Vini::TfrmSlideshow_Vini(AppContext& context, TfrmVini& vini)
    : QDialog(&vini)
    , context_(context)
    , vini_(vini)
{
    setObjectName(QStringLiteral("frmSlideshow_Vini"));
    setWindowTitle(QStringLiteral(" Slide Show Enovarex"));
    lblMemory = new QLabel(this);
    lblMemory->setObjectName(QStringLiteral("lblMemory"));
    lblMemory->hide();
}
