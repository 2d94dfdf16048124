#include "editor/WebCam.h"

#include "editor/Vini.h"
#include "ui/AppContext.h"

#include <QLabel>

// Placeholder until this window lands.
TfrmWebCam::TfrmWebCam(AppContext& context, TfrmVini& vini)
    : QDialog(&vini)
    , context_(context)
    , vini_(vini)
{
    setObjectName(QStringLiteral("frmWebCam"));
    setWindowTitle(QStringLiteral(" Cattura foto con webcam"));
    lblMemory = new QLabel(this);
    lblMemory->setObjectName(QStringLiteral("lblMemory"));
    lblMemory->hide();
}
