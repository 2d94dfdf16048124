#include "app/CardCommands.h"

#include "editor/Vini.h"
#include "label/LabelCommand.h"
#include "output/AnteprimaVini.h"
#include "output/ExpVini.h"
#include "output/StampaVini.h"
#include "search/TrovaVini.h"
#include "ui/AppContext.h"

#include <QLabel>

namespace
{

// A dialog made afresh for each use, shown modally and gone when it closes. Dialogs that
// hand a result back are told the card window is their caller.
template <typename Dialog> void Open(AppContext& context, TfrmVini& vini, bool tellCaller)
{
    Dialog dialog(context, vini);
    if (tellCaller)
        dialog.lblMemory->setText(QStringLiteral("vini"));
    context.execDialog(dialog);
}

} // namespace

void WireCardCommands(TfrmVini& vini, AppContext& context)
{
    TfrmVini::Commands& commands = vini.commands;
    commands.find = [&] { Open<TfrmTrovaVini>(context, vini, true); };
    commands.exportCards = [&] { Open<TfrmExpVini>(context, vini, false); };
    commands.print = [&] { Open<TfrmStampaVini>(context, vini, false); };
    commands.preview = [&] { Open<TfrmAnteprimaVini>(context, vini, false); };
    commands.readLabel = [&] { ReadLabelIntoCard(context, vini); };
}
