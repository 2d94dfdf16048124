/*
 * Carries out the card window's own commands and defines the texts of its messages.
 * connectCommands ties each button to a slot, to a card dialog opened on this window, to help, to
 * closing, or to an entry of `commands` that the program fills in. Save checks the name and
 * producer, writes the record off the interface thread, moves the window to the saved position,
 * then stores the photo, and reports how far it got. Duplicate turns a stored card into a new one
 * that keeps its text. The photo commands load a picture into the card, copy it to a JPEG file, or
 * show it at full size.
 */
#include "base/FileIo.h"
#include "base/Log.h"
#include "editor/AllegaCartella.h"
#include "editor/CardDialog.h"
#include "editor/CardPhoto.h"
#include "editor/Slideshow_Vini.h"
#include "editor/Vini.h"
#include "editor/WebCam.h"
#include "editor/Zoom.h"
#include "help/Guida.h"
#include "storage/CatalogueCommand.h"
#include "storage/PictureFiles.h"
#include "ui/AppContext.h"
#include "ui/FailureCause.h"
#include "ui/FileChoices.h"
#include "ui/OffThread.h"
#include "ui/Widgets.h"

#include <QLineEdit>
#include <QPushButton>

// What the card window's commands do; moving between cards is in ViniNavigation.cpp.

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
const QString TfrmVini::ChangesSavedWithoutPhotoMessage
    = QStringLiteral("Attenzione: le modifiche apportate alla scheda corrente sono state salvate in archivio, ma il "
                     "sistema non permette di salvarne la foto.");
const QString TfrmVini::CardInsertedWithoutPhotoMessage
    = QStringLiteral("Attenzione: la scheda corrente è stata inserita in archivio, ma il sistema non permette di "
                     "salvarne la foto.");
const QString TfrmVini::PhotoKeptMessage
    = QStringLiteral("La foto resta visualizzata nella scheda: rimossa la causa del problema, premere nuovamente "
                     "Salva per archiviarla.");
const QString TfrmVini::PhotoCopyFailedMessage
    = QStringLiteral("Attenzione: il sistema non permette di salvare la foto.");

void TfrmVini::connectCommands()
{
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
    connect(cmdFile, &QAbstractButton::clicked, this, [this] { OpenCardDialog<TfrmAllegaCartella>(context_, *this); });
    connect(btnWebcam, &QAbstractButton::clicked, this, [this] { OpenCardDialog<TfrmWebCam>(context_, *this); });
    connect(cmdSlideshow, &QAbstractButton::clicked, this,
            [this] { OpenCardDialog<TfrmSlideshow_Vini>(context_, *this); });
    // The inner lambda reads `commands.*command` at each click, not when it is wired. An entry the
    // program assigns after the window is built still takes effect, and an entry that is still
    // empty makes the click do nothing.
    const auto wire = [this](PictureButton* button, std::function<void()> Commands::*command) {
        connect(button, &QAbstractButton::clicked, this, [this, command] {
            if (commands.*command)
                (commands.*command)();
        });
    };
    wire(cmdTrova, &Commands::find);
    wire(cmdEsporta, &Commands::exportCards);
    wire(cmdStampa, &Commands::print);
    wire(cmdAnteprima, &Commands::preview);
    wire(btnLeggiEtichetta, &Commands::readLabel);
    wire(btnCantina, &Commands::cellar);
    wire(btnRiepilogoCantina, &Commands::cellarOverview);
    connect(cmdGuida, &QAbstractButton::clicked, this, [this] { OpenHelp(context_, this, HelpTopic::Workspace); });
    // Leaving goes through close(), so closeEvent runs just as it does for any other way of
    // closing the window.
    connect(cmdEsci, &QAbstractButton::clicked, this, &QWidget::close);
}

void TfrmVini::accessFailed()
{
    context_.message(this, AccessErrorMessage, MsgKind::Error);
}

void TfrmVini::cmdNuovoClick()
{
    ClearCard();
}

void TfrmVini::cmdSalvaClick()
{
    btnFocus->setFocus();
    // Only blanks count as empty, so a name made of spaces is refused and the focus goes back to
    // the missing field. The name is checked before the producer: with both empty, only the name's
    // message shows.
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
    // Read before the write. It picks WriteCard or AppendCard, and it picks the messages below,
    // because setPosition will have made even a new card stored by then.
    const bool stored = state_.isStored();
    int saved = 0;
    Status written;
    // Off the interface thread: a wait for another copy's lock does not freeze the window.
    RunWithoutFreezing([&, path = cataloguePath(), shown = position(), card = CollectCard()] {
        // The init-captures copied the path, the position and the record on the interface thread,
        // so the write reads no widget. A stored card is overwritten at its shown position; a new
        // one is appended and takes the position AppendCard returns.
        written = OverCatalogue(path, CatalogueStore::Access::Write, [&](CatalogueStore& store) {
            if (stored) {
                store.WriteCard(shown, card);
                saved = shown;
            } else {
                saved = store.AppendCard(card);
            }
        });
    });
    // The store is closed by now, before any message; the message stands for the system's words.
    if (!written) {
        LogFailure("salvataggio di una scheda", written);
        accessFailed();
        return;
    }
    // Done before the photo, so that the card counts as stored even when the photo then fails. The
    // next Save takes the WriteCard branch at this position instead of appending the card a second
    // time.
    setPosition(saved);
    // The record is written. A photo that cannot be stored stays on screen, so that Save
    // can store it once the cause is gone; the card is never said saved without it.
    // Encoded and synced off the interface thread too: a large photo takes a while.
    Status photoSaved;
    // The photo is filed under the position just saved, so a new card's photo follows the position
    // AppendCard returned.
    RunWithoutFreezing([&, image = photo(), folder = context_.programFolder(), name = catalogueName()] {
        photoSaved = CatalogueStore::SavePhoto(image, folder, name, saved);
    });
    if (!photoSaved) {
        // PhotoPath gets the same folder, catalogue and position as SavePhoto, so the message
        // names the file that could not be written.
        const QString file = CatalogueStore::PhotoPath(context_.programFolder(), catalogueName(), saved);
        context_.message(this,
                         (stored ? ChangesSavedWithoutPhotoMessage : CardInsertedWithoutPhotoMessage)
                             + QStringLiteral("\n\r\n\r") + FailureCause(file, photoSaved) + QStringLiteral("\n\r\n\r")
                             + PhotoKeptMessage,
                         MsgKind::Warning);
        return;
    }
    context_.message(this, stored ? ChangesSavedMessage : CardInsertedMessage, MsgKind::Information);
}

void TfrmVini::cmdDuplicaClick()
{
    // A new card has no stored data to copy from, so the command is refused and nothing on screen
    // changes.
    if (!state_.isStored()) {
        context_.message(this, DuplicateNewCardMessage, MsgKind::Warning);
        return;
    }
    // The field texts stay. What belongs to the stored card is dropped: its attachments, position,
    // cellar count and photo. The next Save then appends a new card.
    state_.clearAttachments();
    clearPosition();
    RefreshCellarCount();
    setPhoto(placeholder());
    txtNome->setFocus();
    context_.message(this, DuplicateDoneMessage, MsgKind::Information);
}

void TfrmVini::btnCaricaFotoClick()
{
    const QString path
        = context_.openFileName(this, QStringLiteral("Selezionare un file di immagine in formato Jpeg o Bitmap."),
                                QString(), QStringLiteral("Immagine JPEG (*.jpg *.jpeg);;Immagine Bitmap (*.bmp)"));
    // An empty path means the dialog was cancelled; the photo on screen stays.
    if (path.isEmpty())
        return;
    const Result<QByteArray> bytes = FileIo::ReadWholeFile(path);
    // When the file cannot be read or decoded, the placeholder replaces whatever photo was shown.
    // No message appears, and updatePhotoCommands is not called.
    if (!bytes || !imgFoto->setEncoded(bytes.value())) {
        setPhoto(placeholder());
        return;
    }
    // The card now shows a photo of its own, which the label reading needs.
    updatePhotoCommands(true);
}

void TfrmVini::btnSalvaFotoClick()
{
    const QString path = ChooseJpegFile(context_, this);
    if (path.isEmpty())
        return;
    // The photo stays on screen either way: another place may still take it.
    if (const Status written = WriteJpegFile(photo(), path); !written)
        context_.message(this, PhotoCopyFailedMessage + QStringLiteral("\n\r\n\r") + FailureCause(path, written),
                         MsgKind::Error);
}

void TfrmVini::btnZoomFotoClick()
{
    // The dialog lives on the stack and gets the window as a CardSheet; it is destroyed as soon as
    // execDialog returns.
    TfrmZoom zoom(context_, *this);
    context_.execDialog(zoom);
}
