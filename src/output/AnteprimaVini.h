#pragma once

#include <QDialog>

class AppContext;
class QLabel;
class TfrmVini;

class TfrmAnteprimaVini : public QDialog {
    Q_OBJECT
public:
    TfrmAnteprimaVini(AppContext& context, TfrmVini& vini);

    QLabel* lblMemory = nullptr;

private:
    AppContext& context_;
    TfrmVini& vini_;
};
