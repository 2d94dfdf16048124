// The CSV import window on a large list, as the user meets it: how long the interface thread
// goes without handling events (the window cannot repaint or hear Annulla meanwhile) while
// the file is read and while the cards are written, against the same import done on the
// interface thread; and how soon Annulla answers in the middle of an import, which must leave
// the catalogue byte for byte as it was.
//   bench_gui_import FOLDER ROWS [RUNS]

#include "BenchSupport.h"
#include "LoopContext.h"
#include "storage/CsvImport.h"
#include "storage/ImportaCsv.h"
#include "ui/AppContext.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTimer>
#include <cstdio>
#include <functional>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_gui_import FOLDER ROWS [RUNS]\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]) + QLatin1Char('/');
    const int rows = std::atoi(argv[2]);
    const int runs = argc > 3 ? std::atoi(argv[3]) : 3;
    const QString csv = folder + QStringLiteral("lista_%1.csv").arg(rows);
    const QString catalogue = folder + QStringLiteral("importa.vin");
    WriteWineList(csv, rows);
    const QString size = QStringLiteral("%1k rows").arg(rows / 1000);
    const QByteArray oldCatalogue(3 * 2997, 'x'); // three cards' worth of an old catalogue
    const auto resetCatalogue = [&] {
        QFile file(catalogue);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(oldCatalogue) == oldCatalogue.size();
    };

    std::vector<double> previewStalls, importStalls, importTimes, onThread, answers, closes;
    bool identical = true;
    int tooLate = 0; // imports that were done before Annulla could stop them
    for (int run = 0; run < runs; ++run) {
        // The window: the file read, then Importa, each watched for stalls.
        if (!resetCatalogue())
            return 1;
        LoopContext context(folder);
        StallMeter meter;
        context.inside = [&](QDialog& dialog) {
            auto& window = static_cast<TfrmImportaCsv&>(dialog);
            auto* const importa = window.findChild<QPushButton*>(QStringLiteral("btnImporta"));
            meter.start();
            WaitFor([&] { return !window.busy() && importa->isEnabled(); });
            previewStalls.push_back(meter.stop());
            meter.start();
            QElapsedTimer importing;
            importing.start();
            importa->click();
            WaitFor([&] { return !window.isVisible(); });
            importStalls.push_back(meter.stop());
            importTimes.push_back(double(importing.elapsed()));
        };
        TfrmImportaCsv window(context, nullptr, csv, catalogue);
        if (window.run() != rows) {
            std::fprintf(stderr, "the window imported %d cards of %d\n", window.importedCards(), rows);
            return 1;
        }

        // Baseline: the same import on the interface thread, as it was done before.
        if (!resetCatalogue())
            return 1;
        const Result<CsvLayout> layout = CsvImport::Inspect(csv);
        const CsvPlan plan = CsvImport::SuggestedPlan(layout.value());
        onThread.push_back(TimeOnceMs([&] {
            const Result<CsvPreview> preview = CsvImport::Preview(csv, &plan, catalogue);
            const Result<int> imported = CsvImport::Import(csv, catalogue, plan, nullptr);
            if (!preview || !imported)
                std::fprintf(stderr, "baseline failed\n");
        }));

        // Annulla at a random moment of the import.
        if (!resetCatalogue())
            return 1;
        const QByteArray before = FileHash(catalogue);
        LoopContext cancelling(folder);
        cancelling.inside = [&](QDialog& dialog) {
            auto& window = static_cast<TfrmImportaCsv&>(dialog);
            auto* const importa = window.findChild<QPushButton*>(QStringLiteral("btnImporta"));
            WaitFor([&] { return !window.busy() && importa->isEnabled(); });
            importa->click();
            // Somewhere between a twentieth and four fifths of the cards written.
            const qint64 full = qint64(oldCatalogue.size()) + qint64(rows) * 2997;
            const qint64 target = oldCatalogue.size() + full * (5 + int(QRandomGenerator::global()->bounded(75))) / 100;
            WaitFor([&] { return QFileInfo(catalogue).size() >= target || !window.isVisible(); });
            if (!window.isVisible())
                return;
            // Asked from a timer, as a click arrives: answered when the loop next turns.
            QElapsedTimer clock;
            qint64 answered = -1;
            QTimer::singleShot(0, &window, [&] {
                clock.start();
                window.findChild<QPushButton*>(QStringLiteral("btnAnnulla"))->click();
            });
            WaitFor([&] { return clock.isValid(); });
            QTimer::singleShot(0, &window, [&] { answered = clock.nsecsElapsed(); });
            WaitFor([&] { return answered >= 0; });
            answers.push_back(answered / 1e6);
            WaitFor([&] { return !window.isVisible(); });
            closes.push_back(clock.nsecsElapsed() / 1e6);
        };
        TfrmImportaCsv stopped(cancelling, nullptr, csv, catalogue);
        if (stopped.run() == rows)
            ++tooLate; // the cards were all in and synced when Annulla came: the import stands
        else
            identical = identical && FileHash(catalogue) == before;
    }
    const double onThreadMs = Median(onThread);
    Report(QStringLiteral("import window, %1: longest stall while the file is read").arg(size), Median(previewStalls),
           QStringLiteral("ms"), 100);
    Report(QStringLiteral("import window, %1: longest stall while the cards are written").arg(size),
           Median(importStalls), QStringLiteral("ms"), 100);
    std::printf("  baseline: the same preview and import on the interface thread, %.0f ms (a stall of that length); "
                "ratio of the longest stall to it %.3f\n",
                onThreadMs, std::max(Median(previewStalls), Median(importStalls)) / onThreadMs);
    if (!answers.empty()) {
        Report(QStringLiteral("import window, %1: Annulla answered mid-import").arg(size), Median(answers),
               QStringLiteral("ms"), 100);
        std::printf("  Annulla to the window closed, cards taken off: %.0f ms (median of %zu)\n", Median(closes),
                    closes.size());
    }
    std::printf("catalogue after Annulla byte for byte as before: %s (%d of %d imports stopped; %d were done "
                "before Annulla came)\n",
                identical ? "yes" : "NO", runs - tooLate, runs, tooLate);
    QFile::remove(csv);
    QFile::remove(catalogue);
    return identical ? 0 : 1;
}
