/*
 * Builds the fixed-size information dialog: a gradient background behind a white bordered page
 * that holds a banner, a plain-text note and a centred row with a mail icon and the support
 * address as a link, plus a Chiudi button. Clicking either the icon or the address reaches
 * lnkWebClick through the link's activated signal, and lnkWebClick hands the quoted mail link to
 * the context's shell. OpenInfo creates the dialog on the stack, runs it through the context and
 * destroys it on return.
 */
#include "help/Info.h"

#include "BuildSettings.h"
#include "help/HelpTopics.h"
#include "help/LinkLabel.h"
#include "ui/AppContext.h"
#include "ui/Widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmInfo::TfrmInfo(AppContext& context, QWidget* owner)
    : FixedDialog(owner)
    , context_(context)
{
    setObjectName(QStringLiteral("frmInfo"));
    setWindowTitle(QStringLiteral(" Informazioni su Enovarex 3.0"));
    // The size is fixed before the background takes rect(), so the background covers the whole 560
    // by 430 window; it is not in the layout and would not follow a later resize.
    setFixedSize(560, 430);

    auto* background = new GradientWidget(QStringLiteral("shpSfondo"), Look::PageBlue, Qt::white, this);
    background->setGeometry(rect());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);

    auto* page = new GradientWidget(QStringLiteral("shpPagina"), Qt::white, Qt::white, this);
    page->setBorder(Look::FrameBlue);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(10, 10, 10, 14);
    pageLayout->setSpacing(12);

    imgLogo = new PictureBox(QStringLiteral("imgLogo"), page);
    imgLogo->setFixedHeight(90);
    // The banner is rendered 510 px wide to fit the page: 560 less 12+12 of outer margin is 536,
    // and less 10+10 of page margin leaves 516.
    imgLogo->setImage(RenderPicture(QStringLiteral(":/help/banner_info.svg"), QSize(510, 86)));
    pageLayout->addWidget(imgLogo);

    lblTesto = new QLabel(page);
    lblTesto->setObjectName(QStringLiteral("lblTesto"));
    lblTesto->setWordWrap(true);
    lblTesto->setTextFormat(Qt::PlainText);
    lblTesto->setFont(Verdana(11));
    lblTesto->setText(QStringLiteral(
        "Enovarex 3.0 è l'archivio fotografico digitale dei vini della cantina: cataloghi di schede con foto, "
        "allegati, ricerca, stampa ed esportazione in Microsoft Excel.\n\n"
        "Per domande sul programma, segnalazioni o suggerimenti potete scrivere al servizio di assistenza: "
        "fate clic sull'indirizzo qui sotto per preparare un nuovo messaggio di posta elettronica."));
    pageLayout->addWidget(lblTesto, 1);

    auto* linkRow = new QHBoxLayout;
    imgEmail = new PictureButton(QStringLiteral("imgEmail"), QStringLiteral(":/help/email.svg"),
                                 QStringLiteral("Scrivi all'assistenza"),
                                 QStringLiteral("Prepara un messaggio di posta per l'assistenza."), page);
    imgEmail->setFixedSize(44, 32);
    lnkWeb = new LinkLabel(QStringLiteral("lnkWeb"), QString::fromUtf8(BuildSettings::SupportMail), page);
    // Once attached, holding the icon colours the address text and clicking it emits activated, so
    // both widgets lead to lnkWebClick.
    lnkWeb->attachIcon(imgEmail);
    linkRow->addStretch(1);
    linkRow->addWidget(imgEmail);
    linkRow->addWidget(lnkWeb);
    linkRow->addStretch(1);
    pageLayout->addLayout(linkRow);
    layout->addWidget(page, 1);

    auto* bottom = new QHBoxLayout;
    btnChiudi = new QPushButton(QStringLiteral("Chiudi"), this);
    btnChiudi->setObjectName(QStringLiteral("btnChiudi"));
    btnChiudi->setFixedSize(110, 30);
    bottom->addStretch(1);
    bottom->addWidget(btnChiudi);
    layout->addLayout(bottom);
    // The background was created before the page and the button, so it is lowered to stay behind
    // them.
    background->lower();

    connect(lnkWeb, &LinkLabel::activated, this, &TfrmInfo::lnkWebClick);
    connect(btnChiudi, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmInfo::lnkWebClick()
{
    // The link is wrapped in double quotes here, because SupportMailLink returns it unquoted and
    // unencoded.
    context_.shellOpen(QLatin1Char('"') + SupportMailLink() + QLatin1Char('"'));
}

void OpenInfo(AppContext& context, QWidget* owner)
{
    TfrmInfo dialog(context, owner);
    context.execDialog(dialog);
}
