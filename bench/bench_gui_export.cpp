// Opening the export window on a large catalogue, and writing the export file, each as a
// ratio to a baseline measured in the same run:
//   grid:   showing TfrmExpVini (filled and painted) / ScanCards decoding all 26 fields;
//   export: ExportWorkbook::Save / writing the same number of bytes plainly through QSaveFile.
// Usage: bench_gui_export [cards] (default 100000).

#include "CatalogueGenerator.h"
#include "editor/Vini.h"
#include "output/ExpVini.h"
#include "output/ExportGridModel.h"
#include "output/ExportWorkbook.h"
#include "storage/CatalogueStore.h"
#include "ui/AppContext.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QSaveFile>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace
{

constexpr int kRounds = 5;

// The best of a few rounds, in milliseconds.
double best(const std::function<void()>& run)
{
    double fastest = 1e300;
    for (int i = 0; i < kRounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        fastest = std::min(fastest, timer.nsecsElapsed() / 1e6);
    }
    return fastest;
}

qint64 sink = 0;

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int cards = argc > 1 ? std::atoi(argv[1]) : 100000;

    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    const QString catalogue = folder + QStringLiteral("Bench.vin");
    GenerateCatalogue(catalogue, cards, 7);

    const double scan = best([&] {
        CatalogueStore store;
        store.OpenCatalogue(catalogue, CatalogueStore::Access::Read);
        store.ScanCards([](int, const WineRecord& record) {
            for (int f = 0; f < 26; ++f)
                sink += record.text(fieldAt(f)).size();
            return true;
        });
        store.CloseCatalogue();
    });

    // The grid's own reading, without the window, to show where the time goes.
    const double fill = best([&] {
        ExportTable table;
        CatalogueStore store;
        store.OpenCatalogue(catalogue, CatalogueStore::Access::Read);
        table.setRowCount(store.CardCount());
        store.ScanCards([&table](int, const WineRecord& record) {
            table.appendCard(record);
            return true;
        });
        store.CloseCatalogue();
        sink += table.rowCount();
    });

    QuietAppContext context(folder);
    TfrmVini vini(context);
    vini.lblFile->setText(catalogue);
    int rows = 0;
    const double grid = best([&] {
        TfrmExpVini window(context, vini);
        window.show();
        window.grdRecords->viewport()->repaint();
        QCoreApplication::processEvents();
        rows = window.grdRecords->model()->rowCount();
    });

    TfrmExpVini window(context, vini);
    window.show();
    const ExportTable& table = window.model()->table();
    const QString exportPath = ExportWorkbook::Path(folder);
    bool saved = true;
    const double exportMs = best([&] { saved = ExportWorkbook::Save(exportPath, table).ok() && saved; });
    const qint64 size = QFile(exportPath).size();

    const QByteArray block(1 << 20, 'x');
    const double plain = best([&] {
        QSaveFile file(folder + QStringLiteral("plain.bin"));
        file.open(QIODevice::WriteOnly);
        for (qint64 left = size; left > 0; left -= block.size())
            file.write(block.constData(), std::min<qint64>(left, block.size()));
        file.commit();
    });

    if (rows != cards || !saved) {
        std::fprintf(stderr, "grid rows %d of %d, export %s\n", rows, cards, saved ? "saved" : "failed");
        return 1;
    }
    std::printf("cards: %d, export file: %.1f MB\n", cards, size / 1e6);
    std::printf("grid open   %9.1f ms   ScanCards + decode 26 fields %9.1f ms   ratio %.2f\n", grid, scan, grid / scan);
    std::printf("  of which reading the rows %9.1f ms   ratio %.2f\n", fill, fill / scan);
    std::printf("export save %9.1f ms   plain write of same bytes     %9.1f ms   ratio %.2f\n", exportMs, plain,
                exportMs / plain);
    return sink == 0 ? 1 : 0;
}
