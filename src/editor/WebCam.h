#pragma once

#include <QDialog>

class AppContext;
class QLabel;
class TfrmVini;

class TfrmWebCam : public QDialog {
    Q_OBJECT
public:
    TfrmWebCam(AppContext& context, TfrmVini& vini);

    QLabel* lblMemory = nullptr;

private:
    AppContext& context_;
    TfrmVini& vini_;
};
