// Appends N cards named PREFIX-0 .. PREFIX-(N-1) to a catalogue, one command each,
// as a running copy of the program does when it saves new cards.
#include "storage/CatalogueStore.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: helper_append CATALOGUE PREFIX COUNT\n");
        return 2;
    }
    const int count = args[3].toInt();
    try {
        for (int i = 0; i < count; ++i) {
            WineRecord r;
            const QString name = args[2] + QLatin1Char('-') + QString::number(i);
            r.setText(Field::Nome, name);
            r.setText(Field::Produttore, QStringLiteral("Produttore di ") + name);
            CatalogueStore store;
            store.OpenCatalogue(args[1], CatalogueStore::Access::Write);
            store.AppendCard(r);
            store.CloseCatalogue();
        }
    } catch (const StoreError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
