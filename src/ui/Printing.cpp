/*
 * Prints pages through a draw function. A PDF output file is written by a QPdfWriter on a
 * FileReplacement, which copies the title, creator, resolution and page layout from the printer.
 * Any other output is drawn straight on the printer.
 */
#include "ui/Printing.h"

#include "base/FileIo.h"

#include <QPdfWriter>
#include <QPrinter>

Status PrintPages(QPrinter& printer, const std::function<bool(QPagedPaintDevice&)>& draw)
{
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        const QString path = printer.outputFileName();
        FileReplacement file(path);
        if (Status opened = file.open(); !opened)
            return opened;
        bool drawn = false;
        {
            QPdfWriter writer(&file.device());
            writer.setTitle(printer.docName());
            writer.setCreator(printer.creator());
            writer.setResolution(printer.resolution());
            writer.setPageLayout(printer.pageLayout());
            drawn = draw(writer);
        } // the writer finishes the document when it goes
        // The file is committed only after the writer has finished and the pages were drawn.
        if (!drawn)
            return Failure { path + QStringLiteral(": impossibile disegnare la pagina") };
        return file.commit();
    }
    if (!draw(printer))
        return Failure { QStringLiteral("Impossibile avviare la stampa su \"%1\".").arg(printer.printerName()) };
    return {};
}
