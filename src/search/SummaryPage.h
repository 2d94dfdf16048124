#pragma once

// The printed summary of a hit list: a title bar on the first page, the hit lines in a
// monospaced font, never wrapped, and a dated footer after the last line. Drawn in
// millimetres onto any paged device (a printer, or a PDF writer).

#include <QDate>
#include <QList>
#include <QString>

class QPagedPaintDevice;

inline const QString SummaryTitle = QStringLiteral("Riepilogo vini in catalogo");

// "Stampa eseguita in data dd/mm/yyyy".
QString SummaryFooterText(const QDate& date);

// Height of one hit line: 12.822 units of 1/96 inch.
inline constexpr double SummaryLineHeightMm = 12.822 * 25.4 / 96.0;

// Sets the page to A4 landscape with 10 mm margins and draws the summary, adding pages
// as the lines need. False when painting could not start or a page could not be added.
bool DrawSummary(QPagedPaintDevice& device, const QList<QString>& lines, const QDate& date);
