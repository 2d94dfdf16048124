#include "output/ExpVini.h"

#include "base/Job.h"
#include "base/Log.h"
#include "editor/CardSheet.h"
#include "help/Guida.h"
#include "output/ExportGridModel.h"
#include "output/XlsxWorkbook.h"
#include "storage/CatalogueCommand.h"
#include "ui/AppContext.h"
#include "ui/FailureCause.h"
#include "ui/Widgets.h"

#include <QAbstractItemDelegate>
#include <QCursor>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <algorithm>
#include <atomic>
#include <future>
#include <new>
#include <vector>

namespace
{

const QString kAskExport = QStringLiteral(
    "L'esportazione dei dati in Excel può richiedere diversi minuti a seconda del numero di schede presenti in "
    "archivio.\r\n\r\nSi vuole esportare i dati adesso?");
const QString kAskOpen = QStringLiteral(
    "Le schede in archivio sono state esportate con successo.\r\n\r\nSi vuole aprire il file di Excel?");
const QString kExportFailed = QStringLiteral("Attenzione: il sistema non permette di esportare i "
                                             "dati.\n\r\n\rAccertarsi che il file di Excel non sia già aperto.");
const QString kWelcome = QStringLiteral("Esportazione archivio in Microsoft Excel.");
const QString kNotRead = QStringLiteral("L'archivio non è accessibile: le schede non possono essere esportate.");
const QString kExportCancelled = QStringLiteral("Esportazione annullata: il file di Excel è rimasto com'era.");

// What a command that ran out of memory off the interface thread reports, instead of ending
// the program.
Failure OutOfMemory()
{
    return Failure { QStringLiteral("memoria esaurita") };
}

PictureButton* commandButton(const QString& name, const QString& picture, const QString& accessibleName,
                             const QString& hint, const QRect& geometry, QWidget* parent)
{
    auto* b = new PictureButton(name, picture, accessibleName, hint, parent);
    b->setGeometry(geometry);
    return b;
}

} // namespace

TfrmExpVini::TfrmExpVini(AppContext& context, CardSheet& sheet)
    : FixedDialog(sheet.dialogOwner())
    , context_(context)
    , sheet_(sheet)
{
    // The reading runs while the window is made and shown.
    startReading();
    setObjectName(QStringLiteral("frmExpVini"));
    setWindowTitle(QStringLiteral(" Esporta Enovarex in Microsoft Excel"));
    setFixedSize(862, 560);
    setMouseTracking(true);
    auto* background
        = new GradientWidget(QStringLiteral("background"), QColor(0xEE, 0xED, 0xED), QColor(0xEE, 0xED, 0xED), this);
    background->setGeometry(rect());
    background->setMouseTracking(true);

    panContainer = new QWidget(this);
    panContainer->setObjectName(QStringLiteral("panContainer"));
    panContainer->setGeometry(QRect(QPoint((862 - 837) / 2, (560 - 533) / 2), QSize(837, 533)));

    shpIntestazione = new GradientWidget(QStringLiteral("shpIntestazione"), Qt::white, Qt::white, panContainer);
    shpIntestazione->setGeometry(8, 8, 821, 65);
    auto* title = new PictureBox(QStringLiteral("icoTitolo"), panContainer);
    title->setGeometry(13, 13, 505, 55);
    title->setImage(RenderPicture(QStringLiteral(":/output/titolo_esporta.svg"), title->size()));
    auto* hand = new PictureBox(QStringLiteral("icoMano"), panContainer);
    hand->setGeometry(528, 32, 32, 22);
    hand->setImage(RenderPicture(QStringLiteral(":/output/mano.svg"), hand->size()));

    cmdEsporta = commandButton(
        QStringLiteral("cmdEsporta"), QStringLiteral(":/output/esporta.svg"), QStringLiteral("Esporta"),
        QStringLiteral("Esporta l'archivio in formato Microsoft Excel."), QRect(566, 15, 49, 50), panContainer);
    // In the free space of the header, between the export and the help.
    cmdEsportaXlsx
        = commandButton(QStringLiteral("cmdEsportaXlsx"), QStringLiteral(":/output/esporta_xlsx.svg"),
                        QStringLiteral("Esporta in formato XLSX"),
                        QStringLiteral("Esporta l'archivio in formato Microsoft Excel 2007 e successivi (.xlsx)."),
                        QRect(620, 15, 45, 50), panContainer);
    cmdGuida = commandButton(QStringLiteral("cmdGuida"), QStringLiteral(":/output/guida.svg"), QStringLiteral("Guida"),
                             QStringLiteral("Visualizza la pagina della guida sensibile al contesto."),
                             QRect(670, 13, 50, 55), panContainer);
    cmdEsci = commandButton(QStringLiteral("cmdEsci"), QStringLiteral(":/output/esci.svg"), QStringLiteral("Esci"),
                            QStringLiteral("Esci da questo ambiente di lavoro."), QRect(766, 15, 40, 50), panContainer);
    for (PictureButton* b : { cmdEsporta, cmdEsportaXlsx, cmdGuida, cmdEsci })
        connect(b, &PictureButton::hintShown, this, [this](const QString& hint) { panInfo->setText(hint); });
    connect(cmdEsporta, &PictureButton::clicked, this, &TfrmExpVini::cmdEsportaClick);
    connect(cmdEsportaXlsx, &PictureButton::clicked, this, &TfrmExpVini::cmdEsportaXlsxClick);
    connect(cmdGuida, &PictureButton::clicked, this, &TfrmExpVini::cmdGuidaClick);
    connect(cmdEsci, &PictureButton::clicked, this, &TfrmExpVini::cmdEsciClick);

    model_ = new ExportGridModel(this);
    grdRecords = new QTableView(panContainer);
    grdRecords->setObjectName(QStringLiteral("grdRecords"));
    grdRecords->setAccessibleName(QStringLiteral("Schede dell'archivio"));
    grdRecords->setGeometry(8, 80, 821, 409);
    grdRecords->setModel(model_);
    grdRecords->setAlternatingRowColors(true);
    grdRecords->setWordWrap(false);
    grdRecords->verticalHeader()->hide();
    grdRecords->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grdRecords->verticalHeader()->setDefaultSectionSize(21);
    grdRecords->horizontalHeader()->setHighlightSections(false);
    grdRecords->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                | QAbstractItemView::AnyKeyPressed);
    const auto& columns = ExportTable::Columns();
    for (int c = 0; c < ExportTable::ColumnCount; ++c)
        grdRecords->setColumnWidth(c, columns[static_cast<size_t>(c)].gridWidth);

    shpStato = new GradientWidget(QStringLiteral("shpStato"), QColor(0x6A, 0x5A, 0xCD), QColor(0x6A, 0x5A, 0xCD),
                                  panContainer);
    shpStato->setGeometry(8, 493, 821, 32);
    panInfo = new QLabel(kWelcome, shpStato);
    panInfo->setObjectName(QStringLiteral("panInfo"));
    panInfo->setGeometry(10, 0, 700, 32);
    panInfo->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    panInfo->setFont(Look::TahomaPixels(16));
    panInfo->setStyleSheet(QStringLiteral("color: white;"));
    btnAnnulla = TextButton(QStringLiteral("btnAnnulla"), QStringLiteral("Annulla"), shpStato, QRect(720, 3, 95, 26));
    btnAnnulla->hide();
    connect(btnAnnulla, &QPushButton::clicked, this, [this] {
        if (!busy())
            return;
        // The grid's reading may wait for another copy's lock and shares nothing with the
        // window but its result: the window goes on without it. An export reads the grid, so
        // it is waited for; it stops at its next row.
        if (exporting_) {
            job_->cancel();
            btnAnnulla->setEnabled(false);
            panInfo->setText(QStringLiteral("Annullamento dell'esportazione..."));
        } else {
            job_->abandon();
        }
    });

    // Moving over anything but a command button empties the status bar. Widgets without
    // mouse tracking never see a plain move, so every area that empties it tracks.
    const QList<QWidget*> emptying
        = { this, background, panContainer, shpIntestazione,        title,
            hand, shpStato,   panInfo,      grdRecords->viewport(), grdRecords->horizontalHeader()->viewport() };
    for (QWidget* w : emptying) {
        w->setMouseTracking(true);
        w->installEventFilter(this);
    }
}

bool TfrmExpVini::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseMove)
        panInfo->setText(idleStatus_);
    return QDialog::eventFilter(watched, event);
}

void TfrmExpVini::showEvent(QShowEvent* event)
{
    FixedDialog::showEvent(event);
    if (!filled_) {
        filled_ = true;
        FillGrid();
    }
}

TfrmExpVini::~TfrmExpVini() = default;

bool TfrmExpVini::busy() const
{
    return job_ && job_->running();
}

bool TfrmExpVini::packing() const
{
    return packing_ && packing_->running();
}

void TfrmExpVini::setWorking(bool working)
{
    // Nothing may change the grid, or start another export, while a job reads or writes it.
    for (PictureButton* b : { cmdEsporta, cmdEsportaXlsx, cmdEsci })
        b->setEnabled(!working && (b == cmdEsci || wholeCatalogue_));
    btnAnnulla->setVisible(working);
    btnAnnulla->setEnabled(working);
    grdRecords->setEditTriggers(working ? QAbstractItemView::NoEditTriggers
                                        : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                        | QAbstractItemView::AnyKeyPressed);
    if (working)
        QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
    else
        QGuiApplication::restoreOverrideCursor();
}

struct TfrmExpVini::Reading {
    ExportTable table;
    bool read = false;
};

void TfrmExpVini::startReading()
{
    // Read off the interface thread: the window paints and counts the cards meanwhile.
    reading_ = std::make_shared<Reading>();
    job_ = std::make_unique<Job>([reading = reading_, path = sheet_.cataloguePath()](JobControl& control) {
        const auto readAll = [&](CatalogueStore& store) {
            const int count = store.CardCount();
            control.setTotal(count);
            reading->table.setRowCount(count);
            // A large catalogue is read by two threads side by side, each taking the next
            // stretch of cards when done with its last: reading the rows keeps a core busy
            // each, and neither waits for the other at the end.
            constexpr int stretch = 8192;
            const int stretches = (count + stretch - 1) / stretch;
            std::vector<ExportTable> parts(static_cast<size_t>(stretches));
            std::atomic<int> next { 0 };
            std::atomic<int> done { 0 };
            std::atomic<bool> failed { false }; // the other thread stops at once
            const auto fill = [&] {
                // Counted here, told to the other thread now and then: a count both cores
                // wrote on every card would bounce between them.
                int mine = 0;
                try {
                    for (int k; (k = next.fetch_add(1, std::memory_order_relaxed)) < stretches;) {
                        const int first = k * stretch + 1;
                        const int last = std::min(count, first + stretch - 1);
                        ExportTable& part = parts[static_cast<size_t>(k)];
                        part.setRowCount(last - first + 1);
                        bool going = true;
                        // Read where they lie in the mapped file: nothing here needs unwinding.
                        store.ScanCardBytes(first, last, [&](int, const char* record) {
                            part.appendCard(record);
                            if (++mine % 4096 == 0)
                                control.setDone(done.fetch_add(4096, std::memory_order_relaxed) + 4096);
                            going = !control.cancelled() && !failed.load(std::memory_order_relaxed);
                            return going;
                        });
                        if (!going)
                            return;
                        part.finishFilling();
                    }
                } catch (...) {
                    failed = true;
                    throw;
                }
            };
            // A small catalogue is read in one thread.
            const bool beside = count >= 20'000;
            auto other = std::async(beside ? std::launch::async : std::launch::deferred, [&] {
                if (beside)
                    fill();
            });
            try {
                fill();
            } catch (...) {
                other.wait();
                throw;
            }
            other.get();
            if (control.cancelled() || failed)
                return;
            for (ExportTable& part : parts)
                reading->table.appendRows(std::move(part));
        };
        Status read;
        try {
            read = OverCatalogue(path, CatalogueStore::Access::Read, readAll);
        } catch (const std::bad_alloc&) {
            // Out of memory stops the reading like a failed read, not the program.
            read = OutOfMemory();
        }
        // The window's message stands for the failure; the system's words go to the log.
        LogFailure("lettura dell'archivio per l'esportazione", read);
        reading->read = read.ok() && !control.cancelled();
    }); // the file is closed before any message
    job_->start();
}

void TfrmExpVini::FillGrid()
{
    connect(job_.get(), &Job::progress, this, [this](qint64 done, qint64 total) {
        if (total > 0)
            panInfo->setText(QStringLiteral("Lettura dell'archivio: %1 di %2 schede...").arg(done).arg(total));
    });
    connect(job_.get(), &Job::finished, this, &TfrmExpVini::readingFinished);
    setWorking(true);
    // Done before the window was shown: its end was told to no one.
    if (!job_->running())
        readingFinished();
}

void TfrmExpVini::readingFinished()
{
    disconnect(job_.get(), nullptr, this, nullptr);
    if (job_->control().cancelled()) {
        // Stopped before the grid was whole: the window has nothing to export.
        setWorking(false);
        reject();
        return;
    }
    const bool read = reading_->read;
    if (read) {
        model_->setTable(std::move(reading_->table));
        wholeCatalogue_ = true;
        // Shown first, packed next: on one thread, leaving the other core to the window.
        packing_ = std::make_unique<Job>([model = model_](JobControl& control) {
            try {
                model->packRest(control.cancelFlag());
            } catch (const std::bad_alloc&) {
                // Short of memory: the rows left unpacked read just the same.
                LogFailure("compressione della griglia di esportazione", OutOfMemory());
            }
        });
        packing_->start();
    } else {
        // The rows read before the failure are not the catalogue: exported, they would
        // replace the last good export with some of its cards, or none.
        idleStatus_ = kNotRead;
    }
    reading_.reset();
    setWorking(false);
    panInfo->setText(idleStatus_);
    if (!read)
        context_.message(this, AccessErrorMessage, MsgKind::Error);
}

void TfrmExpVini::CommitOpenEditor()
{
    // A cell being typed into is exported with what it shows.
    const QModelIndex current = grdRecords->currentIndex();
    if (!current.isValid())
        return;
    if (QWidget* editor = grdRecords->indexWidget(current))
        grdRecords->itemDelegateForIndex(current)->setModelData(editor, model_, current);
}

void TfrmExpVini::cmdEsportaClick()
{
    exportTo(ExportWorkbook::Path(context_.programFolder()), &ExportWorkbook::Save);
}

void TfrmExpVini::cmdEsportaXlsxClick()
{
    exportTo(XlsxWorkbook::Path(context_.programFolder()), &XlsxWorkbook::Save);
}

void TfrmExpVini::exportTo(const QString& path, Status (*save)(const QString&, const ExportTable&, JobControl*))
{
    if (!wholeCatalogue_ || busy())
        return;
    if (context_.message(this, kAskExport, MsgKind::ConfirmationDefaultYes) == MsgAnswer::No)
        return;
    CommitOpenEditor();
    // Written off the interface thread; the grid cannot be edited meanwhile.
    auto saved = std::make_shared<Status>();
    const ExportTable& table = model_->table();
    exporting_ = true;
    job_ = std::make_unique<Job>(
        [saved, save, path, &table](JobControl& control) {
            try {
                *saved = save(path, table, &control);
            } catch (const std::bad_alloc&) {
                // The file is replaced only once complete: the last export stays as it was.
                *saved = OutOfMemory();
            }
        });
    connect(job_.get(), &Job::progress, this, [this](qint64 done, qint64 total) {
        if (job_->control().cancelled())
            return;
        panInfo->setText(done < total ? QStringLiteral("Esportazione: %1 di %2 schede...").arg(done).arg(total)
                                      : QStringLiteral("Esportazione: scrittura del file..."));
    });
    connect(job_.get(), &Job::finished, this, [this, saved, path] {
        exporting_ = false;
        setWorking(false);
        panInfo->setText(idleStatus_);
        // A cancel that came after the file was complete changes nothing: it is reported as written.
        if (!*saved && job_->control().cancelled()) {
            panInfo->setText(kExportCancelled);
            return;
        }
        if (!*saved) {
            context_.message(this, kExportFailed + QStringLiteral("\n\r\n\r") + FailureCause(path, *saved),
                             MsgKind::Plain);
            return;
        }
        if (context_.message(this, kAskOpen, MsgKind::ConfirmationDefaultYes) != MsgAnswer::No)
            context_.shellOpen(QLatin1Char('"') + path + QLatin1Char('"'));
    });
    setWorking(true);
    job_->start();
}

void TfrmExpVini::cmdGuidaClick()
{
    OpenHelp(context_, this, HelpTopic::Export);
}

void TfrmExpVini::cmdEsciClick()
{
    reject();
}
