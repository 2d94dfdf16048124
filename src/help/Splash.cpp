/*
 * Builds the fixed-size splash dialog, centred on its owner: a large maker picture over a row with
 * a globe icon, the web site as a link, and a Chiudi button. The icon and the link text both lead
 * to lnkWebClick, which passes the site address to the context's shell. OpenSplash creates, runs
 * and destroys the dialog in the same way as OpenInfo.
 */
#include "help/Splash.h"

#include "BuildSettings.h"
#include "help/LinkLabel.h"
#include "ui/AppContext.h"
#include "ui/Widgets.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

QString TfrmSplash::MakerNotice()
{
    return QStringLiteral("© Enovarex Software, tutti i diritti riservati");
}

TfrmSplash::TfrmSplash(AppContext& context, QWidget* owner)
    : FixedDialog(owner)
    , context_(context)
{
    setObjectName(QStringLiteral("frmSplash"));
    // The maker notice is also shown in the window title.
    setWindowTitle(QStringLiteral(" Enovarex 3.0 - ") + MakerNotice());
    setCentre(Centre::OnOwner);
    setFixedSize(649, 472);

    auto* background = new GradientWidget(QStringLiteral("shpSfondo"), Qt::white, QColor(0xFFE6ECF2), this);
    background->setGeometry(rect());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);

    imgLogo = new PictureBox(QStringLiteral("imgLogo"), this);
    imgLogo->setFixedSize(625, 380);
    // The picture fills the inner width exactly: 649 less 12+12 of margin is 625; of the 448 px of
    // inner height, 380 go to the picture, 8 to spacing and 60 to the bottom row.
    imgLogo->setImage(RenderPicture(QStringLiteral(":/help/splash.svg"), QSize(625, 380)));
    layout->addWidget(imgLogo, 0, Qt::AlignHCenter);

    auto* bottom = new QHBoxLayout;
    imgWeb = new PictureButton(QStringLiteral("imgWeb"), QStringLiteral(":/help/globe.svg"), QStringLiteral("Sito web"),
                               QStringLiteral("Apre il sito web del produttore."), this);
    imgWeb->setFixedSize(36, 36);
    lnkWeb = new LinkLabel(QStringLiteral("lnkWeb"), QString::fromUtf8(BuildSettings::WebSite), this);
    lnkWeb->attachIcon(imgWeb);
    btnChiudi = new QPushButton(QStringLiteral("Chiudi"), this);
    btnChiudi->setObjectName(QStringLiteral("btnChiudi"));
    btnChiudi->setFixedSize(110, 30);
    bottom->addWidget(imgWeb);
    bottom->addWidget(lnkWeb);
    bottom->addStretch(1);
    bottom->addWidget(btnChiudi);
    layout->addLayout(bottom);
    background->lower();

    connect(lnkWeb, &LinkLabel::activated, this, &TfrmSplash::lnkWebClick);
    connect(btnChiudi, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmSplash::lnkWebClick()
{
    // Unlike the mail link of the information dialog, the site address goes to the shell without
    // added quotes.
    context_.shellOpen(QString::fromUtf8(BuildSettings::WebSite));
}

void OpenSplash(AppContext& context, QWidget* owner)
{
    TfrmSplash dialog(context, owner);
    context.execDialog(dialog);
}
