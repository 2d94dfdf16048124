/*
 * Makes the print-preview version of the card print dialog. The constructor gives the base dialog
 * the preview's captions, pictures and messages, and deliver passes the filled page to the
 * application's preview window, which draws it through a callback.
 */
#include "output/AnteprimaVini.h"

#include "ui/AppContext.h"

#include <QPrinter>

// The braced list fills the base dialog's Look in field order, so the lone true is gradientBar.
TfrmAnteprimaVini::TfrmAnteprimaVini(AppContext& context, CardSheet& sheet)
    : CardPrintDialog(context, sheet,
                      { QStringLiteral("frmAnteprimaVini"), QStringLiteral(" Anteprima di stampa"),
                        QStringLiteral("Mostra anteprima"), QStringLiteral(":/output/istruzioni_anteprima.svg"),
                        QStringLiteral(":/output/passi_anteprima.svg"), QStringLiteral(":/output/anteprima.svg"), true,
                        QStringLiteral("Attenzione: la visualizzazione dell'anteprima di stampa non è andata a buon "
                                       "fine.\n\r\n\rSi consiglia di ridurre le dimensioni della foto."),
                        QStringLiteral("L'operazione mostra a video i dati che appariranno nella stampa. Fare clic su "
                                       "Mostra anteprima per vedere il documento prima di stamparlo su carta.") })
{
}

bool TfrmAnteprimaVini::deliver(QPrinter& printer, const CardPage& page)
{
    // The preview draws the page whenever it needs it; a failed drawing is reported once it closes.
    bool painted = true;
    // painted is captured by reference and is only ever cleared, so one failed drawing among
    // several redraws still returns false.
    context_.printPreview(this, printer, [&page, &painted](QPrinter* target) {
        if (!paintPage(*target, page))
            painted = false;
    });
    return painted;
}
