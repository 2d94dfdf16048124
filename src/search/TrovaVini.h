#pragma once

#include <QDialog>

class AppContext;
class QLabel;
class TfrmVini;

class TfrmTrovaVini : public QDialog {
    Q_OBJECT
public:
    TfrmTrovaVini(AppContext& context, TfrmVini& vini);

    QLabel* lblMemory = nullptr;

private:
    AppContext& context_;
    TfrmVini& vini_;
};
