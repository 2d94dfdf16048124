// Imports a CSV file into a catalogue, as a running copy of the program does, so that the
// tests can kill it half-way.
//   helper_import CSV CATALOGUE
// Prints "ok N" once the import of N cards has been reported successful.
#include "storage/CsvImport.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: helper_import CSV CATALOGUE\n");
        return 2;
    }
    const Result<int> imported = CsvImport::Import(args[1], args[2]);
    if (!imported) {
        std::fprintf(stderr, "%s\n", qPrintable(imported.error()));
        return 1;
    }
    std::printf("ok %d\n", imported.value());
    return 0;
}
