#pragma once

#include <QDialog>

class AppContext;
class QLabel;
class TfrmVini;

class TfrmSlideshow_Vini : public QDialog {
    Q_OBJECT
public:
    TfrmSlideshow_Vini(AppContext& context, TfrmVini& vini);

    QLabel* lblMemory = nullptr;

private:
    AppContext& context_;
    TfrmVini& vini_;
};
