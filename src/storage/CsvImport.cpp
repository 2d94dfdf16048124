#include "storage/CsvImport.h"

#include "base/PlatformFile.h"
#include "output/XlsxWorkbook.h"
#include "storage/CatalogueStore.h"
#include "storage/Cp1252.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{

constexpr qint64 kBlock = 4 << 20;
// No sensible row comes near this; a longer one is a damaged file, not a reason to fill memory.
constexpr qsizetype kLongestRow = 16 << 20;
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
                     "essere quelle dell'esportazione in Excel (.xlsx), per esempio \"Nome vino\", \"Produttore\", "
                     "\"Annata\".");
const QString kHeaderOnly
    = QStringLiteral("Il file contiene soltanto la riga delle intestazioni: non ci sono schede da importare.");
const QString kOpenQuote = QStringLiteral("Il file non è un file CSV valido: le virgolette aperte alla riga %1 "
                                          "non vengono mai chiuse.");
const QString kLongRow = QStringLiteral("Il file non è un file CSV valido: la riga %1 è più lunga di 16 MB.");

enum class Encoding { Utf8, Windows1252 };

// Strict UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF), fed in blocks.
class Utf8Check
{
public:
    void feed(const char* data, qsizetype size)
    {
        const auto* p = reinterpret_cast<const unsigned char*>(data);
        const auto* end = p + size;
        while (valid_ && p < end) {
            if (need_ == 0) {
                // Plain ASCII, eight bytes at a time.
                while (end - p >= 8) {
                    quint64 eight;
                    std::memcpy(&eight, p, 8);
                    if (eight & 0x8080808080808080ull)
                        break;
                    p += 8;
                }
                if (p == end)
                    break;
            }
            const unsigned char b = *p++;
            if (need_ > 0) {
                if (b < low_ || b > high_) {
                    valid_ = false;
                    break;
                }
                low_ = 0x80;
                high_ = 0xBF;
                --need_;
            } else if (b < 0x80) {
                continue;
            } else if (b >= 0xC2 && b <= 0xDF) {
                need_ = 1;
            } else if (b == 0xE0) {
                need_ = 2;
                low_ = 0xA0;
            } else if (b == 0xED) {
                need_ = 2;
                high_ = 0x9F;
            } else if (b >= 0xE1 && b <= 0xEF) {
                need_ = 2;
            } else if (b == 0xF0) {
                need_ = 3;
                low_ = 0x90;
            } else if (b >= 0xF1 && b <= 0xF3) {
                need_ = 3;
            } else if (b == 0xF4) {
                need_ = 3;
                high_ = 0x8F;
            } else {
                valid_ = false;
            }
        }
    }
    bool valid() const { return valid_ && need_ == 0; }

private:
    int need_ = 0;
    unsigned char low_ = 0x80;
    unsigned char high_ = 0xBF;
    bool valid_ = true;
};

bool isAscii(const std::string& bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The length of a value without its leading and trailing blanks: in both encodings the
// bytes <= 32 are exactly the characters <= 32 that TrimBlanks removes.
size_t TrimmedLength(const std::string& bytes)
{
    size_t begin = 0;
    size_t end = bytes.size();
    while (begin < end && static_cast<unsigned char>(bytes[begin]) <= 32)
        ++begin;
    while (end > begin && static_cast<unsigned char>(bytes[end - 1]) <= 32)
        --end;
    return end - begin;
}

bool inCodePage(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return true;
    return Cp1252::fromUnicode(QStringView(&c, 1)) != "?";
}

// One record of the file: the values of its first `capacity` columns, and how many line
// breaks each held.
struct Row {
    std::vector<std::string> values;
    std::vector<int> breaks;
    int count = 0; // values the record has, the ones past capacity included

    explicit Row(int capacity)
        : values(static_cast<size_t>(capacity))
        , breaks(static_cast<size_t>(capacity))
    {
    }
    int capacity() const { return static_cast<int>(values.size()); }
};

enum class Parse { Record, NeedMore, OpenQuote };

// Parses the record at the start of [begin, end). `atEnd` tells that no more bytes follow.
Parse ParseRecord(const char* begin, const char* end, bool atEnd, char separator, Row& row, const char*& next)
{
    const char* p = begin;
    int column = 0;
    for (;;) {
        std::string* out = column < row.capacity() ? &row.values[static_cast<size_t>(column)] : nullptr;
        if (out)
            out->clear();
        int breaks = 0;
        if (p < end && *p == '"') {
            ++p;
            for (;;) {
                const char* q = p;
                while (q < end && *q != '"' && *q != '\r' && *q != '\n')
                    ++q;
                if (out)
                    out->append(p, static_cast<size_t>(q - p));
                if (q == end)
                    return atEnd ? Parse::OpenQuote : Parse::NeedMore;
                if (q + 1 == end && !atEnd) // a doubled quote or a CR LF may be cut in two
                    return Parse::NeedMore;
                if (*q == '"') {
                    if (q + 1 < end && q[1] == '"') {
                        if (out)
                            out->push_back('"');
                        p = q + 2;
                        continue;
                    }
                    p = q + 1;
                    break;
                }
                // A line break inside a value is kept as one blank.
                p = q + ((*q == '\r' && q + 1 < end && q[1] == '\n') ? 2 : 1);
                if (out)
                    out->push_back(' ');
                ++breaks;
            }
        }
        // Up to the separator or the end of the line (after a closing quote, too).
        const char* q = p;
        while (q < end && *q != separator && *q != '\r' && *q != '\n')
            ++q;
        if (out) {
            out->append(p, static_cast<size_t>(q - p));
            row.breaks[static_cast<size_t>(column)] = breaks;
        }
        ++column;
        if (q == end) {
            if (!atEnd)
                return Parse::NeedMore;
            next = end;
            break;
        }
        if (*q == separator) {
            p = q + 1;
            continue;
        }
        if (*q == '\r' && q + 1 == end && !atEnd)
            return Parse::NeedMore;
        next = q + ((*q == '\r' && q + 1 < end && q[1] == '\n') ? 2 : 1);
        break;
    }
    for (int c = column; c < row.capacity(); ++c) {
        row.values[static_cast<size_t>(c)].clear();
        row.breaks[static_cast<size_t>(c)] = 0;
    }
    row.count = column;
    return Parse::Record;
}

struct Counts {
    int cut = 0;
    int replaced = 0;
    int lineBreaks = 0;
};

// Reads the file: first whole, to tell its encoding and whether it is text, then record
// by record from the header on.
class Scanner
{
public:
    Status open(const QString& path)
    {
        if (Status opened = file_.openReadOnly(path); !opened)
            return opened;
        const Result<bool> regular = file_.isRegularFile();
        if (!regular)
            return regular.status();
        if (!regular.value())
            return Failure { path + QStringLiteral(": non è un file") };
        if (Status detected = detect(); !detected)
            return detected;
        return readHeader();
    }

    Encoding encoding() const { return encoding_; }
    char separator() const { return separator_; }
    const QList<CsvColumn>& recognised() const { return recognised_; }
    const QStringList& ignored() const { return ignored_; }
    const Status& status() const { return status_; }

    // The next row with a value in a recognised column, as a card; false at the end of the
    // file or on a failure (see status()).
    bool next(WineRecord& record, Counts& counts)
    {
        for (;;) {
            if (!nextRecord(row_))
                return false;
            bool any = false;
            for (const auto& [column, field] : columns_) {
                if (TrimmedLength(row_.values[size_t(column)]) > 0) {
                    any = true;
                    break;
                }
            }
            if (!any)
                continue; // a blank line, or a row of empty cells
            record = WineRecord();
            for (const auto& [column, field] : columns_)
                store(record, field, row_.values[size_t(column)], row_.breaks[size_t(column)], counts);
            return true;
        }
    }

private:
    Status detect()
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
        encoding_ = utf8.valid() ? Encoding::Utf8 : Encoding::Windows1252;
        return {};
    }

    QString decode(const std::string& bytes) const
    {
        return encoding_ == Encoding::Utf8 ? QString::fromUtf8(bytes.data(), qsizetype(bytes.size()))
                                           : Cp1252::toUnicode(bytes.data(), qsizetype(bytes.size()));
    }

    Status readHeader()
    {
        // A byte order mark names UTF-8; in a file that is not UTF-8 it is no header's part either.
        if (!fill())
            return status_;
        if (QByteArrayView(buffer_).startsWith("\xEF\xBB\xBF"))
            used_ = 3;

        static const QHash<QString, int> keys = [] {
            QHash<QString, int> k;
            for (int f = 0; f < CsvImport::TextFields; ++f)
                k.insert(CsvImport::ColumnKey(XlsxWorkbook::Headers()[size_t(f)]), f);
            return k;
        }();

        Row header(kMostColumns);
        struct Choice {
            char separator;
            int recognised;
            int columns;
        };
        Choice best { 0, -1, 0 };
        bool separatorSeen = false;
        for (const char separator : { ';', '\t', ',' }) {
            const char* next = nullptr;
            if (!parse(separator, header, next))
                return status_;
            int recognised = 0;
            for (int c = 0; c < std::min(header.count, header.capacity()); ++c)
                recognised += keys.contains(CsvImport::ColumnKey(decode(header.values[size_t(c)]))) ? 1 : 0;
            separatorSeen = separatorSeen || header.count > 1;
            if (recognised > best.recognised || (recognised == best.recognised && header.count > best.columns))
                best = { separator, recognised, header.count };
        }
        if (best.recognised <= 0)
            return Failure { separatorSeen ? kNoColumn : kNoSeparator };

        separator_ = best.separator;
        const char* next = nullptr;
        parse(separator_, header, next);
        consume(next);
        std::array<bool, CsvImport::TextFields> taken {};
        const int columns = std::min(header.count, header.capacity());
        for (int c = 0; c < columns; ++c) {
            const QString text = TrimBlanks(decode(header.values[size_t(c)]));
            const auto match = keys.constFind(CsvImport::ColumnKey(text));
            if (match != keys.constEnd() && !taken[size_t(*match)]) {
                taken[size_t(*match)] = true;
                columns_.push_back({ c, fieldAt(*match) });
                recognised_.append({ text, fieldAt(*match) });
            } else {
                ignored_.append(text.isEmpty() ? QStringLiteral("(colonna %1 senza intestazione)").arg(c + 1) : text);
            }
        }
        int widest = 0;
        for (const auto& [column, field] : columns_)
            widest = std::max(widest, column + 1);
        row_ = Row(widest);
        return {};
    }

    // Parses the record at the current place, reading on as needed; false on a failure.
    bool parse(char separator, Row& row, const char*& next)
    {
        for (;;) {
            const char* begin = buffer_.constData() + used_;
            const char* end = buffer_.constData() + buffer_.size();
            switch (ParseRecord(begin, end, atEnd_, separator, row, next)) {
            case Parse::Record:
                return true;
            case Parse::OpenQuote:
                status_ = Failure { kOpenQuote.arg(line_) };
                return false;
            case Parse::NeedMore:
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

    void consume(const char* next)
    {
        const char* begin = buffer_.constData() + used_;
        line_ += static_cast<int>(std::count(begin, next, '\n'));
        used_ = next - buffer_.constData();
    }

    bool nextRecord(Row& row)
    {
        if (!status_.ok())
            return false;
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

    // Keeps the bytes not used yet and reads the next block after them; false on a failure.
    bool fill()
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
            return false;
        }
        buffer_.resize(kept + got.value());
        offset_ += got.value();
        atEnd_ = got.value() == 0;
        return true;
    }

    // One value into its field, as setText stores it, counting what the storing changes.
    void store(WineRecord& record, Field field, const std::string& value, int breaks, Counts& counts) const
    {
        counts.lineBreaks += breaks;
        const int width = fieldWidth(field);
        if (encoding_ == Encoding::Windows1252 || isAscii(value)) {
            // The bytes are the stored text already: no conversion, nothing outside the code page.
            record.setStoredText(field, value);
            if (TrimmedLength(value) > static_cast<size_t>(width))
                ++counts.cut;
            return;
        }
        const QString text = QString::fromUtf8(value.data(), qsizetype(value.size()));
        record.setText(field, text);
        // As EncodeCardText: at most 255 characters, then at most `width` bytes; a
        // character outside the code page becomes one "?", a surrogate pair included.
        const QStringView trimmed = TrimBlanksView(text);
        const int stored = static_cast<int>(record.storedLength(field));
        int bytes = 0;
        bool replaced = false;
        for (qsizetype i = 0; i < trimmed.size(); ++i) {
            const char16_t c = trimmed[i].unicode();
            bool outside = false;
            if (QChar::isHighSurrogate(c) && i + 1 < trimmed.size()
                && QChar::isLowSurrogate(trimmed[i + 1].unicode())) {
                outside = true;
                ++i;
            } else {
                outside = !inCodePage(c);
            }
            if (outside && bytes < stored)
                replaced = true;
            ++bytes;
        }
        if (bytes > stored)
            ++counts.cut;
        if (replaced)
            ++counts.replaced;
    }

    NativeFile file_;
    Encoding encoding_ = Encoding::Utf8;
    char separator_ = ';';
    QList<CsvColumn> recognised_;
    QStringList ignored_;
    std::vector<std::pair<int, Field>> columns_; // file column, card field
    Row row_ { 0 };
    QByteArray buffer_;
    qsizetype used_ = 0;
    qint64 offset_ = 0;
    bool atEnd_ = false;
    int line_ = 1; // of the place reached, for the messages
    Status status_;
};

// Leaves the store's append when the file fails half-way, so the catalogue is cut back.
struct ScanStopped {
};

} // namespace

QString CsvImport::ColumnKey(QStringView header)
{
    const QString decomposed = TrimBlanks(header).normalized(QString::NormalizationForm_D);
    QString key;
    key.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing)
            key.append(c);
    }
    return key.toCaseFolded();
}

Result<CsvPreview> CsvImport::Preview(const QString& csvPath, int firstRows)
{
    Scanner scanner;
    if (Status opened = scanner.open(csvPath); !opened)
        return Failure { opened.error() };
    CsvPreview preview;
    preview.encoding = scanner.encoding() == Encoding::Utf8 ? QStringLiteral("UTF-8") : QStringLiteral("Windows-1252");
    preview.separator = QLatin1Char(scanner.separator());
    preview.recognised = scanner.recognised();
    preview.ignored = scanner.ignored();
    Counts counts;
    WineRecord record;
    while (scanner.next(record, counts)) {
        ++preview.rows;
        if (preview.firstRows.size() < firstRows) {
            std::array<QString, TextFields> texts;
            for (int f = 0; f < TextFields; ++f)
                texts[size_t(f)] = record.text(fieldAt(f));
            preview.firstRows.append(texts);
        }
    }
    if (!scanner.status())
        return Failure { scanner.status().error() };
    if (preview.rows == 0)
        return Failure { kHeaderOnly };
    preview.cutValues = counts.cut;
    preview.replacedValues = counts.replaced;
    preview.lineBreaks = counts.lineBreaks;
    return preview;
}

Result<int> CsvImport::Import(const QString& csvPath, const QString& cataloguePath)
{
    Scanner scanner;
    if (Status opened = scanner.open(csvPath); !opened)
        return Failure { opened.error() };
    Counts counts;
    // The first row is read before the catalogue is opened, so a file with none touches nothing.
    WineRecord first;
    if (!scanner.next(first, counts))
        return Failure { scanner.status().ok() ? kHeaderOnly : scanner.status().error() };

    bool firstGiven = false;
    const bool existed = QFileInfo::exists(cataloguePath);
    const Result<int> outcome = [&]() -> Result<int> {
        CatalogueStore store;
        try {
            store.OpenCatalogue(cataloguePath, CatalogueStore::Access::Write);
            const int appended = store.AppendCards([&](WineRecord& record) {
                if (!firstGiven) {
                    firstGiven = true;
                    record = first;
                    return true;
                }
                if (scanner.next(record, counts))
                    return true;
                if (!scanner.status().ok())
                    throw ScanStopped();
                return false;
            });
            store.CloseCatalogue();
            return appended;
        } catch (const StoreError& error) {
            return Failure { error.description() };
        } catch (const ScanStopped&) {
            return Failure { scanner.status().error() };
        }
    }();
    // The store creates a missing catalogue; a failed import does not leave it behind.
    if (!outcome.ok() && !existed && QFileInfo(cataloguePath).size() == 0)
        QFile::remove(cataloguePath);
    return outcome;
}
