#pragma once

#include "base/Result.h"
#include "cellar/CellarOverview.h"

#include <QList>
#include <QString>
#include <QStringList>

// The cellar as a spreadsheet: a workbook with one sheet "Cantina", a row per wine with
// bottles (bottles and value as numbers, the rest as text) and a last row of totals.
namespace CellarWorkbook
{

inline const QString SheetName = QStringLiteral("Cantina");
const QStringList& Headers();

// Replaces the file at `path`, only once everything is written and on the disk.
Status Save(const QString& path, const QList<CellarRow>& rows);

} // namespace CellarWorkbook
