#include "search/HitLine.h"

#include "base/Job.h"
#include "storage/CatalogueStore.h"
#include "storage/Cp1252.h"

#include <QSysInfo>
#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>
#include <utility>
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

// Where the five fields of a hit sit in its slot: four fitted to the width they take in the
// line (cut, or filled with blanks), then the price with its length byte in front.
constexpr int kNome = 0;
constexpr int kProduttore = 30;
constexpr int kFornitore = 60;
constexpr int kTel = 90;
constexpr int kFixed = 108; // bytes laid out as the line lays them out
constexpr int kPriceLength = kFixed;
constexpr int kPrice = kFixed + 1;

void putFitted(char* slot, int at, int width, std::string_view text)
{
    const size_t length = std::min(text.size(), size_t(width));
    std::memcpy(slot + at, text.data(), length);
    std::memset(slot + at + length, ' ', size_t(width) - length);
}

void fillSlot(char* slot, const WineRecord& record)
{
    putFitted(slot, kNome, 30, record.storedText(Field::Nome));
    putFitted(slot, kProduttore, 30, record.storedText(Field::Produttore));
    putFitted(slot, kFornitore, 30, record.storedText(Field::Fornitore));
    putFitted(slot, kTel, 18, record.storedText(Field::Tel));
    const std::string_view price = record.storedText(Field::Prezzo);
    slot[kPriceLength] = static_cast<char>(price.size());
    std::memcpy(slot + kPrice, price.data(), price.size());
}

qsizetype slotSize()
{
    static const qsizetype size = kPrice + fieldWidth(Field::Prezzo);
    return size;
}

// Appends the text of the hit line a slot holds.
void appendLine(QString& line, const char* slot)
{
    const auto& page = codePage();
    const auto put = [&](int from, int length) {
        const qsizetype start = line.size();
        line.resize(start + length);
        QChar* out = line.data() + start;
        for (int i = 0; i < length; ++i)
            out[i] = QChar(page[static_cast<unsigned char>(slot[from + i])]);
    };
    put(kNome, 30);
    line += u"  Produttore: ";
    put(kProduttore, 30);
    line += u"  Fornitore: ";
    put(kFornitore, 30);
    line += u"  Tel. ";
    put(kTel, 18);
    line += u"  \u20AC ";
    put(kPrice, static_cast<unsigned char>(slot[kPriceLength]));
}

// The text of the hit line a slot holds.
QString lineOf(const char* slot)
{
    QString line;
    line.reserve(146 + fieldWidth(Field::Prezzo));
    appendLine(line, slot);
    return line;
}

// The place of each byte's character in HitLineLess order: bytes whose characters fold to
// the same code share a rank, so comparing ranks is comparing the folded characters.
const std::array<quint8, 256>& foldedRank()
{
    static const std::array<quint8, 256> table = [] {
        const auto& page = codePage();
        std::array<char16_t, 256> folded {};
        for (int i = 0; i < 256; ++i)
            folded[size_t(i)] = UpperAscii(page[size_t(i)]);
        std::array<char16_t, 256> codes = folded;
        std::sort(codes.begin(), codes.end());
        const auto last = std::unique(codes.begin(), codes.end());
        std::array<quint8, 256> out {};
        for (int i = 0; i < 256; ++i)
            out[size_t(i)]
                = static_cast<quint8>(std::lower_bound(codes.begin(), last, folded[size_t(i)]) - codes.begin());
        return out;
    }();
    return table;
}

// Compares folded bytes from `from` up to `to`; negative, zero or positive. Runs of equal
// bytes (the blanks that fill the fields, words the lines share) are passed eight at a time.
int compareFolded(const char* a, const char* b, int from, int to)
{
    const auto& rank = foldedRank();
    int i = from;
    while (i < to) {
        if (i + 8 <= to) {
            quint64 x;
            quint64 y;
            std::memcpy(&x, a + i, 8);
            std::memcpy(&y, b + i, 8);
            if (x == y) {
                i += 8;
                continue;
            }
            // The first byte that differs, in memory order.
            const quint64 diff = x ^ y;
            i += (QSysInfo::ByteOrder == QSysInfo::LittleEndian ? std::countr_zero(diff) : std::countl_zero(diff)) / 8;
        } else if (a[i] == b[i]) {
            ++i;
            continue;
        }
        const int order = rank[static_cast<unsigned char>(a[i])] - rank[static_cast<unsigned char>(b[i])];
        if (order != 0)
            return order;
        ++i; // the same letter in another case
    }
    return 0;
}

// The folded ranks of eight bytes as one number that orders like them.
quint64 foldedKey(const char* bytes)
{
    const auto& rank = foldedRank();
    quint64 key = 0;
    for (int i = 0; i < 8; ++i)
        key = (key << 8) | rank[static_cast<unsigned char>(bytes[i])];
    return key;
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
    std::array<char, kPrice + 256> slot;
    fillSlot(slot.data(), record);
    return lineOf(slot.data());
}

bool SameHitLine(QStringView a, QStringView b)
{
    return TrimBlanksView(a) == TrimBlanksView(b);
}

bool HitLineLess(QStringView a, QStringView b)
{
    return CompareFoldingAscii(a, b) < 0;
}

qsizetype HitLines::size() const
{
    return qsizetype(slots_.size()) / slotSize();
}

void HitLines::reserve(qsizetype hits)
{
    slots_.reserve(size_t(hits * slotSize()));
    positions_.reserve(size_t(hits));
}

void HitLines::append(const WineRecord& record, int position)
{
    if (!order_.empty())
        order_.push_back(quint32(size()));
    positions_.push_back(position);
    const size_t at = slots_.size();
    slots_.resize(at + size_t(slotSize()));
    fillSlot(slots_.data() + at, record);
}

const char* HitLines::slot(qsizetype index) const
{
    const qsizetype stored = order_.empty() ? index : qsizetype(order_[size_t(index)]);
    return slots_.data() + stored * slotSize();
}

QString HitLines::line(qsizetype index) const
{
    return lineOf(slot(index));
}

int HitLines::cardToOpen(qsizetype index) const
{
    if (index < 0 || index >= size())
        return 0;
    // Equal lines sort next to each other, among the lines equal but for letter case.
    const QString wanted = line(index);
    const auto stored = [this](qsizetype i) { return order_.empty() ? i : qsizetype(order_[size_t(i)]); };
    int best = positions_[size_t(stored(index))];
    for (const int step : { -1, 1 }) {
        for (qsizetype i = index + step; i >= 0 && i < size(); i += step) {
            const QString other = line(i);
            if (CompareFoldingAscii(other, wanted) != 0 && !SameHitLine(other, wanted))
                break;
            if (SameHitLine(other, wanted))
                best = std::max(best, positions_[size_t(stored(i))]);
        }
    }
    return best;
}

QList<QString> HitLines::toList() const
{
    QList<QString> lines;
    lines.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        lines.append(line(i));
    return lines;
}

void HitLines::sort()
{
    // The first sixteen folded bytes travel with each entry, so most comparisons never reach
    // the slots; the rest of the line is compared there, and the order found decides last.
    struct Entry {
        quint64 head;
        quint64 next;
        quint32 index;
    };
    const qsizetype count = size();
    const qsizetype slotBytes = slotSize();
    std::vector<Entry> entries(static_cast<size_t>(count));
    for (qsizetype i = 0; i < count; ++i) {
        const char* s = slots_.data() + i * slotBytes;
        entries[size_t(i)] = { foldedKey(s), foldedKey(s + 8), quint32(i) };
    }
    const char* base = slots_.data();
    std::sort(entries.begin(), entries.end(), [base, slotBytes](const Entry& a, const Entry& b) {
        if (a.head != b.head)
            return a.head < b.head;
        if (a.next != b.next)
            return a.next < b.next;
        const char* x = base + qsizetype(a.index) * slotBytes;
        const char* y = base + qsizetype(b.index) * slotBytes;
        if (const int order = compareFolded(x, y, 16, kFixed))
            return order < 0;
        const int xLength = static_cast<unsigned char>(x[kPriceLength]);
        const int yLength = static_cast<unsigned char>(y[kPriceLength]);
        if (const int order = compareFolded(x + kPrice, y + kPrice, 0, std::min(xLength, yLength)))
            return order < 0;
        if (xLength != yLength)
            return xLength < yLength;
        return a.index < b.index;
    });
    std::vector<quint32> order(static_cast<size_t>(count));
    for (qsizetype i = 0; i < count; ++i)
        order[size_t(i)] = entries[size_t(i)].index;
    entries = {};
    order_ = std::move(order);
}

void HitLines::clear()
{
    // Swapped out, not just emptied, so the memory goes back.
    std::vector<char>().swap(slots_);
    std::vector<qint32>().swap(positions_);
    std::vector<quint32>().swap(order_);
}

int HitLines::find(int selected, const QString& text, const QString& lastFindText) const
{
    const int count = static_cast<int>(size());
    if (count == 0 || text.isEmpty())
        return -1;
    QString buffer;
    const auto contains = [&](int index) {
        buffer.resize(0);
        appendLine(buffer, slot(index));
        return containsLowered(buffer, text);
    };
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

std::vector<Field> CardFilter::fields() const
{
    std::vector<Field> fields;
    for (const Test& test : tests_)
        fields.push_back(test.field);
    return fields;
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

void CollectHits(const CatalogueStore& store, const CardFilter& filter, HitLines& hits, JobControl* control)
{
    // Reserved for every card, but only the slots written are ever taken from the system.
    hits.reserve(hits.size() + store.CardCount());
    // Only the fields of the filters and of the line are read.
    std::vector<Field> fields = filter.fields();
    fields.insert(fields.end(), { Field::Nome, Field::Produttore, Field::Fornitore, Field::Tel, Field::Prezzo });
    if (control)
        control->setTotal(store.CardCount());
    store.ScanCards(fields, [&](int position, const WineRecord& record) {
        if (filter.isHit(record))
            hits.append(record, position);
        if (!control)
            return true;
        if (position % 4096 == 0)
            control->setDone(position);
        return !control->cancelled();
    });
}
