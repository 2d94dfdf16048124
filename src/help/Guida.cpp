#include "help/Guida.h"

#include "ui/AppContext.h"

#include <QLabel>

// Placeholder until the help window lands.
TfrmGuida::TfrmGuida(AppContext& context, QWidget* owner)
    : QDialog(owner)
    , context_(context)
{
    setObjectName(QStringLiteral("frmGuida"));
    setWindowTitle(QStringLiteral(" Guida all'utilizzo del software"));
    lblTitolo = new QLabel(this);
    lblTitolo->setObjectName(QStringLiteral("lblTitolo"));
}

void OpenHelp(AppContext& context, QWidget* owner, HelpTopic)
{
    TfrmGuida dialog(context, owner);
    context.execDialog(dialog);
}
