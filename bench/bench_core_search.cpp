// The steps of a search on a large catalogue, each timed in alternating pairs with reading
// the catalogue through ScanCards alone, so the ratios show what each step adds to the read.
//   bench_core_search [CARDS] [PAIRS]   (default 100000 cards, 5 pairs)

#include "BenchSupport.h"
#include "CatalogueGenerator.h"
#include "search/CardFilter.h"
#include "search/HitLine.h"
#include "search/HitLines.h"
#include "storage/CatalogueStore.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>

namespace
{

using Filters = std::array<QString, SearchFilterCount>;

// Opens the catalogue read-only, gathers into a fresh list the hits of a CardFilter built from the
// texts, closes the store and returns the list unsorted, so each timed run includes opening and
// closing the file.
HitLines Collect(const QString& path, const Filters& texts)
{
    HitLines hits;
    CatalogueStore store;
    store.OpenCatalogue(path, CatalogueStore::Access::Read);
    CollectHits(store, CardFilter(texts), hits);
    store.CloseCatalogue();
    return hits;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // A count that is missing takes the default; one below 1, or not a number (atoi gives 0),
    // becomes 1.
    const int cards = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    const int pairs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    // The catalogue lives in this temporary folder, which is removed with it when main returns.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Bench.vin"));
    GenerateCatalogue(path, cards, 7);

    // Each timed step adds into this volatile value, so its reads of the cards count as used and
    // cannot be dropped.
    volatile long sink = 0;
    // The baseline for most rows: every card is read, and only its first byte is added to the
    // sink.
    const auto scan = [&] {
        CatalogueStore store;
        store.OpenCatalogue(path, CatalogueStore::Access::Read);
        store.ScanCards([&](int, const WineRecord& r) {
            sink = sink + r.data()[0];
            return true;
        });
        store.CloseCatalogue();
    };
    const auto show = [](const char* what, const PairTiming& t) {
        std::printf("%-50s %8.1f ms  ScanCards %7.1f ms  ratio %6.2f\n", what, t.workMs, t.baselineMs, t.ratio);
        std::fflush(stdout);
    };
    std::printf("%d cards; every ratio is to ScanCards alone, timed in alternating pairs\n", cards);

    Filters none;
    Filters two;
    two[0] = QStringLiteral("barolo");
    two[1] = QStringLiteral("rossi");
    Filters ten;
    // Slots 0 to 9 get one short text each, so every card is tested against ten filters.
    const char* const words[10] = { "o", "a", "g", "a", "ita", "o", "i", "a", "20", "e" };
    for (int i = 0; i < 10; ++i)
        ten[size_t(i)] = QString::fromLatin1(words[i]);
    Filters rare;
    // Only slot 9 is set, so a single filter runs and no card should match it.
    rare[9] = QStringLiteral("zzz non presente");
    const struct {
        const char* name;
        Filters filters;
    } cases[] = { { "no filter (every card a hit)", none },
                  { "name and producer", two },
                  { "ten filters", ten },
                  { "one filter, no hit", rare } };
    for (const auto& c : cases) {
        qsizetype hits = 0;
        // The work is Collect followed by sorting, paired with the plain scan; hits keeps the size
        // from the last run for the label.
        const PairTiming t = TimePairs(
            pairs,
            [&] {
                HitLines found = Collect(path, c.filters);
                found.sort();
                hits = found.size();
            },
            scan);
        const QByteArray what = QStringLiteral("search, %1 (%2 hits)").arg(QLatin1String(c.name)).arg(hits).toUtf8();
        show(what.constData(), t);
    }

    // The two steps of a search where every card is a hit.
    show("  of which scan and hit slots",
         TimePairs(
             pairs, [&] { Collect(path, none); }, scan));
    // The sorted full list is built once, outside any timing, for the find and opening rows below.
    const HitLines all = [&] {
        HitLines found = Collect(path, none);
        found.sort();
        return found;
    }();
    // The baseline here is Collect alone, so the ratio is what sorting adds to the scan and hit
    // slots.
    show("  scan, hit slots and sorting",
         TimePairs(
             pairs,
             [&] {
                 HitLines again = Collect(path, none);
                 again.sort();
             },
             [&] { Collect(path, none); }));
    std::printf("%-50s (the last row is timed against the scan and hit slots alone, not ScanCards)\n", "");

    // Find in the list: a walk over the whole list for a text that is not there.
    show("find in the whole list, no line matching",
         TimePairs(
             pairs, [&] { sink = sink + all.find(0, QStringLiteral("zzz"), QString()); }, scan));

    // Opening a hit: every card's line is built and compared.
    const QString wanted = all.line(all.size() / 2);
    // The wanted text is the line in the middle of the sorted list, so about one card matches, yet
    // the line of each card is still built and compared.
    show("opening a hit (every card's line compared)",
         TimePairs(
             pairs,
             [&] {
                 CatalogueStore store;
                 store.OpenCatalogue(path, CatalogueStore::Access::Read);
                 store.ScanCards([&](int position, const WineRecord& r) {
                     if (SameHitLine(HitLine(r), wanted))
                         sink = sink + position;
                     return true;
                 });
                 store.CloseCatalogue();
             },
             scan));
    return 0;
}
