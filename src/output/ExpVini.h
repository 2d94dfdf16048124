#pragma once

#include <QDialog>

class AppContext;
class QLabel;
class TfrmVini;

class TfrmExpVini : public QDialog {
    Q_OBJECT
public:
    TfrmExpVini(AppContext& context, TfrmVini& vini);

    QLabel* lblMemory = nullptr;

private:
    AppContext& context_;
    TfrmVini& vini_;
};
