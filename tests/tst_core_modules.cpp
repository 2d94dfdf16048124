#include "base/ModuleLoader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <memory>

namespace
{

const QString kName = QStringLiteral("empty_module");

// A folder of its own with a copy of the test module, so each test loads it for the first time.
bool CopyModuleTo(const QString& folder)
{
    return QFile::copy(ModulePath(kName, QStringLiteral(ENOVAREX_TEST_MODULE_DIR)), ModulePath(kName, folder));
}

} // namespace

class TestModules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void missingModuleIsToldAndLookedForAgain();
    void damagedModuleGivesTheLoadersDescriptionAndIsTriedAgain();
    void loadedModuleIsKeptAndBelongsToTheApplication();
};

void TestModules::missingModuleIsToldAndLookedForAgain()
{
    QTemporaryDir folder;
    const Result<QObject*> missing = LoadModule(kName, folder.path());
    QVERIFY(!missing.ok());
    QCOMPARE(missing.error(),
             QStringLiteral("File non trovato: ") + QDir::toNativeSeparators(ModulePath(kName, folder.path())));

    // Put in place while the program runs, it loads at the next use.
    QVERIFY(CopyModuleTo(folder.path()));
    const Result<QObject*> loaded = LoadModule(kName, folder.path());
    QVERIFY2(loaded.ok(), qPrintable(loaded.error()));
    QVERIFY(loaded.value() != nullptr);
}

void TestModules::damagedModuleGivesTheLoadersDescriptionAndIsTriedAgain()
{
    QTemporaryDir folder;
    QFile file(ModulePath(kName, folder.path()));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(QByteArray(4096, 'x')) == 4096);
    file.close();
    const Result<QObject*> damaged = LoadModule(kName, folder.path());
    QVERIFY(!damaged.ok());
    QVERIFY2(!damaged.error().isEmpty() && !damaged.error().startsWith(QStringLiteral("File non trovato")),
             qPrintable(damaged.error()));
    // Replaced by a sound copy while the program runs, it loads at the next use.
    QVERIFY(QFile::remove(ModulePath(kName, folder.path())));
    QVERIFY(CopyModuleTo(folder.path()));
    const Result<QObject*> loaded = LoadModule(kName, folder.path());
    QVERIFY2(loaded.ok(), qPrintable(loaded.error()));
}

void TestModules::loadedModuleIsKeptAndBelongsToTheApplication()
{
    QTemporaryDir folder;
    QVERIFY(CopyModuleTo(folder.path()));
    // Loaded first on a worker thread, as the label reader does.
    Result<QObject*> first = Failure { QString() };
    std::unique_ptr<QThread> worker(QThread::create([&] { first = LoadModule(kName, folder.path()); }));
    worker->start();
    QVERIFY(worker->wait(30000));
    QVERIFY2(first.ok(), qPrintable(first.error()));
    QCOMPARE(first.value()->thread(), QCoreApplication::instance()->thread());
    const Result<QObject*> again = LoadModule(kName, folder.path());
    QVERIFY(again.ok());
    QCOMPARE(again.value(), first.value());
}

QTEST_GUILESS_MAIN(TestModules)
#include "tst_core_modules.moc"
