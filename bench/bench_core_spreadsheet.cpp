// The spreadsheet commands on a large catalogue, each as a ratio to a baseline measured
// side by side in alternating pairs (work, baseline, work, baseline, ...), median of the pairs:
//   export: XlsxWorkbook::Save / ExportWorkbook::Save (the .xls) on the same table;
//   import: CsvImport::Import of a CSV with one row per card / `cp` of the catalogue it made,
//           and / `cp` followed by `sync` of the copy (the import syncs its catalogue);
// and the peak memory each takes above the idle process, measured in a fresh child process.
// Usage: bench_core_spreadsheet [cards=100000] [folder=/tmp] [pairs=5]
#include "BenchSupport.h"
#include "CatalogueGenerator.h"
#include "output/ExportWorkbook.h"
#include "output/XlsxWorkbook.h"
#include "storage/CatalogueStore.h"
#include "storage/CsvImport.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <vector>

namespace
{

// The peak resident memory `work` adds to the process as it is now, in MB.
double PeakGrowthMb(const std::function<void()>& work)
{
    const double idle = ResidentMb();
    ResetPeakResident();
    work();
    return PeakResidentMb() - idle;
}

ExportTable ReadTable(const QString& catalogue)
{
    ExportTable table;
    CatalogueStore store;
    store.OpenCatalogue(catalogue, CatalogueStore::Access::Read);
    table.setRowCount(store.CardCount());
    store.ScanCards([&table](int, const WineRecord& record) {
        table.appendCard(record);
        return true;
    });
    store.CloseCatalogue();
    // Packed, as the export window holds the rows a moment after showing them.
    table.finishFilling();
    table.packRest();
    return table;
}

// The catalogue as a spreadsheet program saves it: UTF-8 with a byte order mark, semicolons,
// CR LF, values quoted where they need it.
void WriteCsv(const QString& catalogue, const QString& csv)
{
    QFile out(csv);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(csv));
    QByteArray chunk = "\xEF\xBB\xBF";
    const auto value = [&chunk](const QString& text) {
        QByteArray bytes = text.toUtf8();
        if (bytes.contains(';') || bytes.contains('"') || bytes.contains('\n') || bytes.contains('\r')) {
            bytes.replace("\"", "\"\"");
            bytes = '"' + bytes + '"';
        }
        chunk += bytes;
    };
    for (int f = 0; f < TextFieldCount; ++f) {
        if (f > 0)
            chunk += ';';
        value(XlsxWorkbook::Headers()[size_t(f)]);
    }
    chunk += "\r\n";
    CatalogueStore store;
    store.OpenCatalogue(catalogue, CatalogueStore::Access::Read);
    store.ScanCards([&](int, const WineRecord& record) {
        for (int f = 0; f < TextFieldCount; ++f) {
            if (f > 0)
                chunk += ';';
            value(record.text(fieldAt(f)));
        }
        chunk += "\r\n";
        if (chunk.size() > (1 << 20)) {
            out.write(chunk);
            chunk.clear();
        }
        return true;
    });
    store.CloseCatalogue();
    out.write(chunk);
}

int ChildMode(const QStringList& args)
{
    // --memory-import CSV CATALOGUE | --memory-export CATALOGUE XLSX
    double mb = -1;
    if (args[1] == QLatin1String("--memory-import")) {
        QFile::remove(args[3]);
        mb = PeakGrowthMb([&] {
            if (!CsvImport::Import(args[2], args[3]))
                qFatal("import failed");
        });
    } else {
        const ExportTable table = ReadTable(args[2]);
        mb = PeakGrowthMb([&] {
            if (!XlsxWorkbook::Save(args[3], table))
                qFatal("export failed");
        });
    }
    std::printf("%.1f\n", mb);
    return 0;
}

double ChildMeasure(const QStringList& args)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), args);
    child.waitForFinished(-1);
    return child.exitCode() == 0 ? child.readAllStandardOutput().trimmed().toDouble() : -1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() > 1 && args[1].startsWith(QLatin1String("--memory")))
        return ChildMode(args);
    const int cards = args.size() > 1 ? args[1].toInt() : 100000;
    const QString base = args.size() > 2 ? args[2] : QStringLiteral("/tmp");
    const int pairs = args.size() > 3 ? args[3].toInt() : 5;

    QTemporaryDir dir(base + QStringLiteral("/bench_spreadsheet_XXXXXX"));
    const QString folder = dir.path() + QLatin1Char('/');
    const QString catalogue = folder + QStringLiteral("Bench.vin");
    GenerateCatalogue(catalogue, cards, 7);
    const QString csv = folder + QStringLiteral("schede.csv");
    WriteCsv(catalogue, csv);

    const ExportTable table = ReadTable(catalogue);
    const QString xlsx = XlsxWorkbook::Path(folder);
    const QString xls = ExportWorkbook::Path(folder);
    bool ok = true;
    const PairTiming exported = TimePairs(
        pairs, [&] { ok = XlsxWorkbook::Save(xlsx, table).ok() && ok; },
        [&] { ok = ExportWorkbook::Save(xls, table).ok() && ok; });

    const QString imported = folder + QStringLiteral("Importato.vin");
    const QString copy = folder + QStringLiteral("Copia.vin");
    int count = 0;
    const auto importCsv = [&] {
        QFile::remove(imported);
        count = CsvImport::Import(csv, imported).valueOr(-1);
    };
    const auto copyCatalogue = [&] {
        QFile::remove(copy);
        ok = QProcess::execute(QStringLiteral("cp"), { imported, copy }) == 0 && ok;
    };
    const PairTiming import = TimePairs(pairs, importCsv, copyCatalogue);
    // The import ends with the catalogue on the disk; the same for the copy.
    const PairTiming durable = TimePairs(pairs, importCsv, [&] {
        copyCatalogue();
        ok = QProcess::execute(QStringLiteral("sync"), { copy }) == 0 && ok;
    });
    if (!ok || count != cards) {
        std::fprintf(stderr, "a run failed (imported %d of %d cards)\n", count, cards);
        return 1;
    }

    const double importMb = ChildMeasure({ QStringLiteral("--memory-import"), csv, imported });
    const double exportMb = ChildMeasure({ QStringLiteral("--memory-export"), catalogue, xlsx });

    std::printf("cards: %d; catalogue %.0f MB, CSV %.0f MB, .xlsx %.1f MB, .xls %.0f MB; %d alternating pairs, "
                "medians\n",
                cards, QFileInfo(catalogue).size() / 1e6, QFileInfo(csv).size() / 1e6, QFileInfo(xlsx).size() / 1e6,
                QFileInfo(xls).size() / 1e6, pairs);
    std::printf(".xlsx export %8.0f ms   .xls export %8.0f ms   ratio %5.2f (goal <= 3)\n", exported.workMs,
                exported.baselineMs, exported.ratio);
    std::printf("CSV import   %8.0f ms   cp catalogue %7.0f ms   ratio %5.2f (goal <= 3)\n", import.workMs,
                import.baselineMs, import.ratio);
    std::printf("CSV import   %8.0f ms   cp + sync    %7.0f ms   ratio %5.2f (goal <= 3)\n", durable.workMs,
                durable.baselineMs, durable.ratio);
    std::printf("CSV import peak memory above idle   %6.1f MB (goal <= 64)\n", importMb);
    std::printf(".xlsx export peak memory above the table %6.1f MB (constant in the number of cards)\n", exportMb);
    return 0;
}
