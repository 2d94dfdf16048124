#include "output/AnteprimaVini.h"

#include "editor/Vini.h"
#include "ui/AppContext.h"

#include <QLabel>

// Placeholder until this window lands.
TfrmAnteprimaVini::TfrmAnteprimaVini(AppContext& context, TfrmVini& vini)
    : QDialog(&vini)
    , context_(context)
    , vini_(vini)
{
    setObjectName(QStringLiteral("frmAnteprimaVini"));
    setWindowTitle(QStringLiteral(" Anteprima di stampa"));
    lblMemory = new QLabel(this);
    lblMemory->setObjectName(QStringLiteral("lblMemory"));
    lblMemory->hide();
}
