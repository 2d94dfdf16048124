#pragma once

#include "base/Result.h"
#include "storage/WineRecord.h"

#include <QString>
#include <array>

class ExportTable;
class JobControl;

// The .xlsx export: one sheet "Vini" with every text field of the card, in the card's
// order, each cell a text cell holding exactly the stored text (edited cells as edited),
// so no spreadsheet reads a value as a number, a date or a formula. The sheet is
// streamed row by row, so the memory it takes does not grow with the number of cards.
class XlsxWorkbook
{
public:
    static constexpr int ColumnCount = TextFieldCount;
    // A sheet has 1,048,576 rows; the first holds the headers.
    static constexpr int MostCards = 1'048'575;

    static QString FileName() { return QStringLiteral("Enovarex.xlsx"); }
    static QString Path(const QString& programFolder) { return programFolder + FileName(); }

    // The column headers, in the card's order: the export grid's headers, and "Astringenza"
    // for the one field the grid does not show. The CSV import matches columns by them.
    static const std::array<QString, ColumnCount>& Headers();

    // Replaces the file at `path`, only once everything is written, checked and on the disk.
    // Told rows written through `control`; cancelled there, it leaves the file as it was.
    static Status Save(const QString& path, const ExportTable& table, JobControl* control = nullptr);
};
