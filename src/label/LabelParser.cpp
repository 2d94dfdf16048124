/*
 * Turns the recognised lines of a label into at most one proposal per card field. The lines are
 * read once and handed to each finder in turn. Finders may mark lines as used, so the vintage,
 * alcohol, designation and producer statement are looked for before the wine's name, and the
 * estate fallback runs after it. Proposals gather in a map keyed by field, so they leave in the
 * field enum's order, cut to each field's width, with confidence clamped to 0..1.
 */
#include "label/LabelParser.h"

#include "label/Denominations.h"
#include "label/LabelMatching.h"
#include "label/LabelParsing.h"

#include <QRegularExpression>
#include <map>
#include <optional>

using namespace LabelMatching;
using namespace LabelParsing;

namespace
{

// The designation, and the region and zone its denomination implies.
void AddDesignation(std::map<Field, Proposal>& found, const Designation& designation)
{
    found[Field::Designazione] = designation.designation;
    // A region is proposed only when the denomination lists exactly one. Implied fields are
    // trusted less: a designation at 0.9 gives its region 0.855 and its zone about 0.81.
    if (const Denomination* d = designation.denomination) {
        const double confidence = designation.designation.confidence * 0.95;
        if (d->regions.size() == 1)
            found[Field::Regione] = { d->regions.front(), confidence };
        if (!d->zone.isEmpty())
            found[Field::Zona] = { d->zone, confidence * 0.95 };
    }
}

// The producer, and the cellar when the producer's name says it is one.
void AddProducer(std::map<Field, Proposal>& found, Proposal producer)
{
    producer.text = RestoreAccents(producer.text);
    found[Field::Produttore] = producer;
    static const QRegularExpression cellar = Pattern(R"(^(cantina|cantine|tenuta|tenute)\b)");
    // The cellar test runs on the folded name, and a cellar proposal gets 0.7 of the producer's
    // confidence.
    if (cellar.match(Fold(producer.text)).hasMatch())
        found[Field::Cantina] = { producer.text, producer.confidence * 0.7 };
}

} // namespace

QList<FieldProposal> ParseLabel(const RecognisedText& recognised, int currentYear)
{
    QList<Line> lines = ReadLines(recognised);

    std::map<Field, Proposal> found;
    if (const auto vintage = FindVintage(lines, currentYear))
        found[Field::Annata] = *vintage;
    if (const auto alcohol = FindAlcohol(lines))
        found[Field::Grado] = *alcohol;
    const std::optional<Designation> designation = FindDesignation(lines);
    if (designation)
        AddDesignation(found, *designation);
    if (const auto country = FindCountry(lines, designation))
        found[Field::Nazione] = *country;

    // The producer's line is no name; the name's line is no estate.
    int producerLine = -1;
    // Without a statement producerLine stays -1, so no line is kept from the name; the estate
    // search runs only then, and skips the name's line.
    std::optional<Proposal> producer = FindBottledBy(lines, &producerLine);
    int nameLine = -1;
    if (const auto name = FindWineName(lines, producerLine, &nameLine))
        found[Field::Nome] = *name;
    if (!producer)
        producer = FindEstate(lines, nameLine);
    if (producer)
        AddProducer(found, *producer);

    QList<FieldProposal> proposals;
    for (const auto& [field, proposal] : found) {
        const QString text = FitWidth(proposal.text, fieldWidth(field));
        // A text that FitWidth cuts to nothing gives no proposal.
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
    // With the bounds 0.8 and 0.6, a confidence of 0.85 is sure, 0.7 is likely and 0.55 is
    // doubtful.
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
        // Doubtful, and any value outside the enum, fall through to the last word.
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
