#pragma once

#include "editor/CardSheet.h"
#include "ui/AppContext.h"

#include <QLabel>

// A dialog of the card window, made afresh for each use, shown modally and gone when it
// closes. Dialogs that hand a result back are told the card window is their caller.
template <typename Dialog> void OpenCardDialog(AppContext& context, CardSheet& sheet, bool tellCaller)
{
    Dialog dialog(context, sheet);
    if (tellCaller)
        dialog.lblMemory->setText(QStringLiteral("vini"));
    context.execDialog(dialog);
}
