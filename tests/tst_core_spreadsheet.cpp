// The .xlsx export as a real spreadsheet program reads it: LibreOffice Calc, headless,
// turns the file into CSV and every cell must hold exactly the stored text. The same
// conversion, read back by the CSV import, gives back every card.
#include "Faults.h"
#include "Fixtures.h"
#include "base/FileIo.h"
#include "base/Job.h"
#include "output/ExportWorkbook.h"
#include "output/XlsxWorkbook.h"
#include "output/ZipWriter.h"
#include "ZipReader.h"
#include "storage/CatalogueStore.h"
#include "storage/Cp1252.h"
#include "storage/CsvImport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace
{

// The filter options of Calc's CSV export: separator, quote, character set (76 UTF-8,
// 1 Windows-1252), first line, ..., and -1 for every sheet in a file named after it.
const QString kCsvUtf8Comma
    = QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1");
// With the -1 option each sheet gets its own file, so the expected names in the tests join the
// workbook's base name and the sheet's name, as Enovarex-Vini.csv from Enovarex.xlsx; this filter
// differs from the UTF-8 one only in the separator (59 against 44) and the character set (1
// against 76).
const QString kCsv1252Semicolon
    = QStringLiteral("csv:Text - txt - csv (StarCalc):59,34,1,1,,0,false,true,false,false,false,-1");

// Texts a spreadsheet is tempted to read as something else, or that markup could swallow.
const QStringList kHardTexts = {
    QStringLiteral("=1+1"),
    QStringLiteral("=HYPERLINK(\"x\")"),
    QStringLiteral("+39 055 123"),
    QStringLiteral("-5"),
    QStringLiteral("@SUM(A1)"),
    QStringLiteral("0012"),
    QStringLiteral("0551234567"),
    QStringLiteral("1E5"),
    QStringLiteral("1.000"),
    QStringLiteral("3/4"),
    QStringLiteral("123456789012345678901234"),
    QStringLiteral("VERO"),
    QStringLiteral("due  spazi interni"),
    QStringLiteral("'apostrofo iniziale"),
    QStringLiteral("\u20AC 12,50"),
    QStringLiteral("\u00E0\u00E8\u00EC\u00F2\u00F9"),
    QStringLiteral("\u201Cvirgolette\u201D \u2018curve\u2019"),
    QStringLiteral("</td><td>"),
    QStringLiteral("<b>"),
    QStringLiteral("&"),
    QStringLiteral("&amp; resta &amp;"),
    QStringLiteral("_x0041_"), // a spreadsheet's own escape, which must not turn into "A"
    QStringLiteral("12:30"),
    QStringLiteral("1/1/2020"),
    QStringLiteral("50%"),
    QStringLiteral("TRUE"),
    QStringLiteral("a\tb"),
    QStringLiteral("\"tra virgolette\"; e, virgole"),
};

// LibreOffice Calc with a private profile in a temporary folder.
class Calc
{
public:
    // One profile serves every conversion of the test case, because calc_ is a member of the test
    // object; the first conversion builds it, and the folder is deleted with the object.
    Calc() { profile_.setAutoRemove(true); }

    // Converts `input` into `folder` with `filter`; the file written, or an empty string.
    QString convert(const QString& input, const QString& folder, const QString& filter, const QString& expectedName)
    {
        // Success is judged only by whether the expected file exists afterwards; the process exit
        // code is not looked at, and the merged output is kept so a failing test can print it.
        QProcess soffice;
        // Merging stderr into stdout lets one readAll collect every message Calc prints.
        soffice.setProcessChannelMode(QProcess::MergedChannels);
        soffice.start(QStringLiteral("soffice"),
                      { QStringLiteral("-env:UserInstallation=file://") + profile_.path(), QStringLiteral("--headless"),
                        QStringLiteral("--norestore"), QStringLiteral("--convert-to"), filter,
                        QStringLiteral("--outdir"), folder, input });
        // The first start builds the profile and may take a while on a busy machine.
        if (!soffice.waitForFinished(180'000)) {
            // A timed-out process is killed and then waited for, so no soffice is left running to
            // hold the profile or the output folder.
            soffice.kill();
            soffice.waitForFinished();
            log_ = QStringLiteral("soffice did not finish");
            return {};
        }
        // On timeout this line is not reached, so log_ keeps only the timeout text set just above.
        log_ = QString::fromLocal8Bit(soffice.readAll());
        const QString written = folder + QLatin1Char('/') + expectedName;
        return QFile::exists(written) ? written : QString();
    }
    QString log() const { return log_; }

private:
    // Passed as -env:UserInstallation, this keeps Calc away from the user's own profile and from
    // any running Calc instance.
    QTemporaryDir profile_;
    QString log_;
};

// Calc's CSV: quoted values with doubled quotes, line breaks kept inside quotes.
QList<QStringList> ParseCsv(const QString& text, QChar separator)
{
    // A small state machine: outside quotes a separator ends a value and CR, LF or CRLF ends a
    // row; inside quotes everything is kept, and a doubled quote stands for one quote. For
    // example, a,"b""c" followed by CRLF gives one row with a and b"c.
    QList<QStringList> rows;
    QStringList row;
    QString value;
    // A quote met outside a value opens quoting wherever it stands, and the next lone quote closes
    // it, so a"b"c reads as abc.
    bool quoted = false;
    // any records whether the current line has any characters, so a final line break does not add
    // an empty row; a blank line in the middle still gives a row with one empty value.
    bool any = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        any = true;
        if (quoted) {
            if (c == QLatin1Char('"') && i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                value += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                value += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == separator) {
            row << value;
            value.clear();
        } else if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            // CRLF counts as one break; a lone CR or LF also ends the row.
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            row << value;
            rows << row;
            row.clear();
            value.clear();
            any = false;
        } else {
            value += c;
        }
    }
    // The last row is kept even when the text does not end with a line break; empty text gives no
    // rows.
    if (any) {
        row << value;
        rows << row;
    }
    return rows;
}

// Every field of the card holds `text` (cut to the field's width as the store cuts it).
WineRecord CardOf(const QString& text)
{
    // All TextFieldCount fields get the same text, so one card tests a hard text in every column
    // at once.
    WineRecord r;
    for (int f = 0; f < TextFieldCount; ++f)
        r.setText(fieldAt(f), text);
    return r;
}

// Varied cards: each field its own text, some empty, some filled to the width.
WineRecord VariedCard(int n)
{
    WineRecord r;
    for (int f = 0; f < TextFieldCount; ++f) {
        const Field field = fieldAt(f);
        QString text;
        // (n + f) % 5 shifts the pattern by one field per card, so over five cards in a row each
        // field sees all five kinds. For example n = 1, f = 0 gives case 1 and index 7 % 28 = 7,
        // which is "1E5".
        switch ((n + f) % 5) {
        case 0:
            break; // empty
        case 1:
            text = kHardTexts[(n * 7 + f) % kHardTexts.size()];
            break;
        case 2:
            text = QStringLiteral("%1 %2 \u00E8 pi\u00F9").arg(QString::fromLatin1(fieldInfo(field).name)).arg(n);
            break;
        case 3:
            // Fills the field to exactly its width with one letter; the letter cycles through a to
            // z with n + f.
            text = QString(fieldWidth(field), QChar(u'a' + (n + f) % 26)); // the whole width
            break;
        default:
            // Carries both CSV separators, a quoted word and the euro sign, so neither the comma
            // nor the semicolon filter can split or lose it.
            text = QStringLiteral("Riga %1; campo %2, \"citato\" \u20AC").arg(n).arg(f);
            break;
        }
        r.setText(field, text);
    }
    return r;
}

// The row count is set to the number of cards before they are appended in order;
// moreCardsThanASheetHolds uses setRowCount alone to get a table too large to save.
ExportTable TableOf(const QList<WineRecord>& cards)
{
    ExportTable table;
    table.setRowCount(static_cast<int>(cards.size()));
    for (const WineRecord& r : cards)
        table.appendCard(r);
    return table;
}

} // namespace

// QTest runs the slots in the order declared, each _data slot feeding the test of the same name;
// initTestCase runs first and stops the run when soffice is missing.
class TestSpreadsheet : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void headersFollowTheCard();
    void calcReadsEveryCellAsStored();
    void sheetFrozenAndFiltered();
    void roundTripThroughCalc_data();
    void roundTripThroughCalc();
    void fullDiskKeepsTheOldFile_data();
    void fullDiskKeepsTheOldFile();
    void readOnlyFolderKeepsTheOldFile();
    void moreCardsThanASheetHolds();
    void cancelledExportKeepsTheOldFile();
    void packagesPastTheClassicZipLimits();

private:
    Calc calc_;
    // 3000 varied cards and the size of their sheet, made once for every row of the full-disk test.
    ExportTable largeTable_;
    // Zero means the large table has not been built yet; the first row of fullDiskKeepsTheOldFile
    // builds it and sets this, and later rows reuse both.
    qint64 largeFileBytes_ = 0;
};

void TestSpreadsheet::initTestCase()
{
    // A failed check in initTestCase makes QTest skip every other test function, so the Calc-based
    // tests never run without soffice.
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty(),
             "LibreOffice Calc (soffice) is needed: tools/install-deps.sh --tests installs it");
}

void TestSpreadsheet::headersFollowTheCard()
{
    // Headers is indexed by Field, so these checks pin the first, the last and three named fields
    // to their places in the card.
    const auto& headers = XlsxWorkbook::Headers();
    QCOMPARE(headers.front(), QStringLiteral("Nome vino"));
    QCOMPARE(headers[size_t(Field::Accostamenti)], QStringLiteral("Accostamenti gastronomici"));
    QCOMPARE(headers[size_t(Field::Astringenza)], QStringLiteral("Astringenza"));
    QCOMPARE(headers[size_t(Field::Temperatura)], QStringLiteral("Temperatura di servizio"));
    QCOMPARE(headers.back(), QStringLiteral("Note"));
    // Every grid header once, in the card's order.
    QStringList grid;
    // Column 0 of the grid is left out; only columns 1 onward are compared with the workbook
    // headers.
    for (int c = 1; c < ExportTable::ColumnCount; ++c)
        grid << ExportTable::Columns()[size_t(c)].gridHeader;
    QStringList ours(headers.begin(), headers.end());
    // Astringenza is taken out before comparing, so the sets only match when the grid has no
    // Astringenza column and every other header appears on both sides.
    ours.removeOne(QStringLiteral("Astringenza"));
    QCOMPARE(QSet<QString>(ours.begin(), ours.end()), QSet<QString>(grid.begin(), grid.end()));
}

void TestSpreadsheet::calcReadsEveryCellAsStored()
{
    QTemporaryDir dir;
    QList<WineRecord> cards;
    for (const QString& text : kHardTexts)
        cards << CardOf(text);
    // Only two fields are filled, one of them with a leading =, so the empty cells between and
    // after them must keep their columns in the CSV.
    WineRecord sparse; // empty cells between filled ones stay in place
    sparse.setText(Field::Produttore, QStringLiteral("solo produttore"));
    sparse.setText(Field::Astringenza, QStringLiteral("=astringente"));
    cards << sparse;
    ExportTable table = TableOf(cards);
    // Grid edits are exported as edited; Nome is column 1, Note column 25.
    table.setText(0, 1, QStringLiteral("=2+2 modificato"));
    // The check below expects 0099 for this cell, so the surrounding spaces are not kept in the
    // exported value, while the leading zeros are.
    table.setText(1, 25, QStringLiteral("  0099  "));

    const QString path = XlsxWorkbook::Path(dir.path() + QLatin1Char('/'));
    // Path appends the fixed file name to the folder prefix it is given, which here ends in a
    // slash.
    QCOMPARE(path, dir.path() + QStringLiteral("/Enovarex.xlsx"));
    const Status saved = XlsxWorkbook::Save(path, table);
    QVERIFY2(saved.ok(), qPrintable(saved.error()));

    const QString csv = calc_.convert(path, dir.path(), kCsvUtf8Comma, QStringLiteral("Enovarex-Vini.csv"));
    QVERIFY2(!csv.isEmpty(), qPrintable(calc_.log()));
    const QList<QStringList> rows = ParseCsv(QString::fromUtf8(ReadFileBytes(csv)), QLatin1Char(','));
    // One header row plus one row for each of the 29 cards (28 hard texts and the sparse card).
    QCOMPARE(rows.size(), cards.size() + 1);
    QCOMPARE(rows[0], QStringList(XlsxWorkbook::Headers().begin(), XlsxWorkbook::Headers().end()));
    for (int r = 0; r < cards.size(); ++r) {
        QStringList expected;
        for (int f = 0; f < TextFieldCount; ++f)
            expected << cards[r].text(fieldAt(f));
        if (r == 0)
            expected[int(Field::Nome)] = QStringLiteral("=2+2 modificato");
        if (r == 1)
            expected[int(Field::Note)] = QStringLiteral("0099");
        QStringList got = rows[r + 1];
        // Padding to TextFieldCount lets the sparse card, whose trailing empty cells Calc omits,
        // compare equal.
        while (got.size() < TextFieldCount)
            got << QString(); // Calc leaves out empty cells at the end of a row
        QCOMPARE(got, expected);
    }
}

void TestSpreadsheet::sheetFrozenAndFiltered()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Enovarex.xlsx"));
    QVERIFY(XlsxWorkbook::Save(path, TableOf({ CardOf(QStringLiteral("a")), CardOf(QStringLiteral("b")) })).ok());
    QByteArray sheet;
    // ReadMember hands over the member in chunks, and the callback builds the whole XML from them
    // before the checks run.
    QVERIFY(ZipReader::ReadMember(path, "xl/worksheets/sheet1.xml", [&sheet](QByteArrayView chunk) {
                sheet.append(chunk);
                return Status();
            }).ok());
    // The pane split below row 1, with A2 as the top-left cell, keeps the header row visible while
    // scrolling.
    QVERIFY(sheet.contains("<pane ySplit=\"1\" topLeftCell=\"A2\" activePane=\"bottomLeft\" state=\"frozen\"/>"));
    // A1:Z3 covers 26 columns, A to Z, and three rows: the header and the two cards.
    QVERIFY(sheet.contains("<autoFilter ref=\"A1:Z3\"/>"));
    QByteArray styles;
    QVERIFY(ZipReader::ReadMember(path, "xl/styles.xml", [&styles](QByteArrayView chunk) {
                styles.append(chunk);
                return Status();
            }).ok());
    QVERIFY(styles.contains("<b/>"));
    // No cell is a number, a shared formula or a formula: all are inline text.
    QCOMPARE(sheet.count("<c "), sheet.count("t=\"inlineStr\""));
    QVERIFY(!sheet.contains("<f>"));
}

void TestSpreadsheet::roundTripThroughCalc_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("name");
    // Both rows expect the same file name, because the CSV file name depends only on the workbook
    // and sheet names, not on the filter.
    QTest::newRow("semicolon, Windows-1252") << kCsv1252Semicolon << QStringLiteral("Enovarex-Vini.csv");
    QTest::newRow("comma, UTF-8") << kCsvUtf8Comma << QStringLiteral("Enovarex-Vini.csv");
}

void TestSpreadsheet::roundTripThroughCalc()
{
    QFETCH(QString, filter);
    QFETCH(QString, name);
    QTemporaryDir dir;
    QList<WineRecord> cards;
    // 300 varied cards plus the 28 hard texts give 328 cards.
    for (int n = 0; n < 300; ++n)
        cards << VariedCard(n);
    for (const QString& text : kHardTexts)
        cards << CardOf(text);

    const QString xlsx = dir.filePath(QStringLiteral("Enovarex.xlsx"));
    QVERIFY(XlsxWorkbook::Save(xlsx, TableOf(cards)).ok());
    const QString csv = calc_.convert(xlsx, dir.path(), filter, name);
    QVERIFY2(!csv.isEmpty(), qPrintable(calc_.log()));

    const Result<CsvPreview> preview = CsvImport::Preview(csv);
    QVERIFY2(preview.ok(), qPrintable(preview.error()));
    QCOMPARE(preview.value().recognised.size(), TextFieldCount);
    // With no value cut or replaced, the import reproduced every field whole in either character
    // set; the loop below checks the text itself.
    QCOMPARE(preview.value().cutValues, 0);
    QCOMPARE(preview.value().replacedValues, 0);

    const QString catalogue = dir.filePath(QStringLiteral("Ritorno.vin"));
    const Result<int> imported = CsvImport::Import(csv, catalogue);
    QVERIFY2(imported.ok(), qPrintable(imported.error()));
    QCOMPARE(imported.value(), cards.size());
    const QList<WineRecord> back = ReadCatalogue(catalogue);
    QCOMPARE(back.size(), cards.size());
    for (int c = 0; c < cards.size(); ++c) {
        for (int f = 0; f < TextFieldCount; ++f) {
            const QString got = back[c].text(fieldAt(f));
            const QString original = cards[c].text(fieldAt(f));
            // The message gives the card counted from 1 and the field name, and shows the
            // read-back value next to the original.
            QVERIFY2(got == original,
                     qPrintable(QStringLiteral("card %1, %2: \"%3\" instead of \"%4\"")
                                    .arg(c + 1)
                                    .arg(QString::fromLatin1(fieldInfo(fieldAt(f)).name), got, original)));
        }
    }
}

void TestSpreadsheet::fullDiskKeepsTheOldFile_data()
{
    // Room left on the disk, as a share of the finished file: the disk fills before the
    // first byte, half-way through the sheet, and in its last pieces or the index.
    QTest::addColumn<double>("share");
    // With zero free space the very first write must fail.
    QTest::newRow("nothing free") << 0.0;
    QTest::newRow("half the file free") << 0.5;
    QTest::newRow("all but the end free") << 0.95;
}

void TestSpreadsheet::fullDiskKeepsTheOldFile()
{
    QFETCH(double, share);
    // The 3000-card table is costly to build and save, so it is made once and shared by all three
    // rows.
    if (largeFileBytes_ == 0) {
        QList<WineRecord> cards;
        for (int n = 0; n < 3000; ++n)
            cards << VariedCard(n);
        largeTable_ = TableOf(cards);
        // The size is measured on an ordinary temporary folder, not on the small disk, so the
        // measuring save cannot run out of room.
        QTemporaryDir elsewhere;
        const QString measured = elsewhere.filePath(QStringLiteral("Enovarex.xlsx"));
        QVERIFY(XlsxWorkbook::Save(measured, largeTable_).ok());
        largeFileBytes_ = QFileInfo(measured).size();
    }
    const ExportTable& table = largeTable_;

    // The disk holds four times the measured file plus 4 MiB. For a 10 MB file that is about 44
    // MB, room for the old file and the new one together.
    SmallDisk disk(4 * largeFileBytes_ + 4 * 1024 * 1024);
    REQUIRE_FAULT(disk);
    const QString path = XlsxWorkbook::Path(disk.path());
    QVERIFY(XlsxWorkbook::Save(path, TableOf({ CardOf(QStringLiteral("vecchio")) })).ok());
    const QByteArray old = ReadFileBytes(path);
    // The free space is rounded down to whole 4096-byte blocks. For example, share 0.5 of
    // 1,000,000 bytes is 500,000, which becomes 122 × 4096 = 499,712.
    QVERIFY2(disk.leaveFree(qint64(share * double(largeFileBytes_)) / 4096 * 4096), qPrintable(disk.why()));
    const Status saved = XlsxWorkbook::Save(path, table);
    QVERIFY(!saved.ok());
    // The error must name the file being saved, so the user can tell which export failed.
    QVERIFY2(saved.error().contains(QStringLiteral("Enovarex.xlsx")), qPrintable(saved.error()));
    // The file from the earlier one-card save must be left byte for byte, and the next check
    // requires that no temporary file is left beside it.
    QCOMPARE(ReadFileBytes(path), old);
    QCOMPARE(LeftoverTemporaryFiles(disk.path()), QStringList());

    // After the space is given back, the same table must save, showing that the failure above came
    // from the full disk alone.
    disk.unfill();
    const Status again = XlsxWorkbook::Save(path, table);
    QVERIFY2(again.ok(), qPrintable(again.error()));
}

void TestSpreadsheet::readOnlyFolderKeepsTheOldFile()
{
    QTemporaryDir dir;
    const QString path = XlsxWorkbook::Path(dir.path() + QLatin1Char('/'));
    QVERIFY(XlsxWorkbook::Save(path, TableOf({ CardOf(QStringLiteral("vecchio")) })).ok());
    const QByteArray old = ReadFileBytes(path);
    ReadOnlyFolder readOnly(dir.path());
    REQUIRE_FAULT(readOnly);
    const Status saved = XlsxWorkbook::Save(path, TableOf({ CardOf(QStringLiteral("nuovo")) }));
    QVERIFY(!saved.ok());
    // The error must carry the system's read-only text, and the old file must be unchanged.
    QVERIFY2(saved.error().contains(QStringLiteral("Read-only")), qPrintable(saved.error()));
    QCOMPARE(ReadFileBytes(path), old);
}

void TestSpreadsheet::moreCardsThanASheetHolds()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Enovarex.xlsx"));
    ExportTable table;
    // One card past MostCards; the table is empty apart from its row count, which the save refuses
    // before writing anything.
    table.setRowCount(XlsxWorkbook::MostCards + 1);
    const Status saved = XlsxWorkbook::Save(path, table);
    QVERIFY(!saved.ok());
    // The message gives the limit, 1048575 cards, one less than the 1,048,576 rows a sheet holds,
    // since the header takes the first row.
    QVERIFY2(saved.error().contains(QStringLiteral("al massimo 1048575 schede")), qPrintable(saved.error()));
    // A refused save leaves no file at all at the path.
    QVERIFY(!QFileInfo::exists(path));
}

void TestSpreadsheet::cancelledExportKeepsTheOldFile()
{
    // Stopped, either export leaves the last one byte for byte and no scratch file behind.
    using Save = Status (*)(const QString&, const ExportTable&, JobControl*);
    // Both writers share one signature, so the same cancel and count checks run on the .xls and
    // the .xlsx export.
    const struct {
        const char* name;
        Save save;
    } writers[] = { { "Enovarex.xls", &ExportWorkbook::Save }, { "Enovarex.xlsx", &XlsxWorkbook::Save } };
    QList<WineRecord> cards;
    for (int i = 0; i < 3000; ++i)
        cards << CardOf(QStringLiteral("vino %1").arg(i));
    const ExportTable table = TableOf(cards);
    for (const auto& writer : writers) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QString::fromLatin1(writer.name));
        // A null control saves without cancellation or progress.
        QVERIFY(writer.save(path, TableOf({ CardOf(QStringLiteral("vecchio")) }), nullptr).ok());
        const QByteArray old = ReadFileBytes(path);
        JobControl control;
        // The control is cancelled before the save starts, so the writer must stop at its first
        // check and return the cancel text.
        control.cancel();
        const Status saved = writer.save(path, table, &control);
        QCOMPARE(saved.error(), ExportWorkbook::CancelledText());
        QCOMPARE(ReadFileBytes(path), old);
        // Listing hidden files too, the folder must hold only the exported file, so no scratch
        // file of the cancelled save is left.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { QString::fromLatin1(writer.name) });
        // Not cancelled, the same control's counts reach the whole table.
        JobControl counted;
        QVERIFY(writer.save(path, table, &counted).ok());
        // The total must match the 3000 cards of the table.
        QCOMPARE(counted.total(), qint64(3000));
        QVERIFY(ReadFileBytes(path) != old);
    }
}

// Past 65,535 members and past 4 GB in a member, a package needs the ZIP64 records; a second
// reader, unzip, must accept what we write, not only our own reader.
void TestSpreadsheet::packagesPastTheClassicZipLimits()
{
    // QFAIL rather than a skip: a missing unzip counts as a failure.
    if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty())
        QFAIL("unzip is needed: tools/install-deps.sh --tests installs it");
    // Returns unzip's exit code and only the last 2000 bytes of its merged output; it waits up to
    // ten minutes for the 4 GB test.
    const auto unzip = [](const QString& option, const QString& path) {
        QProcess unzip;
        unzip.setProcessChannelMode(QProcess::MergedChannels);
        unzip.start(QStringLiteral("unzip"), { option, path });
        unzip.waitForFinished(600'000);
        return std::make_pair(unzip.exitCode(), QString::fromLocal8Bit(unzip.readAll().right(2000)));
    };
    QTemporaryDir dir;

    // 70,000 members is more than the 65,535 that the classic end record can count.
    const QString many = dir.filePath(QStringLiteral("many.zip"));
    QVERIFY(FileIo::WriteWholeFile(many, [](QIODevice& device) -> Status {
                ZipWriter zip(device);
                for (int n = 0; n < 70'000; ++n) {
                    // Each step returns its Status at once when it fails, so WriteWholeFile sees
                    // the first failure and reports it.
                    if (Status added = zip.add("m" + QByteArray::number(n), QByteArray::number(n)); !added)
                        return added;
                }
                return zip.finish();
            }).ok());
    // -tqq tests every member's data and CRC and prints only problems; exit code 0 means unzip
    // accepted the archive.
    const auto [manyCode, manyLog] = unzip(QStringLiteral("-tqq"), many);
    QVERIFY2(manyCode == 0, qPrintable(manyLog));
    QByteArray last;
    // The last member is found through the central directory, which with 70,000 members has to be
    // read from the ZIP64 records.
    QVERIFY(ZipReader::ReadMember(many, "m69999", [&last](QByteArrayView chunk) {
                last.append(chunk);
                return Status();
            }).ok());
    QCOMPARE(last, QByteArray("69999"));

    // 4.2 GB of text that packs to a few MB, given in pieces as the sheet is; unzip checks
    // its length and CRC.
    const QString large = dir.filePath(QStringLiteral("large.zip"));
    QByteArray piece;
    // The piece grows to at least 4 MiB of repeating row tags; n % 97 gives the text some variety
    // while it still packs small.
    for (int n = 0; piece.size() < (4 << 20); ++n)
        piece += "<row r=\"" + QByteArray::number(n % 97) + "\"/>";
    // Pieces is 4200 MiB divided by the piece size, rounded down; a piece just over 4 MiB gives
    // about 1050 pieces. Rounding costs less than one piece, so the total stays well above 4096
    // MiB.
    const qint64 pieces = (qint64(4200) << 20) / piece.size();
    // 0xFFFFFFFF is the largest size the classic 32-bit fields can hold, so the big member must
    // need ZIP64 sizes.
    QVERIFY(pieces * piece.size() > 0xFFFFFFFFll);
    QVERIFY(FileIo::WriteWholeFile(large, [&](QIODevice& device) -> Status {
                ZipWriter zip(device);
                // A small member before the big one and one after it place the big member's data
                // and the last member's start past 4 GB.
                if (Status added = zip.add("small", "before"); !added)
                    return added;
                // begin, append and end stream one member in pieces without holding all of it in
                // memory, the same way the sheet is written.
                if (Status begun = zip.begin("big"); !begun)
                    return begun;
                for (qint64 n = 0; n < pieces; ++n) {
                    if (Status appended = zip.append(piece); !appended)
                        return appended;
                }
                if (Status ended = zip.end(); !ended)
                    return ended;
                if (Status added = zip.add("after", "after"); !added)
                    return added;
                return zip.finish();
            }).ok());
    const auto [largeCode, largeLog] = unzip(QStringLiteral("-tqq"), large);
    QVERIFY2(largeCode == 0, qPrintable(largeLog));
    const auto [listCode, list] = unzip(QStringLiteral("-l"), large);
    QCOMPARE(listCode, 0);
    // unzip -l prints each member's unpacked length followed by spaces, so the exact byte count
    // shows that the 64-bit size was written and read correctly.
    QVERIFY2(list.contains(QString::number(pieces * piece.size()) + QStringLiteral("  ")), qPrintable(list));
    QByteArray after;
    // The member after the big one starts past 4 GB, so reading it back checks the 64-bit offsets
    // with our own reader too.
    QVERIFY(ZipReader::ReadMember(large, "after", [&after](QByteArrayView chunk) {
                after.append(chunk);
                return Status();
            }).ok());
    QCOMPARE(after, QByteArray("after"));
}

// Builds a main function with a QCoreApplication and no GUI, which is enough for QProcess and file
// work.
QTEST_GUILESS_MAIN(TestSpreadsheet)
#include "tst_core_spreadsheet.moc"
