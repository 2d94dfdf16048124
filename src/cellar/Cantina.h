#pragma once

#include "cellar/CellarBook.h"
#include "ui/FixedDialog.h"

class AppContext;
class CardSheet;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

// The cellar of the card on screen: bottles on hand and where they lie, the drinking window,
// the movements with their running total; bottles are bought, taken out and moved here.
// Every change is one entry of the catalogue's cellar book, written at once.
class TfrmCantina : public FixedDialog
{
    Q_OBJECT
public:
    TfrmCantina(AppContext& context, CardSheet& sheet);

    static const QString StoredCardOnlyMessage;
    static const QString NotRecordedMessage;

    void btnAcquistaClick();
    void btnPrelevaClick();
    void btnSpostaClick();
    void btnSalvaPeriodoClick();

    // Reads the book again and shows what it holds for the card.
    void Reload();

private:
    // Writes `entry`; on success the fields of the movement are emptied and all is shown again.
    bool record(const CellarEntry& entry);

    QLabel *lblVino {}, *lblBottiglie {};
    QTableWidget *grdPosizioni {}, *grdMovimenti {};
    QSpinBox *spnDal {}, *spnAl {}, *spnQuantita {};
    QPushButton *btnSalvaPeriodo {}, *btnAcquista {}, *btnPreleva {}, *btnSposta {}, *btnChiudi {};
    QDateEdit* dtData {};
    QComboBox *cboPosizione {}, *cboVerso {};
    QLineEdit *txtPrezzo {}, *txtNota {};

    AppContext& context_;
    QString cataloguePath_;
    int position_ = 0;
};
