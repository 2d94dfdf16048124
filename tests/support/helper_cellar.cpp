// Adds movements to the cellar book of a catalogue, one command each, as a running copy of
// the program does when bottles are bought and taken out.
//   helper_cellar CATALOGUE POSITION LOCATION COUNT [--report] [--go FILE]
// Movement i (from 0) buys two bottles at LOCATION when i is even and takes one out when it
// is odd; its note is "LOCATION-i".
// --report: prints "ok LOCATION-i" once each movement has been reported done.
// --go FILE: starts only once FILE exists, so that several copies start at one moment.
#include "cellar/CellarBook.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>
#include <cstdio>
#include <thread>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 5) {
        std::fprintf(stderr, "usage: helper_cellar CATALOGUE POSITION LOCATION COUNT [--report] [--go FILE]\n");
        return 2;
    }
    const int position = args[2].toInt();
    const QString location = args[3];
    const int count = args[4].toInt();
    const bool report = args.contains(QStringLiteral("--report"));
    const qsizetype go = args.indexOf(QStringLiteral("--go"));
    if (go > 0 && go + 1 < args.size()) {
        while (!QFileInfo::exists(args[go + 1]))
            std::this_thread::yield();
    }
    const QDate day(2026, 3, 1);
    for (int i = 0; i < count; ++i) {
        const QString note = location + QLatin1Char('-') + QString::number(i);
        const CellarEntry entry = i % 2 == 0 ? CellarEntry::Purchase(position, day, 2, location, 1250, note)
                                             : CellarEntry::TakeOut(position, day, 1, location, note);
        if (const Status added = CellarBook::Append(args[1], entry); !added) {
            std::fprintf(stderr, "%s\n", qPrintable(added.error()));
            return 1;
        }
        if (report) {
            std::printf("ok %s\n", qPrintable(note));
            std::fflush(stdout);
        }
    }
    return 0;
}
