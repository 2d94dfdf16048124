// Searching a large catalogue, as ratios to reading it with ScanCards alone in the same run.
// Usage: bench_core_search [cards] (default 100000).

#include "CatalogueGenerator.h"
#include "search/HitLine.h"
#include "storage/CatalogueStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace
{

constexpr int kRuns = 5;

// Best of a few runs, in milliseconds.
double timeBest(const std::function<void()>& work)
{
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    return *std::min_element(times.begin(), times.end());
}

using Filters = std::array<QString, SearchFilterCount>;

qsizetype searchAndSort(const QString& path, const Filters& texts, QList<QString>* keep = nullptr)
{
    const CardFilter filter(texts);
    QList<QString> hits;
    CatalogueStore store;
    store.OpenCatalogue(path, CatalogueStore::Access::Read);
    CollectHits(store, filter, hits);
    store.CloseCatalogue();
    SortHitLines(hits);
    if (keep)
        *keep = hits;
    return hits.size();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int cards = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Bench.vin"));
    GenerateCatalogue(path, cards, 7);

    volatile long sink = 0;
    const double scan = timeBest([&] {
        CatalogueStore store;
        store.OpenCatalogue(path, CatalogueStore::Access::Read);
        store.ScanCards([&](int, const WineRecord& r) {
            sink = sink + r.data()[0];
            return true;
        });
        store.CloseCatalogue();
    });
    std::printf("%d cards; ScanCards alone: %.1f ms (baseline 1.00)\n", cards, scan);

    struct Case {
        const char* name;
        Filters filters;
    };
    Filters none;
    Filters two;
    two[0] = QStringLiteral("barolo");
    two[1] = QStringLiteral("rossi");
    Filters ten;
    const char* const words[10] = { "o", "a", "g", "a", "ita", "o", "i", "a", "20", "e" };
    for (int i = 0; i < 10; ++i)
        ten[static_cast<size_t>(i)] = QString::fromLatin1(words[i]);
    Filters rare;
    rare[9] = QStringLiteral("zzz non presente");
    const Case cases[] = { { "no filter (every card a hit)", none },
                           { "name and producer", two },
                           { "ten filters", ten },
                           { "one filter, no hit", rare } };
    QList<QString> all;
    for (const Case& c : cases) {
        qsizetype hits = 0;
        const double t = timeBest([&] { hits = searchAndSort(path, c.filters, c.filters == none ? &all : nullptr); });
        std::printf("search + sort, %-30s %7lld hits: %8.1f ms  ratio %.2f\n", c.name, static_cast<long long>(hits), t,
                    t / scan);
    }

    // Find in the list: a walk over the whole list for a text that is not there.
    const double find = timeBest([&] { sink = sink + FindInHitList(all, 0, QStringLiteral("zzz"), QString()); });
    std::printf("find in a list of %lld lines (no match):     %8.1f ms  ratio %.2f\n",
                static_cast<long long>(all.size()), find, find / scan);

    // Opening a hit: every card's line is built and compared.
    const QString wanted = TrimBlanks(all.value(all.size() / 2));
    const double open = timeBest([&] {
        CatalogueStore store;
        store.OpenCatalogue(path, CatalogueStore::Access::Read);
        store.ScanCards([&](int position, const WineRecord& r) {
            if (TrimBlanks(HitLine(r)) == wanted)
                sink = sink + position;
            return true;
        });
        store.CloseCatalogue();
    });
    std::printf("opening a hit (scan comparing lines):            %8.1f ms  ratio %.2f\n", open, open / scan);
    return 0;
}
