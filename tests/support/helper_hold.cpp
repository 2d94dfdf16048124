// Holds a catalogue open in one command, as a copy of the program does while it works on it,
// until it is killed: the tests stop it (SIGSTOP) to play a copy frozen with the lock, or
// start it while the lock is taken to play a copy frozen while it waits.
//   helper_hold CATALOGUE read|write
// Prints "held" once the lock is taken.
#include "storage/CatalogueStore.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>
#include <unistd.h>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: helper_hold CATALOGUE read|write\n");
        return 2;
    }
    CatalogueStore store;
    try {
        store.OpenCatalogue(
            args[1], args[2] == QLatin1String("read") ? CatalogueStore::Access::Read : CatalogueStore::Access::Write);
    } catch (const StoreError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    std::printf("held\n");
    std::fflush(stdout);
    for (;;)
        ::pause();
}
