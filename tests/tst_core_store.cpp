#include "storage/CatalogueStore.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace
{

WineRecord card(const QString& name)
{
    WineRecord r;
    r.setText(Field::Nome, name);
    r.setText(Field::Produttore, QStringLiteral("Produttore di ") + name);
    return r;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

QByteArray cards(int count)
{
    QByteArray bytes;
    for (int i = 1; i <= count; ++i)
        bytes += card(QStringLiteral("Vino %1").arg(i)).serialise();
    return bytes;
}

} // namespace

class TestStore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void missingFileIsCreatedEmpty();
    void appendOverTrailingFragment();
    void writeTouchesOnlyItsOwnRecord();
    void readAndScan();
    void scanFailingMidwayVisitsTheCardsBefore();
    void positionOutsideRange_data();
    void positionOutsideRange();
    void unopenableCatalogueLeavesFileIntact();
    void fileThatIsAFolder();
    void photoPathsAndFolder();
    void photoFailures();
    void twoProcessesAppendConcurrently();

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
    CatalogueStore::openFailureForTesting = nullptr;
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
    QCOMPARE(store.AppendCard(card(QStringLiteral("Barolo"))), 1);
    store.CloseCatalogue();
    QCOMPARE(QFileInfo(path).size(), 2997);
}

void TestStore::appendOverTrailingFragment()
{
    const QString path = folder_ + QStringLiteral("Frammento.vin");
    writeAll(path, cards(2) + QByteArray(10, 'x'));
    CatalogueStore store;
    store.OpenCatalogue(path);
    QCOMPARE(store.CardCount(), 2);
    QCOMPARE(store.AppendCard(card(QStringLiteral("Terzo"))), 3);
    store.CloseCatalogue();
    const QByteArray bytes = readAll(path);
    QCOMPARE(bytes.size(), 8991);
    QCOMPARE(bytes.mid(5994), card(QStringLiteral("Terzo")).serialise());
    QCOMPARE(bytes.left(5994), cards(2));
}

void TestStore::writeTouchesOnlyItsOwnRecord()
{
    const QString path = folder_ + QStringLiteral("Tre.vin");
    QByteArray before = cards(3);
    before[5994 + 100] = 'S'; // a stray byte in card 3 stays where nobody writes
    writeAll(path, before);
    CatalogueStore store;
    store.OpenCatalogue(path);
    store.WriteCard(2, card(QStringLiteral("Nuovo")));
    store.CloseCatalogue();
    const QByteArray after = readAll(path);
    QCOMPARE(after.size(), 8991);
    QCOMPARE(after.left(2997), before.left(2997));
    QCOMPARE(after.mid(2997, 2997), card(QStringLiteral("Nuovo")).serialise());
    QCOMPARE(after.mid(5994), before.mid(5994));
}

void TestStore::readAndScan()
{
    const QString path = folder_ + QStringLiteral("Cinque.vin");
    writeAll(path, cards(5) + QByteArray(100, 'z'));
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

void TestStore::scanFailingMidwayVisitsTheCardsBefore()
{
    // The file shrinks while it is scanned: every whole card before the end is still visited.
    const QString path = folder_ + QStringLiteral("Grande.vin");
    QByteArray bytes;
    for (int i = 1; i <= 2000; ++i)
        bytes += card(QStringLiteral("Vino %1").arg(i)).serialise();
    writeAll(path, bytes);
    CatalogueStore store;
    store.OpenCatalogue(path, CatalogueStore::Access::Read);
    QList<int> positions;
    bool failed = false;
    try {
        store.ScanCards([&](int position, const WineRecord& record) {
            if (position == 1)
                QFile::resize(path, qint64(1500) * RecordSize + 100);
            if (record.text(Field::Nome) == QStringLiteral("Vino %1").arg(position))
                positions << position;
            return true;
        });
    } catch (const StoreError&) {
        failed = true;
    }
    QVERIFY(failed);
    QCOMPARE(positions.size(), 1500);
    QCOMPARE(positions.last(), 1500);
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
    writeAll(path, cards(3) + QByteArray(20, 'f'));
    CatalogueStore store;
    store.OpenCatalogue(path);
    QVERIFY_THROWS_EXCEPTION(StoreError, store.ReadCard(position));
    QVERIFY_THROWS_EXCEPTION(StoreError, store.WriteCard(position, card(QStringLiteral("X"))));
    store.CloseCatalogue();
    QCOMPARE(readAll(path), cards(3) + QByteArray(20, 'f'));
}

void TestStore::unopenableCatalogueLeavesFileIntact()
{
    const QString path = folder_ + QStringLiteral("Protetto.vin");
    writeAll(path, cards(2));
    CatalogueStore::openFailureForTesting = [&](const QString& p) { return p == path; };
    CatalogueStore store;
    QVERIFY_THROWS_EXCEPTION(StoreError, store.OpenCatalogue(path));
    QVERIFY(!store.isOpen());
    QCOMPARE(readAll(path), cards(2));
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
    writeAll(folder_ + QStringLiteral("file"), "x");
    QVERIFY_THROWS_EXCEPTION(StoreError, store.OpenCatalogue(folder_ + QStringLiteral("file/Rossi.vin")));
}

void TestStore::photoPathsAndFolder()
{
    QCOMPARE(CatalogueStore::PhotoFolder(folder_), folder_ + QStringLiteral("Enovarex"));
    QCOMPARE(CatalogueStore::PhotoPath(folder_, QStringLiteral("Rossi"), 12),
             folder_ + QStringLiteral("Enovarex") + QDir::separator() + QStringLiteral("Rossi_Foto_12.jpg"));
    QVERIFY(!QFileInfo::exists(CatalogueStore::PhotoFolder(folder_)));

    // Loading creates the folder even when there is no photo.
    QVERIFY(CatalogueStore::LoadPhoto(folder_, QStringLiteral("Rossi"), 3).isNull());
    QVERIFY(QFileInfo(CatalogueStore::PhotoFolder(folder_)).isDir());

    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(QColor(200, 20, 40));
    QVERIFY(CatalogueStore::SavePhoto(picture, folder_, QStringLiteral("Rossi"), 3));
    QFile file(CatalogueStore::PhotoPath(folder_, QStringLiteral("Rossi"), 3));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.read(3) == QByteArray("\xff\xd8\xff")); // a JPEG file
    const QImage back = CatalogueStore::LoadPhoto(folder_, QStringLiteral("Rossi"), 3);
    QCOMPARE(back.size(), picture.size());
    QVERIFY(qAbs(QColor(back.pixel(20, 15)).red() - 200) < 10);
}

void TestStore::photoFailures()
{
    // Not an image.
    QVERIFY(QDir().mkpath(CatalogueStore::PhotoFolder(folder_)));
    writeAll(CatalogueStore::PhotoPath(folder_, QStringLiteral("Rossi"), 1), "not a picture");
    QVERIFY(CatalogueStore::LoadPhoto(folder_, QStringLiteral("Rossi"), 1).isNull());

    QImage picture(10, 10, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    // The photo's place is taken by a folder: the write fails and nothing is lost.
    QVERIFY(QDir().mkpath(CatalogueStore::PhotoPath(folder_, QStringLiteral("Rossi"), 2)));
    QVERIFY(!CatalogueStore::SavePhoto(picture, folder_, QStringLiteral("Rossi"), 2));

    // The photo folder cannot be made: a file stands where it should be.
    QTemporaryDir other;
    const QString otherFolder = other.path() + QDir::separator();
    writeAll(otherFolder + QStringLiteral("Enovarex"), "file");
    QVERIFY(!CatalogueStore::SavePhoto(picture, otherFolder, QStringLiteral("Rossi"), 1));
    QVERIFY(CatalogueStore::LoadPhoto(otherFolder, QStringLiteral("Rossi"), 1).isNull());

    // A failed write keeps the old photo whole.
    QVERIFY(CatalogueStore::SavePhoto(picture, folder_, QStringLiteral("Rossi"), 5));
    const QByteArray old = readAll(CatalogueStore::PhotoPath(folder_, QStringLiteral("Rossi"), 5));
    QVERIFY(!CatalogueStore::SavePhoto(QImage(), folder_, QStringLiteral("Rossi"), 5));
    QCOMPARE(readAll(CatalogueStore::PhotoPath(folder_, QStringLiteral("Rossi"), 5)), old);
}

void TestStore::twoProcessesAppendConcurrently()
{
    const QString path = folder_ + QStringLiteral("Condiviso.vin");
    const QString helper = QCoreApplication::applicationDirPath() + QStringLiteral("/helper_append");
    QVERIFY2(QFileInfo::exists(helper), qPrintable(helper));
    QProcess a;
    QProcess b;
    a.start(helper, { path, QStringLiteral("A"), QStringLiteral("500") });
    b.start(helper, { path, QStringLiteral("B"), QStringLiteral("500") });
    QVERIFY(a.waitForFinished(240000));
    QVERIFY(b.waitForFinished(240000));
    QCOMPARE(a.exitCode(), 0);
    QCOMPARE(b.exitCode(), 0);

    const QByteArray bytes = readAll(path);
    QCOMPARE(bytes.size(), 1000 * RecordSize);
    QSet<QString> names;
    for (int i = 0; i < 1000; ++i) {
        const WineRecord r = WineRecord::deserialise(bytes.constData() + qsizetype(i) * RecordSize);
        const QString name = r.text(Field::Nome);
        QVERIFY2(r == card(name), qPrintable(QStringLiteral("card %1 is not whole").arg(i + 1)));
        names.insert(name);
    }
    QCOMPARE(names.size(), 1000);
    for (int i = 0; i < 500; ++i) {
        QVERIFY(names.contains(QStringLiteral("A-%1").arg(i)));
        QVERIFY(names.contains(QStringLiteral("B-%1").arg(i)));
    }
}

QTEST_GUILESS_MAIN(TestStore)
#include "tst_core_store.moc"
