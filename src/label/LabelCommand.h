#pragma once

#include "label/LabelReader.h"
#include "ui/FixedDialog.h"

class AppContext;
class CardSheet;
class QPushButton;

// The card window's "Leggi etichetta": the label in the card's photo is read on a thread
// of its own while a small window says so and offers Annulla; what was read is then
// proposed field by field, and the fields the user applies are written into the card on
// screen (the card itself is saved, as always, with Salva).
void ReadLabelIntoCard(AppContext& context, CardSheet& sheet, const LabelReadOptions& options = {});

// The window shown while a label is read: it closes by itself when the reading ends.
class TfrmLetturaEtichetta : public FixedDialog
{
    Q_OBJECT
public:
    TfrmLetturaEtichetta(QWidget* parent, LabelReadJob& job);

private:
    void btnAnnullaClick();

    QPushButton* btnAnnulla = nullptr;

    LabelReadJob& job_;
};
