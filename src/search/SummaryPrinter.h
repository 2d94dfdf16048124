#pragma once

#include <QDate>
#include <QList>
#include <QString>

class QPrinter;

// Prints the summary of `lines` with the printer as the print dialog left it. Returns an
// empty string, or the system's description of what went wrong.
QString PrintSummary(QPrinter& printer, const QList<QString>& lines, const QDate& date);
