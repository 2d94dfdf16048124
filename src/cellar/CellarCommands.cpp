/*
 * Opens the cellar windows from the card window and brings a chosen stored card back into it.
 * OpenCardCellar shows the cellar of the card on screen, and OpenCellarOverview runs the
 * catalogue's overview through ChooseFromCellarOverview, whose callback records the wine double
 * clicked. ShowStoredCard then reads that card with read access to the catalogue and shows it with
 * its photo.
 */
#include "cellar/CellarCommands.h"

#include "cellar/Cantina.h"
#include "cellar/RiepilogoCantina.h"
#include "editor/CardSheet.h"
#include "storage/CatalogueCommand.h"
#include "ui/AppContext.h"

void OpenCardCellar(AppContext& context, CardSheet& sheet)
{
    // The cellar book is keyed by catalogue position, and positions start at 1, so a card below 1
    // has no cellar yet.
    if (sheet.position() < 1) {
        context.message(sheet.dialogOwner(), TfrmCantina::StoredCardOnlyMessage, MsgKind::Warning);
        return;
    }
    TfrmCantina dialog(context, sheet);
    context.execDialog(dialog);
}

void OpenCellarOverview(AppContext& context, CardSheet& sheet)
{
    QWidget* owner = sheet.dialogOwner();
    const int position = ChooseFromCellarOverview(context, owner, sheet.cataloguePath(), sheet.catalogueName());
    // 0 means the overview was closed without a double click.
    if (position > 0)
        ShowStoredCard(context, sheet, position);
}

void ShowStoredCard(AppContext& context, CardSheet& sheet, int position)
{
    const Result<WineRecord> record
        = OverCatalogue(sheet.cataloguePath(), CatalogueStore::Access::Read,
                        [position](CatalogueStore& store) { return store.ReadCard(position); });
    if (!record) {
        // A failed read leaves the card window as it was.
        context.message(sheet.dialogOwner(), AccessErrorMessage + QStringLiteral("\r\n\r\n") + record.error(),
                        MsgKind::Warning);
        return;
    }
    sheet.ShowCard(record.value(), position);
    sheet.LoadCardPhoto();
}

int ChooseFromCellarOverview(AppContext& context, QWidget* owner, const QString& cataloguePath,
                             const QString& catalogueName)
{
    // Stays 0 unless the overview calls back. If it calls back more than once, the last position
    // wins.
    int chosen = 0;
    TfrmRiepilogoCantina overview(context, owner, cataloguePath, catalogueName,
                                  [&chosen](int position) { chosen = position; });
    // When the overview could not load, no window opens and nothing is chosen.
    if (!overview.loaded())
        return 0;
    context.execDialog(overview);
    return chosen;
}
