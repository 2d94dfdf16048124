/*
 * Backs find in the hit list with a letter-case-insensitive substring test and a search for the
 * next matching line that wraps round.
 */
#include "search/HitFind.h"

#include "base/Text.h"

#include <algorithm>

bool ContainsLowered(QStringView haystack, QStringView needle)
{
    const qsizetype n = haystack.size();
    const qsizetype m = needle.size();
    // An empty needle never matches, so an empty find finds nothing.
    if (m == 0 || m > n)
        return false;
    // Only the haystack is lowered here, so the needle must already be lowered for a match.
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

int FindLine(int count, int selected, bool sameText, const std::function<bool(int)>& lineContains)
{
    if (count == 0)
        return -1;
    int start = 0;
    if (!sameText) {
        if (lineContains(0))
            return 0;
    } else {
        // Clamped, so a selection past the end of a shorter list still gives a valid start.
        start = std::clamp(selected, 0, count - 1);
    }
    // The walk wraps round and tests the start item last.
    for (int step = 1; step <= count; ++step) {
        // With count 5 and start 3 the lines tested are 4, 0, 1, 2 and then 3.
        const int index = (start + step) % count;
        if (lineContains(index))
            return index;
    }
    return -1;
}
