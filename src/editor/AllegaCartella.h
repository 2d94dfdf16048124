#pragma once

#include <QDialog>

class AppContext;
class QLabel;
class TfrmVini;

class TfrmAllegaCartella : public QDialog {
    Q_OBJECT
public:
    TfrmAllegaCartella(AppContext& context, TfrmVini& vini);

    QLabel* lblMemory = nullptr;

private:
    AppContext& context_;
    TfrmVini& vini_;
};
