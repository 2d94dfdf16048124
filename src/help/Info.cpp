#include "help/Info.h"

#include "ui/AppContext.h"

#include <QDialog>

// Placeholders until the information and splash windows land.
void OpenInfo(AppContext& context, QWidget* owner)
{
    QDialog dialog(owner);
    dialog.setObjectName(QStringLiteral("frmInfo"));
    context.execDialog(dialog);
}

void OpenSplash(AppContext& context, QWidget* owner)
{
    QDialog dialog(owner);
    dialog.setObjectName(QStringLiteral("frmSplash"));
    context.execDialog(dialog);
}
