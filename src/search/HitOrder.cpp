#include "search/HitOrder.h"

#include "base/Text.h"
#include "search/HitLine.h"

#include <QSysInfo>
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace
{

// The place of each byte's character in HitLineLess order: bytes whose characters fold to
// the same code share a rank, so comparing ranks is comparing the folded characters.
const std::array<quint8, 256>& foldedRank()
{
    static const std::array<quint8, 256> table = [] {
        const auto& page = HitSlot::codePage();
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

} // namespace

bool HitLineLess(QStringView a, QStringView b)
{
    return CompareFoldingAscii(a, b) < 0;
}

std::vector<quint32> HitSlotOrder(const char* slots, qsizetype count)
{
    // The first sixteen folded bytes travel with each entry, so most comparisons never reach
    // the slots; the rest of the line is compared there, and the order found decides last.
    struct Entry {
        quint64 head;
        quint64 next;
        quint32 index;
    };
    const qsizetype slotBytes = HitSlot::size();
    std::vector<Entry> entries(static_cast<size_t>(count));
    for (qsizetype i = 0; i < count; ++i) {
        const char* s = slots + i * slotBytes;
        entries[size_t(i)] = { foldedKey(s), foldedKey(s + 8), quint32(i) };
    }
    const char* base = slots;
    std::sort(entries.begin(), entries.end(), [base, slotBytes](const Entry& a, const Entry& b) {
        if (a.head != b.head)
            return a.head < b.head;
        if (a.next != b.next)
            return a.next < b.next;
        const char* x = base + qsizetype(a.index) * slotBytes;
        const char* y = base + qsizetype(b.index) * slotBytes;
        if (const int order = compareFolded(x, y, 16, HitSlot::Fixed))
            return order < 0;
        const int xLength = static_cast<unsigned char>(x[HitSlot::PriceLength]);
        const int yLength = static_cast<unsigned char>(y[HitSlot::PriceLength]);
        if (const int order = compareFolded(x + HitSlot::Price, y + HitSlot::Price, 0, std::min(xLength, yLength)))
            return order < 0;
        if (xLength != yLength)
            return xLength < yLength;
        return a.index < b.index;
    });
    std::vector<quint32> order(static_cast<size_t>(count));
    for (qsizetype i = 0; i < count; ++i)
        order[size_t(i)] = entries[size_t(i)].index;
    entries = {};
    return order;
}
