#pragma once

#include "help/Splash.h"
#include "ui/FixedDialog.h"

class AppContext;
class LinkLabel;
class PictureBox;
class PictureButton;
class QLabel;
class QPushButton;
class QWidget;

// The information dialog: the maker's note and the link for writing to the support address.
class TfrmInfo : public FixedDialog
{
    Q_OBJECT
public:
    TfrmInfo(AppContext& context, QWidget* owner);

private:
    void lnkWebClick();

    PictureBox* imgLogo = nullptr;
    QLabel* lblTesto = nullptr;
    PictureButton* imgEmail = nullptr;
    LinkLabel* lnkWeb = nullptr;
    QPushButton* btnChiudi = nullptr;

    AppContext& context_;
};

// The information and splash dialogs of the start window: created over `owner`, shown
// modally and destroyed.
void OpenInfo(AppContext& context, QWidget* owner);
