// The search window on a large catalogue: searching and filling the list, painting it,
// finding in it and scrolling it, as ratios to reading the catalogue with ScanCards
// alone, timed alongside. Usage: bench_gui_search [cards] (default 100000).

#include "CatalogueGenerator.h"
#include "editor/Vini.h"
#include "search/HitList.h"
#include "search/TrovaVini.h"
#include "storage/CatalogueStore.h"
#include "ui/AppContext.h"
#include "ui/CameraSource.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace
{

double timeOnce(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int cards = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Bench.vin"));
    GenerateCatalogue(path, cards, 7);

    QuietAppContext context(dir.path() + QLatin1Char('/'));
    TfrmVini vini(context);
    vini.lblFile->setText(path);
    vini.lblNome->setText(QStringLiteral("Bench"));

    volatile long sink = 0;
    const auto scan = [&] {
        CatalogueStore store;
        store.OpenCatalogue(path, CatalogueStore::Access::Read);
        store.ScanCards([&](int, const WineRecord& r) {
            sink = sink + r.data()[0];
            return true;
        });
        store.CloseCatalogue();
    };

    double baseline = 1e300, search = 1e300, paint = 1e300, find = 1e300, scroll = 1e300;
    qsizetype hits = 0;
    for (int run = 0; run < 3; ++run) {
        baseline = std::min(baseline, timeOnce(scan));
        TfrmTrovaVini dialog(context, vini);
        dialog.lblMemory->setText(QStringLiteral("vini"));
        dialog.show();
        QCoreApplication::processEvents();
        search = std::min(search, timeOnce([&] { dialog.btnCerca->click(); }));
        hits = dialog.hitLines().size();
        paint = std::min(paint, timeOnce([&] {
                             dialog.lstRecords->viewport()->repaint();
                             QCoreApplication::processEvents();
                         }));
        dialog.txtTrova->setText(QStringLiteral("nessuna riga lo contiene"));
        find = std::min(find, timeOnce([&] { dialog.btnTrova->click(); }));
        scroll = std::min(scroll, timeOnce([&] {
                              QScrollBar* bar = dialog.lstRecords->verticalScrollBar();
                              bar->setValue(bar->maximum());
                              dialog.lstRecords->viewport()->repaint();
                          }));
        dialog.btnChiudi->click();
    }
    std::printf("%d cards, %lld hits; ScanCards alone %.1f ms\n", cards, static_cast<long long>(hits), baseline);
    std::printf("Cerca: search and fill the list  %8.1f ms  ratio %6.2f\n", search, search / baseline);
    std::printf("paint the filled list            %8.1f ms  ratio %6.2f\n", paint, paint / baseline);
    std::printf("Trova over the whole list        %8.1f ms  ratio %6.2f\n", find, find / baseline);
    std::printf("scroll to the end and paint      %8.1f ms  ratio %6.2f\n", scroll, scroll / baseline);
    return 0;
}
