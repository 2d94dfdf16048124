/*
 * Finds the wine's producer in one of two ways. FindBottledBy takes the first line with a bottling
 * or production statement that yields a name, cuts the address and legal forms from that name, and
 * then prefers a separate line naming the same maker, keeping the tallest one. It marks the
 * statement lines and every matching line as used. FindEstate is the fallback: the tallest unused
 * line that starts or ends with an estate word. Names are compared by skeletons and edit distance,
 * so small misreadings still match.
 */
#include "label/LabelMatching.h"
#include "label/LabelParsing.h"

#include <QRegularExpression>
#include <algorithm>

using namespace LabelMatching;

// The producer: the name after a bottling or production statement, or an estate's line.
namespace LabelParsing
{

namespace
{

// Works in three steps. First it cuts the name at the earliest loosely read legal form with at
// least three letters before it. Then it drops trailing legal forms, and finally a leading one.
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
        // A form with fewer than three letters before it is taken as part of the name, and the
        // search resumes one character later.
        if (LetterCount(QStringView(name).left(m.capturedStart())) >= 3) {
            name = Tidy(name.left(m.capturedStart()));
            break;
        }
    }
    // Two passes remove two stacked forms at the end, as in "Rossi Soc. Agr. S.r.l.".
    for (int pass = 0; pass < 2; ++pass)
        name = Tidy(name.remove(suffix));
    // The prefix is removed from a copy, so a name that would keep fewer than three letters stays
    // whole: "Ditta Bo" is kept as it is.
    const QString withoutPrefix = Tidy(QString(name).remove(prefix));
    if (LetterCount(withoutPrefix) >= 3)
        name = withoutPrefix;
    return name;
}

// The name that follows a bottling or production statement, cut before the address.
QString NameAfterStatement(const QString& text)
{
    // The name ends at the first separator: a spaced dash, comma, semicolon, bar, bullet,
    // parenthesis, an address word such as "via" or "loc.", a run of four or five digits, or a
    // preposition before a capital. For example, "Cantina Rossi, Via Roma 5" gives "Cantina
    // Rossi".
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

// line is the statement's line. lastLine is one more than line when the name stood on the next
// line. producedBy raises the fallback confidence from 0.7 to 0.8.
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
    // Lines whose statement has neither a following preposition nor an "Abfüller"-type word are
    // skipped. So are lines whose name has fewer than three letters after cleaning.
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
            // The fuzzy path allows two edits and never sets producedBy. The match's end, mapped
            // back through skeleton.source, gives the offset just past the word in the line's
            // text.
            const QList<Match> fuzzy = FindApproximate(skeleton, "imbottigiiato", 2);
            if (!fuzzy.isEmpty())
                after = skeleton.source[fuzzy.front().end - 1] + 1;
        }
        if (after < 0)
            continue;
        // Offsets found in folded are used on text, which relies on both having the same length.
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
        // With "per" the wine belongs to the one it was bottled for: in "Imbottigliato per Rossi
        // da Bianchi" the name is cut before "da", leaving "Rossi".
        if (p.captured(1).startsWith(QLatin1String("per"))) {
            const QRegularExpressionMatch by = preposition.match(foldedRest.mid(p.capturedEnd()));
            if (by.hasMatch() && !by.captured(1).startsWith(QLatin1String("per")))
                name = name.left(by.capturedStart());
        }
        name = name.trimmed();
        int lastLine = l;
        // An empty name means the statement ended its line, so the next line is taken as the name,
        // and lastLine records it so that both lines are marked used.
        if (name.isEmpty() && l + 1 < lines.size()) {
            name = lines[l + 1].text;
            lastLine = l + 1;
        }
        // "Vinificato da uve Sangiovese" names grapes, not a maker, so the search moves on.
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

// Skeletons under four characters must be equal. One of six or more contained in the other
// matches. Otherwise the edit distance may be a fifth of the shorter skeleton, and at least one:
// lengths 10 and 15 allow 2 edits, lengths 8 and 12 allow 1.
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

} // namespace

bool IsEstateName(const QString& folded)
{
    return StartsWithEstateWord(folded) || EndsWithEstateWord(folded);
}

std::optional<Proposal> FindBottledBy(QList<Line>& lines, int* producerLine)
{
    *producerLine = -1;
    const std::optional<Bottler> bottler = FindBottler(lines);
    if (!bottler)
        return std::nullopt;
    // Marked used so that FindWineName and FindEstate skip the statement and the name that
    // followed it.
    for (int l = bottler->line; l <= bottler->lastLine; ++l)
        lines[l].used = true;
    // The same name in its own line, usually larger: the maker's own spelling.
    std::optional<Proposal> producer;
    for (int l = 0; l < lines.size(); ++l) {
        Line& line = lines[l];
        if ((l >= bottler->line && l <= bottler->lastLine) || line.info || line.beside || LetterCount(line.text) < 3)
            continue;
        const QString name = StripLegalForms(Tidy(line.text));
        if (!SameName(name, bottler->name))
            continue;
        line.used = true;
        // Every matching line is marked used, but only the tallest gives the proposal; on equal
        // height the earlier line is kept.
        if (*producerLine < 0 || line.height > lines[*producerLine].height) {
            *producerLine = l;
            // A line in capitals gives way to the statement's spelling when that is not in
            // capitals; the repeated line is trusted at 0.9 before scaling.
            const QString text = IsAllCaps(name) && !IsAllCaps(bottler->name) ? bottler->name : Presentable(name);
            producer = Proposal { text, WithLineConfidence(0.9, line) };
        }
    }
    // With no repeated line, the statement's own name is used: 0.8 for "produced by", 0.7 for a
    // bottling statement, scaled by the statement line.
    if (!producer)
        producer = Proposal { Presentable(bottler->name),
                              WithLineConfidence(bottler->producedBy ? 0.8 : 0.7, lines[bottler->line]) };
    return producer;
}

std::optional<Proposal> FindEstate(const QList<Line>& lines, int nameLine)
{
    int best = -1;
    for (int l = 0; l < lines.size(); ++l) {
        const Line& line = lines[l];
        // Used lines are skipped, so lines already taken by another field or by a producer
        // statement cannot become the estate.
        if (l == nameLine || line.info || line.used || line.beside || !IsEstateName(line.folded))
            continue;
        // The tallest estate line wins; on equal height the earlier line is kept.
        if (best < 0 || line.height > lines[best].height)
            best = l;
    }
    if (best < 0)
        return std::nullopt;
    return Proposal { Presentable(StripLegalForms(lines[best].text)), WithLineConfidence(0.6, lines[best]) };
}

} // namespace LabelParsing
