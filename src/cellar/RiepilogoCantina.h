#pragma once

#include "cellar/CellarOverview.h"
#include "ui/FixedDialog.h"

#include <functional>

class AppContext;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSortFilterProxyModel;
class CellarTableModel;
class QTableView;

// The cellar of a whole catalogue: every wine with bottles on hand, sortable by any column
// and filtered by what is typed; "Da bere ora" shows the wines whose time has come, those
// past their window first. A double click opens the wine's card. Prints as an A4 list and
// exports to a spreadsheet.
class TfrmRiepilogoCantina : public FixedDialog
{
    Q_OBJECT
public:
    // `openCard` receives the position of the card to open; the window then closes.
    TfrmRiepilogoCantina(AppContext& context, QWidget* owner, const QString& cataloguePath,
                         const QString& catalogueName, std::function<void(int position)> openCard);

    // The rows as shown, in the order shown.
    QList<CellarRow> shownRows() const;
    // False when the catalogue or its book could not be read (the window said why).
    bool loaded() const { return loaded_; }

    void btnStampaClick();
    void btnEsportaClick();

private:
    void fill();
    void updateTotals();

    QLabel *lblTitolo {}, *lblTotali {};
    QLineEdit* txtFiltro {};
    QCheckBox* chkDaBere {};
    QTableView* grdCantina {};
    QComboBox* cboStampa {};
    QPushButton *btnStampa {}, *btnEsporta {}, *btnChiudi {};

    AppContext& context_;
    QString cataloguePath_;
    QString catalogueName_;
    std::function<void(int)> openCard_;
    CellarOverview overview_;
    bool loaded_ = false;
    CellarTableModel* model_ {};
    QSortFilterProxyModel* proxy_ {};
};

// The count the card window shows for a card: "12 bottiglie in cantina", or nothing when it
// has none (or the book cannot be read: the card window is no place for that failure).
QString CellarCountText(const QString& cataloguePath, int position);
