#pragma once

#include "storage/CsvImport.h"
#include "ui/FixedDialog.h"

#include <memory>

class AppContext;
class Job;
class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;

// Shows what importing a CSV file will do and appends the cards on Importa: each column of
// the file with the field it goes to (chosen by the user, first suggested by its header),
// how many cards, the rows left out (no wine name or producer, already in the catalogue),
// values spanning lines, what storing changes, the first rows as they will be stored.
// Reading the file and importing run off the interface thread, with their progress; Annulla
// stops them and leaves the catalogue as it is.
class TfrmImportaCsv : public FixedDialog
{
    Q_OBJECT
public:
    TfrmImportaCsv(AppContext& context, QWidget* parent, const QString& csvPath, const QString& cataloguePath);
    ~TfrmImportaCsv() override;

    static const QString DoneMessage; // %1: the number of cards
    static const QString DoneOneMessage;
    static const QString UnreadableMessage; // %1: the file, %2: why
    static const QString FailedMessage; // %1: why
    static const QString UnrestoredMessage; // %1: why; the roll-back itself was refused
    // The choices of each column's drop-down after the 26 fields.
    static const QString ToNoteChoice;
    static const QString IgnoreChoice;

    // Reads the file's first line and shows the window, or the message that tells why the
    // file cannot be imported. Returns the number of cards appended: 0 when none were.
    int run();
    int importedCards() const { return imported_; }
    // True while the file is read or the cards are written.
    bool busy() const;
    // The plan the window's choices make.
    CsvPlan plan() const;

    // The drop-down of column `column` of the file.
    QComboBox* columnChoice(int column) const;

    void btnImportaClick();
    void btnAnnullaClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void startPreview();
    void previewDone();
    void importDone();
    void fill(const CsvPreview& preview);
    void setWorking(bool working, const QString& what);

    QLabel* lblFile = nullptr;
    QLabel* lblRighe = nullptr;
    QTableWidget* grdColonne = nullptr;
    QLabel* lblEscluse = nullptr;
    QLabel* lblDoppie = nullptr;
    QCheckBox* chkDoppie = nullptr;
    QLabel* lblSuPiuRighe = nullptr;
    QLabel* lblTroncati = nullptr;
    QLabel* lblSostituiti = nullptr;
    QLabel* lblACapo = nullptr;
    QTableWidget* grdAnteprima = nullptr;
    QProgressBar* prbAvanzamento = nullptr;
    QLabel* lblStato = nullptr;
    QPushButton* btnImporta = nullptr;
    QPushButton* btnAnnulla = nullptr;

    AppContext& context_;
    QString csvPath_;
    QString cataloguePath_;
    CsvLayout layout_;
    CsvPlan suggested_;
    std::unique_ptr<Job> job_;
    std::unique_ptr<Result<CsvPreview>> preview_;
    std::unique_ptr<Result<int>> imported_result_;
    bool untouched_ = true;
    bool importing_ = false;
    bool started_ = false;
    int imported_ = 0;
};
