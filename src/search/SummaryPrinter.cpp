#include "search/SummaryPrinter.h"

#include "search/SummaryPage.h"

#include <QFile>
#include <QPdfWriter>
#include <QPrinter>

QString PrintSummary(QPrinter& printer, const QList<QString>& lines, const QDate& date)
{
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        // QPrinter says nothing when the file cannot be written; our own file does.
        QFile file(printer.outputFileName());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return file.errorString();
        bool drawn = false;
        {
            QPdfWriter writer(&file);
            writer.setTitle(printer.docName());
            writer.setCreator(printer.creator());
            writer.setResolution(printer.resolution());
            drawn = DrawSummary(writer, lines, date);
        }
        const bool flushed = !file.isOpen() || file.flush();
        if (!flushed || file.error() != QFileDevice::NoError)
            return file.errorString();
        file.close();
        if (file.error() != QFileDevice::NoError)
            return file.errorString();
        if (!drawn)
            return QStringLiteral("Impossibile scrivere il file %1.").arg(printer.outputFileName());
        return {};
    }
    if (!DrawSummary(printer, lines, date))
        return QStringLiteral("Impossibile avviare la stampa su \"%1\".").arg(printer.printerName());
    return {};
}
