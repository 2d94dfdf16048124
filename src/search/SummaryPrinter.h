#pragma once

#include "base/Result.h"

#include <QDate>
#include <QList>
#include <QString>

class QPrinter;

// Prints the summary of `lines` with the printer as the print dialog left it.
Status PrintSummary(QPrinter& printer, const QList<QString>& lines, const QDate& date);
