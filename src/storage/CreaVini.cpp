/*
 * A window that asks for the name of a new catalogue and creates it as an empty file in the
 * program folder. Its event filter drops some characters as they are typed into the name field.
 * When Applica is clicked, the name is trimmed, checked for being empty, a plain file name and
 * free, then created with CatalogueFiles::CreateEmpty. Every way of closing, whether success,
 * Annulla or the window's own close, passes through closeEvent, which emits leaveToStart.
 */
#include "storage/CreaVini.h"

#include "help/Guida.h"
#include "storage/CatalogueFiles.h"
#include "storage/CatalogueStore.h"
#include "storage/WineRecord.h"
#include "ui/AppContext.h"
#include "ui/SvgPicture.h"
#include "ui/Widgets.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>

const QString TfrmCreaVini::EmptyNameMessage
    = QStringLiteral("Attenzione: per creare l'archivio è necessario indicare il nome del nuovo Enovarex.");
const QString TfrmCreaVini::NameInUseMessage
    = QStringLiteral("Attenzione: il nome del Enovarex indicato è già stato utilizzato in precedenza.\r\n\r\n"
                     "Inserire un nome diverso oppure, se si desidera aprire un Enovarex già creato, premere il "
                     "pulsante Apri catalogo esistente.");
const QString TfrmCreaVini::CreatedMessage
    = QStringLiteral("Il file di archivio relativo al nuovo Enovarex è stato creato con successo.\r\n\r\n"
                     "E' ora possibile visualizzarlo nell'elenco dei cataloghi vini esistenti.");
// Shown when IsPlainName refuses a name, which can happen only through pasting, since typed
// slashes and backslashes are already dropped.
const QString TfrmCreaVini::InvalidNameMessage
    = QStringLiteral("Attenzione: il nome del Enovarex indicato non è valido.\r\n\r\n"
                     "Il nome non può contenere separatori di cartella né essere \".\" oppure \"..\".");

TfrmCreaVini::TfrmCreaVini(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , context_(context)
{
    setObjectName(QStringLiteral("frmCreaVini"));
    setWindowTitle(QStringLiteral(" Enovarex 3.0 - Creazione Enovarex"));
    ApplyItalianFormats();
    QWidget* panel = MakeCentredPanel(this, QSize(995, 692), Look::PageBlue, Qt::white);

    icoIstruzioni
        = new SvgPicture(QStringLiteral("icoIstruzioni"), QStringLiteral(":/storage/istruzioni_crea.svg"), panel);
    icoIstruzioni->setGeometry(97, 60, 800, 250);

    txtFile = new QLineEdit(panel);
    txtFile->setObjectName(QStringLiteral("txtFile"));
    txtFile->setAccessibleName(QStringLiteral("Nome del nuovo catalogo"));
    txtFile->setMaxLength(250);
    txtFile->setFont(Verdana(16, true));
    txtFile->setGeometry(197, 340, 600, 42);
    ApplyFieldHighlight(txtFile);
    // Installed on the field so that eventFilter sees its key presses and input method events
    // before the field handles them.
    txtFile->installEventFilter(this);

    btnApplica = new PictureButton(QStringLiteral("btnApplica"), QStringLiteral(":/storage/btn_applica.svg"),
                                   QStringLiteral("Applica e chiudi"), QStringLiteral("Crea il nuovo catalogo"), panel);
    btnApplica->setGeometry(197, 420, 290, 62);
    btnAnnulla = new PictureButton(QStringLiteral("btnAnnulla"), QStringLiteral(":/storage/btn_annulla.svg"),
                                   QStringLiteral("Annulla"), QStringLiteral("Torna alla finestra di avvio"), panel);
    btnAnnulla->setGeometry(507, 420, 290, 62);
    imgGuida = new PictureButton(QStringLiteral("imgGuida"), QStringLiteral(":/startup/guida.svg"),
                                 QStringLiteral("Guida"), QStringLiteral("Guida all'utilizzo del software"), panel);
    imgGuida->setGeometry(935, 12, 48, 48);

    connect(btnApplica, &QAbstractButton::clicked, this, &TfrmCreaVini::btnApplicaClick);
    // Annulla only closes the window; closeEvent then emits leaveToStart, as every other close
    // does.
    connect(btnAnnulla, &QAbstractButton::clicked, this, &QWidget::close);
    connect(imgGuida, &QAbstractButton::clicked, this, [this] { OpenHelp(context_, this, HelpTopic::Workspace); });
}

bool TfrmCreaVini::IsFilteredCharacter(QChar c)
{
    // Slash and backslash are in this set, but pasted text bypasses the filter, so btnApplicaClick
    // still has to check the name.
    static const QString filtered = QStringLiteral("\"*/:<>?\\\u00B0\u00C7\u00D1\u00E7\u00F1");
    return filtered.contains(c);
}

bool TfrmCreaVini::eventFilter(QObject* watched, QEvent* event)
{
    // Typed text arrives as key presses, or, composed with dead keys or an input method, as
    // the commit of an input method event: both are filtered. Pasted text is not.
    const auto kept = [](const QString& typed) {
        QString out;
        for (QChar c : typed) {
            if (!IsFilteredCharacter(c))
                out.append(c);
        }
        return out;
    };
    if (watched == txtFile && event->type() == QEvent::KeyPress) {
        const QString typed = static_cast<QKeyEvent*>(event)->text();
        const QString allowed = kept(typed);
        // kept only removes characters, so an equal size means nothing was dropped and the event
        // goes on unchanged. Typing "?" gives an empty result: the event is swallowed and nothing
        // is inserted. A multi-character text such as "a:" inserts just "a".
        if (allowed.size() != typed.size()) {
            if (!allowed.isEmpty())
                txtFile->insert(allowed);
            return true;
        }
    }
    if (watched == txtFile && event->type() == QEvent::InputMethod) {
        auto* input = static_cast<QInputMethodEvent*>(event);
        const QString allowed = kept(input->commitString());
        if (allowed.size() != input->commitString().size()) {
            // The preedit text and attributes are kept, so a composition in progress still shows;
            // only the commit string loses the dropped characters. The rebuilt event passes
            // through this filter again, and since it now has nothing to drop, it reaches the
            // field.
            QInputMethodEvent filtered(input->preeditString(), input->attributes());
            filtered.setCommitString(allowed, input->replacementStart(), input->replacementLength());
            QCoreApplication::sendEvent(txtFile, &filtered);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmCreaVini::btnApplicaClick()
{
    // Every check and the file name itself use the trimmed name, not the raw field text.
    const QString name = TrimBlanks(txtFile->text());
    if (name.isEmpty()) {
        context_.message(this, EmptyNameMessage, MsgKind::Warning);
        txtFile->setFocus();
        return;
    }
    // Pasted text is not filtered, so a name could still point outside the folder.
    if (!CatalogueFiles::IsPlainName(name)) {
        context_.message(this, InvalidNameMessage, MsgKind::Warning);
        txtFile->setFocus();
        return;
    }
    // The path is the program folder, then the name, then ".vin".
    const QString path = CatalogueStore::CatalogueFile(context_.programFolder(), name);
    // This check exists only to show the friendly message. CreateEmpty never replaces a file, so
    // one that appears after this check makes creation fail instead of being overwritten.
    if (QFileInfo::exists(path)) {
        context_.message(this, NameInUseMessage, MsgKind::Warning);
        return;
    }
    const Status created = CatalogueFiles::CreateEmpty(path);
    if (!created) {
        context_.message(this,
                         QStringLiteral("Impossibile creare il file \"") + path + QStringLiteral("\".\r\n\r\n")
                             + created.error(),
                         MsgKind::Error);
        return;
    }
    context_.message(this, CreatedMessage, MsgKind::Information);
    // Closing runs closeEvent, which leads back to the start window.
    close();
}

void TfrmCreaVini::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A show that comes from the window system, such as restoring a minimized window, keeps the
    // typed text; only a show made by the program clears the field.
    if (event->spontaneous())
        return;
    txtFile->clear();
    txtFile->setFocus();
}

void TfrmCreaVini::closeEvent(QCloseEvent* event)
{
    // The close is always accepted, so leaveToStart is emitted on every close.
    event->accept();
    Q_EMIT leaveToStart();
}
