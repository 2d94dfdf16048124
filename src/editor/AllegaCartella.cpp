/*
 * Builds and drives the attachment dialog of the card window: three slots, each with a read-only
 * file name, an eraser, a browse button, an open button and a description field. The constructor
 * fills the slots from the card through CardSheet. Browsing copies the picked file into the
 * attachments folder and only then writes its bare name in the slot, and Open launches the file
 * that name designates. Each slot's Open button follows its name field through txtFileChange.
 * Apply writes all six trimmed texts back to the card only when the card window is the caller;
 * Cancel leaves the card as it was.
 */
#include "editor/AllegaCartella.h"

#include "base/FileIo.h"
#include "editor/Attachments.h"
#include "editor/CardSheet.h"
#include "storage/WineRecord.h"
#include "ui/AppContext.h"
#include "ui/FailureCause.h"
#include "ui/Widgets.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace
{

const QString kBrowseTitle = QStringLiteral("Selezionare il file da allegare:");
// "*.*" would hide files without an extension on this platform.
const QString kBrowseFilter = QStringLiteral("Tutti i file (*)");
const QString kOverwriteQuestion
    = QStringLiteral("Attenzione: nella cartella dei documenti allegati \u00e8 presente un file con lo stesso nome."
                     "\r\n\r\nSi vuole sovrascrivere il file esistente?");

QString CopyFailedMessage(const QString& name, const QString& cause)
{
    return QStringLiteral("Attenzione: il sistema non permette di copiare il file \"") + name
        + QStringLiteral("\" nella cartella dei documenti allegati.\n\r\n\r") + cause;
}

QString SlotName(const char* prefix, int slot)
{
    // Slot 0 gives the prefix plus "01" and slot 2 gives "03"; the fixed "0" yields two digits
    // only while slot + 1 stays below 10.
    return QString::fromLatin1(prefix) + QStringLiteral("0%1").arg(slot + 1);
}

// The stored fields of a slot's file name and description.
Field FileField(int slot)
{
    // Relies on File01 to File03 being consecutive in the field order, so slot 2 maps to the
    // second field after File01; DescField relies on the same for Desc01.
    return fieldAt(int(Field::File01) + slot);
}
Field DescField(int slot)
{
    return fieldAt(int(Field::Desc01) + slot);
}

} // namespace

TfrmAllegaCartella::TfrmAllegaCartella(AppContext& context, CardSheet& sheet)
    : FixedDialog(sheet.dialogOwner())
    , context_(context)
    , sheet_(sheet)
{
    setObjectName(QStringLiteral("frmAllegaCartella"));
    setWindowTitle(QStringLiteral(" Allega file"));
    setFixedSize(634, 534);

    auto* background = new GradientWidget(QStringLiteral("background"), QColor(0xFFEBE9E9), Qt::white, this);
    // setFixedSize ran first, so rect() is already the full 634 by 534 area that the background
    // must cover.
    background->setGeometry(rect());
    auto* area = new GradientWidget(QStringLiteral("shpArea"), Qt::white, Qt::white, background);
    area->setGeometry(8, 8, 618, 518);

    // Instruction banner: paper clip and three lines of text.
    auto* banner = new QWidget(area);
    banner->setObjectName(QStringLiteral("imgBanner"));
    banner->setGeometry(37, 8, 543, 49);
    auto* clip = new QLabel(banner);
    clip->setObjectName(QStringLiteral("icoGraffetta"));
    clip->setPixmap(QPixmap::fromImage(RenderPicture(QStringLiteral(":/media/graffetta.svg"), QSize(30, 45))));
    clip->setGeometry(4, 2, 30, 45);
    auto* instructions = new QLabel(banner);
    instructions->setObjectName(QStringLiteral("lblIstruzioni"));
    instructions->setGeometry(44, 0, 499, 49);
    instructions->setFont(VerdanaPixels(11));
    instructions->setText(
        QStringLiteral("Per scegliere un file fare clic sul pulsante Sfoglia..., poi su Applica e chiudi\n"
                       "e infine sul pulsante Salva della scheda per conservare le modifiche.\n"
                       "Per aprire un file allegato fare clic sul pulsante Apri."));

    QWidget* previous = nullptr;
    for (int slot = 0; slot < 3; ++slot) {
        auto* box = new GradientWidget(SlotName("shpSlot", slot), QColor(0xFFA8CAE5), Qt::white, area);
        // Boxes are 132 pixels apart and 124 high, which leaves an 8-pixel gap: slot 0 starts at y
        // 66 and slot 2 at 330, ending at 454, above the buttons at 470.
        box->setGeometry(16, 66 + slot * 132, 586, 124);

        auto* nameLabel = new QLabel(QStringLiteral("Nome %1\u00b0 file allegato:").arg(slot + 1), box);
        nameLabel->setObjectName(SlotName("lblNomeFile", slot));
        nameLabel->setFont(Verdana(12));
        nameLabel->setGeometry(16, 6, 338, 22);

        auto* name = new QLineEdit(box);
        name->setObjectName(SlotName("txtFile", slot));
        name->setGeometry(16, 28, 338, 28);
        // Outside the constructor, the name changes only through browsing or the eraser, so the
        // user cannot type a name that was never copied into the folder.
        name->setReadOnly(true);
        name->setFont(Verdana(12));
        name->setStyleSheet(QStringLiteral("QLineEdit { color: grey; }"));
        LabelField(nameLabel, name);
        txtFile[slot] = name;

        auto* eraser = new PictureButton(SlotName("imgCancella", slot), QStringLiteral(":/media/gomma.svg"),
                                         QStringLiteral("Cancella %1\u00b0 file allegato").arg(slot + 1),
                                         QStringLiteral("Toglie il file dalla scheda."), box);
        eraser->setGeometry(360, 31, 22, 22);
        imgCancella[slot] = eraser;

        auto* browse = new QPushButton(QStringLiteral("Sfoglia..."), box);
        browse->setObjectName(SlotName("btnSfoglia", slot));
        browse->setGeometry(390, 28, 92, 28);
        browse->setCursor(Qt::PointingHandCursor);
        // No button of this window is pressed by Enter in a field.
        browse->setAutoDefault(false);
        browse->setAccessibleName(QStringLiteral("Sfoglia %1\u00b0 file allegato").arg(slot + 1));
        btnSfoglia[slot] = browse;

        auto* open = new QPushButton(QStringLiteral("Apri"), box);
        open->setObjectName(SlotName("btnApri", slot));
        open->setGeometry(488, 28, 80, 28);
        open->setCursor(Qt::PointingHandCursor);
        open->setAutoDefault(false);
        // Open starts disabled; txtFileChange, called for every slot at the end of the
        // constructor, sets its actual state.
        open->setEnabled(false);
        open->setAccessibleName(QStringLiteral("Apri %1\u00b0 file allegato").arg(slot + 1));
        btnApri[slot] = open;

        auto* descLabel = new QLabel(QStringLiteral("Descrizione %1\u00b0 file allegato:").arg(slot + 1), box);
        descLabel->setObjectName(SlotName("lblDescFile", slot));
        descLabel->setFont(Verdana(12));
        descLabel->setGeometry(16, 60, 552, 22);

        auto* desc = new QLineEdit(box);
        desc->setObjectName(SlotName("txtDesc", slot));
        desc->setGeometry(16, 84, 552, 28);
        desc->setFont(Verdana(12, true));
        LabelField(descLabel, desc);
        txtDesc[slot] = desc;

        // textChanged also fires on setText and clear, so the eraser and browsing update Open with
        // no extra call.
        connect(name, &QLineEdit::textChanged, this, [this, slot] { txtFileChange(slot); });
        connect(eraser, &QAbstractButton::clicked, this, [this, slot] { imgCancellaClick(slot); });
        connect(browse, &QPushButton::clicked, this, [this, slot] { btnSfogliaClick(slot); });
        connect(open, &QPushButton::clicked, this, [this, slot] { btnApriClick(slot); });

        // Each slot adds name, browse, open and description to the tab chain; previous carries
        // over between iterations, so a slot's name follows the previous slot's description. The
        // eraser is not in this chain.
        for (QWidget* w : { static_cast<QWidget*>(name), static_cast<QWidget*>(browse), static_cast<QWidget*>(open),
                            static_cast<QWidget*>(desc) }) {
            if (previous)
                setTabOrder(previous, w);
            previous = w;
        }
    }

    btnAnnulla = new QPushButton(QStringLiteral("Annulla"), area);
    btnAnnulla->setObjectName(QStringLiteral("btnAnnulla"));
    btnAnnulla->setGeometry(330, 470, 120, 32);
    btnApplica = new QPushButton(QStringLiteral("Applica e chiudi"), area);
    btnApplica->setObjectName(QStringLiteral("btnApplica"));
    btnApplica->setGeometry(458, 470, 144, 32);
    for (QPushButton* b : { btnAnnulla, btnApplica }) {
        b->setCursor(Qt::PointingHandCursor);
        b->setAutoDefault(false);
        b->setFont(VerdanaPixels(12));
    }
    // After the loop, previous is slot 2's description, so Tab goes from it to Apply and then to
    // Cancel.
    setTabOrder(previous, btnApplica);
    setTabOrder(btnApplica, btnAnnulla);
    connect(btnApplica, &QPushButton::clicked, this, &TfrmAllegaCartella::btnApplicaClick);
    connect(btnAnnulla, &QPushButton::clicked, this, &TfrmAllegaCartella::btnAnnullaClick);


    for (int slot = 0; slot < 3; ++slot) {
        // Texts are trimmed on the way in, as they are on the way out in btnApplicaClick.
        txtFile[slot]->setText(TrimBlanks(sheet.controlText(FileField(slot))));
        txtDesc[slot]->setText(TrimBlanks(sheet.controlText(DescField(slot))));
        // setText on a field that is already empty emits no textChanged, so the call is made
        // directly to set Open's state.
        txtFileChange(slot); // also when the text was already empty
    }
}

bool TfrmAllegaCartella::delivers() const
{
    // The caller defaults to Other; OpenCardDialog sets CardWindow.
    return caller() == DialogCaller::CardWindow;
}

void TfrmAllegaCartella::txtFileChange(int slot)
{
    // A name of blanks only counts as empty, so Open stays disabled for it.
    btnApri[slot]->setEnabled(!TrimBlanks(txtFile[slot]->text()).isEmpty());
}

void TfrmAllegaCartella::imgCancellaClick(int slot)
{
    // Only the slot is emptied: the file stays in the attachments folder, and the card changes
    // only on Apply.
    txtFile[slot]->clear();
}

void TfrmAllegaCartella::btnSfogliaClick(int slot)
{
    // An empty result means the user cancelled the picker; the slot is left untouched.
    const QString chosen = context_.openFileName(this, kBrowseTitle, QString(), kBrowseFilter);
    if (chosen.isEmpty())
        return;
    // Only the file name is kept, and every attachment shares one folder, so two files with the
    // same name from different folders go to the same target.
    const QString name = QFileInfo(chosen).fileName();
    const QString& folder = context_.programFolder();
    const QString target = Attachments::PathFor(folder, name);
    // copied carries the first failure through the steps below, and each later step runs only
    // while it still holds success. The folder is created before the exists check and the copy.
    Status copied = Attachments::MakeFolder(folder);
    // PathFor is empty when SafeName rejects the name, for example ".." picked as a file.
    if (copied && target.isEmpty())
        copied = Failure { chosen + QStringLiteral(": nome di file non utilizzabile") };
    // Answering No keeps the existing file in the folder and points the slot at it without
    // copying.
    if (copied && QFileInfo::exists(target)
        && context_.message(this, kOverwriteQuestion, MsgKind::Confirmation) == MsgAnswer::No) {
        // The file already in the folder is the one the slot now names.
        txtFile[slot]->setText(name);
        return;
    }
    if (copied)
        copied = FileIo::CopyWholeFile(chosen, target);
    if (!copied) {
        // A slot naming a file that is not in the folder would be saved with the card.
        const QString file = target.isEmpty() ? chosen : target;
        context_.message(this, CopyFailedMessage(name, FailureCause(file, copied)), MsgKind::Error);
        return;
    }
    // Set last, only after a successful copy; its textChanged then enables Open.
    txtFile[slot]->setText(name);
}

void TfrmAllegaCartella::btnApriClick(int slot)
{
    // The name goes through PathFor, so a stored path cannot point outside the attachments folder;
    // a blank name yields an empty path, and nothing is opened.
    const QString path = Attachments::PathFor(context_.programFolder(), TrimBlanks(txtFile[slot]->text()));
    if (path.isEmpty())
        return;
    context_.shellOpen(QLatin1Char('"') + path + QLatin1Char('"'));
}

void TfrmAllegaCartella::btnApplicaClick()
{
    if (delivers()) {
        // All six fields are written even when unchanged, trimmed as when they were read.
        for (int slot = 0; slot < 3; ++slot) {
            sheet_.setControlText(FileField(slot), TrimBlanks(txtFile[slot]->text()));
            sheet_.setControlText(DescField(slot), TrimBlanks(txtDesc[slot]->text()));
        }
    }
    // The dialog closes as accepted in both cases; without a card-window caller, nothing reaches
    // the card.
    accept();
}

void TfrmAllegaCartella::btnAnnullaClick()
{
    // Edits to the slots are dropped, but files already copied by browsing stay in the folder.
    reject();
}
