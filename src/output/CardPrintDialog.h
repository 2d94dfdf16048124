#pragma once

#include "ui/FixedDialog.h"

class AppContext;
class CardPage;
class GradientWidget;
class PictureBox;
class QLabel;
class QPagedPaintDevice;
class QPrinter;
class QPushButton;
class CardSheet;

// The small window shared by card printing and print preview: instructions, Annulla and
// the button that fills the card page from the card window and hands it on.
class CardPrintDialog : public FixedDialog
{
    Q_OBJECT
public:
    void btnStampaClick();
    void btnAnnullaClick();

protected:
    struct Look {
        QString objectName;
        QString caption;
        QString action;
        QString instructions;
        QString steps;
        QString icon;
        bool gradientBar;
        QString failureMessage;
        QString description;
    };
    CardPrintDialog(AppContext& context, CardSheet& sheet, const Look& look);

    // Prints or previews the filled page; false when it failed.
    virtual bool deliver(QPrinter& printer, const CardPage& page) = 0;
    // Draws the page on `device`; false when it cannot be painted on.
    static bool paintPage(QPagedPaintDevice& device, const CardPage& page);

    void showEvent(QShowEvent* event) override;

    AppContext& context_;
    CardSheet& sheet_;

private:
    QPushButton* btnAnnulla = nullptr;
    QPushButton* btnStampa = nullptr;
    // Hidden: the picture the page prints, and the stock picture used when it cannot be copied.
    PictureBox* imgLogo = nullptr;
    PictureBox* imgTemp = nullptr;

    QString failureMessage_;
};
