#include "storage/CsvImport.h"

#include "base/Job.h"
#include "base/PlatformFile.h"
#include "storage/CatalogueFiles.h"
#include "storage/CatalogueStore.h"
#include "storage/Cp1252.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>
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
                     "nominare i campi della scheda, per esempio \"Nome vino\" (oppure \"Vino\", \"Wine\"), "
                     "\"Produttore\", \"Annata\".");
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
    explicit Scanner(JobControl* control = nullptr)
        : control_(control)
    {
    }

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
    const QStringList& headers() const { return headers_; }
    const QList<ColumnTarget>& suggested() const { return suggested_; }
    const Status& status() const { return status_; }

    // Where each column's values go from now on.
    void setPlan(const CsvPlan& plan)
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
        row_ = Row(widest);
        trimmed_.resize(columns_.size());
    }

    // The trimmed values of the next row with any, one for each column; for a look at the
    // file before a plan is chosen.
    QStringList peekValues()
    {
        Row row(int(headers_.size()));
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

    // The lines of the file the last row took, and whether a value of it spans lines.
    int rowFirstLine() const { return rowFirstLine_; }
    int rowLastLine() const { return rowLastLine_; }

    // The next row with a value in a used column, as a card; false at the end of the file,
    // on a failure or once cancelled (see status()).
    bool next(WineRecord& record, Counts& counts)
    {
        for (;;) {
            if (control_ && control_->cancelled()) {
                status_ = Failure { CsvImport::CancelledMessage };
                return false;
            }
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
            record.clear();
            std::string_view note;
            for (size_t c = 0; c < columns_.size(); ++c) {
                counts.lineBreaks += row_.breaks[size_t(columns_[c].first)];
                if (columns_[c].second == Field::Note && !noteColumns_.empty())
                    note = trimmed_[c]; // stored below, with the columns that join it
                else
                    store(record, columns_[c].second, trimmed_[c], counts);
            }
            if (!noteColumns_.empty()) {
                // Columns no field fits, kept in the note as "Header: value".
                note_.assign(note);
                for (const int c : noteColumns_) {
                    const std::string_view value = TrimBlanks(row_.values[size_t(c)]);
                    counts.lineBreaks += row_.breaks[size_t(c)];
                    if (value.empty())
                        continue;
                    if (!note_.empty())
                        note_ += "; ";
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
        if (control_)
            control_->setTotal(offset);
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
        // Spreadsheets may start the file with the separator they used: "sep=;".
        char named = 0;
        {
            const QByteArrayView rest = QByteArrayView(buffer_).sliced(used_);
            qsizetype end = rest.indexOf('\n');
            const QByteArrayView line = (end < 0 ? rest : rest.first(end)).trimmed();
            if (line.size() == 5 && line.first(4).compare("sep=", Qt::CaseInsensitive) == 0
                && (line[4] == ';' || line[4] == ',' || line[4] == '\t' || line[4] == '|')) {
                named = line[4];
                consume(buffer_.constData() + used_ + (end < 0 ? rest.size() : end + 1));
            }
        }

        Row header(kMostColumns);
        struct Choice {
            char separator;
            int recognised;
            int columns;
        };
        Choice best { 0, -1, 0 };
        bool separatorSeen = false;
        Status broken; // the first line as one separator reads it, when it cannot be read so
        const std::vector<char> candidates = named ? std::vector<char> { named } : std::vector<char> { ';', '\t', ',' };
        for (const char separator : candidates) {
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
                recognised += CsvImport::FieldForHeader(decode(header.values[size_t(c)])) ? 1 : 0;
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
            const std::string_view raw = TrimBlanks(header.values[size_t(c)]);
            QString text = decode(raw);
            const std::optional<Field> field = CsvImport::FieldForHeader(text);
            ColumnTarget target;
            if (field && !taken[size_t(*field)]) {
                taken[size_t(*field)] = true;
                target = { ColumnTarget::ToField, *field };
            }
            if (text.isEmpty())
                text = QStringLiteral("Colonna %1").arg(c + 1);
            rawHeaders_.push_back(raw.empty() ? text.toStdString() : std::string(raw));
            headers_.append(text);
            suggested_.append(target);
        }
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
        if (control_)
            control_->setDone(offset_);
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

    JobControl* control_;
    NativeFile file_;
    Encoding encoding_ = Encoding::Utf8;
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

const QString CsvImport::CancelledMessage = QStringLiteral("Importazione annullata.");

QString CsvImport::ColumnKey(QStringView header)
{
    const QString decomposed = header.toString().normalized(QString::NormalizationForm_D);
    QString key;
    key.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.isLetterOrNumber())
            key.append(c);
    }
    return key.toCaseFolded();
}

namespace
{

// Header names people and programs give the fields, as ColumnKey writes them. The export's
// own headings are added to these.
const QHash<QString, Field>& HeaderNames()
{
    static const QHash<QString, Field> names = [] {
        QHash<QString, Field> n;
        const auto add = [&n](Field field, std::initializer_list<const char*> keys) {
            for (const char* key : keys)
                n.insert(QString::fromUtf8(key), field);
        };
        add(Field::Nome, { "nomevino", "nome", "name",         "nomedelvino",   "vino",     "vini",      "wine",
                           "winename",         "wines",         "label",    "vin",       "nomduvin",
                           "appellationcuvee", "cuvee",         "wein",     "weinname",  "bezeichnung",
                           "nombre",           "nombredelvino", "vinho",    "etichetta", "denominazionecommerciale",
                           "prodotto",         "product",       "articolo", "item" });
        add(Field::Produttore,
            { "produttore",   "producer", "producername", "maker",      "viticoltore", "azienda",  "aziendaagricola",
              "casavinicola", "marca",    "brand",        "producteur", "domaine",     "chateau",  "proprietaire",
              "erzeuger",     "weingut",  "winzer",       "productor",  "bodegas",     "produtor", "nomeproduttore" });
        add(Field::Designazione,
            { "designazione",
              "denominazione",
              "denominazionedorigine",
              "doc",
              "docg",
              "igt",
              "igp",
              "dop",
              "aoc",
              "aop",
              "appellation",
              "appellationdorigine",
              "designation",
              "ava",
              "do",
              "doca",
              "dop",
              "denominacion",
              "denominaciondeorigen",
              "classification",
              "classificazione",
              "qualitatsstufe",
              "qualitat",
              "qualitaetsstufe" });
        add(Field::Nazione, { "nazione", "paese", "stato", "country", "pays", "land", "pais", "nation" });
        add(Field::Regione, { "regione", "region", "regiao", "weinbaugebiet" });
        add(Field::Zona,
            { "zona", "sottozona", "subregion", "subregione", "zone", "area", "localita", "locality", "lieudit",
              "anbaugebiet", "lage", "subzona", "cru", "vigneto", "vineyard" });
        add(Field::Cantina, { "cantina", "winery", "nomecantina", "cave", "kellerei", "bodega", "adega" });
        add(Field::Annata,
            { "annata", "anno", "vendemmia", "vintage", "year", "millesime", "annee", "jahrgang", "anada", "cosecha",
              "colheita" });
        add(Field::Invecchiamento,
            { "invecchiamento", "affinamento", "ageing", "aging", "elevage", "ausbau", "crianza", "envejecimiento",
              "barrique" });
        add(Field::Maturazione, { "maturazione", "maturation", "maturita", "reifung", "maduracion" });
        add(Field::Colore,
            { "colore", "tipologia", "tipo", "color", "colour", "type", "winetype", "couleur", "farbe", "weinfarbe",
              "cor" });
        add(Field::Profumo,
            { "profumo", "profumi", "naso", "olfatto", "bouquet", "aroma", "aromas", "nose", "nez", "duft", "nariz" });
        add(Field::Gusto,
            { "gusto", "bocca", "palato", "taste", "palate", "bouche", "gout", "geschmack", "sabor", "boca" });
        add(Field::Retrogusto,
            { "retrogusto", "finale", "persistenza", "finish", "aftertaste", "finale", "abgang", "final",
              "retrogusto" });
        add(Field::Grado,
            { "gradoalcolico",
              "grado",
              "gradi",
              "gradazione",
              "gradazionealcolica",
              "alcol",
              "alcool",
              "alcolvol",
              "alcohol",
              "alcoholcontent",
              "alcoholbyvolume",
              "abv",
              "abvpercent",
              "vol",
              "alc",
              "alcvol",
              "degre",
              "degrealcoolique",
              "teneurenalcool",
              "alkohol",
              "alkoholgehalt",
              "graduacion",
              "graduacionalcoholica",
              "teoralcoolico" });
        add(Field::Acidita, { "acidita", "acidity", "acidite", "saure", "saeure", "acidez", "aciditatotale" });
        add(Field::Sapidita, { "sapidita", "salinita", "mineralita", "sapidity", "salinity", "minerality" });
        add(Field::Accostamenti,
            { "accostamentigastronomici", "accostamenti", "abbinamenti", "abbinamento", "abbinamenticonsigliati",
              "pairing", "pairings", "foodpairing", "foodpairings", "accords", "accordsmetsvins", "accordmetsvin",
              "speiseempfehlung", "speisen", "maridaje", "maridajes" });
        add(Field::Astringenza,
            { "astringenza", "tannini", "tannicita", "astringency", "tannin", "tannins", "tanins", "tannine",
              "taninos" });
        add(Field::Temperatura,
            { "temperaturadiservizio", "temperatura", "temperaturaservizio", "servingtemperature", "servingtemp",
              "temperature", "temp", "temperaturedeservice", "serviertemperatur", "trinktemperatur",
              "temperaturadeservicio" });
        add(Field::Fornitore,
            { "fornitore", "rivenditore", "enoteca", "acquistatoda", "supplier", "vendor", "merchant", "store", "shop",
              "retailer", "purchasedfrom", "fournisseur", "caviste", "lieferant", "handler", "haendler", "proveedor",
              "distribuidor", "distributore" });
        add(Field::Tel, { "tel", "telefono", "telefonofornitore", "phone", "telephone", "telefon", "telefone" });
        add(Field::Prezzo,
            { "prezzo", "prezzounitario", "prezzodiacquisto", "costo", "price", "unitprice", "purchaseprice", "cost",
              "prix", "prixdachat", "preis", "einkaufspreis", "precio", "preco", "valore", "value" });
        add(Field::Conservazione,
            { "contenitoreperconservazione", "conservazione", "storage", "storagecontainer", "lagerung", "conservation",
              "almacenamiento" });
        add(Field::Consumo,
            { "contenitoreperconsumo", "consumo", "formato", "bottiglia", "size", "bottlesize", "format", "bottle",
              "contenance", "bouteille", "flasche", "flaschengrosse", "tamano", "formatodebotella", "garrafa" });
        add(Field::Note,
            { "note",         "nota",        "notes",       "commento",     "commenti",      "osservazioni",
              "descrizione",  "comment",     "comments",    "remarks",      "description",   "tastingnote",
              "tastingnotes", "remarques",   "commentaire", "commentaires", "bemerkung",     "bemerkungen",
              "notizen",      "anmerkungen", "notas",       "comentarios",  "observaciones", "notasdecata" });
        for (int f = 0; f < TextFieldCount; ++f)
            n.insert(CsvImport::ColumnKey(FieldHeading(fieldAt(f))), fieldAt(f));
        return n;
    }();
    return names;
}

// Words that only qualify the word next to them ("Nome cantina", "Wine name").
bool Qualifier(const QString& key)
{
    static const QSet<QString> words
        = { QStringLiteral("nome"), QStringLiteral("name"), QStringLiteral("nom"), QStringLiteral("nombre"),
            QStringLiteral("di"),   QStringLiteral("del"),  QStringLiteral("de"),  QStringLiteral("du"),
            QStringLiteral("the"),  QStringLiteral("of"),   QStringLiteral("per"), QStringLiteral("in") };
    return words.contains(key);
}

// Name, producer and vintage as the search compares them: blanks around left out, a..z as A..Z.
std::string DuplicateKey(const WineRecord& record)
{
    std::string key;
    for (const Field field : { Field::Nome, Field::Produttore, Field::Annata }) {
        for (const char c : TrimBlanks(record.storedText(field)))
            key.push_back((c >= 'a' && c <= 'z') ? char(c - 32) : c);
        key.push_back('\x1F');
    }
    return key;
}

bool Incomplete(const WineRecord& record)
{
    return TrimBlanks(record.storedText(Field::Nome)).empty()
        || TrimBlanks(record.storedText(Field::Produttore)).empty();
}

using Keys = QSet<QByteArray>;

// The cards of the catalogue as duplicate keys; none when it does not exist yet.
void ReadKeys(const CatalogueStore& store, Keys& keys)
{
    store.ScanCards({ Field::Nome, Field::Produttore, Field::Annata }, [&keys](int, const WineRecord& record) {
        const std::string key = DuplicateKey(record);
        keys.insert(QByteArray(key.data(), qsizetype(key.size())));
        return true;
    });
}

bool Listed(int count)
{
    return count <= CsvImport::ListedLines;
}

// Reads rows as `plan` says, leaving out the ones it leaves out, and tells the preview.
class PlannedRows
{
public:
    PlannedRows(Scanner& scanner, const CsvPlan& plan, const Keys* keys, CsvPreview* preview)
        : scanner_(scanner)
        , plan_(plan)
        , keys_(keys)
        , preview_(preview)
    {
    }

    bool next(WineRecord& record)
    {
        while (scanner_.next(record, counts)) {
            const int line = scanner_.rowFirstLine();
            if (preview_ && scanner_.rowLastLine() > line) {
                if (Listed(++preview_->spanningRows))
                    preview_->spanningLines.append({ line, scanner_.rowLastLine() });
            }
            if (plan_.requireNameAndProducer && Incomplete(record)) {
                if (preview_ && Listed(++preview_->incomplete))
                    preview_->incompleteLines.append(line);
                continue;
            }
            if (keys_) {
                const std::string key = DuplicateKey(record);
                if (keys_->contains(QByteArray::fromRawData(key.data(), qsizetype(key.size())))) {
                    if (preview_ && Listed(++preview_->duplicates))
                        preview_->duplicateLines.append(line);
                    if (plan_.skipDuplicates)
                        continue;
                }
            }
            return true;
        }
        return false;
    }

    Counts counts;

private:
    Scanner& scanner_;
    const CsvPlan& plan_;
    const Keys* keys_;
    CsvPreview* preview_;
};

} // namespace

std::optional<Field> CsvImport::FieldForHeader(QStringView header)
{
    const QHash<QString, Field>& names = HeaderNames();
    const QString key = ColumnKey(header);
    if (key.isEmpty())
        return std::nullopt;
    if (const auto found = names.constFind(key); found != names.constEnd())
        return *found;
    // "Prezzo (EUR)", "Alc. % vol.", "Cantina/Produttore": the first word that names a field,
    // one that only qualifies another last of all.
    const QString folded = header.toString().normalized(QString::NormalizationForm_D);
    QStringList words;
    QString word;
    for (const QChar c : folded) {
        if (c.isLetterOrNumber()) {
            word.append(c);
        } else if (c.category() != QChar::Mark_NonSpacing && !word.isEmpty()) {
            words.append(word.toCaseFolded());
            word.clear();
        }
    }
    if (!word.isEmpty())
        words.append(word.toCaseFolded());
    std::optional<Field> qualified;
    for (const QString& w : std::as_const(words)) {
        const auto found = names.constFind(w);
        if (found == names.constEnd())
            continue;
        if (!Qualifier(w))
            return *found;
        if (!qualified)
            qualified = *found;
    }
    if (words.size() == 1)
        return qualified;
    return std::nullopt;
}

Result<CsvLayout> CsvImport::Inspect(const QString& csvPath)
{
    Scanner scanner;
    if (Status opened = scanner.open(csvPath); !opened)
        return Failure { opened.error() };
    CsvLayout layout;
    layout.encoding = scanner.encoding() == Encoding::Utf8 ? QStringLiteral("UTF-8") : QStringLiteral("Windows-1252");
    layout.separator = QLatin1Char(scanner.separator());
    layout.headers = scanner.headers();
    layout.suggested = scanner.suggested();
    layout.firstValues = scanner.peekValues();
    return layout;
}

CsvPlan CsvImport::PlainPlan(const CsvLayout& layout)
{
    CsvPlan plan;
    plan.columns = layout.suggested;
    return plan;
}

CsvPlan CsvImport::SuggestedPlan(const CsvLayout& layout)
{
    CsvPlan plan;
    plan.columns = layout.suggested;
    const auto column = [&plan](Field field) {
        for (int c = 0; c < int(plan.columns.size()); ++c) {
            if (plan.columns[c].kind == ColumnTarget::ToField && plan.columns[c].field == field)
                return c;
        }
        return -1;
    };
    // Cellar lists often name the maker "Winery" or "Bodega" and have no other column for it.
    if (const int winery = column(Field::Cantina); winery >= 0 && column(Field::Produttore) < 0)
        plan.columns[winery].field = Field::Produttore;
    for (ColumnTarget& target : plan.columns) {
        if (target.kind == ColumnTarget::Ignore)
            target.kind = ColumnTarget::ToNote; // nothing of the file is lost unless the user says so
    }
    plan.requireNameAndProducer = true;
    plan.skipDuplicates = true;
    return plan;
}

Result<CsvPreview> CsvImport::Preview(const QString& csvPath, const CsvPlan* plan, const QString& cataloguePath,
                                      JobControl* control, int firstRows)
{
    Scanner scanner(control);
    if (Status opened = scanner.open(csvPath); !opened)
        return Failure { opened.error() };
    CsvLayout layout;
    layout.headers = scanner.headers();
    layout.suggested = scanner.suggested();
    const CsvPlan used = plan ? *plan : PlainPlan(layout);
    scanner.setPlan(used);

    CsvPreview preview;
    preview.encoding = scanner.encoding() == Encoding::Utf8 ? QStringLiteral("UTF-8") : QStringLiteral("Windows-1252");
    preview.separator = QLatin1Char(scanner.separator());
    for (int c = 0; c < int(layout.headers.size()); ++c) {
        const ColumnTarget target = c < int(used.columns.size()) ? used.columns[c] : ColumnTarget {};
        if (target.kind == ColumnTarget::ToField)
            preview.recognised.append({ layout.headers[c], target.field });
        else if (target.kind == ColumnTarget::ToNote)
            preview.toNote.append(layout.headers[c]);
        else
            preview.ignored.append(layout.headers[c]);
    }

    Keys keys;
    bool lookForDuplicates = !cataloguePath.isEmpty() && QFileInfo::exists(cataloguePath);
    if (lookForDuplicates) {
        try {
            CatalogueStore store;
            store.OpenCatalogue(cataloguePath, CatalogueStore::Access::Read);
            ReadKeys(store, keys);
            store.CloseCatalogue();
        } catch (const StoreError&) {
            // The file is what is previewed: a catalogue that cannot be read now is told by
            // the import itself, which reads it again under its lock.
            lookForDuplicates = false;
        }
    }
    PlannedRows rows(scanner, used, lookForDuplicates ? &keys : nullptr, &preview);
    WineRecord record;
    bool any = false;
    while (rows.next(record)) {
        any = true;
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
    if (!any && preview.incomplete == 0 && preview.duplicates == 0)
        return Failure { kHeaderOnly };
    preview.cutValues = rows.counts.cut;
    preview.replacedValues = rows.counts.replaced;
    preview.lineBreaks = rows.counts.lineBreaks;
    return preview;
}

Result<int> CsvImport::Import(const QString& csvPath, const QString& cataloguePath, bool* catalogueUntouched)
{
    const Result<CsvLayout> layout = Inspect(csvPath);
    if (!layout)
        return Failure { layout.error() };
    return Import(csvPath, cataloguePath, PlainPlan(layout.value()), nullptr, catalogueUntouched);
}

Result<int> CsvImport::Import(const QString& csvPath, const QString& cataloguePath, const CsvPlan& plan,
                              JobControl* control, bool* catalogueUntouched)
{
    if (catalogueUntouched)
        *catalogueUntouched = true;
    Scanner scanner(control);
    if (Status opened = scanner.open(csvPath); !opened)
        return Failure { opened.error() };
    scanner.setPlan(plan);
    Keys keys;
    PlannedRows rows(scanner, plan, plan.skipDuplicates ? &keys : nullptr, nullptr);
    // A row with something to import is found before the catalogue is opened, so a file with
    // none touches nothing.
    WineRecord first;
    {
        const CsvPlan checkOnly { plan.columns, plan.requireNameAndProducer, false };
        PlannedRows probe(scanner, checkOnly, nullptr, nullptr);
        if (!probe.next(first))
            return Failure { scanner.status().ok() ? kHeaderOnly : scanner.status().error() };
        rows.counts = probe.counts;
    }

    bool firstGiven = false;
    const bool existed = QFileInfo::exists(cataloguePath);
    const Result<int> outcome = [&]() -> Result<int> {
        CatalogueStore store;
        try {
            store.OpenCatalogue(cataloguePath, CatalogueStore::Access::Write);
            if (plan.skipDuplicates)
                ReadKeys(store, keys);
            const int appended = store.AppendCards([&](WineRecord& record) -> Result<bool> {
                if (!firstGiven) {
                    firstGiven = true;
                    const std::string key = DuplicateKey(first);
                    if (!plan.skipDuplicates
                        || !keys.contains(QByteArray::fromRawData(key.data(), qsizetype(key.size())))) {
                        record = first;
                        return true;
                    }
                }
                if (rows.next(record))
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
