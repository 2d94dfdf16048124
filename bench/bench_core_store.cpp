// Reading a large catalogue: a plain sequential read in large blocks against ScanCards
// visiting every card, and ScanCards decoding the ten searchable fields.
//   bench_core_store [cards=100000] [folder=/tmp]
#include "CatalogueGenerator.h"
#include "storage/CatalogueStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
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

double medianSeconds(int runs, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(timer.nsecsElapsed() / 1e9);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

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
    if (QFileInfo(path).size() != qint64(cards) * RecordSize)
        GenerateCatalogue(path, cards);
    const qint64 bytes = qint64(cards) * RecordSize;
    const int runs = 7;

    volatile unsigned long long sink = 0;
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

    plainRead(); // warm the page cache
    const double tPlain = medianSeconds(runs, plainRead);
    const double tVisit = medianSeconds(runs, visit);
    const double tDecode = medianSeconds(runs, decodeTen);

    std::printf("catalogue: %d cards, %.1f MB, median of %d runs, page cache warm\n", cards, bytes / 1e6, runs);
    std::printf("%-28s %12.0f cards/s %8.2f GB/s  ratio 1.00\n", "plain read (4 MB blocks)", cards / tPlain,
                bytes / tPlain / 1e9);
    std::printf("%-28s %12.0f cards/s %8.2f GB/s  ratio %.2f (goal >= 0.70)\n", "ScanCards, visit", cards / tVisit,
                bytes / tVisit / 1e9, tPlain / tVisit);
    std::printf("%-28s %12.0f cards/s %8.2f GB/s  ratio %.2f (goal >= 0.30)\n", "ScanCards, decode 10 fields",
                cards / tDecode, bytes / tDecode / 1e9, tPlain / tDecode);
    return 0;
}
