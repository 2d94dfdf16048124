#pragma once

#include "editor/CardSheet.h"
#include "ui/FixedDialog.h"

#include <array>
#include <memory>

class AppContext;
class GradientWidget;
class HitLines;
class HitListModel;
class HitListView;
class QLabel;
class QLineEdit;
class QPushButton;
class CardSheet;

// Searches the open catalogue with up to ten field filters, lists the hits, finds a text
// in the list, loads a hit into the card window and prints the list.
class Job;

class TfrmTrovaVini : public FixedDialog, public CallerAware
{
    Q_OBJECT
public:
    TfrmTrovaVini(AppContext& context, CardSheet& sheet);
    ~TfrmTrovaVini() override;

    // The hits in list order, and their lines.
    const HitLines& hits() const;
    QList<QString> hitLines() const;
    // True while a search reads the catalogue, off the interface thread.
    bool busy() const;
    QString lastFindText() const { return lastFindText_; }
    // How many filters the last search required to match; 0 before the first.
    int requiredFilters() const { return requiredFilters_; }
    // Row of the selected hit, or -1.
    int selectedRow() const;

    void btnCercaClick();
    void btnTrovaClick();
    void lstRecordsDblClick();
    void btnStampaClick();

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Filter panel.
    QWidget* panAvvio = nullptr;
    QLineEdit *txtNome {}, *txtProduttore {}, *txtDesignazione {}, *txtFornitore {}, *txtNazione {}, *txtRegione {},
        *txtZona {}, *txtCantina {}, *txtAnnata {}, *txtNote {};
    // The ten filters and their highlight rectangles, in focus order.
    std::array<QLineEdit*, 10> filters {};
    std::array<QWidget*, 10> highlights {};
    QPushButton *btnAnnulla {}, *btnCerca {};
    QLabel* lblAttendere {};

    // Result panel.
    QWidget* panContainer = nullptr;
    QLineEdit* txtTrova {};
    QPushButton *btnTrova {}, *btnChiudi {}, *btnStampa {};
    HitListView* lstRecords {};
    QLabel* lblTrovate {};

    // The result panel's commands, held while a hit is read.
    void setResultCommandsEnabled(bool enabled);
    void buildFilterPanel();
    void buildResultPanel();
    void selectRow(int row);

    AppContext& context_;
    CardSheet& sheet_;
    HitListModel* hits_ = nullptr;
    std::unique_ptr<Job> job_;
    QString lastFindText_;
    int requiredFilters_ = 0;
};
