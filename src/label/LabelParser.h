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

// Proposals for the card's fields from the text read on a label, at most one per field, in
// the order of the card's fields: Nome (the largest type that is nothing else), Produttore,
// Designazione (with the denomination's name), Nazione, Regione and Zona (implied by the
// denomination), Cantina, Annata (a year up to `currentYear`) and Grado ("13,5% vol").
QList<FieldProposal> ParseLabel(const RecognisedText& text, int currentYear);

// The same from plain text: one printed line per text line, all in the same type size.
QList<FieldProposal> ParseLabelText(const QString& text, int currentYear);

// The proposal for `field` in `proposals`, or null.
const FieldProposal* FindProposal(const QList<FieldProposal>& proposals, Field field);
