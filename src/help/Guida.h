#pragma once

#include "help/HelpTopics.h"
#include "ui/FixedDialog.h"

class AppContext;
class LinkLabel;
class PictureBox;
class PictureButton;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// The help dialog: a topic's title and text, and the link to the PDF manual.
// Openers use OpenHelp.
class TfrmGuida : public FixedDialog
{
    Q_OBJECT
public:
    static constexpr QSize OuterSize { 676, 598 };

    TfrmGuida(AppContext& context, QWidget* owner);

    // The topic text exactly as the opener set it (paragraphs separated by CR LF CR LF).
    void setHelpText(const QString& text);
    QString helpText() const { return helpText_; }
    void setTitle(const QString& title);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void lnkWebClick();

    PictureBox* imgLogo = nullptr;
    QLabel* lblTitolo = nullptr;
    QPlainTextEdit* txtGuida = nullptr;
    PictureButton* imgPDF = nullptr;
    LinkLabel* lnkWeb = nullptr;
    QPushButton* btnChiudi = nullptr;

    AppContext& context_;
    QString helpText_;
};

// Creates the help dialog over `owner` with `topic`, shows it modally and destroys it.
void OpenHelp(AppContext& context, QWidget* owner, HelpTopic topic);
