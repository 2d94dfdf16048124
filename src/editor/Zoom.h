#pragma once

#include <QDialog>

class AppContext;
class QLabel;
class TfrmVini;

class TfrmZoom : public QDialog {
    Q_OBJECT
public:
    TfrmZoom(AppContext& context, TfrmVini& vini);

    QLabel* lblMemory = nullptr;

private:
    AppContext& context_;
    TfrmVini& vini_;
};
