/*
 * Reads a label from a card's photo behind a modal waiting window, then applies the fields the
 * user picks. ReadLabelIntoCard fills in the year, creates the job and the window, starts the job
 * and runs the window until the job's finished signal accepts it. A failed reading is reported
 * unless it was cancelled. A successful reading offers its proposals beside the card's current
 * texts through TfrmLeggiEtichetta::Ask, and each chosen field is written back to the sheet.
 */
#include "label/LabelCommand.h"

#include "base/Look.h"
#include "editor/CardSheet.h"
#include "label/LeggiEtichetta.h"
#include "ui/AppContext.h"
#include "ui/Widgets.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

TfrmLetturaEtichetta::TfrmLetturaEtichetta(QWidget* parent, LabelReadJob& job)
    : FixedDialog(parent)
    , job_(job)
{
    setObjectName(QStringLiteral("frmLetturaEtichetta"));
    setWindowTitle(QStringLiteral(" Leggi etichetta"));
    setFixedSize(420, 150);
    setCentre(Centre::OnOwner);
    // The card window waits; this window alone answers, with Annulla.
    auto* background = new GradientWidget(QStringLiteral("background"), Look::PageBlue, Qt::white, this);
    background->setGeometry(rect());
    auto* text = new QLabel(QStringLiteral("Lettura dell'etichetta in corso. Attendere..."), this);
    text->setObjectName(QStringLiteral("lblAttendere"));
    text->setFont(Verdana(11, true));
    text->setGeometry(20, 18, 380, 26);
    auto* progress = new QProgressBar(this);
    progress->setObjectName(QStringLiteral("prgLettura"));
    progress->setAccessibleName(QStringLiteral("Lettura in corso"));
    progress->setRange(0, 0); // how long it takes is not known beforehand
    progress->setTextVisible(false);
    progress->setGeometry(20, 56, 380, 20);
    btnAnnulla = new QPushButton(QStringLiteral("Annulla"), this);
    btnAnnulla->setObjectName(QStringLiteral("btnAnnulla"));
    btnAnnulla->setFont(VerdanaPixels(12));
    btnAnnulla->setCursor(Qt::PointingHandCursor);
    btnAnnulla->setGeometry(280, 100, 120, 32);
    connect(btnAnnulla, &QPushButton::clicked, this, &TfrmLetturaEtichetta::btnAnnullaClick);
    // This is connected in the constructor, before ReadLabelIntoCard starts the job, so the window
    // cannot miss the finish.
    connect(&job_, &LabelReadJob::finished, this, &QDialog::accept);
}

void TfrmLetturaEtichetta::btnAnnullaClick()
{
    // The reading stops at its next step and then closes this window.
    btnAnnulla->setEnabled(false);
    job_.cancel();
}

void ReadLabelIntoCard(AppContext& context, CardSheet& sheet, const LabelReadOptions& options)
{
    QWidget* owner = sheet.dialogOwner();
    LabelReadOptions withYear = options;
    // A year of zero means none was given and is replaced by today's year; any other year is kept.
    if (withYear.currentYear == 0)
        withYear.currentYear = context.today().year();
    LabelReadJob job(withYear);
    TfrmLetturaEtichetta waiting(owner, job);
    // If the job cannot start, the function returns silently before the wait cursor is set, so
    // there is nothing to restore.
    if (!job.start(sheet.photo()))
        return;
    owner->setCursor(Qt::WaitCursor);
    context.execDialog(waiting);
    owner->unsetCursor();
    if (job.isRunning())
        return; // the window went without the reading: it stops as the job goes
    const Result<LabelReading>& reading = job.result();
    if (!reading) {
        // A cancelled reading ends silently; any other error is shown as a warning over the card
        // window.
        if (reading.error() != LabelReadMessages::Cancelled())
            context.message(owner, reading.error(), MsgKind::Warning);
        return;
    }
    QMap<Field, QString> current;
    // Every text field's current content is collected, so the choice dialog can show it beside the
    // proposals.
    for (int i = 0; i < TextFieldCount; ++i)
        current.insert(fieldAt(i), sheet.controlText(fieldAt(i)));
    const QMap<Field, QString> chosen
        = TfrmLeggiEtichetta::Ask(context, owner, current, reading.value().proposals, reading.value().text.plainText());
    // Only fields present in the returned map are written, so an empty map leaves the card
    // unchanged.
    for (auto it = chosen.cbegin(); it != chosen.cend(); ++it)
        sheet.setControlText(it.key(), it.value());
}
