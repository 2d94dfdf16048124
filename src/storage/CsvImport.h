#pragma once

#include "base/Result.h"
#include "storage/WineRecord.h"

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <utility>

// Cards from a CSV file, as spreadsheet programs save one: UTF-8 (with or without a byte
// order mark) or, when the bytes are not UTF-8, Windows-1252; values separated by ";", ","
// or tabs (told from the first line, or from a leading "sep=" line as spreadsheets write
// it), quoted with doubled quotes inside. The first line names the columns: the headers of
// the .xlsx export, or the names people and cellar programs give them in five languages;
// case, accents, blanks and punctuation do not matter. The file is read as a stream, never
// whole, so its size does not count against memory.

// A column of the file that fills a card field.
struct CsvColumn {
    QString header; // as the file writes it
    Field field;
};

// Where the values of one column of the file go.
struct ColumnTarget {
    enum Kind { Ignore, ToField, ToNote };
    Kind kind = Ignore;
    Field field = Field::Nome; // for ToField
    friend bool operator==(const ColumnTarget&, const ColumnTarget&) = default;
};

// Every column of the file, and where its header suggests it goes.
struct CsvLayout {
    QString encoding; // "UTF-8" or "Windows-1252"
    QChar separator;
    QStringList headers; // every column, in the file's order
    QList<ColumnTarget> suggested; // one for each header: a field, or Ignore
    QStringList firstValues; // of the first row with a value, one for each header
};

// What an import does with the file.
struct CsvPlan {
    QList<ColumnTarget> columns; // one for each column of the file; missing ones are ignored
    // Rows without a wine name or a producer are left out, as the card window refuses them.
    bool requireNameAndProducer = false;
    // Rows equal to a card of the catalogue (name, producer and vintage, compared as the
    // search compares them) are left out.
    bool skipDuplicates = false;
};

// What an import of the file will do.
struct CsvPreview {
    QString encoding; // "UTF-8" or "Windows-1252"
    QChar separator;
    QList<CsvColumn> recognised; // columns that fill a field, in the file's order
    QStringList ignored; // headers of the columns left out
    QStringList toNote; // headers of the columns added to the note
    int rows = 0; // cards the import appends (blank lines and rows with no value are skipped)
    int cutValues = 0; // values longer than their field, cut at its width
    int replacedValues = 0; // values holding characters Windows-1252 lacks, stored as "?"
    int lineBreaks = 0; // line breaks inside values, each stored as one blank
    // Rows that are left out, and the lines of the file where the first of them start.
    int incomplete = 0; // no wine name or no producer
    QList<int> incompleteLines;
    int duplicates = 0; // equal to a card of the catalogue (counted whether skipped or not)
    QList<int> duplicateLines;
    // Rows holding a value that spans lines (a stray quote joins rows this way): the lines
    // where the first of them start and end.
    int spanningRows = 0;
    QList<std::pair<int, int>> spanningLines;
    // The first rows as the catalogue will hold them: the 26 texts, Nome to Note.
    QList<std::array<QString, TextFieldCount>> firstRows;
};

class JobControl;

class CsvImport
{
public:
    static constexpr int PreviewRows = 20;
    static constexpr int ListedLines = 10; // row lines a preview names for each kind

    // Reads the file's encoding and first line: every column and where it seems to go.
    static Result<CsvLayout> Inspect(const QString& csvPath);
    // Columns whose header names a field fill it, the others are left out; every row is taken.
    static CsvPlan PlainPlan(const CsvLayout& layout);
    // What the import window offers first: columns whose header names a field fill it, the
    // others go to the note, rows are checked as the card window checks them and rows
    // already in the catalogue are left out. When no column names the producer but one
    // names the winery, that one fills the producer.
    static CsvPlan SuggestedPlan(const CsvLayout& layout);

    // Reads the whole file once and tells what an import with `plan` (PlainPlan when null)
    // would do; nothing is written. `cataloguePath` is read for duplicates when the plan
    // looks for them. `control`, when given, hears of the progress and may stop the
    // preview, which then fails.
    static Result<CsvPreview> Preview(const QString& csvPath, const CsvPlan* plan = nullptr,
                                      const QString& cataloguePath = {}, JobControl* control = nullptr,
                                      int firstRows = PreviewRows);
    // Appends a card for every row to the catalogue, in one command under its exclusive
    // lock, synced to the disk before it returns the number of cards. All or nothing: on
    // any failure, or when `control` is cancelled, the catalogue keeps its old bytes and the
    // failure says why. When even putting it back was refused, `catalogueUntouched` is set
    // false: the catalogue holds part of the rows until its next open restores it.
    static Result<int> Import(const QString& csvPath, const QString& cataloguePath, bool* catalogueUntouched = nullptr);
    static Result<int> Import(const QString& csvPath, const QString& cataloguePath, const CsvPlan& plan,
                              JobControl* control, bool* catalogueUntouched = nullptr);

    // The failure of a preview or an import stopped on purpose.
    static const QString CancelledMessage;
};
