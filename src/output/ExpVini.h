#pragma once

#include "base/Result.h"
#include "ui/FixedDialog.h"

#include <memory>

class AppContext;
class Job;
class JobControl;
class QPushButton;
class ExportGridModel;
class ExportTable;
class GradientWidget;
class PictureButton;
class QLabel;
class QTableView;
class CardSheet;

// Shows every stored card of the open catalogue in a grid and writes the grid to a
// spreadsheet file in the program folder: the .xls of old, or the faithful .xlsx.
class TfrmExpVini : public FixedDialog
{
    Q_OBJECT
public:
    TfrmExpVini(AppContext& context, CardSheet& sheet);
    ~TfrmExpVini() override;

    ExportGridModel* model() const { return model_; }
    // True while the catalogue is read into the grid or an export is written, off the
    // interface thread; the commands wait meanwhile.
    bool busy() const;
    // True while the grid's rows, read and shown, are still being packed off the interface
    // thread; nothing waits for it.
    bool packing() const;

    void cmdEsportaClick();
    void cmdEsportaXlsxClick();
    void cmdGuidaClick();
    void cmdEsciClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* panContainer = nullptr;
    GradientWidget* shpIntestazione = nullptr;
    PictureButton* cmdEsporta = nullptr;
    PictureButton* cmdEsportaXlsx = nullptr;
    PictureButton* cmdGuida = nullptr;
    PictureButton* cmdEsci = nullptr;
    QTableView* grdRecords = nullptr;
    GradientWidget* shpStato = nullptr;
    QLabel* panInfo = nullptr;
    // Shown while the grid is filled or an export written: stops it, leaving everything as it was.
    QPushButton* btnAnnulla = nullptr;

    // Starts reading the catalogue into the grid's rows, as the window is made.
    void startReading();
    // Shows the reading under way, and its end, once the window is shown.
    void FillGrid();
    void readingFinished();
    void CommitOpenEditor();
    // Asks, writes the grid with `save` to `path`, reports, offers to open the file.
    void exportTo(const QString& path, Status (*save)(const QString&, const ExportTable&, JobControl*));

    void setWorking(bool working);

    AppContext& context_;
    CardSheet& sheet_;
    ExportGridModel* model_ = nullptr;
    bool filled_ = false;
    std::unique_ptr<Job> job_;
    std::unique_ptr<Job> packing_; // packs the rows once shown; stopped when the window goes
    struct Reading;
    std::shared_ptr<Reading> reading_; // the rows being read, until they are the grid's
    bool exporting_ = false; // the job writes an export, reading the grid
    // The grid holds every card of the catalogue: only then may it be exported.
    bool wholeCatalogue_ = false;
    // What the status bar shows when no command's hint is up.
    QString idleStatus_;
};
