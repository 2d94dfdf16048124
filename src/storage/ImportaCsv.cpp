/*
 * A dialog that previews and then runs the import of a CSV file into a catalogue. run() reads the
 * file's layout, fills the column grid with one combo box per file column set from the suggested
 * plan, and shows the window modally. The first show starts a preview, and every change of a combo
 * box or of chkDoppie starts another, abandoning the one still running. Previews and the import
 * each run in a Job over copies of the plan and paths, and hand results back through shared
 * objects that the finished handlers copy into preview_ or imported_result_. importing_ blocks new
 * previews and plan changes until importDone(), and run() returns the number of cards added.
 */
#include "storage/ImportaCsv.h"

#include "base/Job.h"
#include "ui/AppContext.h"
#include "ui/Widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>

// %1 is the count in Italian grouping; importDone() uses DoneOneMessage instead when exactly one
// card is added.
const QString TfrmImportaCsv::DoneMessage
    = QStringLiteral("Importazione completata: all'archivio sono state aggiunte %1 schede.");
const QString TfrmImportaCsv::DoneOneMessage
    = QStringLiteral("Importazione completata: all'archivio \u00e8 stata aggiunta 1 scheda.");
// %1 is the file path with native separators and %2 the reason; used when the file cannot be
// inspected or previewed.
const QString TfrmImportaCsv::UnreadableMessage
    = QStringLiteral("Attenzione: impossibile importare le schede dal file \"%1\".\r\n\r\n%2");
// Shown when an import fails with the catalogue reported untouched; UnrestoredMessage is shown
// when it is not.
const QString TfrmImportaCsv::FailedMessage
    = QStringLiteral("Attenzione: l'importazione non \u00e8 riuscita e l'archivio non \u00e8 stato modificato."
                     "\r\n\r\n%1");
// These combo box items follow the fields, with data -1 and -2, which plan() maps back to note and
// ignore.
const QString TfrmImportaCsv::ToNoteChoice = QStringLiteral("(aggiungi alle note)");
const QString TfrmImportaCsv::IgnoreChoice = QStringLiteral("(ignora)");
const QString TfrmImportaCsv::UnrestoredMessage = QStringLiteral(
    "Attenzione: l'importazione non \u00e8 riuscita e il sistema non ha permesso di riportare l'archivio allo stato "
    "precedente: l'archivio contiene ancora una parte delle schede importate.\r\n\r\nL'archivio sar\u00e0 "
    "ripristinato automaticamente alla prossima apertura, appena il sistema lo permetter\u00e0; non ripetere "
    "l'importazione prima di allora.\r\n\r\n%1");

namespace
{

// Plain text format keeps file names and values taken from the file from being read as rich-text
// markup; word wrap lets long paths use a second line where the label's height allows it.
QLabel* valueLabel(const QString& name, const QRect& geometry, QWidget* parent, bool bold = false)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setGeometry(geometry);
    label->setFont(VerdanaPixels(12, bold));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Italian grouping: 12345 is shown as 12.345.
QString Number(int n)
{
    return QLocale(QLocale::Italian, QLocale::Italy).toString(n);
}

QString SeparatorName(QChar separator)
{
    if (separator == QLatin1Char(';'))
        return QStringLiteral("punto e virgola");
    if (separator == QLatin1Char(','))
        return QStringLiteral("virgola");
    return QStringLiteral("tabulazione");
}

} // namespace

// Lays out every widget at fixed positions in an 820 by 660 window; nothing is read from the file
// here, because run() does that.
TfrmImportaCsv::TfrmImportaCsv(AppContext& context, QWidget* parent, const QString& csvPath,
                               const QString& cataloguePath)
    : FixedDialog(parent)
    , context_(context)
    , csvPath_(csvPath)
    , cataloguePath_(cataloguePath)
{
    setObjectName(QStringLiteral("frmImportaCsv"));
    setWindowTitle(QStringLiteral(" Importa schede da file CSV"));
    setFixedSize(820, 660);
    setCentre(Centre::OnOwner);

    auto* background = new GradientWidget(QStringLiteral("background"), Look::PageBlue, Qt::white, this);
    background->setGeometry(rect());
    auto* sheet = new GradientWidget(QStringLiteral("shpSfondo"), Qt::white, Qt::white, this);
    sheet->setGeometry(12, 12, 796, 588);

    auto* title = new QLabel(QStringLiteral("Anteprima dell'importazione"), sheet);
    title->setObjectName(QStringLiteral("lblTitolo"));
    title->setFont(VerdanaPixels(16, true));
    title->setStyleSheet(QStringLiteral("color: %1;").arg(Look::PageBlue.name()));
    title->setGeometry(16, 12, 764, 24);

    lblFile = valueLabel(QStringLiteral("lblFile"), QRect(16, 40, 764, 34), sheet);
    lblRighe = valueLabel(QStringLiteral("lblRighe"), QRect(16, 76, 764, 18), sheet, true);

    auto* columnsCaption = new QLabel(
        QStringLiteral("Le colonne del file e i campi della scheda in cui vanno (scegliere per cambiare):"), sheet);
    columnsCaption->setObjectName(QStringLiteral("lblColonne"));
    columnsCaption->setFont(VerdanaPixels(12, true));
    columnsCaption->setGeometry(16, 100, 764, 18);
    grdColonne = new QTableWidget(sheet);
    grdColonne->setObjectName(QStringLiteral("grdColonne"));
    grdColonne->setAccessibleName(QStringLiteral("Colonne del file"));
    grdColonne->setGeometry(16, 120, 764, 132);
    grdColonne->setFont(VerdanaPixels(11));
    grdColonne->setColumnCount(3);
    grdColonne->setHorizontalHeaderLabels(
        { QStringLiteral("Colonna del file"), QStringLiteral("Campo della scheda"), QStringLiteral("Primo valore") });
    grdColonne->setColumnWidth(0, 220);
    grdColonne->setColumnWidth(1, 260);
    grdColonne->horizontalHeader()->setStretchLastSection(true);
    grdColonne->verticalHeader()->hide();
    grdColonne->verticalHeader()->setDefaultSectionSize(24);
    grdColonne->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdColonne->setSelectionMode(QAbstractItemView::NoSelection);
    columnsCaption->setBuddy(grdColonne);

    lblEscluse = valueLabel(QStringLiteral("lblEscluse"), QRect(16, 258, 764, 18), sheet);
    lblDoppie = valueLabel(QStringLiteral("lblDoppie"), QRect(16, 278, 764, 18), sheet);
    chkDoppie
        = new QCheckBox(QStringLiteral("Non importare le righe uguali a una scheda gi\u00e0 presente nel catalogo "
                                       "(stesso nome, produttore e annata)"),
                        sheet);
    chkDoppie->setObjectName(QStringLiteral("chkDoppie"));
    chkDoppie->setAccessibleName(QStringLiteral("Non importare le righe gi\u00e0 presenti nel catalogo"));
    chkDoppie->setFont(VerdanaPixels(12));
    chkDoppie->setGeometry(16, 298, 764, 20);
    // Checked by default, so the first plan already asks to skip duplicate rows.
    chkDoppie->setChecked(true);
    lblSuPiuRighe = valueLabel(QStringLiteral("lblSuPiuRighe"), QRect(16, 322, 764, 34), sheet);
    lblTroncati = valueLabel(QStringLiteral("lblTroncati"), QRect(16, 358, 764, 18), sheet);
    lblSostituiti = valueLabel(QStringLiteral("lblSostituiti"), QRect(16, 378, 764, 18), sheet);
    lblACapo = valueLabel(QStringLiteral("lblACapo"), QRect(16, 398, 764, 18), sheet);

    auto* caption = new QLabel(QStringLiteral("Le prime schede, come verranno salvate:"), sheet);
    caption->setObjectName(QStringLiteral("lblAnteprima"));
    caption->setFont(VerdanaPixels(12, true));
    caption->setGeometry(16, 424, 764, 18);

    grdAnteprima = new QTableWidget(sheet);
    grdAnteprima->setObjectName(QStringLiteral("grdAnteprima"));
    grdAnteprima->setAccessibleName(QStringLiteral("Anteprima delle prime schede"));
    grdAnteprima->setGeometry(16, 444, 764, 132);
    grdAnteprima->setFont(VerdanaPixels(11));
    grdAnteprima->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdAnteprima->setAlternatingRowColors(true);
    grdAnteprima->setWordWrap(false);
    grdAnteprima->verticalHeader()->setDefaultSectionSize(21);
    grdAnteprima->horizontalHeader()->setHighlightSections(false);
    caption->setBuddy(grdAnteprima);

    prbAvanzamento = new QProgressBar(this);
    prbAvanzamento->setObjectName(QStringLiteral("prbAvanzamento"));
    prbAvanzamento->setAccessibleName(QStringLiteral("Avanzamento"));
    prbAvanzamento->setGeometry(12, 614, 240, 22);
    // A range of 1000 gives tenths of a percent: the progress handlers turn 3 MB done of 12 MB
    // into 250.
    prbAvanzamento->setRange(0, 1000);
    prbAvanzamento->hide();
    lblStato = new QLabel(this);
    lblStato->setObjectName(QStringLiteral("lblStato"));
    lblStato->setFont(VerdanaPixels(12));
    lblStato->setGeometry(262, 614, 262, 22);

    btnAnnulla = TextButton(QStringLiteral("btnAnnulla"), QStringLiteral("Annulla"), this, QRect(532, 614, 134, 32));
    btnImporta = TextButton(QStringLiteral("btnImporta"), QStringLiteral("Importa"), this, QRect(674, 614, 134, 32));
    // Enter presses neither: an import starts only on purpose.
    btnAnnulla->setAutoDefault(false);
    btnImporta->setAutoDefault(false);
    // Only setWorking() enables it, once a preview has succeeded with at least one row.
    btnImporta->setEnabled(false);
    setTabOrder(grdColonne, chkDoppie);
    setTabOrder(chkDoppie, grdAnteprima);
    setTabOrder(grdAnteprima, btnImporta);
    setTabOrder(btnImporta, btnAnnulla);
    connect(btnImporta, &QPushButton::clicked, this, &TfrmImportaCsv::btnImportaClick);
    connect(btnAnnulla, &QPushButton::clicked, this, &TfrmImportaCsv::btnAnnullaClick);
    // skipDuplicates is part of the plan, so a change to it is previewed again just like a column
    // choice.
    connect(chkDoppie, &QCheckBox::toggled, this, &TfrmImportaCsv::startPreview);
}

TfrmImportaCsv::~TfrmImportaCsv() = default;

// Returns 0 without showing the window when the layout cannot be read. Otherwise it blocks in
// execDialog() and returns imported_, which only a successful importDone() sets.
int TfrmImportaCsv::run()
{
    // The first line only (and a quick look at the bytes for their encoding): the rows are
    // read once the window shows.
    const Result<CsvLayout> layout = CsvImport::Inspect(csvPath_);
    if (!layout) {
        context_.message(parentWidget(), UnreadableMessage.arg(QDir::toNativeSeparators(csvPath_), layout.error()),
                         MsgKind::Warning);
        return 0;
    }
    layout_ = layout.value();
    suggested_ = CsvImport::SuggestedPlan(layout_);
    lblFile->setText(QStringLiteral("File: %1 (codifica %2, separatore: %3)")
                         .arg(QDir::toNativeSeparators(csvPath_), layout_.encoding, SeparatorName(layout_.separator)));
    grdColonne->setRowCount(int(layout_.headers.size()));
    for (int c = 0; c < int(layout_.headers.size()); ++c) {
        grdColonne->setItem(c, 0, new QTableWidgetItem(layout_.headers[c]));
        // QList::value() gives an empty string when the file has fewer first values than headers.
        grdColonne->setItem(c, 2, new QTableWidgetItem(layout_.firstValues.value(c)));
        auto* choice = new QComboBox(grdColonne);
        choice->setObjectName(QStringLiteral("cmbColonna%1").arg(c + 1));
        choice->setAccessibleName(QStringLiteral("Campo per la colonna %1").arg(layout_.headers[c]));
        choice->setFont(VerdanaPixels(11));
        // Items go in field order, so a field's index equals its number; the note and ignore items
        // follow at TextFieldCount and TextFieldCount + 1, which are the indexes setCurrentIndex
        // picks below.
        for (int f = 0; f < TextFieldCount; ++f)
            choice->addItem(FieldHeading(fieldAt(f)), f);
        choice->addItem(ToNoteChoice, -1);
        choice->addItem(IgnoreChoice, -2);
        const ColumnTarget& target = suggested_.columns[c];
        choice->setCurrentIndex(target.kind == ColumnTarget::ToField      ? int(target.field)
                                    : target.kind == ColumnTarget::ToNote ? TextFieldCount
                                                                          : TextFieldCount + 1);
        // The user's choice wins, and the preview follows it at once.
        connect(choice, &QComboBox::currentIndexChanged, this, &TfrmImportaCsv::startPreview);
        grdColonne->setCellWidget(c, 1, choice);
    }
    context_.execDialog(*this);
    return imported_;
}

QComboBox* TfrmImportaCsv::columnChoice(int column) const
{
    return qobject_cast<QComboBox*>(grdColonne->cellWidget(column, 1));
}

// Starts from the suggested plan to keep what the grid does not set, then replaces each column's
// target from its combo box data: a field number, -1 for the note, or anything else for ignore. It
// reads widgets, so it runs on the dialog's thread and its result is copied into the jobs.
CsvPlan TfrmImportaCsv::plan() const
{
    CsvPlan plan = suggested_;
    for (int c = 0; c < int(plan.columns.size()); ++c) {
        // Relies on run() having put a combo box in every row; columnChoice() is null for a cell
        // without one.
        const int chosen = columnChoice(c)->currentData().toInt();
        plan.columns[c] = chosen >= 0 ? ColumnTarget { ColumnTarget::ToField, fieldAt(chosen) }
            : chosen == -1            ? ColumnTarget { ColumnTarget::ToNote }
                                      : ColumnTarget { ColumnTarget::Ignore };
    }
    plan.skipDuplicates = chkDoppie->isChecked();
    return plan;
}

bool TfrmImportaCsv::busy() const
{
    // A job that has finished stays in job_ until it is replaced or reset, so having a job alone
    // does not mean busy.
    return job_ && job_->running();
}

void TfrmImportaCsv::showEvent(QShowEvent* event)
{
    FixedDialog::showEvent(event);
    // started_ makes the preview start only on the first show; later shows keep the current
    // preview.
    if (!started_) {
        started_ = true;
        startPreview();
    }
}

// Resets the bar each time so that a new job starts from zero. Importa needs an idle window and a
// successful preview with rows. The grid and checkbox are locked only during an import, so during
// a preview a new choice can replace it.
void TfrmImportaCsv::setWorking(bool working, const QString& what)
{
    prbAvanzamento->setVisible(working);
    prbAvanzamento->setValue(0);
    lblStato->setText(what);
    btnImporta->setEnabled(!working && preview_ && preview_->ok() && preview_->value().rows > 0);
    // While the cards are written nothing may change what is written.
    grdColonne->setEnabled(!importing_);
    chkDoppie->setEnabled(!importing_);
}

void TfrmImportaCsv::startPreview()
{
    // Ignored during an import and before run() has read any headers.
    if (importing_ || layout_.headers.isEmpty())
        return;
    // A preview of the old choices is no longer wanted. It shares only its result, so the
    // window goes on at once instead of waiting for it to notice (a lock wait can be long).
    if (job_) {
        job_->abandon();
        job_.reset();
    }
    // Held by both the job and the finished handler; an abandoned job writes only its own copy,
    // never into a newer preview.
    auto result = std::make_shared<Result<CsvPreview>>(Failure { QString() });
    const CsvPlan chosen = plan();
    // The plan and paths are copied into the job, so the worker never touches the widgets.
    job_ = std::make_unique<Job>([result, chosen, csv = csvPath_, catalogue = cataloguePath_](JobControl& control) {
        *result = CsvImport::Preview(csv, &chosen, catalogue, &control);
    });
    connect(job_.get(), &Job::progress, this,
            [this](qint64 done, qint64 total) { prbAvanzamento->setValue(total > 0 ? int(done * 1000 / total) : 0); });
    connect(job_.get(), &Job::finished, this, [this, result] {
        // The result is copied so that preview_ outlives the job.
        preview_ = std::make_unique<Result<CsvPreview>>(*result);
        previewDone();
    });
    // Clearing the old preview keeps Importa disabled until this one ends.
    preview_.reset();
    setWorking(true, QStringLiteral("Lettura del file in corso..."));
    job_->start();
}

void TfrmImportaCsv::previewDone()
{
    // A cancelled preview is dropped silently; any other failure shows the warning and closes the
    // dialog.
    if (!preview_->ok()) {
        if (preview_->error() == CsvImport::CancelledMessage)
            return;
        setWorking(false, QString());
        context_.message(this, UnreadableMessage.arg(QDir::toNativeSeparators(csvPath_), preview_->error()),
                         MsgKind::Warning);
        reject();
        return;
    }
    fill(preview_->value());
    setWorking(false, QString());
}

void TfrmImportaCsv::fill(const CsvPreview& preview)
{
    lblRighe->setText(QStringLiteral("Schede da importare: %1").arg(Number(preview.rows)));
    const auto lines = [](const QList<int>& numbers, int count) {
        QStringList shown;
        for (const int n : numbers)
            shown << Number(n);
        return shown.join(QStringLiteral(", ")) + (count > numbers.size() ? QStringLiteral(", ...") : QString());
    };
    lblEscluse->setText(
        preview.incomplete == 0
            ? QStringLiteral("Righe senza nome del vino o senza produttore, che non verranno importate: nessuna.")
            : QStringLiteral("Righe senza nome del vino o senza produttore, che non verranno importate: %1 "
                             "(righe %2).")
                  .arg(Number(preview.incomplete), lines(preview.incompleteLines, preview.incomplete)));
    lblDoppie->setText(preview.duplicates == 0
                           ? QStringLiteral("Righe uguali a una scheda gi\u00e0 presente nel catalogo: nessuna.")
                           : QStringLiteral("Righe uguali a una scheda gi\u00e0 presente nel catalogo: %1 (righe %2).")
                                 .arg(Number(preview.duplicates), lines(preview.duplicateLines, preview.duplicates)));
    QStringList spans;
    // Each spanning value is shown as its first and last file line, as in 12-14.
    for (const auto& [from, to] : preview.spanningLines)
        spans << QStringLiteral("%1-%2").arg(Number(from), Number(to));
    lblSuPiuRighe->setText(
        preview.spanningRows == 0
            ? QStringLiteral("Valori che occupano pi\u00f9 righe del file: nessuno.")
            : QStringLiteral(
                  "Valori che occupano pi\u00f9 righe del file (controllare le virgolette): %1 (righe %2%3).")
                  .arg(Number(preview.spanningRows), spans.join(QStringLiteral(", ")),
                       preview.spanningRows > spans.size() ? QStringLiteral(", ...") : QString()));
    lblTroncati->setText(
        QStringLiteral("Valori pi\u00f9 lunghi del campo, che verranno troncati: %1").arg(Number(preview.cutValues)));
    lblSostituiti->setText(QStringLiteral("Valori con caratteri non ammessi, che verranno salvati come \"?\": %1")
                               .arg(Number(preview.replacedValues)));
    lblACapo->setText(QStringLiteral("Ritorni a capo all'interno dei valori, salvati come spazio: %1")
                          .arg(Number(preview.lineBreaks)));

    // The fields the file fills, in the card's order.
    std::vector<int> fields;
    // Keeps only the fields that some recognised column fills, once each and in field order. The
    // note field is also added when columns go to the note, unless a recognised column already
    // added it, so it never appears twice.
    for (int f = 0; f < TextFieldCount; ++f) {
        for (const CsvColumn& column : preview.recognised) {
            if (int(column.field) == f) {
                fields.push_back(f);
                break;
            }
        }
        if (f == int(Field::Note) && !preview.toNote.isEmpty() && (fields.empty() || fields.back() != int(Field::Note)))
            fields.push_back(f);
    }
    // clear() drops the old items and headers, since the set of fields changes with the plan.
    grdAnteprima->clear();
    grdAnteprima->setColumnCount(int(fields.size()));
    grdAnteprima->setRowCount(int(preview.firstRows.size()));
    for (int c = 0; c < int(fields.size()); ++c) {
        grdAnteprima->setHorizontalHeaderItem(c, new QTableWidgetItem(FieldHeading(fieldAt(fields[size_t(c)]))));
        grdAnteprima->setColumnWidth(c, 160);
    }
    for (int r = 0; r < int(preview.firstRows.size()); ++r) {
        for (int c = 0; c < int(fields.size()); ++c)
            grdAnteprima->setItem(r, c, new QTableWidgetItem(preview.firstRows[r][size_t(fields[size_t(c)])]));
    }
}

void TfrmImportaCsv::btnImportaClick()
{
    // Ignored while a job runs or when there is no successful preview, so a click cannot start a
    // second import.
    if (busy() || !preview_ || !preview_->ok())
        return;
    // Set before setWorking() so that the grid and checkbox stay locked for the whole import.
    importing_ = true;
    auto result = std::make_shared<Result<int>>(Failure { QString() });
    // Import reports through this pointer whether the catalogue was left unchanged; it starts true
    // and is read only after the job finishes.
    auto untouched = std::make_shared<bool>(true);
    // The plan is read from the widgets at the click and copied into the job; replacing job_ drops
    // the finished preview job.
    job_ = std::make_unique<Job>(
        [result, untouched, chosen = plan(), csv = csvPath_, catalogue = cataloguePath_](JobControl& control) {
            *result = CsvImport::Import(csv, catalogue, chosen, &control, untouched.get());
        });
    connect(job_.get(), &Job::progress, this,
            [this](qint64 done, qint64 total) { prbAvanzamento->setValue(total > 0 ? int(done * 1000 / total) : 0); });
    connect(job_.get(), &Job::finished, this, [this, result, untouched] {
        imported_result_ = std::make_unique<Result<int>>(*result);
        untouched_ = *untouched;
        importDone();
    });
    setWorking(true, QStringLiteral("Importazione in corso..."));
    job_->start();
}

void TfrmImportaCsv::importDone()
{
    // Cleared before setWorking() so that the grid and checkbox are enabled again.
    importing_ = false;
    setWorking(false, QString());
    const Result<int>& imported = *imported_result_;
    if (!imported) {
        // Stopped on purpose: the catalogue is as it was, and nothing needs saying.
        if (imported.error() == CsvImport::CancelledMessage && untouched_) {
            reject();
            return;
        }
        context_.message(this, (untouched_ ? FailedMessage : UnrestoredMessage).arg(imported.error()), MsgKind::Error);
        reject();
        return;
    }
    imported_ = imported.value();
    // Exactly one card gets the singular message; any other count, including 0, gets the plural
    // with the number.
    context_.message(this, imported_ == 1 ? DoneOneMessage : DoneMessage.arg(Number(imported_)), MsgKind::Plain);
    accept();
}

void TfrmImportaCsv::btnAnnullaClick()
{
    // A running preview is abandoned and the window closes at once. A running import is only asked
    // to cancel, and importDone() closes the window when the job finishes. With nothing running,
    // the button just closes the window.
    if (busy()) {
        if (!importing_) {
            job_->abandon();
            job_.reset();
            reject();
            return;
        }
        // The import takes its cards off again before it ends; the window closes then.
        job_->cancel();
        lblStato->setText(QStringLiteral("Annullamento in corso..."));
        // Annulla stays disabled so that a second click cannot repeat the request.
        btnAnnulla->setEnabled(false);
        return;
    }
    reject();
}
