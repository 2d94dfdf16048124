#pragma once

#include "base/Result.h"
#include "storage/WineRecord.h"

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>

// Cards from a CSV file, as spreadsheet programs save one: UTF-8 (with or without a byte
// order mark) or, when the bytes are not UTF-8, Windows-1252; values separated by ";", ","
// or tabs (told from the first line), quoted with doubled quotes inside. The first line
// names the columns with the headers of the .xlsx export; case, accents and surrounding
// blanks do not matter, and columns with other names are left out. The file is read as a
// stream, never whole, so its size does not count against memory.

// A column of the file that fills a card field.
struct CsvColumn {
    QString header; // as the file writes it
    Field field;
};

// What an import of the file will do.
struct CsvPreview {
    QString encoding; // "UTF-8" or "Windows-1252"
    QChar separator;
    QList<CsvColumn> recognised; // in the file's order
    QStringList ignored; // headers of the columns left out
    int rows = 0; // cards the import appends (blank lines and rows with no value are skipped)
    int cutValues = 0; // values longer than their field, cut at its width
    int replacedValues = 0; // values holding characters Windows-1252 lacks, stored as "?"
    int lineBreaks = 0; // line breaks inside values, each stored as one blank
    // The first rows as the catalogue will hold them: the 26 texts, Nome to Note.
    QList<std::array<QString, TextFieldCount>> firstRows;
};

class CsvImport
{
public:
    static constexpr int PreviewRows = 20;

    // Reads the whole file once and tells what an import would do; nothing is written.
    static Result<CsvPreview> Preview(const QString& csvPath, int firstRows = PreviewRows);
    // Appends a card for every row to the catalogue, in one command under its exclusive
    // lock, synced to the disk before it returns the number of cards. All or nothing: on
    // any failure the catalogue keeps its old length and the failure says why. When even
    // putting it back was refused, `catalogueUntouched` is set false: the catalogue holds
    // part of the rows until its next open restores it.
    static Result<int> Import(const QString& csvPath, const QString& cataloguePath, bool* catalogueUntouched = nullptr);

    // A header as the columns are matched: no surrounding blanks, no accents, case folded.
    static QString ColumnKey(QStringView header);
};
