#pragma once

#include <QDialog>

class AppContext;
class QLabel;
class TfrmVini;

class TfrmStampaVini : public QDialog {
    Q_OBJECT
public:
    TfrmStampaVini(AppContext& context, TfrmVini& vini);

    QLabel* lblMemory = nullptr;

private:
    AppContext& context_;
    TfrmVini& vini_;
};
