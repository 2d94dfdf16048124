#pragma once

#include "label/LabelText.h"
#include "storage/WineRecord.h"

#include <QList>
#include <QString>

// What the label reader proposes for one field of the card.
struct FieldProposal {
    Field field = Field::Nome;
    QString text; // fits the field's width
    double confidence = 0; // 0..1
};

// How sure a proposal is, as the proposal window says it. Only sure proposals start ticked;
// the bounds are set on the drawn phone photos of the label benchmark, where sure
// proposals must be right at least 97 times in 100.
enum class ProposalCertainty { Sure, Likely, Doubtful };
inline constexpr double kSureConfidence = 0.8;
inline constexpr double kLikelyConfidence = 0.6;
ProposalCertainty CertaintyOf(const FieldProposal& proposal);
// "sicuro", "probabile", "incerto".
QString CertaintyWord(ProposalCertainty certainty);

// Proposals for the card's fields from the text read on a label, at most one per field, in
// the order of the card's fields: Nome (the largest type that is nothing else), Produttore,
// Designazione (with the denomination's name and level), Nazione (also in the label's own
// language), Regione and Zona (implied by the denomination), Cantina, Annata (a year up to `currentYear`) and Grado
// ("13,5% vol").
QList<FieldProposal> ParseLabel(const RecognisedText& text, int currentYear);

// The same from plain text: one printed line per text line, all in the same type size.
QList<FieldProposal> ParseLabelText(const QString& text, int currentYear);

// The proposal for `field` in `proposals`, or null.
const FieldProposal* FindProposal(const QList<FieldProposal>& proposals, Field field);
