/*
 * Builds the help dialog: a banner, a title label, a read-only wrapped text for the topic, a PDF
 * link with its icon and a "Chiudi" button, laid out vertically over a gradient background.
 * Openers go through OpenHelp, which fills title and text from the topic and runs the dialog
 * modally. The background sits outside the layout, so the dialog restretches it on every resize.
 */
#include "help/Guida.h"

#include "help/LinkLabel.h"
#include "ui/AppContext.h"
#include "ui/Widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmGuida::TfrmGuida(AppContext& context, QWidget* owner)
    : FixedDialog(owner)
    , context_(context)
{
    setObjectName(QStringLiteral("frmGuida"));
    setWindowTitle(QStringLiteral(" Guida all'utilizzo del software"));
    // Whoever opens it, and however it was left, the dialog comes back at its own size.
    setOuterSize(OuterSize);

    // Not added to the layout: it is lowered beneath the other children at the end of the
    // constructor and sized by hand to the whole dialog.
    auto* background = new GradientWidget(QStringLiteral("shpSfondo"), Look::PageBlue, Qt::white, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);

    auto* banner = new GradientWidget(QStringLiteral("shpLogo"), Qt::white, Qt::white, this);
    banner->setBorder(Look::FrameBlue);
    banner->setFixedHeight(96);
    auto* bannerLayout = new QHBoxLayout(banner);
    bannerLayout->setContentsMargins(4, 4, 4, 4);
    imgLogo = new PictureBox(QStringLiteral("imgLogo"), banner);
    imgLogo->setImage(RenderPicture(QStringLiteral(":/help/banner_guida.svg"), QSize(600, 86)));
    bannerLayout->addWidget(imgLogo);
    layout->addWidget(banner);

    lblTitolo = new QLabel(QStringLiteral("Argomento della guida."), this);
    lblTitolo->setObjectName(QStringLiteral("lblTitolo"));
    lblTitolo->setFont(Look::Arial(16, true));
    lblTitolo->setStyleSheet(QStringLiteral("color: %1;").arg(Look::Crimson.name()));
    layout->addWidget(lblTitolo);

    txtGuida = new QPlainTextEdit(this);
    txtGuida->setObjectName(QStringLiteral("txtGuida"));
    txtGuida->setAccessibleName(QStringLiteral("Testo della guida"));
    txtGuida->setReadOnly(true);
    // Wraps at the widget width and never scrolls sideways, so each paragraph is read top to
    // bottom.
    txtGuida->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    txtGuida->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    txtGuida->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtGuida->setFont(Verdana(12, true));
    layout->addWidget(txtGuida, 1);

    auto* bottom = new QHBoxLayout;
    imgPDF = new PictureButton(QStringLiteral("imgPDF"), QStringLiteral(":/help/pdf.svg"),
                               QStringLiteral("Guida in formato PDF"),
                               QStringLiteral("Apre il manuale completo in formato PDF."), this);
    imgPDF->setFixedSize(40, 44);
    lnkWeb = new LinkLabel(QStringLiteral("lnkWeb"), QStringLiteral("Visualizza guida in formato PDF"), this);
    // Links the PDF icon to the link label, so both stand for the same manual command.
    lnkWeb->attachIcon(imgPDF);
    btnChiudi = new QPushButton(QStringLiteral("Chiudi"), this);
    btnChiudi->setObjectName(QStringLiteral("btnChiudi"));
    btnChiudi->setFixedSize(110, 30);
    bottom->addWidget(imgPDF);
    bottom->addWidget(lnkWeb);
    bottom->addStretch(1);
    bottom->addWidget(btnChiudi);
    layout->addLayout(bottom);

    // Lowered after every other child exists, so it is drawn under all of them; it is then sized
    // to the dialog's current rectangle.
    background->lower();
    background->setGeometry(rect());

    connect(lnkWeb, &LinkLabel::activated, this, &TfrmGuida::lnkWebClick);
    // "Chiudi" rejects; with Escape swallowed by FixedDialog, this button is the dialog's way out.
    connect(btnChiudi, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmGuida::setTitle(const QString& title)
{
    lblTitolo->setText(title);
}

void TfrmGuida::setHelpText(const QString& text)
{
    // Kept apart from the text widget so helpText() returns the string exactly as passed,
    // paragraph separators included.
    helpText_ = text;
    txtGuida->setPlainText(text);
}

void TfrmGuida::resizeEvent(QResizeEvent* event)
{
    FixedDialog::resizeEvent(event);
    // Found by its object name "shpSfondo": renaming that widget leaves the background at its old
    // size on resize.
    if (auto* background = findChild<GradientWidget*>(QStringLiteral("shpSfondo")))
        background->setGeometry(rect());
}

void TfrmGuida::lnkWebClick()
{
    // Hands the quoted path to Guida.pdf in the program folder to the shell opener.
    context_.shellOpen(ManualTarget(context_.programFolder()));
}

// The dialog lives on the stack, so it is destroyed as soon as execDialog returns; the paragraphs
// are joined by JoinHelpParagraphs, the format setHelpText expects.
void OpenHelp(AppContext& context, QWidget* owner, HelpTopic topic)
{
    const HelpTopicText content = HelpTopicContent(topic);
    TfrmGuida dialog(context, owner);
    dialog.setTitle(content.title);
    dialog.setHelpText(JoinHelpParagraphs(content.paragraphs));
    context.execDialog(dialog);
}
