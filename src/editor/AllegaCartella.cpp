#include "editor/AllegaCartella.h"

#include "editor/Vini.h"
#include "ui/AppContext.h"

#include <QLabel>

// Placeholder until this window lands.
TfrmAllegaCartella::TfrmAllegaCartella(AppContext& context, TfrmVini& vini)
    : QDialog(&vini)
    , context_(context)
    , vini_(vini)
{
    setObjectName(QStringLiteral("frmAllegaCartella"));
    setWindowTitle(QStringLiteral(" Allega file"));
    lblMemory = new QLabel(this);
    lblMemory->setObjectName(QStringLiteral("lblMemory"));
    lblMemory->hide();
}
