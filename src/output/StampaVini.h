#pragma once

#include "output/CardPrintDialog.h"

// Prints the card on screen on one A4 page, through the printer dialog.
class TfrmStampaVini : public CardPrintDialog
{
    Q_OBJECT
public:
    TfrmStampaVini(AppContext& context, CardSheet& sheet);

protected:
    bool deliver(QPrinter& printer, const CardPage& page) override;
};
