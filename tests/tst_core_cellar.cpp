/*
 * QtTest suite for the cellar book, the per-catalogue log of bottle movements. It covers:
 * encode/parse round trips; sums into a ledger; refused entries that leave the file
 * byte-identical; tolerance of torn and damaged lines; where the book file lives and how it is
 * deleted with its catalogue; drink-now ordering; price parsing. Some tests run `helper_cellar` as
 * separate processes, to add movements concurrently or to be killed mid-write. One test fills a
 * small disk. `init` gives each test function its own fresh three-card catalogue inside a
 * directory that lives as long as the test object.
 */
#include "cellar/CellarBook.h"
#include "cellar/CellarOverview.h"
#include "storage/CatalogueFiles.h"
#include "storage/CatalogueStore.h"
#include "support/Faults.h"
#include "support/Fixtures.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

// Needed so that CellarEntry can be a QTest data column.
Q_DECLARE_METATYPE(CellarEntry)

namespace
{

const QDate kDay(2026, 3, 1);

// The helper executable is expected next to the test executable.
QString Helper()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/helper_cellar");
}

// A catalogue of `cards` named cards at `path`.
void MakeCatalogue(const QString& path, int cards)
{
    // Cards are numbered from 1; with three cards, position 4 is refused as absent.
    QList<WineRecord> list;
    for (int i = 1; i <= cards; ++i)
        list << NamedCard(QStringLiteral("Vino %1").arg(i));
    WriteCatalogue(path, list);
}

// Folds the entries in list order into one ledger, as loading a book would.
CellarLedger Sum(const QList<CellarEntry>& entries)
{
    CellarLedger ledger;
    for (const CellarEntry& e : entries)
        ledger.add(e);
    return ledger;
}

// A set, so only membership is checked; counts are compared separately.
QSet<QString> Notes(const QList<CellarEntry>& entries)
{
    QSet<QString> notes;
    for (const CellarEntry& e : entries)
        notes.insert(e.note);
    return notes;
}

} // namespace

class TestCellar : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void entriesComeBackAsWritten_data();
    void entriesComeBackAsWritten();
    void stockAndLocationsAreSums();
    void refusedEntries_data();
    void refusedEntries();
    void tornAndDamagedLinesAreIgnored();
    void appendWritesOverATornEntry();
    void bookLivesBesideItsCatalogue();
    void drinkNowOrder();
    void twoCopiesAddingAtOnceLoseNothing();
    void killedCopyKeepsEveryReportedMovement();
    void fullDiskSaysWhyAndLeavesTheBook();
    void pricesAsTyped_data();
    void pricesAsTyped();

private:
    QTemporaryDir dir_;
    QString catalogue_;
};

void TestCellar::init()
{
    QVERIFY(dir_.isValid());
    // A random name per test function, so every test starts with a new catalogue and no book, even
    // though the directory is shared.
    catalogue_ = dir_.filePath(QStringLiteral("Cantina%1.vin").arg(QRandomGenerator::global()->generate()));
    MakeCatalogue(catalogue_, 3);
}

void TestCellar::entriesComeBackAsWritten_data()
{
    QTest::addColumn<CellarEntry>("entry");
    QTest::newRow("purchase with price") << CellarEntry::Purchase(1, kDay, 6, QStringLiteral("Scaffale B, fila 3"),
                                                                  1850, QStringLiteral("Fiera"));
    QTest::newRow("purchase without price") << CellarEntry::Purchase(2, kDay, 1, QString(), -1, QString());
    QTest::newRow("take out") << CellarEntry::TakeOut(3, kDay, 2, QStringLiteral("Cantinetta"),
                                                      QStringLiteral("Cena con i Rossi"));
    QTest::newRow("move") << CellarEntry::Move(1, kDay, 3, QStringLiteral("A"), QStringLiteral("B"), QString());
    QTest::newRow("window") << CellarEntry::DrinkingWindow(1, kDay, 2027, 2035);
    QTest::newRow("window open end") << CellarEntry::DrinkingWindow(1, kDay, 0, 2030);
    // Tabs, backslashes, newlines and non-ASCII text that look like escapes must still encode to
    // one line and come back unchanged.
    QTest::newRow("texts that look like the format") << CellarEntry::Purchase(
        1, kDay, 1, QStringLiteral("tab\there\\t"), 0, QStringLiteral("riga\nnuova\r\\n e \\ barra, àèìòù €"));
}

void TestCellar::entriesComeBackAsWritten()
{
    QFETCH(CellarEntry, entry);
    const QByteArray line = CellarBook::Encode(entry);
    // Exactly one newline, and it is the last byte, so an entry is a single line.
    QCOMPARE(line.count('\n'), 1);
    QVERIFY(line.endsWith('\n'));
    const QList<CellarEntry> back = CellarBook::Parse(line);
    QCOMPARE(back.size(), 1);
    QVERIFY(back.first() == entry);

    // And through the file, under the lock.
    QVERIFY2(
        CellarBook::Append(catalogue_, CellarEntry::Purchase(entry.position, kDay, 10, entry.location, -1, {})).ok(),
        "the stock for a take-out or a move");
    const Status added = CellarBook::Append(catalogue_, entry);
    QVERIFY2(added.ok(), qPrintable(added.error()));
    const Result<QList<CellarEntry>> loaded = CellarBook::Load(catalogue_);
    QVERIFY2(loaded.ok(), qPrintable(loaded.error()));
    QCOMPARE(loaded.value().size(), 2);
    QVERIFY(loaded.value().last() == entry);
}

void TestCellar::stockAndLocationsAreSums()
{
    // Card 1: six bottles at each of two places, two taken from Scaffale B, then four moved from
    // there to Armadio, leaving it empty; Armadio also receives two more, for six. Total: 12.
    const CellarLedger ledger = Sum({
        CellarEntry::Purchase(1, kDay, 6, QStringLiteral("Scaffale B"), 1000, {}),
        CellarEntry::Purchase(1, kDay, 6, QStringLiteral("Cantinetta"), 2000, {}),
        CellarEntry::TakeOut(1, kDay, 2, QStringLiteral("Scaffale B"), {}),
        CellarEntry::Move(1, kDay, 4, QStringLiteral("Scaffale B"), QStringLiteral("Armadio"), {}),
        CellarEntry::Purchase(1, kDay, 2, QStringLiteral("Armadio"), -1, QStringLiteral("regalo")),
        CellarEntry::DrinkingWindow(1, kDay, 2026, 2030),
        CellarEntry::DrinkingWindow(1, kDay, 2028, 2034), // the last one counts
        CellarEntry::Purchase(2, kDay, 1, QString(), -1, {}),
        CellarEntry::TakeOut(2, kDay, 1, QString(), {}),
    });
    const CardCellar first = ledger.cards.value(1);
    QCOMPARE(first.bottles, 12);
    const QMap<QString, int> where { { QStringLiteral("Armadio"), 6 }, { QStringLiteral("Cantinetta"), 6 } };
    QCOMPARE(first.locations, where); // Scaffale B, emptied, is no longer a place with bottles
    QCOMPARE(first.locationText(), QStringLiteral("Armadio (6), Cantinetta (6)"));
    QCOMPARE(first.fromYear, 2028);
    QCOMPARE(first.toYear, 2034);
    QCOMPARE(first.windowText(), QStringLiteral("2028-2034"));
    // 12 bottles at the average price of the 12 bought with a price: 15,00.
    QCOMPARE(first.valueCents(), qint64(18000));
    // Card 2 bought one and took one, so it has zero bottles and zero value, although its purchase
    // had no price.
    QCOMPARE(ledger.cards.value(2).bottles, 0);
    QCOMPARE(ledger.cards.value(2).valueCents(), qint64(0));
    // The expected list is alphabetical and still includes Scaffale B, which is now empty.
    QCOMPARE(ledger.locationsUsed(),
             QStringList({ QStringLiteral("Armadio"), QStringLiteral("Cantinetta"), QStringLiteral("Scaffale B") }));
}

void TestCellar::refusedEntries_data()
{
    QTest::addColumn<CellarEntry>("entry");
    QTest::addColumn<QString>("message");
    // The book holds 3 bottles of card 1 at "A".
    QTest::newRow("more than there") << CellarEntry::TakeOut(1, kDay, 4, QStringLiteral("A"), {})
                                     << QStringLiteral("In cantina, \"A\", ci sono 3 bottiglie di questo vino: non se "
                                                       "ne possono prelevare 4.");
    // Location B never received bottles, so this move is refused.
    QTest::newRow("from an empty place") << CellarEntry::Move(
        1, kDay, 1, QStringLiteral("B"), QStringLiteral("A"),
        {}) << QStringLiteral("In cantina, \"B\", non ci sono bottiglie di questo vino: non se ne possono spostare 1.");
    QTest::newRow("to the same place") << CellarEntry::Move(1, kDay, 1, QStringLiteral("A"), QStringLiteral("A"), {})
                                       << QStringLiteral(
                                              "Indicare una posizione di arrivo diversa da quella di partenza.");
    QTest::newRow("no bottles") << CellarEntry::Purchase(1, kDay, 0, QStringLiteral("A"), -1, {})
                                << QStringLiteral("Indicare il numero di bottiglie.");
    QTest::newRow("no such card") << CellarEntry::Purchase(4, kDay, 1, QStringLiteral("A"), -1, {})
                                  << QStringLiteral("La scheda 4 non è presente in archivio.");
    QTest::newRow("window backwards") << CellarEntry::DrinkingWindow(1, kDay, 2030, 2027)
                                      << QStringLiteral("L'anno iniziale del periodo di consumo segue quello finale.");
    // 27 is refused as a two-digit year, before any ordering check.
    QTest::newRow("two-digit year") << CellarEntry::DrinkingWindow(1, kDay, 27, 0)
                                    << QStringLiteral("Indicare gli anni del periodo di consumo con quattro cifre.");
}

void TestCellar::refusedEntries()
{
    QFETCH(CellarEntry, entry);
    QFETCH(QString, message);
    // Three bottles at A for card 1; the book bytes are taken after this, so a refusal must leave
    // them byte-identical.
    QVERIFY(CellarBook::Append(catalogue_, CellarEntry::Purchase(1, kDay, 3, QStringLiteral("A"), -1, {})).ok());
    const QByteArray before = ReadFileBytes(CellarBook::PathFor(catalogue_));
    const Status refused = CellarBook::Append(catalogue_, entry);
    QVERIFY(!refused.ok());
    QCOMPARE(refused.error(), message);
    QCOMPARE(ReadFileBytes(CellarBook::PathFor(catalogue_)), before);
}

void TestCellar::tornAndDamagedLinesAreIgnored()
{
    const QByteArray a = CellarBook::Encode(CellarEntry::Purchase(1, kDay, 5, QStringLiteral("A"), 900, {}));
    QByteArray b = CellarBook::Encode(CellarEntry::TakeOut(1, kDay, 1, QStringLiteral("A"), QStringLiteral("b")));
    const QByteArray c = CellarBook::Encode(CellarEntry::TakeOut(1, kDay, 2, QStringLiteral("A"), QStringLiteral("c")));
    // Every cut of the last line: none of them is an entry, and the whole ones before it stay.
    for (qsizetype cut = 0; cut < c.size(); ++cut) {
        qsizetype wholeEnd = -1;
        const QList<CellarEntry> read = CellarBook::Parse(a + b + c.first(cut), &wholeEnd);
        QCOMPARE(read.size(), 2);
        QCOMPARE(wholeEnd, a.size() + b.size());
    }
    // A line whose bytes changed (a 1 turned into a 7) fails its checksum; the next one counts.
    b.replace("\t-1\t", "\t-7\t");
    // Here b is dropped and c counts: five bought, minus c's two, gives three.
    const QList<CellarEntry> read = CellarBook::Parse(a + b + c);
    QCOMPARE(read.size(), 2);
    QCOMPARE(Sum(read).cards.value(1).bottles, 3);
    // Zeros a power cut may leave at the end are no entry either.
    QCOMPARE(CellarBook::Parse(a + QByteArray(300, '\0')).size(), 1);
}

void TestCellar::appendWritesOverATornEntry()
{
    QVERIFY(CellarBook::Append(catalogue_, CellarEntry::Purchase(2, kDay, 4, QStringLiteral("A"), -1, {})).ok());
    const QString book = CellarBook::PathFor(catalogue_);
    const QByteArray whole = ReadFileBytes(book);
    const QByteArray torn
        = CellarBook::Encode(CellarEntry::TakeOut(2, kDay, 3, QStringLiteral("A"), QStringLiteral("strappata")));
    // Half a line is written by hand, as a write cut short would leave it; Load still sees only
    // the whole entry.
    QVERIFY(WriteFileBytes(book, whole + torn.first(torn.size() / 2)));
    QCOMPARE(CellarBook::Load(catalogue_).value().size(), 1);

    QVERIFY(
        CellarBook::Append(catalogue_, CellarEntry::TakeOut(2, kDay, 1, QStringLiteral("A"), QStringLiteral("dopo")))
            .ok());
    const QByteArray after = ReadFileBytes(book);
    // The append wrote over the torn bytes, so the file is the old content plus exactly the new
    // line; 4 − 1 = 3 bottles.
    QCOMPARE(after,
             whole + CellarBook::Encode(CellarEntry::TakeOut(2, kDay, 1, QStringLiteral("A"), QStringLiteral("dopo"))));
    QCOMPARE(Sum(CellarBook::Load(catalogue_).value()).cards.value(2).bottles, 3);
}

void TestCellar::bookLivesBesideItsCatalogue()
{
    const QString path = dir_.filePath(QStringLiteral("Enoteca.vin"));
    // The lower-case ".vin" extension is replaced by ".cantina"; with any other case, ".cantina"
    // is appended to the full name.
    QCOMPARE(CellarBook::PathFor(path), dir_.filePath(QStringLiteral("Enoteca.cantina")));
    // Where case counts, "ENOTECA.VIN" is another catalogue with a book of its own.
    QCOMPARE(CellarBook::PathFor(dir_.filePath(QStringLiteral("Enoteca.VIN"))),
             dir_.filePath(QStringLiteral("Enoteca.VIN.cantina")));
    MakeCatalogue(path, 1);
    const QByteArray catalogueBytes = ReadFileBytes(path);
    // The entry is added directly to the book, never to the catalogue file.
    QVERIFY(CellarBook::Append(path, CellarEntry::Purchase(1, kDay, 12, QStringLiteral("A"), -1, {})).ok());
    QCOMPARE(ReadFileBytes(path), catalogueBytes); // the catalogue's own file is untouched
    // After Append returns, no lock on the catalogue remains held.
    QVERIFY(!LockedElsewhere(path));
    // The catalogue list shows the catalogue but not its book.
    QVERIFY(CatalogueFiles::List(dir_.path()).valueOr({}).contains(QStringLiteral("Enoteca.vin")));
    QVERIFY(!CatalogueFiles::List(dir_.path()).valueOr({}).contains(QStringLiteral("Enoteca.cantina")));

    // Deleting the catalogue deletes its book; a new one of that name starts with none.
    QVERIFY(CatalogueFiles::Remove(path).ok());
    QVERIFY(!QFileInfo::exists(CellarBook::PathFor(path)));
    QVERIFY(CatalogueFiles::CreateEmpty(path).ok());
    QVERIFY(CellarBook::Load(path).value().isEmpty());
    const Result<CellarOverview> overview = CellarOverview::Load(path);
    QVERIFY(overview.ok());
    QVERIFY(overview.value().rows.isEmpty());
}

void TestCellar::drinkNowOrder()
{
    // Each row has one bottle; a year of 0 leaves that side of the window open.
    const auto row = [](const QString& name, int from, int to) {
        CellarRow r;
        r.name = name;
        r.cellar.bottles = 1;
        r.cellar.fromYear = from;
        r.cellar.toYear = to;
        return r;
    };
    const QList<CellarRow> rows {
        row(QStringLiteral("Troppo presto"), 2028, 2035),    row(QStringLiteral("Dentro, fino al 2030"), 2020, 2030),
        row(QStringLiteral("Passato da poco"), 2018, 2025),  row(QStringLiteral("Senza finestra"), 0, 0),
        row(QStringLiteral("Passato da tempo"), 2010, 2015), row(QStringLiteral("Dentro, fino al 2027"), 0, 2027),
        row(QStringLiteral("Dentro, senza fine"), 2024, 0),
    };
    QStringList order;
    // The expected order: windows already closed first, oldest end first, then windows that
    // include the given year by their end year, with an open end last; rows not yet open or
    // without a window are left out.
    for (const CellarRow& r : CellarOverview::DrinkNow(rows, 2026))
        order << r.name;
    QCOMPARE(order,
             QStringList({ QStringLiteral("Passato da tempo"), QStringLiteral("Passato da poco"),
                           QStringLiteral("Dentro, fino al 2027"), QStringLiteral("Dentro, fino al 2030"),
                           QStringLiteral("Dentro, senza fine") }));
}

void TestCellar::twoCopiesAddingAtOnceLoseNothing()
{
    // Two running copies buying and taking out bottles of the same wine at the same moment,
    // 1,000 movements each: the book holds all 2,000, every one whole, and the sums agree.
    constexpr int kEach = 1000;
    // The helpers spin until this file exists, so both are already running before either starts
    // appending.
    const QString go = dir_.filePath(QStringLiteral("via"));
    QList<QProcess*> copies;
    const QStringList places { QStringLiteral("Nord"), QStringLiteral("Sud") };
    for (const QString& place : places) {
        auto* p = new QProcess(this);
        // The helpers' error output goes to the test's own stderr, so their failures are visible
        // in the log.
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(Helper(),
                 { catalogue_, QStringLiteral("2"), place, QString::number(kEach), QStringLiteral("--go"), go });
        QVERIFY2(p->waitForStarted(), qPrintable(p->errorString()));
        copies << p;
    }
    QVERIFY(WriteFileBytes(go, "via"));
    for (QProcess* p : std::as_const(copies)) {
        // Up to 240 seconds per copy for 1,000 locked appends.
        QVERIFY(p->waitForFinished(240'000));
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        QCOMPARE(p->exitCode(), 0);
        delete p;
    }
    const QList<CellarEntry> entries = CellarBook::Load(catalogue_).value();
    QCOMPARE(entries.size(), 2 * kEach);
    const QSet<QString> notes = Notes(entries);
    for (const QString& place : places)
        for (int i = 0; i < kEach; ++i)
            QVERIFY2(notes.contains(place + QLatin1Char('-') + QString::number(i)),
                     qPrintable(QStringLiteral("%1-%2 lost").arg(place).arg(i)));
    const CardCellar card = Sum(entries).cards.value(2);
    QCOMPARE(card.bottles, kEach); // each copy: 500 times +2 and 500 times -1
    // Each place: 500 × 2 bought − 500 × 1 taken out = 500, which is kEach / 2.
    QCOMPARE(card.locations.value(QStringLiteral("Nord")), kEach / 2);
    QCOMPARE(card.locations.value(QStringLiteral("Sud")), kEach / 2);
    // wholeEnd at the file's end means no torn or damaged bytes lie between the interleaved lines.
    qsizetype wholeEnd = 0;
    const QByteArray bytes = ReadFileBytes(CellarBook::PathFor(catalogue_));
    QCOMPARE(CellarBook::Parse(bytes, &wholeEnd).size(), 2 * kEach);
    QCOMPARE(wholeEnd, bytes.size());
}

void TestCellar::killedCopyKeepsEveryReportedMovement()
{
    // A copy killed at random moments, fifty times over: every movement it reported done is
    // in the book, what it was cut off writing is no entry, and the next movement is whole.
    QSet<QString> reported;
    int after = 0;
    for (int run = 0; run < 50; ++run) {
        QProcess copy;
        const QString place = QStringLiteral("R%1").arg(run);
        // The count is far larger than can finish before the kill; --report prints a line after
        // each append that succeeded.
        copy.start(Helper(),
                   { catalogue_, QStringLiteral("1"), place, QStringLiteral("100000"), QStringLiteral("--report") });
        QVERIFY(copy.waitForStarted());
        // Waits for the first report, so the kill comes 0 to 39 ms after appending has already
        // begun.
        QVERIFY(copy.waitForReadyRead(60'000));
        QTest::qWait(int(QRandomGenerator::global()->bounded(0, 40)));
        ::kill(pid_t(copy.processId()), SIGKILL);
        QVERIFY(copy.waitForFinished());
        // Only reported movements must be present; one the copy was writing when killed may or may
        // not be.
        for (const QByteArray& line : copy.readAllStandardOutput().split('\n'))
            if (line.startsWith("ok "))
                reported.insert(QString::fromUtf8(line.mid(3)));

        const QString note = QStringLiteral("dopo-%1").arg(run);
        // This append must succeed after the killed copy, and it must write over any half line
        // that copy left.
        const Status added
            = CellarBook::Append(catalogue_, CellarEntry::Purchase(1, kDay, 1, QStringLiteral("Dopo"), -1, note));
        QVERIFY2(added.ok(), qPrintable(added.error()));
        reported.insert(note);
        ++after;

        const QByteArray bytes = ReadFileBytes(CellarBook::PathFor(catalogue_));
        qsizetype wholeEnd = 0;
        const QList<CellarEntry> entries = CellarBook::Parse(bytes, &wholeEnd);
        QCOMPARE(wholeEnd, bytes.size()); // the torn line went under the new one
        // One newline per parsed entry: every line in the file is a valid entry.
        QCOMPARE(qsizetype(bytes.count('\n')), entries.size()); // and no damaged line stays inside
        const QSet<QString> inBook = Notes(entries);
        for (const QString& done : std::as_const(reported))
            QVERIFY2(inBook.contains(done), qPrintable(QStringLiteral("run %1: %2 lost").arg(run).arg(done)));
        // Each run adds one bottle at Dopo, so after n runs there are n.
        QCOMPARE(Sum(entries).cards.value(1).locations.value(QStringLiteral("Dopo")), after);
    }
}

void TestCellar::fullDiskSaysWhyAndLeavesTheBook()
{
    SmallDisk disk(1 << 20);
    REQUIRE_FAULT(disk);
    const QString path = disk.path() + QStringLiteral("Pieno.vin");
    MakeCatalogue(path, 1);
    const QString book = CellarBook::PathFor(path);
    // A first line that leaves the book 10 bytes short of a full page: the next line starts
    // in the page it has and must go on into one the disk no longer has.
    const CellarEntry plain = CellarEntry::Purchase(1, kDay, 6, QStringLiteral("A"), -1, {});
    const qsizetype room = 4096 - 10 - CellarBook::Encode(plain).size();
    const CellarEntry first = CellarEntry::Purchase(1, kDay, 6, QStringLiteral("A"), -1, QString(room, u'x'));
    QCOMPARE(CellarBook::Encode(first).size(), 4086);
    QVERIFY(CellarBook::Append(path, first).ok());
    const QByteArray before = ReadFileBytes(book);
    // Fills the rest of the disk, so any new page cannot be allocated.
    QVERIFY(disk.leaveFree(0));

    const Status failed
        = CellarBook::Append(path, CellarEntry::TakeOut(1, kDay, 2, QStringLiteral("A"), QStringLiteral("Cena")));
    QVERIFY(!failed.ok());
    QVERIFY2(failed.error().contains(QStringLiteral("No space left on device")), qPrintable(failed.error()));
    // A failed append leaves the book byte-identical, still with six bottles.
    QCOMPARE(ReadFileBytes(book), before);
    QCOMPARE(Sum(CellarBook::Load(path).value()).cards.value(1).bottles, 6);

    // Once there is space again, the same take-out succeeds: 6 − 2 = 4.
    disk.unfill();
    QVERIFY(
        CellarBook::Append(path, CellarEntry::TakeOut(1, kDay, 2, QStringLiteral("A"), QStringLiteral("Cena"))).ok());
    QCOMPARE(Sum(CellarBook::Load(path).value()).cards.value(1).bottles, 4);
}

void TestCellar::pricesAsTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<qint64>("cents");
    // Empty input yields −1, meaning no price; in this table −2 marks input that must be refused.
    QTest::newRow("empty") << QString() << qint64(-1);
    QTest::newRow("comma") << QStringLiteral("12,50") << qint64(1250);
    QTest::newRow("point, one digit") << QStringLiteral("12.5") << qint64(1250);
    // A point followed by three digits is read as a thousands separator ("1.250" gives 125000),
    // while "12.5" is read as a decimal.
    QTest::newRow("thousands") << QStringLiteral("1.250,00") << qint64(125000);
    QTest::newRow("thousands only") << QStringLiteral("1.250") << qint64(125000);
    QTest::newRow("euro sign") << QStringLiteral("€ 8") << qint64(800);
    QTest::newRow("letters") << QStringLiteral("dieci") << qint64(-2);
    QTest::newRow("negative") << QStringLiteral("-3") << qint64(-2);
}

void TestCellar::pricesAsTyped()
{
    QFETCH(QString, typed);
    QFETCH(qint64, cents);
    const Result<qint64> price = CellarBook::ParsePrice(typed);
    // For refused input, the error message quotes the typed text.
    if (cents == -2) {
        QVERIFY(!price.ok());
        QCOMPARE(price.error(), QStringLiteral("Il prezzo \"%1\" non è un importo valido.").arg(typed));
    } else {
        QVERIFY2(price.ok(), qPrintable(price.error()));
        QCOMPARE(price.value(), cents);
    }
}

// No GUI is needed, since only core cellar code is exercised.
QTEST_GUILESS_MAIN(TestCellar)
#include "tst_core_cellar.moc"
