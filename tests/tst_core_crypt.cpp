/*
 * Exercises the password and catalogue-file helpers against real files in temporary folders, using
 * Qt Test. A typed password goes through NormalisePassword, then HashPassword (argon2id), then
 * EncodeToHex, and WritePasswordValue stores it as the "Valore" key of the "[Accesso]" section in
 * an INI-style file. CheckPassword reads that value back, decodes it and verifies it against the
 * normalised typed text. Fault fixtures (SmallDisk, ImmutableFile, ReadOnlyFolder) make real disk
 * failures, and the test then checks that a password change is either complete or leaves the old
 * file byte for byte. Each test makes its own QTemporaryDir, so no test depends on another's
 * files.
 */
#include "Faults.h"
#include "Fixtures.h"
#include "startup/Crypt.h"
#include "startup/PasswordFile.h"
#include "storage/CatalogueFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <fcntl.h>
#include <future>
#include <sodium.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// What a check of the password comes to: a match, a mismatch, or a failure to read the value.
enum class Check { Match, Mismatch, Unreadable };
// Collapses a Result<bool> into three cases: a failed Result is Unreadable, and a successful one
// picks Match or Mismatch from its value. This lets QCOMPARE tell "could not read" apart from
// "wrong password".
static Check Outcome(const Result<bool>& checked)
{
    return !checked ? Check::Unreadable : checked.value() ? Check::Match : Check::Mismatch;
}

// Qt Test runs each private slot as a test, and feeds the rows of a slot ending in _data to the
// slot of the same name without the suffix.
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
    void storedValueMustBeOurs_data();
    void storedValueMustBeOurs();
    void hugePasswordFileIsRefusedUnread();
    void fifoPasswordFileDoesNotHang();
    void catalogueNames_data();
    void catalogueNames();
    void catalogueFilesCreateListRemove();
};

void TestCrypt::hexRoundTrip_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("hex");
    // An empty byte array encodes to an empty string and decodes back, so empty input is valid
    // rather than an error.
    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("letters") << QByteArray("AZ") << QStringLiteral("415A");
    // The explicit length of 3 is needed because the literal starts with a NUL byte. The row also
    // pins the encoder to upper-case digits.
    QTest::newRow("high bytes upper case") << QByteArray("\x00\xab\xff", 3) << QStringLiteral("00ABFF");
}

void TestCrypt::hexRoundTrip()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, hex);
    QCOMPARE(EncodeToHex(bytes), hex);
    // Decoding the encoder's own output must give the bytes back, so the two functions are checked
    // as an exact pair.
    QCOMPARE(DecodeFromHex(hex).value(), bytes);
}

void TestCrypt::hexDecodeRules()
{
    // The encoder writes upper case, but the decoder accepts lower case too: "4a6b" gives 0x4A
    // 0x6B.
    QCOMPARE(DecodeFromHex(QStringLiteral("4a6b")).value(), QByteArray("Jk")); // either case
    // An odd length, a non-hex letter, a trailing blank and non-ASCII digits each make
    // DecodeFromHex return a failed Result, never partial bytes.
    for (const QString& bad :
         { QStringLiteral("414"), QStringLiteral("4"), QStringLiteral("41G2"), QStringLiteral("41G"),
           QStringLiteral("4 "), QStringLiteral("\u0661\u0662") }) // Arabic digits
        QVERIFY2(!DecodeFromHex(bad), qPrintable(bad));
}

void TestCrypt::normalise_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::newRow("small") << QStringLiteral("benvenuto") << QStringLiteral("BENVENUTO");
    // Blanks, tabs and newlines around the password are trimmed before upper-casing.
    QTest::newRow("mixed with blanks") << QStringLiteral(" \tBenVenuto \n") << QStringLiteral("BENVENUTO");
    // Blanks inside the password are kept, so "a b" and "ab" stay different passwords.
    QTest::newRow("inner blank kept") << QStringLiteral("a b") << QStringLiteral("A B");
    // Only the ASCII letters are raised here: the accented letters come through unchanged.
    QTest::newRow("accents kept") << QStringLiteral("perché è") << QStringLiteral("PERCHé è");
    // A password made only of blanks normalises to an empty string.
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
    // VerifyPassword compares exactly: a password one letter shorter fails.
    QCOMPARE(VerifyPassword(hash, QStringLiteral("BENVENUTOACASA")).value(), true);
    QCOMPARE(VerifyPassword(hash, QStringLiteral("BENVENUTOACAS")).value(), false);
    // VerifyPassword does no normalising of its own, so the lower-case form of the hashed text
    // does not match.
    QCOMPARE(VerifyPassword(hash, QStringLiteral("benvenutoacasa")).value(), false);
    // Salted: the same password never gives the same stored text.
    QVERIFY(HashPassword(QStringLiteral("BENVENUTOACASA")).value() != hash);

    const QByteArray accented = HashPassword(QStringLiteral("CAFFè")).value();
    QCOMPARE(VerifyPassword(accented, QStringLiteral("CAFFè")).value(), true);
    // The accented letter takes part in the hash as it is, so plain "E" does not stand in for "è".
    QCOMPARE(VerifyPassword(accented, QStringLiteral("CAFFE")).value(), false);
}

void TestCrypt::invalidHashIsAnError()
{
    // A malformed hash gives a failed Result rather than false, so a damaged file is never read as
    // a wrong password.
    QVERIFY(!VerifyPassword(QByteArray("not a hash"), QStringLiteral("X")));
    QVERIFY(!VerifyPassword(QByteArray(), QStringLiteral("X")));
    QVERIFY(!VerifyPassword(QByteArray("$argon2id$v=19$m=1"), QStringLiteral("X")));
    QByteArray withNul = HashPassword(QStringLiteral("X")).value();
    // Index 5 falls inside the "$argon2id$" prefix. The embedded NUL must make the whole text
    // invalid, not cut it short to a shorter string.
    withNul.insert(5, '\0');
    QVERIFY(!VerifyPassword(withNul, QStringLiteral("X")));
}

void TestCrypt::otherCostIsRefused()
{
    // A file edited to ask for another cost (more passes, more memory, or less) is damaged,
    // not obeyed: checking it must not cost seconds or gigabytes.
    const QByteArray ours = HashPassword(QStringLiteral("X")).value();
    // Edits a copy of the fresh hash, replacing one parameter's text.
    const auto edited = [&ours](const char* from, const char* to) {
        QByteArray hash = ours;
        hash.replace(from, to);
        return hash;
    };
    // The rows raise and lower both the pass count (t) and the memory (m, in KiB), starting from
    // the parameters a fresh hash carries.
    for (const QByteArray& hash : { edited(",t=2,", ",t=100,"), edited(",t=2,", ",t=1,"),
                                    edited("m=65536,", "m=4194304,"), edited("m=65536,", "m=4096,") }) {
        // Guards each row: if the replaced text were absent, the hash would come out unchanged and
        // the refusal below would test nothing.
        QVERIFY2(hash != ours, hash.constData());
        QVERIFY2(!VerifyPassword(hash, QStringLiteral("X")), hash.constData());
    }
    // A genuine hash made with another cost is refused as well.
    char other[crypto_pwhash_STRBYTES];
    // The libsodium interactive limits give t=2 and m=65536, so this real hash differs from ours
    // only by one extra pass. crypto_pwhash_str returns 0 on success.
    QCOMPARE(
        crypto_pwhash_str(other, "X", 1, crypto_pwhash_OPSLIMIT_INTERACTIVE + 1, crypto_pwhash_MEMLIMIT_INTERACTIVE),
        0);
    QVERIFY(!VerifyPassword(QByteArray(other), QStringLiteral("X")));
}

void TestCrypt::passwordFileReadWrite()
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    // A missing file reads as an empty value, not as a failure.
    QCOMPARE(ReadPasswordValue(folder).value(), QString()); // missing file reads as empty
    QVERIFY(WritePasswordValue(folder, QStringLiteral("ABCD")));
    QCOMPARE(ReadPasswordValue(folder).value(), QStringLiteral("ABCD"));

    // Plain INI text: one section, one key.
    QFile file(folder + QStringLiteral("unins000.dll"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Pins the exact bytes of a fresh file: LF line endings, one section and one key, and a final
    // newline.
    QCOMPARE(file.readAll(), QByteArray("[Accesso]\nValore=ABCD\n"));
    file.close();

    // A file replaced behind our back is read afresh.
    QVERIFY(QFile::remove(file.fileName()));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The file is rewritten with CRLF endings and a new value, and the next read must see it: the
    // value is not cached, and CRLF is accepted.
    file.write("[Accesso]\r\nValore=EF01\r\n");
    file.close();
    QCOMPARE(ReadPasswordValue(folder).value(), QStringLiteral("EF01"));

    // The stored value is upper-case hex of a hash of the normalised password.
    const QString value = StoredValueFor(QStringLiteral("  ciao ")).value();
    // The pattern accepts only whole pairs of upper-case hex digits, so the stored value always
    // has an even length.
    QVERIFY(QRegularExpression(QStringLiteral("^([0-9A-F]{2})+$")).match(value).hasMatch());
    QCOMPARE(VerifyPassword(DecodeFromHex(value).value(), QStringLiteral("CIAO")).value(), true);
}

void TestCrypt::passwordFileKeepsEverythingElse()
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    const auto write = [&folder](const QByteArray& bytes) {
        QFile file(folder + QStringLiteral("unins000.dll"));
        // Truncate makes each call replace the whole file.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    };
    const auto read = [&folder] {
        QFile file(folder + QStringLiteral("unins000.dll"));
        // A file that cannot be opened reads as an empty array, so the comparisons below fail
        // visibly instead of aborting.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // Names in any case, as the platform's profile files allow; other lines kept byte for byte.
    const QByteArray before = "; impostazioni\r\n[Altro]\r\nValore=1\r\n\r\n[ACCESSO]\r\n"
                              "  ; commento\r\nutente=mario\r\n  valore = \"AB\"\r\nextra=2\r\n[Fine]\r\nx=y";
    write(before);
    // The quotes and the blanks around the value are stripped when reading.
    QCOMPARE(ReadPasswordValue(folder).value(), QStringLiteral("AB"));
    QVERIFY(WritePasswordValue(folder, QStringLiteral("CDEF")));
    QByteArray after = before;
    // Only the value is replaced: the indentation and the key text up to "=" stay, and the quotes
    // go. Every other line, including the unterminated "x=y", stays byte for byte.
    after.replace("  valore = \"AB\"", "  valore =CDEF");
    QCOMPARE(read(), after);
    QCOMPARE(ReadPasswordValue(folder).value(), QStringLiteral("CDEF"));

    // A section without the key gets it after its last entry; a file without the section
    // gets the section at its end.
    write("[accesso]\nutente=mario\n\n[Fine]\nx=y\n");
    QVERIFY(WritePasswordValue(folder, QStringLiteral("01")));
    // The key is inserted right after "utente=mario", before the blank line, and the section's own
    // spelling "[accesso]" is kept.
    QCOMPARE(read(), QByteArray("[accesso]\nutente=mario\nValore=01\n\n[Fine]\nx=y\n"));
    write("[Fine]\r\nx=y");
    QVERIFY(WritePasswordValue(folder, QStringLiteral("02")));
    // The unterminated last line first gets an ending. The new section and key then follow the
    // file's CRLF style.
    QCOMPARE(read(), QByteArray("[Fine]\r\nx=y\r\n[Accesso]\r\nValore=02\r\n"));
    // Only the first section of the name counts, as for the profile functions.
    write("[Accesso]\nX=1\n[Accesso]\nValore=99\n");
    // The first "[Accesso]" has no key, so the value reads as empty even though a later section of
    // the same name holds one.
    QCOMPARE(ReadPasswordValue(folder).value(), QString());
}

void TestCrypt::passwordFileFailures()
{
    QTemporaryDir dir;
    // The password file is a directory: neither read nor written.
    const QString folder = dir.path() + QStringLiteral("/a/");
    // A directory where the file should be is an error on both read and write, not a missing file.
    QVERIFY(QDir().mkpath(folder + QStringLiteral("unins000.dll")));
    QVERIFY(!ReadPasswordValue(folder));
    QVERIFY(!WritePasswordValue(folder, QStringLiteral("AB")));

    // The program folder's parent is a regular file (ENOTDIR): nothing can be written.
    QFile plain(dir.path() + QStringLiteral("/plain"));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    const QString blocked = dir.path() + QStringLiteral("/plain/Enovarex/");
    // A parent path that is a regular file fails with ENOTDIR. Reading treats this as no file at
    // all, giving an empty value, but writing fails.
    QCOMPARE(ReadPasswordValue(blocked).value(), QString());
    QVERIFY(!WritePasswordValue(blocked, QStringLiteral("AB")));
    // The failed write must not have replaced or removed the regular file that blocks the path.
    QVERIFY(QFileInfo(plain.fileName()).isFile());
}

void TestCrypt::passwordChangeOnRealFaults()
{
    // Whatever the disk does, a change is on the disk whole or not at all: the file is
    // either the new one or byte for byte the old one, and no temporary file is left.
    const QString oldValue = StoredValueFor(QStringLiteral("vecchia")).value();
    const QString newValue = StoredValueFor(QStringLiteral("nuova")).value();
    // Reads the file before and after one write of the new value, then checks that the disk holds
    // either the whole change or the untouched old file.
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
        // Failure is required only where the fault surely stops the write. Otherwise either result
        // is allowed, as long as it is consistent.
        if (mustFail)
            QVERIFY(!written);
        if (written) {
            QCOMPARE(Outcome(CheckPassword(folder, QStringLiteral("nuova"))), Check::Match);
        } else {
            QVERIFY(!written.error().isEmpty());
            QCOMPARE(after, before);
            // After a failed write the old password must still match and the new one must not, so
            // the old file is still usable.
            QCOMPARE(Outcome(CheckPassword(folder, QStringLiteral("vecchia"))), Check::Match);
            QCOMPARE(Outcome(CheckPassword(folder, QStringLiteral("nuova"))), Check::Mismatch);
        }
        // Whatever the outcome, no temporary file may be left in the folder.
        QCOMPARE(LeftoverTemporaryFiles(folder), QStringList());
    };
    // With 0 bytes free the write must fail. With 4 KiB or 64 KiB free it may succeed or fail, but
    // never half way.
    for (const qint64 freeBytes : { qint64(0), qint64(4096), qint64(64 * 1024) }) {
        SmallDisk disk(128 * 1024);
        REQUIRE_FAULT(disk);
        // The old value is written while space is still free, so each case starts from a complete
        // file.
        QVERIFY(WritePasswordValue(disk.path(), oldValue));
        QVERIFY2(disk.leaveFree(freeBytes), qPrintable(disk.why()));
        check(disk.path(), freeBytes == 0);
    }
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    QVERIFY(WritePasswordValue(folder, oldValue));
    {
        // The immutable file and the read-only folder are each made and checked in their own
        // block, with the write required to fail.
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
    // A missing file is a mismatch, not an unreadable value.
    QCOMPARE(Outcome(CheckPassword(folder, QStringLiteral("x"))), Check::Mismatch); // missing file

    QVERIFY(WritePasswordValue(folder, StoredValueFor(QStringLiteral("Segreto")).value()));
    // The typed text is normalised before checking: " sEGRETO " becomes "SEGRETO", the same as the
    // stored "Segreto".
    QCOMPARE(Outcome(CheckPassword(folder, QStringLiteral(" sEGRETO "))), Check::Match);
    QCOMPARE(Outcome(CheckPassword(folder, QStringLiteral("segret0"))), Check::Mismatch);

    QVERIFY(WritePasswordValue(folder, QStringLiteral("ZZ")));
    // "ZZ" is not hex, so the check fails with an error message instead of reporting a mismatch.
    QCOMPARE(Outcome(CheckPassword(folder, QStringLiteral("segreto"))), Check::Unreadable); // not hex
    QVERIFY(!CheckPassword(folder, QStringLiteral("segreto")).error().isEmpty());
    QVERIFY(WritePasswordValue(folder, EncodeToHex("plain text")));
    // Valid hex that does not decode to a hash is also unreadable.
    QCOMPARE(Outcome(CheckPassword(folder, QStringLiteral("plain text"))), Check::Unreadable); // not a hash
    QVERIFY(WritePasswordValue(folder, QString()));
    // An empty stored value counts as a mismatch, just like a missing file.
    QCOMPARE(Outcome(CheckPassword(folder, QStringLiteral("x"))), Check::Mismatch); // empty value
}

void TestCrypt::storedValueMustBeOurs_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<qint64>("fileSize"); // 0: the file is just the section and its key
    QTest::addColumn<bool>("match");

    // Every fault is made from a hash libsodium has just written, so the rows follow its form.
    const QByteArray fresh = HashPassword(QStringLiteral("SEGRETO")).value();
    // The hash starts with '$', so the split gives an empty first part followed by five fields.
    const QList<QByteArray> parts = fresh.split('$');
    QCOMPARE(parts.size(), 6);
    // Pins the parameter field, so every edited row below starts from a known form.
    QCOMPARE(parts[3], QByteArray("m=65536,t=2,p=1"));
    QCOMPARE(parts[4].size(), 22); // 16-byte salt, unpadded base64
    QCOMPARE(parts[5].size(), 43); // 32-byte hash
    // Replaces one field of the fresh hash, rejoins the fields with '$' and hex-encodes the
    // result, as it would sit in the file.
    const auto with = [&parts](int index, const QByteArray& part) {
        QList<QByteArray> edited = parts;
        edited[index] = part;
        return EncodeToHex(edited.join('$')).toLatin1();
    };
    const QByteArray hex = EncodeToHex(fresh).toLatin1();
    QByteArray nonHexInside = hex;
    // Index 10 lies in the hex of the prefix. Putting 'G' there keeps the even length but breaks
    // the hex.
    nonHexInside[10] = 'G';

    QTest::newRow("ours") << hex << qint64(0) << true;
    // Reading strips the quotes and the blanks, and the decoder accepts lower case, so this row
    // still matches.
    QTest::newRow("ours, lower case, quoted, blanks around")
        << QByteArray(" \t\"" + hex.toLower() + "\"  ") << qint64(0) << true;
    // The file may be exactly PasswordFileLimit bytes long. One more byte and it is refused
    // unread.
    QTest::newRow("ours, file exactly at the limit") << hex << PasswordFileLimit << true;
    QTest::newRow("ours, file one byte past the limit") << hex << PasswordFileLimit + 1 << false;
    // Each row below changes one thing that a hash from HashPassword never has, so the value must
    // be refused.
    QTest::newRow("two lanes") << with(3, "m=65536,t=2,p=2") << qint64(0) << false;
    QTest::newRow("short salt") << with(4, parts[4].first(16)) << qint64(0) << false;
    QTest::newRow("long salt") << with(4, parts[4] + "AA") << qint64(0) << false;
    QTest::newRow("short hash") << with(5, parts[5].first(32)) << qint64(0) << false;
    QTest::newRow("character after the hash") << with(5, parts[5] + "A") << qint64(0) << false;
    QTest::newRow("dollar after the hash") << EncodeToHex(fresh + "$").toLatin1() << qint64(0) << false;
    // One extra hex digit makes the length odd, so decoding fails.
    QTest::newRow("hex digit after the hex") << hex + "7" << qint64(0) << false;
    QTest::newRow("non-hex character after the hex") << hex + "G" << qint64(0) << false;
    QTest::newRow("non-hex pair after the hex") << hex + "ZZ" << qint64(0) << false;
    QTest::newRow("non-hex character inside") << nonHexInside << qint64(0) << false;
}

void TestCrypt::storedValueMustBeOurs()
{
    QFETCH(QByteArray, value);
    QFETCH(qint64, fileSize);
    QFETCH(bool, match);
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    // The password line is written last, with CRLF endings.
    QByteArray bytes = "[Accesso]\r\nValore=" + value + "\r\n";
    if (fileSize > 0) {
        // A long comment line ahead brings the file to the size wanted.
        bytes.prepend("; " + QByteArray(fileSize - bytes.size() - 4, 'x') + "\r\n");
        QCOMPARE(bytes.size(), fileSize);
    }
    QVERIFY(WriteFileBytes(PasswordFilePath(folder), bytes));
    // "segreto" normalises to "SEGRETO", the hashed text. A row that is refused must come out
    // Unreadable, never Mismatch.
    QCOMPARE(Outcome(CheckPassword(folder, QStringLiteral("segreto"))),
             match ? Check::Match : Check::Unreadable);
}

void TestCrypt::hugePasswordFileIsRefusedUnread()
{
    // 300 MB of holes: reading it whole would take seconds and as much memory.
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    const QString path = PasswordFilePath(folder);
    // 300 MiB, far above PasswordFileLimit.
    const qint64 huge = 300LL * 1024 * 1024;
    QVERIFY(WriteFileBytes(path, "[Accesso]\nValore=" + StoredValueFor(QStringLiteral("x")).value().toLatin1() + '\n'));
    // Extending the file this way adds holes after the real content.
    QVERIFY(QFile::resize(path, huge));

    const Result<QString> read = ReadPasswordValue(folder);
    QVERIFY(!read);
    // The failure must give the size as its reason, in the program's own error text.
    QVERIFY2(read.error().contains(QStringLiteral("troppo grande")), qPrintable(read.error()));
    QCOMPARE(Outcome(CheckPassword(folder, QStringLiteral("x"))), Check::Unreadable);

    // A change does not read it whole either: it fails with the reason and leaves it alone.
    const Status written = WritePasswordValue(folder, StoredValueFor(QStringLiteral("y")).value());
    QVERIFY(!written);
    QVERIFY2(written.error().contains(QStringLiteral("troppo grande")), qPrintable(written.error()));
    // The refused write leaves the file at its full size, so it was neither truncated nor
    // replaced.
    QCOMPARE(QFileInfo(path).size(), huge);
    QCOMPARE(LeftoverTemporaryFiles(folder), QStringList());
}

void TestCrypt::fifoPasswordFileDoesNotHang()
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    const QByteArray fifo = QFile::encodeName(PasswordFilePath(folder));
    // A FIFO where the password file should be would block a plain open or read until a writer
    // shows up.
    QVERIFY2(::mkfifo(fifo.constData(), 0600) == 0, strerror(errno));

    struct Ended {
        Check check;
        Status write;
    };
    // Runs the check and then the write on a worker thread, so that a hang can be measured instead
    // of freezing the test.
    std::packaged_task<Ended()> task([folder] {
        const Check check = Outcome(CheckPassword(folder, QStringLiteral("x")));
        return Ended { check, WritePasswordValue(folder, QStringLiteral("AB")) };
    });
    std::future<Ended> done = task.get_future();
    std::thread worker(std::move(task));
    // Five seconds is the limit for both calls together.
    const bool hung = done.wait_for(std::chrono::seconds(5)) != std::future_status::ready;
    // A reader stuck opening the FIFO goes on once a writer comes and goes: let it finish,
    // so the failure below is reported instead of the test hanging.
    while (done.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
        // With O_NONBLOCK, opening a FIFO's write end fails while no reader has it open. Once the
        // worker blocks opening it, this open succeeds and closing it releases the worker.
        const int fd = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0)
            ::close(fd);
    }
    // Joining before any QVERIFY can return keeps a joinable std::thread from being destroyed,
    // which would end the program.
    worker.join();
    QVERIFY2(!hung, "reading a FIFO as the password file blocked for 5 s");
    const Ended outcome = done.get();
    QCOMPARE(outcome.check, Check::Unreadable);
    // The write must fail as well, rather than wait on the FIFO or replace it.
    QVERIFY(!outcome.write);
    struct stat st {
    };
    // lstat looks at the path itself, so the FIFO is examined without following anything.
    QCOMPARE(::lstat(fifo.constData(), &st), 0);
    QVERIFY(S_ISFIFO(st.st_mode)); // left where it was, not replaced
}

void TestCrypt::catalogueNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("plain");
    QTest::newRow("ordinary") << QStringLiteral("Rossi") << true;
    // A bar and dots inside a name are allowed. Only names that would leave the folder or are
    // special are refused.
    QTest::newRow("bar and dots inside") << QStringLiteral("a|b..c") << true;
    QTest::newRow("three dots") << QStringLiteral("...") << true;
    QTest::newRow("dot") << QStringLiteral(".") << false;
    QTest::newRow("dot dot") << QStringLiteral("..") << false;
    QTest::newRow("climbing") << QStringLiteral("../x") << false;
    QTest::newRow("absolute") << QStringLiteral("/tmp/x") << false;
    // The string is built by joining so that it holds a NUL character in the middle.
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
    QVERIFY(CatalogueFiles::List(folder).ok());
    // The "?" fallback shows that the successful result itself is an empty list.
    QCOMPARE(CatalogueFiles::List(folder).valueOr({ QStringLiteral("?") }), QStringList());
    // A folder that is not there is a failure that says so, not an empty list.
    QVERIFY(!CatalogueFiles::List(folder + QStringLiteral("manca")).error().isEmpty());
    for (const char* name : { "rossi.vin", "Bianchi.VIN", "Verdi.vin", "note.txt", "Z.vin.bak" })
        QVERIFY(CatalogueFiles::CreateEmpty(folder + QString::fromLatin1(name)));
    QVERIFY(QDir().mkpath(folder + QStringLiteral("cartella.vin"))); // folders are skipped
    QVERIFY(QDir().mkpath(folder + QStringLiteral("sub")));
    QVERIFY(CatalogueFiles::CreateEmpty(folder + QStringLiteral("sub/Annidato.vin")));
    // Only regular files directly in the folder whose names end in ".vin", in any case, are
    // listed. Folders, "note.txt", "Z.vin.bak" and nested files are left out. The order B, r, V
    // shows a case-insensitive sort.
    QCOMPARE(CatalogueFiles::List(folder).valueOr({}),
             (QStringList { QStringLiteral("Bianchi.VIN"), QStringLiteral("rossi.vin"), QStringLiteral("Verdi.vin") }));
    QCOMPARE(QFileInfo(folder + QStringLiteral("rossi.vin")).size(), 0);

    // Never replaces an existing file; refusals carry the system's words.
    QFile existing(folder + QStringLiteral("Verdi.vin"));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("dati");
    existing.close();
    QVERIFY(!CatalogueFiles::CreateEmpty(existing.fileName()).error().isEmpty());
    // The refused create leaves the existing 4 bytes in place.
    QCOMPARE(existing.size(), 4);
    // The path runs through a regular file, so creation fails with ENOTDIR.
    QVERIFY(!CatalogueFiles::CreateEmpty(folder + QStringLiteral("note.txt/x.vin"))); // ENOTDIR

    QVERIFY(CatalogueFiles::Remove(folder + QStringLiteral("rossi.vin")));
    // Removing a file that is already gone is a failure with a message, not a silent success.
    QVERIFY(!CatalogueFiles::Remove(folder + QStringLiteral("rossi.vin")).error().isEmpty()); // already gone
    QCOMPARE(CatalogueFiles::List(folder).valueOr({}),
             (QStringList { QStringLiteral("Bianchi.VIN"), QStringLiteral("Verdi.vin") }));
}

// Runs the tests without creating a GUI application object.
QTEST_GUILESS_MAIN(TestCrypt)
#include "tst_core_crypt.moc"
