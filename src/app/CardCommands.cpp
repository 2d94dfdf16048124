/*
 * Fills the card window's command slots with lambdas that open the search, export, print and
 * preview dialogs over it, read a label into its card, and reach the cellar. Every lambda captures
 * the window by reference, and most also capture the context, so both must outlive the commands.
 */
#include "app/CardCommands.h"

#include "cellar/CellarCommands.h"
#include "cellar/RiepilogoCantina.h"
#include "editor/CardDialog.h"
#include "editor/Vini.h"
#include "label/LabelCommand.h"
#include "output/AnteprimaVini.h"
#include "output/ExpVini.h"
#include "output/StampaVini.h"
#include "search/TrovaVini.h"
#include "ui/AppContext.h"

void WireCardCommands(TfrmVini& vini, AppContext& context)
{
    TfrmVini::Commands& commands = vini.commands;
    commands.find = [&] { OpenCardDialog<TfrmTrovaVini>(context, vini); };
    commands.exportCards = [&] { OpenCardDialog<TfrmExpVini>(context, vini); };
    commands.print = [&] { OpenCardDialog<TfrmStampaVini>(context, vini); };
    commands.preview = [&] { OpenCardDialog<TfrmAnteprimaVini>(context, vini); };
    commands.readLabel = [&] { ReadLabelIntoCard(context, vini); };
    commands.cellar = [&] {
        OpenCardCellar(context, vini);
        vini.RefreshCellarCount();
    };
    commands.cellarOverview = [&] { OpenCellarOverview(context, vini); };
    // Captures only the window and builds the count text from its catalogue path and the given
    // position.
    commands.cellarCount = [&vini](int position) { return CellarCountText(vini.cataloguePath(), position); };
}
