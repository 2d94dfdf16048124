/*
 * Tests the export window: its fixed layout, the grid it fills from the stored catalogue, and the
 * two export commands, one writing an HTML table to an .xls file and one writing an .xlsx. Each
 * test builds an ExportFixture, which writes a catalogue of cards and opens it in a card window,
 * then shows the export window and waits with Settle while busy() is true. Reading the catalogue
 * and writing an export both run off the interface thread. Commands are clicked with answers
 * queued in the context's confirmations, and the written file is read back. Fault tests use a
 * small disk, immutable files, FIFOs, a stopped copy holding the lock or a folder that is a file,
 * and check that earlier exports are kept byte for byte with no temporary files left.
 */
#include "Faults.h"
#include "Fixtures.h"
#include "editor/Vini.h"
#include "help/Guida.h"
#include "help/HelpTopics.h"
#include "output/ExpVini.h"
#include "output/ExportGridModel.h"
#include "storage/CatalogueStore.h"
#include "support/FindChild.h"
#include "support/GuiTest.h"
#include "support/TestContext.h"
#include "support/TestMain.h"
#include "ui/Widgets.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <cerrno>
#include <cstring>
#include <memory>
#include <signal.h>
#include <sys/stat.h>

namespace
{

// The question asked before an export; the .xls and .xlsx commands both ask it first.
const QString kAskExport = QStringLiteral(
    "L'esportazione dei dati in Excel può richiedere diversi minuti a seconda del numero di schede presenti in "
    "archivio.\r\n\r\nSi vuole esportare i dati adesso?");
// The question asked after a successful export; a Yes hands the file to the desktop to open.
const QString kAskOpen = QStringLiteral(
    "Le schede in archivio sono state esportate con successo.\r\n\r\nSi vuole aprire il file di Excel?");
const QString kExportFailed = QStringLiteral("Attenzione: il sistema non permette di esportare i "
                                             "dati.\n\r\n\rAccertarsi che il file di Excel non sia già aperto.");

// The status bar text while the catalogue cannot be read; it must stay there when the pointer
// moves.
const QString kNotRead = QStringLiteral("L'archivio non è accessibile: le schede non possono essere esportate.");

// The failed export's message: the warning of old, then the export file and the system's reason.
QString ExportFailed(const QString& file, int error)
{
    // For example, a full disk gives the old warning, a "\n\r\n\r" break, the export path in
    // native separators, ": ", and the C library's text for ENOSPC in the local 8-bit encoding.
    return kExportFailed + QStringLiteral("\n\r\n\r") + QDir::toNativeSeparators(file) + QStringLiteral(": ")
        + QString::fromLocal8Bit(std::strerror(error));
}

// Every data cell of the export opens with this tag, so counting it counts the cells written for
// cards.
const QByteArray kCell = "<td style=\"text-align: left;\">";
// The export ends with these closing tags, right after its last row.
const QByteArray kEnd = "</table></body></html>";

// Each card gets the marker ASTRINXQ in Astringenza, which the grid and the export must both leave
// out.
WineRecord Card(const QString& name, const QString& producer, const QString& colour, const QString& note)
{
    WineRecord r;
    r.setText(Field::Nome, name);
    r.setText(Field::Produttore, producer);
    r.setText(Field::Colore, colour);
    r.setText(Field::Astringenza, QStringLiteral("ASTRINXQ"));
    r.setText(Field::Note, note);
    return r;
}

// A card window whose open catalogue holds the given cards.
// The catalogue read into the grid, or an export written: both run off the interface thread.
void Settle(TfrmExpVini& window)
{
    // Polls busy() for up to two minutes, long enough for the lock wait and for a large export.
    QVERIFY2(QTest::qWaitFor([&window] { return !window.busy(); }, 120'000), "the window is still busy");
}

struct ExportFixture {
    TestFolder folder;
    TestContext context { folder.path() };
    TfrmVini vini { context };
    // The catalogue lives in the program folder, and the .xls export goes there as Enovarex.xls.
    QString catalogue = folder.file(QStringLiteral("Rossi.vin"));
    QString exportFile = folder.file(QStringLiteral("Enovarex.xls"));

    explicit ExportFixture(const QList<WineRecord>& cards = {})
    {
        // The catalogue is on disk before the card window opens it, so the grid reads exactly
        // these cards.
        WriteCatalogue(catalogue, cards);
        // The catalogue path is given with a space on each side, and the window still has to find
        // the file.
        vini.openCatalogue(QStringLiteral(" ") + catalogue + QStringLiteral(" "), QStringLiteral("Rossi"));
    }
};

QList<WineRecord> ThreeCards()
{
    // The producers and notes carry "&", markup and a note that looks like closing and opening
    // cells, with non-ASCII characters, to check escaping; the first card's note is empty.
    return { Card(QStringLiteral("Barolo"), QStringLiteral("Rossi & Figli"), QStringLiteral("Rosso granato"),
                  QString()),
             Card(QStringLiteral("Soave"), QStringLiteral("Cantina <b>Verdi</b>"), QStringLiteral("Giallo paglierino"),
                  QStringLiteral("Fresco")),
             Card(QStringLiteral("Amarone"), QStringLiteral("Bianchi"), QStringLiteral("Rosso rubino"),
                  QStringLiteral("</td><td>più di 15°")) };
}

// A card with every text field filled to its width: a thousand make an export of megabytes.
WineRecord FullCard(int k)
{
    WineRecord r;
    // For each text field the text "k i " is repeated past the field's width and then cut to it;
    // for example k = 7, i = 3 gives "7 3 " (4 characters), repeated 11 times to 44 and cut to a
    // width of 40.
    for (int i = 0; i < TextFieldCount; ++i) {
        const QString text = QStringLiteral("%1 %2 ").arg(k).arg(i);
        r.setText(fieldAt(i),
                  text.repeated(fieldWidth(fieldAt(i)) / int(text.size()) + 1).left(fieldWidth(fieldAt(i))));
    }
    return r;
}

// A catalogue that cannot be read is said so, and nothing of it can be exported over
// the last good export: neither an empty grid nor the rows read before the failure.
void ExpectUnreadableCatalogue(ExportFixture& f, TfrmExpVini& window)
{
    // Exactly one error message, the catalogue access error.
    QCOMPARE(f.context.messages.size(), 1);
    QCOMPARE(f.context.messages[0].text, AccessErrorMessage);
    QCOMPARE(f.context.messages[0].kind, MsgKind::Error);
    // The grid holds no rows and both export commands are disabled.
    QCOMPARE(Child<QTableView>(window, "grdRecords")->model()->rowCount(), 0);
    QVERIFY(!Child<PictureButton>(window, "cmdEsporta")->isEnabled());
    QVERIFY(!Child<PictureButton>(window, "cmdEsportaXlsx")->isEnabled());
    QCOMPARE(Child<QLabel>(window, "panInfo")->text(), kNotRead);
    // The reason stays in the status bar as the pointer moves on.
    QMouseEvent move(QEvent::MouseMove, QPointF(3, 3),
                     Child<QTableView>(window, "grdRecords")->viewport()->mapToGlobal(QPointF(3, 3)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Child<QTableView>(window, "grdRecords")->viewport(), &move);
    QCOMPARE(Child<QLabel>(window, "panInfo")->text(), kNotRead);

    const QString xlsxFile = f.folder.file(QStringLiteral("Enovarex.xlsx"));
    // Earlier exports of both kinds, which no command in the window may overwrite.
    QVERIFY(WriteFileBytes(f.exportFile, "previous export"));
    QVERIFY(WriteFileBytes(xlsxFile, "previous xlsx"));
    // Four answers are queued; a command that reached its question would add a message, and the
    // count below must still be one.
    f.context.confirmations << MsgAnswer::Yes << MsgAnswer::No << MsgAnswer::Yes << MsgAnswer::No;
    // Each click is followed by Settle, so a command that started would have finished before the
    // next one.
    Child<PictureButton>(window, "cmdEsporta")->click();
    Settle(window);
    Child<PictureButton>(window, "cmdEsportaXlsx")->click();
    Settle(window);
    window.cmdEsportaClick(); // not even when asked directly
    Settle(window);
    // The .xlsx command, called directly as well, is refused in the same way.
    window.cmdEsportaXlsxClick();
    Settle(window);
    QCOMPARE(f.context.messages.size(), 1);
    // Both earlier files keep their bytes.
    QCOMPARE(ReadFileBytes(f.exportFile), QByteArray("previous export"));
    QCOMPARE(ReadFileBytes(xlsxFile), QByteArray("previous xlsx"));
    QVERIFY(f.context.failures.isEmpty());
    // Answers not taken are dropped so that they cannot answer a later question.
    f.context.confirmations.clear();
}

QString Cell(const TfrmExpVini& window, int row, int column)
{
    // The text of a grid cell as the model's display data.
    return Child<QTableView>(window, "grdRecords")->model()->index(row, column).data().toString();
}

} // namespace

class TestGuiOutputExport : public GuiTest
{
    Q_OBJECT
private Q_SLOTS:
    void windowLook()
    {
        ExportFixture f;
        TfrmExpVini window(f.context, f.vini);
        QCOMPARE(window.windowTitle(), QStringLiteral(" Esporta Enovarex in Microsoft Excel"));
        QCOMPARE(window.size(), QSize(862, 560));
        QCOMPARE(window.minimumSize(), window.maximumSize());
        QVERIFY(!(window.windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint)));
        QCOMPARE(Child<QWidget>(window, "panContainer")->size(), QSize(837, 533));
        // The container's centre coincides with the window's centre.
        QCOMPARE(Child<QWidget>(window, "panContainer")->geometry().center(), window.rect().center());
        QCOMPARE(Child<QWidget>(window, "shpIntestazione")->geometry(), QRect(8, 8, 821, 65));
        QCOMPARE(Child<PictureButton>(window, "cmdEsporta")->geometry(), QRect(566, 15, 49, 50));
        QCOMPARE(Child<PictureButton>(window, "cmdGuida")->geometry(), QRect(670, 13, 50, 55));
        QCOMPARE(Child<PictureButton>(window, "cmdEsci")->geometry(), QRect(766, 15, 40, 50));
        QCOMPARE(Child<QTableView>(window, "grdRecords")->geometry(), QRect(8, 80, 821, 409));
        QCOMPARE(Child<QWidget>(window, "shpStato")->geometry(), QRect(8, 493, 821, 32));
        QCOMPARE(Child<QLabel>(window, "panInfo")->text(), QStringLiteral("Esportazione archivio in Microsoft Excel."));
        QCOMPARE(Child<QLabel>(window, "panInfo")->font().family(), QStringLiteral("Tahoma"));
        for (PictureButton* b : { Child<PictureButton>(window, "cmdEsporta"), Child<PictureButton>(window, "cmdGuida"),
                                  Child<PictureButton>(window, "cmdEsci") })
            QCOMPARE(b->cursor().shape(), Qt::PointingHandCursor);

        QTableView* grid = Child<QTableView>(window, "grdRecords");
        QCOMPARE(grid->objectName(), QStringLiteral("grdRecords"));
        // 26 columns: the card number, then 25 text fields.
        QCOMPARE(grid->model()->columnCount(), 26);
        QVERIFY(grid->alternatingRowColors());
        QCOMPARE(grid->verticalHeader()->defaultSectionSize(), 21);
        // After the number, the text fields in stored order under the field table's headings,
        // all but Astringenza.
        QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("N."));
        QList<Field> shown;
        // The shown fields in stored order without Astringenza; column c shows shown[c - 1].
        for (int f = 0; f < TextFieldCount; ++f)
            if (fieldAt(f) != Field::Astringenza)
                shown << fieldAt(f);
        // The expected pixel width of each of the 26 columns, in column order.
        const int widths[] = { 60,  250, 250, 200, 200, 200, 200, 200, 200, 200, 200, 200, 200,
                               200, 200, 200, 200, 200, 280, 200, 250, 150, 150, 250, 250, 350 };
        for (int c = 0; c < 26; ++c) {
            if (c > 0)
                QCOMPARE(grid->model()->headerData(c, Qt::Horizontal).toString(), FieldHeading(shown[c - 1]));
            QCOMPARE(grid->columnWidth(c), widths[c]);
        }
    }

    void gridShowsTheStoredCards()
    {
        ExportFixture f(ThreeCards());
        TfrmExpVini window(f.context, f.vini);
        window.show();
        Settle(window);
        QCOMPARE(Child<QTableView>(window, "grdRecords")->model()->rowCount(), 3);
        for (int row = 0; row < 3; ++row)
            QCOMPARE(Cell(window, row, 0), QString::number(row + 1));
        QCOMPARE(Cell(window, 0, 2), QStringLiteral("Rossi & Figli"));
        // Column 25 is the note; the grid shows the raw text, markup-looking characters included.
        QCOMPARE(Cell(window, 2, 25), QStringLiteral("</td><td>più di 15°"));
        QCOMPARE(Cell(window, 1, 11), QStringLiteral("Giallo paglierino"));
        for (int c = 0; c < 26; ++c) {
            const Qt::ItemFlags flags = Child<QTableView>(window, "grdRecords")->model()->index(0, c).flags();
            // Columns 0 to 9 are read-only and columns 10 to 25 can be edited; no cell of the
            // first row shows the Astringenza marker.
            QCOMPARE(bool(flags & Qt::ItemIsEditable), c >= 10);
            QVERIFY(Cell(window, 0, c) != QStringLiteral("ASTRINXQ"));
        }
        // Unsaved changes on the card window are not part of the grid.
        CardField(f.vini, Field::Nome)->setText(QStringLiteral("Modificato"));
        // The grid still shows the stored "Barolo", not the unsaved "Modificato".
        QCOMPARE(Cell(window, 0, 1), QStringLiteral("Barolo"));
        QVERIFY(f.context.messages.isEmpty());
    }

    void emptyCatalogueExportsTheHeaders()
    {
        ExportFixture f;
        TfrmExpVini window(f.context, f.vini);
        window.show();
        Settle(window);
        // An empty catalogue reads without any message.
        QCOMPARE(Child<QTableView>(window, "grdRecords")->model()->rowCount(), 0);
        QVERIFY(f.context.messages.isEmpty());

        // Yes to exporting, No to opening the file.
        f.context.confirmations << MsgAnswer::Yes << MsgAnswer::No;
        Child<PictureButton>(window, "cmdEsporta")->click();
        Settle(window);
        const QByteArray file = ReadFileBytes(f.exportFile);
        QVERIFY(file.startsWith("<html xmlns:o="));
        // The file ends with the header row, whose last heading is Note, and the table's closing
        // tags.
        QVERIFY(file.endsWith("Note</td></tr>" + kEnd));
        // One row in all: the header.
        QCOMPARE(file.count("<tr>"), 1);
    }

    void unreadableCatalogueCannotBeExported_data()
    {
        // Two ways for the catalogue to be unreadable: an immutable file, or a FIFO in its place.
        QTest::addColumn<bool>("fifo");
        QTest::newRow("protected") << false;
        QTest::newRow("a FIFO in its place") << true;
    }

    void unreadableCatalogueCannotBeExported()
    {
        QFETCH(bool, fifo);
        ExportFixture f(ThreeCards());
        std::unique_ptr<ImmutableFile> immutable;
        if (fifo) {
            QVERIFY(QFile::remove(f.catalogue));
            // The catalogue's path is taken over by a FIFO; a failed mkfifo reports errno's text.
            QVERIFY2(::mkfifo(QFile::encodeName(f.catalogue).constData(), 0644) == 0, std::strerror(errno));
        } else {
            // Nobody may open it for writing, not even root.
            immutable = std::make_unique<ImmutableFile>(f.catalogue);
            REQUIRE_FAULT(*immutable);
        }
        TfrmExpVini window(f.context, f.vini);
        window.show();
        Settle(window);
        ExpectUnreadableCatalogue(f, window);
    }

    void catalogueHeldByAStoppedCopyCannotBeExported()
    {
        // Another copy froze while it held the catalogue: after the wait every command
        // allows, the grid says so instead of showing nothing as if the catalogue were empty.
        ExportFixture f(ThreeCards());
        // Another process holds the catalogue and has been stopped; start returns an empty reason
        // when that succeeded.
        StoppedCopy other;
        const QString why = other.start(f.catalogue);
        QVERIFY2(why.isEmpty(), qPrintable(why));
        TfrmExpVini window(f.context, f.vini);
        QElapsedTimer waited;
        waited.start();
        window.show();
        // The wait for the lock runs off the interface thread: the window is up, painting,
        // and its export commands wait.
        QTest::qWait(300);
        // After 300 ms the window is shown and busy, with both the export and the exit commands
        // disabled.
        QVERIFY(window.busy());
        QVERIFY(window.isVisible() && !Child<PictureButton>(window, "cmdEsporta")->isEnabled()
                && !Child<PictureButton>(window, "cmdEsci")->isEnabled());
        Settle(window);
        // The read gave up no sooner than the store's lock timeout, less one second of slack.
        QVERIFY(waited.elapsed() >= CatalogueStore::LockTimeout.count() - 1000);
        ExpectUnreadableCatalogue(f, window);
    }

    void annullaWhileTheGridFillsClosesTheWindow()
    {
        // Another copy holds the catalogue: the grid waits for it, the exports wait for the
        // grid, and Annulla closes the window without a word, the catalogue untouched.
        ExportFixture f(ThreeCards());
        QVERIFY(WriteFileBytes(f.exportFile, "previous export"));
        const QByteArray before = ReadFileBytes(f.catalogue);
        // This store keeps the catalogue open for as long as the window tries to read it.
        CatalogueStore holder;
        holder.OpenCatalogue(f.catalogue);
        TfrmExpVini window(f.context, f.vini);
        window.show();
        QVERIFY(window.busy());
        // While the grid fills, an Annulla button is visible and both exports are disabled.
        QVERIFY(Child<QPushButton>(window, "btnAnnulla")->isVisible());
        QVERIFY(!Child<PictureButton>(window, "cmdEsporta")->isEnabled()
                && !Child<PictureButton>(window, "cmdEsportaXlsx")->isEnabled());
        window.cmdEsportaClick(); // a second command cannot start meanwhile
        // Annulla answers at once, though the wait for the lock goes on.
        QTest::mouseClick(Child<QPushButton>(window, "btnAnnulla"), Qt::LeftButton);
        // The window hides within one second and is no longer busy, though the holder still has
        // the catalogue.
        QVERIFY(QTest::qWaitFor([&] { return !window.isVisible(); }, 1000));
        QVERIFY(!window.busy());
        // The catalogue is released only after the window has gone.
        holder.CloseCatalogue();
        QCOMPARE(window.result(), int(QDialog::Rejected));
        QVERIFY(f.context.messages.isEmpty());
        // Rejected with no message, the catalogue's bytes unchanged and the earlier export kept.
        QCOMPARE(ReadFileBytes(f.catalogue), before);
        QCOMPARE(ReadFileBytes(f.exportFile), QByteArray("previous export"));
    }

    void exportWritesTheGridAndOpensIt()
    {
        ExportFixture f(ThreeCards());
        TfrmExpVini window(f.context, f.vini);
        window.show();
        Settle(window);
        // Yes to the export question and Yes to opening the file.
        f.context.confirmations << MsgAnswer::Yes << MsgAnswer::Yes;
        Child<PictureButton>(window, "cmdEsporta")->click();
        Settle(window);

        QCOMPARE(f.context.messages.size(), 2);
        QCOMPARE(f.context.messages[0].text, kAskExport);
        // Both questions default to Yes.
        QCOMPARE(f.context.messages[0].kind, MsgKind::ConfirmationDefaultYes);
        QCOMPARE(f.context.messages[1].text, kAskOpen);
        QCOMPARE(f.context.messages[1].kind, MsgKind::ConfirmationDefaultYes);
        // The file is opened once, its path wrapped in double quotes.
        QCOMPARE(f.context.opened, QStringList { QLatin1Char('"') + f.exportFile + QLatin1Char('"') });
        QVERIFY(f.context.failures.isEmpty());

        const QByteArray file = ReadFileBytes(f.exportFile);
        // The whole export is written on a single line.
        QVERIFY(!file.contains('\r') && !file.contains('\n'));
        // Four rows: the header and the three cards.
        QCOMPARE(file.count("<tr>"), 4);
        // 75 cells with the data tag: 3 cards times 25 columns; the header row uses other markup.
        QCOMPARE(file.count(kCell), 75);
        // "&" is written as "&amp;", and the first card's name and producer are the first two
        // cells of its row.
        QVERIFY(file.contains("<tr>" + kCell + "Barolo</td>" + kCell + "Rossi &amp; Figli</td>"));
        // Markup in a value is escaped, so it shows as text in the spreadsheet.
        QVERIFY(file.contains(kCell + "Cantina &lt;b&gt;Verdi&lt;/b&gt;</td>"));
        // The last note is escaped, written with single-byte characters, and is the last cell
        // before the table ends.
        QVERIFY(file.contains(kCell + "&lt;/td&gt;&lt;td&gt;pi\xF9 di 15\xB0</td></tr>" + kEnd));
        QVERIFY(file.contains(kCell + "</td></tr><tr>" + kCell + "Soave</td>")); // card 1's empty note
        QVERIFY(!file.contains("ASTRINXQ"));
        QVERIFY(window.isVisible()); // the window stays open

        // No to the second question: the file is written, nothing is opened.
        f.context.confirmations << MsgAnswer::Yes << MsgAnswer::No;
        // The file is removed first, so the identical bytes read back below must come from the new
        // export.
        QFile::remove(f.exportFile);
        Child<PictureButton>(window, "cmdEsporta")->click();
        Settle(window);
        QCOMPARE(ReadFileBytes(f.exportFile), file);
        // The open list still has only the first export's entry.
        QCOMPARE(f.context.opened.size(), 1);
    }

    void noKeepsTheOldFile()
    {
        ExportFixture f(ThreeCards());
        WriteFileBytes(f.exportFile, "previous export");
        TfrmExpVini window(f.context, f.vini);
        window.show();
        Settle(window);
        // No to the first question, which is the only message; the earlier file stays and nothing
        // is opened.
        f.context.confirmations << MsgAnswer::No;
        Child<PictureButton>(window, "cmdEsporta")->click();
        Settle(window);
        QCOMPARE(f.context.messages.size(), 1);
        QCOMPARE(ReadFileBytes(f.exportFile), QByteArray("previous export"));
        QVERIFY(f.context.opened.isEmpty());
    }

    void failedExportKeepsTheOldFileAndSaysSo_data()
    {
        // Two ways for the export file to be unwritable: a full disk, or an immutable file.
        QTest::addColumn<bool>("fullDisk");
        QTest::newRow("full disk") << true;
        QTest::newRow("file locked elsewhere") << false;
    }

    void failedExportKeepsTheOldFileAndSaysSo()
    {
        // A small catalogue, whose export would fit in the system's buffers: the failure
        // must still be seen, and the previous export kept byte for byte.
        QFETCH(bool, fullDisk);
        SmallDisk disk(256 * 1024);
        REQUIRE_FAULT(disk);
        // Program folder, catalogue and export all live on the small disk.
        TestContext context(disk.path());
        TfrmVini vini(context);
        const QString catalogue = disk.path() + QStringLiteral("Rossi.vin");
        WriteCatalogue(catalogue, ThreeCards());
        vini.openCatalogue(catalogue, QStringLiteral("Rossi"));
        const QString exportFile = disk.path() + QStringLiteral("Enovarex.xls");
        WriteFileBytes(exportFile, "previous export");
        std::unique_ptr<ImmutableFile> locked;
        if (fullDisk) {
            QVERIFY2(disk.leaveFree(0), qPrintable(disk.why()));
        } else {
            locked = std::make_unique<ImmutableFile>(exportFile);
            REQUIRE_FAULT(*locked);
        }
        TfrmExpVini window(context, vini);
        window.show();
        Settle(window);
        // The catalogue was written before the disk was filled, so all three cards still load.
        QCOMPARE(Child<QTableView>(window, "grdRecords")->model()->rowCount(), 3);
        context.confirmations << MsgAnswer::Yes;
        Child<PictureButton>(window, "cmdEsporta")->click();
        Settle(window);
        QCOMPARE(context.messages.size(), 2);
        // The second message gives the failure with the system's reason, ENOSPC for the full disk
        // or EPERM for the immutable file, as a plain message.
        QCOMPARE(context.messages[1].text, ExportFailed(exportFile, fullDisk ? ENOSPC : EPERM));
        QCOMPARE(context.messages[1].kind, MsgKind::Plain);
        QCOMPARE(ReadFileBytes(exportFile), QByteArray("previous export"));
        // The earlier export keeps its bytes, no temporary file is left and nothing is opened.
        QCOMPARE(LeftoverTemporaryFiles(disk.path()), QStringList());
        QVERIFY(context.opened.isEmpty());
        QVERIFY(context.failures.isEmpty());
    }

    void exportIntoAFolderThatCannotBeWritten()
    {
        ExportFixture f(ThreeCards());
        WriteFileBytes(f.folder.file(QStringLiteral("blocker")), "x");
        // A program folder that is a regular file: the export file cannot be created.
        TestContext context(f.folder.file(QStringLiteral("blocker")) + QLatin1Char('/'));
        TfrmVini vini(context);
        vini.openCatalogue(f.catalogue, QStringLiteral("Rossi"));
        TfrmExpVini window(context, vini);
        window.show();
        Settle(window);
        QCOMPARE(Child<QTableView>(window, "grdRecords")->model()->rowCount(), 3);
        context.confirmations << MsgAnswer::Yes;
        Child<PictureButton>(window, "cmdEsporta")->click();
        Settle(window);
        QCOMPARE(context.messages.size(), 2);
        QCOMPARE(context.messages[1].text,
                 ExportFailed(f.folder.file(QStringLiteral("blocker/Enovarex.xls")), ENOTDIR));
        QVERIFY(context.opened.isEmpty());
    }

    void exportOnADiskThatFillsMidWay()
    {
        // The disk fills up once the export has written its first megabyte: the message says
        // why, the previous export stays byte for byte and no temporary file is left.
        SmallDisk disk(12 * 1024 * 1024);
        REQUIRE_FAULT(disk);
        TestContext context(disk.path());
        TfrmVini vini(context);
        const QString catalogue = disk.path() + QStringLiteral("Rossi.vin");
        QList<WineRecord> cards;
        // A thousand cards with every field full.
        for (int k = 1; k <= 1000; ++k)
            cards << FullCard(k);
        WriteCatalogue(catalogue, cards);
        vini.openCatalogue(catalogue, QStringLiteral("Rossi"));
        TfrmExpVini window(context, vini);
        window.show();
        Settle(window);
        QCOMPARE(Child<QTableView>(window, "grdRecords")->model()->rowCount(), 1000);
        // Yes to the first export and No to opening it; that export is kept as the file that must
        // survive.
        context.confirmations << MsgAnswer::Yes << MsgAnswer::No;
        Child<PictureButton>(window, "cmdEsporta")->click();
        Settle(window);
        const QString exportFile = disk.path() + QStringLiteral("Enovarex.xls");
        const QByteArray previous = ReadFileBytes(exportFile);
        // An export this large is written in several pieces, so the disk can fill between two of
        // them.
        QVERIFY2(previous.size() > 2 * 1024 * 1024, "the export must be written in several pieces");

        // This time the export differs, so a partial or a new file would show.
        QVERIFY(window.model()->setData(window.model()->index(0, 25), QStringLiteral("Nota cambiata"), Qt::EditRole));
        QuickFill filler(disk.path());
        QString notFull = QStringLiteral("not filled");
        // The watch fires once a hidden temporary file for the export exists and has some bytes;
        // it then fills the disk, and filler.fill reports an empty string on success.
        StrikeWhen striker(
            [&disk] {
                const QFileInfoList temporary
                    = QDir(disk.path())
                          .entryInfoList({ QStringLiteral(".Enovarex.xls.*.tmp") }, QDir::Files | QDir::Hidden);
                return !temporary.isEmpty() && temporary.front().size() > 0;
            },
            [&] { notFull = filler.fill(); });
        context.confirmations << MsgAnswer::Yes;
        Child<PictureButton>(window, "cmdEsporta")->click();
        Settle(window);
        // finish tells whether the fill happened before the export ended.
        QVERIFY2(striker.finish(), "the export ended before the disk could fill");
        QVERIFY2(notFull.isEmpty(), qPrintable(notFull));

        // Four messages: the two questions of the first export, then this export's question and
        // its failure.
        QCOMPARE(context.messages.size(), 4);
        QCOMPARE(context.messages[3].text, ExportFailed(exportFile, ENOSPC));
        QCOMPARE(ReadFileBytes(exportFile), previous);
        QCOMPARE(LeftoverTemporaryFiles(disk.path()), QStringList());
        QVERIFY(context.opened.isEmpty());
        QVERIFY(context.failures.isEmpty());
    }

    void editedCellsAreExportedAndNotStored()
    {
        ExportFixture f(ThreeCards());
        {
            TfrmExpVini window(f.context, f.vini);
            window.show();
            Settle(window);
            QTableView* grid = Child<QTableView>(window, "grdRecords");
            // Row 1's colour column, which is editable.
            const QModelIndex colour = grid->model()->index(1, 11);
            grid->setCurrentIndex(colour);
            grid->edit(colour);
            auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(colour));
            QVERIFY(editor);
            editor->selectAll();
            // Typed text with a character outside the single-byte set the export writes.
            editor->insert(QStringLiteral("Rosso ☃ nuovo"));
            QTest::keyClick(editor, Qt::Key_Return);
            // QTRY_COMPARE waits for the committed value to reach the model.
            QTRY_COMPARE(Cell(window, 1, 11), QStringLiteral("Rosso ☃ nuovo"));

            // A read-only column takes no editor.
            const QModelIndex name = grid->model()->index(1, 1);
            grid->setCurrentIndex(name);
            grid->edit(name);
            // Column 1, the name, is read-only, so edit opens no editor there.
            QVERIFY(!grid->indexWidget(name));

            // A cell still being typed into is exported as it shows.
            const QModelIndex note = grid->model()->index(2, 25);
            grid->setCurrentIndex(note);
            grid->edit(note);
            auto* noteEditor = qobject_cast<QLineEdit*>(grid->indexWidget(note));
            QVERIFY(noteEditor);
            // Text left in an open editor, never committed with Return.
            noteEditor->setText(QStringLiteral("nota in corso"));

            f.context.confirmations << MsgAnswer::Yes << MsgAnswer::No;
            Child<PictureButton>(window, "cmdEsporta")->click();
            Settle(window);
            const QByteArray file = ReadFileBytes(f.exportFile);
            // The character the file cannot hold is written as '?'.
            QVERIFY(file.contains(kCell + "Rosso ? nuovo</td>"));
            QVERIFY(!file.contains("Giallo paglierino"));
            // The uncommitted editor text is what the export writes for the last note.
            QVERIFY(file.contains(kCell + "nota in corso</td></tr>" + kEnd));
        }
        CatalogueStore store;
        // The stored catalogue is read directly: card 2, shown on grid row 1, keeps its original
        // colour.
        store.OpenCatalogue(f.catalogue, CatalogueStore::Access::Read);
        QCOMPARE(store.ReadCard(2).text(Field::Colore), QStringLiteral("Giallo paglierino"));
        store.CloseCatalogue();
        // A new export window reads the catalogue again, and its grid shows the stored colour.
        TfrmExpVini reopened(f.context, f.vini);
        reopened.show();
        Settle(reopened);
        QCOMPARE(Cell(reopened, 1, 11), QStringLiteral("Giallo paglierino"));
    }

    void statusBarHints_data()
    {
        // Each row names a header button and the status bar text its hover must show.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("hint");
        QTest::newRow("esporta") << QStringLiteral("cmdEsporta")
                                 << QStringLiteral("Esporta l'archivio in formato Microsoft Excel.");
        QTest::newRow("guida") << QStringLiteral("cmdGuida")
                               << QStringLiteral("Visualizza la pagina della guida sensibile al contesto.");
        QTest::newRow("esci") << QStringLiteral("cmdEsci") << QStringLiteral("Esci da questo ambiente di lavoro.");
        QTest::newRow("esporta xlsx") << QStringLiteral("cmdEsportaXlsx")
                                      << QStringLiteral(
                                             "Esporta l'archivio in formato Microsoft Excel 2007 e successivi "
                                             "(.xlsx).");
    }

    void xlsxExportSitsInFreeSpaceAndWorksLikeTheXls()
    {
        ExportFixture f(ThreeCards());
        TfrmExpVini window(f.context, f.vini);
        window.show();
        Settle(window);
        // In the header, clear of every control the window had before.
        const QRect xlsx = Child<PictureButton>(window, "cmdEsportaXlsx")->geometry();
        // The .xlsx button lies within the header strip and overlaps none of the other header
        // controls.
        QVERIFY(Child<QWidget>(window, "shpIntestazione")->geometry().contains(xlsx));
        for (QWidget* other : { static_cast<QWidget*>(Child<PictureButton>(window, "cmdEsporta")),
                                static_cast<QWidget*>(Child<PictureButton>(window, "cmdGuida")),
                                static_cast<QWidget*>(Child<PictureButton>(window, "cmdEsci")),
                                window.findChild<QWidget*>(QStringLiteral("icoTitolo")),
                                window.findChild<QWidget*>(QStringLiteral("icoMano")) })
            QVERIFY2(!xlsx.intersects(other->geometry()), qPrintable(other->objectName()));
        QCOMPARE(Child<PictureButton>(window, "cmdEsportaXlsx")->accessibleName(),
                 QStringLiteral("Esporta in formato XLSX"));

        // The same two questions as the .xls export, then the file opened by the desktop.
        const QString xlsxFile = f.folder.file(QStringLiteral("Enovarex.xlsx"));
        f.context.confirmations << MsgAnswer::Yes << MsgAnswer::Yes;
        Child<PictureButton>(window, "cmdEsportaXlsx")->click();
        Settle(window);
        QCOMPARE(f.context.messages.size(), 2);
        QCOMPARE(f.context.messages[0].text, kAskExport);
        QCOMPARE(f.context.messages[1].text, kAskOpen);
        // The .xlsx file is opened, quoted, after the same two questions.
        QCOMPARE(f.context.opened, QStringList { QLatin1Char('"') + xlsxFile + QLatin1Char('"') });
        // A .xlsx is a zip archive, so it starts with the zip signature "PK".
        QVERIFY(ReadFileBytes(xlsxFile).startsWith("PK")); // a zip, as every .xlsx
        QVERIFY(!QFile::exists(f.exportFile)); // the .xls is a command of its own

        // No to the first question writes nothing.
        QFile::remove(xlsxFile);
        // No to the first question, so no .xlsx is written.
        f.context.confirmations << MsgAnswer::No;
        Child<PictureButton>(window, "cmdEsportaXlsx")->click();
        Settle(window);
        QVERIFY(!QFile::exists(xlsxFile));
    }

    void xlsxExportOnAFullDiskKeepsTheOldFile()
    {
        // A 256 KiB disk filled before the export, with an earlier .xlsx that must survive.
        SmallDisk disk(256 * 1024);
        REQUIRE_FAULT(disk);
        TestContext context(disk.path());
        TfrmVini vini(context);
        const QString catalogue = disk.path() + QStringLiteral("Rossi.vin");
        WriteCatalogue(catalogue, ThreeCards());
        vini.openCatalogue(catalogue, QStringLiteral("Rossi"));
        const QString xlsxFile = disk.path() + QStringLiteral("Enovarex.xlsx");
        QVERIFY(WriteFileBytes(xlsxFile, "previous export"));
        QVERIFY2(disk.leaveFree(0), qPrintable(disk.why()));
        TfrmExpVini window(context, vini);
        window.show();
        Settle(window);
        context.confirmations << MsgAnswer::Yes;
        Child<PictureButton>(window, "cmdEsportaXlsx")->click();
        Settle(window);
        QCOMPARE(context.messages.size(), 2);
        // The spreadsheet library words the failure itself.
        const QString cause = QDir::toNativeSeparators(xlsxFile) + QStringLiteral(": ");
        // The message begins like the .xls failure, the warning, the break and the path.
        QVERIFY2(context.messages[1].text.startsWith(kExportFailed + QStringLiteral("\n\r\n\r") + cause),
                 qPrintable(context.messages[1].text));
        // More text must follow the path: 4 is the length of "\n\r\n\r", so the library's reason
        // cannot be empty.
        QVERIFY(context.messages[1].text.size() > kExportFailed.size() + 4 + cause.size());
        QCOMPARE(ReadFileBytes(xlsxFile), QByteArray("previous export"));
        QCOMPARE(LeftoverTemporaryFiles(disk.path()), QStringList());
    }

    void statusBarHints()
    {
        QFETCH(QString, button);
        QFETCH(QString, hint);
        ExportFixture f(ThreeCards());
        TfrmExpVini window(f.context, f.vini);
        window.show();
        Settle(window);
        auto* target = window.findChild<PictureButton*>(button);
        QVERIFY(target);
        // A mouse move 3 pixels inside the widget, sent straight to it.
        const auto moveOver = [](QWidget* w) {
            QMouseEvent move(QEvent::MouseMove, QPointF(3, 3), w->mapToGlobal(QPointF(3, 3)), Qt::NoButton,
                             Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(w, &move);
        };
        // An enter event, which shows the button's hint.
        const auto enter = [](QWidget* w) {
            QEnterEvent event(QPointF(3, 3), QPointF(3, 3), w->mapToGlobal(QPointF(3, 3)));
            QCoreApplication::sendEvent(w, &event);
        };
        // Areas whose mouse move must clear the status text, from the window itself down to the
        // title icon.
        const QList<QWidget*> emptyingAreas = { &window,
                                                Child<QWidget>(window, "panContainer"),
                                                Child<QWidget>(window, "shpIntestazione"),
                                                Child<QTableView>(window, "grdRecords")->viewport(),
                                                Child<QWidget>(window, "shpStato"),
                                                Child<QLabel>(window, "panInfo"),
                                                window.findChild<QWidget*>(QStringLiteral("icoTitolo")) };
        // Each area starts from the hint shown, so every one of them is proven to clear it.
        for (QWidget* area : emptyingAreas) {
            enter(target);
            QCOMPARE(Child<QLabel>(window, "panInfo")->text(), hint);
            moveOver(target); // moving on the button keeps its hint
            QCOMPARE(Child<QLabel>(window, "panInfo")->text(), hint);
            moveOver(area);
            QVERIFY2(Child<QLabel>(window, "panInfo")->text().isEmpty(), qPrintable(area->objectName()));
        }
    }

    void guidaOpensTheExportTopicAndEsciCloses()
    {
        ExportFixture f;
        TfrmExpVini window(f.context, f.vini);
        QWidget* helpOwner = nullptr;
        QString helpTitle;
        // The first handler runs on the export window: Guida opens help, the window is still up,
        // then Esci closes it.
        f.context.dialogHandlers.enqueue([](QDialog& d) {
            auto& w = static_cast<TfrmExpVini&>(d);
            Child<PictureButton>(w, "cmdGuida")->click();
            QVERIFY(w.isVisible());
            Child<PictureButton>(w, "cmdEsci")->click();
        });
        // The second handler runs on the help dialog opened by Guida, records its owner and title,
        // and closes it.
        f.context.dialogHandlers.enqueue([&](QDialog& help) {
            helpOwner = help.parentWidget();
            helpTitle = Child<QLabel>(help, "lblTitolo")->text();
            help.reject();
        });
        QCOMPARE(f.context.execDialog(window), int(QDialog::Rejected));
        QVERIFY(!window.isVisible());
        // The dialogs shown, in order: the export window, then the help.
        QCOMPARE(f.context.dialogsShown, (QStringList { QStringLiteral("frmExpVini"), QStringLiteral("frmGuida") }));
        QCOMPARE(helpOwner, &window);
        // The help opened on the export topic, owned by the export window.
        QCOMPARE(helpTitle, HelpTopicContent(HelpTopic::Export).title);
        QVERIFY(f.context.failures.isEmpty());
    }
};

ENOVAREX_TEST_MAIN(TestGuiOutputExport)
#include "tst_gui_output_export.moc"
