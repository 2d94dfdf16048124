/*
 * Prints the summary by passing DrawSummary to PrintPages to paint the printer's pages.
 */
#include "search/SummaryPrinter.h"

#include "search/SummaryPage.h"
#include "ui/Printing.h"

Status PrintSummary(QPrinter& printer, const QList<QString>& lines, const QDate& date)
{
    return PrintPages(printer, [&](QPagedPaintDevice& device) { return DrawSummary(device, lines, date); });
}
