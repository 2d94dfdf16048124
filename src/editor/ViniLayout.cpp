/*
 * Builds the card window's widgets on a panel of 996 by 692, with each widget at a fixed position
 * on that panel. buildBackgrounds must run first: it makes panel_, which every add helper uses as
 * parent, and panInfo, the status label that each button's hint is sent to. The command bar, the
 * photo area and the fields come next; being created later, they lie above the backgrounds.
 * Backgrounds and the photo clear the hint when the pointer moves over them. Most other controls
 * stop mouse moves from reaching what lies behind, so a hint stays until the pointer reaches a
 * background.
 */
#include "editor/CardPhoto.h"
#include "editor/Vini.h"
#include "ui/Widgets.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// The card window's widgets: where each one sits and how it looks.

namespace
{

// Where each text field sits, in stored order; its name and caption come from the field table.
struct FieldPlace {
    int x;
    int y;
    int width;
};

// Columns are 202 apart: a 194-pixel field plus an 8-pixel gap. Third-column fields are 196 wide
// so that every row ends at 964. The two 296-pixel fields end there too (364 + 296 = 660, then 668
// + 296 = 964), and so does the note (86 + 878 = 964).
constexpr int kColumn1 = 364, kColumn2 = 566, kColumn3 = 768;
// Rows are 48 apart: a 26-pixel field and the next row's 18-pixel label leave a 4-pixel gap. For
// example, Nome ends at 164 + 26 = 190 and the labels of row 1 begin at 212 - 18 = 194. The last
// row ends at 574; the note has no label and sits at 596.
constexpr int kRow[9] = { 164, 212, 260, 308, 356, 404, 452, 500, 548 };

// Entry i places the field fieldAt(i), because buildFields reads this table and fieldAt with the
// same index.
const FieldPlace kFields[TextFieldCount] = {
    { kColumn1, kRow[0], 296 }, // Nome
    { 668, kRow[0], 296 }, // Produttore
    { kColumn1, kRow[1], 194 }, // Designazione
    { kColumn2, kRow[1], 194 }, // Nazione
    { kColumn3, kRow[1], 196 }, // Regione
    { kColumn1, kRow[2], 194 }, // Zona
    { kColumn2, kRow[2], 194 }, // Cantina
    { kColumn3, kRow[2], 196 }, // Annata
    { kColumn1, kRow[3], 194 }, // Invecchiamento
    { kColumn2, kRow[3], 194 }, // Maturazione
    { kColumn3, kRow[3], 196 }, // Colore
    { kColumn1, kRow[4], 194 }, // Profumo
    { kColumn2, kRow[4], 194 }, // Gusto
    { kColumn3, kRow[4], 196 }, // Retrogusto
    { kColumn1, kRow[5], 194 }, // Grado
    { kColumn2, kRow[5], 194 }, // Acidita
    { kColumn3, kRow[5], 196 }, // Sapidita
    { kColumn1, kRow[6], 194 }, // Accostamenti
    { kColumn2, kRow[6], 194 }, // Astringenza
    { kColumn3, kRow[6], 196 }, // Temperatura
    { kColumn1, kRow[7], 194 }, // Fornitore
    { kColumn2, kRow[7], 194 }, // Tel
    { kColumn3, kRow[7], 196 }, // Prezzo
    { kColumn1, kRow[8], 296 }, // Conservazione
    { 668, kRow[8], 296 }, // Consumo
    { 86, 596, 878 }, // Note
};

constexpr int kFieldHeight = 26;
constexpr int kLabelHeight = 18;
// The photo sits at (38, 103) inside the frame shpFoto, which is at (30, 94) and measures 324 by
// 427. That leaves 8 pixels of frame on the left and 9 on each other side: the photo's right edge
// is 345 against 354, its bottom 512 against 521.
const QSize kPhotoSize(307, 409);

const QColor kBarBlue(0x30, 0x30, 0xDD);
const QColor kPhotoFrame(0xE0, 0xE9, 0xF1);

// Price field: only digits, separators and the editing keys get through.
class PriceKeyFilter : public QObject
{
public:
    // Its parent is the price field, so it is deleted with the field; `next` is where Enter sends
    // the focus.
    PriceKeyFilter(QLineEdit* field, QWidget* next)
        : QObject(field)
        , next_(next)
    {
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        // Only key presses are judged; releases and every other event pass through untouched.
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        // Enter moves the focus on with the tab focus reason and is swallowed, so the field never
        // sees it.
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
        // A key held with Ctrl, Alt or Meta is refused, shortcuts such as Ctrl+V included. Shift
        // does not count, so the character it yields is judged as typed. Keys without text, such
        // as Home or Up, are refused too. For example, '7', ',' and '.' pass, while 'a' and '-'
        // are stopped.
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

} // namespace

GradientWidget* TfrmVini::addBackground(const char* name, const QColor& top, const QColor& bottom,
                                        const QRect& geometry)
{
    // Its parent is panel_, so its geometry is in panel coordinates, and it lies beneath every
    // panel widget created after it.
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
    // The hint goes straight into the status line. panInfo must already exist here, which is why
    // buildBackgrounds runs before any button is added.
    connect(button, &PictureButton::hintShown, panInfo, &QLabel::setText);
    return button;
}

QLabel* TfrmVini::addLabel(const char* name, bool visible)
{
    auto* label = new QLabel(panel_);
    label->setObjectName(QString::fromLatin1(name));
    if (!visible)
        label->hide();
    // Like a button, a label keeps mouse moves to itself, so the background behind it does not
    // clear the hint while the pointer crosses it.
    label->setAttribute(Qt::WA_NoMousePropagation);
    return label;
}

void TfrmVini::buildBackgrounds()
{
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("frmViniClient"));
    central->setMouseTracking(true);
    setCentralWidget(central);
    // Every geometry below is relative to this 996 by 692 panel. The window also filters the
    // panel's events through its own eventFilter.
    panel_ = MakeCentredPanel(central, QSize(996, 692), Look::PageBlue, Qt::white);
    panel_->installEventFilter(this);
    // A child of the central widget named background, when there is one, clears the hint on hover
    // like the panel's own backgrounds.
    if (auto* background = central->findChild<GradientWidget*>(QStringLiteral("background")))
        connect(background, &GradientWidget::hovered, this, &TfrmVini::clearHint);

    // Backgrounds first, so every control lies above them.
    auto* backdrop = addBackground("shpSfondo", Look::PageBlue, Qt::white, QRect(8, 8, 978, 675));
    backdrop->setBorder(Qt::white, 1);
    // Six white groups lie behind the command bar, one for each cluster of buttons. For example,
    // shpComandi1 spans x 16 to 226 and holds five buttons, from 24 up to 184 + 37 = 221.
    addBackground("shpComandi1", Qt::white, Qt::white, QRect(16, 16, 210, 57));
    addBackground("shpComandi2", Qt::white, Qt::white, QRect(231, 16, 162, 57));
    addBackground("shpComandi3", Qt::white, Qt::white, QRect(398, 16, 162, 57));
    addBackground("shpComandi4", Qt::white, Qt::white, QRect(565, 16, 219, 57));
    addBackground("shpComandi5", Qt::white, Qt::white, QRect(789, 16, 92, 57));
    addBackground("shpComandi6", Qt::white, Qt::white, QRect(886, 16, 92, 57));
    // Two nested areas frame the card: a coloured outer one, and a white inner one that is 8
    // pixels smaller on each side (24 against 16, 946 against 962).
    addBackground("shpScheda", Look::CardArea, Look::CardArea, QRect(16, 80, 962, 554));
    addBackground("shpSchedaInterno", Qt::white, Qt::white, QRect(24, 88, 946, 538));
    addBackground("shpFoto", kPhotoFrame, kPhotoFrame, QRect(30, 94, 324, 427));
    addBackground("shpComandiFoto", kPhotoFrame, kPhotoFrame, QRect(30, 526, 324, 56));

    // Title bar, separator and status bar are no background: they leave the hint alone.
    auto* titleBar = new GradientWidget(QStringLiteral("shpTitolo"), kBarBlue, kBarBlue, panel_);
    titleBar->setGeometry(364, 94, 600, 32);
    auto* separator = new GradientWidget(QStringLiteral("shpSeparatore"), Look::SteelBlue, Qt::white, panel_);
    separator->setHorizontal(true);
    separator->setGeometry(364, 132, 600, 6);
    auto* statusBar = new GradientWidget(QStringLiteral("shpStato"), kBarBlue, kBarBlue, panel_);
    statusBar->setGeometry(16, 642, 962, 32);
    for (QWidget* bar :
         { static_cast<QWidget*>(titleBar), static_cast<QWidget*>(separator), static_cast<QWidget*>(statusBar) })
        bar->setAttribute(Qt::WA_NoMousePropagation);

    lblNome = addLabel("lblNome", true);
    // It sits 4 pixels inside the title bar on each side (368 to 960, against the bar's 364 to
    // 964), so the catalogue's name is centred over the bar.
    lblNome->setGeometry(368, 94, 592, 32);
    lblNome->setAlignment(Qt::AlignCenter);
    lblNome->setFont(Verdana(14));
    lblNome->setStyleSheet(QStringLiteral("color: white;"));

    panInfo = addLabel("panInfo", true);
    // It lies inside the status bar, which is at (16, 642) and measures 962 by 32, 6 pixels in
    // from each side (22 to 972).
    panInfo->setGeometry(22, 650, 950, 20);
    panInfo->setFont(Look::Tahoma(12));
    panInfo->setStyleSheet(QStringLiteral("color: white;"));
    // This is the starting text; each button's hint then writes over it.
    panInfo->setText(QStringLiteral("Pronto per archiviare una nuova scheda..."));
}

void TfrmVini::buildCommandBar()
{
    // Icons are 37 by 39 and all share one height. Buttons within a group are 40 apart, leaving 3
    // pixels between neighbours.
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
    // Preview and print are wide buttons of 148 by 32. They sit 3 pixels lower so that their
    // middle, 28 + 16 = 44, lines up with the icons' middle, 25 + 19.5.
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
    // The position box fills the gap between Back, which ends at 610 + 37 = 647, and Forward,
    // which starts at 702: it runs from 649 to 699.
    lblPosizione = addLabel("lblPosizione", true);
    lblPosizione->setGeometry(649, iconY, 50, 39);
    lblPosizione->setAlignment(Qt::AlignCenter);
    lblPosizione->setFont(Verdana(12, true));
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
}

void TfrmVini::buildPhotoArea()
{
    // The placeholder picture is rendered here at the photo's size and kept hidden, in the same
    // place as the photo.
    imgBianco = new PictureBox(QStringLiteral("imgBianco"), panel_);
    imgBianco->setGeometry(QRect(QPoint(38, 103), kPhotoSize));
    imgBianco->setImage(RenderPicture(QStringLiteral(":/editor/segnaposto.svg"), kPhotoSize));
    imgBianco->hide();
    imgFoto = new CardPhoto(QStringLiteral("imgFoto"), panel_);
    imgFoto->setGeometry(QRect(QPoint(38, 103), kPhotoSize));
    imgFoto->setAttribute(Qt::WA_NoMousePropagation);
    connect(imgFoto, &CardPhoto::hovered, this, &TfrmVini::clearHint);
    // The window starts with the placeholder photo, as for a new card.
    imgFoto->setImage(placeholder());

    btnCaricaFoto = addButton("btnCaricaFoto", QStringLiteral(":/editor/caricafoto.svg"), QStringLiteral("Carica foto"),
                              QStringLiteral("Carica una foto."), QRect(38, 534, 157, 40));
    btnSalvaFoto = addButton("btnSalvaFoto", QStringLiteral(":/editor/salvafoto.svg"), QStringLiteral("Salva foto"),
                             QStringLiteral("Salva la foto su disco."), QRect(212, 534, 42, 40));
    btnWebcam = addButton("btnWebcam", QStringLiteral(":/editor/webcam.svg"), QStringLiteral("WebCam"),
                          QStringLiteral("Scatta la foto con la tua WebCam."), QRect(258, 534, 42, 40));
    btnZoomFoto = addButton("btnZoomFoto", QStringLiteral(":/editor/zoom.svg"), QStringLiteral("Zoom foto"),
                            QStringLiteral("Visualizza la foto nelle sue dimensioni reali."), QRect(304, 534, 42, 40));
    // Reading the label: in the photo's lower right corner, where photo viewers offer it.
    btnLeggiEtichetta = addButton(
        "btnLeggiEtichetta", QStringLiteral(":/editor/leggietichetta.svg"), QStringLiteral("Leggi etichetta"),
        QStringLiteral("Legge l'etichetta nella foto e propone i dati della scheda."), QRect(299, 466, 40, 40));
    // Created after imgFoto, these buttons lie on top of the photo. The label command ends at 339
    // and 506, inside the photo's 345 and 512. It stays disabled until the card shows a photo of
    // its own.
    btnLeggiEtichetta->setEnabled(false);
    // The cellar: in the photo's lower left corner, facing the label command; the count on
    // top of the photo, only when the card has bottles.
    btnCantina = addButton("btnCantina", QStringLiteral(":/cellar/cantina.svg"), QStringLiteral("Cantina"),
                           QStringLiteral("Bottiglie in cantina, posizioni, periodo di consumo e movimenti del vino."),
                           QRect(45, 466, 40, 40));
    // It sits beside the cellar command, 4 pixels apart (45 + 40 = 85, then 89).
    btnRiepilogoCantina = addButton(
        "btnRiepilogoCantina", QStringLiteral(":/cellar/riepilogo.svg"), QStringLiteral("Riepilogo cantina"),
        QStringLiteral("Tutti i vini in cantina, con i totali e quelli da bere ora."), QRect(89, 466, 40, 40));
    // Hidden at start; it is a translucent badge over the photo's top left corner.
    lblBottiglie = addLabel("lblBottiglie", false);
    lblBottiglie->setGeometry(45, 110, 180, 24);
    lblBottiglie->setAlignment(Qt::AlignCenter);
    lblBottiglie->setFont(Verdana(9, true));
    lblBottiglie->setStyleSheet(
        QStringLiteral("color: white; background: rgba(123, 17, 40, 210); border-radius: 4px;"));
}

void TfrmVini::buildFields()
{
    const QFont fieldFont = Verdana(12, true);
    const QFont labelFont = Verdana(9);
    // These are the addresses of the named members in stored order, so the loop can set each one.
    // This list, kFields and fieldAt must agree index by index.
    QLineEdit** named[TextFieldCount]
        = { &txtNome,        &txtProduttore,  &txtDesignazione,   &txtNazione,     &txtRegione,  &txtZona,
            &txtCantina,     &txtAnnata,      &txtInvecchiamento, &txtMaturazione, &txtColore,   &txtProfumo,
            &txtGusto,       &txtRetrogusto,  &txtGrado,          &txtAcidita,     &txtSapidita, &txtAccostamenti,
            &txtAstringenza, &txtTemperatura, &txtFornitore,      &txtTel,         &txtPrezzo,   &txtConservazione,
            &txtConsumo,     &txtNote };
    // The fields in stored order, which is also the order the Enter chain walks.
    QList<QWidget*> chain;
    for (int i = 0; i < TextFieldCount; ++i) {
        const FieldPlace& place = kFields[i];
        const FieldInfo& info = fieldInfo(fieldAt(i));
        const QString caption = FieldCaption(fieldAt(i));
        auto* edit = new QLineEdit(panel_);
        // The object name is "txt" plus the table's name, so it matches the member assigned below
        // only while the table and `named` agree.
        edit->setObjectName(QStringLiteral("txt") + QLatin1String(info.name));
        edit->setGeometry(place.x, place.y, place.width, kFieldHeight);
        // The table's width limits how many characters can be typed into the field.
        edit->setMaxLength(info.width);
        edit->setFont(fieldFont);
        edit->setAttribute(Qt::WA_NoMousePropagation);
        ApplyFieldHighlight(edit);
        // The array entry and the named member point to the same edit, whose parent is panel_.
        fields[static_cast<size_t>(i)] = edit;
        *named[i] = edit;
        chain.append(edit);
        if (fieldAt(i) == Field::Note) {
            edit->setAccessibleName(caption); // its label is a picture bearing these words
            continue;
        }
        auto* label = new QLabel(caption, panel_);
        label->setObjectName(QStringLiteral("lbl") + QLatin1String(info.name));
        label->setFont(labelFont);
        // The label sits directly above its field. For Nome, at (364, 164), the label covers y 146
        // to 164 and x 364 to 666.
        label->setGeometry(place.x, place.y - kLabelHeight, place.width + 6, kLabelHeight);
        label->setAttribute(Qt::WA_NoMousePropagation);
        LabelField(label, edit);
    }
    txtPrezzo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The note's picture caption fills the space left of the note field, from x 30 to 82, at the
    // note's height.
    auto* noteCaption = new PictureBox(QStringLiteral("icoNote"), panel_);
    noteCaption->setGeometry(30, 596, 52, kFieldHeight);
    noteCaption->setImage(RenderPicture(QStringLiteral(":/editor/note.svg"), noteCaption->size()));
    noteCaption->setAttribute(Qt::WA_NoMousePropagation);

    // The price filter goes in after the Enter chain, so it sees each key first.
    InstallEnterChain(chain);
    // Its Enter goes to Conservazione, the field after Prezzo in stored order.
    txtPrezzo->installEventFilter(new PriceKeyFilter(txtPrezzo, txtConservazione));

    btnFocus = new QPushButton(panel_);
    btnFocus->setObjectName(QStringLiteral("btnFocus"));
    // Zero-sized rather than hidden: a hidden widget cannot take the focus.
    btnFocus->setGeometry(0, 0, 0, 0);
    // NoFocus keeps Tab and mouse clicks from moving the focus here; lower() puts the button
    // beneath its siblings.
    btnFocus->setFocusPolicy(Qt::NoFocus);
    btnFocus->lower();
    // A click writes the name back through TrimBlanks, the same function Save uses to decide
    // whether the name is empty.
    connect(btnFocus, &QPushButton::clicked, this, [this] { txtNome->setText(TrimBlanks(txtNome->text())); });
}
