// The export window on a generated catalogue, as the user meets it, each figure against a
// baseline timed in alternating pairs in the same run:
//   grid:   from showing the window to the grid painted / `cat` of the catalogue file;
//   memory: what the open grid holds above the card window alone, once its rows are packed;
//           and the most it held on the way (not timed: the packing follows the painting);
//   export: from the answer Sì to the file complete (written, on the disk, in place)
//           / `cp` of the catalogue file, and / `cp` followed by `sync` of the copy.
//   bench_gui_export FOLDER CARDS [PAIRS]

#include "BenchSupport.h"
#include "CatalogueGenerator.h"
#include "editor/Vini.h"
#include "output/ExpVini.h"
#include "output/ExportGridModel.h"
#include "output/ExportWorkbook.h"
#include "ui/AppContext.h"
#include "ui/Widgets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QTableView>
#include <cstdio>
#include <memory>

namespace
{

// Answers Sì to every question, as the user exporting does.
class YesContext : public QuietAppContext
{
public:
    using QuietAppContext::QuietAppContext;
    MsgAnswer message(QWidget*, const QString&, MsgKind) override { return MsgAnswer::Yes; }
};

// From showing the window to its grid painted; the rows shown.
int OpenGrid(AppContext& context, TfrmVini& vini, std::unique_ptr<TfrmExpVini>& window)
{
    window = std::make_unique<TfrmExpVini>(context, vini);
    window->show();
    // Filled off the interface thread: the grid is there once the window is no longer busy.
    // The loop sleeps between events, as the program's own does: spinning here would take
    // a core from the threads that fill the grid.
    while (window->busy())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    auto* grid = window->findChild<QTableView*>(QStringLiteral("grdRecords"));
    grid->viewport()->repaint();
    QCoreApplication::processEvents();
    return grid->model()->rowCount();
}

// The rows shown are packed in the background: waited for, so that no figure taken next
// shares the cores with it. Milliseconds it went on after the grid was painted.
double SettleGrid(TfrmExpVini& window)
{
    QElapsedTimer timer;
    timer.start();
    while (window.packing())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_gui_export FOLDER CARDS [PAIRS]\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]) + QLatin1Char('/');
    const int cards = std::atoi(argv[2]);
    const int pairs = argc > 3 ? std::atoi(argv[3]) : 5;
    const QString catalogue = folder + QStringLiteral("bench_%1.vin").arg(cards);
    if (QFileInfo(catalogue).size() != qint64(cards) * RecordSize)
        GenerateCatalogue(catalogue, cards, 7);
    const QString size = QStringLiteral("%1k").arg(cards / 1000);

    YesContext context(folder);
    TfrmVini vini(context);
    vini.openCatalogue(catalogue, QFileInfo(catalogue).completeBaseName());

    std::unique_ptr<TfrmExpVini> window;
    {
        const double before = ResidentMb();
        ResetPeakResident();
        OpenGrid(context, vini, window);
        const double shown = ResidentMb() - before;
        const double packing = SettleGrid(*window);
        const double held = ResidentMb() - before;
        const double peak = PeakResidentMb() - before;
        window.reset();
        Report(QStringLiteral("export grid open, %1: memory held by the open grid").arg(size), held,
               QStringLiteral("MB"), 40);
        std::printf("  (%.1f MB when painted, at most %.1f MB; packed %.1f ms after painting)\n", shown, peak,
                    packing);
    }

    int rows = 0;
    const PairTiming grid = TimePairs(
        pairs, [&] { window.reset(); }, [&] { rows = OpenGrid(context, vini, window); },
        [&] { SettleGrid(*window); }, [&] { TimeCommandMs(QStringLiteral("cat"), { catalogue }); });
    if (rows != cards) {
        std::fprintf(stderr, "the grid shows %d rows of %d\n", rows, cards);
        return 1;
    }
    ReportTiming(QStringLiteral("export grid open, %1, click to painted").arg(size), grid, QStringLiteral("cat"), 2);

    const QString exported = ExportWorkbook::Path(folder);
    const QString copy = folder + QStringLiteral("copia.vin");
    const auto exportFile = [&] {
        window->findChild<QAbstractButton*>(QStringLiteral("cmdEsporta"))->click();
        while (window->busy())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    };
    const auto copyFile = [&] { TimeCommandMs(QStringLiteral("cp"), { catalogue, copy }); };
    const PairTiming write = TimePairs(pairs, exportFile, copyFile);
    if (!QFileInfo(exported).isFile() || QFileInfo(exported).size() == 0) {
        std::fprintf(stderr, "the export wrote no file\n");
        return 1;
    }
    std::printf("export file %.1f MB, catalogue %.1f MB\n", QFileInfo(exported).size() / 1e6,
                QFileInfo(catalogue).size() / 1e6);
    ReportTiming(QStringLiteral("export write, %1, Si to file complete").arg(size), write, QStringLiteral("cp"), 2);
    const PairTiming durable = TimePairs(pairs, exportFile, [&] {
        copyFile();
        TimeCommandMs(QStringLiteral("sync"), { copy });
    });
    ReportTiming(QStringLiteral("export write, %1, Si to file complete").arg(size), durable,
                 QStringLiteral("cp + sync"), 2);
    QFile::remove(copy);
    QFile::remove(exported);
    return 0;
}
