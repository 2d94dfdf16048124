// The cellar overview of a large catalogue, as the user meets it: from asking for the window
// to its table painted, against reading the cellar book file (`cat` of it), timed in
// alternating pairs.
//   bench_gui_cellar FOLDER CARDS MOVEMENTS [PAIRS]

#include "BenchSupport.h"
#include "CatalogueGenerator.h"
#include "cellar/CellarBook.h"
#include "cellar/CellarOverview.h"
#include "cellar/RiepilogoCantina.h"
#include "ui/AppContext.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QTableView>
#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: bench_gui_cellar FOLDER CARDS MOVEMENTS [PAIRS]\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]) + QLatin1Char('/');
    const int cards = std::atoi(argv[2]);
    const int movements = std::atoi(argv[3]);
    const int pairs = argc > 4 ? std::atoi(argv[4]) : 5;
    const QString catalogue = folder + QStringLiteral("cantina_%1.vin").arg(cards);
    if (QFileInfo(catalogue).size() != qint64(cards) * 2997)
        GenerateCatalogue(catalogue, cards, 11);

    // A book as years of a wine bar's use leave it: purchases into a few dozen places, bottles
    // taken out and moved, drinking windows, spread over a tenth of the cards.
    const QString book = CellarBook::PathFor(catalogue);
    {
        QFile file(book);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 1;
        QRandomGenerator random(5);
        const QDate start(2015, 1, 1);
        QByteArray bytes;
        // Where each card's bottles lie and how many: bottles go out and move only from
        // where there are some, as the window allows.
        QHash<int, std::pair<QString, int>> stock;
        for (int i = 0; i < movements; ++i) {
            const int position = 1 + int(random.bounded(std::max(1, cards / 10))) * 10 % cards;
            const QDate date = start.addDays(i / 60);
            auto& [place, bottles] = stock[position];
            if (place.isEmpty())
                place = QStringLiteral("Scaffale %1, fila %2")
                            .arg(QChar(u'A' + random.bounded(8)))
                            .arg(1 + random.bounded(6));
            CellarEntry entry;
            const int kind = i % 10;
            if (kind == 0) {
                entry = CellarEntry::DrinkingWindow(position, date, 2020 + int(random.bounded(5)),
                                                    2026 + int(random.bounded(10)));
            } else if ((kind == 1 || kind == 2) && bottles > 0) {
                entry = CellarEntry::TakeOut(position, date, 1, place, QStringLiteral("Cena"));
                bottles -= 1;
            } else if (kind == 3 && bottles > 0) {
                const QString to = QStringLiteral("Cantinetta %1").arg(1 + random.bounded(4));
                entry = CellarEntry::Move(position, date, bottles, place, to, QString());
                place = to;
            } else {
                entry = CellarEntry::Purchase(position, date, 6, place, 1000 + qint64(random.bounded(9000)),
                                              QStringLiteral("Ordine %1").arg(i));
                bottles += 6;
            }
            bytes += CellarBook::Encode(entry);
        }
        if (file.write(bytes) != bytes.size())
            return 1;
    }
    std::printf("catalogue %.0f MB, cellar book %.1f MB (%d movements)\n", QFileInfo(catalogue).size() / 1e6,
                QFileInfo(book).size() / 1e6, movements);

    QuietAppContext context(folder);
    std::unique_ptr<TfrmRiepilogoCantina> window;
    int rows = 0;
    // From asking for the window to its first turn of the event loop.
    const auto openWindow = [&] {
        window = std::make_unique<TfrmRiepilogoCantina>(context, nullptr, catalogue, QStringLiteral("Bench"), nullptr);
        window->show();
        QCoreApplication::processEvents();
    };
    const PairTiming open = TimePairs(
        pairs, [&] { window.reset(); },
        [&] {
            openWindow();
            auto* table = window->findChild<QTableView*>();
            if (table) {
                table->viewport()->repaint();
                rows = table->model()->rowCount();
            }
        },
        [&] { TimeCommandMs(QStringLiteral("cat"), { book }); });
    if (rows == 0) {
        std::fprintf(stderr, "the overview shows no wine\n");
        return 1;
    }
    std::printf("overview rows: %d\n", rows);
    const QString what = QStringLiteral("cellar overview, %1k cards, %2k movements, open to painted")
                             .arg(cards / 1000)
                             .arg(movements / 1000);
    ReportTiming(what, open, QStringLiteral("cat of the book"), 2);
    // The same against the program's own reading of the book (read, checked and parsed), and
    // what of the time the overview's data takes without the window.
    const PairTiming againstLoad = TimePairs(
        pairs, [&] { window.reset(); }, openWindow,
        [&] {
            if (!CellarBook::Load(catalogue))
                std::fprintf(stderr, "the book could not be read\n");
        });
    ReportTiming(what, againstLoad, QStringLiteral("reading the book (CellarBook::Load)"), 2);
    std::printf("  of which the overview's data alone (CellarOverview::Load): %.0f ms\n", TimeOnceMs([&] {
                    if (!CellarOverview::Load(catalogue))
                        std::fprintf(stderr, "the overview could not be read\n");
                }));
    window.reset();
    QFile::remove(book);
    return 0;
}
