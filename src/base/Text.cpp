/*
 * Implements the locale-independent text rules: blanks (codes 32 and below) are trimmed from both
 * ends, and case is folded on the 26 ASCII letters one UTF-16 unit at a time. The comparison is
 * built on the upper-case fold, so "abc" and "ABC" compare equal.
 */
#include "base/Text.h"

#include <algorithm>

QStringView TrimBlanksView(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && IsBlank(text[begin].unicode()))
        ++begin;
    while (end > begin && IsBlank(text[end - 1].unicode()))
        --end;
    return text.mid(begin, end - begin);
}

QString TrimBlanks(QStringView text)
{
    return TrimBlanksView(text).toString();
}

QString LowerAscii(QStringView text)
{
    QString out = text.toString();
    for (QChar& c : out)
        c = QChar(LowerAscii(c.unicode()));
    return out;
}

QString UpperAscii(QStringView text)
{
    QString out = text.toString();
    for (QChar& c : out)
        c = QChar(UpperAscii(c.unicode()));
    return out;
}

// Compares unit by unit after folding to upper case. A prefix sorts before the longer text, so
// "ab" against "ABC" gives -1. Because a..z become A..Z (65 to 90), "a" sorts before "_" (95).
int CompareFoldingAscii(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = UpperAscii(a[i].unicode());
        const char16_t y = UpperAscii(b[i].unicode());
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}
