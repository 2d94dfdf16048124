#include "label/LabelParser.h"

#include "label/Denominations.h"
#include "label/LabelMatching.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>

using namespace LabelMatching;

namespace
{

// One printed line as the parser works on it.
struct Line {
    QString text; // cleaned
    QString folded; // Fold(text), same length
    double height = 0;
    double confidence = -1;
    bool info = false; // bottler, address, contents, legal text
    bool used = false; // gave a field, so it is not the wine's name
    bool denominationOnly = false; // holds a denomination's name and little else
};

struct Proposal {
    QString text;
    double confidence = 0;
};

QRegularExpression Pattern(const char* pattern)
{
    return QRegularExpression(QString::fromUtf8(pattern), QRegularExpression::UseUnicodePropertiesOption);
}

double Clamp01(double value)
{
    return std::clamp(value, 0.0, 1.0);
}

// Scales a field's confidence by how sure the recogniser was of the line it came from.
double WithLineConfidence(double confidence, const Line& line)
{
    if (line.confidence < 0)
        return confidence;
    return Clamp01(confidence * (0.6 + 0.4 * Clamp01(line.confidence)));
}

bool IsVowel(QChar c)
{
    return QStringLiteral("aeiouAEIOU").contains(c);
}

QChar Accented(QChar vowel)
{
    switch (vowel.unicode()) {
    case u'a':
        return QChar(0x00E0);
    case u'e':
        return QChar(0x00E8);
    case u'i':
        return QChar(0x00EC);
    case u'o':
        return QChar(0x00F2);
    case u'u':
        return QChar(0x00F9);
    case u'A':
        return QChar(0x00C0);
    case u'E':
        return QChar(0x00C8);
    case u'I':
        return QChar(0x00CC);
    case u'O':
        return QChar(0x00D2);
    case u'U':
        return QChar(0x00D9);
    default:
        return vowel;
    }
}

// Undoes what recognisers and old encodings do to accents and quotes, and tidies blanks.
QString CleanText(const QString& raw)
{
    QString text = raw.normalized(QString::NormalizationForm_KC);
    // UTF-8 read as Latin-1 somewhere on the way.
    static const std::pair<const char*, const char*> mojibake[] = {
        { "\xC3\x83\xC2\xA0", "\xC3\xA0" }, { "\xC3\x83\xC2\xA8", "\xC3\xA8" }, { "\xC3\x83\xC2\xA9", "\xC3\xA9" },
        { "\xC3\x83\xC2\xAC", "\xC3\xAC" }, { "\xC3\x83\xC2\xB2", "\xC3\xB2" }, { "\xC3\x83\xC2\xB9", "\xC3\xB9" },
    };
    for (const auto& [broken, fixed] : mojibake)
        text.replace(QString::fromUtf8(broken), QString::fromUtf8(fixed));
    for (QChar& c : text) {
        switch (c.unicode()) {
        case 0x2018:
        case 0x2019:
        case 0x201B:
        case 0x0060:
        case 0x00B4:
        case 0x02BC:
        case 0x2032:
            c = QLatin1Char('\'');
            break;
        case 0x201C:
        case 0x201D:
        case 0x201E:
        case 0x00AB:
        case 0x00BB:
            c = QLatin1Char('"');
            break;
        case 0x2013:
        case 0x2014:
        case 0x2212:
            c = QLatin1Char('-');
            break;
        default:
            if (c.category() == QChar::Other_Control || c.isSpace())
                c = QLatin1Char(' ');
            break;
        }
    }
    text = text.normalized(QString::NormalizationForm_C);
    // Typewriter accents: "Societa'" is "Società". A quoted word keeps its closing quote.
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('\'') || !IsVowel(text[i - 1]))
            continue;
        if (i + 1 < text.size() && text[i + 1].isLetterOrNumber())
            continue;
        qsizetype wordStart = i - 1;
        while (wordStart > 0 && text[wordStart - 1].isLetter())
            --wordStart;
        if (i - 1 - wordStart < 1 || (wordStart > 0 && text[wordStart - 1] == QLatin1Char('\'')))
            continue;
        text[i - 1] = Accented(text[i - 1]);
        text.remove(i, 1);
    }
    // Digits inside a word are letters misread: "P0GGIO", "Montepu1ciano", "Abruzz0".
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('0') && c != QLatin1Char('1') && c != QLatin1Char('5'))
            continue;
        auto letter = [&](qsizetype at) { return at >= 0 && at < text.size() && text[at].isLetter(); };
        auto edge = [&](qsizetype at) { return at < 0 || at >= text.size() || !text[at].isLetterOrNumber(); };
        const bool inside = (letter(i - 1) && letter(i + 1)) || (letter(i - 1) && letter(i - 2) && edge(i + 1))
            || (edge(i - 1) && letter(i + 1) && letter(i + 2));
        if (!inside)
            continue;
        const QChar neighbour = letter(i - 1) ? text[i - 1] : text[i + 1];
        const bool upper = neighbour.isUpper() && (!letter(i + 1) || text[i + 1].isUpper());
        if (c == QLatin1Char('0'))
            text[i] = upper ? QLatin1Char('O') : QLatin1Char('o');
        else if (c == QLatin1Char('1'))
            text[i] = upper ? QLatin1Char('I') : QLatin1Char('l');
        else
            text[i] = upper ? QLatin1Char('S') : QLatin1Char('s');
    }
    text = text.simplified();
    // "II" before a word is the article "Il" read with two capitals: "Podere II Colle".
    static const QRegularExpression doubleI(QStringLiteral("(?<![\\p{L}\\p{N}])II(?= (\\p{Lu})(\\p{Ll})?)"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    for (QRegularExpressionMatch m = doubleI.match(text); m.hasMatch(); m = doubleI.match(text, m.capturedEnd()))
        text[m.capturedStart() + 1] = m.capturedLength(2) ? QLatin1Char('l') : QLatin1Char('L');
    return text;
}

qsizetype LetterCount(QStringView text)
{
    return std::count_if(text.begin(), text.end(), [](QChar c) { return c.isLetter(); });
}

bool IsAllCaps(QStringView text)
{
    qsizetype letters = 0, upper = 0;
    for (QChar c : text) {
        if (!c.isLetter())
            continue;
        ++letters;
        if (c.isUpper())
            ++upper;
    }
    return letters >= 3 && upper * 10 >= letters * 9;
}

// "ROCCA DEI VENTI" -> "Rocca dei Venti"; "D'ABRUZZO" -> "d'Abruzzo" after the first word.
QString ItalianTitleCase(const QString& text)
{
    static const QStringList small
        = { QStringLiteral("di"),    QStringLiteral("del"),   QStringLiteral("della"), QStringLiteral("dei"),
            QStringLiteral("degli"), QStringLiteral("delle"), QStringLiteral("dello"), QStringLiteral("da"),
            QStringLiteral("dal"),   QStringLiteral("dalla"), QStringLiteral("e"),     QStringLiteral("ed"),
            QStringLiteral("in"),    QStringLiteral("al"),    QStringLiteral("alla"),  QStringLiteral("a"),
            QStringLiteral("con"),   QStringLiteral("per"),   QStringLiteral("su"),    QStringLiteral("sul"),
            QStringLiteral("of"),    QStringLiteral("the"),   QStringLiteral("and"),   QStringLiteral("de"),
            QStringLiteral("du"),    QStringLiteral("des"),   QStringLiteral("y"),     QStringLiteral("von"),
            QStringLiteral("der"),   QStringLiteral("und"),   QStringLiteral("do"),    QStringLiteral("dos"),
            QStringLiteral("das") };
    static const QStringList elided
        = { QStringLiteral("d"),    QStringLiteral("dell"), QStringLiteral("dall"), QStringLiteral("nell"),
            QStringLiteral("sull"), QStringLiteral("all"),  QStringLiteral("l") };
    static const QRegularExpression roman = Pattern("^[IVX]+$");
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QStringList out;
    for (qsizetype w = 0; w < words.size(); ++w) {
        const QString& word = words[w];
        if (roman.match(word).hasMatch() && word.size() <= 4) {
            out << word;
            continue;
        }
        QString lower = word.toLower();
        const qsizetype apostrophe = lower.indexOf(QLatin1Char('\''));
        if (apostrophe > 0 && apostrophe + 1 < lower.size() && lower[apostrophe + 1].isLetter()) {
            // "d'Abruzzo", "dell'Angelo" after the first word; "Sant'Antimo", "L'Apparita" always.
            QString head = lower.left(apostrophe + 1);
            if (w == 0 || !elided.contains(lower.left(apostrophe)))
                head[0] = head[0].toUpper();
            QString tail = lower.mid(apostrophe + 1);
            tail[0] = tail[0].toUpper();
            out << head + tail;
            continue;
        }
        if (w > 0 && small.contains(lower)) {
            out << lower;
            continue;
        }
        for (qsizetype i = 0; i < lower.size(); ++i) {
            if (lower[i].isLetter()) {
                lower[i] = lower[i].toUpper();
                break;
            }
        }
        // Hyphenated and dotted parts start with a capital too ("Lison-Pramaggiore", "S.Maria").
        for (qsizetype i = 1; i < lower.size(); ++i)
            if ((lower[i - 1] == QLatin1Char('-') || lower[i - 1] == QLatin1Char('.')) && lower[i].isLetter())
                lower[i] = lower[i].toUpper();
        out << lower;
    }
    return out.join(QLatin1Char(' '));
}

QString Tidy(QString text)
{
    static const QRegularExpression edges = Pattern(R"(^[\s"'\-_=~*.,:;|!°•·]+|[\s"\-_=~*,:;|!°•·]+$)");
    text = text.simplified();
    text.remove(edges);
    return text.simplified();
}

// Cuts a text to `width` characters at a word boundary.
QString FitWidth(const QString& text, int width)
{
    if (text.size() <= width)
        return text;
    qsizetype cut = text.lastIndexOf(QLatin1Char(' '), width);
    if (cut <= 0)
        cut = width;
    return text.left(cut).trimmed();
}

bool IsInfoLine(const Line& line)
{
    static const QRegularExpression words = Pattern(
        R"(imbottigliat|bottled|vinificat|prodott[oa]\s+e\b|prodott[oa]\s+da\b|prodott[oa]\s+in\b|product\s+of|)"
        R"(made\s+in|\btel\b|\btel\.|\bfax\b|\bphone\b|www|@|\.it\b|\.com\b|\bvia\b|\bviale\b|\bloc\.|)"
        R"(\blocalita\b|\bfraz|\bs\.?r\.?l\b|\bs\.?p\.?a\b|\bs\.s\.|p\.\s*iva|partita\s+iva|solfiti|sulfit|sulphit|)"
        R"(\bml\b|\bcl\b|\blotto\b|\blot\b|\be\s*75|℮|allergen|contiene|contains|\bcap\b|\bc\.da\b|contrada|)"
        R"(\bstrada\b|\bpiazza\b|\bcorso\b|\bvendemmia\b|\bannata\b|\bvintage\b|riciclabile|raccolta\s+differenziata|)"
        R"(mis\s+en\s+bouteille|embotellad|abgefullt|abfuller|engarrafad|erzeugerabfullung|gutsabfullung|)"
        R"(\belabor|produit\s+de|producto\s+de|produto\s+de|hecho\s+en|\bsulfites|sulfitos|\bsulfite\b|)"
        R"(\bsarl\b|\bscea\b|\bearl\b|\bgmbh\b|\bs\.?l\.?\b|\blda\b|\bltd\b|\binc\b|\bllc\b|\br\.?e\.?\s*\d|)"
        R"(\brue\b|\bcalle\b|\brua\b|stra(ss|ß)e\b|\bavenue\b|\broad\b)");
    static const QRegularExpression province = Pattern(R"(\(\s*[A-Z]{2}\s*\)|\b\d{5}\b)");
    return words.match(line.folded).hasMatch() || province.match(line.text).hasMatch();
}

// ---- Vintage --------------------------------------------------------------------------

std::optional<int> YearValue(QStringView token, bool* misread)
{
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

std::optional<Proposal> FindVintage(QList<Line>& lines, int currentYear)
{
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
        if (phone.match(line.folded).hasMatch())
            continue;
        const QStringList words = line.text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        auto it = token.globalMatch(line.text);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            bool misread = false;
            const std::optional<int> year = YearValue(m.capturedView(1), &misread);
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
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.score > b.score; });
    const Candidate& best = candidates.front();
    double confidence = best.score;
    for (const Candidate& other : candidates)
        if (other.year != best.year && other.score > best.score - 0.2) {
            confidence -= 0.2;
            break;
        }
    Line& line = lines[best.line];
    static const QRegularExpression yearOnly
        = Pattern(R"(^\W*(vendemmia|annata|vintage|raccolta|millesimo|millesimato)?\W*[0-9OoQDIli|!ZzSsBg]{4}\W*$)");
    if (yearOnly.match(line.folded).hasMatch())
        line.used = true;
    return Proposal { QString::number(best.year), Clamp01(confidence) };
}

// ---- Alcohol --------------------------------------------------------------------------

// Digits as the recogniser may misread them: "l3" and "I3" are 13, "1O" is 10.
std::optional<QString> MisreadDigits(QStringView text, bool* misread)
{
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
    return Pattern((R"((?<![0-9a-z.,])(alc\.?\s*|alk\.?\s*|alcool\s*|alcohol\s*|alcol\s*)?([0-9ilos|]{1,2}))"
                    R"((?:\s?[,.]\s?([0-9ilos]{1,2}))?)"
                    + std::string(after))
                       .c_str());
}

std::optional<Proposal> FindAlcohol(QList<Line>& lines)
{
    // "13,5% vol", "13.5 % vol.", "alc. 14% vol", "Alc. 13% by vol.", with % read as "96" or "%o"
    // and "vol" as "v0l".
    static const QRegularExpression strict = AlcoholPattern(
        R"(\s*(%\s*[o0]?|96|9/6|o/o|°|º)?\s*(?:v\s?[o0]\s?[l1i|u](?![a-z])|by\s+v\s?[o0]\s?[l1i|u]|v/v))");
    // With the sign, "vol" may be read as anything short that starts with a v: "ver", "voli".
    static const QRegularExpression percentV = AlcoholPattern(R"(\s*(%)\s*[o0]?\s*(?:by\s+)?v[a-z0-9|]{0,3}(?![a-z]))");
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
                if (std::none_of(wholeText.begin(), wholeText.end(), [](QChar c) { return c.isDigit(); }))
                    continue;
                const std::optional<QString> whole = MisreadDigits(wholeText, &misread);
                std::optional<QString> decimals = MisreadDigits(m.capturedView(3), &misread);
                if (!whole || !decimals)
                    continue;
                while (decimals->endsWith(QLatin1Char('0')))
                    decimals->chop(1);
                const double value = (*whole + QLatin1Char('.') + *decimals + QLatin1Char('0')).toDouble();
                if (value < 5 || value > 23)
                    continue;
                double score = kind.score;
                if (kind.pattern == &strict) {
                    const QString sign = m.captured(4).trimmed();
                    score = sign.startsWith(QLatin1Char('%')) ? 0.95 : (sign.isEmpty() ? 0.75 : 0.85);
                } else if (kind.pattern == &bare) {
                    QString rest = lines[l].folded;
                    rest.remove(m.capturedStart(), m.capturedLength());
                    if (LetterCount(rest.remove(volume)) > 0)
                        continue;
                }
                if (!m.captured(1).isEmpty())
                    score = std::min(0.97, score + 0.05);
                if (misread)
                    score -= 0.1;
                score = WithLineConfidence(score, lines[l]);
                if (!best || score > best->score)
                    best = Found { QString::number(whole->toInt()), *decimals, score, l };
            }
        }
    }
    if (!best)
        return std::nullopt;
    QString text = best->whole;
    if (!best->decimals.isEmpty())
        text += QLatin1Char(',') + best->decimals;
    text += QStringLiteral("% vol");
    lines[best->line].used = true;
    return Proposal { text, Clamp01(best->score) };
}

// ---- Designation, region, zone ---------------------------------------------------------

// The whole text as one skeleton, with the line of every char.
struct TextSkeleton {
    Skeleton skeleton;
    QList<int> lineOf;
};

TextSkeleton MakeTextSkeleton(const QList<Line>& lines)
{
    QString all;
    QList<int> lineOfChar;
    for (int l = 0; l < lines.size(); ++l) {
        all += lines[l].text;
        all += QLatin1Char('\n');
        lineOfChar.insert(lineOfChar.size(), lines[l].text.size() + 1, l);
    }
    TextSkeleton result { MakeSkeleton(all), {} };
    result.lineOf.reserve(result.skeleton.chars.size());
    for (int source : std::as_const(result.skeleton.source))
        result.lineOf.append(lineOfChar[source]);
    return result;
}

struct LevelMention {
    QString level; // DOCG, DOC, IGT, DOP, IGP
    int firstLine;
    int lastLine;
};

bool IsTraditional(const QString& level)
{
    // The mentions a country's labels print after the name, over the European umbrella terms.
    return level != QLatin1String("DOP") && level != QLatin1String("IGP");
}

// Where the abbreviation sits in its line, for names that the table does not know.
struct AbbreviationPlace {
    int line;
    qsizetype start;
};

QList<LevelMention> FindLevels(const QList<Line>& lines, const TextSkeleton& text, QList<AbbreviationPlace>* places)
{
    QList<LevelMention> mentions;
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
    static const QRegularExpression appellation = Pattern(R"(\bappellation\s+(?!d'origine)\S.*\bcontrol)");
    for (int l = 0; l < lines.size(); ++l) {
        const QString joined
            = lines[l].folded + (l + 1 < lines.size() ? QLatin1Char(' ') + lines[l + 1].folded : QString());
        const QRegularExpressionMatch m = appellation.match(joined);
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
        const QByteArray pattern = SkeletonOf(QString::fromUtf8(phrase.words));
        for (const Match& m : FindApproximate(text.skeleton, pattern, AllowedErrors(pattern.size())))
            found.append({ m, QString::fromUtf8(phrase.level) });
    }
    for (const Found& f : std::as_const(found)) {
        const bool inside = std::any_of(found.begin(), found.end(), [&](const Found& other) {
            return &other != &f && f.match.start < other.match.end && other.match.start < f.match.end
                && other.match.end - other.match.start > f.match.end - f.match.start;
        });
        if (!inside)
            mentions.append({ f.level, text.lineOf[f.match.start], text.lineOf[f.match.end - 1] });
    }
    return mentions;
}

struct Designation {
    Proposal designation;
    const Denomination* denomination = nullptr;
};

int LineDistance(const LevelMention& mention, int firstLine, int lastLine)
{
    if (lastLine < mention.firstLine)
        return mention.firstLine - lastLine;
    if (firstLine > mention.lastLine)
        return firstLine - mention.lastLine;
    return 0;
}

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
    const LevelMention* chosen = nullptr;
    int chosenDistance = 3;
    for (const LevelMention& mention : mentions) {
        const int distance = LineDistance(mention, firstLine, lastLine);
        if (distance > 2)
            continue;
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

std::optional<Designation> FindDesignation(QList<Line>& lines)
{
    const TextSkeleton text = MakeTextSkeleton(lines);
    QList<AbbreviationPlace> abbreviationPlaces;
    const QList<LevelMention> mentions = FindLevels(lines, text, &abbreviationPlaces);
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
        const int allowed = AllowedErrors(denomination.skeleton.size());
        for (const Match& m : FindApproximate(text.skeleton, denomination.skeleton, allowed)) {
            const int first = text.lineOf[m.start];
            const int last = text.lineOf[m.end - 1];
            if (last - first > 1)
                continue;
            candidates.append({ &denomination, m, first, last, 0 });
        }
    }
    // Of names found at one place, the longest: "Chianti Classico" over "Chianti".
    QList<Candidate> kept;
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
        double score = 1.0 - 0.15 * c.match.distance;
        int nearest = 99;
        const LevelMention* nearestMention = nullptr;
        for (const LevelMention& mention : mentions) {
            const int distance = LineDistance(mention, c.firstLine, c.lastLine);
            if (distance < nearest) {
                nearest = distance;
                nearestMention = &mention;
            }
        }
        if (nearest == 0)
            score += 0.6;
        else if (nearest == 1)
            score += 0.45;
        else if (nearest == 2)
            score += 0.25;
        if (nearestMention && nearest <= 2 && SameFamily(nearestMention->level, c.denomination->level))
            score += 0.2;
        bool infoLine = false;
        qsizetype lineChars = 0;
        for (int l = c.firstLine; l <= c.lastLine; ++l) {
            infoLine = infoLine || lines[l].info;
            lineChars += SkeletonOf(lines[l].text).size();
        }
        if (infoLine)
            score -= 0.8;
        const qsizetype length = c.match.end - c.match.start;
        // Without its level nearby, a name must stand on its own, spelt right, and not in the
        // small print: a back label's "botti" or a town in an address is no designation.
        if (nearest > 2 && (c.match.distance > 0 || infoLine || length * 2 < lineChars))
            continue;
        score += 0.3 * double(length) / double(std::max<qsizetype>(1, lineChars));
        score += 0.2 * std::min<qsizetype>(length, 20) / 20.0;
        c.score = score;
        if (!best || score > best->score)
            best = &c;
    }

    if (best && best->score > 0.5) {
        bool onLabel = false;
        QString level = ChooseLevel(mentions, best->firstLine, best->lastLine, best->denomination->level, &onLabel);
        // "DO" for a DOC, "DOC" for a DOCG: the end of the abbreviation was lost, or a "do" of the
        // name was read as the level; the table knows the denomination's own.
        const QString& tableLevel = best->denomination->level;
        if (tableLevel.size() > level.size() && tableLevel.startsWith(level))
            level = tableLevel;
        Designation found;
        found.denomination = best->denomination;
        found.designation.text = best->denomination->name + QLatin1Char(' ') + level;
        found.designation.confidence = onLabel ? 0.92 - 0.08 * best->match.distance : 0.55;
        double lineConfidence = 0;
        int counted = 0;
        for (int l = best->firstLine; l <= best->lastLine; ++l) {
            Line& line = lines[l];
            if (line.confidence >= 0) {
                lineConfidence += line.confidence;
                ++counted;
            }
            const qsizetype nameChars = best->match.end - best->match.start;
            if (l == best->firstLine && l == best->lastLine && SkeletonOf(line.text).size() <= nameChars + 4)
                line.denominationOnly = true;
            else if (best->firstLine != best->lastLine)
                line.used = true;
        }
        if (counted > 0) {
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
        if (words >= 1 && words <= 5 && LetterCount(before) >= 3
            && !before.contains(QRegularExpression(QStringLiteral("\\d")))) {
            const QString level = Tidy(line.text.mid(place.start)).section(QLatin1Char(' '), 0, 0);
            QString compact;
            for (QChar c : level)
                if (c.isLetter())
                    compact += c.toUpper();
            const QString name = IsAllCaps(before) ? ItalianTitleCase(before) : before;
            return Designation { { name + QLatin1Char(' ') + compact, WithLineConfidence(0.45, line) }, nullptr };
        }
    }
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

// ---- Country --------------------------------------------------------------------------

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
        const QByteArray pattern = SkeletonOf(QString::fromLatin1(phrase.words));
        const QList<Match> found = FindApproximate(text.skeleton, pattern, AllowedErrors(pattern.size()));
        if (found.isEmpty())
            continue;
        const Line& line = lines[text.lineOf[found.front().start]];
        double confidence = WithLineConfidence(0.95 - 0.05 * found.front().distance, line);
        for (int l = text.lineOf[found.front().start]; l <= text.lineOf[found.front().end - 1]; ++l)
            lines[l].used = true;
        return Proposal { QString::fromLatin1(phrase.country), Clamp01(confidence) };
    }
    if (designation && designation->denomination)
        return Proposal { designation->denomination->country, 0.7 * designation->designation.confidence + 0.2 };
    for (const char* word : { "itaiia", "itaiy" })
        if (!FindApproximate(text.skeleton, word, 0).isEmpty())
            return Proposal { QStringLiteral("Italia"), 0.6 };
    return std::nullopt;
}

// ---- Bottler, producer, cellar ------------------------------------------------------

QString StripLegalForms(QString name)
{
    static const QRegularExpression prefix(
        QStringLiteral(R"(^(azienda\s+agricola|az\.?\s*agr\.?(icola)?|azienda\s+vitivinicola|az\.?\s*vitivinicola|)"
                       R"(azienda\s+vinicola|az\.?\s*vinicola|societ[aà]\s+agricola|soc\.?\s*agr\.?(icola)?|ditta|)"
                       R"(produttore|viticoltore|estate\s+of|scea|earl|gaec|sca|sci|sc)\s+)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression suffix(
        QStringLiteral(
            R"([\s,]+(s\.?\s?r\.?\s?(?:[l1i]\.?|\.)|s\.?\s?p\.?\s?a\.?|s\.?\s?s\.?|s\.?\s?a\.?\s?s\.?|)"
            R"(s\.?\s?n\.?\s?c\.?|)"
            R"(s\.?\s?c\.?\s?a\.?|soc\.?\s*coop\.?(\s*agr\.?(icola)?)?|societ[aà]\s+cooperativa(\s+agricola)?|)"
            R"(soc\.?\s*agr\.?(icola)?|societ[aà]\s+agricola|s\.?\s?a\.?\s?r\.?\s?l\.?|s\.?\s?a\.?\s?s\.?|s\.?\s?a\.?|)"
            R"(s\.?\s?l\.?|scea|earl|gaec|sca|gmbh|kg|lda\.?|ltd\.?|inc\.?|llc)\s*$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    // A company's legal form ends its name; what follows is the address. Read loosely:
    // "$.r1", "Sr!", "S pA", "$ as", "Pty Lid".
    static const QRegularExpression legalForm(
        QStringLiteral(
            R"((?:^|[\s,])(?:[s$5]\.?\s?r\.?\s?[l1i!|}]?|[s$5]\.?\s?p\.?\s?a|[s$5]\.?\s?a\.?\s?s|)"
            R"([s$5]\.?\s?n\.?\s?c|[s$5]\.?\s?a\.?\s?r\.?\s?l|[s$5]\.\s?[a1l]|(?-i:[S$5][AL])|soc\.?\s*coop|)"
            R"(societ[aà]\s+cooperativa|gmbh|gbr|lda|ltda|ltd|l[i1]d|pty|\(pty\)|inc|llc)\.?(?=[\s,.;:)]|$))"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    for (QRegularExpressionMatch m = legalForm.match(name); m.hasMatch();
         m = legalForm.match(name, m.capturedStart() + 1)) {
        if (LetterCount(QStringView(name).left(m.capturedStart())) >= 3) {
            name = Tidy(name.left(m.capturedStart()));
            break;
        }
    }
    for (int pass = 0; pass < 2; ++pass)
        name = Tidy(name.remove(suffix));
    const QString withoutPrefix = Tidy(QString(name).remove(prefix));
    if (LetterCount(withoutPrefix) >= 3)
        name = withoutPrefix;
    return name;
}

// The name that follows a bottling or production statement, cut before the address.
QString NameAfterStatement(const QString& text)
{
    static const QRegularExpression stop(
        QStringLiteral(
            R"(\s-\s|\s-$|,|;|\||•|·|\(|\s/\s|\s(via|viale|v\.le|loc\.?|localit[aà]|fraz\.?|frazione|strada|)"
            R"(str\.|piazza|p\.zza|c\.da|contrada|corso|borgata|tel\.?|www\.|rue|calle|rua)\s|\s\d{4,5}\b|)"
            R"(\s(in|à|a|en|em)\s+(?=\p{Lu}))"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    // A preposition left at the end introduced the address on the next line: "... Blanche à".
    static const QRegularExpression dangling = Pattern(R"(\s+(à|a|in|en|em|da|di|por|par|by)$)");
    const QRegularExpressionMatch m = stop.match(text);
    QString name = Tidy(m.hasMatch() ? text.left(m.capturedStart()) : text);
    return StripLegalForms(Tidy(name.remove(dangling)));
}

struct Bottler {
    QString name;
    int line = -1;
    int lastLine = -1; // the name may stand on the line after the statement
    bool producedBy = false; // "Prodotto da": the maker itself
};

std::optional<Bottler> FindBottler(const QList<Line>& lines)
{
    static const QRegularExpression statement = Pattern(
        R"(imbottigliat[oa]|imbottigiiat[oa]|bottled|prodott[oa](?=\s+da\b)|produced(?=\s+by\b)|vinificat[oa]|)"
        R"(mis\s+en\s+bouteille|embotellad[oa](?:\s+en\s+origen)?|engarrafad[oa]|abgefullt|abfuller\s*:?|)"
        R"(erzeugerabfullung|gutsabfullung|elabora(?:do|da)(?=\s+por\b))");
    static const QRegularExpression preposition = Pattern(
        R"((?:^|[\s:])(da|dal|dalla|dallo|dai|dagli|by|par|por|pelo|pela|von|durch|per(?:\s+conto\s+di)?)(?:\s+|$))"
        R"(|(?:^|\s)(dall')\s*)");
    static const QRegularExpression grapes = Pattern(R"(^(uve|grapes|vitigni|uvaggio)\b)");
    for (int l = 0; l < lines.size(); ++l) {
        const Line& line = lines[l];
        const QRegularExpressionMatch m = statement.match(line.folded);
        qsizetype after = -1;
        bool producedBy = false;
        if (m.hasMatch()) {
            after = m.capturedEnd();
            producedBy = m.captured().startsWith(QLatin1String("prod"));
        } else {
            // Misread statement words: "lmbottigllato", "Imbott1gliato".
            const Skeleton skeleton = MakeSkeleton(line.text);
            const QList<Match> fuzzy = FindApproximate(skeleton, "imbottigiiato", 2);
            if (!fuzzy.isEmpty())
                after = skeleton.source[fuzzy.front().end - 1] + 1;
        }
        if (after < 0)
            continue;
        QString rest = line.text.mid(after);
        QString foldedRest = line.folded.mid(after);
        // "Imbottigliato per X da Y": X owns the wine.
        QRegularExpressionMatch p = preposition.match(foldedRest);
        // "Erzeugerabfüllung Weingut X", "Abfüller: X": the name follows the word itself.
        const bool nameFollows = m.hasMatch()
            && (m.captured().startsWith(QLatin1String("abf")) || m.captured().startsWith(QLatin1String("erzeuger"))
                || m.captured().startsWith(QLatin1String("guts")));
        if (!p.hasMatch() && !nameFollows)
            continue;
        QString name = p.hasMatch() ? rest.mid(p.capturedEnd()) : rest;
        if (p.captured(1).startsWith(QLatin1String("per"))) {
            const QRegularExpressionMatch by = preposition.match(foldedRest.mid(p.capturedEnd()));
            if (by.hasMatch() && !by.captured(1).startsWith(QLatin1String("per")))
                name = name.left(by.capturedStart());
        }
        name = name.trimmed();
        int lastLine = l;
        if (name.isEmpty() && l + 1 < lines.size()) {
            name = lines[l + 1].text;
            lastLine = l + 1;
        }
        if (grapes.match(Fold(name)).hasMatch())
            continue;
        name = NameAfterStatement(name);
        if (LetterCount(name) < 3)
            continue;
        return Bottler { name, l, lastLine, producedBy };
    }
    return std::nullopt;
}

bool StartsWithEstateWord(const QString& folded)
{
    static const QRegularExpression estate = Pattern(
        R"(^(tenuta|tenute|cantina|cantine|castello|fattoria|podere|poderi|marchesi|marchese|conti|conte|cascina|)"
        R"(masseria|feudo|abbazia|azienda|baglio|vigneti|vignaioli|viticoltori|agricola|cooperativa|produttori|)"
        R"(chateau|domaine|clos|maison|bodega|bodegas|weingut|schloss|quinta|herdade|winery|estate|vineyards|)"
        R"(cellars|vina|vinedos)\b)");
    return estate.match(folded).hasMatch();
}

// "Kookaburra Hill Wines", "Klipdrift Estate": the English way of naming an estate.
bool EndsWithEstateWord(const QString& folded)
{
    static const QRegularExpression estate
        = Pattern(R"(\b(winery|wines|estate|vineyards?|cellars|wine\s+company)\W*$)");
    return estate.match(folded).hasMatch();
}

bool IsEstateName(const QString& folded)
{
    return StartsWithEstateWord(folded) || EndsWithEstateWord(folded);
}

// The shop's own signs on the shelf round the bottle, not the label's.
bool IsShopSign(const QString& folded)
{
    static const QRegularExpression sign = Pattern(
        R"(\b(offerta|offerte|novita|promo|promozione|sconto|scontato|prezzo|sottocosto|saldi|special\s+offer|)"
        R"(vini\s+(rossi|bianchi|rosati|frizzanti|dolci))\b)");
    return sign.match(folded).hasMatch();
}

bool IsDescriptorOnly(const QString& folded)
{
    static const QRegularExpression descriptors = Pattern(
        R"(^((vino|rosso|bianco|rosato|riserva|superiore|classico|spumante|brut|extra|dry|dosaggio|zero|metodo|)"
        R"(frizzante|passito|dolce|secco|red|white|rose|wine|vin|santo|gran|selezione|vendemmia|tardiva|)"
        R"(millesimato|nature|pas|dose|sur|lie|igt|doc|docg|dop|igp|e|di|del|della|)"
        R"(annata|vintage|cosecha|vendimia|millesime|jahrgang|colheita|harvest)\W*)+$)");
    return descriptors.match(folded).hasMatch();
}

bool SameName(const QString& a, const QString& b)
{
    const QByteArray x = SkeletonOf(a);
    const QByteArray y = SkeletonOf(b);
    if (x.size() < 4 || y.size() < 4)
        return x == y;
    if ((x.size() >= 6 && y.contains(x)) || (y.size() >= 6 && x.contains(y)))
        return true;
    return EditDistance(x, y) <= std::max<qsizetype>(1, std::min(x.size(), y.size()) / 5);
}

// Words of French, Spanish and German labels that recognisers often read without their
// accents; the card keeps them as the label prints them.
QString RestoreAccents(const QString& text)
{
    // "vifia": the tilde's n is often read as "fi".
    static const std::pair<const char*, const char*> words[] = {
        { "chateau", "château" },   { "chateaux", "châteaux" }, { "cuvee", "cuvée" },   { "cotes", "côtes" },
        { "cote", "côte" },         { "cremant", "crémant" },   { "medoc", "médoc" },   { "rhone", "rhône" },
        { "espana", "españa" },     { "vinedos", "viñedos" },   { "gruner", "grüner" }, { "spatlese", "spätlese" },
        { "pradikat", "prädikat" }, { "elevee", "élevée" },     { "eleve", "élevé" },   { "vina", "viña" },
        { "vifia", "viña" },        { "vifiedos", "viñedos" },
    };
    static const QRegularExpression word = Pattern(R"(\p{L}+)");
    QString out;
    qsizetype copied = 0;
    auto it = word.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString found = m.captured();
        // Compared without accents: a recogniser may also put the wrong one ("Chàteau").
        const QString lower = Fold(found);
        for (const auto& [plain, accented] : words) {
            if (lower != QLatin1String(plain))
                continue;
            QString replacement = QString::fromUtf8(accented);
            if (IsAllCaps(found))
                replacement = replacement.toUpper();
            else if (found[0].isUpper())
                replacement[0] = replacement[0].toUpper();
            out += QStringView(text).mid(copied, m.capturedStart() - copied);
            out += replacement;
            copied = m.capturedEnd();
            break;
        }
    }
    out += QStringView(text).mid(copied);
    return out;
}

QString Presentable(const QString& text)
{
    const QString tidy = Tidy(text);
    return IsAllCaps(tidy) ? ItalianTitleCase(tidy) : tidy;
}

} // namespace

QList<FieldProposal> ParseLabel(const RecognisedText& recognised, int currentYear)
{
    QList<Line> lines;
    for (const RecognisedLine& in : recognised.lines) {
        for (const QString& part : in.text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            Line line;
            line.text = CleanText(part);
            if (line.text.isEmpty())
                continue;
            line.folded = Fold(line.text);
            line.height = in.box.height();
            line.confidence = in.confidence;
            lines.append(line);
        }
    }
    for (Line& line : lines)
        line.info = IsInfoLine(line);

    std::map<Field, Proposal> found;
    if (const auto vintage = FindVintage(lines, currentYear))
        found[Field::Annata] = *vintage;
    if (const auto alcohol = FindAlcohol(lines))
        found[Field::Grado] = *alcohol;
    const std::optional<Designation> designation = FindDesignation(lines);
    if (designation) {
        found[Field::Designazione] = designation->designation;
        if (const Denomination* d = designation->denomination) {
            const double confidence = designation->designation.confidence * 0.95;
            if (d->regions.size() == 1)
                found[Field::Regione] = { d->regions.front(), confidence };
            if (!d->zone.isEmpty())
                found[Field::Zona] = { d->zone, confidence * 0.95 };
        }
    }
    if (const auto country = FindCountry(lines, designation))
        found[Field::Nazione] = *country;

    const std::optional<Bottler> bottler = FindBottler(lines);
    std::optional<Proposal> producer;
    int producerLine = -1;
    if (bottler) {
        for (int l = bottler->line; l <= bottler->lastLine; ++l)
            lines[l].used = true;
        // The same name in its own line, usually larger: the maker's own spelling.
        for (int l = 0; l < lines.size(); ++l) {
            Line& line = lines[l];
            if ((l >= bottler->line && l <= bottler->lastLine) || line.info || LetterCount(line.text) < 3)
                continue;
            const QString name = StripLegalForms(Tidy(line.text));
            if (!SameName(name, bottler->name))
                continue;
            line.used = true;
            if (producerLine < 0 || line.height > lines[producerLine].height) {
                producerLine = l;
                const QString text = IsAllCaps(name) && !IsAllCaps(bottler->name) ? bottler->name : Presentable(name);
                producer = Proposal { text, WithLineConfidence(0.9, line) };
            }
        }
        if (!producer)
            producer = Proposal { Presentable(bottler->name),
                                  WithLineConfidence(bottler->producedBy ? 0.8 : 0.7, lines[bottler->line]) };
    }

    // The wine's name: the largest type that gave no other field.
    const bool sizesKnown = std::any_of(lines.begin(), lines.end(), [](const Line& l) { return l.height > 0; });
    static const QRegularExpression vintageOrAlcohol
        = Pattern(R"((?<![\p{L}\p{N}])(19|20)\d\d(?![\p{L}\p{N}])|\d{1,2}([,.]\d{1,2})?\s*%\s*(vol\.?)?)");
    int nameLine = -1;
    double nameWeight = 0;
    double runnerUp = 0;
    for (int l = 0; l < lines.size(); ++l) {
        const Line& line = lines[l];
        if (line.used || line.info || l == producerLine)
            continue;
        const QString text = Tidy(QString(line.text).remove(vintageOrAlcohol));
        const qsizetype letters = LetterCount(text);
        const qsizetype visible = std::count_if(text.begin(), text.end(), [](QChar c) { return !c.isSpace(); });
        if (letters < 3 || letters * 10 < visible * 6 || text.count(QLatin1Char(' ')) > 5)
            continue;
        // Scraps such as "(N tI (ii" have no word of three letters.
        static const QRegularExpression word = Pattern(R"(\p{L}{3})");
        if (!word.match(text).hasMatch())
            continue;
        if (line.confidence >= 0 && line.confidence < 0.45)
            continue;
        if (IsDescriptorOnly(Fold(text)) || IsShopSign(line.folded))
            continue;
        double weight = sizesKnown ? line.height : 1.0;
        if (line.denominationOnly)
            weight *= 0.7;
        // An estate's name is the maker's, rarely the wine's: large type alone does not make it the name.
        if (IsEstateName(line.folded))
            weight *= 0.6;
        if (nameLine < 0 || weight > nameWeight) {
            runnerUp = nameWeight;
            nameLine = l;
            nameWeight = weight;
        } else {
            runnerUp = std::max(runnerUp, weight);
        }
    }
    if (nameLine >= 0) {
        const Line& line = lines[nameLine];
        double confidence = 0.3;
        if (sizesKnown)
            confidence = 0.45 + 0.45 * Clamp01(runnerUp > 0 ? nameWeight / runnerUp - 1.0 : 1.0);
        confidence = WithLineConfidence(confidence, line);
        if (IsEstateName(line.folded))
            confidence = std::min(confidence, 0.5);
        found[Field::Nome] = { RestoreAccents(Presentable(QString(line.text).remove(vintageOrAlcohol))), confidence };
    }

    // Without a bottler, a line that names an estate and is not the wine's name.
    if (!producer) {
        int best = -1;
        for (int l = 0; l < lines.size(); ++l) {
            const Line& line = lines[l];
            if (l == nameLine || line.info || line.used || !IsEstateName(line.folded))
                continue;
            if (best < 0 || line.height > lines[best].height)
                best = l;
        }
        if (best >= 0)
            producer
                = Proposal { Presentable(StripLegalForms(lines[best].text)), WithLineConfidence(0.6, lines[best]) };
    }
    if (producer) {
        producer->text = RestoreAccents(producer->text);
        found[Field::Produttore] = *producer;
        static const QRegularExpression cellar = Pattern(R"(^(cantina|cantine|tenuta|tenute)\b)");
        if (cellar.match(Fold(producer->text)).hasMatch())
            found[Field::Cantina] = { producer->text, producer->confidence * 0.7 };
    }

    QList<FieldProposal> proposals;
    for (const auto& [field, proposal] : found) {
        const QString text = FitWidth(proposal.text, fieldWidth(field));
        if (!text.isEmpty())
            proposals.append({ field, text, Clamp01(proposal.confidence) });
    }
    return proposals;
}

QList<FieldProposal> ParseLabelText(const QString& text, int currentYear)
{
    RecognisedText recognised;
    for (const QString& line : text.split(QLatin1Char('\n')))
        recognised.lines.append({ line, QRect(), -1 });
    return ParseLabel(recognised, currentYear);
}

ProposalCertainty CertaintyOf(const FieldProposal& proposal)
{
    if (proposal.confidence >= kSureConfidence)
        return ProposalCertainty::Sure;
    return proposal.confidence >= kLikelyConfidence ? ProposalCertainty::Likely : ProposalCertainty::Doubtful;
}

QString CertaintyWord(ProposalCertainty certainty)
{
    switch (certainty) {
    case ProposalCertainty::Sure:
        return QStringLiteral("sicuro");
    case ProposalCertainty::Likely:
        return QStringLiteral("probabile");
    case ProposalCertainty::Doubtful:
        break;
    }
    return QStringLiteral("incerto");
}

const FieldProposal* FindProposal(const QList<FieldProposal>& proposals, Field field)
{
    for (const FieldProposal& proposal : proposals)
        if (proposal.field == field)
            return &proposal;
    return nullptr;
}
