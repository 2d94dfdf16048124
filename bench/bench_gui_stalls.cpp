// The long commands on a large catalogue, as the user meets them in the windows: the longest
// time the interface thread goes without handling events (the windows can neither repaint nor
// hear a click) while each runs, against the same work done on the interface thread, as the
// windows did it before it moved off; how soon Annulla answers in the middle of each command
// that can be stopped, and whether the catalogue and the export file stay byte for byte.
//   bench_gui_stalls FOLDER CARDS [IMPORT_ROWS [COMMANDS]]   COMMANDS: letters of s g x X i l
//                                        (search, grid, .xls, .xlsx, import, lock); all by default
//   bench_gui_stalls --hold CATALOGUE MS     (a second copy holding the catalogue's lock)

#include "BenchSupport.h"
#include "CatalogueGenerator.h"
#include "LoopContext.h"
#include "editor/Vini.h"
#include "output/ExpVini.h"
#include "output/ExportGridModel.h"
#include "output/ExportWorkbook.h"
#include "output/XlsxWorkbook.h"
#include "search/CardFilter.h"
#include "search/HitLines.h"
#include "search/HitList.h"
#include "search/TrovaVini.h"
#include "storage/CatalogueStore.h"
#include "storage/CsvImport.h"
#include "storage/ImportaCsv.h"
#include "ui/AppContext.h"
#include "ui/Widgets.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QThread>
#include <cstdio>
#include <memory>

namespace
{

struct Row {
    explicit Row(QString name)
        : command(std::move(name))
    {
    }
    QString command;
    double before = -1; // the work on the interface thread: the stall it made
    double after = -1; // the window as it is now
    double answered = -1; // Annulla to the window's next turn of its loop, mid-command
    double idle = -1; // Annulla to the window idle again (whatever stopping takes: a roll-back)
    QString unchanged; // after Annulla: the files as they were
};

// The longest stall while `start` runs and until `done` says it has ended.
double StallOf(const std::function<void()>& start, const std::function<bool()>& done)
{
    StallMeter meter;
    meter.start();
    start();
    WaitFor(done);
    return meter.stop();
}

// Clicks `annulla` once `due` says the command is well under way, as a click arrives (from
// the event loop): the time from the click until the loop turns again (the window has heard
// it and can repaint) and until `idle` says the window is back.
void AnswerOf(Row& row, const std::function<bool()>& due, QPushButton* annulla, const std::function<bool()>& idle)
{
    WaitFor([&] { return due() || idle(); });
    if (idle())
        return; // done before Annulla could come
    QElapsedTimer clock;
    qint64 answered = -1;
    QTimer::singleShot(0, annulla, [&] {
        clock.start();
        annulla->click();
        QTimer::singleShot(0, annulla, [&] { answered = clock.nsecsElapsed(); });
    });
    WaitFor([&] { return answered >= 0; });
    WaitFor(idle);
    row.answered = double(answered) / 1e6;
    row.idle = double(clock.nsecsElapsed()) / 1e6;
}

int HoldLock(const QString& catalogue, int ms)
{
    CatalogueStore store;
    store.OpenCatalogue(catalogue, CatalogueStore::Access::Write);
    std::printf("held\n");
    std::fflush(stdout);
    QThread::msleep(static_cast<unsigned long>(ms));
    store.CloseCatalogue();
    return 0;
}

// Another copy of the program takes the catalogue's lock and keeps it for `ms`.
std::unique_ptr<QProcess> HolderFor(const QString& catalogue, int ms)
{
    auto holder = std::make_unique<QProcess>();
    holder->start(QCoreApplication::applicationFilePath(),
                  { QStringLiteral("--hold"), catalogue, QString::number(ms) });
    holder->waitForReadyRead(30'000);
    return holder;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc == 4 && qstrcmp(argv[1], "--hold") == 0)
        return HoldLock(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_gui_stalls FOLDER CARDS [IMPORT_ROWS]\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]) + QLatin1Char('/');
    const int cards = std::atoi(argv[2]);
    const int importRows = argc > 3 ? std::atoi(argv[3]) : 200'000;
    const QString commands = argc > 4 ? QString::fromLatin1(argv[4]) : QStringLiteral("sgxXil");
    const auto wanted = [&commands](char c) { return commands.contains(QLatin1Char(c)); };
    const QString catalogue = folder + QStringLiteral("bench_%1.vin").arg(cards);
    if (QFileInfo(catalogue).size() != qint64(cards) * RecordSize)
        GenerateCatalogue(catalogue, cards, 7);
    const qint64 catalogueSize = QFileInfo(catalogue).size();
    const QByteArray catalogueHash = FileHash(catalogue);

    LoopContext context(folder);
    context.answer = MsgAnswer::Yes; // as the user exporting
    TfrmVini vini(context);
    vini.openCatalogue(catalogue, QFileInfo(catalogue).completeBaseName());
    std::vector<Row> rows;
    bool ok = true;

    // Search with no filter: every card a hit, sorted.
    if (wanted('s')) {
        Row row { QStringLiteral("search, no filter") };
        row.before = StallOf(
            [&] {
                CatalogueStore store;
                store.OpenCatalogue(catalogue, CatalogueStore::Access::Read);
                HitLines hits;
                CollectHits(store, CardFilter(std::array<QString, SearchFilterCount> {}), hits);
                store.CloseCatalogue();
                hits.sort();
            },
            [] { return true; });
        TfrmTrovaVini search(context, vini);
        search.show();
        row.after = StallOf([&] { search.findChild<QPushButton*>(QStringLiteral("btnCerca"))->click(); },
                            [&] { return !search.busy(); });
        ok = ok && search.hits().size() == cards;
        TfrmTrovaVini stopped(context, vini);
        stopped.show();
        QElapsedTimer since;
        since.start();
        stopped.findChild<QPushButton*>(QStringLiteral("btnCerca"))->click();
        AnswerOf(row, [&] { return since.elapsed() > row.after / 3; },
                 stopped.findChild<QPushButton*>(QStringLiteral("btnAnnulla")),
                 [&] { return !stopped.busy(); });
        ok = ok && stopped.hits().size() == 0;
        rows.push_back(row);
    }

    // The export window: the grid filled, then each export written.
    std::unique_ptr<TfrmExpVini> window;
    if (wanted('g') || wanted('x') || wanted('X')) {
        Row row { QStringLiteral("export grid open") };
        ExportTable table;
        row.before = StallOf(
            [&] {
                CatalogueStore store;
                store.OpenCatalogue(catalogue, CatalogueStore::Access::Read);
                table.setRowCount(store.CardCount());
                store.ScanCards(ExportTable::Fields(), [&](int, const WineRecord& record) {
                    table.appendCard(record);
                    return true;
                });
                store.CloseCatalogue();
            },
            [] { return true; });
        table = ExportTable();
        {
            TfrmExpVini stopped(context, vini);
            QElapsedTimer since;
            since.start();
            stopped.show();
            AnswerOf(row, [&] { return since.elapsed() > 300; },
                     stopped.findChild<QPushButton*>(QStringLiteral("btnAnnulla")),
                     [&] { return !stopped.busy(); });
        }
        window = std::make_unique<TfrmExpVini>(context, vini);
        row.after = StallOf([&] { window->show(); }, [&] { return !window->busy(); });
        ok = ok && window->model()->rowCount() == cards;
        rows.push_back(row);
    }
    const auto exportRow = [&](const QString& name, const QString& path, const char* commandName,
                               Status (*save)(const QString&, const ExportTable&, JobControl*)) {
        Row row { name };
        auto* command = window->findChild<PictureButton*>(QString::fromLatin1(commandName));
        if (QFile::exists(path))
            QFile::remove(path);
        row.before = StallOf([&] { ok = save(path, window->model()->table(), nullptr).ok() && ok; },
                             [] { return true; });
        QElapsedTimer clock;
        clock.start();
        row.after = StallOf([&] { command->click(); }, [&] { return !window->busy(); });
        const double took = double(clock.elapsed());
        const QByteArray exported = FileHash(path); // a .xlsx holds the time it was written
        QElapsedTimer since;
        since.start();
        command->click();
        AnswerOf(row, [&] { return since.elapsed() > took / 3; },
                 window->findChild<QPushButton*>(QStringLiteral("btnAnnulla")),
                 [&] { return !window->busy(); });
        row.unchanged = FileHash(path) == exported ? QStringLiteral("export file as it was")
                                               : QStringLiteral("export file CHANGED");
        QFile::remove(path);
        return row;
    };
    if (wanted('x'))
        rows.push_back(exportRow(QStringLiteral(".xls export"), ExportWorkbook::Path(folder), "cmdEsporta",
                                 &ExportWorkbook::Save));
    if (wanted('X') && cards <= XlsxWorkbook::MostCards)
        rows.push_back(exportRow(QStringLiteral(".xlsx export"), XlsxWorkbook::Path(folder), "cmdEsportaXlsx",
                                 &XlsxWorkbook::Save));
    window.reset();

    // A CSV list imported into the catalogue: its doubles are looked for among all its cards.
    if (wanted('i')) {
        Row row { QStringLiteral("import of %1 rows").arg(importRows) };
        const QString csv = folder + QStringLiteral("lista_%1.csv").arg(importRows);
        WriteWineList(csv, importRows);
        const auto truncate = [&] { QFile(catalogue).resize(catalogueSize); };
        const Result<CsvLayout> layout = CsvImport::Inspect(csv);
        const CsvPlan plan = CsvImport::SuggestedPlan(layout.value());
        row.before = StallOf(
            [&] {
                const Result<CsvPreview> preview = CsvImport::Preview(csv, &plan, catalogue);
                const Result<int> imported = CsvImport::Import(csv, catalogue, plan, nullptr);
                ok = ok && preview.ok() && imported.ok();
            },
            [] { return true; });
        truncate();
        {
            LoopContext importing(folder);
            importing.inside = [&](QDialog& dialog) {
                auto& w = static_cast<TfrmImportaCsv&>(dialog);
                auto* const importa = w.findChild<QPushButton*>(QStringLiteral("btnImporta"));
                StallMeter meter;
                meter.start();
                WaitFor([&] { return !w.busy() && importa->isEnabled(); });
                importa->click();
                WaitFor([&] { return !w.isVisible(); });
                row.after = meter.stop();
            };
            TfrmImportaCsv w(importing, nullptr, csv, catalogue);
            ok = w.run() == importRows && ok;
        }
        truncate();
        {
            LoopContext cancelling(folder);
            cancelling.inside = [&](QDialog& dialog) {
                auto& w = static_cast<TfrmImportaCsv&>(dialog);
                auto* const importa = w.findChild<QPushButton*>(QStringLiteral("btnImporta"));
                WaitFor([&] { return !w.busy() && importa->isEnabled(); });
                importa->click();
                const qint64 third = catalogueSize + qint64(importRows) * RecordSize / 3;
                AnswerOf(row, [&] { return QFileInfo(catalogue).size() >= third; },
                         w.findChild<QPushButton*>(QStringLiteral("btnAnnulla")), [&] { return !w.isVisible(); });
            };
            TfrmImportaCsv w(cancelling, nullptr, csv, catalogue);
            if (w.run() == importRows)
                truncate(); // all in before Annulla came
        }
        row.unchanged = FileHash(catalogue) == catalogueHash ? QStringLiteral("catalogue as it was")
                                                         : QStringLiteral("catalogue CHANGED");
        truncate();
        QFile::remove(csv);
        rows.push_back(row);
    }

    // Another copy holds the catalogue's lock for 5 s: the card window's Save waits its turn.
    if (wanted('l')) {
        Row row { QStringLiteral("Save, lock held 5 s elsewhere") };
        const QString small = folder + QStringLiteral("blocco.vin");
        GenerateCatalogue(small, 10, 3);
        TfrmVini card(context);
        card.openCatalogue(small, QStringLiteral("blocco"));
        card.show();
        card.cmdPrimoClick();
        {
            auto holder = HolderFor(small, 5000);
            row.before = StallOf(
                [&] {
                    CatalogueStore store;
                    store.OpenCatalogue(small, CatalogueStore::Access::Write);
                    store.CloseCatalogue();
                },
                [] { return true; });
            holder->waitForFinished(30'000);
        }
        {
            auto holder = HolderFor(small, 5000);
            row.after = StallOf([&] { card.cmdSalvaClick(); }, [] { return true; });
            holder->waitForFinished(30'000);
        }
        QFile::remove(small);
        rows.push_back(row);
    }

    std::printf("%d cards (%.1f GB); the longest time the interface thread handled no event, in ms; "
                "goal <= 100 each\n",
                cards, double(catalogueSize) / 1e9);
    std::printf("%-32s %9s %9s %8s | %9s %8s %9s  %s\n", "command", "before", "after", "goal", "Annulla", "goal",
                "idle", "after Annulla");
    const auto figure = [](double ms) { return ms < 0 ? QStringLiteral("-") : QString::number(ms, 'f', 1); };
    for (const Row& r : rows) {
        const char* answerGoal = r.answered < 0 ? "" : r.answered <= 100 ? "met" : "NOT MET";
        std::printf("%-32s %9.1f %9.1f %8s | %9s %8s %9s  %s\n", qPrintable(r.command), r.before, r.after,
                    r.after <= 100 ? "met" : "NOT MET", qPrintable(figure(r.answered)), answerGoal,
                    qPrintable(figure(r.idle)), qPrintable(r.unchanged));
    }
    std::printf("  before: the same work done on the interface thread, as the windows did it (a stall as long).\n"
                "  Annulla: from the click to the window's next turn of its event loop, mid-command (goal <= 100 ms);\n"
                "  idle: from the click to the window idle again, what stopping takes included (a roll-back).\n");
    if (!ok)
        std::fprintf(stderr, "a command did not do its whole work\n");
    return ok ? 0 : 1;
}
