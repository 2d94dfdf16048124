/*
 * Finds the wine's designation and its country of production in the recognised lines of a label.
 * FindDesignation joins all lines into one skeleton that remembers each char's line. It collects
 * level mentions (abbreviations, "appellation … contrôlée" and spelled-out phrases) and
 * fuzzy-matches every table denomination. It keeps the longest name at each place, scores each by
 * how near a level stands and how much of its lines it fills, and takes the best above 0.5.
 * Failing that, it falls back to the words before an abbreviation, then to a bare level.
 * FindCountry tries its phrases in table order and then falls back on the denomination's country;
 * both functions flag the lines they consume in place.
 */
#include "label/Denominations.h"
#include "label/LabelMatching.h"
#include "label/LabelParsing.h"

#include <QRegularExpression>
#include <algorithm>
#include <map>

using namespace LabelMatching;

// Designation, with the region and zone its denomination implies, and country.
namespace LabelParsing
{

namespace
{

// The whole text as one skeleton, with the line of every char.
struct TextSkeleton {
    // Built from every line followed by a newline, so matches may run across line ends.
    Skeleton skeleton;
    // Same length as skeleton.chars: lineOf[i] is the index of the line that skeleton char i came
    // from.
    QList<int> lineOf;
};

// For lines "Ab" and "C", all is "Ab\nC\n" and lineOfChar is [0,0,0,1,1]. Each skeleton char's
// source index into all then gives its line.
TextSkeleton MakeTextSkeleton(const QList<Line>& lines)
{
    QString all;
    QList<int> lineOfChar;
    for (int l = 0; l < lines.size(); ++l) {
        all += lines[l].text;
        all += QLatin1Char('\n');
        // One entry per char plus one for the newline, which keeps lineOfChar exactly as long as
        // all.
        lineOfChar.insert(lineOfChar.size(), lines[l].text.size() + 1, l);
    }
    TextSkeleton result { MakeSkeleton(all), {} };
    result.lineOf.reserve(result.skeleton.chars.size());
    for (int source : std::as_const(result.skeleton.source))
        result.lineOf.append(lineOfChar[source]);
    return result;
}

// A level found on the label, with the range of lines it covers: one line for an abbreviation, up
// to two for "appellation … control", possibly more for a phrase.
struct LevelMention {
    QString level; // DOCG, DOC, IGT, DOP, IGP
    int firstLine;
    int lastLine;
};

// Anything but DOP and IGP counts as traditional, so AOC, DO, WO and "Qualitätswein" do too.
bool IsTraditional(const QString& level)
{
    // The mentions a country's labels print after the name, over the European umbrella terms.
    return level != QLatin1String("DOP") && level != QLatin1String("IGP");
}

// Where the abbreviation sits in its line, for names that the table does not know.
struct AbbreviationPlace {
    // Index into lines.
    int line;
    // Offset in that line's text where the abbreviation's first token begins.
    qsizetype start;
};

// Three passes: abbreviation tokens line by line, "appellation … control" over each line joined
// with the next, and fuzzy phrases over the whole skeleton. Only the first pass fills places, and
// one level may be reported by several passes.
QList<LevelMention> FindLevels(const QList<Line>& lines, const TextSkeleton& text, QList<AbbreviationPlace>* places)
{
    QList<LevelMention> mentions;
    // Keys are compacted capital forms as built below; values are the level as it is printed, so
    // "DOCC" counts as DOCG and "DOCA" becomes "DOCa".
    static const std::map<QString, QString> abbreviations = {
        { QStringLiteral("DOCG"), QStringLiteral("DOCG") }, { QStringLiteral("DOCC"), QStringLiteral("DOCG") },
        { QStringLiteral("DOC"), QStringLiteral("DOC") },   { QStringLiteral("IGT"), QStringLiteral("IGT") },
        { QStringLiteral("IGP"), QStringLiteral("IGP") },   { QStringLiteral("DOP"), QStringLiteral("DOP") },
        { QStringLiteral("AOC"), QStringLiteral("AOC") },   { QStringLiteral("AOP"), QStringLiteral("AOP") },
        { QStringLiteral("DOCA"), QStringLiteral("DOCa") }, { QStringLiteral("DOQ"), QStringLiteral("DOQ") },
        { QStringLiteral("DAC"), QStringLiteral("DAC") },   { QStringLiteral("AVA"), QStringLiteral("AVA") },
        { QStringLiteral("DO"), QStringLiteral("DO") },     { QStringLiteral("IG"), QStringLiteral("IG") },
        { QStringLiteral("GI"), QStringLiteral("GI") },     { QStringLiteral("WO"), QStringLiteral("WO") },
    };
    // Dots and bars belong to the token so that "D.O.C." stays one piece.
    static const QRegularExpression token = Pattern(R"([\p{L}\p{N}|.]+)");
    for (int l = 0; l < lines.size(); ++l) {
        // Tokens, with runs of single letters joined ("D O C G").
        struct Piece {
            QString compact;
            qsizetype start;
            bool capitals; // written in capitals: "DO" is a level, "do" a word
        };
        QList<Piece> pieces;
        auto it = token.globalMatch(lines[l].text);
        bool lastSingle = false;
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            QString compact;
            // Dots are dropped and common confusions are mapped to letters before comparing:
            // "D.0.C." compacts to "DOC", "lGT" to "IGT".
            for (QChar c : m.capturedView()) {
                if (c == QLatin1Char('.'))
                    continue;
                switch (c.unicode()) {
                case u'0':
                    c = QLatin1Char('O');
                    break;
                case u'1':
                case u'l':
                case u'|':
                    c = QLatin1Char('I');
                    break;
                case u'6':
                    c = QLatin1Char('G');
                    break;
                default:
                    break;
                }
                compact += c.toUpper();
            }
            // A one-char token following another one-char token is glued onto it. "D O C G" gives
            // the single piece "DOCG", which keeps the first letter's start and case.
            const bool single = compact.size() == 1;
            const QStringView original = m.capturedView();
            const bool capitals
                = original.size() >= 1 && original[0].isUpper() && (original.size() < 2 || !original[1].isLower());
            if (single && lastSingle && !pieces.isEmpty())
                pieces.last().compact += compact;
            else
                pieces.append({ compact, m.capturedStart(), capitals });
            lastSingle = single;
        }
        const bool capitalLine = IsAllCaps(lines[l].text);
        for (qsizetype p = 0; p < pieces.size(); ++p) {
            const Piece& piece = pieces[p];
            const auto found = abbreviations.find(piece.compact);
            // Two-letter keys such as DO, IG, GI and WO need capitals; longer ones are accepted in
            // any case, so "doc" counts.
            if (found == abbreviations.end() || (piece.compact.size() <= 2 && !piece.capitals))
                continue;
            // "TERRAS DO XISTO": in a line of capitals, an undotted "DO" between words is a word.
            if (piece.compact.size() <= 2 && capitalLine && p > 0 && p + 1 < pieces.size()
                && !lines[l].text.mid(piece.start, 3).contains(QLatin1Char('.')))
                continue;
            mentions.append({ found->second, l, l });
            if (places)
                places->append({ l, piece.start });
        }
    }
    struct Phrase {
        const char* words;
        const char* level;
    };
    static const Phrase phrases[] = {
        { "denominazione di origine controllata e garantita", "DOCG" },
        { "denominazione di origine controllata", "DOC" },
        { "denominazione di origine protetta", "DOP" },
        { "indicazione geografica tipica", "IGT" },
        { "indicazione geografica protetta", "IGP" },
        { "protected designation of origin", "DOP" },
        { "protected geographical indication", "IGP" },
        { "appellation d'origine controlee", "AOC" },
        { "appellation d'origine protegee", "AOP" },
        { "indication geographique protegee", "IGP" },
        { "vin de pays", "IGP" },
        { "denominacion de origen calificada", "DOCa" },
        { "denominacio d'origen qualificada", "DOQ" },
        { "denominacion de origen", "DO" },
        { "vino de la tierra", "IGP" },
        { "denominacao de origem controlada", "DOC" },
        { "vinho regional", "IG" },
        { "qualitatswein", "Qualitätswein" },
        { "pradikatswein", "Qualitätswein" },
        { "districtus austriae controllatus", "DAC" },
        { "wine of origin", "WO" },
    };
    // Any "appellation" not followed by "d'origine" that reaches a later "control" is taken as
    // AOC, e.g. "appellation margaux controlee".
    static const QRegularExpression appellation = Pattern(R"(\bappellation\s+(?!d'origine)\S.*\bcontrol)");
    for (int l = 0; l < lines.size(); ++l) {
        // The next line is appended so that a name broken over two lines still matches.
        const QString joined
            = lines[l].folded + (l + 1 < lines.size() ? QLatin1Char(' ') + lines[l + 1].folded : QString());
        const QRegularExpressionMatch m = appellation.match(joined);
        // Only matches starting in this line count, so a match is not reported again from the next
        // line. One ending past it extends the mention to l + 1.
        if (m.hasMatch() && m.capturedStart() < lines[l].folded.size())
            mentions.append({ QStringLiteral("AOC"), l, m.capturedEnd() > lines[l].folded.size() ? l + 1 : l });
    }
    // Of phrases found at one place, the longest: "... controllata e garantita" over "... controllata",
    // "denominação de origem controlada" over "denominación de origen".
    struct Found {
        Match match;
        QString level;
    };
    QList<Found> found;
    for (const Phrase& phrase : phrases) {
        // Each phrase is reduced to its skeleton and allowed a number of errors that depends on
        // its length.
        const QByteArray pattern = SkeletonOf(QString::fromUtf8(phrase.words));
        for (const Match& m : FindApproximate(text.skeleton, pattern, AllowedErrors(pattern.size())))
            found.append({ m, QString::fromUtf8(phrase.level) });
    }
    for (const Found& f : std::as_const(found)) {
        // A phrase is dropped only when it overlaps a strictly longer one. Overlapping phrases of
        // equal length are both kept.
        const bool inside = std::any_of(found.begin(), found.end(), [&](const Found& other) {
            return &other != &f && f.match.start < other.match.end && other.match.start < f.match.end
                && other.match.end - other.match.start > f.match.end - f.match.start;
        });
        if (!inside)
            mentions.append({ f.level, text.lineOf[f.match.start], text.lineOf[f.match.end - 1] });
    }
    return mentions;
}

int LineDistance(const LevelMention& mention, int firstLine, int lastLine)
{
    if (lastLine < mention.firstLine)
        return mention.firstLine - lastLine;
    if (firstLine > mention.lastLine)
        return firstLine - mention.lastLine;
    return 0;
}

// Equal levels, or both in the origin group, or both in the geographic group. "Qualitätswein",
// "AVA" and "WO" match only themselves.
bool SameFamily(const QString& labelLevel, const QString& tableLevel)
{
    if (labelLevel == tableLevel)
        return true;
    static const QStringList origin = { QStringLiteral("DOP"),  QStringLiteral("DOC"), QStringLiteral("DOCG"),
                                        QStringLiteral("AOC"),  QStringLiteral("AOP"), QStringLiteral("DO"),
                                        QStringLiteral("DOCa"), QStringLiteral("DOQ"), QStringLiteral("DAC") };
    static const QStringList geographic
        = { QStringLiteral("IGP"), QStringLiteral("IGT"), QStringLiteral("IG"), QStringLiteral("GI") };
    return (origin.contains(labelLevel) && origin.contains(tableLevel))
        || (geographic.contains(labelLevel) && geographic.contains(tableLevel));
}

// The level to print after the name: the label's own words close to the name, the
// traditional mention first; otherwise the table's.
QString ChooseLevel(const QList<LevelMention>& mentions, int firstLine, int lastLine, const QString& tableLevel,
                    bool* onLabel)
{
    // Starting at 3 means any admitted mention, at most 2 lines away, is nearer.
    const LevelMention* chosen = nullptr;
    int chosenDistance = 3;
    for (const LevelMention& mention : mentions) {
        const int distance = LineDistance(mention, firstLine, lastLine);
        if (distance > 2)
            continue;
        // A traditional mention beats a European one at any admitted distance; among the same kind
        // the nearer one wins, and ties keep the earlier. DOP on the name's line loses to DOC two
        // lines away.
        const bool better = !chosen || (IsTraditional(mention.level) && !IsTraditional(chosen->level))
            || (IsTraditional(mention.level) == IsTraditional(chosen->level) && distance < chosenDistance);
        if (better) {
            chosen = &mention;
            chosenDistance = distance;
        }
    }
    *onLabel = chosen != nullptr;
    return chosen ? chosen->level : tableLevel;
}

} // namespace

// Lines are taken by reference because the chosen lines get their used or denominationOnly flags
// set here.
std::optional<Designation> FindDesignation(QList<Line>& lines)
{
    const TextSkeleton text = MakeTextSkeleton(lines);
    QList<AbbreviationPlace> abbreviationPlaces;
    const QList<LevelMention> mentions = FindLevels(lines, text, &abbreviationPlaces);
    // Every line holding a level mention is flagged as used, even when no designation is found
    // afterwards.
    for (const LevelMention& mention : mentions)
        for (int l = mention.firstLine; l <= mention.lastLine; ++l)
            lines[l].used = true;

    struct Candidate {
        const Denomination* denomination;
        Match match;
        int firstLine;
        int lastLine;
        double score;
    };
    QList<Candidate> candidates;
    for (const Denomination& denomination : Denominations()) {
        // The error budget grows with the length of the denomination's skeleton.
        const int allowed = AllowedErrors(denomination.skeleton.size());
        for (const Match& m : FindApproximate(text.skeleton, denomination.skeleton, allowed)) {
            const int first = text.lineOf[m.start];
            const int last = text.lineOf[m.end - 1];
            // Matches spanning more than two lines are not taken as a name.
            if (last - first > 1)
                continue;
            candidates.append({ &denomination, m, first, last, 0 });
        }
    }
    // Of names found at one place, the longest: "Chianti Classico" over "Chianti".
    QList<Candidate> kept;
    // An overlapping candidate hides c when it is longer, or equally long with fewer errors. When
    // both are equal, the one earlier in the list wins. Address order within one QList is list
    // order, so exactly one of identical matches survives.
    for (const Candidate& c : std::as_const(candidates)) {
        bool covered = false;
        for (const Candidate& other : std::as_const(candidates)) {
            if (&other == &c)
                continue;
            const bool overlaps = c.match.start < other.match.end && other.match.start < c.match.end;
            const qsizetype mine = c.match.end - c.match.start;
            const qsizetype theirs = other.match.end - other.match.start;
            if (overlaps
                && (theirs > mine || (theirs == mine && other.match.distance < c.match.distance)
                    || (theirs == mine && other.match.distance == c.match.distance && &other < &c))) {
                covered = true;
                break;
            }
        }
        if (!covered)
            kept.append(c);
    }

    const Candidate* best = nullptr;
    for (Candidate& c : kept) {
        // Each matching error costs 0.15.
        double score = 1.0 - 0.15 * c.match.distance;
        // 99 stands for no mention at all.
        int nearest = 99;
        const LevelMention* nearestMention = nullptr;
        for (const LevelMention& mention : mentions) {
            const int distance = LineDistance(mention, c.firstLine, c.lastLine);
            if (distance < nearest) {
                nearest = distance;
                nearestMention = &mention;
            }
        }
        // The nearer the level, the bigger the bonus: 0.6 on the same line, 0.45 one line away,
        // 0.25 two lines away.
        if (nearest == 0)
            score += 0.6;
        else if (nearest == 1)
            score += 0.45;
        else if (nearest == 2)
            score += 0.25;
        // A further 0.2 when that level agrees in family with the table's level for the name.
        if (nearestMention && nearest <= 2 && SameFamily(nearestMention->level, c.denomination->level))
            score += 0.2;
        bool infoLine = false;
        qsizetype lineChars = 0;
        for (int l = c.firstLine; l <= c.lastLine; ++l) {
            // Any info line among the name's lines costs 0.8 below.
            infoLine = infoLine || lines[l].info;
            // lineChars is the skeleton length of the name's whole lines, for comparison with the
            // match length.
            lineChars += SkeletonOf(lines[l].text).size();
        }
        if (infoLine)
            score -= 0.8;
        const qsizetype length = c.match.end - c.match.start;
        // Without its level nearby, a name must stand on its own, spelt right, and not in the
        // small print: a back label's "botti" or a town in an address is no designation.
        if (nearest > 2 && (c.match.distance > 0 || infoLine || length * 2 < lineChars))
            continue;
        // Up to 0.3 for how much of its lines the name fills, and up to 0.2 for the name's length,
        // which saturates at 20 chars. An exact 12-char name alone on its line with DOC on the
        // next line, table level DOC: 1 + 0.45 + 0.2 + 0.3 + 0.12 = 2.07.
        score += 0.3 * double(length) / double(std::max<qsizetype>(1, lineChars));
        score += 0.2 * std::min<qsizetype>(length, 20) / 20.0;
        c.score = score;
        // Pointer into kept; on equal scores the first candidate stays.
        if (!best || score > best->score)
            best = &c;
    }

    if (best && best->score > 0.5) {
        bool onLabel = false;
        QString level = ChooseLevel(mentions, best->firstLine, best->lastLine, best->denomination->level, &onLabel);
        // "DO" for a DOC, "DOC" for a DOCG: the end of the abbreviation was lost, or a "do" of the
        // name was read as the level; the table knows the denomination's own.
        const QString& tableLevel = best->denomination->level;
        // The table's level replaces a level it extends: "DOC" read with table "DOCG" gives DOCG,
        // "DO" with "DOC" gives DOC. A different level such as DOP against DOC is left as read.
        if (tableLevel.size() > level.size() && tableLevel.startsWith(level))
            level = tableLevel;
        Designation found;
        found.denomination = best->denomination;
        found.designation.text = best->denomination->name + QLatin1Char(' ') + level;
        // A level read on the label gives 0.92 less 0.08 per error; a level taken from the table
        // gives 0.55.
        found.designation.confidence = onLabel ? 0.92 - 0.08 * best->match.distance : 0.55;
        double lineConfidence = 0;
        int counted = 0;
        for (int l = best->firstLine; l <= best->lastLine; ++l) {
            Line& line = lines[l];
            // Negative line confidence is left out of the average.
            if (line.confidence >= 0) {
                lineConfidence += line.confidence;
                ++counted;
            }
            const qsizetype nameChars = best->match.end - best->match.start;
            // A one-line name with at most 4 skeleton chars besides it marks its line as holding
            // only the denomination. A two-line name marks both lines used; a one-line name in a
            // longer line leaves the line unflagged.
            if (l == best->firstLine && l == best->lastLine && SkeletonOf(line.text).size() <= nameChars + 4)
                line.denominationOnly = true;
            else if (best->firstLine != best->lastLine)
                line.used = true;
        }
        if (counted > 0) {
            // A Line holding only the mean confidence, so that WithLineConfidence can weigh the
            // lines together.
            Line average;
            average.confidence = lineConfidence / counted;
            found.designation.confidence = WithLineConfidence(found.designation.confidence, average);
        }
        found.designation.confidence = Clamp01(found.designation.confidence);
        return found;
    }

    // A level without a known name: the words before the abbreviation on its line.
    for (const AbbreviationPlace& place : std::as_const(abbreviationPlaces)) {
        const Line& line = lines[place.line];
        const QString before = Tidy(line.text.left(place.start));
        const qsizetype words = before.split(QLatin1Char(' '), Qt::SkipEmptyParts).size();
        // One to five words with at least 3 letters and no digit. Longer or numeric text before
        // the abbreviation is taken as something else.
        if (words >= 1 && words <= 5 && LetterCount(before) >= 3
            && !before.contains(QRegularExpression(QStringLiteral("\\d")))) {
            // Only letters are kept, upper-cased, so "D.O.C." becomes "DOC".
            const QString level = Tidy(line.text.mid(place.start)).section(QLatin1Char(' '), 0, 0);
            QString compact;
            for (QChar c : level)
                if (c.isLetter())
                    compact += c.toUpper();
            // Text in capitals is recased; mixed text is kept as written.
            const QString name = IsAllCaps(before) ? ItalianTitleCase(before) : before;
            // There is no table entry, so the denomination is null and the base confidence is 0.45
            // before the line's own.
            return Designation { { name + QLatin1Char(' ') + compact, WithLineConfidence(0.45, line) }, nullptr };
        }
    }
    // As a last resort, a bare level with confidence 0.3: the first traditional mention, else the
    // first mention.
    if (!mentions.isEmpty()) {
        QString level = mentions.front().level;
        for (const LevelMention& mention : mentions)
            if (IsTraditional(mention.level)) {
                level = mention.level;
                break;
            }
        return Designation { { level, 0.3 }, nullptr };
    }
    return std::nullopt;
}

// The first phrase, in table order, with any match wins. The fuller phrases sit before bare
// country names, and "italia" and "italy" come last.
std::optional<Proposal> FindCountry(QList<Line>& lines, const std::optional<Designation>& designation)
{
    struct Phrase {
        const char* words;
        const char* country;
    };
    static const Phrase phrases[] = {
        { "prodotto in italia", "Italia" },
        { "prodotto d'italia", "Italia" },
        { "product of italy", "Italia" },
        { "produce of italy", "Italia" },
        { "made in italy", "Italia" },
        { "imbottigliato in italia", "Italia" },
        { "wine of italy", "Italia" },
        { "italian wine", "Italia" },
        { "vino italiano", "Italia" },
        { "produit d'italie", "Italia" },
        { "producto de italia", "Italia" },
        { "product of france", "Francia" },
        { "produit de france", "Francia" },
        { "made in france", "Francia" },
        { "vin de france", "Francia" },
        { "product of spain", "Spagna" },
        { "producto de espana", "Spagna" },
        { "vino de espana", "Spagna" },
        { "product of portugal", "Portogallo" },
        { "produto de portugal", "Portogallo" },
        { "vinho de portugal", "Portogallo" },
        { "product of germany", "Germania" },
        { "erzeugnis aus deutschland", "Germania" },
        { "deutscher wein", "Germania" },
        { "product of austria", "Austria" },
        { "osterreichischer wein", "Austria" },
        { "product of slovenia", "Slovenia" },
        { "product of switzerland", "Svizzera" },
        { "product of greece", "Grecia" },
        { "product of chile", "Cile" },
        { "product of argentina", "Argentina" },
        { "product of australia", "Australia" },
        { "product of new zealand", "Nuova Zelanda" },
        { "product of south africa", "Sudafrica" },
        { "product of usa", "Stati Uniti" },
        { "product of u.s.a.", "Stati Uniti" },
        { "produit de france", "Francia" },
        { "vin de france", "Francia" },
        { "france", "Francia" },
        { "producto de espana", "Spagna" },
        { "hecho en espana", "Spagna" },
        { "espana", "Spagna" },
        { "spain", "Spagna" },
        { "produto de portugal", "Portogallo" },
        { "portugal", "Portogallo" },
        { "erzeugnis aus deutschland", "Germania" },
        { "produkt aus deutschland", "Germania" },
        { "deutschland", "Germania" },
        { "germany", "Germania" },
        { "osterreich", "Austria" },
        { "austria", "Austria" },
        { "producto de chile", "Cile" },
        { "chile", "Cile" },
        { "producto argentino", "Argentina" },
        { "industria argentina", "Argentina" },
        { "argentina", "Argentina" },
        { "wine of australia", "Australia" },
        { "australia", "Australia" },
        { "wine of new zealand", "Nuova Zelanda" },
        { "new zealand", "Nuova Zelanda" },
        { "wine of south africa", "Sudafrica" },
        { "south africa", "Sudafrica" },
        { "produced in usa", "Stati Uniti" },
        { "california", "Stati Uniti" },
        { "italia", "Italia" },
        { "italy", "Italia" },
    };
    const TextSkeleton text = MakeTextSkeleton(lines);
    for (const Phrase& phrase : phrases) {
        // The phrases are plain ASCII, so Latin-1 reads them as written.
        const QByteArray pattern = SkeletonOf(QString::fromLatin1(phrase.words));
        const QList<Match> found = FindApproximate(text.skeleton, pattern, AllowedErrors(pattern.size()));
        if (found.isEmpty())
            continue;
        // Confidence comes from the line where the first match begins.
        const Line& line = lines[text.lineOf[found.front().start]];
        // 0.95 less 0.05 per matching error.
        double confidence = WithLineConfidence(0.95 - 0.05 * found.front().distance, line);
        // Every line the match spans is flagged as used.
        for (int l = text.lineOf[found.front().start]; l <= text.lineOf[found.front().end - 1]; ++l)
            lines[l].used = true;
        return Proposal { QString::fromLatin1(phrase.country), Clamp01(confidence) };
    }
    if (designation && designation->denomination)
        return Proposal { designation->denomination->country, 0.7 * designation->designation.confidence + 0.2 };
    // Two further spellings, with no error allowed and searched as given rather than as skeletons,
    // still give Italia at 0.6.
    for (const char* word : { "itaiia", "itaiy" })
        if (!FindApproximate(text.skeleton, word, 0).isEmpty())
            return Proposal { QStringLiteral("Italia"), 0.6 };
    return std::nullopt;
}

} // namespace LabelParsing
