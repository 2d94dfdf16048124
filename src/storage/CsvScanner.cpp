/*
 * Reads a CSV file for import in two passes over the same NativeFile. open() first reads every
 * byte in 4 MiB blocks to refuse empty, UTF-16 and binary files and to choose UTF-8 or
 * Windows-1252. It then reads the header and keeps the separator whose split recognises the most
 * fields. Rows are parsed one at a time from buffer_, which fill() refills after dropping the
 * bytes consume() has passed, while line_ follows the consumed newlines for messages and row line
 * numbers. setPlan() belongs between open() and next(), and a failure stays in status_ and stops
 * every later read.
 */
#include "storage/CsvScanner.h"

#include "base/Job.h"
#include "storage/Cp1252.h"
#include "storage/CsvHeaders.h"
#include "storage/CsvImport.h"
#include "storage/Utf8Check.h"

#include <algorithm>
#include <cstring>

namespace
{

// Read size for both passes: 4 << 20 is 4 MiB.
constexpr qint64 kBlock = 4 << 20;
// No sensible row comes near this; a longer one is a damaged file, not a reason to fill memory.
constexpr qsizetype kLongestRow = 16 << 20;
// Header cells past this many are not kept; readHeader reads only min(count, capacity) of them.
constexpr int kMostColumns = 1024;

const QString kEmptyFile = QStringLiteral("Il file è vuoto.");
const QString kBinaryFile = QStringLiteral("Il file non è un file CSV: contiene dati binari, non testo.");
const QString kUtf16File
    = QStringLiteral("Il file è in formato Unicode UTF-16, che l'importazione non legge: salvarlo dal foglio di "
                     "calcolo come \"CSV UTF-8\" oppure come \"CSV (delimitato da separatore di elenco)\".");
const QString kNoSeparator
    = QStringLiteral("Il file non è un file CSV: nella prima riga non c'è nessun separatore di colonne "
                     "(punto e virgola, virgola o tabulazione).");
const QString kNoColumn
    = QStringLiteral("Nella prima riga del file non c'è nessuna colonna riconosciuta. Le intestazioni devono "
                     "nominare i campi della scheda, per esempio \"Nome vino\" (oppure \"Vino\", \"Wine\"), "
                     "\"Produttore\", \"Annata\".");
const QString kOpenQuote = QStringLiteral("Il file non è un file CSV valido: le virgolette aperte alla riga %1 "
                                          "non vengono mai chiuse.");
const QString kLongRow = QStringLiteral("Il file non è un file CSV valido: la riga %1 è più lunga di 16 MB.");

} // namespace

// detect() reads the whole file with its own offset, and only then does readHeader() start the row
// pass from offset_ 0, so the header is already decoded with the right encoding.
Status CsvScanner::open(const QString& path)
{
    if (Status opened = file_.openReadOnly(path); !opened)
        return opened;
    const Result<bool> regular = file_.isRegularFile();
    if (!regular)
        return regular.status();
    // Directories and other non-regular paths are refused before any byte is read.
    if (!regular.value())
        return Failure { path + QStringLiteral(": non è un file") };
    if (Status detected = detect(); !detected)
        return detected;
    return readHeader();
}

// Columns past the header or past the plan are not looked at. Ignored columns skip the widest
// update, so row_ is only as wide as the last used column: with column 0 to a field, column 2 to
// the note and column 3 ignored, widest is 3 and column 3's cell is never kept. A ToField target
// whose field is not below TextFieldCount is dropped as well.
void CsvScanner::setPlan(const CsvPlan& plan)
{
    columns_.clear();
    noteColumns_.clear();
    int widest = 0;
    for (int c = 0; c < int(headers_.size()) && c < int(plan.columns.size()); ++c) {
        const ColumnTarget& target = plan.columns[c];
        if (target.kind == ColumnTarget::ToField && int(target.field) < TextFieldCount)
            columns_.push_back({ c, target.field });
        else if (target.kind == ColumnTarget::ToNote)
            noteColumns_.push_back(c);
        else
            continue;
        widest = std::max(widest, c + 1);
    }
    row_ = CsvRow(widest);
    // trimmed_ is indexed like columns_, so it has to be resized with it.
    trimmed_.resize(columns_.size());
}

// Uses a row as wide as the header rather than row_, so it works before setPlan(). The rows it
// reads are consumed: the skipped empty ones and the one returned are not seen again by next().
QStringList CsvScanner::peekValues()
{
    CsvRow row(int(headers_.size()));
    while (nextRecord(row)) {
        QStringList values;
        bool any = false;
        for (int c = 0; c < row.capacity(); ++c) {
            values << decode(TrimBlanks(row.values[size_t(c)]));
            any = any || !values.back().isEmpty();
        }
        if (any)
            return values;
    }
    return {};
}

// Loops so that rows with nothing in any used column are skipped without returning; each pass
// checks for cancellation first.
bool CsvScanner::next(WineRecord& record, CsvCounts& counts)
{
    for (;;) {
        if (control_ && control_->cancelled()) {
            status_ = Failure { CsvImport::CancelledMessage };
            return false;
        }
        // line_ is where the next record begins, since consume() has counted every newline before
        // it.
        rowFirstLine_ = line_;
        if (!nextRecord(row_))
            return false;
        // The record's own end of line, if it had one, is no line of it.
        rowLastLine_ = (used_ > 0 && buffer_[used_ - 1] == '\n') ? line_ - 1 : line_;
        // Trimmed values of the used columns; a row without any is left out.
        bool any = false;
        for (size_t c = 0; c < columns_.size(); ++c) {
            trimmed_[c] = TrimBlanks(row_.values[size_t(columns_[c].first)]);
            any = any || !trimmed_[c].empty();
        }
        for (const int c : noteColumns_)
            any = any || !TrimBlanks(row_.values[size_t(c)]).empty();
        if (!any)
            continue; // a blank line, or a row of empty cells
        // The record is cleared only here, so blank rows that are skipped leave it alone.
        record.clear();
        std::string_view note;
        for (size_t c = 0; c < columns_.size(); ++c) {
            // Line breaks are counted for every used column, whether its value is empty or not.
            counts.lineBreaks += row_.breaks[size_t(columns_[c].first)];
            // When there are note columns, a column mapped to the note field is not stored alone
            // but becomes the start of the joined note.
            if (columns_[c].second == Field::Note && !noteColumns_.empty())
                note = trimmed_[c]; // stored below, with the columns that join it
            else
                store(record, columns_[c].second, trimmed_[c], counts);
        }
        if (!noteColumns_.empty()) {
            // Columns no field fits, kept in the note as "Header: value".
            note_.assign(note);
            // For example, a note value "buono" and a note column headed "Cantina" holding "A"
            // give "buono; Cantina: A". Empty values add nothing, not even the "; " separator.
            for (const int c : noteColumns_) {
                const std::string_view value = TrimBlanks(row_.values[size_t(c)]);
                counts.lineBreaks += row_.breaks[size_t(c)];
                if (value.empty())
                    continue;
                if (!note_.empty())
                    note_ += "; ";
                // rawHeaders_ holds the header as the file's bytes, so the note is in the same
                // encoding as the values and store() converts the whole text once.
                note_ += rawHeaders_[size_t(c)];
                note_ += ": ";
                note_ += value;
            }
            if (!note_.empty())
                store(record, Field::Note, note_, counts);
        }
        return true;
    }
}

// Checks every block: a UTF-16 byte order mark only at offset 0, and a zero byte anywhere. All
// bytes go to Utf8Check, so the encoding is judged over the whole file rather than a sample. The
// byte total becomes the progress total that fill() reports against.
Status CsvScanner::detect()
{
    QByteArray block(kBlock, Qt::Uninitialized);
    Utf8Check utf8;
    qint64 offset = 0;
    for (;;) {
        const Result<qint64> got = file_.readSomeAt(offset, block.data(), block.size());
        if (!got)
            return got.status();
        if (got.value() == 0)
            break;
        if (offset == 0 && got.value() >= 2 && (block.startsWith("\xFF\xFE") || block.startsWith("\xFE\xFF")))
            return Failure { kUtf16File };
        if (std::memchr(block.constData(), 0, static_cast<size_t>(got.value())))
            return Failure { kBinaryFile };
        utf8.feed(block.constData(), got.value());
        offset += got.value();
    }
    if (offset == 0)
        return Failure { kEmptyFile };
    if (control_)
        control_->setTotal(offset);
    // Windows-1252 is chosen whenever the bytes are not valid UTF-8.
    encoding_ = utf8.valid() ? CsvEncoding::Utf8 : CsvEncoding::Windows1252;
    return {};
}

QString CsvScanner::decode(std::string_view bytes) const
{
    return encoding_ == CsvEncoding::Utf8 ? QString::fromUtf8(bytes.data(), qsizetype(bytes.size()))
                                          : Cp1252::toUnicode(bytes.data(), qsizetype(bytes.size()));
}

// Parses the first line once for each candidate separator without consuming it, then parses it
// again with the chosen one and consumes it, leaving used_ at the first data row.
Status CsvScanner::readHeader()
{
    // A byte order mark names UTF-8; in a file that is not UTF-8 it is no header's part either.
    if (!fill())
        return status_;
    if (QByteArrayView(buffer_).startsWith("\xEF\xBB\xBF"))
        used_ = 3;
    // Spreadsheets may start the file with the separator they used: "sep=;".
    char named = 0;
    {
        const QByteArrayView rest = QByteArrayView(buffer_).sliced(used_);
        qsizetype end = rest.indexOf('\n');
        const QByteArrayView line = (end < 0 ? rest : rest.first(end)).trimmed();
        // "sep=;" followed by "\r\n" trims to five bytes and is taken; "sep=;;" or "sep=:" is not,
        // and that line is then read as the header.
        if (line.size() == 5 && line.first(4).compare("sep=", Qt::CaseInsensitive) == 0
            && (line[4] == ';' || line[4] == ',' || line[4] == '\t' || line[4] == '|')) {
            named = line[4];
            consume(buffer_.constData() + used_ + (end < 0 ? rest.size() : end + 1));
        }
    }

    CsvRow header(kMostColumns);
    struct Choice {
        char separator;
        int recognised;
        int columns;
    };
    Choice best { 0, -1, 0 };
    bool separatorSeen = false;
    Status broken; // the first line as one separator reads it, when it cannot be read so
    // A named separator is the only candidate. Otherwise semicolon, tab and comma are tried in
    // that order, and that order settles full ties, since only a strictly better result replaces
    // best.
    const std::vector<char> candidates = named ? std::vector<char> { named } : std::vector<char> { ';', '\t', ',' };
    for (const char separator : candidates) {
        const char* next = nullptr;
        // A read failure ends open() at once. A parse failure (an unclosed quote or an over-long
        // row) only rules out this separator, and status_ is cleared so the next candidate and
        // nextRecord() do not see it.
        if (!parse(separator, header, next)) {
            if (readFailed_)
                return status_;
            if (broken.ok())
                broken = status_;
            status_ = {};
            continue;
        }
        int recognised = 0;
        // count can exceed the row's capacity of kMostColumns, so only the stored cells are read.
        for (int c = 0; c < std::min(header.count, header.capacity()); ++c)
            recognised += CsvFieldForHeader(decode(header.values[size_t(c)])) ? 1 : 0;
        separatorSeen = separatorSeen || header.count > 1;
        // The most recognised headers wins, then the most columns. If semicolon and comma each
        // find one known header, but semicolon splits the line into 3 columns and comma into 2,
        // semicolon is kept.
        if (recognised > best.recognised || (recognised == best.recognised && header.count > best.columns))
            best = { separator, recognised, header.count };
    }
    // No candidate recognised anything. A parse failure is reported only if no candidate split the
    // line at all; otherwise the message says whether any separator was found.
    if (best.recognised <= 0) {
        if (!broken.ok() && !separatorSeen)
            return broken;
        return Failure { separatorSeen ? kNoColumn : kNoSeparator };
    }

    separator_ = best.separator;
    const char* next = nullptr;
    // header still holds the last candidate's cells, so the chosen separator's line is parsed
    // again before its columns are read.
    if (!parse(separator_, header, next))
        return status_;
    consume(next);
    std::array<bool, TextFieldCount> taken {};
    const int columns = std::min(header.count, header.capacity());
    for (int c = 0; c < columns; ++c) {
        const std::string_view raw = TrimBlanks(header.values[size_t(c)]);
        QString text = decode(raw);
        const std::optional<Field> field = CsvFieldForHeader(text);
        ColumnTarget target;
        // Only the first column naming a field is mapped to it; later columns with the same header
        // keep a default target.
        if (field && !taken[size_t(*field)]) {
            taken[size_t(*field)] = true;
            target = { ColumnTarget::ToField, *field };
        }
        // An empty header gets a numbered name, which also labels its values in the note.
        if (text.isEmpty())
            text = QStringLiteral("Colonna %1").arg(c + 1);
        rawHeaders_.push_back(raw.empty() ? text.toStdString() : std::string(raw));
        headers_.append(text);
        suggested_.append(target);
    }
    return {};
}

// Tries the buffered bytes from used_. When the parser needs more, it reads another block after
// them and tries again, so a record may span blocks. used_ is not moved here; the caller consumes
// up to next.
bool CsvScanner::parse(char separator, CsvRow& row, const char*& next)
{
    for (;;) {
        const char* begin = buffer_.constData() + used_;
        const char* end = buffer_.constData() + buffer_.size();
        switch (ParseCsvRecord(begin, end, atEnd_, separator, row, next)) {
        case CsvParse::Record:
            return true;
        case CsvParse::OpenQuote:
            status_ = Failure { kOpenQuote.arg(line_) };
            return false;
        case CsvParse::NeedMore:
            // end - begin counts every unparsed byte, so a record is refused once more than 16 MiB
            // are buffered without reaching its end.
            if (end - begin > kLongestRow) {
                status_ = Failure { kLongRow.arg(line_) };
                return false;
            }
            if (!fill())
                return false;
            break;
        }
    }
}

// Must run before fill(), which drops the bytes before used_ and, with them, the newlines not yet
// counted.
void CsvScanner::consume(const char* next)
{
    const char* begin = buffer_.constData() + used_;
    line_ += static_cast<int>(std::count(begin, next, '\n'));
    used_ = next - buffer_.constData();
}

// A failure in status_ is sticky: once it is set, every later call returns false.
bool CsvScanner::nextRecord(CsvRow& row)
{
    if (!status_.ok())
        return false;
    // Refills when everything buffered has been used; if that read reaches the end, the next check
    // returns false.
    if (used_ == buffer_.size() && !atEnd_ && !fill())
        return false;
    if (used_ == buffer_.size() && atEnd_)
        return false;
    const char* next = nullptr;
    if (!parse(separator_, row, next))
        return false;
    consume(next);
    return true;
}

// Once the end is reached, returns true without reading. Moving the unused tail to the start of
// buffer_ keeps a record cut by the block edge whole. Pointers into buffer_ taken before the call
// no longer point at the same bytes afterwards.
bool CsvScanner::fill()
{
    if (atEnd_)
        return true;
    buffer_.remove(0, used_);
    used_ = 0;
    const qsizetype kept = buffer_.size();
    buffer_.resize(kept + kBlock);
    const Result<qint64> got = file_.readSomeAt(offset_, buffer_.data() + kept, kBlock);
    if (!got) {
        status_ = got.status();
        // Lets readHeader() tell a read failure from a parse failure, since both leave status_
        // set.
        readFailed_ = true;
        return false;
    }
    buffer_.resize(kept + got.value());
    offset_ += got.value();
    // The end is known only from a read that returns nothing, one call after the last bytes.
    atEnd_ = got.value() == 0;
    if (control_)
        control_->setDone(offset_);
    return true;
}

void CsvScanner::store(WineRecord& record, Field field, std::string_view value, CsvCounts& counts) const
{
    // Bytes of the code page, and plain ASCII, are the stored text already: nothing to convert.
    const StoredChange change = encoding_ == CsvEncoding::Windows1252 || IsAscii(value)
        ? record.setStoredText(field, value)
        : record.setUtf8Text(field, value);
    // Counts values, not characters: a value that is both cut and replaced adds 1 to each count.
    counts.cut += change.cut ? 1 : 0;
    counts.replaced += change.replaced ? 1 : 0;
}
