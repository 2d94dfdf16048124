#include "search/TrovaVini.h"

#include "editor/Vini.h"
#include "ui/AppContext.h"

#include <QLabel>

// Placeholder until this window lands.
TfrmTrovaVini::TfrmTrovaVini(AppContext& context, TfrmVini& vini)
    : QDialog(&vini)
    , context_(context)
    , vini_(vini)
{
    setObjectName(QStringLiteral("frmTrovaVini"));
    setWindowTitle(QStringLiteral(" Trova vini in catalogo"));
    lblMemory = new QLabel(this);
    lblMemory->setObjectName(QStringLiteral("lblMemory"));
    lblMemory->hide();
}
