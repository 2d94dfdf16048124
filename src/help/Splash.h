#pragma once

#include "ui/FixedDialog.h"

class AppContext;
class LinkLabel;
class PictureBox;
class PictureButton;
class QPushButton;
class QWidget;

// The splash dialog: the maker's picture and the link to the maker's web site.
class TfrmSplash : public FixedDialog
{
    Q_OBJECT
public:
    static QString MakerNotice();

    TfrmSplash(AppContext& context, QWidget* owner);

private:
    void lnkWebClick();

    PictureBox* imgLogo = nullptr;
    PictureButton* imgWeb = nullptr;
    LinkLabel* lnkWeb = nullptr;
    QPushButton* btnChiudi = nullptr;

    AppContext& context_;
};

void OpenSplash(AppContext& context, QWidget* owner);
