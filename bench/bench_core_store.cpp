// Reading a large catalogue: a plain sequential read in large blocks against ScanCards
// visiting every card, and ScanCards decoding the ten searchable fields.
//   bench_core_store [cards=100000] [folder=/tmp] [pairs=7]
#include "BenchSupport.h"
#include "CatalogueGenerator.h"
#include "storage/CatalogueStore.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <unistd.h>
#include <vector>

namespace
{

// The ten fields that decodeTen decodes on each card.
const Field kSearchable[] = { Field::Nome,    Field::Produttore, Field::Designazione, Field::Fornitore, Field::Nazione,
                              Field::Regione, Field::Zona,       Field::Cantina,      Field::Annata,    Field::Note };

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int cards = args.size() > 1 ? args[1].toInt() : 100000;
    const QString folder = args.size() > 2 ? args[2] : QStringLiteral("/tmp");
    const QString path = folder + QStringLiteral("/bench_store_%1.vin").arg(cards);
    // A file of exactly cards × RecordSize bytes from an earlier run is reused; any other size
    // makes a new one.
    if (QFileInfo(path).size() != qint64(cards) * RecordSize)
        GenerateCatalogue(path, cards);
    const qint64 bytes = qint64(cards) * RecordSize;

    volatile unsigned long long sink = 0;
    // Reads the file in 4 MiB blocks and adds the last byte of each block, so the reads count as
    // used without touching every byte.
    auto plainRead = [&] {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
        std::vector<char> block(4 << 20);
        unsigned long long sum = 0;
        ssize_t n;
        while ((n = ::read(fd, block.data(), block.size())) > 0)
            sum += static_cast<unsigned char>(block[static_cast<size_t>(n) - 1]);
        ::close(fd);
        sink = sink + sum;
    };
    // Visits each card and adds its position and first byte, which decodes none of its fields.
    auto visit = [&] {
        CatalogueStore store;
        store.OpenCatalogue(path, CatalogueStore::Access::Read);
        unsigned long long sum = 0;
        store.ScanCards([&](int position, const WineRecord& r) {
            sum += static_cast<unsigned>(position) + static_cast<unsigned char>(r.data()[0]);
            return true;
        });
        store.CloseCatalogue();
        sink = sink + sum;
    };
    // Decodes the ten searchable texts of each card and adds their lengths.
    auto decodeTen = [&] {
        CatalogueStore store;
        store.OpenCatalogue(path, CatalogueStore::Access::Read);
        unsigned long long sum = 0;
        store.ScanCards([&](int, const WineRecord& r) {
            for (Field f : kSearchable)
                sum += static_cast<unsigned long long>(r.text(f).size());
            return true;
        });
        store.CloseCatalogue();
        sink = sink + sum;
    };

    // After this read, both sides of the first pair find the file in memory, so neither pays for
    // the disk.
    plainRead(); // warm the page cache
    // A given count below 1, or not a number, becomes 1.
    const int pairs = args.size() > 3 ? std::max(1, args[3].toInt()) : 7;
    std::printf("catalogue: %d cards, %.1f MB, page cache warm; %d alternating pairs, medians\n", cards, bytes / 1e6,
                pairs);
    // Goals as times against the plain read: visiting at 70% of its throughput, decoding at 30%.
    ReportTiming(QStringLiteral("ScanCards, visit every card"), TimePairs(pairs, visit, plainRead),
                 QStringLiteral("plain read"), 1 / 0.70);
    // 1 / 0.30 gives a limit of about 3.33 times the plain read, against about 1.43 for visiting.
    ReportTiming(QStringLiteral("ScanCards, decode 10 fields"), TimePairs(pairs, decodeTen, plainRead),
                 QStringLiteral("plain read"), 1 / 0.30);
    return 0;
}
