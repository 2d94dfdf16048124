/*
 * Tests how wine cards are exported and printed: the HTML workbook in the Windows-1252 code page
 * written by ExportWorkbook, the ExportTable that holds card texts in blocks kept unpacked per
 * thread or packed, the save that replaces a file only when it is complete, the refusal to write
 * through a symbolic link, the grid column table, and the CardPage template with its filling and
 * drawing. The helpers build cards from text lists and rebuild the expected workbook bytes
 * independently of the writer. A device fakes running out of room, and a renderer draws a page to
 * an image so colours can be sampled in millimetres. Tests that need a simulated full disk, locked
 * file or read-only folder first check it with REQUIRE_FAULT.
 */
#include "Faults.h"
#include "Fixtures.h"
#include "base/FileIo.h"
#include "output/CardPage.h"
#include "output/ExportWorkbook.h"
#include "output/XlsxWorkbook.h"
#include "startup/PasswordFile.h"
#include "storage/Cp1252.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <future>

namespace
{

// The fixed start of every export: an HTML table with the Office namespaces, a single worksheet
// named Enovarex and a windows-1252 charset, all on one line. The whole-file comparisons and the
// no-newline checks depend on it matching the writer byte for byte.
const QByteArray kHead
    = "<html xmlns:o=\"urn:schemas-microsoft-com:office:office\" xmlns:x=\"urn:schemas-microsoft-com:office:excel\" "
      "xmlns=\"http://www.w3.org/TR/REC-html40\"><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
      "charset=windows-1252\"><!--[if gte mso 9]><xml><x:ExcelWorkbook><x:ExcelWorksheets><x:ExcelWorksheet>"
      "<x:Name>Enovarex</x:Name><x:WorksheetOptions><x:Selected/><x:Panes><x:Pane><x:Number>1</x:Number>"
      "<x:ActiveRow>3</x:ActiveRow></x:Pane></x:Panes><x:ProtectContents>False</x:ProtectContents>"
      "<x:ProtectObjects>False</x:ProtectObjects><x:ProtectScenarios>False</x:ProtectScenarios>"
      "</x:WorksheetOptions></x:ExcelWorksheet></x:ExcelWorksheets></x:ExcelWorkbook></xml><![endif]-->"
      "</head><body><table x:str>";

QByteArray headerCell(const char* width, const QByteArray& text)
{
    // The width goes in unquoted and the text unescaped, exactly as the writer emits them, so
    // callers pass bytes that are already encoded.
    return QByteArray("<td style=\"text-align: left; font-weight: bold;\" width=") + width + ">" + text + "</td>";
}

// The headings of the field table, in the file's code page, in stored order but Astringenza.
QByteArray headerRow()
{
    QByteArray row = "<tr>";
    // Walks the stored fields by index, so the headings keep stored order. Skipping Astringenza
    // leaves one heading fewer than there are text fields.
    for (int f = 0; f < TextFieldCount; ++f) {
        const Field field = fieldAt(f);
        if (field == Field::Astringenza)
            continue;
        // Note is 400 wide, Tel and Prezzo are 200, and every other heading is 280, the width
        // exportWithoutCards looks for on the Acidità heading.
        const char* width = field == Field::Note            ? "400"
            : field == Field::Tel || field == Field::Prezzo ? "200"
                                                            : "280";
        // Encoded to the code page rather than UTF-8, so an accented heading becomes a single byte
        // per letter.
        row += headerCell(width, Cp1252::fromUnicode(FieldHeading(field)));
    }
    return row + "</tr>";
}

QByteArray dataRow(const QList<QByteArray>& cells)
{
    // Cells are joined verbatim, so the expected rows must hold already escaped, code-page bytes.
    QByteArray row = "<tr>";
    for (const QByteArray& cell : cells)
        row += "<td style=\"text-align: left;\">" + cell + "</td>";
    return row + "</tr>";
}

// The 26 stored texts of a card, in stored order.
WineRecord card(const QStringList& texts)
{
    // Field i gets texts[i]. Fields past the end of a shorter list keep what a fresh WineRecord
    // holds, so card({"Barolo"}) sets only the first field.
    WineRecord r;
    for (int i = 0; i < texts.size(); ++i)
        r.setText(fieldAt(i), texts[i]);
    return r;
}

ExportTable threeCards()
{
    ExportTable table;
    // The row count is set before appending, so the table has room for all three cards.
    table.setRowCount(3);
    QStringList first;
    for (int i = 0; i < 26; ++i)
        first << QStringLiteral("a%1").arg(i);
    // An ampersand that the export must escape.
    first[1] = QStringLiteral("Rossi & Figli");
    // The last stored field (the note) is empty, so the first row has to end with an empty cell.
    first[25] = QString();
    table.appendCard(card(first));
    // QStringList(26) gives 26 empty strings. Only the indices set below carry text.
    QStringList second(26);
    // Characters outside ASCII, which must be written as code-page bytes.
    second[0] = QStringLiteral("Verdicchio più fresco €");
    second[10] = QStringLiteral("Giallo <b>paglierino</b>");
    table.appendCard(card(second));
    QStringList third(26);
    third[0] = QStringLiteral("Amarone");
    // Text that would close its cell and open another if it were not escaped.
    third[25] = QStringLiteral("x</td><td>y");
    table.appendCard(card(third));
    return table;
}

QByteArray written(const ExportTable& table)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // On failure an empty array is returned, so a failed write shows up as a mismatch and never as
    // partial bytes.
    if (!ExportWorkbook::Write(buffer, table))
        return {};
    return buffer.data();
}

// A write-only device that accepts bytes until `room` of them have been used. A write that would
// go past that fails as a whole with the error string "device full".
class FailingDevice : public QIODevice
{
public:
    explicit FailingDevice(qint64 room)
        : room_(room)
    {
        // Opened here, so ExportWorkbook::Write receives a device that is already open.
        open(QIODevice::WriteOnly);
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 size) override
    {
        // A write larger than what is left is refused whole. room_ stays as it was, so every later
        // write fails too.
        if (size > room_) {
            setErrorString(QStringLiteral("device full"));
            return -1;
        }
        room_ -= size;
        return size;
    }

private:
    qint64 room_;
};

// The page drawn on an image of the whole A4 sheet at `dpmm` pixels to the millimetre.
QImage renderPage(const CardPage& page, qreal dpmm)
{
    // The whole A4 sheet of 210 by 297 mm. At 6 pixels per millimetre that is 1260 by 1782 pixels.
    QImage image(qRound(210 * dpmm), qRound(297 * dpmm), QImage::Format_RGB32);
    // The resolution is recorded in dots per metre: 6 dpmm is 6000.
    image.setDotsPerMeterX(qRound(dpmm * 1000));
    image.setDotsPerMeterY(qRound(dpmm * 1000));
    image.fill(Qt::white);
    QPainter painter(&image);
    // The origin moves to the corner inside the 10 mm margins that CardPage::Layout uses, so the
    // page's millimetre coordinates start at the printable area.
    painter.translate(10 * dpmm, 10 * dpmm);
    PaintCardPage(painter, page, dpmm);
    painter.end();
    return image;
}

// Colour at a point given in millimetres inside the margins.
QColor at(const QImage& image, qreal dpmm, qreal x, qreal y)
{
    // The margin is added back before scaling. At 6 dpmm, the point (50, 7) is pixel (360, 102).
    return image.pixelColor(qRound((x + 10) * dpmm), qRound((y + 10) * dpmm));
}

bool hasInk(const QImage& image, qreal dpmm, QRectF mm)
{
    // toAlignedRect rounds outward, so a strip 0.2 mm high (1.2 px at 6 dpmm) still covers at
    // least one whole pixel row.
    const QRect px
        = QRectF((mm.x() + 10) * dpmm, (mm.y() + 10) * dpmm, mm.width() * dpmm, mm.height() * dpmm).toAlignedRect();
    for (int y = px.top(); y <= px.bottom(); ++y) {
        for (int x = px.left(); x <= px.right(); ++x) {
            // Anything darker than mid-grey counts as ink, which ignores light antialiasing at the
            // edges.
            if (image.pixelColor(x, y).lightness() < 128)
                return true;
        }
    }
    return false;
}

} // namespace

class TestCoreOutput : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void exportOfThreeCardsIsExact()
    {
        QList<QByteArray> first;
        // Builds the expected first row as 25 cells. Index 18 is left out, so every stored field
        // after it moves one cell to the left: stored 25 becomes cell 24.
        for (int i = 0; i < 26; ++i) {
            if (i != 18) // the astringency is not exported
                first << "a" + QByteArray::number(i);
        }
        // The ampersand is escaped as an HTML entity.
        first[1] = "Rossi &amp; Figli";
        first[24] = "";
        QList<QByteArray> second(25);
        // The same text as the card's, in its Windows-1252 bytes, one byte for each accented
        // letter and for the euro sign.
        second[0] = "Verdicchio pi\xF9 fresco \x80";
        second[10] = "Giallo &lt;b&gt;paglierino&lt;/b&gt;";
        QList<QByteArray> third(25);
        third[0] = "Amarone";
        // The markup that would close the cell is escaped, so it stays as text inside cell 24.
        third[24] = "x&lt;/td&gt;&lt;td&gt;y";

        const QByteArray expected
            = kHead + headerRow() + dataRow(first) + dataRow(second) + dataRow(third) + "</table></body></html>";
        const QByteArray actual = written(threeCards());
        QCOMPARE(actual, expected);
        QVERIFY(!actual.contains('\r'));
        QVERIFY(!actual.contains('\n'));
        // The empty note must still produce an empty cell before the next row opens.
        QVERIFY(actual.contains("<td style=\"text-align: left;\"></td></tr><tr>")); // the empty note ends row 1
    }

    void exportWithoutCards()
    {
        // An empty table with no row count still gets the head and the header row, and no data
        // rows.
        const QByteArray file = written(ExportTable());
        QCOMPARE(file, kHead + headerRow() + "</table></body></html>");
        // The headings are written in the file's code page, not in UTF-8.
        QVERIFY(file.contains(headerCell("280", "Acidit\xE0")));
    }

    void storedBytesReachTheFileUnchanged()
    {
        // Bytes as an old file may hold them: a hole of the code page, blanks and control
        // characters around the text, a length byte above the width, leftovers after the text.
        WineRecord r;
        // A FieldInfo gives the offset of a length byte, which is followed by `width` bytes of
        // text.
        const FieldInfo& nome = fieldInfo(Field::Nome);
        const QByteArray raw = QByteArray(" \x01Vino\x81\x9D\xFF\x02  ", 11);
        // The length byte says 11, the size of raw, so the text is read including its blanks and
        // control characters.
        r.data()[nome.offset] = static_cast<char>(raw.size());
        std::memcpy(r.data() + nome.offset + 1, raw.constData(), size_t(raw.size()));
        const FieldInfo& zona = fieldInfo(Field::Zona);
        // A length of 200 is larger than the field's width. The cell is cut at the width (checked
        // below) and nothing past the field is read.
        r.data()[zona.offset] = static_cast<char>(200);
        std::memset(r.data() + zona.offset + 1, 'z', size_t(zona.width));
        ExportTable table;
        table.appendCard(r);
        QCOMPARE(table.rowCount(), 1);
        // Column 1 is Nome. Leading and trailing blanks and control bytes are dropped, while the
        // bytes inside the text, including those the code page leaves undefined, are kept as they
        // were stored.
        QCOMPARE(table.cellBytes(0, 1), QByteArray("Vino\x81\x9D\xFF", 7));
        QCOMPARE(table.cellBytes(0, 6), QByteArray(zona.width, 'z'));
        // text() gives the same decoding as DecodeCardText applied to the raw field, so the grid
        // and the card reader agree.
        QCOMPARE(table.text(0, 1), DecodeCardText(r.data() + nome.offset, nome.width));
        // Column 0 is the row number, counted from 1.
        QCOMPARE(table.text(0, 0), QStringLiteral("1"));
    }

    void manyRowsKeepTheirTexts_data()
    {
        QTest::addColumn<bool>("ragged");
        QTest::addColumn<qint64>("unpackedLimit");
        // The limit is a setting shared by every table, so the usual value is saved for the rows
        // that do not change it.
        const qint64 usual = ExportTable::UnpackedLimit();
        QTest::newRow("full width") << false << usual;
        // Lengths that differ from row to row and from field to field, empty ones among them:
        // a block is packed column by column and laid out row by row again.
        QTest::newRow("ragged") << true << usual;
        // Room for one block's buffer: the first block kept unpacked, the next ones packed
        // as they fill.
        QTest::newRow("ragged, one block kept") << true << qint64(3) * 1024 * 1024;
        // With a limit of zero, every block is packed as soon as it is full.
        QTest::newRow("ragged, all packed as filled") << true << qint64(0);
    }

    void manyRowsKeepTheirTexts()
    {
        // Enough rows to fill several packed blocks; filled in one go, and in two parts
        // joined as threads fill them.
        QFETCH(bool, ragged);
        QFETCH(qint64, unpackedLimit);
        const qint64 usual = ExportTable::UnpackedLimit();
        // The limit is shared, so a scope guard puts it back even when a failed QCOMPARE returns
        // early.
        ExportTable::SetUnpackedLimit(unpackedLimit);
        const auto restore = qScopeGuard([usual] { ExportTable::SetUnpackedLimit(usual); });
        const int rows = 12000;
        const auto expected = [ragged](int row, int f) {
            const QString mark = QStringLiteral("%1/%2:").arg(row).arg(f);
            const int width = fieldWidth(fieldAt(f));
            // The ragged length runs from 0 to the width. Row 0, field 0 gives 0, an empty cell.
            // Row 1, field 0 gives 7 when the field is at least 7 wide, so the cell reads
            // "1/0:xxx".
            const int length = ragged ? (row * 7 + f * 13) % (width + 1) : width;
            // Cells too short for their mark are filled with a letter chosen by the field, so
            // fields still differ from each other.
            if (length < mark.size())
                return QByteArray(length, char('a' + f % 26));
            return mark.leftJustified(length, QLatin1Char('x')).toLatin1();
        };
        const auto card = [&](int row) {
            WineRecord r;
            for (int f = 0; f < 26; ++f)
                r.setText(fieldAt(f), QString::fromLatin1(expected(row, f)));
            return r;
        };
        ExportTable whole;
        // setRowCount reserves the rows. The cards are then appended one by one, which fills the
        // blocks in order.
        whole.setRowCount(rows);
        for (int row = 0; row < rows; ++row)
            whole.appendCard(card(row));
        ExportTable joined;
        joined.setRowCount(rows);
        ExportTable part;
        for (int row = 0; row < rows; ++row)
            (row < 6800 ? joined : part).appendCard(card(row));
        // appendRows moves part's rows after the rows already in joined, so the two halves
        // together must read like whole.
        joined.appendRows(std::move(part));
        QCOMPARE(joined.filledRows(), rows);

        // Rows far apart in turn, so that each read unpacks another block than the last two.
        const auto check = [&](const ExportTable& table) {
            // Rows far apart, so that each read needs a different block from the last two. Row 0
            // is read twice, so a block already dropped has to be unpacked again.
            for (int row : { 0, 11999, 2800, 6799, 6800, 2801, 5999, 0, 8800 }) {
                // Column 0 is the row number, not stored text, so it is skipped.
                for (int c = 1; c < ExportTable::ColumnCount; ++c) {
                    // Columns() maps each grid column to its stored field, so the expected text is
                    // built from the field and not from the column.
                    const int f = ExportTable::Columns()[size_t(c)].field;
                    const QByteArray cell = table.cellBytes(row, c);
                    if (cell != expected(row, f))
                        return QStringLiteral("row %1 column %2: %3").arg(row).arg(c).arg(QString::fromLatin1(cell.left(20)));
                }
                // Astringenza has no grid column, so it is read through its own accessor.
                if (table.astringenza(row) != expected(row, int(Field::Astringenza)))
                    return QStringLiteral("row %1: Astringenza").arg(row);
            }
            return QString();
        };
        for (const ExportTable* table : { &whole, &joined }) {
            QCOMPARE(check(*table), QString());
            // Another thread reads the same blocks through its own unpacked copies.
            auto other = std::async(std::launch::async, [&] { return check(*table); });
            QCOMPARE(check(*table), QString());
            QCOMPARE(other.get(), QString());
        }
        // After finishFilling the table must read the same as before.
        whole.finishFilling();
        QCOMPARE(check(whole), QString());

        // Full blocks are kept unpacked within the limit, and packed while others read them.
        QVERIFY(whole.unpackedBytes() + joined.unpackedBytes() <= unpackedLimit);
        // With a positive limit, whole keeps some blocks unpacked. With zero, it keeps none.
        QCOMPARE(whole.unpackedBytes() > 0, unpackedLimit > 0);
        for (ExportTable* table : { &whole, &joined }) {
            std::atomic<bool> packed { false };
            auto packing = std::async(std::launch::async, [&] {
                // Packing runs on another thread while this thread goes on reading the blocks
                // being packed.
                table->packRest();
                packed = true;
            });
            // Reads that start before the packing, go on through it and end after it.
            QString seen;
            // At least three rounds of reads, and more until the packing has finished. The loop
            // stops at the first mismatch, which the check below then reports.
            for (int round = 0; seen.isEmpty() && (round < 3 || !packed); ++round)
                seen = check(*table);
            packing.get();
            QCOMPARE(seen, QString());
            // After packRest nothing stays unpacked, whatever the limit was.
            QCOMPARE(table->unpackedBytes(), qint64(0));
            // A new thread has none of the blocks unpacked yet: it reads the packed ones.
            QCOMPARE(std::async(std::launch::async, [&] { return check(*table); }).get(), QString());
        }
    }

    void packingStopsWhenAsked()
    {
        // Asked to stop before it starts, it packs nothing; the rows read the same.
        ExportTable table;
        // 20000 cards with only the first two fields set. The producer number repeats every 97
        // rows.
        for (int row = 0; row < 20000; ++row)
            table.appendCard(card({ QStringLiteral("Barolo %1").arg(row), QStringLiteral("Produttore %1").arg(row % 97) }));
        table.finishFilling();
        const qint64 kept = table.unpackedBytes();
        QVERIFY(kept > 0);
        // The stop flag is already set before packRest starts, so the call must return without
        // packing anything.
        const std::atomic<bool> stop { true };
        table.packRest(&stop);
        QCOMPARE(table.unpackedBytes(), kept);
        QCOMPARE(table.text(19999, 1), QStringLiteral("Barolo 19999"));
        // Without a stop flag, every remaining block is packed.
        table.packRest();
        QCOMPARE(table.unpackedBytes(), qint64(0));
        // Read on a new thread, which unpacks the packed block afresh.
        const auto read = [&](int row, int column) {
            // The lambda captures row and column by reference. That is sound only because get()
            // waits for the thread before they go out of scope.
            return std::async(std::launch::async, [&] { return table.text(row, column); }).get();
        };
        QCOMPARE(read(19999, 1), QStringLiteral("Barolo 19999"));
        QCOMPARE(read(12345, 2), QStringLiteral("Produttore %1").arg(12345 % 97));
    }

    void editsChangeOnlyTheirCell()
    {
        ExportTable table = threeCards();
        // Column 11 is stored field 10 (column 0 is the row number), the cell set in threeCards'
        // second card.
        table.setText(1, 11, QStringLiteral("  Rosso ☃ rubino\t"));
        // text() gives back the string exactly as typed, including its blanks and tab.
        QCOMPARE(table.text(1, 11), QStringLiteral("  Rosso ☃ rubino\t"));
        // The stored bytes are trimmed, and a character the code page cannot hold becomes '?'.
        QCOMPARE(table.cellBytes(1, 11), QByteArray("Rosso ? rubino"));
        QCOMPARE(table.cellBytes(0, 11), QByteArray("a10"));
        // The third card never set field 10, so its cell stays empty, and the edit to row 1 does
        // not spill into it.
        QCOMPARE(table.cellBytes(2, 11), QByteArray());
        QVERIFY(written(table).contains("<td style=\"text-align: left;\">Rosso ? rubino</td>"));
    }

    void rowsNotReadStayEmpty()
    {
        ExportTable table;
        // Three rows are reserved, but only one card is appended.
        table.setRowCount(3);
        table.appendCard(card({ QStringLiteral("Barolo") }));
        QCOMPARE(table.rowCount(), 3);
        QCOMPARE(table.filledRows(), 1);
        QCOMPARE(table.text(0, 0), QStringLiteral("1"));
        // A row never filled has no number and no texts, unlike the filled row, which reads "1".
        QCOMPARE(table.text(1, 0), QString());
        QCOMPARE(table.text(2, 1), QString());
        const QByteArray file = written(table);
        // The header row plus all three reserved rows: the two unfilled ones are written as rows
        // of 25 empty cells.
        QCOMPARE(file.count("<tr>"), 4);
        QVERIFY(file.contains(dataRow(QList<QByteArray>(25)) + dataRow(QList<QByteArray>(25)) + "</table>"));
    }

    void failedWriteIsReported()
    {
        // With no room the first write fails. With 5000 bytes, a later write fails. In both cases
        // the device's own error string is what Write reports.
        for (qint64 room : { qint64(0), qint64(5000) }) {
            FailingDevice device(room);
            QCOMPARE(ExportWorkbook::Write(device, threeCards()).error(), QStringLiteral("device full"));
        }
    }

    void saveReplacesTheFileOnlyWhenComplete()
    {
        // On a disk that fills up the export is either complete or not there at all: the
        // previous export stays byte for byte, and no temporary file is left.
        for (const qint64 freeBytes : { qint64(0), qint64(4096), qint64(64 * 1024) }) {
            SmallDisk disk(256 * 1024);
            REQUIRE_FAULT(disk);
            const QString path = disk.path() + QStringLiteral("Enovarex.xls");
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old export");
            old.close();
            QVERIFY2(disk.leaveFree(freeBytes), qPrintable(disk.why()));
            const Status saved = ExportWorkbook::Save(path, threeCards());
            if (freeBytes == 0)
                QVERIFY(!saved);
            if (freeBytes == 64 * 1024)
                QVERIFY2(saved, qPrintable(saved.error()));
            // A successful save holds exactly the bytes Write produces. A failed one leaves "old
            // export" as it was.
            QCOMPARE(ReadFileBytes(path), saved ? written(threeCards()) : QByteArray("old export"));
            if (!saved)
                QVERIFY(!saved.error().isEmpty());
            // Whether it succeeded or failed, the save leaves no temporary file in the folder.
            QCOMPARE(LeftoverTemporaryFiles(disk.path()), QStringList());
        }

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Enovarex.xls"));
        QVERIFY(ExportWorkbook::Save(path, threeCards()));
        QCOMPARE(ReadFileBytes(path), written(threeCards()));
        {
            // The export open and locked elsewhere, or on a read-only medium: refused, kept.
            ImmutableFile immutable(path);
            REQUIRE_FAULT(immutable);
            // An immutable file cannot be replaced, so the save fails and the earlier export is
            // still checked to be intact below.
            QVERIFY(!ExportWorkbook::Save(path, ExportTable()));
        }
        {
            ReadOnlyFolder readOnly(dir.path());
            REQUIRE_FAULT(readOnly);
            // A read-only folder refuses the temporary file and the rename, so the save fails here
            // as well.
            QVERIFY(!ExportWorkbook::Save(path, ExportTable()));
        }
        QCOMPARE(ReadFileBytes(path), written(threeCards()));
        // A folder that is a regular file cannot hold the export.
        QVERIFY(!ExportWorkbook::Save(path + QStringLiteral("/Enovarex.xls"), threeCards()).error().isEmpty());
        QCOMPARE(LeftoverTemporaryFiles(dir.path()), QStringList());
    }

    void linkAtAWholeFileTarget_data()
    {
        QTest::addColumn<QString>("name");
        // writer chooses the writer under test: 0 the .xls export, 1 the .xlsx export, 2 the
        // password file, any other value the whole-file copy.
        QTest::addColumn<int>("writer");
        QTest::newRow("export .xls") << QStringLiteral("Enovarex.xls") << 0;
        QTest::newRow("export .xlsx") << QStringLiteral("Enovarex.xlsx") << 1;
        QTest::newRow("password file") << PasswordFileName << 2;
        QTest::newRow("attachment copy") << QStringLiteral("scheda tecnica.pdf") << 3;
    }

    void linkAtAWholeFileTarget()
    {
        // A link in a shared program folder, named like a file we replace whole, pointing at a
        // file of the user's elsewhere: the write is refused, naming the file, and the file
        // pointed at stays byte for byte.
        QFETCH(QString, name);
        QFETCH(int, writer);
        QTemporaryDir folder;
        QTemporaryDir elsewhere;
        const QString victim = elsewhere.filePath(QStringLiteral("tesi.odt"));
        QVERIFY(WriteFileBytes(victim, "[Accesso]\nValore=il mio lavoro\n"));
        const QString programFolder = folder.path() + QLatin1Char('/');
        const QString target = programFolder + name;
        // The link is made before the write, so the writer finds a symbolic link where it expects
        // a file it will replace whole.
        QVERIFY(QFile::link(victim, target));
        const QString source = elsewhere.filePath(QStringLiteral("allegato.pdf"));
        QVERIFY(WriteFileBytes(source, "%PDF-1.4 allegato"));
        Status written;
        switch (writer) {
        case 0:
            written = ExportWorkbook::Save(target, threeCards());
            break;
        case 1:
            written = XlsxWorkbook::Save(target, threeCards());
            break;
        case 2:
            // WritePasswordValue takes the folder and builds the file name itself, which is why
            // the data row names the link PasswordFileName.
            written = WritePasswordValue(programFolder, QStringLiteral("ABCD"));
            break;
        default:
            written = FileIo::CopyWholeFile(source, target);
        }
        QVERIFY(!written);
        // The message begins with the path the caller asked for and says that it is a symbolic
        // link.
        QVERIFY2(written.error().startsWith(target)
                     && written.error().contains(QStringLiteral("collegamento simbolico")),
                 qPrintable(written.error()));
        QCOMPARE(ReadFileBytes(victim), QByteArray("[Accesso]\nValore=il mio lavoro\n"));
        // The link itself stays a link: it is neither replaced by a regular file nor removed.
        QVERIFY(QFileInfo(target).isSymLink());
        QCOMPARE(LeftoverTemporaryFiles(folder.path()), QStringList());
    }

    void failureNamesTheUsersFile()
    {
        // The user chose Enovarex.xls; a hidden temporary file is nothing they can look for.
        SmallDisk disk(256 * 1024);
        REQUIRE_FAULT(disk);
        const QString path = disk.path() + QStringLiteral("Enovarex.xls");
        QVERIFY(disk.leaveFree(0));
        ExportTable table;
        table.setRowCount(200);
        // 200 cards make the export large enough that the write reaches the full disk.
        for (int i = 0; i < 200; ++i)
            table.appendCard(NamedCard(QStringLiteral("Vino %1").arg(i)));
        const Status saved = ExportWorkbook::Save(path, table);
        QVERIFY(!saved);
        // The message begins with the user's path, carries the system's text for a full disk, and
        // never names the ".tmp" file that was actually being written.
        QVERIFY2(saved.error().startsWith(path) && saved.error().contains(QStringLiteral("No space left on device"))
                     && !saved.error().contains(QStringLiteral(".tmp")),
                 qPrintable(saved.error()));
    }

    void gridColumns()
    {
        const auto& c = ExportTable::Columns();
        QCOMPARE(c[0].gridHeader, QStringLiteral("N."));
        // Column 0 is the row-number column and has no field.
        QCOMPARE(c[0].field, -1);
        QCOMPARE(c[17].gridHeader, QStringLiteral("Sapidità"));
        QCOMPARE(c[18].field, int(Field::Accostamenti));
        // Columns 1 to 18 hold stored fields 0 to 17. Astringenza is stored next and has no
        // column, so column 19 holds the field after it.
        QCOMPARE(c[19].field, int(Field::Temperatura)); // Astringenza skipped
        QCOMPARE(c[25].field, int(Field::Note));
        for (int i = 0; i < ExportTable::ColumnCount; ++i)
            QCOMPARE(c[size_t(i)].readOnly, i <= 9);
        // One width for each of the 26 columns, in column order.
        const int widths[] = { 60,  250, 250, 200, 200, 200, 200, 200, 200, 200, 200, 200, 200,
                               200, 200, 200, 200, 200, 280, 200, 250, 150, 150, 250, 250, 350 };
        for (int i = 0; i < ExportTable::ColumnCount; ++i)
            QCOMPARE(c[size_t(i)].gridWidth, widths[i]);
    }

    void pageCells_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("parts"); // bar, title, box
        QTest::addColumn<QString>("title");
        QTest::addColumn<qreal>("x");
        QTest::addColumn<qreal>("y");
        QTest::addColumn<bool>("tight");
        // Each value box comes with three parts in this order: a coloured bar, a title text on it
        // and an outlined box.
        const auto row = [](const char* value, const char* bar, const char* titleText, const char* box,
                            const char* title, qreal x, qreal y, bool tight) {
            const QStringList parts { QString::fromLatin1(bar), QString::fromLatin1(titleText),
                                      QString::fromLatin1(box) };
            QTest::newRow(value) << QString::fromLatin1(value) << parts << QString::fromLatin1(title) << x << y
                                 << tight;
        };
        // x is 1 for the left column and 96 for the right one. Rows are 14 mm apart, from 125 down
        // to 265. tight marks cells whose title and value sit closer to the top.
        row("txtProduttore", "Shape39", "Memo28", "Shape40", "PRODUTTORE", 1, 125, true);
        row("txtDesignazione", "Shape41", "Memo30", "Shape42", "DESIGNAZIONE", 96, 125, true);
        row("txtNazione", "Shape37", "Memo26", "Shape38", "NAZIONE", 1, 139, false);
        row("txtRegione", "Shape35", "Memo24", "Shape36", "REGIONE", 96, 139, false);
        row("txtZona", "Shape33", "Memo22", "Shape34", "ZONA", 1, 153, false);
        row("txtCantina", "Shape31", "Memo20", "Shape32", "CANTINA", 96, 153, false);
        row("txtAnnata", "Shape29", "Memo18", "Shape30", "ANNATA", 1, 167, false);
        row("txtInvecchiamento", "Shape27", "Memo16", "Shape28", "INVECCHIAMENTO", 96, 167, false);
        row("txtMaturazione", "Shape25", "Memo14", "Shape26", "MATURAZIONE", 1, 181, false);
        row("txtColore", "Shape23", "Memo12", "Shape24", "COLORE", 96, 181, false);
        row("txtProfumo", "Shape19", "Memo8", "Shape20", "PROFUMO", 1, 195, true);
        row("txtGusto", "Shape21", "Memo10", "Shape22", "GUSTO", 96, 195, true);
        row("txtRetrogusto", "Shape17", "Memo9", "Shape18", "RETROGUSTO", 1, 209, false);
        row("txtGrado", "Shape13", "Memo6", "Shape14", "GRADO ALCOLICO", 96, 209, false);
        row("txtAcidita", "Shape11", "Memo7", "Shape12", "ACIDITA'", 1, 223, false);
        row("txtConservazione", "Shape9", "Memo4", "Shape10", "CONTENITORE PER CONSERVAZIONE", 96, 223, false);
        row("txtFornitore", "Shape5", "Memo3", "Shape6", "FORNITORE", 1, 237, false);
        row("txtTel", "Shape3", "Memo2", "Shape4", "TEL.", 96, 237, false);
        row("txtTemperatura", "Shape1", "Memo1", "Shape2", "TEMPERATURA DI SERVIZIO", 1, 251, false);
        row("txtPrezzo", "Shape43", "Memo11", "Shape44", "PREZZO", 96, 251, false);
        row("txtNote", "Shape15", "titRaccomandazioni", "Shape16", "NOTE", 1, 265, true);
    }

    void pageCells()
    {
        QFETCH(QString, value);
        QFETCH(QStringList, parts);
        QFETCH(QString, title);
        QFETCH(qreal, x);
        QFETCH(qreal, y);
        QFETCH(bool, tight);
        const CardPage page = CardPage::Template();
        const bool note = value == QStringLiteral("txtNote");
        // The note spans both columns, 188 mm wide. Every other cell is 93.
        const qreal w = note ? 188 : 93;
        // Title and value offsets: 0.6 and 6 for tight cells, 1 and 6.4 otherwise. For txtNazione
        // at (1, 139) the title is at (2, 140) and the value at (2, 145.4).
        const qreal d1 = tight ? 0.6 : 1;
        const qreal d2 = tight ? 6 : 6.4;
        const PageObject* bar = page.find(parts[0]);
        const PageObject* titleText = page.find(parts[1]);
        const PageObject* box = page.find(parts[2]);
        const PageObject* valueText = page.find(value);
        QVERIFY(bar && titleText && box && valueText);
        QCOMPARE(bar->rect, QRectF(x, y, w, 4.8));
        QCOMPARE(bar->fill, QColor(0x41, 0x69, 0xE1));
        QCOMPARE(titleText->rect, QRectF(x + 1, y + d1, note ? 185.8 : 91, 3.6));
        QCOMPARE(titleText->text, title);
        QVERIFY(titleText->bold);
        QCOMPARE(titleText->pointSize, 8.0);
        QCOMPARE(titleText->textColor, QColor(Qt::white));
        // The box starts 5 mm below the bar's top, so its top edge is hidden under the bar's lower
        // 0.2 mm.
        QCOMPARE(box->rect, QRectF(x, y + 5, w, 6));
        QVERIFY(!box->fill.isValid());
        QCOMPARE(box->outline, QColor(Qt::black));
        QCOMPARE(valueText->rect, QRectF(x + 1, y + d2, note ? 185.9 : 91, 4));
        QVERIFY(!valueText->bold);
        QCOMPARE(valueText->textColor, QColor(Qt::black));
        // Each text is drawn after the rectangle it lies on (objects are kept in drawing order).
        QVERIFY(bar < titleText && titleText < box && box < valueText);
    }

    void pageHeadAndFill()
    {
        CardPage page = CardPage::Template();
        // Four head objects plus four for each of the 21 cells: 88 in all.
        QCOMPARE(page.objects().size(), 4 + 21 * 4);
        QCOMPARE(page.find(QStringLiteral("txtNome"))->rect, QRectF(1, 0.5, 188, 4));
        QCOMPARE(page.find(QStringLiteral("shpTitolo"))->rect, QRectF(1, 5, 188, 8));
        QCOMPARE(page.find(QStringLiteral("txtVino"))->rect, QRectF(2, 6.2, 186, 6));
        QVERIFY(page.find(QStringLiteral("txtVino"))->centred);
        QCOMPARE(page.find(QStringLiteral("imgLogo"))->rect, QRectF(1, 16, 188, 106));
        const QPageLayout layout = CardPage::Layout();
        QCOMPARE(layout.pageSize().id(), QPageSize::A4);
        QCOMPARE(layout.orientation(), QPageLayout::Portrait);
        QCOMPARE(layout.margins(QPageLayout::Millimeter), QMarginsF(10, 10, 10, 10));

        CardPageData data;
        // The catalogue name is shown without the blanks and tab around it (checked below).
        data.catalogueName = QStringLiteral("  Rossi\t");
        for (size_t i = 0; i < data.fields.size(); ++i)
            data.fields[i] = QStringLiteral(" F%1 ").arg(i);
        data.fields[size_t(Field::Nome)] = QString();
        data.fields[size_t(Field::Note)] = QStringLiteral("[nota] {x} %1 &y");
        page.Fill(data);
        QCOMPARE(page.find(QStringLiteral("txtNome"))->text, QStringLiteral("Rossi"));
        // With Nome empty, txtVino is empty as well: the template's design text does not survive
        // Fill.
        QCOMPARE(page.find(QStringLiteral("txtVino"))->text, QString()); // design text gone
        // Field 10 fills txtColore, trimmed of its blanks.
        QCOMPARE(page.find(QStringLiteral("txtColore"))->text, QStringLiteral("F10"));
        // Brackets, braces, %1 and & are kept literally: nothing in the text is taken as a
        // placeholder.
        QCOMPARE(page.find(QStringLiteral("txtNote"))->text, QStringLiteral("[nota] {x} %1 &y"));
        // Sapidità, pairings, astringency and serving container are never on the page.
        for (Field hidden : { Field::Sapidita, Field::Accostamenti, Field::Astringenza, Field::Consumo }) {
            // Each field's text is " F<index> ", which is "F<index>" once trimmed, so none of the
            // hidden fields' texts may appear on any object.
            const QString text = QStringLiteral("F%1").arg(int(hidden));
            for (const PageObject& o : page.objects())
                QVERIFY2(o.text != text, qPrintable(o.name));
        }
    }

    void pageDrawing()
    {
        const qreal dpmm = 6;
        CardPage page = CardPage::Template();
        CardPageData data;
        // A 2:1 photo in the 188 by 106 mm logo box becomes 188 by 94 mm. Centred, it leaves 6 mm
        // white bands, so the red runs from y 22 to 116.
        data.photo = QImage(100, 50, QImage::Format_RGB32);
        data.photo.fill(Qt::red);
        // 250 letters W, far more than one line of the note's box can hold.
        data.fields[size_t(Field::Note)] = QString(250, QLatin1Char('W'));
        page.Fill(data);
        const QImage image = renderPage(page, dpmm);

        // y 7 lies inside the title bar, which spans 5 to 13 mm.
        QCOMPARE(at(image, dpmm, 50, 7), QColor(0x41, 0x69, 0xE1)); // title bar
        // The first cell's bar spans 125 to 129.8 mm. At 125.3, beside its title, it shows bar
        // colour.
        QCOMPARE(at(image, dpmm, 50, 125.3), QColor(0x41, 0x69, 0xE1)); // a cell's bar beside its title
        // The photo fills the width, keeps its proportions and is centred: white bands above and below.
        QCOMPARE(at(image, dpmm, 95, 69), QColor(Qt::red));
        QCOMPARE(at(image, dpmm, 1.5, 69), QColor(Qt::red));
        QCOMPARE(at(image, dpmm, 95, 17.5), QColor(Qt::white));
        QCOMPARE(at(image, dpmm, 95, 120.5), QColor(Qt::white));
        // An empty field is an empty box: a dark outline, white inside.
        QVERIFY(hasInk(image, dpmm, QRectF(50, 129.9, 1, 0.2)));
        QCOMPARE(at(image, dpmm, 50, 133), QColor(Qt::white));
        // The value area of the empty Produttore box stays white throughout.
        QVERIFY(!hasInk(image, dpmm, QRectF(2, 131, 90, 4)));
        // A long note runs to the right edge of its box and no further.
        QVERIFY(hasInk(image, dpmm, QRectF(180, 271.5, 8.5, 3)));
        // Nothing is drawn past the box's right edge at 189 mm.
        QVERIFY(!hasInk(image, dpmm, QRectF(189.4, 266, 10, 10)));
        // The design texts never reach the paper.
        QVERIFY(!hasInk(image, dpmm, QRectF(1.5, 0.6, 187, 3.8)));
    }
};

// QTEST_MAIN builds a GUI application object, which QPainter needs for fonts when drawing on the
// images.
QTEST_MAIN(TestCoreOutput)
#include "tst_core_output.moc"
