#include "Faults.h"
#include "startup/Crypt.h"
#include "startup/PasswordFile.h"
#include "storage/CatalogueFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <sodium.h>

class TestCrypt : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void hexRoundTrip_data();
    void hexRoundTrip();
    void hexDecodeRules();
    void normalise_data();
    void normalise();
    void hashMatchesOnlyItsPassword();
    void invalidHashIsAnError();
    void otherCostIsRefused();
    void passwordFileReadWrite();
    void passwordFileKeepsEverythingElse();
    void passwordFileFailures();
    void passwordChangeOnRealFaults();
    void checkPasswordOutcomes();
    void catalogueNames_data();
    void catalogueNames();
    void catalogueFilesCreateListRemove();
};

void TestCrypt::hexRoundTrip_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("hex");
    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("letters") << QByteArray("AZ") << QStringLiteral("415A");
    QTest::newRow("high bytes upper case") << QByteArray("\x00\xab\xff", 3) << QStringLiteral("00ABFF");
}

void TestCrypt::hexRoundTrip()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, hex);
    QCOMPARE(EncodeToHex(bytes), hex);
    QCOMPARE(DecodeFromHex(hex).value(), bytes);
}

void TestCrypt::hexDecodeRules()
{
    QCOMPARE(DecodeFromHex(QStringLiteral("4a6b")).value(), QByteArray("Jk")); // either case
    QCOMPARE(DecodeFromHex(QStringLiteral("414")).value(), QByteArray("A")); // odd digit ignored
    QVERIFY(!DecodeFromHex(QStringLiteral("41G2")));
    QVERIFY(!DecodeFromHex(QStringLiteral("4 ")));
    QVERIFY(!DecodeFromHex(QStringLiteral("\u0661\u0662"))); // Arabic digits
}

void TestCrypt::normalise_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::newRow("small") << QStringLiteral("benvenuto") << QStringLiteral("BENVENUTO");
    QTest::newRow("mixed with blanks") << QStringLiteral(" \tBenVenuto \n") << QStringLiteral("BENVENUTO");
    QTest::newRow("inner blank kept") << QStringLiteral("a b") << QStringLiteral("A B");
    QTest::newRow("accents kept") << QStringLiteral("perché è") << QStringLiteral("PERCHé è");
    QTest::newRow("only blanks") << QStringLiteral("   ") << QString();
}

void TestCrypt::normalise()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QCOMPARE(NormalisePassword(typed), stored);
}

void TestCrypt::hashMatchesOnlyItsPassword()
{
    const QByteArray hash = HashPassword(QStringLiteral("BENVENUTOACASA")).value();
    QVERIFY(hash.startsWith("$argon2id$"));
    QCOMPARE(VerifyPassword(hash, QStringLiteral("BENVENUTOACASA")).value(), true);
    QCOMPARE(VerifyPassword(hash, QStringLiteral("BENVENUTOACAS")).value(), false);
    QCOMPARE(VerifyPassword(hash, QStringLiteral("benvenutoacasa")).value(), false);
    // Salted: the same password never gives the same stored text.
    QVERIFY(HashPassword(QStringLiteral("BENVENUTOACASA")).value() != hash);

    const QByteArray accented = HashPassword(QStringLiteral("CAFFè")).value();
    QCOMPARE(VerifyPassword(accented, QStringLiteral("CAFFè")).value(), true);
    QCOMPARE(VerifyPassword(accented, QStringLiteral("CAFFE")).value(), false);
}

void TestCrypt::invalidHashIsAnError()
{
    QVERIFY(!VerifyPassword(QByteArray("not a hash"), QStringLiteral("X")));
    QVERIFY(!VerifyPassword(QByteArray(), QStringLiteral("X")));
    QVERIFY(!VerifyPassword(QByteArray("$argon2id$v=19$m=1"), QStringLiteral("X")));
    QByteArray withNul = HashPassword(QStringLiteral("X")).value();
    withNul.insert(5, '\0');
    QVERIFY(!VerifyPassword(withNul, QStringLiteral("X")));
}

void TestCrypt::otherCostIsRefused()
{
    // A file edited to ask for another cost (more passes, more memory, or less) is damaged,
    // not obeyed: checking it must not cost seconds or gigabytes.
    const QByteArray ours = HashPassword(QStringLiteral("X")).value();
    const auto edited = [&ours](const char* from, const char* to) {
        QByteArray hash = ours;
        hash.replace(from, to);
        return hash;
    };
    for (const QByteArray& hash : { edited(",t=2,", ",t=100,"), edited(",t=2,", ",t=1,"),
                                    edited("m=65536,", "m=4194304,"), edited("m=65536,", "m=4096,") }) {
        QVERIFY2(hash != ours, hash.constData());
        QVERIFY2(!VerifyPassword(hash, QStringLiteral("X")), hash.constData());
    }
    // A genuine hash made with another cost is refused as well.
    char other[crypto_pwhash_STRBYTES];
    QCOMPARE(
        crypto_pwhash_str(other, "X", 1, crypto_pwhash_OPSLIMIT_INTERACTIVE + 1, crypto_pwhash_MEMLIMIT_INTERACTIVE),
        0);
    QVERIFY(!VerifyPassword(QByteArray(other), QStringLiteral("X")));
}

void TestCrypt::passwordFileReadWrite()
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    QCOMPARE(ReadPasswordValue(folder).value(), QString()); // missing file reads as empty
    QVERIFY(WritePasswordValue(folder, QStringLiteral("ABCD")));
    QCOMPARE(ReadPasswordValue(folder).value(), QStringLiteral("ABCD"));

    // Plain INI text: one section, one key.
    QFile file(folder + QStringLiteral("unins000.dll"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("[Accesso]\nValore=ABCD\n"));
    file.close();

    // A file replaced behind our back is read afresh.
    QVERIFY(QFile::remove(file.fileName()));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Accesso]\r\nValore=EF01\r\n");
    file.close();
    QCOMPARE(ReadPasswordValue(folder).value(), QStringLiteral("EF01"));

    // The stored value is upper-case hex of a hash of the normalised password.
    const QString value = StoredValueFor(QStringLiteral("  ciao ")).value();
    QVERIFY(QRegularExpression(QStringLiteral("^([0-9A-F]{2})+$")).match(value).hasMatch());
    QCOMPARE(VerifyPassword(DecodeFromHex(value).value(), QStringLiteral("CIAO")).value(), true);
}

void TestCrypt::passwordFileKeepsEverythingElse()
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    const auto write = [&folder](const QByteArray& bytes) {
        QFile file(folder + QStringLiteral("unins000.dll"));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    };
    const auto read = [&folder] {
        QFile file(folder + QStringLiteral("unins000.dll"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // Names in any case, as the platform's profile files allow; other lines kept byte for byte.
    const QByteArray before = "; impostazioni\r\n[Altro]\r\nValore=1\r\n\r\n[ACCESSO]\r\n"
                              "  ; commento\r\nutente=mario\r\n  valore = \"AB\"\r\nextra=2\r\n[Fine]\r\nx=y";
    write(before);
    QCOMPARE(ReadPasswordValue(folder).value(), QStringLiteral("AB"));
    QVERIFY(WritePasswordValue(folder, QStringLiteral("CDEF")));
    QByteArray after = before;
    after.replace("  valore = \"AB\"", "  valore =CDEF");
    QCOMPARE(read(), after);
    QCOMPARE(ReadPasswordValue(folder).value(), QStringLiteral("CDEF"));

    // A section without the key gets it after its last entry; a file without the section
    // gets the section at its end.
    write("[accesso]\nutente=mario\n\n[Fine]\nx=y\n");
    QVERIFY(WritePasswordValue(folder, QStringLiteral("01")));
    QCOMPARE(read(), QByteArray("[accesso]\nutente=mario\nValore=01\n\n[Fine]\nx=y\n"));
    write("[Fine]\r\nx=y");
    QVERIFY(WritePasswordValue(folder, QStringLiteral("02")));
    QCOMPARE(read(), QByteArray("[Fine]\r\nx=y\r\n[Accesso]\r\nValore=02\r\n"));
    // Only the first section of the name counts, as for the profile functions.
    write("[Accesso]\nX=1\n[Accesso]\nValore=99\n");
    QCOMPARE(ReadPasswordValue(folder).value(), QString());
}

void TestCrypt::passwordFileFailures()
{
    QTemporaryDir dir;
    // The password file is a directory: neither read nor written.
    const QString folder = dir.path() + QStringLiteral("/a/");
    QVERIFY(QDir().mkpath(folder + QStringLiteral("unins000.dll")));
    QVERIFY(!ReadPasswordValue(folder));
    QVERIFY(!WritePasswordValue(folder, QStringLiteral("AB")));

    // The program folder's parent is a regular file (ENOTDIR): nothing can be written.
    QFile plain(dir.path() + QStringLiteral("/plain"));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    const QString blocked = dir.path() + QStringLiteral("/plain/Enovarex/");
    QCOMPARE(ReadPasswordValue(blocked).value(), QString());
    QVERIFY(!WritePasswordValue(blocked, QStringLiteral("AB")));
    QVERIFY(QFileInfo(plain.fileName()).isFile());
}

void TestCrypt::passwordChangeOnRealFaults()
{
    // Whatever the disk does, a change is on the disk whole or not at all: the file is
    // either the new one or byte for byte the old one, and no temporary file is left.
    const QString oldValue = StoredValueFor(QStringLiteral("vecchia")).value();
    const QString newValue = StoredValueFor(QStringLiteral("nuova")).value();
    const auto check = [&](const QString& folder, bool mustFail) {
        const QString path = folder + QStringLiteral("unins000.dll");
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();
        const Status written = WritePasswordValue(folder, newValue);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray after = file.readAll();
        file.close();
        if (mustFail)
            QVERIFY(!written);
        if (written) {
            QCOMPARE(CheckPassword(folder, QStringLiteral("nuova")), PasswordCheck::Match);
        } else {
            QVERIFY(!written.error().isEmpty());
            QCOMPARE(after, before);
            QCOMPARE(CheckPassword(folder, QStringLiteral("vecchia")), PasswordCheck::Match);
            QCOMPARE(CheckPassword(folder, QStringLiteral("nuova")), PasswordCheck::Mismatch);
        }
        QCOMPARE(LeftoverTemporaryFiles(folder), QStringList());
    };
    for (const qint64 freeBytes : { qint64(0), qint64(4096), qint64(64 * 1024) }) {
        SmallDisk disk(128 * 1024);
        REQUIRE_FAULT(disk);
        QVERIFY(WritePasswordValue(disk.path(), oldValue));
        QVERIFY2(disk.leaveFree(freeBytes), qPrintable(disk.why()));
        check(disk.path(), freeBytes == 0);
    }
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    QVERIFY(WritePasswordValue(folder, oldValue));
    {
        ImmutableFile immutable(folder + QStringLiteral("unins000.dll"));
        REQUIRE_FAULT(immutable);
        check(folder, true);
    }
    {
        ReadOnlyFolder readOnly(folder);
        REQUIRE_FAULT(readOnly);
        check(folder, true);
    }
}

void TestCrypt::checkPasswordOutcomes()
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    QCOMPARE(CheckPassword(folder, QStringLiteral("x")), PasswordCheck::Mismatch); // missing file

    QVERIFY(WritePasswordValue(folder, StoredValueFor(QStringLiteral("Segreto")).value()));
    QCOMPARE(CheckPassword(folder, QStringLiteral(" sEGRETO ")), PasswordCheck::Match);
    QCOMPARE(CheckPassword(folder, QStringLiteral("segret0")), PasswordCheck::Mismatch);

    QVERIFY(WritePasswordValue(folder, QStringLiteral("ZZ")));
    QCOMPARE(CheckPassword(folder, QStringLiteral("segreto")), PasswordCheck::Unreadable); // not hex
    QVERIFY(WritePasswordValue(folder, EncodeToHex("plain text")));
    QCOMPARE(CheckPassword(folder, QStringLiteral("plain text")), PasswordCheck::Unreadable); // not a hash
    QVERIFY(WritePasswordValue(folder, QString()));
    QCOMPARE(CheckPassword(folder, QStringLiteral("x")), PasswordCheck::Mismatch); // empty value
}

void TestCrypt::catalogueNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("plain");
    QTest::newRow("ordinary") << QStringLiteral("Rossi") << true;
    QTest::newRow("bar and dots inside") << QStringLiteral("a|b..c") << true;
    QTest::newRow("three dots") << QStringLiteral("...") << true;
    QTest::newRow("dot") << QStringLiteral(".") << false;
    QTest::newRow("dot dot") << QStringLiteral("..") << false;
    QTest::newRow("climbing") << QStringLiteral("../x") << false;
    QTest::newRow("absolute") << QStringLiteral("/tmp/x") << false;
    QTest::newRow("nul") << QStringLiteral("a") + QChar(0) + QStringLiteral("b") << false;
}

void TestCrypt::catalogueNames()
{
    QFETCH(QString, name);
    QFETCH(bool, plain);
    QCOMPARE(CatalogueFiles::IsPlainName(name), plain);
}

void TestCrypt::catalogueFilesCreateListRemove()
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    QCOMPARE(CatalogueFiles::List(folder), QStringList());
    for (const char* name : { "rossi.vin", "Bianchi.VIN", "Verdi.vin", "note.txt", "Z.vin.bak" })
        QVERIFY(CatalogueFiles::CreateEmpty(folder + QString::fromLatin1(name)));
    QVERIFY(QDir().mkpath(folder + QStringLiteral("cartella.vin"))); // folders are skipped
    QVERIFY(QDir().mkpath(folder + QStringLiteral("sub")));
    QVERIFY(CatalogueFiles::CreateEmpty(folder + QStringLiteral("sub/Annidato.vin")));
    QCOMPARE(CatalogueFiles::List(folder),
             (QStringList { QStringLiteral("Bianchi.VIN"), QStringLiteral("rossi.vin"), QStringLiteral("Verdi.vin") }));
    QCOMPARE(QFileInfo(folder + QStringLiteral("rossi.vin")).size(), 0);

    // Never replaces an existing file; refusals carry the system's words.
    QFile existing(folder + QStringLiteral("Verdi.vin"));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("dati");
    existing.close();
    QVERIFY(!CatalogueFiles::CreateEmpty(existing.fileName()).error().isEmpty());
    QCOMPARE(existing.size(), 4);
    QVERIFY(!CatalogueFiles::CreateEmpty(folder + QStringLiteral("note.txt/x.vin"))); // ENOTDIR

    QVERIFY(CatalogueFiles::Remove(folder + QStringLiteral("rossi.vin")));
    QVERIFY(!CatalogueFiles::Remove(folder + QStringLiteral("rossi.vin")).error().isEmpty()); // already gone
    QCOMPARE(CatalogueFiles::List(folder),
             (QStringList { QStringLiteral("Bianchi.VIN"), QStringLiteral("Verdi.vin") }));
}

QTEST_GUILESS_MAIN(TestCrypt)
#include "tst_core_crypt.moc"
