#include "startup/Crypt.h"
#include "startup/PasswordFile.h"
#include "storage/CatalogueFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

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
    void passwordFileReadWrite();
    void passwordFileFailures();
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
    QCOMPARE(DecodeFromHex(hex), bytes);
}

void TestCrypt::hexDecodeRules()
{
    QCOMPARE(DecodeFromHex(QStringLiteral("4a6b")), QByteArray("Jk")); // either case
    QCOMPARE(DecodeFromHex(QStringLiteral("414")), QByteArray("A")); // odd digit ignored
    QVERIFY_THROWS_EXCEPTION(CryptError, DecodeFromHex(QStringLiteral("41G2")));
    QVERIFY_THROWS_EXCEPTION(CryptError, DecodeFromHex(QStringLiteral("4 ")));
    QVERIFY_THROWS_EXCEPTION(CryptError, DecodeFromHex(QStringLiteral("\u0661\u0662"))); // Arabic digits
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
    const QByteArray hash = HashPassword(QStringLiteral("BENVENUTOACASA"));
    QVERIFY(hash.startsWith("$argon2id$"));
    QVERIFY(VerifyPassword(hash, QStringLiteral("BENVENUTOACASA")));
    QVERIFY(!VerifyPassword(hash, QStringLiteral("BENVENUTOACAS")));
    QVERIFY(!VerifyPassword(hash, QStringLiteral("benvenutoacasa")));
    // Salted: the same password never gives the same stored text.
    QVERIFY(HashPassword(QStringLiteral("BENVENUTOACASA")) != hash);

    const QByteArray accented = HashPassword(QStringLiteral("CAFFè"));
    QVERIFY(VerifyPassword(accented, QStringLiteral("CAFFè")));
    QVERIFY(!VerifyPassword(accented, QStringLiteral("CAFFE")));
}

void TestCrypt::invalidHashIsAnError()
{
    QVERIFY_THROWS_EXCEPTION(CryptError, VerifyPassword(QByteArray("not a hash"), QStringLiteral("X")));
    QVERIFY_THROWS_EXCEPTION(CryptError, VerifyPassword(QByteArray(), QStringLiteral("X")));
    QVERIFY_THROWS_EXCEPTION(CryptError, VerifyPassword(QByteArray("$argon2id$v=19$m=1"), QStringLiteral("X")));
    QByteArray withNul = HashPassword(QStringLiteral("X"));
    withNul.insert(5, '\0');
    QVERIFY_THROWS_EXCEPTION(CryptError, VerifyPassword(withNul, QStringLiteral("X")));
}

void TestCrypt::passwordFileReadWrite()
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    QCOMPARE(ReadPasswordValue(folder), QString()); // missing file reads as empty
    WritePasswordValue(folder, QStringLiteral("ABCD"));
    QCOMPARE(ReadPasswordValue(folder), QStringLiteral("ABCD"));

    // Plain INI text: one section, one key.
    QFile file(folder + QStringLiteral("unins000.dll"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    QVERIFY2(text.contains(QStringLiteral("[Accesso]")) && text.contains(QStringLiteral("Valore=ABCD")),
             qPrintable(text));
    file.close();

    // A file replaced behind our back is read afresh.
    QVERIFY(QFile::remove(file.fileName()));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Accesso]\r\nValore=EF01\r\n");
    file.close();
    QCOMPARE(ReadPasswordValue(folder), QStringLiteral("EF01"));

    // The stored value is upper-case hex of a hash of the normalised password.
    const QString value = StoredValueFor(QStringLiteral("  ciao "));
    QVERIFY(QRegularExpression(QStringLiteral("^([0-9A-F]{2})+$")).match(value).hasMatch());
    QVERIFY(VerifyPassword(DecodeFromHex(value), QStringLiteral("CIAO")));
}

void TestCrypt::passwordFileFailures()
{
    QTemporaryDir dir;
    // The password file is a directory: neither read nor written.
    const QString folder = dir.path() + QStringLiteral("/a/");
    QVERIFY(QDir().mkpath(folder + QStringLiteral("unins000.dll")));
    QVERIFY_THROWS_EXCEPTION(PasswordFileError, ReadPasswordValue(folder));
    QVERIFY_THROWS_EXCEPTION(PasswordFileError, WritePasswordValue(folder, QStringLiteral("AB")));

    // The program folder's parent is a regular file (ENOTDIR): nothing can be written.
    QFile plain(dir.path() + QStringLiteral("/plain"));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    const QString blocked = dir.path() + QStringLiteral("/plain/Enovarex/");
    QCOMPARE(ReadPasswordValue(blocked), QString());
    QVERIFY_THROWS_EXCEPTION(PasswordFileError, WritePasswordValue(blocked, QStringLiteral("AB")));
    QVERIFY(QFileInfo(plain.fileName()).isFile());
}

void TestCrypt::checkPasswordOutcomes()
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    QCOMPARE(CheckPassword(folder, QStringLiteral("x")), PasswordCheck::Mismatch); // missing file

    WritePasswordValue(folder, StoredValueFor(QStringLiteral("Segreto")));
    QCOMPARE(CheckPassword(folder, QStringLiteral(" sEGRETO ")), PasswordCheck::Match);
    QCOMPARE(CheckPassword(folder, QStringLiteral("segret0")), PasswordCheck::Mismatch);

    WritePasswordValue(folder, QStringLiteral("ZZ"));
    QCOMPARE(CheckPassword(folder, QStringLiteral("segreto")), PasswordCheck::Unreadable); // not hex
    WritePasswordValue(folder, EncodeToHex("plain text"));
    QCOMPARE(CheckPassword(folder, QStringLiteral("plain text")), PasswordCheck::Unreadable); // not a hash
    WritePasswordValue(folder, QString());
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
        QCOMPARE(CatalogueFiles::CreateEmpty(folder + QString::fromLatin1(name)), QString());
    QVERIFY(QDir().mkpath(folder + QStringLiteral("cartella.vin"))); // folders are skipped
    QVERIFY(QDir().mkpath(folder + QStringLiteral("sub")));
    QCOMPARE(CatalogueFiles::CreateEmpty(folder + QStringLiteral("sub/Annidato.vin")), QString());
    QCOMPARE(CatalogueFiles::List(folder),
             (QStringList { QStringLiteral("Bianchi.VIN"), QStringLiteral("rossi.vin"), QStringLiteral("Verdi.vin") }));
    QCOMPARE(QFileInfo(folder + QStringLiteral("rossi.vin")).size(), 0);

    // Never replaces an existing file; refusals carry the system's words.
    QFile existing(folder + QStringLiteral("Verdi.vin"));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("dati");
    existing.close();
    QVERIFY(!CatalogueFiles::CreateEmpty(existing.fileName()).isEmpty());
    QCOMPARE(existing.size(), 4);
    QVERIFY(!CatalogueFiles::CreateEmpty(folder + QStringLiteral("note.txt/x.vin")).isEmpty()); // ENOTDIR

    QCOMPARE(CatalogueFiles::Remove(folder + QStringLiteral("rossi.vin")), QString());
    QVERIFY(!CatalogueFiles::Remove(folder + QStringLiteral("rossi.vin")).isEmpty()); // already gone
    QCOMPARE(CatalogueFiles::List(folder),
             (QStringList { QStringLiteral("Bianchi.VIN"), QStringLiteral("Verdi.vin") }));
}

QTEST_GUILESS_MAIN(TestCrypt)
#include "tst_core_crypt.moc"
