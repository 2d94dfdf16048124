#include "storage/CsvImport.h"

#include "base/PlatformFile.h"
#include "storage/CatalogueFiles.h"
#include "storage/CatalogueStore.h"
#include "storage/Cp1252.h"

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

// Plain ASCII, eight bytes at a time.
bool IsAscii(std::string_view bytes)
{
    size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        quint64 eight;
        std::memcpy(&eight, bytes.data() + i, 8);
        if (eight & 0x8080808080808080ull)
            return false;
    }
    for (; i < bytes.size(); ++i) {
        if (static_cast<unsigned char>(bytes[i]) >= 0x80)
            return false;
    }
    return true;
}

struct Counts {
    int cut = 0;
    int replaced = 0;
    int lineBreaks = 0;
};

// A trimmed UTF-8 value stored byte for byte as setText stores its decoded text, without
// building the text: at most 255 UTF-16 units, one byte for each character (a "?" for one
// outside the code page, a surrogate pair included), then at most the field's width.
void StoreUtf8(WineRecord& record, Field field, std::string_view trimmed, Counts& counts)
{
    const auto* p = reinterpret_cast<const unsigned char*>(trimmed.data());
    const size_t end = trimmed.size();
    const FieldInfo& info = fieldInfo(field);
    char* stored = record.data() + info.offset;
    int length = 0; // bytes stored
    int units = 0;
    int characters = 0; // of the whole trimmed value
    bool replaced = false;
    const int width = info.width;
    for (size_t i = 0; i < end; ++characters) {
        char32_t c = p[i];
        if (c < 0x80) {
            // A run of ASCII, one byte and one unit per character, copied at once.
            size_t run = i + 1;
            while (run < end && p[run] < 0x80)
                ++run;
            const int n = static_cast<int>(run - i);
            if (units < 255) {
                const int counted = std::min(n, 255 - units);
                const int taken = std::min(counted, width - length);
                if (taken > 0) {
                    std::memcpy(stored + 1 + length, p + i, static_cast<size_t>(taken));
                    length += taken;
                }
                units += counted;
            }
            characters += n - 1;
            i = run;
            continue;
        }
        size_t n = 1;
        if (c >= 0xC0) {
            n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
            if (i + n > end) { // the file changed since it was checked
                n = end - i;
                c = 0xFFFD;
            } else if (n == 2) {
                c = ((c & 0x1F) << 6) | (p[i + 1] & 0x3Fu);
            } else if (n == 3) {
                c = ((c & 0x0F) << 12) | ((p[i + 1] & 0x3Fu) << 6) | (p[i + 2] & 0x3Fu);
            } else {
                c = ((c & 0x07) << 18) | ((p[i + 1] & 0x3Fu) << 12) | ((p[i + 2] & 0x3Fu) << 6) | (p[i + 3] & 0x3Fu);
            }
        } else if (c >= 0x80) {
            c = 0xFFFD;
        }
        i += n;
        const int need = c >= 0x10000 ? 2 : 1;
        if (units >= 255)
            continue; // counted, not stored
        // A pair cut in half by the 255 units is a "?" as the whole pair is.
        bool outside = false;
        const char byte = Cp1252::encode(c, outside);
        units += need;
        if (length < width) {
            stored[1 + length++] = byte;
            replaced = replaced || outside;
        }
    }
    stored[0] = static_cast<char>(length);
    if (length < characters)
        ++counts.cut;
    if (replaced)
        ++counts.replaced;
}

// One record of the file: the values of its first `capacity` columns, and how many line
// breaks each held. A value is a view into the bytes read, or into `copies` when its
// quotes had to be taken out.
struct Row {
    std::vector<std::string_view> values;
    std::vector<std::string> copies;
    std::vector<int> breaks;
    int count = 0; // values the record has, the ones past capacity included

    explicit Row(int capacity)
        : values(static_cast<size_t>(capacity))
        , copies(static_cast<size_t>(capacity))
        , breaks(static_cast<size_t>(capacity))
    {
    }
    int capacity() const { return static_cast<int>(values.size()); }
};

enum class Parse { Record, NeedMore, OpenQuote };

// The bytes that end an unquoted value.
struct Stops {
    explicit Stops(char separator)
    {
        stop.fill(false);
        stop[static_cast<unsigned char>(separator)] = true;
        stop['\r'] = true;
        stop['\n'] = true;
    }
    bool operator()(char c) const { return stop[static_cast<unsigned char>(c)]; }
    std::array<bool, 256> stop;
};

// The first of [q, end) that is one of three bytes; eight bytes at a time while none is.
const char* FindAny(const char* q, const char* end, char a, char b, char c)
{
    constexpr quint64 ones = 0x0101010101010101ull;
    constexpr quint64 highs = 0x8080808080808080ull;
    const quint64 pa = ones * static_cast<unsigned char>(a);
    const quint64 pb = ones * static_cast<unsigned char>(b);
    const quint64 pc = ones * static_cast<unsigned char>(c);
    const auto hasZero = [](quint64 x) { return (x - ones) & ~x & highs; };
    while (end - q >= 8) {
        quint64 eight;
        std::memcpy(&eight, q, 8);
        if (hasZero(eight ^ pa) | hasZero(eight ^ pb) | hasZero(eight ^ pc))
            break;
        q += 8;
    }
    while (q < end && *q != a && *q != b && *q != c)
        ++q;
    return q;
}

// Parses the record at the start of [begin, end). `atEnd` tells that no more bytes follow.
Parse ParseRecord(const char* begin, const char* end, bool atEnd, char separator, Row& row, const char*& next)
{
    const Stops stops(separator);
    const char* p = begin;
    int column = 0;
    for (;;) {
        const bool kept = column < row.capacity();
        std::string_view value;
        int breaks = 0;
        if (p < end && *p == '"') {
            ++p;
            std::string* copy = nullptr; // once the value is not one plain run of bytes
            for (;;) {
                const char* q = FindAny(p, end, '"', '\r', '\n');
                if (q == end)
                    return atEnd ? Parse::OpenQuote : Parse::NeedMore;
                if (q + 1 == end && !atEnd) // a doubled quote or a CR LF may be cut in two
                    return Parse::NeedMore;
                const bool closing = *q == '"' && (q + 1 == end || q[1] != '"');
                if (closing && !copy && (q + 1 == end || stops(q[1]))) {
                    value = std::string_view(p, static_cast<size_t>(q - p));
                    p = q + 1;
                    break;
                }
                if (kept && !copy) {
                    copy = &row.copies[static_cast<size_t>(column)];
                    copy->clear();
                }
                if (copy)
                    copy->append(p, static_cast<size_t>(q - p));
                if (closing) {
                    p = q + 1;
                    break;
                }
                if (*q == '"') {
                    if (copy)
                        copy->push_back('"');
                    p = q + 2;
                    continue;
                }
                // A line break inside a value is kept as one blank.
                p = q + ((*q == '\r' && q + 1 < end && q[1] == '\n') ? 2 : 1);
                if (copy)
                    copy->push_back(' ');
                ++breaks;
            }
            // Anything between the closing quote and the separator belongs to the value too.
            const char* q = p;
            while (q < end && !stops(*q))
                ++q;
            if (copy) {
                copy->append(p, static_cast<size_t>(q - p));
                value = *copy;
            }
            p = q;
        } else {
            const char* q = FindAny(p, end, separator, '\r', '\n');
            value = std::string_view(p, static_cast<size_t>(q - p));
            p = q;
        }
        if (kept) {
            row.values[static_cast<size_t>(column)] = value;
            row.breaks[static_cast<size_t>(column)] = breaks;
        }
        ++column;
        if (p == end) {
            if (!atEnd)
                return Parse::NeedMore;
            next = end;
            break;
        }
        if (*p == separator) {
            ++p;
            continue;
        }
        if (*p == '\r' && p + 1 == end && !atEnd)
            return Parse::NeedMore;
        next = p + ((*p == '\r' && p + 1 < end && p[1] == '\n') ? 2 : 1);
        break;
    }
    for (int c = column; c < row.capacity(); ++c) {
        row.values[static_cast<size_t>(c)] = {};
        row.breaks[static_cast<size_t>(c)] = 0;
    }
    row.count = column;
    return Parse::Record;
}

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
            // Trimmed values of the recognised columns; a row without any is left out.
            bool any = false;
            for (size_t c = 0; c < columns_.size(); ++c) {
                trimmed_[c] = TrimBlanks(row_.values[size_t(columns_[c].first)]);
                any = any || !trimmed_[c].empty();
            }
            if (!any)
                continue; // a blank line, or a row of empty cells
            record.clear();
            for (size_t c = 0; c < columns_.size(); ++c) {
                counts.lineBreaks += row_.breaks[size_t(columns_[c].first)];
                store(record, columns_[c].second, trimmed_[c], counts);
            }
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

    QString decode(std::string_view bytes) const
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
            for (int f = 0; f < TextFieldCount; ++f)
                k.insert(CsvImport::ColumnKey(FieldHeading(fieldAt(f))), f);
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
        Status broken; // the first line as one separator reads it, when it cannot be read so
        for (const char separator : { ';', '\t', ',' }) {
            const char* next = nullptr;
            if (!parse(separator, header, next)) {
                if (readFailed_)
                    return status_;
                if (broken.ok())
                    broken = status_;
                status_ = {};
                continue;
            }
            int recognised = 0;
            for (int c = 0; c < std::min(header.count, header.capacity()); ++c)
                recognised += keys.contains(CsvImport::ColumnKey(decode(header.values[size_t(c)]))) ? 1 : 0;
            separatorSeen = separatorSeen || header.count > 1;
            if (recognised > best.recognised || (recognised == best.recognised && header.count > best.columns))
                best = { separator, recognised, header.count };
        }
        if (best.recognised <= 0) {
            if (!broken.ok() && !separatorSeen)
                return broken;
            return Failure { separatorSeen ? kNoColumn : kNoSeparator };
        }

        separator_ = best.separator;
        const char* next = nullptr;
        if (!parse(separator_, header, next))
            return status_;
        consume(next);
        std::array<bool, TextFieldCount> taken {};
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
        trimmed_.resize(columns_.size());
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
            readFailed_ = true;
            return false;
        }
        buffer_.resize(kept + got.value());
        offset_ += got.value();
        atEnd_ = got.value() == 0;
        return true;
    }

    // One trimmed value into its field, as setText stores it, counting what storing changes.
    void store(WineRecord& record, Field field, std::string_view value, Counts& counts) const
    {
        if (encoding_ == Encoding::Windows1252 || IsAscii(value)) {
            // The bytes are the stored text already: no conversion, nothing outside the code page.
            record.setStoredText(field, value);
            if (value.size() > static_cast<size_t>(fieldWidth(field)))
                ++counts.cut;
            return;
        }
        StoreUtf8(record, field, value, counts);
    }

    NativeFile file_;
    Encoding encoding_ = Encoding::Utf8;
    char separator_ = ';';
    QList<CsvColumn> recognised_;
    QStringList ignored_;
    std::vector<std::pair<int, Field>> columns_; // file column, card field
    std::vector<std::string_view> trimmed_; // one for each of columns_
    Row row_ { 0 };
    QByteArray buffer_;
    qsizetype used_ = 0;
    qint64 offset_ = 0;
    bool atEnd_ = false;
    int line_ = 1; // of the place reached, for the messages
    Status status_;
    bool readFailed_ = false;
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
            std::array<QString, TextFieldCount> texts;
            for (int f = 0; f < TextFieldCount; ++f)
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

Result<int> CsvImport::Import(const QString& csvPath, const QString& cataloguePath, bool* catalogueUntouched)
{
    if (catalogueUntouched)
        *catalogueUntouched = true;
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
            const int appended = store.AppendCards([&](WineRecord& record) -> Result<bool> {
                if (!firstGiven) {
                    firstGiven = true;
                    record = first;
                    return true;
                }
                if (scanner.next(record, counts))
                    return true;
                if (!scanner.status().ok())
                    return Failure { scanner.status().error() };
                return false;
            });
            store.CloseCatalogue();
            return appended;
        } catch (const UnrestoredAppendError& error) {
            if (catalogueUntouched)
                *catalogueUntouched = false;
            return Failure { error.description() };
        } catch (const StoreError& error) {
            return Failure { error.description() };
        }
    }();
    // The store creates a missing catalogue; a failed import does not leave it behind.
    if (!outcome.ok() && !existed && QFileInfo(cataloguePath).size() == 0) {
        if (const Status removed = CatalogueFiles::Remove(cataloguePath); !removed)
            return Failure { outcome.error() + QLatin1Char('\n') + removed.error() };
    }
    return outcome;
}
