/*
 * Keeps each catalogue's cellar book as an append-only text file with one line per entry. A line
 * holds tab-separated fields, with text fields in UTF-8 and tab, line feed, carriage return and
 * backslash escaped with a backslash, and ends with a CRC-32 of the rest of the line in eight hex
 * digits. Encode and Parse are the two directions of that line format. CellarLedger replays parsed
 * entries in file order into per-card bottles, locations, purchase prices and drinking windows.
 * Load reads the whole book under the catalogue's read lock. Append takes the write lock, replays
 * the book to Check the new entry against the bottles on hand, cuts a torn tail, then writes and
 * syncs the one new line.
 */
#include "cellar/CellarBook.h"

#include "base/Log.h"
#include "base/PlatformFile.h"
#include "base/Text.h"
#include "storage/CatalogueCommand.h"
#include "storage/CatalogueFiles.h"

#include <QFileInfo>
#include <QLocale>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <zlib.h>

namespace
{

// The largest number of bottles one entry may carry: far beyond any cellar, far below overflow.
constexpr int kMostBottles = 1'000'000;

// The letter is the first field of each line, and ParseLine maps it back to the kind. '?' matches
// no case there, so such a line would be read as foreign.
char KindLetter(CellarEntry::Kind kind)
{
    switch (kind) {
    case CellarEntry::Kind::Movement:
        return 'M';
    case CellarEntry::Kind::Transfer:
        return 'S';
    case CellarEntry::Kind::Window:
        return 'F';
    }
    return '?';
}

// Works on the UTF-8 bytes. Bytes of multi-byte characters are all 0x80 or above, so they never
// match these ASCII cases and pass through unchanged. A tab inside a note therefore cannot split a
// field, nor a line feed a line: "a<tab>b" is written as a, backslash, t, b.
void AppendEscaped(QByteArray& out, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    for (const char c : utf8) {
        switch (c) {
        case '\\':
            out.append("\\\\");
            break;
        case '\t':
            out.append("\\t");
            break;
        case '\n':
            out.append("\\n");
            break;
        case '\r':
            out.append("\\r");
            break;
        default:
            out.append(c);
        }
    }
}

// Fields without a backslash are decoded directly. Any other escaped character stands for itself,
// so two backslashes give one. A lone backslash at the end of a field is kept as it is.
QString Unescaped(QByteArrayView field)
{
    if (!field.contains('\\'))
        return QString::fromUtf8(field);
    QByteArray plain;
    plain.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        char c = field[i];
        if (c == '\\' && i + 1 < field.size()) {
            const char next = field[++i];
            c = next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
        }
        plain.append(c);
    }
    return QString::fromUtf8(plain);
}

// zlib's CRC-32 started from 0 over the line body. The same call on write and read makes the two
// sums comparable.
quint32 Checksum(QByteArrayView bytes)
{
    return static_cast<quint32>(
        crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// A whole number of at most 18 digits, with an optional minus sign.
bool ToNumber(QByteArrayView text, qint64& value)
{
    // The 18-digit limit keeps n * 10 + 9 below the qint64 maximum of about 9.2e18, so the loop
    // cannot overflow. A lone "-" is refused as empty.
    bool negative = false;
    if (!text.isEmpty() && text.front() == '-') {
        negative = true;
        text = text.sliced(1);
    }
    if (text.isEmpty() || text.size() > 18)
        return false;
    qint64 n = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        n = n * 10 + (c - '0');
    }
    value = negative ? -n : n;
    return true;
}

// Both bounds are inclusive, and value is written only on success.
bool ToInt(QByteArrayView text, int& value, qint64 low, qint64 high)
{
    qint64 n = 0;
    if (!ToNumber(text, n) || n < low || n > high)
        return false;
    value = static_cast<int>(n);
    return true;
}

// "" or a year.
bool ToYear(QByteArrayView text, int& year)
{
    // year is set to 0 first, so an empty field yields 0 (no year).
    year = 0;
    return text.isEmpty() || ToInt(text, year, 1, 9999);
}

// Only the yyyy-MM-dd form is accepted. The field ranges let 2023-02-30 through, but QDate then
// reports it invalid.
bool ToDate(QByteArrayView text, QDate& date)
{
    int y = 0, m = 0, d = 0;
    if (text.size() != 10 || text[4] != '-' || text[7] != '-' || !ToInt(text.first(4), y, 1, 9999)
        || !ToInt(text.sliced(5, 2), m, 1, 12) || !ToInt(text.sliced(8, 2), d, 1, 31))
        return false;
    date = QDate(y, m, d);
    return date.isValid();
}

// One line without its line feed; false when it is no entry of ours.
bool ParseLine(QByteArrayView line, CellarEntry& entry)
{
    // The checksum is the text after the last tab and must be exactly eight characters, as in
    // "\t0000001f". A line without it, or with a sum that does not match, is treated as damaged.
    const qsizetype sumAt = line.lastIndexOf('\t');
    if (sumAt < 0 || line.size() - sumAt - 1 != 8)
        return false;
    bool hex = false;
    const quint32 sum = line.sliced(sumAt + 1).toUInt(&hex, 16);
    const QByteArrayView body = line.first(sumAt);
    if (!hex || sum != Checksum(body))
        return false;
    // At most eight fields. A ninth is refused before it would be stored past the array.
    QByteArrayView parts[8];
    int count = 0;
    qsizetype start = 0;
    for (;;) {
        const qsizetype tab = body.indexOf('\t', start);
        if (count == 8)
            return false;
        parts[count++] = body.sliced(start, (tab < 0 ? body.size() : tab) - start);
        if (tab < 0)
            break;
        start = tab + 1;
    }
    // Shared by every kind: a one-letter kind, a position of 1 or more, and a valid date.
    if (count < 3 || parts[0].size() != 1 || !ToInt(parts[1], entry.position, 1, INT32_MAX)
        || !ToDate(parts[2], entry.date))
        return false;
    switch (parts[0].front()) {
    case 'M':
        // Seven fields, with a signed quantity (purchase or take-out). An empty price field means
        // none (-1); a negative written price is refused.
        if (count != 7 || !ToInt(parts[3], entry.quantity, -kMostBottles, kMostBottles))
            return false;
        entry.kind = CellarEntry::Kind::Movement;
        entry.location = Unescaped(parts[4]);
        entry.priceCents = -1;
        if (!parts[5].isEmpty() && (!ToNumber(parts[5], entry.priceCents) || entry.priceCents < 0))
            return false;
        entry.note = Unescaped(parts[6]);
        return true;
    case 'S':
        // Moves carry a positive count; the direction lies in the source and destination fields.
        if (count != 7 || !ToInt(parts[3], entry.quantity, 1, kMostBottles))
            return false;
        entry.kind = CellarEntry::Kind::Transfer;
        entry.location = Unescaped(parts[4]);
        entry.destination = Unescaped(parts[5]);
        entry.note = Unescaped(parts[6]);
        return true;
    case 'F':
        // Five fields, where an empty year gives 0. The kind is set even when the years fail, but
        // the false return discards the entry.
        entry.kind = CellarEntry::Kind::Window;
        return count == 5 && ToYear(parts[3], entry.fromYear) && ToYear(parts[4], entry.toYear);
    default:
        return false; // a kind of a later version: not ours to count
    }
}

QString Plain(const QString& text)
{
    return TrimBlanks(text);
}

// Wording for messages: quoted names, and a phrase for the empty location.
QString LocationName(const QString& location)
{
    return location.isEmpty() ? QStringLiteral("senza posizione") : QStringLiteral("\"%1\"").arg(location);
}

Status Described(const StoreError& error)
{
    return Failure { error.description() };
}

} // namespace

// Location and note are stored without leading or trailing blanks, so " A " and "A" count as one
// location in the ledger.
CellarEntry CellarEntry::Purchase(int position, const QDate& date, int bottles, const QString& location,
                                  qint64 priceCents, const QString& note)
{
    CellarEntry e;
    e.kind = Kind::Movement;
    e.position = position;
    e.date = date;
    e.quantity = bottles;
    e.location = Plain(location);
    e.priceCents = priceCents;
    e.note = Plain(note);
    return e;
}

CellarEntry CellarEntry::TakeOut(int position, const QDate& date, int bottles, const QString& location,
                                 const QString& note)
{
    // The same Movement as a purchase, with a negative count and no price (-1).
    CellarEntry e = Purchase(position, date, -bottles, location, -1, note);
    return e;
}

CellarEntry CellarEntry::Move(int position, const QDate& date, int bottles, const QString& from, const QString& to,
                              const QString& note)
{
    CellarEntry e;
    e.kind = Kind::Transfer;
    e.position = position;
    e.date = date;
    e.quantity = bottles;
    e.location = Plain(from);
    e.destination = Plain(to);
    e.note = Plain(note);
    return e;
}

CellarEntry CellarEntry::DrinkingWindow(int position, const QDate& date, int fromYear, int toYear)
{
    CellarEntry e;
    e.kind = Kind::Window;
    e.position = position;
    e.date = date;
    e.fromYear = fromYear;
    e.toYear = toYear;
    return e;
}

int CellarEntry::change() const
{
    // Only purchases and take-outs change the bottles on hand; moves and windows give 0.
    return kind == Kind::Movement ? quantity : 0;
}

// Values the bottles on hand at the average price of the bottles bought with a price, rounded half
// up. For example, 6 bottles bought for 6000 cents in all, with 2 taken out since, give (4 * 6000
// + 3) / 6 = 4000.
qint64 CardCellar::valueCents() const
{
    if (pricedBottles <= 0 || bottles <= 0)
        return 0;
    return (qint64(bottles) * pricedCents + pricedBottles / 2) / pricedBottles;
}

QString CardCellar::locationText() const
{
    // One "name (count)" item per location, with the empty name spelled out.
    QStringList parts;
    for (auto it = locations.cbegin(); it != locations.cend(); ++it)
        parts << QStringLiteral("%1 (%2)")
                     .arg(it.key().isEmpty() ? QStringLiteral("senza posizione") : it.key())
                     .arg(it.value());
    return parts.join(QStringLiteral(", "));
}

QString CardCellar::windowText() const
{
    // For example, 2020 and 2030 give "2020-2030", only 2020 gives "dal 2020", and neither gives
    // an empty text.
    if (fromYear && toYear)
        return QStringLiteral("%1-%2").arg(fromYear).arg(toYear);
    if (fromYear)
        return QStringLiteral("dal %1").arg(fromYear);
    if (toYear)
        return QStringLiteral("fino al %1").arg(toYear);
    return {};
}

bool CardCellar::drinkNow(int year) const
{
    // With no window set, false; otherwise true when no start year is set or year has reached it.
    if (!fromYear && !toYear)
        return false;
    return (fromYear == 0 || year >= fromYear);
}

void CellarLedger::add(const CellarEntry& entry)
{
    // operator[] creates the card's record on its first entry.
    CardCellar& card = cards[entry.position];
    // A location whose count reaches zero is dropped, so it is not listed with 0 bottles.
    const auto shift = [&card](const QString& location, int bottles) {
        int& held = card.locations[location];
        held += bottles;
        if (held == 0)
            card.locations.remove(location);
    };
    switch (entry.kind) {
    case CellarEntry::Kind::Movement:
        card.bottles += entry.quantity;
        shift(entry.location, entry.quantity);
        // Only priced purchases enter the average that valueCents uses; take-outs leave it
        // unchanged.
        if (entry.quantity > 0 && entry.priceCents >= 0) {
            card.pricedBottles += entry.quantity;
            card.pricedCents += qint64(entry.quantity) * entry.priceCents;
        }
        // Names are gathered only when keepNames is set, including locations later emptied.
        if (keepNames)
            named.insert(entry.location);
        break;
    case CellarEntry::Kind::Transfer:
        shift(entry.location, -entry.quantity);
        shift(entry.destination, entry.quantity);
        if (keepNames) {
            named.insert(entry.location);
            named.insert(entry.destination);
        }
        break;
    case CellarEntry::Kind::Window:
        // Each window entry overwrites the card's window, so the last one in the book wins.
        card.fromYear = entry.fromYear;
        card.toYear = entry.toYear;
        break;
    }
}

QStringList CellarLedger::locationsUsed() const
{
    // Empty names are left out and the rest are sorted ignoring case, so "cantina" and "Cantina B"
    // sort by letters, not by code.
    QStringList used;
    for (const QString& location : named)
        if (!location.isEmpty())
            used << location;
    std::sort(used.begin(), used.end(),
              [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; });
    return used;
}

namespace CellarBook
{

QString PathFor(const QString& cataloguePath)
{
    return CatalogueFiles::CellarBookPath(cataloguePath);
}

QByteArray Encode(const CellarEntry& e)
{
    // The reserve is an estimate for the fixed fields plus the text; the line grows past it if
    // needed.
    QByteArray line;
    line.reserve(64 + e.location.size() + e.destination.size() + e.note.size());
    line.append(KindLetter(e.kind));
    line.append('\t').append(QByteArray::number(e.position));
    // The ISO date is the yyyy-MM-dd form that ToDate reads back.
    line.append('\t').append(e.date.toString(Qt::ISODate).toLatin1());
    switch (e.kind) {
    case CellarEntry::Kind::Movement:
        line.append('\t').append(QByteArray::number(e.quantity)).append('\t');
        AppendEscaped(line, e.location);
        line.append('\t');
        // A price of -1 leaves the field empty, as ParseLine expects for "no price".
        if (e.priceCents >= 0)
            line.append(QByteArray::number(e.priceCents));
        line.append('\t');
        AppendEscaped(line, e.note);
        break;
    case CellarEntry::Kind::Transfer:
        line.append('\t').append(QByteArray::number(e.quantity)).append('\t');
        AppendEscaped(line, e.location);
        line.append('\t');
        AppendEscaped(line, e.destination);
        line.append('\t');
        AppendEscaped(line, e.note);
        break;
    case CellarEntry::Kind::Window:
        line.append('\t');
        // A year of 0 is written as an empty field.
        if (e.fromYear)
            line.append(QByteArray::number(e.fromYear));
        line.append('\t');
        if (e.toYear)
            line.append(QByteArray::number(e.toYear));
        break;
    }
    // The sum covers everything before its own tab and is padded to eight hex digits, so 0x1f
    // becomes "0000001f".
    const quint32 sum = Checksum(line);
    line.append('\t').append(QByteArray::number(sum, 16).rightJustified(8, '0')).append('\n');
    return line;
}

QList<CellarEntry> Parse(QByteArrayView bytes, qsizetype* wholeEnd)
{
    QList<CellarEntry> entries;
    // Reserves space assuming about 40 bytes per line.
    entries.reserve(bytes.size() / 40);
    qsizetype start = 0;
    for (;;) {
        // Only lines ending in a line feed are parsed. Text after the last one is a torn tail,
        // left unparsed.
        const qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            break;
        CellarEntry entry;
        // A damaged line is skipped; the lines after it are whole entries all the same.
        if (ParseLine(bytes.sliced(start, end - start), entry))
            entries.append(std::move(entry));
        start = end + 1;
    }
    // wholeEnd is the offset just past the last line feed. For example, "A\nB" gives 2, so Append
    // knows where whole lines end.
    if (wholeEnd)
        *wholeEnd = start;
    return entries;
}

namespace
{

// Reads the whole book from an open file.
Result<QByteArray> ReadAll(const NativeFile& file)
{
    const Result<qint64> size = file.size();
    if (!size)
        return Failure { size.error() };
    // The buffer is sized from the file's length and filled by one readAt from offset 0.
    QByteArray bytes(size.value(), Qt::Uninitialized);
    if (Status read = file.readAt(0, bytes.data(), bytes.size()); !read)
        return Failure { read.error() };
    return bytes;
}

bool Exists(const QString& path)
{
    const QFileInfo info(path);
    // A link whose target is missing still counts as present, so the open that follows reports it
    // instead of a new book being created in its place.
    return info.exists() || info.isSymLink();
}

} // namespace

Result<QByteArray> ReadBytes(const QString& cataloguePath)
{
    const QString path = PathFor(cataloguePath);
    // A catalogue with no book yet has no entries: empty bytes parse to an empty list.
    if (!Exists(path))
        return QByteArray();
    NativeFile book;
    if (Status opened = book.openReadOnly(path); !opened)
        return Failure { opened.error() };
    return ReadAll(book);
}

Result<QList<CellarEntry>> Load(const QString& cataloguePath)
{
    // Read under the catalogue's lock, so no copy writes the book meanwhile.
    const Result<QByteArray> bytes
        = OverCatalogue(cataloguePath, CatalogueStore::Access::Read,
                        [&cataloguePath](CatalogueStore&) { return ReadBytes(cataloguePath); });
    if (!bytes)
        return Failure { bytes.error() };
    // Damaged lines and a torn tail are dropped by Parse; Load reports no error for them.
    return Parse(bytes.value());
}

Status Check(const CellarLedger& ledger, const CellarEntry& entry, int cardCount)
{
    // The position must name a card of the catalogue, from 1 to cardCount.
    if (entry.position < 1 || entry.position > cardCount)
        return Failure { QStringLiteral("La scheda %1 non è presente in archivio.").arg(entry.position) };
    if (!entry.date.isValid())
        return Failure { QStringLiteral("La data del movimento non è valida.") };
    const CardCellar held = ledger.cards.value(entry.position);
    const auto available = [&held](const QString& location) { return held.locations.value(location); };
    switch (entry.kind) {
    case CellarEntry::Kind::Movement:
    case CellarEntry::Kind::Transfer: {
        // A purchase or take-out carries its sign, so its size is the absolute value; a move must
        // be positive.
        const int bottles = entry.kind == CellarEntry::Kind::Transfer ? entry.quantity : std::abs(entry.quantity);
        if (bottles == 0 || (entry.kind == CellarEntry::Kind::Transfer && entry.quantity < 0))
            return Failure { QStringLiteral("Indicare il numero di bottiglie.") };
        if (bottles > kMostBottles)
            return Failure { QStringLiteral("Il numero di bottiglie indicato è troppo grande.") };
        if (entry.kind == CellarEntry::Kind::Transfer && entry.location == entry.destination)
            return Failure { QStringLiteral("Indicare una posizione di arrivo diversa da quella di partenza.") };
        // Purchases need no stock; take-outs and moves go on to be checked against the bottles at
        // their source.
        if (entry.change() >= 0 && entry.kind == CellarEntry::Kind::Movement)
            return {};
        const int there = available(entry.location);
        // For example, 2 bottles at "A" and a take-out of 3 from "A" give the message that 2
        // bottles are there and 3 cannot be taken out.
        if (bottles > there) {
            const QString held = there == 0 ? QStringLiteral("non ci sono bottiglie")
                : there == 1                ? QStringLiteral("c'è 1 bottiglia")
                                            : QStringLiteral("ci sono %1 bottiglie").arg(there);
            return Failure { QStringLiteral("In cantina, %1, %2 di questo vino: non se ne possono %3 %4.")
                                 .arg(LocationName(entry.location), held,
                                      entry.kind == CellarEntry::Kind::Transfer ? QStringLiteral("spostare")
                                                                                : QStringLiteral("prelevare"))
                                 .arg(bottles) };
        }
        return {};
    }
    case CellarEntry::Kind::Window: {
        // 0 means no year; any other year must lie in 1800..2300.
        const auto plausible = [](int year) { return year == 0 || (year >= 1800 && year <= 2300); };
        if (!plausible(entry.fromYear) || !plausible(entry.toYear))
            return Failure { QStringLiteral("Indicare gli anni del periodo di consumo con quattro cifre.") };
        if (entry.fromYear && entry.toYear && entry.fromYear > entry.toYear)
            return Failure { QStringLiteral("L'anno iniziale del periodo di consumo segue quello finale.") };
        return {};
    }
    }
    return {};
}

Status Append(const QString& cataloguePath, const CellarEntry& entry)
{
    try {
        // The catalogue's exclusive lock keeps every other copy's append out until this one is on the disk.
        CatalogueStore store;
        store.OpenCatalogue(cataloguePath, CatalogueStore::Access::Write);
        // The card count is read under the same lock, so Check sees the catalogue as it stands.
        const int cardCount = store.CardCount();
        const QString path = PathFor(cataloguePath);
        NativeFile book;
        QByteArray bytes;
        if (Exists(path)) {
            if (Status opened = book.openReadWrite(path); !opened)
                return opened;
            Result<QByteArray> read = ReadAll(book);
            if (!read)
                return read.status();
            bytes = std::move(read).value();
        }
        qsizetype end = 0;
        CellarLedger ledger;
        // The whole book is replayed so that Check knows the bottles on hand at each location.
        for (const CellarEntry& e : Parse(bytes, &end))
            ledger.add(e);
        if (Status fits = Check(ledger, entry, cardCount); !fits)
            return fits;
        bool created = false;
        if (!book.isOpen()) {
            // The file is created only after the entry passes Check, so a refused first entry
            // leaves no empty book behind.
            if (Status made = book.createNew(path); !made)
                return made;
            book.copyPermissionsFrom(cataloguePath);
            created = true;
        }
        // A torn entry at the end goes first, so the new line starts a line of its own.
        if (end < bytes.size()) {
            if (Status cut = book.truncate(end); !cut)
                return cut;
        }
        const QByteArray line = Encode(entry);
        // Written at the end of the whole lines, then synced before success is reported.
        Status written = book.writeAt(end, line.constData(), line.size());
        if (written)
            written = book.sync();
        if (!written) {
            // Whatever part of the line went in is no entry; taken off when the system lets us.
            LogFailure("taglio di una riga incompleta del libro di cantina", book.truncate(end));
            return written;
        }
        // Only a newly created file needs its folder synced, so that its name is on the disk too.
        if (created)
            NativeFile::SyncFolder(QFileInfo(path).absolutePath());
        // The book is closed before the catalogue, so the lock is released only after the line is
        // on the disk.
        if (Status closed = book.close(); !closed)
            return closed;
        store.CloseCatalogue();
        return {};
    } catch (const StoreError& error) {
        return Described(error);
    }
}

Result<qint64> ParsePrice(const QString& text)
{
    // For example, " 1.250,50" gives whole "1250" and cents "50", which is 125050. "12.5" gives
    // cents "50", which is 1250. "1.250" has three digits after its last separator, so it reads as
    // 1250 units, which is 125000.
    QString plain = TrimBlanks(text);
    plain.remove(QChar(0x20AC));
    plain.remove(QLatin1Char(' '));
    // An empty field, or one holding only the removed signs and spaces, means no price (-1).
    if (plain.isEmpty())
        return qint64(-1);
    // Italian "1.250,50" and plain "12.5" alike: the last separator followed by one or two digits is the decimal one.
    qsizetype decimal = -1;
    const qsizetype last = std::max(plain.lastIndexOf(QLatin1Char(',')), plain.lastIndexOf(QLatin1Char('.')));
    if (last >= 0 && plain.size() - last - 1 <= 2)
        decimal = last;
    QString whole = decimal < 0 ? plain : plain.left(decimal);
    QString cents = decimal < 0 ? QString() : plain.mid(decimal + 1);
    whole.remove(QLatin1Char('.'));
    whole.remove(QLatin1Char(','));
    // One decimal digit is padded on the right ("5" to "50"), and none gives "00".
    cents = cents.leftJustified(2, QLatin1Char('0'));
    bool okWhole = whole.isEmpty(), okCents = false;
    const qint64 units = whole.isEmpty() ? 0 : whole.toLongLong(&okWhole);
    const qint64 hundredths = cents.toLongLong(&okCents);
    // toLongLong accepts a sign, so this digit check is what refuses "-5" or "+5".
    for (const QChar c : whole + cents)
        if (!c.isDigit())
            okWhole = false;
    if (!okWhole || !okCents || units > 100'000'000)
        return Failure { QStringLiteral("Il prezzo \"%1\" non è un importo valido.").arg(TrimBlanks(text)) };
    return units * 100 + hundredths;
}

QString PriceText(qint64 cents)
{
    // Written with the Italian decimal comma and two decimals, so 1250 cents become "12,50".
    return QLocale(QLocale::Italian, QLocale::Italy).toString(double(cents) / 100.0, 'f', 2);
}

} // namespace CellarBook
