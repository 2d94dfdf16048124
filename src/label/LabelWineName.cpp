/*
 * Picks the wine's name among the label's lines: each line still free and not the producer's is
 * stripped of vintage and alcohol, kept only if it reads as words and is not made only of
 * descriptors or a shop sign, then weighed by its type height. The heaviest line wins; how far it
 * outweighs the next one sets the proposal's confidence. The chosen line's index goes back through
 * `nameLine`, so the caller can mark it as used.
 */
#include "label/LabelMatching.h"
#include "label/LabelParsing.h"

#include <QRegularExpression>
#include <algorithm>

using namespace LabelMatching;

// The wine's name: the largest type that is nothing else.
namespace LabelParsing
{

namespace
{

// The shop's own signs on the shelf round the bottle, not the label's.
bool IsShopSign(const QString& folded)
{
    // Matched against the whole folded line, vintage and alcohol included, so a price tag carrying
    // a percentage is still caught.
    static const QRegularExpression sign
        = Pattern(R"(\b(promo|promozione|sconto|scontato|prezzo|sottocosto|saldi|special\s+offer)\b)");
    return sign.match(folded).hasMatch();
}

bool IsDescriptorOnly(const QString& folded)
{
    // Matches only when the text is nothing but words from this list, each followed by non-word
    // characters; a line that adds one other word is not rejected here.
    static const QRegularExpression descriptors = Pattern(
        R"(^((vino|rosso|bianco|rosato|riserva|superiore|classico|spumante|brut|extra|dry|dosaggio|zero|metodo|)"
        R"(frizzante|passito|dolce|secco|red|white|rose|wine|vin|santo|gran|selezione|vendemmia|tardiva|)"
        R"(millesimato|nature|pas|dose|sur|lie|igt|doc|docg|dop|igp|e|di|del|della|)"
        R"(annata|vintage|cosecha|vendimia|millesime|jahrgang|colheita|harvest)\W*)+$)");
    return descriptors.match(folded).hasMatch();
}

} // namespace

std::optional<Proposal> FindWineName(const QList<Line>& lines, int producerLine, int* nameLine)
{
    *nameLine = -1;
    const bool sizesKnown = std::any_of(lines.begin(), lines.end(), [](const Line& l) { return l.height > 0; });
    // Either a year 19xx or 20xx standing apart from letters and digits, or a strength such as
    // "13,5 % vol."; both are cut before the line is judged and again from the proposed text.
    static const QRegularExpression vintageOrAlcohol
        = Pattern(R"((?<![\p{L}\p{N}])(19|20)\d\d(?![\p{L}\p{N}])|\d{1,2}([,.]\d{1,2})?\s*%\s*(vol\.?)?)");
    double nameWeight = 0;
    double runnerUp = 0;
    for (int l = 0; l < lines.size(); ++l) {
        const Line& line = lines[l];
        if (line.used || line.info || line.beside || l == producerLine)
            continue;
        const QString text = Tidy(QString(line.text).remove(vintageOrAlcohol));
        const qsizetype letters = LetterCount(text);
        const qsizetype visible = std::count_if(text.begin(), text.end(), [](QChar c) { return !c.isSpace(); });
        // Letters must make up at least 60% of the visible characters: a line of 10 visible
        // characters with only 5 letters gives 50 < 60 and is dropped; more than five spaces means
        // a sentence, not a name.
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
        // With no line height known anywhere, every candidate weighs 1 and the first candidate
        // found wins, since a later one must weigh strictly more.
        double weight = sizesKnown ? line.height : 1.0;
        if (line.denominationOnly)
            weight *= 0.7;
        // An estate's name is the maker's, rarely the wine's: large type alone does not make it the name.
        if (IsEstateName(line.folded))
            weight *= 0.6;
        // A new leader pushes the old leader's weight down to runner-up; an equal or lighter
        // weight can only raise the runner-up.
        if (*nameLine < 0 || weight > nameWeight) {
            runnerUp = nameWeight;
            *nameLine = l;
            nameWeight = weight;
        } else {
            runnerUp = std::max(runnerUp, weight);
        }
    }
    if (*nameLine < 0)
        return std::nullopt;
    const Line& line = lines[*nameLine];
    double confidence = 0.3;
    if (sizesKnown)
        confidence = 0.45 + 0.45 * Clamp01(runnerUp > 0 ? nameWeight / runnerUp - 1.0 : 1.0);
    confidence = WithLineConfidence(confidence, line);
    if (IsEstateName(line.folded))
        confidence = std::min(confidence, 0.5);
    return Proposal { RestoreAccents(Presentable(QString(line.text).remove(vintageOrAlcohol))), confidence };
}

} // namespace LabelParsing
