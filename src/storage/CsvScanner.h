#pragma once

#include "base/PlatformFile.h"
#include "base/Result.h"
#include "storage/CsvImport.h"
#include "storage/CsvRecord.h"
#include "storage/WineRecord.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class JobControl;

enum class CsvEncoding { Utf8, Windows1252 };

// What storing the values of the rows changed, as a preview tells it.
struct CsvCounts {
    int cut = 0;
    int replaced = 0;
    int lineBreaks = 0;
};

// Reads a CSV file: first whole, to tell its encoding and whether it is text, then record
// by record from the header on, in blocks, so the file's size does not count against memory.
class CsvScanner
{
public:
    explicit CsvScanner(JobControl* control = nullptr)
        : control_(control)
    {
    }

    // Opens the file, tells its encoding and reads its header (and a leading "sep=" line).
    Status open(const QString& path);

    CsvEncoding encoding() const { return encoding_; }
    char separator() const { return separator_; }
    const QStringList& headers() const { return headers_; }
    const QList<ColumnTarget>& suggested() const { return suggested_; }
    const Status& status() const { return status_; }

    // Where each column's values go from now on.
    void setPlan(const CsvPlan& plan);

    // The trimmed values of the next row with any, one for each column; for a look at the
    // file before a plan is chosen.
    QStringList peekValues();

    // The lines of the file the last row took, and whether a value of it spans lines.
    int rowFirstLine() const { return rowFirstLine_; }
    int rowLastLine() const { return rowLastLine_; }

    // The next row with a value in a used column, as a card; false at the end of the file,
    // on a failure or once cancelled (see status()).
    bool next(WineRecord& record, CsvCounts& counts);

private:
    Status detect();
    QString decode(std::string_view bytes) const;
    Status readHeader();
    // Parses the record at the current place, reading on as needed; false on a failure.
    bool parse(char separator, CsvRow& row, const char*& next);
    void consume(const char* next);
    bool nextRecord(CsvRow& row);
    // Keeps the bytes not used yet and reads the next block after them; false on a failure.
    bool fill();
    // One trimmed value into its field, as setText stores it, counting what storing changes.
    void store(WineRecord& record, Field field, std::string_view value, CsvCounts& counts) const;

    JobControl* control_;
    NativeFile file_;
    CsvEncoding encoding_ = CsvEncoding::Utf8;
    char separator_ = ';';
    QStringList headers_;
    std::vector<std::string> rawHeaders_; // as the file's bytes, for the note
    QList<ColumnTarget> suggested_;
    std::vector<std::pair<int, Field>> columns_; // file column, card field
    std::vector<int> noteColumns_; // file columns joined into the note
    std::string note_;
    int rowFirstLine_ = 0;
    int rowLastLine_ = 0;
    std::vector<std::string_view> trimmed_; // one for each of columns_
    CsvRow row_ { 0 };
    QByteArray buffer_;
    qsizetype used_ = 0;
    qint64 offset_ = 0;
    bool atEnd_ = false;
    int line_ = 1; // of the place reached, for the messages
    Status status_;
    bool readFailed_ = false;
};
