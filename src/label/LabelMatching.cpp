/*
 * Compares recognised label text with known names while forgiving the recogniser's usual errors.
 * Fold and BaseLetter strip accents and case char for char. MakeSkeleton goes further: it merges
 * look-alikes, drops everything that is not a letter or digit, and records for each kept char its
 * source index and whether a word begins or ends there. FindApproximate scans a pattern skeleton
 * over a text skeleton with bit masks, stopping only at word ends, then uses EditDistance to pick
 * the best word start, so a match never begins or ends inside a word.
 */
#include "label/LabelMatching.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

namespace LabelMatching
{

QChar BaseLetter(QChar c)
{
    // ASCII comes back at once, and ß becomes s. Other chars take the first char of their
    // canonical decomposition, so è gives e, while chars with only a compatibility decomposition
    // are left as they are.
    if (c.unicode() < 0x80)
        return c;
    if (c == QChar(0x00DF))
        return QLatin1Char('s');
    const QString decomposed = c.decomposition();
    if (decomposed.isEmpty() || c.decompositionTag() != QChar::Canonical)
        return c;
    return decomposed.front();
}

QString Fold(QStringView text)
{
    QString folded;
    folded.reserve(text.size());
    // Each char yields exactly one char, so an index into the folded text is an index into the
    // original. FindVintage relies on this when it cuts line.folded at positions found in
    // line.text.
    for (QChar c : text)
        folded += BaseLetter(c).toLower();
    return folded;
}

namespace
{

// The skeleton char of a folded char; 0 for what the skeleton drops.
char SkeletonChar(QChar folded)
{
    // Letters map to themselves except l, which joins i. The digits 0, 1 and 5 join o, i and s,
    // other digits stay, and anything else is dropped.
    const char16_t c = folded.unicode();
    if (c >= u'a' && c <= u'z') {
        if (c == u'l')
            return 'i';
        return static_cast<char>(c);
    }
    switch (c) {
    case u'0':
        return 'o';
    case u'1':
        return 'i';
    case u'5':
        return 's';
    default:
        break;
    }
    if (c >= u'0' && c <= u'9')
        return static_cast<char>(c);
    return 0;
}

} // namespace

Skeleton MakeSkeleton(QStringView text)
{
    Skeleton skeleton;
    skeleton.chars.reserve(text.size());
    bool inWord = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = SkeletonChar(BaseLetter(text[i]).toLower());
        if (!c) {
            // A dropped char closes the current word by marking the last kept char as its end.
            if (inWord && !skeleton.wordEnd.isEmpty())
                skeleton.wordEnd.last() = true;
            inWord = false;
            continue;
        }
        // "rn" is read for "m" and the other way round: both become "m".
        if (c == 'r' && i + 1 < text.size() && SkeletonChar(BaseLetter(text[i + 1]).toLower()) == 'n') {
            // The m takes the index of the r as its source, and the n is skipped, so the skeleton
            // can be shorter than the text. Only the very next text char is checked, so an r and n
            // parted by a dropped char stay apart.
            skeleton.chars += 'm';
            skeleton.source.append(static_cast<int>(i));
            skeleton.wordStart.append(!inWord);
            skeleton.wordEnd.append(false);
            inWord = true;
            ++i;
            continue;
        }
        skeleton.chars += c;
        skeleton.source.append(static_cast<int>(i));
        skeleton.wordStart.append(!inWord);
        skeleton.wordEnd.append(false);
        inWord = true;
    }
    if (inWord && !skeleton.wordEnd.isEmpty())
        skeleton.wordEnd.last() = true;
    return skeleton;
}

QByteArray SkeletonOf(QStringView text)
{
    return MakeSkeleton(text).chars;
}

int EditDistance(QByteArrayView a, QByteArrayView b)
{
    // Only one row of the table is kept; diagonal saves the previous row's value to the left
    // before it is overwritten. Each insertion, deletion and substitution costs 1: "vino" and
    // "vini" are 1 apart.
    std::vector<int> row(static_cast<size_t>(b.size()) + 1);
    std::iota(row.begin(), row.end(), 0);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        int diagonal = row[0];
        row[0] = static_cast<int>(i);
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const int above = row[static_cast<size_t>(j)];
            const int substitution = diagonal + (a[i - 1] == b[j - 1] ? 0 : 1);
            row[static_cast<size_t>(j)] = std::min({ substitution, above + 1, row[static_cast<size_t>(j - 1)] + 1 });
            diagonal = above;
        }
    }
    return row.back();
}

int AllowedErrors(qsizetype length)
{
    // Short names differ from common words by a letter: "Collio" and "Colli".
    if (length <= 6)
        return 0;
    // Seven to 10 chars allow one error, 11 to 17 two and 18 to 30 three. Longer skeletons allow
    // one error per 8 chars: 40 chars allow 5.
    if (length <= 10)
        return 1;
    if (length <= 17)
        return 2;
    if (length <= 30)
        return 3;
    return static_cast<int>(length / 8);
}

QList<Match> FindApproximate(const Skeleton& text, QByteArrayView pattern, int maxErrors)
{
    QList<Match> found;
    const qsizetype m = pattern.size();
    const qsizetype n = text.chars.size();
    // A pattern over 64 chars does not fit the 64-bit masks and finds nothing.
    if (m == 0 || m > 64 || n == 0)
        return found;

    // Myers' bit-parallel search: after each text char, `score` is the least number of edits
    // between the pattern and some text ending there.
    std::uint64_t peq[128] = {};
    // Bit i of peq[c] is set where pattern char i is c. Chars are masked to 7 bits, which covers
    // the skeleton's letters and digits.
    for (qsizetype i = 0; i < m; ++i)
        peq[static_cast<unsigned char>(pattern[i]) & 0x7F] |= std::uint64_t(1) << i;
    const std::uint64_t last = std::uint64_t(1) << (m - 1);
    std::uint64_t pv = ~std::uint64_t(0);
    std::uint64_t mv = 0;
    int score = static_cast<int>(m);
    for (qsizetype j = 0; j < n; ++j) {
        const std::uint64_t eq = peq[static_cast<unsigned char>(text.chars[j]) & 0x7F];
        const std::uint64_t xv = eq | mv;
        const std::uint64_t xh = (((eq & pv) + pv) ^ pv) | eq;
        std::uint64_t ph = mv | ~(xh | pv);
        std::uint64_t mh = pv & xh;
        // The score follows the horizontal delta at the last pattern row: it rises by one, falls
        // by one or stays.
        if (ph & last)
            ++score;
        else if (mh & last)
            --score;
        ph <<= 1;
        mh <<= 1;
        pv = mh | ~(xv | ph);
        mv = ph & xv;
        // Only ends that close a word of the text and lie within maxErrors go on.
        if (score > maxErrors || !text.wordEnd[j])
            continue;

        // The end is known; find the start among the word starts nearby.
        Match best { 0, static_cast<int>(j + 1), maxErrors + 1 };
        // A match of m chars with up to maxErrors edits starts between m + maxErrors and m -
        // maxErrors chars before its end, and it always keeps at least one char. With m 8,
        // maxErrors 1 and the end at j 19, starts 11 to 13 are tried. Only word starts count, and
        // among equal distances the earliest start wins.
        const qsizetype from = std::max<qsizetype>(0, j + 1 - m - maxErrors);
        const qsizetype to = std::min<qsizetype>(j, j + 1 - m + maxErrors);
        for (qsizetype s = from; s <= to; ++s) {
            if (!text.wordStart[s])
                continue;
            const int distance = EditDistance(pattern, QByteArrayView(text.chars).sliced(s, j + 1 - s));
            if (distance < best.distance) {
                best.start = static_cast<int>(s);
                best.distance = distance;
            }
        }
        if (best.distance > maxErrors)
            continue;
        // A match that overlaps the one before replaces it only when it is strictly closer; at
        // equal distance the earlier one stays.
        if (!found.isEmpty() && found.last().end > best.start) {
            if (found.last().distance <= best.distance)
                continue;
            found.removeLast();
        }
        found.append(best);
    }
    return found;
}

} // namespace LabelMatching
