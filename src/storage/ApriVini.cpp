/*
 * Shows the catalogue files of the program folder in a list and runs the command chosen on the
 * selected one. Every button first refuses an empty list, then a missing selection, each with its
 * own message. Opening only records ToCard in leaving_ and closes. closeEvent reads leaving_ and
 * emits handOver or leaveToStart. A show by the program resets leaving_ to ToStart and reloads the
 * list. Delete removes the file and its companions, then reloads. Import runs a CSV preview on the
 * catalogue's path. Cellar hands path and name to the openCellar callback.
 */
#include "storage/ApriVini.h"

#include "base/Log.h"
#include "help/Guida.h"
#include "storage/CatalogueFiles.h"
#include "storage/ImportaCsv.h"
#include "storage/WineRecord.h"
#include "ui/AppContext.h"
#include "ui/SvgPicture.h"
#include "ui/Widgets.h"

#include <QCloseEvent>
#include <QLabel>
#include <QListWidget>

const QString TfrmApriVini::EmptyListMessage = QStringLiteral("Attenzione: l'elenco non contiene nessun Enovarex.");
const QString TfrmApriVini::SelectToOpenMessage
    = QStringLiteral("Attenzione: selezionare il Enovarex dall'elenco prima di premere il pulsante Apri archivio.");
const QString TfrmApriVini::SelectToDeleteMessage = QStringLiteral(
    "Attenzione: selezionare dall'elenco il Enovarex da eliminare prima di premere il pulsante del cestino.");
const QString TfrmApriVini::ConfirmDeleteMessage
    = QStringLiteral("Si sta per eliminare il Enovarex selezionato. Si ricorda che il file eliminato non potrà "
                     "essere recuperato.\r\n\r\nSi conferma l'eliminazione dell'archivio?");
const QString TfrmApriVini::DeletedMessage = QStringLiteral("Il Enovarex è stato eliminato con successo.");
const QString TfrmApriVini::SelectToImportMessage
    = QStringLiteral("Attenzione: selezionare dall'elenco il catalogo in cui importare le schede prima di premere il "
                     "pulsante Importa.");
const QString TfrmApriVini::SelectForCellarMessage
    = QStringLiteral("Attenzione: selezionare dall'elenco il catalogo di cui vedere la cantina prima di premere il "
                     "pulsante Cantina.");
const QString TfrmApriVini::NotDeletedMessage
    = QStringLiteral("Attenzione: non è stato possibile eliminare il catalogo selezionato.\r\n\r\n");

// All widgets sit at fixed positions on a centred 995 by 692 panel that owns them.
TfrmApriVini::TfrmApriVini(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , context_(context)
{
    setObjectName(QStringLiteral("frmApriVini"));
    setWindowTitle(QStringLiteral(" Enovarex 3.0 - Apertura Enovarex"));
    ApplyItalianFormats();
    QWidget* panel = MakeCentredPanel(this, QSize(995, 692), Look::PageBlue, Qt::white);

    icoIstruzioni
        = new SvgPicture(QStringLiteral("icoIstruzioni"), QStringLiteral(":/storage/istruzioni_apri.svg"), panel);
    icoIstruzioni->setGeometry(97, 20, 800, 170);

    btnElimina = new PictureButton(QStringLiteral("btnElimina"), QStringLiteral(":/storage/cestino.svg"),
                                   QStringLiteral("Elimina"), QStringLiteral("Elimina il catalogo selezionato"), panel);
    btnElimina->setGeometry(197, 196, 48, 48);
    // Beside the bin: the other command on the selected catalogue itself.
    btnImporta = new PictureButton(QStringLiteral("btnImporta"), QStringLiteral(":/storage/importa.svg"),
                                   QStringLiteral("Importa schede"),
                                   QStringLiteral("Importa nel catalogo selezionato le schede di un file CSV"), panel);
    btnImporta->setGeometry(253, 196, 48, 48);
    btnCantina = new PictureButton(QStringLiteral("btnCantina"), QStringLiteral(":/cellar/riepilogo.svg"),
                                   QStringLiteral("Cantina"),
                                   QStringLiteral("Riepilogo della cantina del catalogo selezionato"), panel);
    btnCantina->setGeometry(309, 196, 48, 48);

    lstFiles = new QListWidget(panel);
    lstFiles->setObjectName(QStringLiteral("lstFiles"));
    lstFiles->setAccessibleName(QStringLiteral("Elenco dei cataloghi vini"));
    // With single selection at most one row is selected, so selectedEntry's first item is the
    // selection.
    lstFiles->setSelectionMode(QAbstractItemView::SingleSelection);
    lstFiles->setGeometry(197, 250, 600, 290);
    lstFiles->setStyleSheet(
        QStringLiteral("QListWidget { background: white; border: 1px solid %1; }").arg(Look::PageBlue.name()));

    lblCreati = new QLabel(panel);
    lblCreati->setObjectName(QStringLiteral("lblCreati"));
    lblCreati->setGeometry(197, 546, 600, 26);
    lblCreati->setFont(Verdana(11, true));
    lblCreati->setStyleSheet(QStringLiteral("color: #008000;"));

    btnApri = new PictureButton(QStringLiteral("btnApri"), QStringLiteral(":/storage/btn_apri.svg"),
                                QStringLiteral("Apri archivio"), QStringLiteral("Apri il catalogo selezionato"), panel);
    btnApri->setGeometry(197, 590, 290, 62);
    btnAnnulla = new PictureButton(QStringLiteral("btnAnnulla"), QStringLiteral(":/storage/btn_annulla.svg"),
                                   QStringLiteral("Annulla"), QStringLiteral("Torna alla finestra di avvio"), panel);
    btnAnnulla->setGeometry(507, 590, 290, 62);
    imgGuida = new PictureButton(QStringLiteral("imgGuida"), QStringLiteral(":/startup/guida.svg"),
                                 QStringLiteral("Guida"), QStringLiteral("Guida all'utilizzo del software"), panel);
    imgGuida->setGeometry(935, 12, 48, 48);

    connect(btnApri, &QAbstractButton::clicked, this, &TfrmApriVini::btnApriClick);
    connect(btnElimina, &QAbstractButton::clicked, this, &TfrmApriVini::btnEliminaClick);
    connect(btnImporta, &QAbstractButton::clicked, this, &TfrmApriVini::btnImportaClick);
    connect(btnCantina, &QAbstractButton::clicked, this, &TfrmApriVini::btnCantinaClick);
    // Annulla leaves leaving_ untouched; after a show it is ToStart, so closing emits
    // leaveToStart.
    connect(btnAnnulla, &QAbstractButton::clicked, this, &QWidget::close);
    connect(imgGuida, &QAbstractButton::clicked, this, [this] { OpenHelp(context_, this, HelpTopic::Workspace); });
}

// Every call starts from an empty list, so a deleted catalogue disappears and any selection is
// dropped.
void TfrmApriVini::RebuildList()
{
    lstFiles->clear();
    // A folder that cannot be listed shows an empty list, as it always did; why goes to the log.
    const Result<QStringList> listed = CatalogueFiles::List(context_.programFolder());
    LogFailure("elenco degli archivi", listed.status());
    // A failed listing gives no names, so the label then counts 0.
    const QStringList names = listed.valueOr({});
    // The entries keep their own font whatever the style says.
    const QFont entryFont = Look::Courier(14);
    for (const QString& name : names) {
        auto* item = new QListWidgetItem(name, lstFiles);
        item->setFont(entryFont);
        item->setForeground(Qt::black);
    }
    lstFiles->clearSelection();
    // Through the view, so the list does not make its first row current (and framed, as if
    // selected) when it takes the focus: nothing looks selected until the user selects.
    lstFiles->QAbstractItemView::setCurrentIndex(QModelIndex());
    // Three files give "Sono stati creati 3 cataloghi vini."
    lblCreati->setText(QStringLiteral("Sono stati creati ") + QString::number(lstFiles->count())
                       + QStringLiteral(" cataloghi vini."));
}

// The trimmed text of the selected row, or the empty text when none is selected; callers treat
// empty as no selection.
QString TfrmApriVini::selectedEntry() const
{
    const QList<QListWidgetItem*> selected = lstFiles->selectedItems();
    return selected.isEmpty() ? QString() : TrimBlanks(selected.first()->text());
}

// The empty-list check comes first so an empty list gets its own message, not the one asking for a
// selection.
void TfrmApriVini::btnApriClick()
{
    if (lstFiles->count() == 0) {
        context_.message(this, EmptyListMessage, MsgKind::Warning);
        return;
    }
    const QString entry = selectedEntry();
    if (entry.isEmpty()) {
        context_.message(this, SelectToOpenMessage, MsgKind::Warning);
        return;
    }
    // Set before close() so closeEvent hands the catalogue over instead of returning to the start.
    leaving_ = Leaving::ToCard;
    close();
}

void TfrmApriVini::btnEliminaClick()
{
    if (lstFiles->count() == 0) {
        context_.message(this, EmptyListMessage, MsgKind::Warning);
        return;
    }
    const QString entry = selectedEntry();
    if (entry.isEmpty()) {
        context_.message(this, SelectToDeleteMessage, MsgKind::Warning);
        return;
    }
    // Answering No leaves the file, the list and leaving_ as they were.
    if (context_.message(this, ConfirmDeleteMessage, MsgKind::Confirmation) == MsgAnswer::No)
        return;
    const Status removed = CatalogueFiles::Remove(CatalogueFiles::PathOf(context_.programFolder(), entry));
    if (removed)
        context_.message(this, DeletedMessage, MsgKind::Information);
    else
        context_.message(this, NotDeletedMessage + removed.error(), MsgKind::Warning);
    // Whether or not the removal worked, a later close leads to the start window and the list is
    // read afresh.
    leaving_ = Leaving::ToStart;
    RebuildList();
}

void TfrmApriVini::btnImportaClick()
{
    if (lstFiles->count() == 0) {
        context_.message(this, EmptyListMessage, MsgKind::Warning);
        return;
    }
    const QString entry = selectedEntry();
    if (entry.isEmpty()) {
        context_.message(this, SelectToImportMessage, MsgKind::Warning);
        return;
    }
    const QString csv
        = context_.openFileName(this, QStringLiteral("Selezionare il file CSV da importare:"), QString(),
                                QStringLiteral("File CSV (*.csv);;File di testo (*.txt);;Tutti i file (*)"));
    // An empty name, as when the dialog is dismissed, ends the command with nothing imported.
    if (csv.isEmpty())
        return;
    // The preview gets the CSV path and the catalogue's full path; the import itself is left to
    // it.
    TfrmImportaCsv preview(context_, this, csv, CatalogueFiles::PathOf(context_.programFolder(), entry));
    preview.run();
}

void TfrmApriVini::btnCantinaClick()
{
    if (lstFiles->count() == 0) {
        context_.message(this, EmptyListMessage, MsgKind::Warning);
        return;
    }
    const QString entry = selectedEntry();
    if (entry.isEmpty()) {
        context_.message(this, SelectForCellarMessage, MsgKind::Warning);
        return;
    }
    // The name drops the last four characters, so "Rossi.vin" gives "Rossi". When openCellar is
    // not set, or the name is shorter than four characters, nothing happens.
    if (openCellar && entry.size() >= 4)
        openCellar(CatalogueFiles::PathOf(context_.programFolder(), entry), entry.left(entry.size() - 4));
}

void TfrmApriVini::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous shows come from the window system, such as restoring a minimised window; they
    // keep the list, the selection and leaving_ as they are.
    if (event->spontaneous())
        return;
    leaving_ = Leaving::ToStart;
    RebuildList();
}

void TfrmApriVini::closeEvent(QCloseEvent* event)
{
    // The close is always accepted; only the signal emitted depends on leaving_.
    event->accept();
    if (leaving_ == Leaving::ToCard) {
        const QString entry = selectedEntry();
        // An entry shorter than four characters, or one whose selection was lost, falls back to
        // the start window.
        if (entry.size() >= 4) {
            Q_EMIT handOver(CatalogueFiles::PathOf(context_.programFolder(), entry), entry.left(entry.size() - 4));
            return;
        }
        Q_EMIT leaveToStart();
    } else if (leaving_ == Leaving::ToStart) {
        Q_EMIT leaveToStart();
    }
}
