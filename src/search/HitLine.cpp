#include "search/HitLine.h"

#include "storage/CatalogueStore.h"

#include <algorithm>

namespace
{

constexpr char16_t lowerAscii(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
}
constexpr char16_t upperAscii(char16_t c)
{
    return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
}

void lowerInPlace(QString& text)
{
    // Only touch the string (and detach it) when there is a capital to lower.
    const QChar* begin = text.constData();
    const QChar* end = begin + text.size();
    const QChar* first = std::find_if(begin, end, [](QChar c) { return c.unicode() >= u'A' && c.unicode() <= u'Z'; });
    if (first == end)
        return;
    QChar* data = text.data();
    for (qsizetype i = first - begin; i < text.size(); ++i)
        data[i] = QChar(lowerAscii(data[i].unicode()));
}

bool containsLowered(const QString& haystack, const QString& loweredNeedle)
{
    if (loweredNeedle.isEmpty())
        return false;
    QString lowered = haystack;
    lowerInPlace(lowered);
    return lowered.contains(loweredNeedle, Qt::CaseSensitive);
}

} // namespace

QString LowerAscii(QStringView text)
{
    QString out = text.toString();
    lowerInPlace(out);
    return out;
}

QString FitText(QStringView text, int width)
{
    if (text.size() >= width)
        return text.left(width).toString();
    QString out = text.toString();
    out.append(QString(width - text.size(), QLatin1Char(' ')));
    return out;
}

QString HitLine(const WineRecord& record)
{
    QString line;
    line.reserve(146 + 15);
    line += FitText(record.text(Field::Nome), 30);
    line += QStringLiteral("  Produttore: ");
    line += FitText(record.text(Field::Produttore), 30);
    line += QStringLiteral("  Fornitore: ");
    line += FitText(record.text(Field::Fornitore), 30);
    line += QStringLiteral("  Tel. ");
    line += FitText(record.text(Field::Tel), 18);
    line += QStringLiteral("  \u20AC ");
    line += record.text(Field::Prezzo);
    return line;
}

bool HitLineLess(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = upperAscii(a[i].unicode());
        const char16_t y = upperAscii(b[i].unicode());
        if (x != y)
            return x < y;
    }
    return a.size() < b.size();
}

void SortHitLines(QList<QString>& lines)
{
    std::stable_sort(lines.begin(), lines.end(), [](const QString& a, const QString& b) { return HitLineLess(a, b); });
}

CardFilter::CardFilter(const std::array<QString, SearchFilterCount>& texts)
{
    for (int i = 0; i < SearchFilterCount; ++i) {
        const QString& text = texts[static_cast<size_t>(i)];
        if (!TrimBlanks(text).isEmpty())
            ++required_;
        // An empty filter never succeeds, so it is not tested at all.
        if (!text.isEmpty())
            tests_.append({ SearchFields[static_cast<size_t>(i)], LowerAscii(text) });
    }
}

int CardFilter::matches(const WineRecord& record) const
{
    int m = 0;
    for (const Test& test : tests_) {
        if (containsLowered(record.text(test.field), test.lowered))
            ++m;
    }
    return m;
}

bool CardFilter::isHit(const WineRecord& record) const
{
    // Same answer as matches() >= required(), without testing filters that cannot change it.
    int m = 0;
    qsizetype left = tests_.size();
    if (m >= required_)
        return true;
    for (const Test& test : tests_) {
        if (m + left < required_)
            return false;
        --left;
        if (containsLowered(record.text(test.field), test.lowered) && ++m >= required_)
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
