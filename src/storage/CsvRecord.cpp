/*
 * Splits one CSV record out of a byte buffer that may hold only part of a file. ParseCsvRecord
 * walks value by value, using Stops to end unquoted text and FindAny to skip plain bytes eight at
 * a time. It returns NeedMore whenever the buffer could end inside the record, and the caller must
 * then supply more bytes and parse again from the same begin. Values stay views into the buffer
 * unless quotes or line breaks force a copy into the row.
 */
#include "storage/CsvRecord.h"

#include <QtGlobal>
#include <array>
#include <cstring>

namespace
{

// The bytes that end an unquoted value.
struct Stops {
    explicit Stops(char separator)
    {
        stop.fill(false);
        // Indexed by unsigned char so bytes from 0x80 up land inside the table.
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
    // Nonzero when some byte of x is zero: subtracting 1 from a zero byte borrows and sets its
    // high bit, which ~x keeps. XOR with a pattern turns each matching byte into zero.
    const auto hasZero = [](quint64 x) { return (x - ones) & ~x & highs; };
    while (end - q >= 8) {
        quint64 eight;
        // memcpy reads the eight bytes with no alignment requirement.
        std::memcpy(&eight, q, 8);
        // On a hit the loop stops, and the byte loop below finds the exact position.
        if (hasZero(eight ^ pa) | hasZero(eight ^ pb) | hasZero(eight ^ pc))
            break;
        q += 8;
    }
    while (q < end && *q != a && *q != b && *q != c)
        ++q;
    return q;
}

} // namespace

CsvParse ParseCsvRecord(const char* begin, const char* end, bool atEnd, char separator, CsvRow& row, const char*& next)
{
    const Stops stops(separator);
    const char* p = begin;
    int column = 0;
    for (;;) {
        // Columns past capacity are parsed and counted but not stored.
        const bool kept = column < row.capacity();
        std::string_view value;
        int breaks = 0;
        if (p < end && *p == '"') {
            ++p;
            std::string* copy = nullptr; // once the value is not one plain run of bytes
            for (;;) {
                const char* q = FindAny(p, end, '"', '\r', '\n');
                if (q == end)
                    return atEnd ? CsvParse::OpenQuote : CsvParse::NeedMore;
                // A buffer ending in a quote may hold the first half of a doubled quote, and one
                // ending in CR may hold the first half of CR LF.
                if (q + 1 == end && !atEnd) // a doubled quote or a CR LF may be cut in two
                    return CsvParse::NeedMore;
                const bool closing = *q == '"' && (q + 1 == end || q[1] != '"');
                // Fast path: a value with no doubled quote, line break or trailing text stays a
                // view into the buffer.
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
            // For example, "ab"c, gives the value abc.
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
        // Without atEnd, the last value may continue past end.
        if (p == end) {
            if (!atEnd)
                return CsvParse::NeedMore;
            next = end;
            break;
        }
        if (*p == separator) {
            ++p;
            continue;
        }
        // A lone final CR may be followed by LF in the next bytes.
        if (*p == '\r' && p + 1 == end && !atEnd)
            return CsvParse::NeedMore;
        next = p + ((*p == '\r' && p + 1 < end && p[1] == '\n') ? 2 : 1);
        break;
    }
    // Values left from an earlier, longer record are cleared.
    for (int c = column; c < row.capacity(); ++c) {
        row.values[static_cast<size_t>(c)] = {};
        row.breaks[static_cast<size_t>(c)] = 0;
    }
    row.count = column;
    return CsvParse::Record;
}
