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

double timeOnce(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e6;
}

// Best of a few runs of `work`, and of the baseline run between them, in milliseconds:
// the machine is shared, so both are measured under the same load.
struct Timing {
    double work;
    double baseline;
    double ratio() const { return work / baseline; }
};

std::function<void()> baselineWork;

Timing timeBest(const std::function<void()>& work)
{
    Timing best { 1e300, 1e300 };
    for (int i = 0; i < kRuns; ++i) {
        best.baseline = std::min(best.baseline, timeOnce(baselineWork));
        best.work = std::min(best.work, timeOnce(work));
    }
    return best;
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
    baselineWork = [&] {
        CatalogueStore store;
        store.OpenCatalogue(path, CatalogueStore::Access::Read);
        store.ScanCards([&](int, const WineRecord& r) {
            sink = sink + r.data()[0];
            return true;
        });
        store.CloseCatalogue();
    };
    const auto report = [](const char* what, const Timing& t) {
        std::printf("%-52s %8.1f ms  ScanCards %6.1f ms  ratio %6.2f\n", what, t.work, t.baseline, t.ratio());
    };
    std::printf("%d cards; every ratio is to ScanCards alone, timed alongside\n", cards);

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
        const Timing t = timeBest([&] { hits = searchAndSort(path, c.filters, c.filters == none ? &all : nullptr); });
        const QByteArray what = QStringLiteral("search, %1 (%2 hits)").arg(QLatin1String(c.name)).arg(hits).toUtf8();
        report(what.constData(), t);
    }

    // The two steps of a search where every card is a hit.
    QList<QString> collected;
    const Timing collect = timeBest([&] {
        collected.clear();
        CatalogueStore store;
        store.OpenCatalogue(path, CatalogueStore::Access::Read);
        CollectHits(store, CardFilter(none), collected);
        store.CloseCatalogue();
    });
    const Timing sort = timeBest([&] {
        QList<QString> lines = collected;
        SortHitLines(lines);
    });
    report("  of which scan and hit lines", collect);
    report("  of which sorting", sort);

    // Find in the list: a walk over the whole list for a text that is not there.
    report("find in the whole list, no line matching",
           timeBest([&] { sink = sink + FindInHitList(all, 0, QStringLiteral("zzz"), QString()); }));

    // Opening a hit: every card's line is built and compared.
    const QString wanted = all.value(all.size() / 2);
    const Timing open = timeBest([&] {
        CatalogueStore store;
        store.OpenCatalogue(path, CatalogueStore::Access::Read);
        store.ScanCards([&](int position, const WineRecord& r) {
            if (SameHitLine(HitLine(r), wanted))
                sink = sink + position;
            return true;
        });
        store.CloseCatalogue();
    });
    report("opening a hit (every card's line compared)", open);
    return 0;
}
