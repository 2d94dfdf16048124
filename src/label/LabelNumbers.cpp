/*
 * Finds the vintage year and the alcohol figure among the label's lines and returns each as a
 * Proposal with a confidence. Both scan every line with patterns that also accept the letters a
 * recogniser puts for digits, turn what they match into digits, and rank the candidates.
 * FindVintage ranks by the words around the year, FindAlcohol by which pattern matched and how the
 * sign was read. Each lowers the score for a misread and scales it by the line's confidence. The
 * winning line is marked used: for the alcohol always, for the year only when the line holds
 * little else.
 */
#include "label/LabelParsing.h"

#include <QRegularExpression>
#include <algorithm>
#include <string>

// Vintage and alcohol: the numbers of a label, as printed and as misread.
namespace LabelParsing
{

namespace
{

std::optional<int> YearValue(QStringView token, bool* misread)
{
    // The token must be exactly four chars, each a digit or a letter read for one, and at least
    // two must be real digits. "2O1S" gives 2015 with misread set, while "lOOl" is refused. Any
    // other char refuses the whole token.
    if (token.size() != 4)
        return std::nullopt;
    int digits = 0;
    int value = 0;
    *misread = false;
    for (QChar c : token) {
        int digit = -1;
        if (c.isDigit()) {
            digit = c.digitValue();
            ++digits;
        } else {
            switch (c.unicode()) {
            case u'O':
            case u'o':
            case u'Q':
            case u'D':
                digit = 0;
                break;
            case u'I':
            case u'l':
            case u'i':
            case u'|':
            case u'!':
                digit = 1;
                break;
            case u'Z':
            case u'z':
                digit = 2;
                break;
            case u'S':
            case u's':
                digit = 5;
                break;
            case u'B':
                digit = 8;
                break;
            case u'g':
                digit = 9;
                break;
            default:
                return std::nullopt;
            }
            *misread = true;
        }
        value = value * 10 + digit;
    }
    if (digits < 2)
        return std::nullopt;
    return value;
}

// Digits as the recogniser may misread them: "l3" and "I3" are 13, "1O" is 10.
std::optional<QString> MisreadDigits(QStringView text, bool* misread)
{
    // The text is expected in lower case, as the alcohol patterns run on folded lines. Only o, i,
    // l, | and s become digits, and any other char refuses the whole. Empty text gives an empty
    // string, which is how an absent decimals group passes. The flag is only ever set, so one flag
    // collects both calls.
    QString digits;
    for (QChar c : text) {
        if (c.isDigit()) {
            digits += c;
            continue;
        }
        *misread = true;
        switch (c.unicode()) {
        case u'o':
            digits += QLatin1Char('0');
            break;
        case u'i':
        case u'l':
        case u'|':
            digits += QLatin1Char('1');
            break;
        case u's':
            digits += QLatin1Char('5');
            break;
        default:
            return std::nullopt;
        }
    }
    return digits;
}

// An alcohol figure followed by `after`. Groups 1 to 3: "alc.", the whole number and the
// decimals, with the misread digits of "l3,5"; group 4 is for the sign in `after`.
QRegularExpression AlcoholPattern(const char* after)
{
    // The lookbehind keeps a figure from being cut out of a longer number or word, so the 13 of
    // "2013% vol" is not taken.
    return Pattern((R"((?<![0-9a-z.,])(alc\.?\s*|alk\.?\s*|alcool\s*|alcohol\s*|alcol\s*)?([0-9ilos|]{1,2}))"
                    R"((?:\s?[,.]\s?([0-9ilos]{1,2}))?)"
                    + std::string(after))
                       .c_str());
}

} // namespace

std::optional<Proposal> FindVintage(QList<Line>& lines, int currentYear)
{
    // The token is four digits or look-alikes standing alone, not inside a longer word or number.
    static const QRegularExpression token = Pattern(R"((?<![\p{L}\p{N}])([0-9OoQDIli|!ZzSsBg]{4})(?![\p{L}\p{N}]))");
    static const QRegularExpression vintageWord = Pattern(
        R"((vendemmia|annata|vintage|raccolta|millesimo|millesimato|vendange|jahrgang|cosecha|harvest|millesime|colheita|safra)\W*$)");
    static const QRegularExpression notVintage = Pattern(
        R"((\bdal|\bdai|\bsince|fondat\w*(\s+(nel|in))?|founded(\s+in)?|\best\.?|established(\s+in)?|fondazione|)"
        R"(\bsin\s+dal|\bdepuis|\bseit|\bdesde|©|copyright|\bd\.?\s?m\.?|\breg\.?|\bce\b|\bcee\b|\bue\b|\bn\.|n°|)"
        R"(\bnr\.?|\bno\.|\blotto|\blot|\bl\.|\bart\.?|\blegge|\bd\.?\s?lgs\.?|bottiglia\s+n\w*)\s*$)");
    static const QRegularExpression phone = Pattern(R"(\btel|\bfax|\bphone|\bcell|\+\s*39|telefono)");
    static const QRegularExpression digitGroup = Pattern(R"(^\d{3,}$)");
    static const QRegularExpression units = Pattern(R"(\b(ml|cl|lt|l|m|kg|mt|metri|slm|s\.l\.m)\b)");

    struct Candidate {
        int year;
        double score;
        int line;
    };
    QList<Candidate> candidates;
    for (int l = 0; l < lines.size(); ++l) {
        const Line& line = lines[l];
        // A line with a telephone word is skipped whole.
        if (phone.match(line.folded).hasMatch())
            continue;
        const QStringList words = line.text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        auto it = token.globalMatch(line.text);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            bool misread = false;
            const std::optional<int> year = YearValue(m.capturedView(1), &misread);
            // Only years from 1900 to currentYear, both included, go on.
            if (!year || *year < 1900 || *year > currentYear)
                continue;
            const qsizetype start = m.capturedStart(1);
            const qsizetype end = m.capturedEnd(1);
            const QString before = line.folded.left(start);
            const QString after = line.folded.mid(end);
            // Parts of dates, references and numbers: "607/2009", "12.03.2019", "2019-03".
            if (before.endsWith(QLatin1Char('/')) || before.endsWith(QLatin1Char('.'))
                || (before.endsWith(QLatin1Char('-')) && before.size() >= 2 && before[before.size() - 2].isDigit()))
                continue;
            if (after.startsWith(QLatin1Char('/'))
                || (after.size() >= 2 && after[0] == QLatin1Char('-') && after[1].isDigit())
                || (after.size() >= 2 && after[0] == QLatin1Char('.') && after[1].isDigit()))
                continue;
            // Both patterns are anchored at the end of the text before the year, so a word counts
            // only directly before it, as in "Vendemmia: 2018" or "dal 1920". A vintage word
            // overrides the other list.
            const bool keyword = vintageWord.match(before).hasMatch();
            if (!keyword && notVintage.match(before).hasMatch())
                continue;
            // A number among other long numbers is a telephone or a code.
            if (!keyword && !units.match(line.folded).hasMatch()) {
                const QString yearText = m.captured(1);
                const qsizetype w = words.indexOf(yearText);
                const bool besideNumber = w >= 0
                    && ((w > 0 && digitGroup.match(words[w - 1]).hasMatch())
                        || (w + 1 < words.size() && digitGroup.match(words[w + 1]).hasMatch()));
                if (besideNumber)
                    continue;
            }
            const QString rest = Tidy(line.text.left(start) + line.text.mid(end));
            // The base score is 0.95 after a vintage word, 0.85 when nothing but marks is left on
            // the line, and 0.6 otherwise. A misread takes 0.1 off, so "Annata 2O18" scores 0.85
            // before the line confidence is applied.
            double score = 0.6;
            if (keyword)
                score = 0.95;
            else if (LetterCount(rest) == 0)
                score = 0.85;
            if (misread)
                score -= 0.1;
            candidates.append({ *year, WithLineConfidence(score, line), l });
        }
    }
    if (candidates.isEmpty())
        return std::nullopt;
    // The sort is stable, so among equal scores the earlier line wins.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.score > b.score; });
    const Candidate& best = candidates.front();
    double confidence = best.score;
    // Any other year within 0.2 of the best costs 0.2 of confidence, once. A best of 0.9 against a
    // rival of 0.75 becomes 0.7.
    for (const Candidate& other : candidates)
        if (other.year != best.year && other.score > best.score - 0.2) {
            confidence -= 0.2;
            break;
        }
    Line& line = lines[best.line];
    static const QRegularExpression yearOnly
        = Pattern(R"(^\W*(vendemmia|annata|vintage|raccolta|millesimo|millesimato)?\W*[0-9OoQDIli|!ZzSsBg]{4}\W*$)");
    // The line is marked used only when it holds the year alone or after a vintage word; a year
    // inside a longer line leaves the line unmarked.
    if (yearOnly.match(line.folded).hasMatch())
        line.used = true;
    return Proposal { QString::number(best.year), Clamp01(confidence) };
}

std::optional<Proposal> FindAlcohol(QList<Line>& lines)
{
    // "13,5% vol", "13.5 % vol.", "alc. 14% vol", "Alc. 13% by vol.", with % read as "96" or "%o"
    // and "vol" as "v0l".
    static const QRegularExpression strict = AlcoholPattern(
        R"(\s*(%\s*[o0]?|96|9/6|o/o|°|º)?\s*(?:v\s?[o0]\s?[l1i|u](?![a-z])|by\s+v\s?[o0]\s?[l1i|u]|v/v))");
    // With the sign, "vol" may be read as anything short that starts with a v: "ver", "voli".
    static const QRegularExpression percentV = AlcoholPattern(R"(\s*(%)\s*[o0]?\s*(?:by\s+)?v[a-z0-9|]{0,3}(?![a-z]))");
    // The empty first group keeps the group numbers of AlcoholPattern. It also means no bonus
    // below, since the word here belongs to the pattern itself.
    static const QRegularExpression named = Pattern(
        R"(()(?:alc\.?|alcool|alcohol|alcol|titolo\s+alcolometrico(?:\s+volumico)?(?:\s+effettivo)?)\s*[:.]?\s*)"
        R"(([0-9ilos]{1,2})(?:\s?[,.]\s?([0-9ilos]{1,2}))?\s*(%|96))");
    // A percentage alone, or beside the bottle's volume.
    static const QRegularExpression bare = AlcoholPattern(R"(\s*(%))");
    // "12° alc.", "14.5% alc/vol": the sign, then the word.
    static const QRegularExpression signThenWord = AlcoholPattern(R"(\s*(%|°|º)\s*alc)");
    // "alc. 15,5" whose sign went to the next line or was lost: the decimals make it a figure.
    static const QRegularExpression wordNoSign
        = Pattern(R"(()(?:alc\.?|alk\.?|alcool|alcohol|alcol)\s*[:.]?\s*(\d{1,2})\s?[,.]\s?(\d{1,2})()\s*$)");
    // "115% vol": the decimal comma lost between the digits.
    static const QRegularExpression lostComma
        = Pattern(R"((?<![0-9a-z.,])()(\d{2})(\d)(?![0-9])\s*(%\s*[o0]?)\s*v[o0][l1i|])");
    static const QRegularExpression volume = Pattern(R"(\d+\s*(ml|cl|lt|l)\b|℮|\be\b)");
    struct Kind {
        const QRegularExpression* pattern;
        double score;
    };
    // Every pattern is tried on every line, and the single highest score wins. Ties keep the first
    // found: the earlier line, then the earlier kind in this list. The zero for strict is replaced
    // below: 0.95 with %, 0.85 with another sign and 0.75 with none.
    const Kind kinds[] = { { &strict, 0 },          { &percentV, 0.85 },   { &named, 0.7 },    { &bare, 0.6 },
                           { &signThenWord, 0.85 }, { &wordNoSign, 0.65 }, { &lostComma, 0.6 } };
    struct Found {
        QString whole;
        QString decimals;
        double score;
        int line;
    };
    std::optional<Found> best;
    for (int l = 0; l < lines.size(); ++l) {
        for (const Kind& kind : kinds) {
            auto it = kind.pattern->globalMatch(lines[l].folded);
            while (it.hasNext()) {
                const QRegularExpressionMatch m = it.next();
                bool misread = false;
                const QStringView wholeText = m.capturedView(2);
                // A whole part made only of look-alikes, such as "is", is not a figure.
                if (std::none_of(wholeText.begin(), wholeText.end(), [](QChar c) { return c.isDigit(); }))
                    continue;
                const std::optional<QString> whole = MisreadDigits(wholeText, &misread);
                std::optional<QString> decimals = MisreadDigits(m.capturedView(3), &misread);
                if (!whole || !decimals)
                    continue;
                // Trailing zeros of the decimals are dropped, so "13,50" becomes 13 and 5, and
                // "13,0" has no decimals. The appended 0 keeps empty decimals parseable: "13." +
                // "" + "0" is 13.0.
                while (decimals->endsWith(QLatin1Char('0')))
                    decimals->chop(1);
                const double value = (*whole + QLatin1Char('.') + *decimals + QLatin1Char('0')).toDouble();
                // Only values from 5 to 23 are kept.
                if (value < 5 || value > 23)
                    continue;
                double score = kind.score;
                if (kind.pattern == &strict) {
                    const QString sign = m.captured(4).trimmed();
                    score = sign.startsWith(QLatin1Char('%')) ? 0.95 : (sign.isEmpty() ? 0.75 : 0.85);
                } else if (kind.pattern == &bare) {
                    QString rest = lines[l].folded;
                    rest.remove(m.capturedStart(), m.capturedLength());
                    // A bare percentage counts only when the rest of the line, less any volume,
                    // has no letters. "13% 750 ml" passes, and "sconto 20%" does not.
                    if (LetterCount(rest.remove(volume)) > 0)
                        continue;
                }
                // A word such as "alc." matched before the figure adds 0.05, up to 0.97.
                if (!m.captured(1).isEmpty())
                    score = std::min(0.97, score + 0.05);
                if (misread)
                    score -= 0.1;
                score = WithLineConfidence(score, lines[l]);
                // The whole part goes through toInt, so a leading zero is lost: "o9" is read as 09
                // and kept as 9.
                if (!best || score > best->score)
                    best = Found { QString::number(whole->toInt()), *decimals, score, l };
            }
        }
    }
    if (!best)
        return std::nullopt;
    // The figure is written as the whole part, a comma and the decimals, then "% vol": 13 and 5
    // give "13,5% vol".
    QString text = best->whole;
    if (!best->decimals.isEmpty())
        text += QLatin1Char(',') + best->decimals;
    text += QStringLiteral("% vol");
    lines[best->line].used = true;
    return Proposal { text, Clamp01(best->score) };
}

} // namespace LabelParsing
