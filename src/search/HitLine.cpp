#include "search/HitLine.h"

#include "storage/CatalogueStore.h"
#include "storage/Cp1252.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

namespace
{

// Byte to character, taken once from the code page conversion itself.
const std::array<char16_t, 256>& codePage()
{
    static const std::array<char16_t, 256> table = [] {
        char bytes[256];
        for (int i = 0; i < 256; ++i)
            bytes[i] = static_cast<char>(i);
        const QString text = Cp1252::toUnicode(bytes, 256);
        std::array<char16_t, 256> out {};
        for (int i = 0; i < 256; ++i)
            out[static_cast<size_t>(i)] = text[i].unicode();
        return out;
    }();
    return table;
}

// Appends a stored field's text, fitted to `width` characters unless it is negative.
void appendField(QString& line, const WineRecord& record, Field field, int width)
{
    const std::string_view text = record.storedText(field);
    const auto& table = codePage();
    const qsizetype length = width < 0 ? qsizetype(text.size()) : std::min<qsizetype>(text.size(), width);
    const qsizetype start = line.size();
    line.resize(start + (width < 0 ? length : width), QLatin1Char(' '));
    QChar* out = line.data() + start;
    for (qsizetype i = 0; i < length; ++i)
        out[i] = QChar(table[static_cast<unsigned char>(text[static_cast<size_t>(i)])]);
}

// Whether the lowered `needle` occurs in `haystack` lowered, without copying either.
bool containsLowered(QStringView haystack, QStringView needle)
{
    const qsizetype n = haystack.size();
    const qsizetype m = needle.size();
    if (m == 0 || m > n)
        return false;
    const char16_t first = needle[0].unicode();
    for (qsizetype i = 0; i + m <= n; ++i) {
        if (LowerAscii(haystack[i].unicode()) != first)
            continue;
        qsizetype j = 1;
        while (j < m && LowerAscii(haystack[i + j].unicode()) == needle[j].unicode())
            ++j;
        if (j == m)
            return true;
    }
    return false;
}

} // namespace

QString HitLine(const WineRecord& record)
{
    // Built straight from the stored bytes: this runs for every card of a catalogue.
    QString line;
    line.reserve(146 + 15);
    appendField(line, record, Field::Nome, 30);
    line += u"  Produttore: ";
    appendField(line, record, Field::Produttore, 30);
    line += u"  Fornitore: ";
    appendField(line, record, Field::Fornitore, 30);
    line += u"  Tel. ";
    appendField(line, record, Field::Tel, 18);
    line += u"  \u20AC ";
    appendField(line, record, Field::Prezzo, -1);
    return line;
}

bool SameHitLine(QStringView a, QStringView b)
{
    return TrimBlanksView(a) == TrimBlanksView(b);
}

bool HitLineLess(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = UpperAscii(a[i].unicode());
        const char16_t y = UpperAscii(b[i].unicode());
        if (x != y)
            return x < y;
    }
    return a.size() < b.size();
}

void SortHitLines(QList<QString>& lines)
{
    // Sorted on folded copies kept side by side in one buffer, so a comparison is a plain
    // comparison of codes; the first characters also sit in the entry itself, so most
    // comparisons never leave it.
    constexpr qsizetype kPrefix = 32;
    struct Entry {
        std::array<quint64, kPrefix / 4> prefix {};
        qsizetype offset;
        qsizetype size;
        qsizetype index;
    };
    qsizetype total = 0;
    for (const QString& line : std::as_const(lines))
        total += line.size();
    std::vector<char16_t> folded(static_cast<size_t>(total));
    std::vector<Entry> entries(static_cast<size_t>(lines.size()));
    qsizetype offset = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        Entry& e = entries[static_cast<size_t>(i)];
        e.index = i;
        e.offset = offset;
        e.size = line.size();
        char16_t* key = folded.data() + offset;
        for (qsizetype k = 0; k < line.size(); ++k)
            key[k] = UpperAscii(line[k].unicode());
        offset += line.size();
        for (qsizetype k = 0; k < kPrefix; ++k) {
            // A missing character packs as 0, below every other: a line's beginning sorts first.
            const quint64 c = k < e.size ? key[k] : 0;
            quint64& word = e.prefix[static_cast<size_t>(k / 4)];
            word = (word << 16) | c;
        }
    }
    const char16_t* keys = folded.data();
    // Equal keys keep their order: the original index decides last.
    std::sort(entries.begin(), entries.end(), [keys](const Entry& a, const Entry& b) {
        if (a.prefix != b.prefix)
            return a.prefix < b.prefix;
        const int order = QStringView(keys + a.offset, a.size).compare(QStringView(keys + b.offset, b.size));
        return order != 0 ? order < 0 : a.index < b.index;
    });
    QList<QString> sorted;
    sorted.reserve(lines.size());
    for (const Entry& e : entries)
        sorted.append(std::move(lines[e.index]));
    lines = std::move(sorted);
}

CardFilter::CardFilter(const std::array<QString, SearchFilterCount>& texts)
{
    for (int i = 0; i < SearchFilterCount; ++i) {
        const QString& text = texts[static_cast<size_t>(i)];
        if (!TrimBlanks(text).isEmpty())
            ++required_;
        // An empty filter never succeeds, so it is not tested at all.
        if (text.isEmpty())
            continue;
        const QString lowered = LowerAscii(text);
        QByteArray bytes = Cp1252::fromUnicode(lowered);
        const bool possible = Cp1252::toUnicode(bytes) == lowered;
        tests_.append({ SearchFields[static_cast<size_t>(i)], std::move(bytes), possible });
    }
}

bool CardFilter::passes(const Test& test, const WineRecord& record) const
{
    if (!test.possible)
        return false;
    const std::string_view text = record.storedText(test.field);
    if (size_t(test.bytes.size()) > text.size())
        return false;
    // In the code page the bytes of A..Z are the ASCII ones, so lowering bytes is lowering text.
    char lowered[256];
    for (size_t i = 0; i < text.size(); ++i) {
        lowered[i] = LowerAscii(text[i]);
    }
    return std::string_view(lowered, text.size()).find(std::string_view(test.bytes.constData(), test.bytes.size()))
        != std::string_view::npos;
}

int CardFilter::matches(const WineRecord& record) const
{
    int m = 0;
    for (const Test& test : tests_) {
        if (passes(test, record))
            ++m;
    }
    return m;
}

bool CardFilter::isHit(const WineRecord& record) const
{
    // Same answer as matches() >= required(), without testing filters that cannot change it.
    if (required_ == 0)
        return true;
    int m = 0;
    qsizetype left = tests_.size();
    for (const Test& test : tests_) {
        if (m + left < required_)
            return false;
        --left;
        if (passes(test, record) && ++m >= required_)
            return true;
    }
    return false;
}

void CollectHits(const CatalogueStore& store, const CardFilter& filter, QList<QString>& hits)
{
    store.ScanCards([&](int, const WineRecord& record) {
        if (filter.isHit(record))
            hits.append(HitLine(record));
        return true;
    });
}

int FindInHitList(const QList<QString>& lines, int selected, const QString& text, const QString& lastFindText)
{
    const int count = static_cast<int>(lines.size());
    if (count == 0 || text.isEmpty())
        return -1;
    const auto contains = [&](int index) { return containsLowered(lines[index], text); };
    int start = 0;
    if (text != lastFindText) {
        if (contains(0))
            return 0;
    } else {
        start = std::clamp(selected, 0, count - 1);
    }
    // The walk wraps round and tests the start item last.
    for (int step = 1; step <= count; ++step) {
        const int index = (start + step) % count;
        if (contains(index))
            return index;
    }
    return -1;
}
