#include "Faults.h"
#include "Fixtures.h"
#include "base/FileIo.h"
#include "base/PlatformFile.h"
#include "storage/AppendJournal.h"
#include "storage/CatalogueCommand.h"
#include "storage/CatalogueStore.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{

QByteArray cards(int count)
{
    return NamedCards(QStringLiteral("Vino %1"), 1, count);
}

} // namespace

class TestStore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void missingFileIsCreatedEmpty();
    void overCatalogueTellsTheStoresFailure();
    void appendOverTrailingFragment();
    void writeTouchesOnlyItsOwnRecord();
    void readAndScan();
    void scanOfSomeFieldsSeesTheirText();
    void scanFailingMidwayVisitsTheCardsBefore_data();
    void scanFailingMidwayVisitsTheCardsBefore();
    void scanWhileAnotherProgramCutsTheFile_data();
    void scanWhileAnotherProgramCutsTheFile();
    void positionOutsideRange_data();
    void positionOutsideRange();
    void refusedByTheFileSystem_data();
    void refusedByTheFileSystem();
    void fileThatIsAFolder();
    void appendOnAFullDisk_data();
    void appendOnAFullDisk();
    void photoPathsAndFolder();
    void photoFailures();
    void photoOnAFullDisk();
    void waitsForAnotherCopyAndSaysSo();
    void fourProcessesAppendAndOverwrite();
    void copiesCreatingOneCatalogueAtOnce();
    void killedWriterLeavesOnlyWholeCards();
    void stoppedWaiterBlocksNobody();
    void specialFilesAreRefusedAtOnce();
    void linksAreNotWrittenThrough();
    void sweepRemovesOnlyDeadTemporaryFiles();

private:
    QTemporaryDir* dir_ = nullptr;
    QString folder_;
};

void TestStore::init()
{
    dir_ = new QTemporaryDir;
    QVERIFY(dir_->isValid());
    folder_ = dir_->path() + QDir::separator();
}

void TestStore::cleanup()
{
    delete dir_;
    dir_ = nullptr;
}

void TestStore::missingFileIsCreatedEmpty()
{
    const QString path = CatalogueStore::CatalogueFile(folder_, QStringLiteral("Rossi"));
    QCOMPARE(path, folder_ + QStringLiteral("Rossi.vin"));
    CatalogueStore store;
    store.OpenCatalogue(path, CatalogueStore::Access::Read);
    QCOMPARE(store.CardCount(), 0);
    store.CloseCatalogue();
    QVERIFY(QFile::exists(path));
    QCOMPARE(QFileInfo(path).size(), 0);

    store.OpenCatalogue(path);
    QCOMPARE(store.AppendCard(NamedCard(QStringLiteral("Barolo"))), 1);
    store.CloseCatalogue();
    QCOMPARE(QFileInfo(path).size(), 2997);
}

void TestStore::overCatalogueTellsTheStoresFailure()
{
    const QString path = folder_ + QStringLiteral("Uno.vin");
    QVERIFY(WriteFileBytes(path, cards(3)));
    const Result<int> count
        = OverCatalogue(path, CatalogueStore::Access::Read, [](CatalogueStore& store) { return store.CardCount(); });
    QCOMPARE(count.valueOr(-1), 3);
    // A position past the end makes the store throw: the caller gets a failure with its words.
    const Result<WineRecord> past
        = OverCatalogue(path, CatalogueStore::Access::Read, [](CatalogueStore& store) { return store.ReadCard(9); });
    QVERIFY(!past.ok());
    QVERIFY(!past.error().isEmpty());
    // A folder where the catalogue should be: the open fails and the act never runs.
    bool acted = false;
    const Status folder = OverCatalogue(folder_, CatalogueStore::Access::Read, [&acted](CatalogueStore&) { acted = true; });
    QVERIFY(!folder.ok());
    QVERIFY(!acted);
    // The act's own failure is passed on as it is.
    const Status own = OverCatalogue(path, CatalogueStore::Access::Read,
                                     [](CatalogueStore&) { return Status(Failure { QStringLiteral("mia") }); });
    QCOMPARE(own.error(), QStringLiteral("mia"));
}

void TestStore::appendOverTrailingFragment()
{
    const QString path = folder_ + QStringLiteral("Frammento.vin");
    QVERIFY(WriteFileBytes(path, cards(2) + QByteArray(10, 'x')));
    CatalogueStore store;
    store.OpenCatalogue(path);
    QCOMPARE(store.CardCount(), 2);
    QCOMPARE(store.AppendCard(NamedCard(QStringLiteral("Terzo"))), 3);
    store.CloseCatalogue();
    const QByteArray bytes = ReadFileBytes(path);
    QCOMPARE(bytes.size(), 8991);
    QCOMPARE(bytes.mid(5994), NamedCard(QStringLiteral("Terzo")).serialise());
    QCOMPARE(bytes.left(5994), cards(2));
}

void TestStore::writeTouchesOnlyItsOwnRecord()
{
    const QString path = folder_ + QStringLiteral("Tre.vin");
    QByteArray before = cards(3);
    before[5994 + 100] = 'S'; // a stray byte in card 3 stays where nobody writes
    QVERIFY(WriteFileBytes(path, before));
    CatalogueStore store;
    store.OpenCatalogue(path);
    store.WriteCard(2, NamedCard(QStringLiteral("Nuovo")));
    store.CloseCatalogue();
    const QByteArray after = ReadFileBytes(path);
    QCOMPARE(after.size(), 8991);
    QCOMPARE(after.left(2997), before.left(2997));
    QCOMPARE(after.mid(2997, 2997), NamedCard(QStringLiteral("Nuovo")).serialise());
    QCOMPARE(after.mid(5994), before.mid(5994));
}

void TestStore::readAndScan()
{
    const QString path = folder_ + QStringLiteral("Cinque.vin");
    QVERIFY(WriteFileBytes(path, cards(5) + QByteArray(100, 'z')));
    CatalogueStore store;
    store.OpenCatalogue(path, CatalogueStore::Access::Read);
    QCOMPARE(store.ReadCard(4).text(Field::Nome), QStringLiteral("Vino 4"));
    QList<int> positions;
    QStringList names;
    store.ScanCards([&](int position, const WineRecord& record) {
        positions << position;
        names << record.text(Field::Nome);
        return true;
    });
    QCOMPARE(positions, (QList<int> { 1, 2, 3, 4, 5 }));
    QCOMPARE(names.last(), QStringLiteral("Vino 5"));

    int visited = 0;
    store.ScanCards([&](int, const WineRecord&) { return ++visited < 2; });
    QCOMPARE(visited, 2);
    store.CloseCatalogue();
}

void TestStore::scanOfSomeFieldsSeesTheirText()
{
    // Cards with every field filled: the fields asked for read as a full scan reads them.
    const QString path = folder_ + QStringLiteral("Pieni.vin");
    QByteArray bytes;
    for (int i = 1; i <= 1500; ++i) {
        WineRecord record;
        for (int f = 0; f < TextFieldCount; ++f)
            record.setText(fieldAt(f), QStringLiteral("%1 %2 àè").arg(f).arg(i).left(fieldWidth(fieldAt(f))));
        bytes += record.serialise();
    }
    QVERIFY(WriteFileBytes(path, bytes));
    CatalogueStore store;
    store.OpenCatalogue(path, CatalogueStore::Access::Read);
    const std::vector<Field> fields { Field::Tel, Field::Nome, Field::Note, Field::Produttore, Field::Prezzo };
    auto texts = [&](auto&& scan) {
        QStringList all;
        scan([&](int position, const WineRecord& record) {
            all << QString::number(position);
            for (const Field field : fields)
                all << record.text(field);
            return true;
        });
        return all;
    };
    const QStringList whole = texts([&](auto visit) { store.ScanCards(visit); });
    QCOMPARE(whole.size(), 1500 * 6);
    QCOMPARE(texts([&](auto visit) { store.ScanCards(fields, visit); }), whole);
}

void TestStore::scanFailingMidwayVisitsTheCardsBefore_data()
{
    QTest::addColumn<bool>("someFields");
    QTest::newRow("whole cards") << false;
    QTest::newRow("some fields") << true;
}

void TestStore::scanFailingMidwayVisitsTheCardsBefore()
{
    // The file shrinks while it is scanned: every whole card before the end is still visited.
    QFETCH(bool, someFields);
    const QString path = folder_ + QStringLiteral("Grande.vin");
    QVERIFY(WriteFileBytes(path, cards(2000)));
    CatalogueStore store;
    store.OpenCatalogue(path, CatalogueStore::Access::Read);
    QList<int> positions;
    bool failed = false;
    const auto visit = [&](int position, const WineRecord& record) {
        if (position == 1)
            QFile::resize(path, qint64(1500) * RecordSize + 100);
        if (record.text(Field::Nome) == QStringLiteral("Vino %1").arg(position))
            positions << position;
        return true;
    };
    try {
        if (someFields)
            store.ScanCards({ Field::Nome }, visit);
        else
            store.ScanCards(visit);
    } catch (const StoreError&) {
        failed = true;
    }
    QVERIFY(failed);
    QCOMPARE(positions.size(), 1500);
    QCOMPARE(positions.last(), 1500);
}

namespace
{
volatile char lastByteSeen = 0;
}

void TestStore::scanWhileAnotherProgramCutsTheFile_data()
{
    QTest::addColumn<bool>("inPlace");
    QTest::newRow("fields copied out") << false;
    // The export grid's reading: whole cards read where they lie in the mapped file.
    QTest::newRow("cards read in place") << true;
}

void TestStore::scanWhileAnotherProgramCutsTheFile()
{
    QFETCH(bool, inPlace);
    // Another program cuts the file short and makes it long again, over and over, while it
    // is scanned. A scan that meets the cut while copying from the mapped file gets a bus
    // error: it must fail, not kill the program. The size check before each copy turns the
    // cuts that come first into failures too, so the scans go on until the bus error itself
    // has been met a few times.
    const QString path = folder_ + QStringLiteral("Tagliato.vin");
    QVERIFY(WriteFileBytes(path, cards(4000)));
    CatalogueStore store;
    store.OpenCatalogue(path, CatalogueStore::Access::Read);
    std::atomic<bool> stop { false };
    std::thread cutter([&] {
        QFile file(path);
        if (!file.open(QIODevice::ReadWrite))
            return;
        while (!stop) {
            file.resize(qint64(RecordSize) * 100);
            std::this_thread::sleep_for(std::chrono::microseconds(300));
            file.resize(qint64(RecordSize) * 4000);
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    });
    const quint64 faultsBefore = NativeFile::MappedReadFaults();
    const auto faults = [&] { return NativeFile::MappedReadFaults() - faultsBefore; };
    int whole = 0;
    int failed = 0;
    QElapsedTimer clock;
    clock.start();
    while (faults() < 3 && clock.elapsed() < 60'000) {
        try {
            if (inPlace) {
                // Reads the whole card, as the grid does; through a volatile, so that no read is
                // left out.
                store.ScanCardBytes(1, 4000, [&](int, const char* record) {
                    for (int at = 0; at < RecordSize; at += 64)
                        lastByteSeen = record[at];
                    return true;
                });
            } else {
                store.ScanCards({ Field::Nome }, [&](int, const WineRecord&) { return true; });
            }
            ++whole;
        } catch (const StoreError&) {
            ++failed;
        }
    }
    stop = true;
    cutter.join();
    QVERIFY2(faults() >= 3, qPrintable(QStringLiteral("%1 scans whole, %2 failed, %3 bus errors in a minute")
                                           .arg(whole)
                                           .arg(failed)
                                           .arg(faults())));
    // A scan stops at its first failure: each bus error is one failed scan, none went unreported.
    QVERIFY(quint64(failed) >= faults());
}

void TestStore::positionOutsideRange_data()
{
    QTest::addColumn<int>("position");
    QTest::newRow("zero") << 0;
    QTest::newRow("negative") << -1;
    QTest::newRow("past the end") << 4;
}

void TestStore::positionOutsideRange()
{
    QFETCH(int, position);
    const QString path = folder_ + QStringLiteral("Tre.vin");
    QVERIFY(WriteFileBytes(path, cards(3) + QByteArray(20, 'f')));
    CatalogueStore store;
    store.OpenCatalogue(path);
    QVERIFY_THROWS_EXCEPTION(StoreError, store.ReadCard(position));
    QVERIFY_THROWS_EXCEPTION(StoreError, store.WriteCard(position, NamedCard(QStringLiteral("X"))));
    store.CloseCatalogue();
    QCOMPARE(ReadFileBytes(path), cards(3) + QByteArray(20, 'f'));
}

void TestStore::refusedByTheFileSystem_data()
{
    QTest::addColumn<bool>("readOnlyMedium");
    QTest::newRow("read-only mount") << true;
    QTest::newRow("immutable file") << false;
}

void TestStore::refusedByTheFileSystem()
{
    QFETCH(bool, readOnlyMedium);
    const QString path = folder_ + QStringLiteral("Protetto.vin");
    QVERIFY(WriteFileBytes(path, cards(2)));
    std::unique_ptr<ReadOnlyFolder> readOnly;
    std::unique_ptr<ImmutableFile> immutable;
    if (readOnlyMedium) {
        readOnly = std::make_unique<ReadOnlyFolder>(folder_);
        REQUIRE_FAULT(*readOnly);
    } else {
        immutable = std::make_unique<ImmutableFile>(path);
        REQUIRE_FAULT(*immutable);
    }
    for (const auto access : { CatalogueStore::Access::Read, CatalogueStore::Access::Write }) {
        CatalogueStore store;
        QVERIFY_THROWS_EXCEPTION(StoreError, store.OpenCatalogue(path, access));
        QVERIFY(!store.isOpen());
    }
    // A new catalogue cannot be made on a read-only medium either.
    if (readOnlyMedium) {
        CatalogueStore store;
        QVERIFY_THROWS_EXCEPTION(StoreError, store.OpenCatalogue(folder_ + QStringLiteral("Nuovo.vin")));
    }
    QCOMPARE(ReadFileBytes(path), cards(2));
}

void TestStore::fileThatIsAFolder()
{
    // Root ignores permission bits, so a folder stands in for a file that cannot be opened.
    const QString path = folder_ + QStringLiteral("Cartella.vin");
    QVERIFY(QDir().mkpath(path));
    CatalogueStore store;
    try {
        store.OpenCatalogue(path);
        QFAIL("a folder opened as a catalogue");
    } catch (const StoreError& error) {
        QVERIFY(!error.description().isEmpty());
    }
    QVERIFY(QFileInfo(path).isDir());

    // A catalogue under a regular file cannot be created.
    QVERIFY(WriteFileBytes(folder_ + QStringLiteral("file"), "x"));
    QVERIFY_THROWS_EXCEPTION(StoreError, store.OpenCatalogue(folder_ + QStringLiteral("file/Rossi.vin")));
}

void TestStore::appendOnAFullDisk_data()
{
    // One card takes at most one new page, so the 4 KiB cases append three in one command.
    QTest::addColumn<qint64>("freeBytes");
    QTest::addColumn<QByteArray>("fragment");
    QTest::addColumn<int>("appended");
    QTest::newRow("0 free, one card") << qint64(0) << QByteArray() << 1;
    QTest::newRow("0 free, trailing fragment") << qint64(0) << QByteArray(700, 'f') << 1;
    QTest::newRow("4 KiB free, three cards") << qint64(4096) << QByteArray() << 3;
    QTest::newRow("4 KiB free, trailing fragment") << qint64(4096) << QByteArray(700, 'f') << 3;
}

void TestStore::appendOnAFullDisk()
{
    QFETCH(qint64, freeBytes);
    QFETCH(QByteArray, fragment);
    QFETCH(int, appended);
    SmallDisk disk(256 * 1024);
    REQUIRE_FAULT(disk);
    const QString path = disk.path() + QStringLiteral("Pieno.vin");
    // Two cards fill the disk's second page but for 2198 bytes: an append needs a new page.
    const QByteArray before = cards(2) + fragment;
    QVERIFY(WriteFileBytes(path, before));
    QVERIFY2(disk.leaveFree(freeBytes), qPrintable(disk.why()));

    CatalogueStore store;
    store.OpenCatalogue(path);
    int given = 0;
    QVERIFY_THROWS_EXCEPTION(StoreError, store.AppendCards([&](WineRecord& next) -> Result<bool> {
        next = NamedCard(QStringLiteral("Nuovo %1").arg(given));
        return given++ < appended;
    }));
    QCOMPARE(store.CardCount(), 2);
    // Overwriting a stored card needs no new space: it still works on the full disk.
    store.WriteCard(2, NamedCard(QStringLiteral("Secondo bis")));
    store.CloseCatalogue();
    QByteArray expected = before;
    expected.replace(RecordSize, RecordSize, NamedCard(QStringLiteral("Secondo bis")).serialise());
    QCOMPARE(ReadFileBytes(path), expected);

    // Once there is room again, the next append lands at the card count.
    disk.unfill();
    store.OpenCatalogue(path);
    QCOMPARE(store.AppendCard(NamedCard(QStringLiteral("Terzo"))), 3);
    store.CloseCatalogue();
    QCOMPARE(ReadFileBytes(path).size(), 3 * RecordSize);
}

void TestStore::photoPathsAndFolder()
{
    QCOMPARE(CatalogueStore::PhotoFolder(folder_), folder_ + QStringLiteral("Enovarex"));
    QCOMPARE(CatalogueStore::PhotoPath(folder_, QStringLiteral("Rossi"), 12),
             folder_ + QStringLiteral("Enovarex") + QDir::separator() + QStringLiteral("Rossi_Foto_12.jpg"));
    QVERIFY(!QFileInfo::exists(CatalogueStore::PhotoFolder(folder_)));

    // Loading creates the folder even when there is no photo.
    QVERIFY(!CatalogueStore::LoadPhoto(folder_, QStringLiteral("Rossi"), 3));
    QVERIFY(QFileInfo(CatalogueStore::PhotoFolder(folder_)).isDir());

    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(QColor(200, 20, 40));
    QVERIFY(CatalogueStore::SavePhoto(picture, folder_, QStringLiteral("Rossi"), 3));
    QFile file(CatalogueStore::PhotoPath(folder_, QStringLiteral("Rossi"), 3));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.read(3) == QByteArray("\xff\xd8\xff")); // a JPEG file
    const Result<QImage> back = CatalogueStore::LoadPhoto(folder_, QStringLiteral("Rossi"), 3);
    QVERIFY(back);
    QCOMPARE(back.value().size(), picture.size());
    QVERIFY(qAbs(QColor(back.value().pixel(20, 15)).red() - 200) < 10);
    QVERIFY(LeftoverTemporaryFiles(CatalogueStore::PhotoFolder(folder_)).isEmpty());
}

void TestStore::photoFailures()
{
    // Not an image.
    QVERIFY(QDir().mkpath(CatalogueStore::PhotoFolder(folder_)));
    QVERIFY(WriteFileBytes(CatalogueStore::PhotoPath(folder_, QStringLiteral("Rossi"), 1), "not a picture"));
    QVERIFY(!CatalogueStore::LoadPhoto(folder_, QStringLiteral("Rossi"), 1));

    QImage picture(10, 10, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    // The photo's place is taken by a folder: the write fails and nothing is lost.
    QVERIFY(QDir().mkpath(CatalogueStore::PhotoPath(folder_, QStringLiteral("Rossi"), 2)));
    QVERIFY(!CatalogueStore::SavePhoto(picture, folder_, QStringLiteral("Rossi"), 2));

    // The photo folder cannot be made: a file stands where it should be.
    QTemporaryDir other;
    const QString otherFolder = other.path() + QDir::separator();
    QVERIFY(WriteFileBytes(otherFolder + QStringLiteral("Enovarex"), "file"));
    QVERIFY(!CatalogueStore::SavePhoto(picture, otherFolder, QStringLiteral("Rossi"), 1));
    QVERIFY(!CatalogueStore::LoadPhoto(otherFolder, QStringLiteral("Rossi"), 1));
    QVERIFY(LeftoverTemporaryFiles(CatalogueStore::PhotoFolder(folder_)).isEmpty());
}

void TestStore::photoOnAFullDisk()
{
    // The photo is replaced whole or not at all, whenever the disk gives out.
    const QString name = QStringLiteral("Rossi");
    QImage old(60, 40, QImage::Format_RGB32);
    old.fill(Qt::darkGreen);
    QImage big(800, 600, QImage::Format_RGB32);
    for (int y = 0; y < big.height(); ++y)
        for (int x = 0; x < big.width(); ++x)
            big.setPixel(x, y, QRandomGenerator::global()->generate()); // noise: a large JPEG
    for (const qint64 freeBytes : { qint64(0), qint64(4096), qint64(64 * 1024) }) {
        SmallDisk disk(512 * 1024);
        REQUIRE_FAULT(disk);
        QVERIFY(CatalogueStore::SavePhoto(old, disk.path(), name, 1));
        const QString photo = CatalogueStore::PhotoPath(disk.path(), name, 1);
        const QByteArray before = ReadFileBytes(photo);
        QVERIFY2(disk.leaveFree(freeBytes), qPrintable(disk.why()));
        const Status saved = CatalogueStore::SavePhoto(big, disk.path(), name, 1);
        QVERIFY2(!saved, qPrintable(QStringLiteral("%1 bytes free").arg(freeBytes)));
        QVERIFY(!saved.error().isEmpty());
        QCOMPARE(ReadFileBytes(photo), before);
        QCOMPARE(LeftoverTemporaryFiles(CatalogueStore::PhotoFolder(disk.path())), QStringList());
    }
    // Read-only medium and protected file: refused, old photo kept.
    QVERIFY(CatalogueStore::SavePhoto(old, folder_, name, 2));
    const QString photo = CatalogueStore::PhotoPath(folder_, name, 2);
    const QByteArray before = ReadFileBytes(photo);
    {
        ImmutableFile immutable(photo);
        REQUIRE_FAULT(immutable);
        QVERIFY(!CatalogueStore::SavePhoto(big, folder_, name, 2));
    }
    {
        ReadOnlyFolder readOnly(folder_);
        REQUIRE_FAULT(readOnly);
        QVERIFY(!CatalogueStore::SavePhoto(big, folder_, name, 2));
    }
    QCOMPARE(ReadFileBytes(photo), before);
    QCOMPARE(LeftoverTemporaryFiles(CatalogueStore::PhotoFolder(folder_)), QStringList());
}

void TestStore::waitsForAnotherCopyAndSaysSo()
{
    const QString path = folder_ + QStringLiteral("Occupato.vin");
    QVERIFY(WriteFileBytes(path, cards(1)));
    QList<bool> told;
    CatalogueStore::SetLockWaitObserver([&told](bool waiting) { told << waiting; });
    CatalogueStore holder;
    holder.OpenCatalogue(path);
    // Another open of the file, as another copy of the program has, lets go after a while.
    std::thread release([&holder] {
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        holder.CloseCatalogue();
    });
    CatalogueStore waiter;
    waiter.OpenCatalogue(path);
    QCOMPARE(waiter.AppendCard(NamedCard(QStringLiteral("Secondo"))), 2);
    waiter.CloseCatalogue();
    release.join();
    CatalogueStore::SetLockWaitObserver(nullptr);
    QCOMPARE(told, (QList<bool> { true, false }));

    // A short wait says nothing.
    told.clear();
    waiter.OpenCatalogue(path, CatalogueStore::Access::Read);
    waiter.CloseCatalogue();
    QVERIFY(told.isEmpty());
}

void TestStore::copiesCreatingOneCatalogueAtOnce()
{
    // Several copies saving the first card of a catalogue that does not exist yet: one
    // creates the file, the others open it, and none reports a failure.
    const QString helper = QCoreApplication::applicationDirPath() + QStringLiteral("/helper_append");
    for (int round = 0; round < 25; ++round) {
        const QString path = folder_ + QStringLiteral("Nuovo%1.vin").arg(round);
        const QString go = folder_ + QStringLiteral("via%1").arg(round);
        std::vector<std::unique_ptr<QProcess>> copies;
        for (const char* prefix : { "A", "B", "C", "D" }) {
            copies.push_back(std::make_unique<QProcess>());
            copies.back()->start(
                helper, { path, QString::fromLatin1(prefix), QStringLiteral("1"), QStringLiteral("--go"), go });
        }
        for (auto& copy : copies)
            QVERIFY(copy->waitForStarted());
        QThread::msleep(300); // every copy at its starting line
        QVERIFY(WriteFileBytes(go, {}));
        for (auto& copy : copies) {
            QVERIFY(copy->waitForFinished(60000));
            QVERIFY2(copy->exitCode() == 0, copy->readAllStandardError().constData());
        }
        QCOMPARE(QFileInfo(path).size(), qint64(4) * RecordSize);
    }
}

void TestStore::fourProcessesAppendAndOverwrite()
{
    // Four copies of the program busy on one catalogue: every append and every overwrite
    // waits its turn, none fails, and every card is whole and in the file once.
    const QString path = folder_ + QStringLiteral("Condiviso.vin");
    const QString helper = QCoreApplication::applicationDirPath() + QStringLiteral("/helper_append");
    QVERIFY2(QFileInfo::exists(helper), qPrintable(helper));
    constexpr int kPerProcess = 1000;
    const QStringList prefixes { QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D") };
    std::vector<std::unique_ptr<QProcess>> writers;
    for (const QString& prefix : prefixes) {
        writers.push_back(std::make_unique<QProcess>());
        writers.back()->start(helper, { path, prefix, QString::number(kPerProcess), QStringLiteral("--overwrite") });
    }
    for (auto& writer : writers) {
        QVERIFY(writer->waitForFinished(600000));
        QVERIFY2(writer->exitCode() == 0, writer->readAllStandardError().constData());
    }

    const QByteArray bytes = ReadFileBytes(path);
    QCOMPARE(bytes.size(), qsizetype(prefixes.size()) * kPerProcess * RecordSize);
    QSet<QString> names;
    for (qsizetype i = 0; i < bytes.size() / RecordSize; ++i) {
        const WineRecord r = WineRecord::deserialise(bytes.constData() + i * RecordSize);
        const QString name = r.text(Field::Nome);
        WineRecord expected = NamedCard(name);
        // Every fourth append saved the card before it again, as an edit.
        if (name.section(QLatin1Char('-'), 1).toInt() % 4 == 2)
            expected.setText(Field::Note, QStringLiteral("aggiornata"));
        QVERIFY2(r == expected, qPrintable(QStringLiteral("card %1 (%2) is not whole").arg(i + 1).arg(name)));
        names.insert(name);
    }
    QCOMPARE(names.size(), prefixes.size() * kPerProcess);
}

void TestStore::killedWriterLeavesOnlyWholeCards()
{
    // A copy of the program killed at a random moment, a hundred times over: every save it
    // reported is in the file, the file holds whole cards only (a torn append is a
    // trailing fragment, which is no card), and the next append lands at the card count.
    const QString path = folder_ + QStringLiteral("Interrotto.vin");
    const QString helper = QCoreApplication::applicationDirPath() + QStringLiteral("/helper_append");
    QStringList reported;
    for (int run = 0; run < 100; ++run) {
        QProcess writer;
        writer.start(helper,
                     { path, QStringLiteral("R%1").arg(run), QStringLiteral("100000"), QStringLiteral("--report") });
        QVERIFY(writer.waitForStarted());
        // Killed while it works: after its first save, at a random moment of the next ones.
        QVERIFY(writer.waitForReadyRead(60000));
        QTest::qWait(int(QRandomGenerator::global()->bounded(0, 60)));
        ::kill(pid_t(writer.processId()), SIGKILL);
        QVERIFY(writer.waitForFinished());
        for (const QByteArray& line : writer.readAllStandardOutput().split('\n')) {
            if (line.startsWith("ok "))
                reported << QString::fromUtf8(line.mid(3));
        }

        // The next command first undoes an append that was cut off, then sees whole cards only.
        CatalogueStore store;
        store.OpenCatalogue(path);
        QVERIFY(!QFileInfo::exists(AppendJournal::PathFor(path)));
        const QByteArray bytes = ReadFileBytes(path);
        const qsizetype count = bytes.size() / RecordSize;
        QCOMPARE(store.CardCount(), int(count));
        QSet<QString> inFile;
        for (qsizetype i = 0; i < count; ++i) {
            const WineRecord r = WineRecord::deserialise(bytes.constData() + i * RecordSize);
            QVERIFY2(r == NamedCard(r.text(Field::Nome)),
                     qPrintable(QStringLiteral("run %1: card %2 torn").arg(run).arg(i + 1)));
            inFile.insert(r.text(Field::Nome));
        }
        for (const QString& name : std::as_const(reported))
            QVERIFY2(inFile.contains(name),
                     qPrintable(QStringLiteral("run %1: %2 was reported and lost").arg(run).arg(name)));

        QCOMPARE(store.AppendCard(NamedCard(QStringLiteral("Dopo %1").arg(run))), int(count) + 1);
        store.CloseCatalogue();
        reported << QStringLiteral("Dopo %1").arg(run);
        QCOMPARE(QFileInfo(path).size(), (count + 1) * RecordSize);
    }
}

void TestStore::stoppedWaiterBlocksNobody()
{
    // A copy frozen while it waits for the catalogue (a laptop suspended on a shared folder)
    // must not keep two working copies out once the holder lets go.
    const QString path = folder_ + QStringLiteral("Condiviso.vin");
    QVERIFY(WriteFileBytes(path, cards(1)));
    const QString hold = QCoreApplication::applicationDirPath() + QStringLiteral("/helper_hold");
    const QString append = QCoreApplication::applicationDirPath() + QStringLiteral("/helper_append");
    QProcess holder;
    QProcess waiter;
    const auto cleanUp = qScopeGuard([&] {
        for (QProcess* p : { &holder, &waiter }) {
            if (p->processId() > 0) {
                ::kill(pid_t(p->processId()), SIGCONT);
                p->kill();
                p->waitForFinished();
            }
        }
    });
    holder.start(hold, { path, QStringLiteral("write") });
    QVERIFY(holder.waitForReadyRead(10'000));
    waiter.start(hold, { path, QStringLiteral("write") });
    QVERIFY(waiter.waitForStarted());
    QTest::qWait(500); // now blocked on the lock
    QVERIFY(waiter.state() == QProcess::Running && waiter.bytesAvailable() == 0);
    // Only once it is really stopped may the holder go: a waiter not yet stopped would take
    // the lock, and a copy frozen while holding it blocks everyone by rights.
    QVERIFY2(StopProcess(waiter.processId()), "the waiting copy did not stop");
    holder.kill();
    QVERIFY(holder.waitForFinished());

    QProcess a;
    QProcess b;
    a.start(append, { path, QStringLiteral("A"), QStringLiteral("20") });
    b.start(append, { path, QStringLiteral("B"), QStringLiteral("20") });
    for (QProcess* p : { &a, &b }) {
        QVERIFY(p->waitForFinished(120'000));
        QVERIFY2(p->exitCode() == 0, p->readAllStandardError().constData());
    }
    QCOMPARE(QFileInfo(path).size(), qint64(41) * RecordSize);
}

void TestStore::specialFilesAreRefusedAtOnce()
{
    // A FIFO where a catalogue or a photo should be: anyone who may write to a shared folder
    // can make one. The open must neither block nor speak of a folder.
    const QString catalogue = folder_ + QStringLiteral("Tubo.vin");
    QVERIFY(QDir().mkpath(CatalogueStore::PhotoFolder(folder_)));
    const QString photo = CatalogueStore::PhotoPath(folder_, QStringLiteral("Tubo"), 1);
    for (const QString& path : { catalogue, photo })
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0666), 0);

    std::atomic<bool> done { false };
    QString catalogueError;
    QString photoError;
    std::thread attempt([&] {
        try {
            CatalogueStore store;
            store.OpenCatalogue(catalogue, CatalogueStore::Access::Read);
        } catch (const StoreError& error) {
            catalogueError = error.description();
        }
        photoError = CatalogueStore::LoadPhoto(folder_, QStringLiteral("Tubo"), 1).error();
        done = true;
    });
    QElapsedTimer clock;
    clock.start();
    while (!done && clock.elapsed() < 5000)
        QThread::msleep(10);
    if (!done) { // let the blocked open go, then fail
        for (const QString& path : { catalogue, photo })
            ::close(::open(QFile::encodeName(path).constData(), O_RDWR | O_NONBLOCK));
    }
    attempt.join();
    QVERIFY2(done && clock.elapsed() < 5000, "an open blocked on a FIFO");
    QVERIFY2(catalogueError.contains(QStringLiteral("non è un file ordinario")), qPrintable(catalogueError));
    QVERIFY2(photoError.contains(QStringLiteral("non è un file ordinario")), qPrintable(photoError));
}

void TestStore::linksAreNotWrittenThrough()
{
    // A link in a shared folder, named like a catalogue or a photo, pointing at a file of the
    // user's elsewhere: nothing is written through it.
    QTemporaryDir elsewhere;
    const QString victim = elsewhere.path() + QStringLiteral("/documento.txt");
    QVERIFY(WriteFileBytes(victim, "da non toccare"));
    const QString catalogue = folder_ + QStringLiteral("Collegato.vin");
    QVERIFY(QFile::link(victim, catalogue));
    CatalogueStore store;
    try {
        store.OpenCatalogue(catalogue);
        store.AppendCard(NamedCard(QStringLiteral("Intruso")));
        QFAIL("a card was written through a link");
    } catch (const StoreError& error) {
        QVERIFY2(error.description().contains(QStringLiteral("collegamento simbolico")), error.what());
    }
    QVERIFY(QDir().mkpath(CatalogueStore::PhotoFolder(folder_)));
    const QString photo = CatalogueStore::PhotoPath(folder_, QStringLiteral("Collegato"), 1);
    QVERIFY(QFile::link(victim, photo));
    const Status saved
        = CatalogueStore::SavePhoto(Solid(QSize(8, 8), Qt::red), folder_, QStringLiteral("Collegato"), 1);
    QVERIFY(!saved);
    QVERIFY2(saved.error().contains(QStringLiteral("collegamento simbolico")), qPrintable(saved.error()));
    QCOMPARE(ReadFileBytes(victim), QByteArray("da non toccare"));
    QVERIFY(QFileInfo(photo).isSymLink());
    QVERIFY(LeftoverTemporaryFiles(CatalogueStore::PhotoFolder(folder_)).isEmpty());
}

void TestStore::sweepRemovesOnlyDeadTemporaryFiles()
{
    // A write killed half-way leaves its temporary file; one of a copy still writing stays.
    const QString target = folder_ + QStringLiteral("Esportato.xls");
    const QString dead = folder_ + QStringLiteral(".Esportato.xls.k1ll3d.tmp");
    QVERIFY(WriteFileBytes(dead, QByteArray(100'000, 'x')));
    FileReplacement live(target);
    QVERIFY(live.open());
    QCOMPARE(live.device().write("in corso", 8), qint64(8));
    const QString other = folder_ + QStringLiteral(".nascosto.tmp"); // a name we never give
    QVERIFY(WriteFileBytes(other, "altro"));
    const QDateTime old = QDateTime::currentDateTime().addSecs(-3600);
    for (const QString& path : { dead, live.temporaryPath(), other }) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(old, QFileDevice::FileModificationTime));
    }
    QCOMPARE(FileIo::RemoveStaleTemporaryFiles(folder_), 1);
    QVERIFY(!QFileInfo::exists(dead));
    QVERIFY(QFileInfo::exists(other));
    QVERIFY(live.commit());
    QCOMPARE(ReadFileBytes(target), QByteArray("in corso"));

    // A fresh one is left alone too: it may be a writer that has not locked it yet.
    QVERIFY(WriteFileBytes(dead, "appena nato"));
    QCOMPARE(FileIo::RemoveStaleTemporaryFiles(folder_), 0);
    QVERIFY(QFileInfo::exists(dead));
}

QTEST_GUILESS_MAIN(TestStore)
#include "tst_core_store.moc"
