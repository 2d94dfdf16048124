/*
 * Turns recogniser output into cleaned Line records for the parser and supplies the text helpers
 * the other parsing steps use. ReadLines splits each recognised entry on newlines and runs
 * CleanText on each part, dropping parts that come out empty. It folds each kept part for matching
 * and copies the entry's box and confidence onto it. Only once the whole list exists does it mark
 * small print through IsInfoLine and text outside the label's main column through
 * MarkTextBesideTheLabel, which needs every line at once. Tidy, ItalianTitleCase and Presentable
 * shape a value for display, and RestoreAccents puts back the accents of a fixed word list.
 */
#include "label/LabelMatching.h"
#include "label/LabelParsing.h"

#include <QRegularExpression>
#include <algorithm>
#include <utility>

using namespace LabelMatching;

// The printed lines as the parser works on them: clean-up of what the recogniser and old
// encodings do to the text, casing, and the small print told apart.
namespace LabelParsing
{

namespace
{

bool IsVowel(QChar c)
{
    return QStringLiteral("aeiouAEIOU").contains(c);
}

// Maps a plain vowel to its accented form, keeping its case, for the typewriter-accent rewrite in
// CleanText; any other char comes back as it was given.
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

bool IsInfoLine(const Line& line)
{
    // The word list is matched against the folded line, so its words are written in lower case
    // without accents. The province pattern runs on the unfolded text, because its two capitals in
    // brackets would not survive the lowering; any five-digit number also counts.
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

} // namespace

QRegularExpression Pattern(const char* pattern)
{
    // No case-insensitive flag is set: the patterns that look for words are matched against
    // folded, lower-case text. With Unicode properties on, \w, \b and \p{..} treat accented
    // letters as letters.
    return QRegularExpression(QString::fromUtf8(pattern), QRegularExpression::UseUnicodePropertiesOption);
}

double Clamp01(double value)
{
    return std::clamp(value, 0.0, 1.0);
}

double WithLineConfidence(double confidence, const Line& line)
{
    // A negative line confidence is left out of account. Otherwise the score is scaled from 60% at
    // line confidence 0 up to 100% at 1: a score of 0.9 on a line at 0.5 gives 0.9 × 0.8 = 0.72.
    if (line.confidence < 0)
        return confidence;
    return Clamp01(confidence * (0.6 + 0.4 * Clamp01(line.confidence)));
}

QList<Line> ReadLines(const RecognisedText& recognised)
{
    QList<Line> lines;
    for (const RecognisedLine& in : recognised.lines) {
        // One recognised entry may hold several printed lines; each part gets the entry's whole
        // box, height and confidence.
        for (const QString& part : in.text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            Line line;
            line.text = CleanText(part);
            // A part made only of blanks or control chars cleans to nothing and is dropped.
            if (line.text.isEmpty())
                continue;
            line.folded = Fold(line.text);
            line.height = in.box.height();
            line.box = in.box;
            line.confidence = in.confidence;
            lines.append(line);
        }
    }
    for (Line& line : lines)
        line.info = IsInfoLine(line);
    MarkTextBesideTheLabel(lines);
    return lines;
}

void MarkTextBesideTheLabel(QList<Line>& lines)
{
    // The lines read with some confidence and a few letters decide where the column is; scraps
    // of the background and shelf tags are few letters against the label's many.
    struct Span {
        double left;
        double right;
        double letters;
        double centre() const { return (left + right) / 2; }
    };
    QList<Span> spans;
    double total = 0;
    for (const Line& line : std::as_const(lines)) {
        const qsizetype letters = LetterCount(line.text);
        // Empty or invalid boxes and lines of fewer than two letters take no part in finding the
        // column, and neither do lines with a known confidence under 0.4.
        if (!line.box.isValid() || line.box.isEmpty() || letters < 2)
            continue;
        if (line.confidence >= 0 && line.confidence < 0.4)
            continue;
        // The right edge is one past the box's last pixel, because QRect::right() is inclusive: a
        // box from x 10 to 19 gives the span 10 to 20, width 10.
        spans.append({ double(line.box.left()), double(line.box.right()) + 1, double(letters) });
        total += letters;
    }
    // A few lines tell no column from the text beside it.
    if (spans.size() < 4)
        return;

    // The middle of the column: the centre line of the letters, read across.
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.centre() < b.centre(); });
    // This is a letter-weighted median. Walking the spans by centre, the middle is the centre of
    // the span at which the letters seen reach half the total. With spans of 10, 5 and 20 letters
    // (total 35), the counts are 10 and 15 before the third span brings 35, so the third span's
    // centre is the middle.
    double middle = spans.front().centre();
    double seen = 0;
    for (const Span& span : std::as_const(spans)) {
        seen += span.letters;
        middle = span.centre();
        if (seen * 2 >= total)
            break;
    }
    // The column: as wide as the lines that cross its middle.
    double left = 0;
    double right = 0;
    int crossing = 0;
    // The first span that reaches the middle sets both edges. Each later one can only widen them,
    // and crossing counts them.
    for (const Span& span : std::as_const(spans)) {
        if (span.left > middle || span.right < middle)
            continue;
        left = crossing ? std::min(left, span.left) : span.left;
        right = crossing ? std::max(right, span.right) : span.right;
        ++crossing;
    }
    // A single line across the middle makes no column.
    if (crossing < 2)
        return;
    // A span is in the column when at least half its width lies inside it. A span from 0 to 100
    // against a column from 40 to 200 overlaps by 60, and 120 ≥ 100, so it is in.
    auto inColumn = [&](double from, double to) {
        const double overlap = std::min(to, right) - std::max(from, left);
        return overlap * 2 >= to - from;
    };
    // Only a clear column, holding most of the letters, puts the rest beside it: text in two
    // columns of like weight, or a label read in scraps, leaves every line a candidate.
    double inside = 0;
    for (const Span& span : std::as_const(spans))
        if (inColumn(span.left, span.right))
            inside += span.letters;
    // At least two thirds of the letters must lie inside: with 90 letters in all, 60 inside is
    // enough and 59 is not.
    if (inside * 3 < total * 2)
        return;
    // Every line with a usable box is marked, short scraps and low-confidence lines included,
    // using the same one-past-right edge. A line without a box keeps its beside flag as it was.
    for (Line& line : lines)
        if (line.box.isValid() && !line.box.isEmpty())
            line.beside = !inColumn(line.box.left(), line.box.right() + 1.0);
}

QString CleanText(const QString& raw)
{
    // NFKC first turns compatibility forms, such as ligatures and full-width letters, into plain
    // ones, so the mapping below sees ordinary chars.
    QString text = raw.normalized(QString::NormalizationForm_KC);
    // UTF-8 read as Latin-1 somewhere on the way.
    static const std::pair<const char*, const char*> mojibake[] = {
        { "\xC3\x83\xC2\xA0", "\xC3\xA0" }, { "\xC3\x83\xC2\xA8", "\xC3\xA8" }, { "\xC3\x83\xC2\xA9", "\xC3\xA9" },
        { "\xC3\x83\xC2\xAC", "\xC3\xAC" }, { "\xC3\x83\xC2\xB2", "\xC3\xB2" }, { "\xC3\x83\xC2\xB9", "\xC3\xB9" },
    };
    // Each broken sequence of the table is replaced, wherever it occurs, by the one paired with
    // it.
    for (const auto& [broken, fixed] : mojibake)
        text.replace(QString::fromUtf8(broken), QString::fromUtf8(fixed));
    // Apostrophe-like marks become ', double quotes and guillemets become ", dashes and minus
    // become -, and control chars and other blanks become a space. Later patterns then need to
    // know only the plain forms.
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
        // An apostrophe followed by a letter or digit is an elision, as in "dell'Angelo", and
        // stays.
        if (i + 1 < text.size() && text[i + 1].isLetterOrNumber())
            continue;
        qsizetype wordStart = i - 1;
        while (wordStart > 0 && text[wordStart - 1].isLetter())
            --wordStart;
        // The vowel must follow at least one other letter, so a lone "a'" stays. A word opened by
        // an apostrophe is quoted, so the last mark of 'Rosso' is kept. "Societa'" passes both
        // tests: its word starts at S, six letters before the apostrophe.
        if (i - 1 - wordStart < 1 || (wordStart > 0 && text[wordStart - 1] == QLatin1Char('\'')))
            continue;
        text[i - 1] = Accented(text[i - 1]);
        text.remove(i, 1);
    }
    // Digits inside a word are letters misread: "P0GGIO", "Montepu1ciano", "Abruzz0".
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The loop runs left to right over the changed text, so a digit already turned into a
        // letter counts as a letter for the digit after it.
        const QChar c = text[i];
        if (c != QLatin1Char('0') && c != QLatin1Char('1') && c != QLatin1Char('5'))
            continue;
        auto letter = [&](qsizetype at) { return at >= 0 && at < text.size() && text[at].isLetter(); };
        auto edge = [&](qsizetype at) { return at < 0 || at >= text.size() || !text[at].isLetterOrNumber(); };
        // A 0, 1 or 5 counts as a letter in three cases: with letters on both sides, with two
        // letters before it and the word ending after it, or at a word start with two letters
        // after it. "Abruzz0" is turned, but "A1" is not, because one letter on one side is too
        // little.
        const bool inside = (letter(i - 1) && letter(i + 1)) || (letter(i - 1) && letter(i - 2) && edge(i + 1))
            || (edge(i - 1) && letter(i + 1) && letter(i + 2));
        if (!inside)
            continue;
        // The case follows the neighbour before it, or the one after it at a word start, and the
        // letter after must be upper too if there is one. "P0GGIO" gives O, while "Montepu1ciano"
        // gives l rather than I.
        const QChar neighbour = letter(i - 1) ? text[i - 1] : text[i + 1];
        const bool upper = neighbour.isUpper() && (!letter(i + 1) || text[i + 1].isUpper());
        if (c == QLatin1Char('0'))
            text[i] = upper ? QLatin1Char('O') : QLatin1Char('o');
        else if (c == QLatin1Char('1'))
            text[i] = upper ? QLatin1Char('I') : QLatin1Char('l');
        else
            text[i] = upper ? QLatin1Char('S') : QLatin1Char('s');
    }
    // This collapses the spaces left by the mapping above and trims both ends.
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
    // The text needs at least three letters, nine in ten of them upper. "DOC" counts, "Do" has too
    // few letters, and one lower-case misread in ten letters still passes.
    return letters >= 3 && upper * 10 >= letters * 9;
}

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
        // Roman numerals of up to four letters stay as printed: "III", "XIV".
        if (roman.match(word).hasMatch() && word.size() <= 4) {
            out << word;
            continue;
        }
        QString lower = word.toLower();
        const qsizetype apostrophe = lower.indexOf(QLatin1Char('\''));
        // After the first word, an elided article keeps its lower case and the word after the
        // apostrophe is raised, so "dell'angelo" gives "dell'Angelo". Other heads, and any head in
        // first place, are raised too: "L'Apparita", "Sant'Antimo".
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
        // Listed small words stay lower case, except as the first word.
        if (w > 0 && small.contains(lower)) {
            out << lower;
            continue;
        }
        // The first letter is raised rather than the first char, so a word that opens with a
        // bracket or quote still gets its capital.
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
    // Leading blanks and marks go, dots and apostrophes included. At the end a dot or apostrophe
    // stays, so "S.p.A." ends as printed. '"Rosso",' becomes "Rosso".
    static const QRegularExpression edges = Pattern(R"(^[\s"'\-_=~*.,:;|!°•·]+|[\s"\-_=~*,:;|!°•·]+$)");
    text = text.simplified();
    text.remove(edges);
    return text.simplified();
}

QString FitWidth(const QString& text, int width)
{
    if (text.size() <= width)
        return text;
    // The cut falls at the last space at or before index width, so no word is split, and the
    // result is never longer than width chars. "Barolo Riserva" at width 10 cuts at the space at 6
    // and gives "Barolo". Without such a space, or with only one at index 0, the cut is made at
    // width.
    qsizetype cut = text.lastIndexOf(QLatin1Char(' '), width);
    if (cut <= 0)
        cut = width;
    return text.left(cut).trimmed();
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
    // Words are runs of letters. A listed word joined to digits or punctuation is still found, but
    // one inside a longer word, such as "chateauneuf", is not.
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
            // An all-caps word gets capital accents (CHATEAU to CHÂTEAU), and a capitalised word
            // gets a capital first letter; others stay lower case.
            if (IsAllCaps(found))
                replacement = replacement.toUpper();
            else if (found[0].isUpper())
                replacement[0] = replacement[0].toUpper();
            // The text since the last replacement is copied unchanged, so spacing, punctuation and
            // unlisted words all keep their place.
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
    // Only all-caps text is recased; mixed-case text is kept as printed once tidied.
    return IsAllCaps(tidy) ? ItalianTitleCase(tidy) : tidy;
}

} // namespace LabelParsing
