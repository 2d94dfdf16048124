#pragma once

#include "output/CardPrintDialog.h"

// Shows the card's printed page in the print preview window.
class TfrmAnteprimaVini : public CardPrintDialog
{
    Q_OBJECT
public:
    TfrmAnteprimaVini(AppContext& context, CardSheet& sheet);

protected:
    bool deliver(QPrinter& printer, const CardPage& page) override;
};
