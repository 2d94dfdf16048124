#pragma once

#include "storage/CsvImport.h"
#include "ui/FixedDialog.h"

class AppContext;
class QLabel;
class QPushButton;
class QTableWidget;

// Shows what importing a CSV file will do (how many cards, which columns are taken and
// which are left out, what storing changes, the first rows as they will be stored) and
// appends the cards on Importa. Annulla leaves the catalogue as it is.
class TfrmImportaCsv : public FixedDialog
{
    Q_OBJECT
public:
    TfrmImportaCsv(AppContext& context, QWidget* parent, const QString& csvPath, const QString& cataloguePath);

    static const QString DoneMessage; // %1: the number of cards
    static const QString DoneOneMessage;
    static const QString UnreadableMessage; // %1: the file, %2: why
    static const QString FailedMessage; // %1: why
    static const QString UnrestoredMessage; // %1: why; the roll-back itself was refused

    // Reads the file and shows the window, or the message that tells why the file cannot be
    // imported. Returns the number of cards appended: 0 when none were.
    int run();
    int importedCards() const { return imported_; }

    QLabel* lblFile = nullptr;
    QLabel* lblRighe = nullptr;
    QLabel* lblRiconosciute = nullptr;
    QLabel* lblIgnorate = nullptr;
    QLabel* lblTroncati = nullptr;
    QLabel* lblSostituiti = nullptr;
    QLabel* lblACapo = nullptr;
    QTableWidget* grdAnteprima = nullptr;
    QPushButton* btnImporta = nullptr;
    QPushButton* btnAnnulla = nullptr;

    void btnImportaClick();
    void btnAnnullaClick();

private:
    void fill(const CsvPreview& preview);

    AppContext& context_;
    QString csvPath_;
    QString cataloguePath_;
    int imported_ = 0;
};
