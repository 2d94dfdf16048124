#pragma once

#include "storage/WineRecord.h"

#include <QString>
#include <QStringView>
#include <optional>

// Which card field a column of a CSV file fills, told from its header: the headings of the
// .xlsx export, or the names people and cellar programs give the fields in five languages.

// A header as the columns are matched: letters and digits only, no accents, case folded.
QString CsvColumnKey(QStringView header);
// The field a header names, in Italian, English, French, German or Spanish, or as the
// usual cellar programs and spreadsheets write it; nothing when it names none.
std::optional<Field> CsvFieldForHeader(QStringView header);
