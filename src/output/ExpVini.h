#pragma once

#include "ui/FixedDialog.h"

class AppContext;
class ExportGridModel;
class GradientWidget;
class PictureButton;
class QLabel;
class QTableView;
class CardSheet;

// Shows every stored card of the open catalogue in a grid and writes the grid to the
// spreadsheet file in the program folder.
class TfrmExpVini : public FixedDialog
{
    Q_OBJECT
public:
    TfrmExpVini(AppContext& context, CardSheet& sheet);

    QLabel* lblMemory = nullptr;
    QWidget* panContainer = nullptr;
    GradientWidget* shpIntestazione = nullptr;
    PictureButton* cmdEsporta = nullptr;
    PictureButton* cmdGuida = nullptr;
    PictureButton* cmdEsci = nullptr;
    QTableView* grdRecords = nullptr;
    GradientWidget* shpStato = nullptr;
    QLabel* panInfo = nullptr;

    ExportGridModel* model() const { return model_; }

    void cmdEsportaClick();
    void cmdGuidaClick();
    void cmdEsciClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillGrid();
    void CommitOpenEditor();

    AppContext& context_;
    CardSheet& sheet_;
    ExportGridModel* model_ = nullptr;
    bool filled_ = false;
};
