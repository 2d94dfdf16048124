// Appends N cards named PREFIX-0 .. PREFIX-(N-1) to a catalogue, one command each, as a
// running copy of the program does when it saves new cards.
//   helper_append CATALOGUE PREFIX COUNT [--overwrite] [--report] [--go FILE]
// --overwrite: after every fourth append, the card appended just before it is saved again
//              in place with the note "aggiornata", as an edit of a stored card.
// --report:    prints "ok NAME" once each append has been reported successful.
// --go FILE:   starts only once FILE exists, so that several copies start at one moment.
#include "storage/CatalogueStore.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>
#include <cstdio>
#include <thread>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: helper_append CATALOGUE PREFIX COUNT [--overwrite] [--report] [--go FILE]\n");
        return 2;
    }
    const int count = args[3].toInt();
    const bool overwrite = args.contains(QStringLiteral("--overwrite"));
    const bool report = args.contains(QStringLiteral("--report"));
    const qsizetype go = args.indexOf(QStringLiteral("--go"));
    if (go > 0 && go + 1 < args.size()) {
        while (!QFileInfo::exists(args[go + 1]))
            std::this_thread::yield();
    }
    const auto card = [&](int i) {
        WineRecord r;
        const QString name = args[2] + QLatin1Char('-') + QString::number(i);
        r.setText(Field::Nome, name);
        r.setText(Field::Produttore, QStringLiteral("Produttore di ") + name);
        return r;
    };
    int previous = 0;
    try {
        for (int i = 0; i < count; ++i) {
            CatalogueStore store;
            store.OpenCatalogue(args[1], CatalogueStore::Access::Write);
            const int position = store.AppendCard(card(i));
            store.CloseCatalogue();
            if (report) {
                std::printf("ok %s\n", qPrintable(card(i).text(Field::Nome)));
                std::fflush(stdout);
            }
            if (overwrite && i % 4 == 3) {
                WineRecord updated = card(i - 1);
                updated.setText(Field::Note, QStringLiteral("aggiornata"));
                store.OpenCatalogue(args[1], CatalogueStore::Access::Write);
                store.WriteCard(previous, updated);
                store.CloseCatalogue();
            }
            previous = position;
        }
    } catch (const StoreError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
