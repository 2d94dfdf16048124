// The CSV import: the dialects spreadsheet programs save, what the preview tells about a
// file, files that are no CSV, and the catalogue left whole when the import fails.
#include "Faults.h"
#include "Fixtures.h"
#include "base/Job.h"
#include "storage/AppendJournal.h"
#include "storage/CatalogueStore.h"
#include "storage/CsvHeaders.h"
#include "storage/Cp1252.h"
#include "storage/CsvImport.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace
{

// The fields the dialect files fill, in this order.
const Field kFields[] = { Field::Nome, Field::Produttore, Field::Annata, Field::Prezzo, Field::Note };

using Cards = QList<QStringList>;

// The three cards every dialect file holds.
const Cards kCards = {
    { QStringLiteral("Barolo"), QStringLiteral("Cantina \"Rossi\""), QStringLiteral("2015"),
      QStringLiteral("\u20AC 45,00"), QStringLiteral("con; punto e virgola, e virgola") },
    { QStringLiteral("Vermentino"), QStringLiteral("Societ\u00E0 Agricola"), QStringLiteral("0012"),
      QStringLiteral("=1+1"), QStringLiteral("prima riga seconda riga") },
    { QStringLiteral("Acidit\u00E0 \u201Calta\u201D"), QString(), QStringLiteral("1E5"), QString(),
      QStringLiteral("ultima") },
};

// Copies the raw bytes a record keeps for one field, so tests can compare what is stored on disk
// rather than the decoded text. toByteArray makes an owning copy, so the result stays valid after
// the record is gone.
QByteArray Stored(const WineRecord& r, Field field)
{
    return QByteArrayView(r.storedText(field)).toByteArray();
}

// A catalogue of `count` cards named Vecchio-N.
QByteArray OldCards(int count)
{
    // Tests compare the catalogue file against a second call with the same count after a failed
    // import, so these bytes are expected to be the same on each call.
    return NamedCards(QStringLiteral("Vecchio-%1"), 0, count);
}

// A plain semicolon file of `rows` cards named PREFIX-N, optionally cut off inside a quote.
QByteArray ManyRows(const QString& prefix, int rows, bool openQuoteAtEnd = false)
{
    QByteArray bytes = "Nome vino;Produttore;Regione;Note\r\n";
    for (int i = 0; i < rows; ++i) {
        const QString name = QStringLiteral("%1-%2").arg(prefix).arg(i);
        // For i = 0 and prefix "Nuovo" this writes "Nuovo-0;Produttore di Nuovo-0;Piemonte;Una
        // nota" and a CR LF. Each name is therefore unique and shows its position in the file.
        bytes += (name + QStringLiteral(";Produttore di ") + name + QStringLiteral(";Piemonte;Una nota\r\n")).toUtf8();
    }
    if (openQuoteAtEnd)
        bytes += "Ultimo;\"virgolette mai chiuse\r\n";
    return bytes;
}

// Hashing the whole file keeps only 20 bytes per catalogue state. This lets runs over files of
// many megabytes be compared without holding every copy.
QByteArray Sha1(const QString& path)
{
    return QCryptographicHash::hash(ReadFileBytes(path), QCryptographicHash::Sha1);
}

} // namespace

// A Qt Test class: each private slot is a test function, and a slot ending in _data supplies the
// rows for the slot of the same name. init and cleanup run around every test function, so each
// test gets its own empty folder.
class TestImport : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void dialects_data();
    void dialects();
    void previewCountsWhatStoringChanges();
    void windows1252ValuesAreStoredAsTheyAre();
    void utf8ValuesAreStoredAsTheCardWindowStoresThem();
    void notImportable_data();
    void notImportable();
    void fullDiskLeavesTheCatalogueAsItWas();
    void fileFailingHalfWayLeavesTheCatalogueAsItWas();
    void anotherCopyAppendsMeanwhile();
    void faultStrikingHalfWay_data();
    void faultStrikingHalfWay();
    void killedImportIsAllOrNothing();
    void headerNames_data();
    void headerNames();
    void filesAsPeopleHaveThem_data();
    void filesAsPeopleHaveThem();
    void choiceOfTheUserIsWhatIsStored();
    void sameFileTwiceAddsNothingTheSecondTime();
    void strayQuoteIsShownWithItsLines();
    void cancelledImportLeavesTheCatalogueAsItWas();

private:
    // Owned here. It is created in init and deleted in cleanup, which removes the folder and every
    // file a test wrote into it.
    QTemporaryDir* dir_ = nullptr;
    // Kept with a trailing slash so file names can be appended directly.
    QString folder_;
};

void TestImport::init()
{
    dir_ = new QTemporaryDir;
    QVERIFY(dir_->isValid());
    // Set only after the folder is known to be valid; a failed QVERIFY returns before this line.
    folder_ = dir_->path() + QLatin1Char('/');
}

void TestImport::cleanup()
{
    // Deleting the temporary folder also removes the catalogues, CSV files and journals the test
    // left in it.
    delete dir_;
    dir_ = nullptr;
}

// Each row gives the file bytes, the encoding and separator the preview must detect, the headers
// it must list as ignored, and the five expected values per card in kFields order. Across all
// rows, a line break inside a quoted value (CR LF, LF or CR alone) is expected to come back as one
// blank. Values such as 0012, =1+1 and 1E5 are expected exactly as written.
void TestImport::dialects_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QStringList>("ignored");
    QTest::addColumn<Cards>("cards");

    // Excel, "CSV UTF-8": byte order mark, semicolons, CR LF.
    QTest::newRow("UTF-8 with BOM, semicolons, CR LF")
        << QByteArray("\xEF\xBB\xBFNome vino;Produttore;Annata;Prezzo;Note\r\n"
                      "Barolo;\"Cantina \"\"Rossi\"\"\";2015;\xE2\x82\xAC 45,00;\"con; punto e virgola, e virgola\"\r\n"
                      "Vermentino;Societ\xC3\xA0 Agricola;0012;=1+1;\"prima riga\r\nseconda riga\"\r\n"
                      "Acidit\xC3\xA0 \xE2\x80\x9C"
                      "alta\xE2\x80\x9D;;1E5;;ultima\r\n")
        << QStringLiteral("UTF-8") << QChar(u';') << QStringList() << kCards;
    // LibreOffice's default: commas, LF, no mark; blank lines and a row of empty cells skipped.
    QTest::newRow("UTF-8, commas, LF, blank lines") << QByteArray(
        "Nome vino,Produttore,Annata,Prezzo,Note\n"
        "\n"
        "Barolo,\"Cantina \"\"Rossi\"\"\",2015,\"\xE2\x82\xAC 45,00\",\"con; punto e virgola, e virgola\"\n"
        ",,,,\n"
        "Vermentino,Societ\xC3\xA0 Agricola,0012,=1+1,\"prima riga\nseconda riga\"\n"
        "   \n"
        "Acidit\xC3\xA0 \xE2\x80\x9C"
        "alta\xE2\x80\x9D,,1E5,,ultima\n\n\n") << QStringLiteral("UTF-8")
                                                    << QChar(u',') << QStringList() << kCards;
    // Excel on an Italian system, "CSV (delimitato dal separatore di elenco)": Windows-1252.
    QTest::newRow("Windows-1252, semicolons, last row without line end")
        << QByteArray("Nome vino;Produttore;Annata;Prezzo;Note\r\n"
                      "Barolo;\"Cantina \"\"Rossi\"\"\";2015;\x80 45,00;\"con; punto e virgola, e virgola\"\r\n"
                      "Vermentino;Societ\xE0 Agricola;0012;=1+1;\"prima riga\rseconda riga\"\r\n"
                      "Acidit\xE0 \x93"
                      "alta\x94;;1E5;;ultima")
        << QStringLiteral("Windows-1252") << QChar(u';') << QStringList() << kCards;
    // With tabs as the separator, the semicolons and commas in the note need no quotes. The quotes
    // inside an unquoted producer value are kept as characters.
    QTest::newRow("tabs, CR line ends") << QByteArray(
        "Nome vino\tProduttore\tAnnata\tPrezzo\tNote\r"
        "Barolo\tCantina \"Rossi\"\t2015\t\xE2\x82\xAC 45,00\tcon; punto e virgola, e virgola\r"
        "Vermentino\tSociet\xC3\xA0 Agricola\t0012\t=1+1\t\"prima riga\nseconda riga\"\r"
        "Acidit\xC3\xA0 \xE2\x80\x9C"
        "alta\xE2\x80\x9D\t\t1E5\t\tultima\r")
                                        << QStringLiteral("UTF-8") << QChar(u'\t') << QStringList() << kCards;
    // Headers in any case, with or without accents and blanks, in another order; unknown
    // columns and values past the last column left out, missing values empty.
    QTest::newRow("headers loosely written, other columns")
        << QByteArray("Codice;  NOTE ;ANNATA;  nome VINO;Scaffale;produttore;PREZZO\n"
                      "A1;\"con; punto e virgola, e virgola\";2015;Barolo;3;\"Cantina \"\"Rossi\"\"\";\xE2\x82\xAC "
                      "45,00;in pi\xC3\xB9\n"
                      "A2;\"prima riga\nseconda riga\";0012;Vermentino;4;  Societ\xC3\xA0 Agricola  ;=1+1\n"
                      "A3;ultima;1E5;Acidit\xC3\xA0 \xE2\x80\x9C"
                      "alta\xE2\x80\x9D\n")
        << QStringLiteral("UTF-8") << QChar(u';')
        << QStringList { QStringLiteral("Codice"), QStringLiteral("Scaffale") } << kCards;
    // With a single column there is no separator to detect. The preview still reports a semicolon,
    // and every field but Nome stays empty.
    QTest::newRow("one recognised column, no separator")
        << QByteArray("Nome vino\nBarolo\nVermentino\nAcidit\xC3\xA0 \xE2\x80\x9C"
                      "alta\xE2\x80\x9D\n")
        << QStringLiteral("UTF-8") << QChar(u';') << QStringList()
        << Cards { { QStringLiteral("Barolo"), {}, {}, {}, {} },
                   { QStringLiteral("Vermentino"), {}, {}, {}, {} },
                   { kCards[2][0], {}, {}, {}, {} } };
}

// Runs the preview and then the import on the same file, and checks that the two agree with each
// other and with the expected cards.
void TestImport::dialects()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, encoding);
    QFETCH(QChar, separator);
    QFETCH(QStringList, ignored);
    QFETCH(Cards, cards);
    const QString csv = folder_ + QStringLiteral("schede.csv");
    QVERIFY(WriteFileBytes(csv, file));

    const Result<CsvPreview> preview = CsvImport::Preview(csv);
    QVERIFY2(preview.ok(), qPrintable(preview.error()));
    QCOMPARE(preview.value().encoding, encoding);
    QCOMPARE(preview.value().separator, separator);
    QCOMPARE(preview.value().ignored, ignored);
    QCOMPARE(preview.value().rows, cards.size());

    // The catalogue is named the way the store names catalogue files inside the folder.
    const QString catalogue = CatalogueStore::CatalogueFile(folder_, QStringLiteral("Importato"));
    // Two old cards are already present, so the import must append after them rather than replace
    // the file.
    QVERIFY(WriteFileBytes(catalogue, OldCards(2)));
    const Result<int> imported = CsvImport::Import(csv, catalogue);
    QVERIFY2(imported.ok(), qPrintable(imported.error()));
    // Import reports how many cards it added; the old cards are not counted.
    QCOMPARE(imported.value(), cards.size());
    const QList<WineRecord> stored = ReadCatalogue(catalogue);
    QCOMPARE(stored.size(), cards.size() + 2);
    // The old cards keep their places, and the new ones start at index 2.
    QCOMPARE(stored[1].text(Field::Nome), QStringLiteral("Vecchio-1"));
    for (int c = 0; c < cards.size(); ++c) {
        const WineRecord& r = stored[c + 2];
        QStringList got;
        for (Field f : kFields)
            got << r.text(f);
        QCOMPARE(got, cards[c]);
        // Nothing else is filled, and the preview showed what is stored.
        for (int f = 0; f < TextFieldCount; ++f) {
            // Any text field outside kFields must stay empty; no column may spill into a field it
            // was not mapped to.
            if (std::find(std::begin(kFields), std::end(kFields), fieldAt(f)) == std::end(kFields))
                QCOMPARE(r.text(fieldAt(f)), QString());
            // firstRows is indexed by card and then by field number. Comparing every field, empty
            // ones included, shows that the preview displays exactly what the import stores.
            QCOMPARE(preview.value().firstRows[c][size_t(f)], r.text(fieldAt(f)));
        }
    }
}

// Prezzo is listed second in the file, so recognised keeps the file's column order. Row 1: Prezzo
// has 20 digits and is cut to 15 bytes; the wine glass (two UTF-16 units) becomes a single "?".
// Row 2: Prezzo "15 caratteri 12" is exactly 15 characters and is not cut. Row 4 fills every width
// exactly and counts as neither cut nor changed.
void TestImport::previewCountsWhatStoringChanges()
{
    const QString csv = folder_ + QStringLiteral("conteggi.csv");
    const QByteArray note300 = QByteArray(300, 'n');
    // Prezzo holds 15 bytes, Note 250, the others 50.
    QVERIFY(WriteFileBytes(csv,
                           "Nome vino;Prezzo;Note;Produttore;Ignorata\n"
                           // cut: Prezzo (20 bytes); "?": the wine glass (a surrogate pair) and the arrow
                           "Vino \xF0\x9F\x8D\xB7;12345678901234567890;nota;\xE2\x86\x92 freccia;\"x\ny\nz\"\n"
                           // cut: Note; line breaks: two in Produttore; the ignored column counts nothing
                           "Secondo;15 caratteri 12;"
                               + note300 + ";\"uno\r\ndue\ntre\";" + QByteArray(500, 'i')
                               + "\n"
                                 // 48 plain letters and an arrow at byte 49 (kept, "?") and one at byte 51 (cut off)
                                 ""
                               + QByteArray(48, 'a')
                               + "\xE2\x86\x92"
                                 "b\xE2\x86\x92;;;;\n"
                                 // exactly as wide as the field: neither cut nor changed
                                 ""
                               + QByteArray(50, 'w') + ";" + QByteArray(15, '9') + ";" + QByteArray(250, 'z')
                               + ";;\n"));

    // Only the preview is taken here; its counts cover all four rows, not just the ones shown.
    const Result<CsvPreview> preview = CsvImport::Preview(csv);
    QVERIFY2(preview.ok(), qPrintable(preview.error()));
    const CsvPreview& p = preview.value();
    QCOMPARE(p.rows, 4);
    QCOMPARE(p.recognised.size(), 4);
    QCOMPARE(p.recognised[1].header, QStringLiteral("Prezzo"));
    QCOMPARE(p.recognised[1].field, Field::Prezzo);
    QCOMPARE(p.ignored, QStringList { QStringLiteral("Ignorata") });
    // A value that is both cut and changed counts once in each count. Row 3's Nome keeps 48
    // letters, an arrow shown as "?", and "b" at byte 50, and loses the arrow at byte 51.
    QCOMPARE(p.cutValues, 3); // Prezzo of row 1, Note of row 2, Nome of row 3
    QCOMPARE(p.replacedValues, 3); // Nome and Produttore of row 1, Nome of row 3
    // This counts line breaks, not values: "uno\r\ndue\ntre" gives 2, because CR LF counts as one
    // break. The three-line value in the ignored column adds nothing.
    QCOMPARE(p.lineBreaks, 2);

    QCOMPARE(p.firstRows[0][size_t(Field::Nome)], QStringLiteral("Vino ?"));
    QCOMPARE(p.firstRows[0][size_t(Field::Prezzo)], QStringLiteral("123456789012345"));
    QCOMPARE(p.firstRows[0][size_t(Field::Produttore)], QStringLiteral("? freccia"));
    QCOMPARE(p.firstRows[1][size_t(Field::Produttore)], QStringLiteral("uno due tre"));
    QCOMPARE(p.firstRows[1][size_t(Field::Note)], QString(250, QLatin1Char('n')));
    QCOMPARE(p.firstRows[2][size_t(Field::Nome)], QString(48, QLatin1Char('a')) + QStringLiteral("?b"));
    QCOMPARE(p.firstRows[3][size_t(Field::Note)], QString(250, QLatin1Char('z')));

    const QString catalogue = folder_ + QStringLiteral("Conteggi.vin");
    QCOMPARE(CsvImport::Import(csv, catalogue).valueOr(-1), 4);
    const QList<WineRecord> stored = ReadCatalogue(catalogue);
    // Every stored field of every card must equal the preview's prediction, including fields that
    // stay empty.
    for (int r = 0; r < 4; ++r) {
        for (int f = 0; f < TextFieldCount; ++f)
            QCOMPARE(stored[r].text(fieldAt(f)), p.firstRows[r][size_t(f)]);
    }
}

// The bytes from 33 upward, apart from ';' and '"', give 221 bytes in ascending order. The high
// bytes in that order are not valid UTF-8, so the file must be read as Windows-1252. The value
// fits Note's 250 bytes but not Prezzo's 15, hence one cut value.
void TestImport::windows1252ValuesAreStoredAsTheyAre()
{
    // Every byte but the blanks and the separators: bytes of the code page's holes included.
    QByteArray value;
    for (int b = 33; b < 256; ++b) {
        if (b != ';' && b != '"')
            value += char(b);
    }
    const QString csv = folder_ + QStringLiteral("byte.csv");
    QVERIFY(WriteFileBytes(csv, "Note;Prezzo\r\n" + value + ";" + value + "\r\n"));
    const Result<CsvPreview> preview = CsvImport::Preview(csv);
    QVERIFY2(preview.ok(), qPrintable(preview.error()));
    QCOMPARE(preview.value().encoding, QStringLiteral("Windows-1252"));
    QCOMPARE(preview.value().cutValues, 1); // Prezzo
    // No value counts as replaced: every byte, including ones the code page leaves undefined, is
    // kept.
    QCOMPARE(preview.value().replacedValues, 0);
    const QString catalogue = folder_ + QStringLiteral("Byte.vin");
    QCOMPARE(CsvImport::Import(csv, catalogue).valueOr(-1), 1);
    const WineRecord r = ReadCatalogue(catalogue).front();
    // Note must hold the file's bytes unchanged, and Prezzo their first 15.
    QCOMPARE(Stored(r, Field::Note), value);
    QCOMPARE(Stored(r, Field::Prezzo), value.left(15));
    // Decoding the bytes and storing the text through setText must give the same bytes as the
    // import. This shows both paths treat the undefined bytes alike.
    WineRecord typed; // the same as the card window stores the decoded text
    typed.setText(Field::Note, Cp1252::toUnicode(value));
    QCOMPARE(Stored(r, Field::Note), Stored(typed, Field::Note));
}

// Each value goes into Nome, Prezzo and Note at once, so every field width is tried. The whole
// record is then compared with one filled through setText, so cutting, trimming and replacing must
// match the card window exactly. The "a" rows put a multi-byte UTF-8 character at the last
// position Note (250) and Prezzo (15) can hold. Later values add C1 control characters, no-break
// spaces, and blanks and tabs at either end.
void TestImport::utf8ValuesAreStoredAsTheCardWindowStoresThem()
{
    const QString wine = QStringLiteral("\U0001F377");
    const QStringList values = {
        QStringLiteral("citt\u00E0 \u00E8 pi\u00F9"),
        QStringLiteral("\u20AC 12,50 \u201Cok\u201D \u2014 fine"),
        QStringLiteral("\u2192 freccia \u2603 neve"),
        wine + QStringLiteral(" vino \U0001D11E chiave"),
        wine.repeated(200), // 255 UTF-16 units end inside a pair
        wine.repeated(127) + QStringLiteral(" x"), // ... or on a blank, which stays
        QStringLiteral("\u00E9").repeated(300),
        QStringLiteral("a").repeated(249) + QStringLiteral("\u00E9b"),
        QStringLiteral("a").repeated(14) + QStringLiteral("\u20ACx"),
        QStringLiteral("\u0081\u0080\u009D \u00A0x\u00A0"),
        QStringLiteral("  \t \u00E9 in mezzo  \t"),
    };
    const QString csv = folder_ + QStringLiteral("utf8.csv");
    QByteArray file = "Nome vino;Prezzo;Note\n";
    for (const QString& value : values) {
        // Quoting keeps leading and trailing blanks and tabs as part of the value, so they reach
        // the importer rather than being taken as padding.
        const QByteArray quoted = '"' + value.toUtf8() + '"';
        file += quoted + ';' + quoted + ';' + quoted + '\n';
    }
    QVERIFY(WriteFileBytes(csv, file));
    const QString catalogue = folder_ + QStringLiteral("Utf8.vin");
    QCOMPARE(CsvImport::Import(csv, catalogue).valueOr(-1), values.size());
    const QList<WineRecord> stored = ReadCatalogue(catalogue);
    for (int i = 0; i < values.size(); ++i) {
        WineRecord typed;
        for (Field f : { Field::Nome, Field::Prezzo, Field::Note })
            typed.setText(f, values[i]);
        // The failure message names the index of the value that differs.
        QVERIFY2(stored[i] == typed, qPrintable(QStringLiteral("value %1").arg(i)));
    }
}

// Each row pairs a file with a fragment that the error must contain. The fragments are in Italian
// because they are the messages the user sees.
void TestImport::notImportable_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty") << QByteArray() << QStringLiteral("Il file è vuoto.");
    // The byte counts are given explicitly because the data holds zero bytes, which would
    // otherwise end the string early.
    QTest::newRow("a picture") << QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\x01", 20)
                               << QStringLiteral("Il file non è un file CSV: contiene dati binari, non testo.");
    QTest::newRow("UTF-16") << QByteArray("\xFF\xFEN\0o\0m\0e\0", 10) << QStringLiteral("UTF-16");
    QTest::newRow("text without separators")
        << QByteArray("Lista della spesa\nPane\nVino\n") << QStringLiteral("nessun separatore di colonne");
    QTest::newRow("no known column") << QByteArray("Codice;Scaffale;Quantit\xC3\xA0\nA1;3;12\n")
                                     << QStringLiteral("nessuna colonna riconosciuta");
    QTest::newRow("headers only") << QByteArray("Nome vino;Produttore\r\n")
                                  << QStringLiteral("soltanto la riga delle intestazioni");
    // Blank lines, lines of only empty cells or blanks, and a value only in an unrecognised column
    // yield no card. The file is therefore treated as headers alone.
    QTest::newRow("headers and empty rows") << QByteArray("Nome vino;Produttore;Codice\r\n\r\n;;A1\r\n  ;\r\n")
                                            << QStringLiteral("soltanto la riga delle intestazioni");
    QTest::newRow("quote never closed") << QByteArray("Nome vino;Note\nBarolo;buono\nBarbaresco;\"aperta\nChianti;x\n")
                                        << QStringLiteral("le virgolette aperte alla riga 3 non vengono mai chiuse");
    QTest::newRow("quote never closed in the first line")
        << QByteArray("\"Nome vino;Note\nBarolo;buono\n") << QStringLiteral("le virgolette aperte alla riga 1");
}

// Both Preview and Import must refuse the file, with the same message. An existing catalogue must
// keep its exact bytes, and a catalogue that did not exist must not be created.
void TestImport::notImportable()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, message);
    const QString csv = folder_ + QStringLiteral("errato.csv");
    QVERIFY(WriteFileBytes(csv, file));
    const Result<CsvPreview> preview = CsvImport::Preview(csv);
    QVERIFY(!preview.ok());
    QVERIFY2(preview.error().contains(message), qPrintable(preview.error()));

    const QString existing = folder_ + QStringLiteral("Esistente.vin");
    QVERIFY(WriteFileBytes(existing, OldCards(3)));
    const Result<int> imported = CsvImport::Import(csv, existing);
    QVERIFY(!imported.ok());
    QCOMPARE(imported.error(), preview.error());
    QCOMPARE(ReadFileBytes(existing), OldCards(3));
    const QString missing = folder_ + QStringLiteral("Nuovo.vin");
    QVERIFY(!CsvImport::Import(csv, missing).ok());
    QVERIFY(!QFileInfo::exists(missing));
}

// SmallDisk gives an 8 MiB filesystem, and leaveFree then leaves 256 KiB. The ten old cards fit,
// but the new cards cannot, so writing fails partway. The error must carry the system's "No space
// left on device" text, and the old bytes must remain.
void TestImport::fullDiskLeavesTheCatalogueAsItWas()
{
    const QString csv = folder_ + QStringLiteral("grande.csv");
    QVERIFY(WriteFileBytes(csv, ManyRows(QStringLiteral("Nuovo"), 5000))); // 15 MB of cards
    SmallDisk disk(8 * 1024 * 1024);
    REQUIRE_FAULT(disk);
    const QString catalogue = disk.path() + QStringLiteral("Pieno.vin");
    QVERIFY(WriteFileBytes(catalogue, OldCards(10)));
    QVERIFY2(disk.leaveFree(256 * 1024), qPrintable(disk.why()));

    const Result<int> imported = CsvImport::Import(csv, catalogue);
    QVERIFY(!imported.ok());
    QVERIFY2(imported.error().contains(QStringLiteral("No space left on device")), qPrintable(imported.error()));
    QCOMPARE(ReadFileBytes(catalogue), OldCards(10));
}

void TestImport::fileFailingHalfWayLeavesTheCatalogueAsItWas()
{
    // Several blocks of cards are written before the broken end of the file is reached.
    const QString csv = folder_ + QStringLiteral("rotto.csv");
    QVERIFY(WriteFileBytes(csv, ManyRows(QStringLiteral("Nuovo"), 3000, true)));
    const QString catalogue = folder_ + QStringLiteral("Intero.vin");
    QVERIFY(WriteFileBytes(catalogue, OldCards(10)));
    const Result<int> imported = CsvImport::Import(csv, catalogue);
    QVERIFY(!imported.ok());
    QVERIFY2(imported.error().contains(QStringLiteral("riga 3002")), qPrintable(imported.error()));
    QCOMPARE(ReadFileBytes(catalogue), OldCards(10));
}

// A second process appends 300 cards named Altro-N while this import adds 5000. The count of every
// card, the block order and each Altro card's bytes show that neither writer lost or overwrote the
// other's cards.
void TestImport::anotherCopyAppendsMeanwhile()
{
    const QString catalogue = folder_ + QStringLiteral("Condiviso.vin");
    QVERIFY(WriteFileBytes(catalogue, OldCards(5)));
    const QString csv = folder_ + QStringLiteral("condiviso.csv");
    const int rows = 5000;
    QVERIFY(WriteFileBytes(csv, ManyRows(QStringLiteral("Importato"), rows)));
    // The helper is expected next to the test binary. The QVERIFY2 message shows the path it
    // looked for.
    const QString helper = QCoreApplication::applicationDirPath() + QStringLiteral("/helper_append");
    QVERIFY2(QFileInfo::exists(helper), qPrintable(helper));

    QProcess other;
    other.start(helper, { catalogue, QStringLiteral("Altro"), QStringLiteral("300") });
    QVERIFY(other.waitForStarted());
    // Start importing once the other copy is busy appending.
    QElapsedTimer waited;
    waited.start();
    // 5 * RecordSize is the size of the five old cards. The loop ends once the other process has
    // added at least one card, or after 60 seconds.
    while (QFileInfo(catalogue).size() == 5 * RecordSize && waited.elapsed() < 60'000)
        QTest::qWait(5);
    const Result<int> imported = CsvImport::Import(csv, catalogue);
    QVERIFY2(imported.ok(), qPrintable(imported.error()));
    QCOMPARE(imported.value(), rows);
    // The other process may still be appending after the import returns, so this waits up to 240
    // seconds for it to end.
    QVERIFY(other.waitForFinished(240'000));
    QCOMPARE(other.exitCode(), 0);

    const QList<WineRecord> cards = ReadCatalogue(catalogue);
    QCOMPARE(cards.size(), 5 + rows + 300);
    // The imported cards lie together, in the file's order: one command, under one lock.
    qsizetype first = -1;
    for (qsizetype i = 0; i < cards.size() && first < 0; ++i) {
        if (cards[i].text(Field::Nome) == QStringLiteral("Importato-0"))
            first = i;
    }
    QVERIFY(first >= 5);
    // An index above 5 means at least one Altro card went in before the import, so the two really
    // overlapped.
    QVERIFY2(first > 5, "the other copy should have appended before the import");
    // The 5000 imported cards must follow one another in the file's order, with no Altro card
    // between them.
    for (int i = 0; i < rows; ++i)
        QCOMPARE(cards[first + i].text(Field::Nome), QStringLiteral("Importato-%1").arg(i));
    QSet<QString> others;
    for (const WineRecord& r : cards) {
        const QString name = r.text(Field::Nome);
        if (name.startsWith(QStringLiteral("Altro-"))) {
            // Each Altro card must equal the card its name produces, so none was torn by the
            // concurrent write.
            QCOMPARE(r, NamedCard(name));
            others.insert(name);
        }
    }
    // Distinct names are counted, so 300 means no Altro card is missing or doubled.
    QCOMPARE(others.size(), 300);
}

// onSmallDisk chooses the fault. restoredAtOnce says whether the import itself must leave the
// catalogue as it was.
void TestImport::faultStrikingHalfWay_data()
{
    QTest::addColumn<bool>("onSmallDisk");
    QTest::addColumn<bool>("restoredAtOnce");
    // A full disk still lets the file be cut back; an immutable file refuses that too, and
    // the catalogue is put back by the next command that can.
    QTest::newRow("the disk fills up") << true << true;
    QTest::newRow("the catalogue is made immutable") << false << false;
}

// A 50,000-row file makes the import run long enough for the fault to strike once the catalogue
// passes 4 MiB. Import's third argument reports whether the catalogue was already back to its old
// bytes when the import returned.
void TestImport::faultStrikingHalfWay()
{
    QFETCH(bool, onSmallDisk);
    QFETCH(bool, restoredAtOnce);
    const QString csv = folder_ + QStringLiteral("grande.csv");
    QVERIFY(WriteFileBytes(csv, ManyRows(QStringLiteral("Nuovo"), 50'000)));
    SmallDisk disk(64 * 1024 * 1024);
    if (onSmallDisk)
        REQUIRE_FAULT(disk);
    // Only the full-disk case needs the small filesystem; the immutable case uses the test's own
    // folder.
    const QString catalogue = (onSmallDisk ? disk.path() : folder_) + QStringLiteral("Colpito.vin");
    QVERIFY(WriteFileBytes(catalogue, OldCards(3)));

    // Kept in an optional so the flag exists only in the immutable case. Resetting it further down
    // is what lets the file change again.
    std::optional<ImmutableFile> immutable;
    StrikeWhenGrown striker(catalogue, 4 * 1024 * 1024, [&] {
        if (onSmallDisk)
            disk.leaveFree(0);
        else
            immutable.emplace(catalogue);
    });
    bool untouched = true;
    const Result<int> imported = CsvImport::Import(csv, catalogue, &untouched);
    // finish reports whether the fault struck; if the import ended first, the case proves nothing.
    QVERIFY2(striker.finish(), "the import ended before the fault could strike");
    if (immutable)
        REQUIRE_FAULT(*immutable);
    QVERIFY(!imported.ok());
    QCOMPARE(untouched, restoredAtOnce);
    // In both cases no temporary file may remain next to the catalogue.
    QVERIFY(LeftoverTemporaryFiles(QFileInfo(catalogue).absolutePath()).isEmpty());
    // After a full disk the file can still be cut back, so the old bytes return at once and the
    // journal is gone.
    if (restoredAtOnce) {
        QCOMPARE(ReadFileBytes(catalogue), OldCards(3));
        QVERIFY(!QFileInfo::exists(AppendJournal::PathFor(catalogue)));
        return;
    }
    // Still refused: no command reads the half-done import, nor imports again on top of it.
    QVERIFY(QFileInfo(catalogue).size() > 4 * 1024 * 1024);
    QVERIFY(QFileInfo::exists(AppendJournal::PathFor(catalogue)));
    // While the journal remains, a new import and a read-only open are both refused instead of
    // working on the half-done file.
    QVERIFY(!CsvImport::Import(csv, catalogue).ok());
    CatalogueStore store;
    QVERIFY_THROWS_EXCEPTION(StoreError, store.OpenCatalogue(catalogue, CatalogueStore::Access::Read));
    // Once the file may change again, the next command puts it back before it reads.
    immutable.reset();
    // This open is the next command able to change the file. It cuts the catalogue back to its
    // three cards and removes the journal before reading.
    store.OpenCatalogue(catalogue, CatalogueStore::Access::Read);
    QCOMPARE(store.CardCount(), 3);
    store.CloseCatalogue();
    QCOMPARE(ReadFileBytes(catalogue), OldCards(3));
    QVERIFY(!QFileInfo::exists(AppendJournal::PathFor(catalogue)));
}

// A helper process imports and is killed with SIGKILL after a random delay in each of 50 runs.
// Every run starts from the same 5000 old cards. The test requires that the first open after the
// kill leaves either exactly the old bytes or exactly the bytes of a complete import.
void TestImport::killedImportIsAllOrNothing()
{
    // 50,000 rows into 5,000 cards, killed at random moments: the next command finds exactly
    // the old cards or all of them, never a part.
    const int rows = 50'000;
    const int runs = 50;
    // All fifty imports go through this in-memory filesystem.
    SmallDisk disk(qint64(600) * 1024 * 1024); // kept in memory: fifty imports of 150 MB
    REQUIRE_FAULT(disk);
    const QString csv = disk.path() + QStringLiteral("lista.csv");
    QVERIFY(WriteFileBytes(csv, ManyRows(QStringLiteral("Nuovo"), rows)));
    const QString catalogue = disk.path() + QStringLiteral("Ucciso.vin");
    const QByteArray old = OldCards(5000);
    const QString helper = QCoreApplication::applicationDirPath() + QStringLiteral("/helper_import");
    QVERIFY2(QFileInfo::exists(helper), qPrintable(helper));

    // One import left alone gives the whole result and how long an import lasts.
    QVERIFY(WriteFileBytes(catalogue, old));
    QElapsedTimer clock;
    clock.start();
    // One run with no kill measures how long an import takes and fixes the hash of a complete
    // result. 5000 old cards plus 50,000 rows give 55,000 records.
    QCOMPARE(QProcess::execute(helper, { csv, catalogue }), 0);
    const qint64 lasts = clock.elapsed();
    const QByteArray whole = Sha1(catalogue);
    QCOMPARE(QFileInfo(catalogue).size(), qint64(5000 + rows) * RecordSize);
    const QByteArray before = QCryptographicHash::hash(old, QCryptographicHash::Sha1);

    int partial = 0;
    int kept = 0;
    int completed = 0;
    for (int run = 0; run < runs; ++run) {
        QVERIFY(WriteFileBytes(catalogue, old));
        QProcess importer;
        importer.start(helper, { csv, catalogue });
        QVERIFY(importer.waitForStarted());
        // bounded returns a value from 0 up to but not including its bound. qMax keeps the bound
        // at 1 or more, even if the measured import took 0 ms.
        QTest::qWait(int(QRandomGenerator::global()->bounded(qMax<qint64>(lasts, 1))));
        if (const qint64 pid = importer.processId(); pid > 0) // 0 once it has ended: no kill then
            ::kill(pid_t(pid), SIGKILL);
        importer.waitForFinished();
        QCOMPARE(importer.state(), QProcess::NotRunning);
        // A size that is neither old nor complete means the kill landed while cards were being
        // written.
        if (QFileInfo(catalogue).size() != old.size()
            && QFileInfo(catalogue).size() != qint64(5000 + rows) * RecordSize)
            ++partial; // what the kill left, before the next command puts it right

        CatalogueStore store;
        // Opening the catalogue is the next command that undoes a partial import. The card count
        // is used only in the failure message.
        store.OpenCatalogue(catalogue, CatalogueStore::Access::Read);
        const int count = store.CardCount();
        store.CloseCatalogue();
        const QByteArray now = Sha1(catalogue);
        // A match with the undisturbed run's hash shows that a completed import writes the same
        // bytes every time.
        QVERIFY2(now == before || now == whole,
                 qPrintable(QStringLiteral("run %1: %2 cards after the kill").arg(run).arg(count)));
        QVERIFY(!QFileInfo::exists(AppendJournal::PathFor(catalogue)));
        (now == before ? kept : completed)++;
    }
    qInfo("%d runs: %d kept the old cards, %d had all of them; %d kills left a part that the next open undid", runs,
          kept, completed, partial);
    // Without at least one partial file the recovery was never exercised, so the test fails rather
    // than pass vacuously.
    QVERIFY2(partial > 0, "no kill struck while cards were being written");
}

// The field column holds the field's number, or -1 when the header must match no field. Each
// header's text also serves as the row name.
void TestImport::headerNames_data()
{
    QTest::addColumn<QString>("header");
    QTest::addColumn<int>("field"); // -1: none
    const auto row = [](const char* header, int field) {
        // Headers with accents are written in the source as UTF-8, hence fromUtf8.
        QTest::newRow(header) << QString::fromUtf8(header) << field;
    };
    const int nome = int(Field::Nome), produttore = int(Field::Produttore), annata = int(Field::Annata),
              grado = int(Field::Grado), designazione = int(Field::Designazione), nazione = int(Field::Nazione);
    // Italian, English, French, German, Spanish, and cellar programs' exports.
    for (const char* h : { "Nome vino", "Vino", "wine", "Wine Name", "Vin", "Nom du vin", "Wein", "Nombre",
                           "Cuvée", "NOME DEL VINO" })
        row(h, nome);
    for (const char* h : { "Produttore", "Producer", "Producteur", "Erzeuger", "Weingut", "Productor",
                           "Azienda agricola", "Domaine" })
        row(h, produttore);
    for (const char* h : { "Annata", "Anno", "Vintage", "Année", "Millésime", "Jahrgang", "Añada", "Cosecha",
                           "vintage_year", "Year" })
        row(h, annata);
    for (const char* h : { "Grado alcolico", "Gradazione", "Grado", "ABV", "ABV %", "Alcohol", "% vol",
                           "Alc. % vol.", "Degré", "Alkoholgehalt", "Graduación" })
        row(h, grado);
    for (const char* h : { "Designazione", "Denominazione", "DOC", "Appellation", "AOC", "Denominación de Origen" })
        row(h, designazione);
    for (const char* h : { "Nazione", "Paese", "Country", "Pays", "Land", "País" })
        row(h, nazione);
    row("Region", int(Field::Regione));
    row("SubRegion", int(Field::Zona));
    row("Color", int(Field::Colore));
    row("Type", int(Field::Colore));
    row("Size", int(Field::Consumo));
    row("Price", int(Field::Prezzo));
    row("Prezzo (EUR)", int(Field::Prezzo));
    row("Prix d'achat", int(Field::Prezzo));
    row("Notes", int(Field::Note));
    row("Tasting notes", int(Field::Note));
    row("Winery", int(Field::Cantina));
    row("Nome cantina", int(Field::Cantina));
    row("Abbinamenti", int(Field::Accostamenti));
    row("Food pairing", int(Field::Accostamenti));
    // Blanks around the header and doubled blanks inside it still match.
    row("  temperatura  di  servizio ", int(Field::Temperatura));
    row("Tel.", int(Field::Tel));
    row("Store", int(Field::Fornitore));
    // Nothing a card holds: left to the user (or to the note).
    for (const char* h : { "Quantity", "Quantità", "Location", "Bin", "Scaffale", "Codice", "Vitigno", "", "#",
                           "Purchase Date" })
        row(h, -1);
}

// Checks only the header-to-field lookup, with no file involved; a missing field compares as -1.
void TestImport::headerNames()
{
    QFETCH(QString, header);
    QFETCH(int, field);
    const std::optional<Field> found = CsvFieldForHeader(header);
    QCOMPARE(found ? int(*found) : -1, field);
}

// rows is the number of cards to be imported. incomplete counts rows left out for a missing
// required value, and incompleteLines gives their file lines. first holds five fields of the first
// imported card.
void TestImport::filesAsPeopleHaveThem_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("incomplete");
    QTest::addColumn<QList<int>>("incompleteLines");
    QTest::addColumn<QStringList>("first"); // Nome, Produttore, Annata, Grado, Note of the first card
    // A cellar program's export: English headers, a winery instead of a producer, columns of
    // its own kept in the note.
    QTest::newRow("cellar program export")
        << QByteArray("Wine,Vintage,Winery,Country,Region,Appellation,Color,Size,Quantity,Price,Notes\r\n"
                      "Tignanello,2019,Antinori,Italy,Tuscany,Toscana IGT,Red,750ml,6,95.00,Gift from Marco\r\n"
                      "Chablis Premier Cru,2020,William Fevre,France,Burgundy,Chablis,White,750ml,3,38.50,\r\n")
        << 2 << 0 << QList<int>()
        << QStringList { QStringLiteral("Tignanello"), QStringLiteral("Antinori"), QStringLiteral("2019"), QString(),
                         QStringLiteral("Gift from Marco; Quantity: 6") };
    // Typed by hand, in Italian, with the words that come naturally; one row lacks its producer.
    QTest::newRow("hand-typed Italian list")
        << QByteArray("Nome;Anno;Cantina/Produttore;Vitigno;Gradazione;Prezzo \xE2\x82\xAC\n"
                      "Barolo Cannubi;2016;Borgogno;Nebbiolo;14,5%;48\n"
                      "Vermentino;2022;;Vermentino;12,5;14\n"
                      "Lagrein;2021;Muri-Gries;Lagrein;13;\n")
        << 2 << 1 << QList<int> { 3 }
        << QStringList { QStringLiteral("Barolo Cannubi"), QStringLiteral("Borgogno"), QStringLiteral("2016"),
                         QStringLiteral("14,5%"), QStringLiteral("Vitigno: Nebbiolo") };
    // Saved by a spreadsheet that names its separator first; Windows-1252 bytes.
    QTest::newRow("sep= line")
        << QByteArray("sep=;\r\nNome vino;Produttore;Annata\r\nN\xE9grette;Ch\xE2teau Bellevue;2018\r\n"
                      ";;\r\nSenza produttore;;2017\r\n")
        << 1 << 1 << QList<int> { 5 }
        << QStringList { QStringLiteral("N\u00e9grette"), QStringLiteral("Ch\u00e2teau Bellevue"),
                         QStringLiteral("2018"), QString(), QString() };
}

// Follows the order used to import a file: Inspect, then SuggestedPlan, then Preview with the plan
// and catalogue, then Import with the same plan. The preview needs the catalogue to count
// duplicates.
void TestImport::filesAsPeopleHaveThem()
{
    QFETCH(QByteArray, file);
    QFETCH(int, rows);
    QFETCH(int, incomplete);
    QFETCH(QList<int>, incompleteLines);
    QFETCH(QStringList, first);
    const QString csv = folder_ + QStringLiteral("lista.csv");
    QVERIFY(WriteFileBytes(csv, file));
    const QString catalogue = folder_ + QStringLiteral("Cantina.vin");
    QVERIFY(WriteFileBytes(catalogue, OldCards(2)));

    const Result<CsvLayout> layout = CsvImport::Inspect(csv);
    QVERIFY2(layout, qPrintable(layout.error()));
    // With an unchanged suggested plan, unrecognised columns go to the note, as in the "Quantity:
    // 6" of the first row.
    const CsvPlan plan = CsvImport::SuggestedPlan(layout.value());
    const Result<CsvPreview> preview = CsvImport::Preview(csv, &plan, catalogue);
    QVERIFY2(preview, qPrintable(preview.error()));
    QCOMPARE(preview.value().rows, rows);
    QCOMPARE(preview.value().incomplete, incomplete);
    QCOMPARE(preview.value().incompleteLines, incompleteLines);
    QCOMPARE(preview.value().duplicates, 0);

    const Result<int> imported = CsvImport::Import(csv, catalogue, plan, nullptr);
    QVERIFY2(imported, qPrintable(imported.error()));
    QCOMPARE(imported.value(), rows);
    const QList<WineRecord> cards = ReadCatalogue(catalogue);
    QCOMPARE(cards.size(), 2 + rows);
    const WineRecord& card = cards[2];
    QCOMPARE((QStringList { card.text(Field::Nome), card.text(Field::Produttore), card.text(Field::Annata),
                            card.text(Field::Grado), card.text(Field::Note) }),
             first);
    // The old cards are checked as well. Every card in the catalogue must have both a name and a
    // producer.
    for (const WineRecord& r : cards) // nothing the card window would refuse
        QVERIFY(!r.text(Field::Nome).isEmpty() && !r.text(Field::Produttore).isEmpty());
    QCOMPARE(preview.value().firstRows[0][size_t(Field::Note)], card.text(Field::Note));
}

// The suggested plan would put the unrecognised Bin column into the note. Here the user sends it
// to Zona and drops Quantity, and both the preview and the stored card must follow that edited
// plan.
void TestImport::choiceOfTheUserIsWhatIsStored()
{
    const QString csv = folder_ + QStringLiteral("scelta.csv");
    QVERIFY(WriteFileBytes(csv, "Wine;Producer;Bin;Quantity\nBarolo;Rossi;B3;6\n"));
    const Result<CsvLayout> layout = CsvImport::Inspect(csv);
    QVERIFY(layout);
    QCOMPARE(layout.value().headers,
             (QStringList { QStringLiteral("Wine"), QStringLiteral("Producer"), QStringLiteral("Bin"),
                            QStringLiteral("Quantity") }));
    CsvPlan plan = CsvImport::SuggestedPlan(layout.value());
    QCOMPARE(plan.columns[2].kind, ColumnTarget::ToNote);
    // The user puts the bin in Zona and leaves the quantity out.
    plan.columns[2] = { ColumnTarget::ToField, Field::Zona };
    plan.columns[3] = { ColumnTarget::Ignore };
    const QString catalogue = folder_ + QStringLiteral("Scelta.vin");
    const Result<CsvPreview> preview = CsvImport::Preview(csv, &plan, catalogue);
    QVERIFY(preview);
    QCOMPARE(preview.value().ignored, QStringList { QStringLiteral("Quantity") });
    QCOMPARE(preview.value().firstRows[0][size_t(Field::Zona)], QStringLiteral("B3"));
    // The preview is given a catalogue path that does not yet exist and must not create it. The
    // import then creates it, so the card is at index 0.
    QVERIFY(!QFileInfo::exists(catalogue)); // a preview creates nothing
    QVERIFY(CsvImport::Import(csv, catalogue, plan, nullptr));
    const WineRecord card = ReadCatalogue(catalogue).at(0);
    QCOMPARE(card.text(Field::Zona), QStringLiteral("B3"));
    // The note stays empty because no column is routed to it any longer.
    QCOMPARE(card.text(Field::Note), QString());
}

// Duplicates are found against cards already in the catalogue. The two Barolo rows differ only in
// Annata, and both go in on the first import.
void TestImport::sameFileTwiceAddsNothingTheSecondTime()
{
    const QString csv = folder_ + QStringLiteral("due.csv");
    // Compared as the search compares: case and blanks around do not make another wine.
    QVERIFY(WriteFileBytes(csv, "Nome vino;Produttore;Annata\nBarolo;Rossi;2015\nBarolo;Rossi;2016\n"));
    const QString again = folder_ + QStringLiteral("ancora.csv");
    QVERIFY(WriteFileBytes(again, "Nome vino;Produttore;Annata\n BAROLO ;rossi;2015\nNuovo;Bianchi;2020\n"));
    const QString catalogue = folder_ + QStringLiteral("Doppi.vin");
    const CsvPlan plan = CsvImport::SuggestedPlan(CsvImport::Inspect(csv).value());
    QCOMPARE(CsvImport::Import(csv, catalogue, plan, nullptr).value(), 2);
    const QByteArray once = ReadFileBytes(catalogue);

    const Result<CsvPreview> second = CsvImport::Preview(csv, &plan, catalogue);
    QVERIFY(second);
    QCOMPARE(second.value().rows, 0);
    QCOMPARE(second.value().duplicates, 2);
    QCOMPARE(second.value().duplicateLines, (QList<int> { 2, 3 }));
    QCOMPARE(CsvImport::Import(csv, catalogue, plan, nullptr).value(), 0);
    // Importing only duplicates leaves the file byte for byte as it was.
    QCOMPARE(ReadFileBytes(catalogue), once);

    const Result<CsvPreview> mixed = CsvImport::Preview(again, &plan, catalogue);
    QCOMPARE(mixed.value().rows, 1);
    // " BAROLO " and "rossi" match the stored Barolo by Rossi of 2015, so only Nuovo counts as
    // new.
    QCOMPARE(mixed.value().duplicateLines, QList<int> { 2 });
    // Asked to, the duplicates go in all the same.
    CsvPlan anyway = plan;
    anyway.skipDuplicates = false;
    QCOMPARE(CsvImport::Preview(again, &anyway, catalogue).value().rows, 2);
    // With skipDuplicates off both rows go in, bringing the catalogue from 2 to 4 cards.
    QCOMPARE(CsvImport::Import(again, catalogue, anyway, nullptr).value(), 2);
    QCOMPARE(ReadCatalogue(catalogue).size(), 4);
}

void TestImport::strayQuoteIsShownWithItsLines()
{
    // A quote opened by mistake in row 5,000 is closed by a quote in a later row: the rows in
    // between become one value. The preview says where, before anything is written.
    QByteArray bytes = "Nome vino;Produttore;Note\n";
    for (int i = 1; i <= 10'000; ++i) {
        QByteArray note = "nota " + QByteArray::number(i);
        if (i == 5000)
            note = "\"24 pollici";
        if (i == 5003)
            note = "fine\"";
        bytes += "Vino " + QByteArray::number(i) + ";Cantina " + QByteArray::number(i) + ";" + note + "\n";
    }
    const QString csv = folder_ + QStringLiteral("virgolette.csv");
    QVERIFY(WriteFileBytes(csv, bytes));
    const CsvPlan plan = CsvImport::SuggestedPlan(CsvImport::Inspect(csv).value());
    const Result<CsvPreview> preview = CsvImport::Preview(csv, &plan);
    QVERIFY2(preview, qPrintable(preview.error()));
    QCOMPARE(preview.value().rows, 9'997);
    QCOMPARE(preview.value().spanningRows, 1);
    // Row 5,000 of the list is line 5,001 of the file, after the header.
    QCOMPARE(preview.value().spanningLines, (QList<std::pair<int, int>> { { 5001, 5004 } }));
}

// A JobControl is passed to Import and cancelled from the striker once the catalogue passes 4 MiB.
// The import must return CancelledMessage, and the catalogue must have its seven old cards and no
// journal.
void TestImport::cancelledImportLeavesTheCatalogueAsItWas()
{
    const QString csv = folder_ + QStringLiteral("lunga.csv");
    QVERIFY(WriteFileBytes(csv, ManyRows(QStringLiteral("Nuovo"), 50'000)));
    const QString catalogue = folder_ + QStringLiteral("Annullato.vin");
    QVERIFY(WriteFileBytes(catalogue, OldCards(7)));
    const CsvPlan plan = CsvImport::SuggestedPlan(CsvImport::Inspect(csv).value());
    JobControl control;
    // Cancelled once thousands of cards are in the file.
    StrikeWhenGrown striker(catalogue, 4 * 1024 * 1024, [&control] { control.cancel(); });
    const Result<int> imported = CsvImport::Import(csv, catalogue, plan, &control);
    QVERIFY2(striker.finish(), "the import ended before it could be cancelled");
    QVERIFY(!imported);
    QCOMPARE(imported.error(), CsvImport::CancelledMessage);
    QCOMPARE(ReadFileBytes(catalogue), OldCards(7));
    QVERIFY(!QFileInfo::exists(AppendJournal::PathFor(catalogue)));
    // The progress counters must show that work had been counted and begun, and done may not
    // exceed total.
    QVERIFY(control.total() > 0 && control.done() > 0 && control.done() <= control.total());
}

// Creates a QCoreApplication without a GUI. applicationDirPath, used to find the helper programs,
// needs that instance.
QTEST_GUILESS_MAIN(TestImport)
#include "tst_core_import.moc"
