/*
 * Builds the start window as one fixed-size panel of picture buttons and pictures, all children of
 * that panel. The create and open choices each have a large picture and a button that raise the
 * same signal, so the owner handles each choice once. Help, information, producer notes and the
 * website are opened here through the context. Any close of the window is reported as a request to
 * end the program.
 */
#include "startup/Avvio.h"

#include "BuildSettings.h"
#include "help/Guida.h"
#include "help/Info.h"
#include "ui/AppContext.h"
#include "ui/SvgPicture.h"
#include "ui/Widgets.h"

#include <QCloseEvent>

TfrmAvvio::TfrmAvvio(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , context_(context)
{
    setObjectName(QStringLiteral("frmAvvio"));
    setWindowTitle(QStringLiteral(" Enovarex 3.0"));
    ApplyItalianFormats();
    // Every geometry below is set on a child of this panel, so it is relative to the panel, not to
    // the window.
    QWidget* panel = MakeCentredPanel(this, QSize(995, 692), Look::PageBlue, Qt::white);

    // Builds one picture button parented to the panel, so Qt's parent ownership deletes it with
    // the window. The name and picture path are read as Latin-1, the accessible text and hint as
    // UTF-8.
    auto button = [panel](const char* name, const char* picture, const char* accessible, const char* hint,
                          const QRect& geometry) {
        auto* b = new PictureButton(QString::fromLatin1(name), QString::fromLatin1(picture),
                                    QString::fromUtf8(accessible), QString::fromUtf8(hint), panel);
        b->setGeometry(geometry);
        return b;
    };
    auto picture = [panel](const char* name, const char* resource, const QRect& geometry) {
        auto* p = new SvgPicture(QString::fromLatin1(name), QString::fromLatin1(resource), panel);
        p->setGeometry(geometry);
        return p;
    };

    imgInfo = button("imgInfo", ":/startup/info.svg", "Informazioni", "Informazioni su Enovarex 3.0",
                     QRect(12, 12, 48, 48));
    imgGuida
        = button("imgGuida", ":/startup/guida.svg", "Guida", "Guida all'utilizzo del software", QRect(935, 12, 48, 48));
    icoIcona = picture("icoIcona", ":/startup/icona.svg", QRect(232, 14, 72, 72));
    icoNome = picture("icoNome", ":/startup/nome.svg", QRect(312, 14, 372, 72));
    icoVersione = picture("icoVersione", ":/startup/versione.svg", QRect(692, 26, 72, 48));
    imgSottotitolo = picture("imgSottotitolo", ":/startup/sottotitolo.svg", QRect(197, 92, 600, 36));

    imgCrea = button("imgCrea", ":/startup/crea.svg", "Crea nuovo catalogo", "Crea un nuovo catalogo vini",
                     QRect(64, 142, 368, 368));
    btnCrea = button("btnCrea", ":/startup/btn_crea.svg", "Crea nuovo catalogo", "Crea un nuovo catalogo vini",
                     QRect(27, 516, 442, 79));
    imgApri = button("imgApri", ":/startup/apri.svg", "Apri catalogo esistente", "Apri un catalogo vini esistente",
                     QRect(563, 142, 368, 368));
    btnApri = button("btnApri", ":/startup/btn_apri.svg", "Apri catalogo esistente", "Apri un catalogo vini esistente",
                     QRect(526, 516, 442, 79));

    imgCopyright = button("imgCopyright", ":/startup/copyright.svg", "Note sul produttore", "Note sul produttore",
                          QRect(12, 634, 46, 46));
    imgSito = button("imgSito", ":/startup/sito.svg", "Sito web", "Visita il sito web di Enovarex",
                     QRect(70, 612, 855, 70));
    imgEsci = button("imgEsci", ":/startup/esci.svg", "Esci", "Esci dal programma", QRect(937, 634, 46, 46));

    // The picture and the button of each choice go to the same signal, so a click on either gives
    // one createRequested or openRequested.
    connect(imgCrea, &QAbstractButton::clicked, this, &TfrmAvvio::createRequested);
    connect(btnCrea, &QAbstractButton::clicked, this, &TfrmAvvio::createRequested);
    connect(imgApri, &QAbstractButton::clicked, this, &TfrmAvvio::openRequested);
    connect(btnApri, &QAbstractButton::clicked, this, &TfrmAvvio::openRequested);
    connect(imgGuida, &QAbstractButton::clicked, this, [this] { OpenHelp(context_, this, HelpTopic::Start); });
    connect(imgInfo, &QAbstractButton::clicked, this, [this] { OpenInfo(context_, this); });
    connect(imgCopyright, &QAbstractButton::clicked, this, [this] { OpenSplash(context_, this); });
    connect(imgSito, &QAbstractButton::clicked, this,
            [this] { context_.shellOpen(QString::fromUtf8(BuildSettings::WebSite)); });
    // Esci does not emit exitRequested itself: close() runs closeEvent, which does, so the exit
    // picture and every other close take the same path.
    connect(imgEsci, &QAbstractButton::clicked, this, &QWidget::close);
}

void TfrmAvvio::closeEvent(QCloseEvent* event)
{
    // Every close that reaches this handler is accepted; the owner decides what ending the program
    // means.
    event->accept();
    Q_EMIT exitRequested();
}
