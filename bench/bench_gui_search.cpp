// The search window on a generated catalogue, as the user meets it: from the click on Cerca
// to the list of hits painted. Baselines timed in alternating pairs: SQLite sorting the same
// hit lines with ORDER BY (every filter empty), and grep over the file (name and producer).
// Memory: the growth while searching, and what stays once the window is closed.
//   bench_gui_search FOLDER CARDS [PAIRS]
//   bench_gui_search FOLDER CARDS once    one search with every filter empty, then the window
//                                         closed: for a heap profiler
#include "BenchSupport.h"
#include "CatalogueGenerator.h"
#include "editor/Vini.h"
#include "search/HitLine.h"
#include "search/HitList.h"
#include "search/TrovaVini.h"
#include "storage/CatalogueStore.h"
#include "ui/AppContext.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sqlite3.h>

namespace
{

// The catalogue's five fields of a hit line in an SQLite table, made once beside it.
bool MakeDatabase(const QString& catalogue, const QString& database)
{
    if (QFileInfo::exists(database))
        return true;
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(database).constData(), &db) != SQLITE_OK)
        return false;
    sqlite3_exec(db, "CREATE TABLE vini(nome TEXT, produttore TEXT, fornitore TEXT, tel TEXT, prezzo TEXT);"
                     "BEGIN;",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO vini VALUES(?,?,?,?,?)", -1, &insert, nullptr);
    CatalogueStore store;
    store.OpenCatalogue(catalogue, CatalogueStore::Access::Read);
    store.ScanCards([&](int, const WineRecord& r) {
        const Field fields[] = { Field::Nome, Field::Produttore, Field::Fornitore, Field::Tel, Field::Prezzo };
        for (int i = 0; i < 5; ++i) {
            const QByteArray text = r.text(fields[i]).toUtf8();
            sqlite3_bind_text(insert, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        }
        sqlite3_step(insert);
        sqlite3_reset(insert);
        return true;
    });
    store.CloseCatalogue();
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return true;
}

// The hit lines of every card, built and sorted by SQLite, each read once.
long SqliteSortedLines(const QString& database)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(database).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    const char* query = "SELECT substr(nome || '                              ', 1, 30) || '  Produttore: ' || "
                        "substr(produttore || '                              ', 1, 30) || '  Fornitore: ' || "
                        "substr(fornitore || '                              ', 1, 30) || '  Tel. ' || "
                        "substr(tel || '                  ', 1, 18) || '  \xE2\x82\xAC ' || prezzo AS line "
                        "FROM vini ORDER BY upper(line)";
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, query, -1, &select, nullptr);
    long bytes = 0;
    while (sqlite3_step(select) == SQLITE_ROW)
        bytes += sqlite3_column_bytes(select, 0) + (sqlite3_column_text(select, 0) ? 1 : 0);
    sqlite3_finalize(select);
    sqlite3_close(db);
    return bytes;
}

// The search window opened on the card window and the filters typed, as the user leaves it
// before clicking Cerca.
std::unique_ptr<TfrmTrovaVini> OpenSearch(AppContext& context, TfrmVini& vini, const QString& name,
                                          const QString& producer)
{
    auto window = std::make_unique<TfrmTrovaVini>(context, vini);
    window->setCaller(DialogCaller::CardWindow);
    window->show();
    QCoreApplication::processEvents();
    window->findChild<QLineEdit*>(QStringLiteral("txtNome"))->setText(name);
    window->findChild<QLineEdit*>(QStringLiteral("txtProduttore"))->setText(producer);
    return window;
}

// From the click on Cerca to the list painted; the number of hits.
int ClickCerca(TfrmTrovaVini& window)
{
    window.findChild<QPushButton*>(QStringLiteral("btnCerca"))->click();
    // The hits are collected off the interface thread; the list is there once it is done.
    while (window.busy())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    window.findChild<QListView*>(QStringLiteral("lstRecords"))->viewport()->repaint();
    QCoreApplication::processEvents();
    return int(window.hits().size());
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_gui_search FOLDER CARDS [PAIRS]\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const int cards = std::atoi(argv[2]);
    const bool once = argc > 3 && std::strcmp(argv[3], "once") == 0;
    const int pairs = argc > 3 && !once ? std::atoi(argv[3]) : 5;
    const QString catalogue = folder + QStringLiteral("/bench_%1.vin").arg(cards);
    if (QFileInfo(catalogue).size() != qint64(cards) * RecordSize)
        GenerateCatalogue(catalogue, cards, 7);

    QuietAppContext context(folder + QLatin1Char('/'));
    TfrmVini vini(context);
    vini.openCatalogue(catalogue, QStringLiteral("bench"));
    if (once) {
        auto window = OpenSearch(context, vini, QString(), QString());
        const int hits = ClickCerca(*window);
        window.reset();
        QCoreApplication::processEvents();
        std::printf("%d hits\n", hits);
        return hits == cards ? 0 : 1;
    }
    const QString database = folder + QStringLiteral("/bench_%1.sqlite").arg(cards);
    if (!MakeDatabase(catalogue, database))
        return 1;
    const QString size = cards >= 1000000 ? QStringLiteral("%1M").arg(cards / 1000000)
                                          : QStringLiteral("%1k").arg(cards / 1000);

    // Memory first, on a process that has not searched yet.
    {
        auto window = OpenSearch(context, vini, QString(), QString());
        const double before = ResidentMb();
        ResetPeakResident();
        ClickCerca(*window);
        const double peak = PeakResidentMb() - before;
        window.reset();
        QCoreApplication::processEvents();
        const double after = ResidentMb() - before;
        Report(QStringLiteral("search, filters empty, %1: memory growth").arg(size), peak, QStringLiteral("MB"),
               cards >= 1000000 ? 200 : 50);
        Report(QStringLiteral("search, filters empty, %1: still held after closing").arg(size), after,
               QStringLiteral("MB"), 50);
    }

    std::unique_ptr<TfrmTrovaVini> window;
    int hits = 0;
    const PairTiming all = TimePairs(
        pairs, [&] { window = OpenSearch(context, vini, QString(), QString()); }, [&] { hits = ClickCerca(*window); },
        [&] { SqliteSortedLines(database); });
    window.reset();
    ReportTiming(QStringLiteral("search, filters empty, %1 (%2 hits)").arg(size).arg(hits), all,
                 QStringLiteral("SQLite ORDER BY"), 0.35);

    if (cards < 1000000) {
        const PairTiming two = TimePairs(
            pairs,
            [&] { window = OpenSearch(context, vini, QStringLiteral("barolo"), QStringLiteral("rossi")); },
            [&] { hits = ClickCerca(*window); },
            [&] {
                TimeCommandMs(QStringLiteral("env"),
                              { QStringLiteral("LC_ALL=C"), QStringLiteral("grep"), QStringLiteral("-a"),
                                QStringLiteral("-c"), QStringLiteral("-i"), QStringLiteral("barolo"), catalogue },
                             folder + QStringLiteral("/grep.out"));
            });
        window.reset();
        ReportTiming(QStringLiteral("search, name + producer, %1 (%2 hits)").arg(size).arg(hits), two,
                     QStringLiteral("grep -c -i"), 0.2);
    }
    return 0;
}
