#include "editor/Vini.h"

#include "editor/AllegaCartella.h"
#include "editor/CardPhoto.h"
#include "editor/Slideshow_Vini.h"
#include "editor/WebCam.h"
#include "editor/Zoom.h"
#include "help/Guida.h"
#include "output/AnteprimaVini.h"
#include "output/ExpVini.h"
#include "output/StampaVini.h"
#include "search/TrovaVini.h"
#include "storage/CatalogueStore.h"
#include "storage/PictureFiles.h"
#include "ui/AppContext.h"
#include "ui/FileChoices.h"
#include "ui/Widgets.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

const QString TfrmVini::NameRequiredMessage
    = QStringLiteral("Attenzione: per salvare la scheda è necessario indicare il nome del vino.");
const QString TfrmVini::ProducerRequiredMessage
    = QStringLiteral("Attenzione: per salvare la scheda è necessario indicare il produttore del vino.");
const QString TfrmVini::ChangesSavedMessage
    = QStringLiteral("Le modifiche apportate alla scheda corrente sono state salvate in archivio.");
const QString TfrmVini::CardInsertedMessage = QStringLiteral("La scheda corrente è stata inserita in archivio.");
const QString TfrmVini::DuplicateNewCardMessage
    = QStringLiteral("Attenzione: la duplicazione di una scheda può avvenire soltanto dopo che questa è stata "
                     "inserita in archivio.");
const QString TfrmVini::DuplicateDoneMessage
    = QStringLiteral("E' ora possibile apportare le proprie modifiche alla scheda corrente.\n\r\n\r"
                     "Al termine premere Salva per inserire la scheda in archivio.");

namespace
{

struct FieldPlace {
    const char* name;
    const char* label;
    int x;
    int y;
    int width;
};

constexpr int kColumn1 = 364, kColumn2 = 566, kColumn3 = 768;
constexpr int kRow[9] = { 164, 212, 260, 308, 356, 404, 452, 500, 548 };

const FieldPlace kFields[26] = {
    { "txtNome", "Nome vino:", kColumn1, kRow[0], 296 },
    { "txtProduttore", "Produttore:", 668, kRow[0], 296 },
    { "txtDesignazione", "Designazione:", kColumn1, kRow[1], 194 },
    { "txtNazione", "Nazione:", kColumn2, kRow[1], 194 },
    { "txtRegione", "Regione:", kColumn3, kRow[1], 196 },
    { "txtZona", "Zona:", kColumn1, kRow[2], 194 },
    { "txtCantina", "Cantina:", kColumn2, kRow[2], 194 },
    { "txtAnnata", "Annata:", kColumn3, kRow[2], 196 },
    { "txtInvecchiamento", "Invecchiamento:", kColumn1, kRow[3], 194 },
    { "txtMaturazione", "Maturazione:", kColumn2, kRow[3], 194 },
    { "txtColore", "Colore:", kColumn3, kRow[3], 196 },
    { "txtProfumo", "Profumo:", kColumn1, kRow[4], 194 },
    { "txtGusto", "Gusto:", kColumn2, kRow[4], 194 },
    { "txtRetrogusto", "Retrogusto:", kColumn3, kRow[4], 196 },
    { "txtGrado", "Grado alcolico:", kColumn1, kRow[5], 194 },
    { "txtAcidita", "Acidità:", kColumn2, kRow[5], 194 },
    { "txtSapidita", "Sapidità:", kColumn3, kRow[5], 196 },
    { "txtAccostamenti", "Accostamenti gastronomici:", kColumn1, kRow[6], 194 },
    { "txtAstringenza", "Astringenza:", kColumn2, kRow[6], 194 },
    { "txtTemperatura", "Temperatura di servizio:", kColumn3, kRow[6], 196 },
    { "txtFornitore", "Fornitore:", kColumn1, kRow[7], 194 },
    { "txtTel", "Tel.", kColumn2, kRow[7], 194 },
    { "txtPrezzo", "Prezzo:", kColumn3, kRow[7], 196 },
    { "txtConservazione", "Contenitore per conservazione:", kColumn1, kRow[8], 296 },
    { "txtConsumo", "Contenitore per consumo:", 668, kRow[8], 296 },
    { "txtNote", "Note:", 86, 596, 878 },
};

constexpr int kFieldHeight = 26;
constexpr int kLabelHeight = 18;
const QSize kPhotoSize(307, 409);

const QColor kPageTop(0x42, 0x7A, 0xA8);
const QColor kBarBlue(0x30, 0x30, 0xDD);
const QColor kCardArea(0xC8, 0xD6, 0xE3);
const QColor kPhotoFrame(0xE0, 0xE9, 0xF1);

// Price field: only digits, separators and the editing keys get through.
class PriceKeyFilter : public QObject
{
public:
    PriceKeyFilter(QLineEdit* field, QWidget* next)
        : QObject(field)
        , next_(next)
    {
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            next_->setFocus(Qt::TabFocusReason);
            return true;
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
        case Qt::Key_Left:
        case Qt::Key_Right:
        // Tab and Backtab walk the field chain; they are not input.
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return false;
        default:
            break;
        }
        const bool command = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        const QString text = key->text();
        if (!command && text.size() == 1) {
            const QChar c = text.front();
            if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char(',') || c == QLatin1Char('.'))
                return false;
        }
        // A refused key reaches neither the field nor the window.
        return true;
    }

private:
    QWidget* next_;
};

int parsePosition(const QString& label)
{
    bool ok = false;
    const int position = label.toInt(&ok);
    if (!ok)
        throw StoreError(QStringLiteral("posizione non valida: ") + label);
    return position;
}

} // namespace

TfrmVini::TfrmVini(AppContext& context, QWidget* parent)
    : QMainWindow(parent)
    , context_(context)
{
    setObjectName(QStringLiteral("frmVini"));
    setWindowTitle(QStringLiteral(" Enovarex 3.0 - Enovarex"));
    MakeMaximised(this);
    ApplyItalianFormats();
    buildLayout();
}

GradientWidget* TfrmVini::addBackground(const char* name, const QColor& top, const QColor& bottom,
                                        const QRect& geometry)
{
    auto* widget = new GradientWidget(QString::fromLatin1(name), top, bottom, panel_);
    widget->setGeometry(geometry);
    connect(widget, &GradientWidget::hovered, this, &TfrmVini::clearHint);
    return widget;
}

PictureButton* TfrmVini::addButton(const char* name, const QString& picture, const QString& accessibleName,
                                   const QString& hint, const QRect& geometry)
{
    auto* button = new PictureButton(QString::fromLatin1(name), picture, accessibleName, hint, panel_);
    button->setGeometry(geometry);
    // A move inside the button must not reach the box behind it and clear its hint.
    button->setAttribute(Qt::WA_NoMousePropagation);
    connect(button, &PictureButton::hintShown, panInfo, &QLabel::setText);
    return button;
}

void TfrmVini::buildLayout()
{
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("frmViniClient"));
    central->setMouseTracking(true);
    setCentralWidget(central);
    panel_ = MakeCentredPanel(central, QSize(996, 692), kPageTop, Qt::white);
    panel_->installEventFilter(this);
    if (auto* background = central->findChild<GradientWidget*>(QStringLiteral("background")))
        connect(background, &GradientWidget::hovered, this, &TfrmVini::clearHint);

    // Backgrounds first, so every control lies above them.
    auto* backdrop = addBackground("shpSfondo", kPageTop, Qt::white, QRect(8, 8, 978, 675));
    backdrop->setBorder(Qt::white, 1);
    addBackground("shpComandi1", Qt::white, Qt::white, QRect(16, 16, 210, 57));
    addBackground("shpComandi2", Qt::white, Qt::white, QRect(231, 16, 162, 57));
    addBackground("shpComandi3", Qt::white, Qt::white, QRect(398, 16, 162, 57));
    addBackground("shpComandi4", Qt::white, Qt::white, QRect(565, 16, 219, 57));
    addBackground("shpComandi5", Qt::white, Qt::white, QRect(789, 16, 92, 57));
    addBackground("shpComandi6", Qt::white, Qt::white, QRect(886, 16, 92, 57));
    addBackground("shpScheda", kCardArea, kCardArea, QRect(16, 80, 962, 554));
    addBackground("shpSchedaInterno", Qt::white, Qt::white, QRect(24, 88, 946, 538));
    addBackground("shpFoto", kPhotoFrame, kPhotoFrame, QRect(30, 94, 324, 427));
    addBackground("shpComandiFoto", kPhotoFrame, kPhotoFrame, QRect(30, 526, 324, 56));

    // Title bar, separator and status bar are no background: they leave the hint alone.
    auto* titleBar = new GradientWidget(QStringLiteral("shpTitolo"), kBarBlue, kBarBlue, panel_);
    titleBar->setGeometry(364, 94, 600, 32);
    auto* separator = new GradientWidget(QStringLiteral("shpSeparatore"), QColor(0x46, 0x82, 0xB4), Qt::white, panel_);
    separator->setHorizontal(true);
    separator->setGeometry(364, 132, 600, 6);
    auto* statusBar = new GradientWidget(QStringLiteral("shpStato"), kBarBlue, kBarBlue, panel_);
    statusBar->setGeometry(16, 642, 962, 32);
    for (QWidget* bar :
         { static_cast<QWidget*>(titleBar), static_cast<QWidget*>(separator), static_cast<QWidget*>(statusBar) })
        bar->setAttribute(Qt::WA_NoMousePropagation);

    auto makeLabel = [this](const char* name, bool visible) {
        auto* label = new QLabel(panel_);
        label->setObjectName(QString::fromLatin1(name));
        label->setVisible(visible);
        label->setAttribute(Qt::WA_NoMousePropagation);
        return label;
    };
    lblFile = makeLabel("lblFile", false);
    lblFile01 = makeLabel("lblFile01", false);
    lblFile02 = makeLabel("lblFile02", false);
    lblFile03 = makeLabel("lblFile03", false);
    lblDesc01 = makeLabel("lblDesc01", false);
    lblDesc02 = makeLabel("lblDesc02", false);
    lblDesc03 = makeLabel("lblDesc03", false);

    lblNome = makeLabel("lblNome", true);
    lblNome->setGeometry(368, 94, 592, 32);
    lblNome->setAlignment(Qt::AlignCenter);
    QFont titleFont(QStringLiteral("Verdana"));
    titleFont.setPointSize(14);
    lblNome->setFont(titleFont);
    lblNome->setStyleSheet(QStringLiteral("color: white;"));

    panInfo = makeLabel("panInfo", true);
    panInfo->setGeometry(22, 650, 950, 20);
    QFont statusFont(QStringLiteral("Tahoma"));
    statusFont.setPointSize(12);
    panInfo->setFont(statusFont);
    panInfo->setStyleSheet(QStringLiteral("color: white;"));
    panInfo->setText(QStringLiteral("Pronto per archiviare una nuova scheda..."));

    // Command bar.
    const int iconY = 25;
    const QSize icon(37, 39);
    cmdNuovo = addButton("cmdNuovo", QStringLiteral(":/editor/nuovo.svg"), QStringLiteral("Nuova scheda"),
                         QStringLiteral("Prepara la schermata per l'inserimento di una nuova scheda."),
                         QRect(QPoint(24, iconY), icon));
    cmdDuplica = addButton(
        "cmdDuplica", QStringLiteral(":/editor/duplica.svg"), QStringLiteral("Duplica scheda"),
        QStringLiteral("Prepara la schermata per l'inserimento di una nuova scheda duplicando i dati correnti."),
        QRect(QPoint(64, iconY), icon));
    cmdSalva = addButton("cmdSalva", QStringLiteral(":/editor/salva.svg"), QStringLiteral("Salva scheda"),
                         QStringLiteral("Salva la scheda in archivio."), QRect(QPoint(104, iconY), icon));
    cmdTrova = addButton("cmdTrova", QStringLiteral(":/editor/trova.svg"), QStringLiteral("Trova scheda"),
                         QStringLiteral("Trova una scheda in archivio."), QRect(QPoint(144, iconY), icon));
    cmdFile = addButton("cmdFile", QStringLiteral(":/editor/allega.svg"), QStringLiteral("Allega file"),
                        QStringLiteral("Allega file alla scheda."), QRect(QPoint(184, iconY), icon));
    cmdAnteprima
        = addButton("cmdAnteprima", QStringLiteral(":/editor/anteprima.svg"), QStringLiteral("Anteprima di stampa"),
                    QStringLiteral("Visualizza l'anteprima di stampa della scheda."), QRect(238, 28, 148, 32));
    cmdStampa = addButton("cmdStampa", QStringLiteral(":/editor/stampa.svg"), QStringLiteral("Stampa"),
                          QStringLiteral("Stampa la scheda."), QRect(405, 28, 148, 32));
    cmdPrimo = addButton("cmdPrimo", QStringLiteral(":/editor/primo.svg"), QStringLiteral("Prima scheda"),
                         QStringLiteral("Visualizza la prima scheda in archivio."), QRect(QPoint(570, iconY), icon));
    cmdIndietro
        = addButton("cmdIndietro", QStringLiteral(":/editor/indietro.svg"), QStringLiteral("Scheda precedente"),
                    QStringLiteral("Visualizza la scheda precedente in archivio."), QRect(QPoint(610, iconY), icon));
    lblPosizione = makeLabel("lblPosizione", true);
    lblPosizione->setGeometry(649, iconY, 50, 39);
    lblPosizione->setAlignment(Qt::AlignCenter);
    QFont positionFont(QStringLiteral("Verdana"));
    positionFont.setPointSize(12);
    positionFont.setBold(true);
    lblPosizione->setFont(positionFont);
    cmdAvanti
        = addButton("cmdAvanti", QStringLiteral(":/editor/avanti.svg"), QStringLiteral("Scheda successiva"),
                    QStringLiteral("Visualizza la scheda successiva in archivio."), QRect(QPoint(702, iconY), icon));
    cmdUltimo = addButton("cmdUltimo", QStringLiteral(":/editor/ultimo.svg"), QStringLiteral("Ultima scheda"),
                          QStringLiteral("Visualizza l'ultima scheda in archivio."), QRect(QPoint(742, iconY), icon));
    cmdEsporta = addButton("cmdEsporta", QStringLiteral(":/editor/esporta.svg"), QStringLiteral("Esporta in Excel"),
                           QStringLiteral("Esporta le schede in archivio in un file di Microsoft Excel."),
                           QRect(QPoint(796, iconY), icon));
    cmdSlideshow = addButton("cmdSlideshow", QStringLiteral(":/editor/slideshow.svg"), QStringLiteral("Slide show"),
                             QStringLiteral("Esegui lo slide show del Enovarex."), QRect(QPoint(837, iconY), icon));
    cmdGuida = addButton("cmdGuida", QStringLiteral(":/editor/guida.svg"), QStringLiteral("Guida"),
                         QStringLiteral("Visualizza la pagina della guida sensibile al contesto."),
                         QRect(QPoint(893, iconY), icon));
    cmdEsci = addButton("cmdEsci", QStringLiteral(":/editor/esci.svg"), QStringLiteral("Esci"),
                        QStringLiteral("Esci da questa schermata di lavoro."), QRect(QPoint(934, iconY), icon));

    // Photo.
    imgBianco = new PictureBox(QStringLiteral("imgBianco"), panel_);
    imgBianco->setGeometry(QRect(QPoint(38, 103), kPhotoSize));
    imgBianco->setImage(RenderPicture(QStringLiteral(":/editor/segnaposto.svg"), kPhotoSize));
    imgBianco->hide();
    imgFoto = new CardPhoto(QStringLiteral("imgFoto"), panel_);
    imgFoto->setGeometry(QRect(QPoint(38, 103), kPhotoSize));
    imgFoto->setAttribute(Qt::WA_NoMousePropagation);
    connect(imgFoto, &CardPhoto::hovered, this, &TfrmVini::clearHint);
    imgFoto->setImage(placeholder());

    btnCaricaFoto = addButton("btnCaricaFoto", QStringLiteral(":/editor/caricafoto.svg"), QStringLiteral("Carica foto"),
                              QStringLiteral("Carica una foto."), QRect(38, 534, 157, 40));
    btnSalvaFoto = addButton("btnSalvaFoto", QStringLiteral(":/editor/salvafoto.svg"), QStringLiteral("Salva foto"),
                             QStringLiteral("Salva la foto su disco."), QRect(212, 534, 42, 40));
    btnWebcam = addButton("btnWebcam", QStringLiteral(":/editor/webcam.svg"), QStringLiteral("WebCam"),
                          QStringLiteral("Scatta la foto con la tua WebCam."), QRect(258, 534, 42, 40));
    btnZoomFoto = addButton("btnZoomFoto", QStringLiteral(":/editor/zoom.svg"), QStringLiteral("Zoom foto"),
                            QStringLiteral("Visualizza la foto nelle sue dimensioni reali."), QRect(304, 534, 42, 40));

    // Fields.
    QFont fieldFont(QStringLiteral("Verdana"));
    fieldFont.setPointSize(12);
    fieldFont.setBold(true);
    QFont labelFont(QStringLiteral("Verdana"));
    labelFont.setPointSize(9);
    QLineEdit** named[26]
        = { &txtNome,        &txtProduttore,  &txtDesignazione,   &txtNazione,     &txtRegione,  &txtZona,
            &txtCantina,     &txtAnnata,      &txtInvecchiamento, &txtMaturazione, &txtColore,   &txtProfumo,
            &txtGusto,       &txtRetrogusto,  &txtGrado,          &txtAcidita,     &txtSapidita, &txtAccostamenti,
            &txtAstringenza, &txtTemperatura, &txtFornitore,      &txtTel,         &txtPrezzo,   &txtConservazione,
            &txtConsumo,     &txtNote };
    QList<QWidget*> chain;
    for (int i = 0; i < 26; ++i) {
        const FieldPlace& place = kFields[i];
        const QString caption = QString::fromUtf8(place.label);
        auto* edit = new QLineEdit(panel_);
        edit->setObjectName(QString::fromLatin1(place.name));
        edit->setGeometry(place.x, place.y, place.width, kFieldHeight);
        edit->setMaxLength(fieldWidth(fieldAt(i)));
        edit->setFont(fieldFont);
        edit->setAttribute(Qt::WA_NoMousePropagation);
        ApplyFieldHighlight(edit);
        fields[static_cast<size_t>(i)] = edit;
        *named[i] = edit;
        chain.append(edit);
        if (i == 25) {
            edit->setAccessibleName(caption); // its label is a picture bearing these words
            continue;
        }
        auto* label = new QLabel(caption, panel_);
        label->setObjectName(QStringLiteral("lbl") + QString::fromLatin1(place.name + 3));
        label->setFont(labelFont);
        label->setGeometry(place.x, place.y - kLabelHeight, place.width + 6, kLabelHeight);
        label->setAttribute(Qt::WA_NoMousePropagation);
        LabelField(label, edit);
    }
    txtPrezzo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* noteCaption = new PictureBox(QStringLiteral("icoNote"), panel_);
    noteCaption->setGeometry(30, 596, 52, kFieldHeight);
    noteCaption->setImage(RenderPicture(QStringLiteral(":/editor/note.svg"), noteCaption->size()));
    noteCaption->setAttribute(Qt::WA_NoMousePropagation);

    // The price filter goes in after the Enter chain, so it sees each key first.
    InstallEnterChain(chain);
    txtPrezzo->installEventFilter(new PriceKeyFilter(txtPrezzo, txtConservazione));

    btnFocus = new QPushButton(panel_);
    btnFocus->setObjectName(QStringLiteral("btnFocus"));
    // Zero-sized rather than hidden: a hidden widget cannot take the focus.
    btnFocus->setGeometry(0, 0, 0, 0);
    btnFocus->setFocusPolicy(Qt::NoFocus);
    btnFocus->lower();
    connect(btnFocus, &QPushButton::clicked, this, [this] { txtNome->setText(TrimBlanks(txtNome->text())); });

    connect(cmdNuovo, &QAbstractButton::clicked, this, &TfrmVini::cmdNuovoClick);
    connect(cmdDuplica, &QAbstractButton::clicked, this, &TfrmVini::cmdDuplicaClick);
    connect(cmdSalva, &QAbstractButton::clicked, this, &TfrmVini::cmdSalvaClick);
    connect(cmdPrimo, &QAbstractButton::clicked, this, &TfrmVini::cmdPrimoClick);
    connect(cmdIndietro, &QAbstractButton::clicked, this, &TfrmVini::cmdIndietroClick);
    connect(cmdAvanti, &QAbstractButton::clicked, this, &TfrmVini::cmdAvantiClick);
    connect(cmdUltimo, &QAbstractButton::clicked, this, &TfrmVini::cmdUltimoClick);
    connect(btnCaricaFoto, &QAbstractButton::clicked, this, &TfrmVini::btnCaricaFotoClick);
    connect(btnSalvaFoto, &QAbstractButton::clicked, this, &TfrmVini::btnSalvaFotoClick);
    connect(btnZoomFoto, &QAbstractButton::clicked, this, &TfrmVini::btnZoomFotoClick);
    connect(cmdTrova, &QAbstractButton::clicked, this, [this] { openDialog<TfrmTrovaVini>(true); });
    connect(cmdFile, &QAbstractButton::clicked, this, [this] { openDialog<TfrmAllegaCartella>(true); });
    connect(btnWebcam, &QAbstractButton::clicked, this, [this] { openDialog<TfrmWebCam>(true); });
    connect(cmdSlideshow, &QAbstractButton::clicked, this, [this] { openDialog<TfrmSlideshow_Vini>(false); });
    connect(cmdEsporta, &QAbstractButton::clicked, this, [this] { openDialog<TfrmExpVini>(false); });
    connect(cmdStampa, &QAbstractButton::clicked, this, [this] { openDialog<TfrmStampaVini>(false); });
    connect(cmdAnteprima, &QAbstractButton::clicked, this, [this] { openDialog<TfrmAnteprimaVini>(false); });
    connect(cmdGuida, &QAbstractButton::clicked, this, [this] { OpenHelp(context_, this, HelpTopic::Workspace); });
    connect(cmdEsci, &QAbstractButton::clicked, this, &QWidget::close);
}

template <typename Dialog> void TfrmVini::openDialog(bool setMemory)
{
    Dialog dialog(context_, *this);
    if (setMemory)
        dialog.lblMemory->setText(QStringLiteral("vini"));
    context_.execDialog(dialog);
}

void TfrmVini::clearHint()
{
    panInfo->setText(QString());
}

bool TfrmVini::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == panel_ && event->type() == QEvent::MouseMove)
        clearHint();
    return QMainWindow::eventFilter(watched, event);
}

QLabel* TfrmVini::attachmentLabel(Field field) const
{
    switch (field) {
    case Field::File01:
        return lblFile01;
    case Field::File02:
        return lblFile02;
    case Field::File03:
        return lblFile03;
    case Field::Desc01:
        return lblDesc01;
    case Field::Desc02:
        return lblDesc02;
    case Field::Desc03:
        return lblDesc03;
    default:
        return nullptr;
    }
}

QString TfrmVini::controlText(Field field) const
{
    const int index = static_cast<int>(field);
    if (index < 26)
        return fields[static_cast<size_t>(index)]->text();
    return attachmentLabel(field)->text();
}

void TfrmVini::setControlText(Field field, const QString& text)
{
    const int index = static_cast<int>(field);
    if (index < 26)
        fields[static_cast<size_t>(index)]->setText(text);
    else
        attachmentLabel(field)->setText(text);
}

void TfrmVini::ShowCard(const WineRecord& record)
{
    for (int i = 0; i < FieldCount; ++i)
        setControlText(fieldAt(i), record.text(fieldAt(i)));
}

void TfrmVini::ShowCard(const WineRecord& record, int position)
{
    ShowCard(record);
    lblPosizione->setText(QString::number(position));
}

void TfrmVini::ClearCard()
{
    for (int i = 0; i < FieldCount; ++i)
        setControlText(fieldAt(i), QString());
    lblPosizione->clear();
    setPhoto(placeholder());
    txtNome->setFocus();
}

WineRecord TfrmVini::CollectCard() const
{
    WineRecord record;
    for (int i = 0; i < FieldCount; ++i)
        record.setText(fieldAt(i), controlText(fieldAt(i)));
    return record;
}

void TfrmVini::LoadCardPhoto()
{
    bool ok = false;
    const int position = TrimBlanks(lblPosizione->text()).toInt(&ok);
    if (ok) {
        const Result<QByteArray> bytes
            = CatalogueStore::LoadPhotoBytes(context_.programFolder(), TrimBlanks(lblNome->text()), position);
        if (bytes && imgFoto->setEncoded(bytes.value()))
            return;
    }
    setPhoto(placeholder());
}

QImage TfrmVini::photo() const
{
    return imgFoto->image();
}
void TfrmVini::setPhoto(const QImage& photo)
{
    imgFoto->setImage(photo.isNull() ? placeholder() : photo);
}
QImage TfrmVini::placeholder() const
{
    return imgBianco->image();
}

QString TfrmVini::cataloguePath() const
{
    return TrimBlanks(lblFile->text());
}

void TfrmVini::accessFailed()
{
    context_.message(this, AccessErrorMessage, MsgKind::Error);
}

void TfrmVini::showStoredCard(const WineRecord& record, int position)
{
    ShowCard(record, position);
    LoadCardPhoto();
}

// Navigation: every read happens, and the file is closed, before any control changes,
// so a failing command leaves the card on screen as it was.

int TfrmVini::moveTo(const std::function<int(int count)>& choose)
{
    WineRecord record;
    int target = 0;
    try {
        CatalogueStore store;
        store.OpenCatalogue(cataloguePath(), CatalogueStore::Access::Read);
        target = choose(store.CardCount());
        // Any other position, even one outside the catalogue, is read: the store refuses it.
        if (target != StayHere && target != NoCards)
            record = store.ReadCard(target);
        store.CloseCatalogue();
    } catch (const StoreError&) {
        // The store was closed on the way out of the try block, before this message.
        accessFailed();
        return MoveFailed;
    }
    if (target != StayHere && target != NoCards)
        showStoredCard(record, target);
    return target;
}

void TfrmVini::cmdPrimoClick()
{
    if (moveTo([](int count) { return count == 0 ? NoCards : 1; }) == NoCards)
        context_.message(this, EmptyCatalogueMessage, MsgKind::Information);
}

void TfrmVini::cmdUltimoClick()
{
    if (moveTo([](int count) { return count == 0 ? NoCards : count; }) == NoCards)
        context_.message(this, EmptyCatalogueMessage, MsgKind::Information);
}

void TfrmVini::cmdAvantiClick()
{
    const int moved = moveTo([this](int count) {
        const QString label = TrimBlanks(lblPosizione->text());
        // A new card stands before card 1.
        const int position = label.isEmpty() ? 0 : parsePosition(label);
        if (count == 0)
            return NoCards;
        return position >= count ? StayHere : position + 1;
    });
    if (moved == NoCards) {
        lblPosizione->clear();
        context_.message(this, EmptyCatalogueMessage, MsgKind::Information);
    }
}

void TfrmVini::cmdIndietroClick()
{
    const int moved = moveTo([this](int count) {
        const QString label = TrimBlanks(lblPosizione->text());
        if (label == QLatin1String("1"))
            return StayHere;
        if (count == 0)
            return NoCards;
        return label.isEmpty() ? 1 : parsePosition(label) - 1;
    });
    if (moved == NoCards)
        context_.message(this, EmptyCatalogueMessage, MsgKind::Information);
}

void TfrmVini::cmdNuovoClick()
{
    ClearCard();
}

void TfrmVini::cmdSalvaClick()
{
    btnFocus->setFocus();
    if (TrimBlanks(txtNome->text()).isEmpty()) {
        context_.message(this, NameRequiredMessage, MsgKind::Warning);
        txtNome->setFocus();
        return;
    }
    if (TrimBlanks(txtProduttore->text()).isEmpty()) {
        context_.message(this, ProducerRequiredMessage, MsgKind::Warning);
        txtProduttore->setFocus();
        return;
    }
    int position = 0;
    bool stored = false;
    try {
        CatalogueStore store;
        store.OpenCatalogue(cataloguePath(), CatalogueStore::Access::Write);
        const QString label = TrimBlanks(lblPosizione->text());
        stored = !label.isEmpty();
        if (stored) {
            position = parsePosition(label);
            store.WriteCard(position, CollectCard());
        } else {
            position = store.AppendCard(CollectCard());
        }
        store.CloseCatalogue();
    } catch (const StoreError&) {
        // The store was closed on the way out of the try block, before this message.
        accessFailed();
        return;
    }
    lblPosizione->setText(QString::number(position));
    // The record is written; a photo that cannot be stored only gives way to the placeholder.
    if (!CatalogueStore::SavePhoto(photo(), context_.programFolder(), TrimBlanks(lblNome->text()), position))
        setPhoto(placeholder());
    context_.message(this, stored ? ChangesSavedMessage : CardInsertedMessage, MsgKind::Information);
}

void TfrmVini::cmdDuplicaClick()
{
    if (TrimBlanks(lblPosizione->text()).isEmpty()) {
        context_.message(this, DuplicateNewCardMessage, MsgKind::Warning);
        return;
    }
    for (QLabel* label : { lblFile01, lblFile02, lblFile03, lblDesc01, lblDesc02, lblDesc03 })
        label->clear();
    lblPosizione->clear();
    setPhoto(placeholder());
    txtNome->setFocus();
    context_.message(this, DuplicateDoneMessage, MsgKind::Information);
}

void TfrmVini::btnCaricaFotoClick()
{
    const QString path
        = context_.openFileName(this, QStringLiteral("Selezionare un file di immagine in formato Jpeg o Bitmap."),
                                QString(), QStringLiteral("Immagine JPEG (*.jpg *.jpeg);;Immagine Bitmap (*.bmp)"));
    if (path.isEmpty())
        return;
    const Result<QByteArray> bytes = ReadPictureBytes(path);
    if (!bytes || !imgFoto->setEncoded(bytes.value()))
        setPhoto(placeholder());
}

void TfrmVini::btnSalvaFotoClick()
{
    const QString path = ChooseJpegFile(context_, this);
    if (path.isEmpty())
        return;
    if (!WriteJpegFile(photo(), path))
        setPhoto(placeholder());
}

void TfrmVini::btnZoomFotoClick()
{
    TfrmZoom zoom(context_, *this);
    context_.execDialog(zoom);
}

void TfrmVini::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Only when the window flow shows it: coming back from minimised keeps the card.
    if (!event->spontaneous())
        ClearCard();
}

void TfrmVini::closeEvent(QCloseEvent* event)
{
    Q_EMIT leaveToStart();
    hide();
    event->accept();
}
