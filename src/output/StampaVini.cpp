/*
 * Prints a card through the printer dialog: the constructor gives CardPrintDialog the window's
 * name, title, button text, three images, a flag, the failure message and the instructions, and
 * deliver, called with the printer and the card's page, asks for a printer and paints the page on
 * it through PrintPages.
 */
#include "output/StampaVini.h"

#include "base/Log.h"
#include "ui/AppContext.h"
#include "ui/Printing.h"

#include <QPagedPaintDevice>

TfrmStampaVini::TfrmStampaVini(AppContext& context, CardSheet& sheet)
    : CardPrintDialog(context, sheet,
                      { QStringLiteral("frmStampaVini"), QStringLiteral(" Stampa scheda"), QStringLiteral("Stampa"),
                        QStringLiteral(":/output/istruzioni_stampa.svg"), QStringLiteral(":/output/passi_stampa.svg"),
                        QStringLiteral(":/output/stampante.svg"), false,
                        QStringLiteral("Attenzione: la stampa non è andata a buon fine.\n\r\n\r"
                                       "Si consiglia di ridurre le dimensioni della foto."),
                        QStringLiteral("L'operazione stampa su carta la scheda corrente con i dati inseriti "
                                       "dall'utente. Premere Stampa per avviare la stampa della scheda, oppure Annulla "
                                       "per annullare l'operazione.") })
{
}

bool TfrmStampaVini::deliver(QPrinter& printer, const CardPage& page)
{
    // A cancelled printer dialog prints nothing and is no failure.
    if (!context_.printDialog(this, printer))
        return true;
    // The window's own message tells the user; the system's words go to the log.
    const Status printed = PrintPages(printer, [&page](QPagedPaintDevice& device) { return paintPage(device, page); });
    // Given every result, success included; deliver returns false only when printing itself
    // failed, since a cancelled dialog returned true above.
    LogFailure("stampa della scheda", printed);
    return printed.ok();
}
