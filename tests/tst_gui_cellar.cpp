/*
 * Drives the cellar windows end to end through their widgets. A Fixture writes a catalogue of
 * three wines, opens it in a card window wired with the card commands, and can fill the cellar
 * book with purchases and drinking windows. Each test either queues a handler on the test context
 * that operates a modal window once it is shown, or builds the overview window directly. It then
 * checks labels, grids, messages and the entries appended to the book. Printing goes to PDF files
 * whose text is searched, and the spreadsheet export is read back through LibreOffice in headless
 * mode and compared cell by cell.
 */
#include "app/CardCommands.h"
#include "cellar/Cantina.h"
#include "cellar/CellarBook.h"
#include "cellar/CellarWorkbook.h"
#include "cellar/RiepilogoCantina.h"
#include "editor/Vini.h"
#include "storage/ApriVini.h"
#include "support/FindChild.h"
#include "support/Fixtures.h"
#include "support/GuiTest.h"
#include "support/TestContext.h"
#include "support/TestMain.h"
#include "ui/Widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTableView>
#include <QTableWidget>

namespace
{

// Every movement the tests append carries this date, so the movement grids and the book
// comparisons don't depend on the clock.
const QDate kDay(2026, 2, 10);

// A catalogue of three wines, and a card window over it, wired as the program wires it.
struct Fixture {
    // Members are built in declaration order. The folder must exist before the context takes its
    // path, and the card window needs the context, so this order has to stay.
    TestFolder folder;
    TestContext context { folder.path() };
    // The cellar book is appended and loaded by this same path, so book and catalogue stay
    // together in the temporary folder.
    QString catalogue = folder.file(QStringLiteral("Enoteca.vin"));
    TfrmVini vini { context };

    Fixture()
    {
        // Three cards in this order give positions 1 Barolo, 2 Soave and 3 Amarone, which the
        // movements and the expected grid rows refer to by number.
        WriteCatalogue(catalogue,
                       { CardWith({ { Field::Nome, QStringLiteral("Barolo Riserva") },
                                    { Field::Produttore, QStringLiteral("Cantina Alta") },
                                    { Field::Annata, QStringLiteral("2015") },
                                    { Field::Colore, QStringLiteral("Rosso") },
                                    { Field::Regione, QStringLiteral("Piemonte") },
                                    { Field::Prezzo, QStringLiteral("65,00") } }),
                         CardWith({ { Field::Nome, QStringLiteral("Soave Classico") },
                                    { Field::Produttore, QStringLiteral("Pieropan") },
                                    { Field::Annata, QStringLiteral("2022") },
                                    { Field::Colore, QStringLiteral("Bianco") },
                                    { Field::Regione, QStringLiteral("Veneto") },
                                    { Field::Prezzo, QStringLiteral("18,00") } }),
                         CardWith({ { Field::Nome, QStringLiteral("Amarone") },
                                    { Field::Produttore, QStringLiteral("Bertani") },
                                    { Field::Annata, QStringLiteral("2012") },
                                    { Field::Colore, QStringLiteral("Rosso") },
                                    { Field::Regione, QStringLiteral("Veneto") },
                                    { Field::Prezzo, QStringLiteral("80,00") } }) });
        // The card buttons clicked in the tests, btnCantina and btnRiepilogoCantina, act through
        // the commands wired here.
        WireCardCommands(vini, context);
        vini.openCatalogue(catalogue, QStringLiteral("Enoteca"));
    }

    // Positions are 1-based, so position 1 reads entry 0 of the catalogue. The card is re-read
    // from disk on each call.
    void show(int position) { vini.ShowCard(ReadCatalogue(catalogue).at(position - 1), position); }

    void add(const CellarEntry& entry)
    {
        // Appends straight to the book without going through any window. A failed append fails the
        // test with the book's own error text.
        const Status added = CellarBook::Append(catalogue, entry);
        QVERIFY2(added.ok(), qPrintable(added.error()));
    }

    // Barolo: 6 at 20,00 in a window past its end; Soave: 12 at 10,00, to drink now until 2026;
    // Amarone: 3 without price, not yet to drink.
    void stock()
    {
        // Prices are in hundredths, so 2000 is 20,00. A price of -1 records a purchase with no
        // price.
        add(CellarEntry::Purchase(1, kDay, 6, QStringLiteral("Scaffale A"), 2000, {}));
        add(CellarEntry::DrinkingWindow(1, kDay, 2018, 2024));
        add(CellarEntry::Purchase(2, kDay, 12, QStringLiteral("Frigo"), 1000, {}));
        add(CellarEntry::DrinkingWindow(2, kDay, 2023, 2026));
        add(CellarEntry::Purchase(3, kDay, 3, QStringLiteral("Scaffale A"), -1, {}));
        add(CellarEntry::DrinkingWindow(3, kDay, 2030, 2045));
    }
};

// Reads one column of a grid top to bottom as text. Every row must have an item in that column.
QStringList Column(const QTableWidget* table, int column)
{
    QStringList texts;
    for (int r = 0; r < table->rowCount(); ++r)
        texts << table->item(r, column)->text();
    return texts;
}

// Reads column 0 of the view's model, so the rows and their order follow whatever sorting and
// filter the view applies.
QStringList Names(const QTableView* view)
{
    QStringList names;
    for (int r = 0; r < view->model()->rowCount(); ++r)
        names << view->model()->index(r, 0).data().toString();
    return names;
}

// Grabs of the windows for a look at them, when asked for with ENOVAREX_SCREEN_FOLDER.
void SaveScreen(QWidget& window, const QString& name)
{
    // Without the variable nothing is grabbed and the test goes on. With it, a failed save fails
    // the test.
    const QString folder = qEnvironmentVariable("ENOVAREX_SCREEN_FOLDER");
    if (!folder.isEmpty())
        QVERIFY(window.grab().save(QDir(folder).filePath(name)));
}

// LibreOffice Calc reads the workbook and gives the sheet back as CSV rows.
QList<QStringList> ReadWithCalc(const QString& xlsx, QString& log)
{
    // The fresh profile folder, passed as UserInstallation, keeps soffice off any existing user
    // profile. Both folders are removed when the function returns.
    QTemporaryDir out, profile;
    QProcess soffice;
    // Merged channels bring errors and normal output back together as one log, which the caller
    // shows on failure.
    soffice.setProcessChannelMode(QProcess::MergedChannels);
    soffice.start(QStringLiteral("soffice"),
                  { QStringLiteral("-env:UserInstallation=file://") + profile.path(), QStringLiteral("--headless"),
                    QStringLiteral("--norestore"), QStringLiteral("--convert-to"),
                    QStringLiteral("csv:Text - txt - csv (StarCalc):59,34,76,1,,0,false,true,false,false"),
                    QStringLiteral("--outdir"), out.path(), xlsx });
    // Waits up to 180 000 ms, three minutes. On timeout the process is killed and waited for, and
    // whatever it wrote is still read as the log.
    if (!soffice.waitForFinished(180'000)) {
        soffice.kill();
        soffice.waitForFinished();
    }
    log = QString::fromLocal8Bit(soffice.readAll());
    QList<QStringList> rows;
    // The conversion writes the sheet under the workbook's base name with a .csv suffix, for
    // example cantina.xlsx gives cantina.csv in the output folder.
    const QByteArray csv = ReadFileBytes(out.filePath(QFileInfo(xlsx).completeBaseName() + QStringLiteral(".csv")));
    for (const QString& line : QString::fromUtf8(csv).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        QStringList cells;
        // Cells are split on semicolons. A cell both starting and ending with a double quote loses
        // that outer pair, and surrounding blanks are trimmed.
        for (QString cell : line.split(QLatin1Char(';'))) {
            if (cell.startsWith(QLatin1Char('"')) && cell.endsWith(QLatin1Char('"')))
                cell = cell.mid(1, cell.size() - 2);
            cells << cell.trimmed();
        }
        rows << cells;
    }
    return rows;
}

} // namespace

// Each slot builds its own Fixture, so the tests share no catalogue, book or context.
class TestCellarWindows : public GuiTest
{
    Q_OBJECT
private Q_SLOTS:
    void addTakeOutAndMove();
    void newCardHasNoCellarYet();
    void overviewTotalsFilterAndDrinkNow();
    void doubleClickOpensTheCard();
    void listWindowOpensTheOverview();
    void printsBothListsToPdf();
    void exportsASheetCalcReads();
};

void TestCellarWindows::addTakeOutAndMove()
{
    Fixture f;
    // The first card has no cellar entries yet, so its bottle count label starts hidden.
    f.show(1);
    QVERIFY(Child<QLabel>(f.vini, "lblBottiglie")->isHidden());
    // Queued before the click on btnCantina: the handler receives the cellar window once it is
    // shown, and every check inside runs while that window is open.
    f.context.dialogHandlers.enqueue([&](QDialog& d) {
        auto& w = static_cast<TfrmCantina&>(d);
        QCOMPARE(Child<QLabel>(w, "lblVino")->text(), QStringLiteral("Barolo Riserva 2015 - Cantina Alta"));
        QCOMPARE(Child<QLabel>(w, "lblBottiglie")->text(), QStringLiteral("0 bottiglie in cantina"));
        Child<QDateEdit>(w, "dtData")->setDate(kDay);
        Child<QSpinBox>(w, "spnQuantita")->setValue(6);
        Child<QComboBox>(w, "cboPosizione")->setEditText(QStringLiteral("Scaffale B, fila 3"));
        Child<QLineEdit>(w, "txtPrezzo")->setText(QStringLiteral("18,50"));
        Child<QLineEdit>(w, "txtNota")->setText(QStringLiteral("Fiera di Alba"));
        // Buys 6 at 18,50, recorded at the location typed into the combo box.
        Child<QPushButton>(w, "btnAcquista")->click();
        QCOMPARE(Child<QLabel>(w, "lblBottiglie")->text(), QStringLiteral("6 bottiglie in cantina"));
        QCOMPARE(Child<QLineEdit>(w, "txtNota")->text(), QString()); // ready for the next movement

        Child<QSpinBox>(w, "spnQuantita")->setValue(2);
        Child<QLineEdit>(w, "txtNota")->setText(QStringLiteral("Cena con i Rossi"));
        // Takes 2 of the 6 out, leaving 4. The note typed just before belongs to this movement.
        Child<QPushButton>(w, "btnPreleva")->click();
        // The locations used are offered as choices.
        QCOMPARE(Child<QComboBox>(w, "cboVerso")->count(), 1);
        QCOMPARE(Child<QComboBox>(w, "cboVerso")->itemText(0), QStringLiteral("Scaffale B, fila 3"));
        Child<QSpinBox>(w, "spnQuantita")->setValue(3);
        Child<QComboBox>(w, "cboVerso")->setEditText(QStringLiteral("Cantinetta"));
        // Moves 3 of the 4 from Scaffale B, fila 3 to Cantinetta, leaving 1 there. The total stays
        // 4.
        Child<QPushButton>(w, "btnSposta")->click();

        // More than there is: refused with the reason, nothing written.
        Child<QSpinBox>(w, "spnQuantita")->setValue(5);
        // The location is still Scaffale B, fila 3, where 1 bottle is left, so taking out 5 is
        // refused. This is the first of the two messages counted after the window closes.
        Child<QPushButton>(w, "btnPreleva")->click();
        QCOMPARE(f.context.lastMessage(),
                 TfrmCantina::NotRecordedMessage
                     + QStringLiteral("In cantina, \"Scaffale B, fila 3\", c'è 1 bottiglia di questo vino: non se ne "
                                      "possono prelevare 5."));
        // A price that is no amount is refused before anything is written.
        Child<QLineEdit>(w, "txtPrezzo")->setText(QStringLiteral("diciotto"));
        // This is the second message. The book still holds only three movements.
        Child<QPushButton>(w, "btnAcquista")->click();
        QCOMPARE(f.context.lastMessage(),
                 QStringLiteral("Attenzione: Il prezzo \"diciotto\" non è un importo valido."));

        Child<QSpinBox>(w, "spnDal")->setValue(2027);
        Child<QSpinBox>(w, "spnAl")->setValue(2035);
        // Saving the drinking window adds the fourth entry to the book.
        Child<QPushButton>(w, "btnSalvaPeriodo")->click();

        QCOMPARE(Child<QLabel>(w, "lblBottiglie")->text(), QStringLiteral("4 bottiglie in cantina"));
        // Each location is listed with its count: 3 in Cantinetta and 1 left at Scaffale B, fila
        // 3.
        QCOMPARE(Column(Child<QTableWidget>(w, "grdPosizioni"), 0),
                 QStringList({ QStringLiteral("Cantinetta"), QStringLiteral("Scaffale B, fila 3") }));
        QCOMPARE(Column(Child<QTableWidget>(w, "grdPosizioni"), 1),
                 QStringList({ QStringLiteral("3"), QStringLiteral("1") }));
        QCOMPARE(
            Column(Child<QTableWidget>(w, "grdMovimenti"), 1),
            QStringList({ QStringLiteral("Acquisto"), QStringLiteral("Prelievo"), QStringLiteral("Spostamento") }));
        // The move shows 3 without a sign because it changes no total. Column 5 carries the
        // running total 6, 4, 4.
        QCOMPARE(Column(Child<QTableWidget>(w, "grdMovimenti"), 2),
                 QStringList({ QStringLiteral("+6"), QStringLiteral("-2"), QStringLiteral("3") }));
        QCOMPARE(Column(Child<QTableWidget>(w, "grdMovimenti"), 4),
                 QStringList({ QStringLiteral("18,50"), QString(), QString() }));
        QCOMPARE(Column(Child<QTableWidget>(w, "grdMovimenti"), 5),
                 QStringList({ QStringLiteral("6"), QStringLiteral("4"), QStringLiteral("4") }));
        QCOMPARE(Column(Child<QTableWidget>(w, "grdMovimenti"), 6),
                 QStringList({ QStringLiteral("Fiera di Alba"), QStringLiteral("Cena con i Rossi"), QString() }));
        SaveScreen(w, QStringLiteral("cantina-scheda.png"));
        Child<QPushButton>(w, "btnChiudi")->click();
    });
    Child<PictureButton>(f.vini, "btnCantina")->click();
    QCOMPARE(f.context.dialogsShown, QStringList({ QStringLiteral("frmCantina") }));
    // The two messages are the refused take-out and the refused price. Neither wrote to the book.
    QCOMPARE(f.context.messages.size(), 2);

    // What the window did is in the book, and the card window shows the count.
    const QList<CellarEntry> book = CellarBook::Load(f.catalogue).value();
    // Four entries, with the purchase first and the drinking window last. The typed price 18,50 is
    // stored as 1850.
    QCOMPARE(book.size(), 4);
    QVERIFY(book[0]
            == CellarEntry::Purchase(1, kDay, 6, QStringLiteral("Scaffale B, fila 3"), 1850,
                                     QStringLiteral("Fiera di Alba")));
    QVERIFY(book[3] == CellarEntry::DrinkingWindow(1, kDay, 2027, 2035));
    // isVisibleTo is needed because the card window itself is never shown in this test, so
    // isVisible would be false.
    QVERIFY(Child<QLabel>(f.vini, "lblBottiglie")->isVisibleTo(&f.vini));
    QCOMPARE(Child<QLabel>(f.vini, "lblBottiglie")->text(), QStringLiteral("4 bottiglie in cantina"));
    // Another card has none; coming back shows the count again.
    f.vini.resize(1000, 700);
    SaveScreen(f.vini, QStringLiteral("cantina-vini.png"));
    // Card 2 has no entries in this book, so the label hides. Going back to card 1 shows the count
    // again.
    f.vini.cmdAvantiClick();
    QVERIFY(Child<QLabel>(f.vini, "lblBottiglie")->isHidden());
    f.vini.cmdIndietroClick();
    QCOMPARE(Child<QLabel>(f.vini, "lblBottiglie")->text(), QStringLiteral("4 bottiglie in cantina"));
    // A new card hides the label too.
    f.vini.cmdNuovoClick();
    QVERIFY(Child<QLabel>(f.vini, "lblBottiglie")->isHidden());
}

void TestCellarWindows::newCardHasNoCellarYet()
{
    Fixture f;
    // A cleared card is not stored in the catalogue, so the cellar window is refused with a
    // message and never shown.
    f.vini.ClearCard();
    Child<PictureButton>(f.vini, "btnCantina")->click();
    QCOMPARE(f.context.lastMessage(), TfrmCantina::StoredCardOnlyMessage);
    QVERIFY(f.context.dialogsShown.isEmpty());
}

void TestCellarWindows::overviewTotalsFilterAndDrinkNow()
{
    Fixture f;
    f.stock();
    // Soave has all 12 taken out, then 4 bought at 15,00. That leaves 4 bottles, and its average
    // price takes in both purchases.
    f.add(CellarEntry::TakeOut(2, kDay, 12, QStringLiteral("Frigo"), {})); // Soave all drunk
    f.add(CellarEntry::Purchase(2, kDay, 4, QStringLiteral("Frigo"), 1500, {}));
    // Fixing today in mid-2026 puts Barolo past its window, Soave inside its window and Amarone
    // before its window.
    f.context.fixedToday = QDate(2026, 6, 1);
    TfrmRiepilogoCantina w(f.context, &f.vini, f.catalogue, QStringLiteral("Enoteca"), {});
    // Confirms the book was read before any grid or total is checked.
    QVERIFY(w.loaded());
    // Before any sort, rows follow catalogue order.
    QCOMPARE(
        Names(Child<QTableView>(w, "grdCantina")),
        QStringList({ QStringLiteral("Barolo Riserva"), QStringLiteral("Soave Classico"), QStringLiteral("Amarone") }));
    // Value at the average purchase price: 6 x 20,00 + 4 x (12 x 10,00 + 4 x 15,00) / 16.
    QCOMPARE(Child<QLabel>(w, "lblTotali")->text(),
             QStringLiteral("Vini: 3    Bottiglie: 13    Valore al prezzo d'acquisto: 165,00 €"));
    // Column 4 lists locations with their counts. Column 5 shows the drinking window as a year
    // range.
    QCOMPARE(Child<QTableView>(w, "grdCantina")->model()->index(0, 4).data().toString(),
             QStringLiteral("Scaffale A (6)"));
    QCOMPARE(Child<QTableView>(w, "grdCantina")->model()->index(1, 5).data().toString(), QStringLiteral("2023-2026"));

    // Sorted by bottles, then by name, by clicking the headings.
    Child<QTableView>(w, "grdCantina")->sortByColumn(3, Qt::DescendingOrder);
    QCOMPARE(
        Names(Child<QTableView>(w, "grdCantina")),
        QStringList({ QStringLiteral("Barolo Riserva"), QStringLiteral("Soave Classico"), QStringLiteral("Amarone") }));
    Child<QTableView>(w, "grdCantina")->sortByColumn(0, Qt::AscendingOrder);
    QCOMPARE(
        Names(Child<QTableView>(w, "grdCantina")),
        QStringList({ QStringLiteral("Amarone"), QStringLiteral("Barolo Riserva"), QStringLiteral("Soave Classico") }));

    // The filter looks at every column, the totals follow it.
    Child<QLineEdit>(w, "txtFiltro")->setText(QStringLiteral("scaffale"));
    // Only Barolo and Amarone are at Scaffale A, giving 6 + 3 = 9 bottles. Only Barolo's 6 x 20,00
    // = 120,00 counts toward the value, since Amarone has no price.
    QCOMPARE(Names(Child<QTableView>(w, "grdCantina")),
             QStringList({ QStringLiteral("Amarone"), QStringLiteral("Barolo Riserva") }));
    QCOMPARE(Child<QLabel>(w, "lblTotali")->text(),
             QStringLiteral("Vini: 2    Bottiglie: 9    Valore al prezzo d'acquisto: 120,00 €"));
    // Clearing the filter first means the drink-now check below tests that box alone.
    Child<QLineEdit>(w, "txtFiltro")->clear();

    // Da bere ora: past the window first, then inside it; not yet ready left out.
    Child<QCheckBox>(w, "chkDaBere")->setChecked(true);
    // Amarone, whose window starts in 2030, is left out. That gives 6 + 4 = 10 bottles, valued at
    // 120,00 + 45,00 = 165,00.
    QCOMPARE(Names(Child<QTableView>(w, "grdCantina")),
             QStringList({ QStringLiteral("Barolo Riserva"), QStringLiteral("Soave Classico") }));
    QCOMPARE(Child<QLabel>(w, "lblTotali")->text(),
             QStringLiteral("Vini: 2    Bottiglie: 10    Valore al prezzo d'acquisto: 165,00 €"));
    w.show();
    SaveScreen(w, QStringLiteral("cantina-riepilogo.png"));
}

void TestCellarWindows::doubleClickOpensTheCard()
{
    Fixture f;
    f.stock();
    f.show(1);
    f.context.dialogHandlers.enqueue([&](QDialog& d) {
        auto& w = static_cast<TfrmRiepilogoCantina&>(d);
        // Sorting by name makes row 0 Amarone, which is card 3 in the catalogue.
        Child<QTableView>(w, "grdCantina")->sortByColumn(0, Qt::AscendingOrder); // Amarone first
        // Lets the view catch up with the sort, so visualRect gives the cell's current place.
        QCoreApplication::processEvents();
        const QRect cell
            = Child<QTableView>(w, "grdCantina")->visualRect(Child<QTableView>(w, "grdCantina")->model()->index(0, 0));
        // A single click selects the cell first. The double click at the same point then opens
        // that card in the card window and closes the overview.
        QTest::mouseClick(Child<QTableView>(w, "grdCantina")->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(Child<QTableView>(w, "grdCantina")->viewport(), Qt::LeftButton, {}, cell.center());
        QVERIFY(!w.isVisible());
    });
    Child<PictureButton>(f.vini, "btnRiepilogoCantina")->click();
    QCOMPARE(f.context.dialogsShown, QStringList({ QStringLiteral("frmRiepilogoCantina") }));
    // The card window jumped to position 3 and shows Amarone's 3 bottles from the stock.
    QCOMPARE(f.vini.position(), 3);
    QCOMPARE(CardField(f.vini, Field::Nome)->text(), QStringLiteral("Amarone"));
    QCOMPARE(Child<QLabel>(f.vini, "lblBottiglie")->text(), QStringLiteral("3 bottiglie in cantina"));
}

void TestCellarWindows::listWindowOpensTheOverview()
{
    Fixture f;
    // Built on its own with the same context. openCellar is replaced so the test records the call
    // instead of opening the overview.
    TfrmApriVini list(f.context);
    list.show();
    QStringList asked;
    list.openCellar = [&](const QString& path, const QString& name) { asked << path << name; };
    // With no row selected, the button gives a message and the callback is not called.
    Child<PictureButton>(list, "btnCantina")->click();
    QCOMPARE(f.context.lastMessage(), TfrmApriVini::SelectForCellarMessage);
    QVERIFY(asked.isEmpty());
    Child<QListWidget>(list, "lstFiles")->setCurrentRow(0);
    Child<PictureButton>(list, "btnCantina")->click();
    // The path comes back with native separators, followed by the catalogue name.
    QCOMPARE(asked, QStringList({ QDir::toNativeSeparators(f.catalogue), QStringLiteral("Enoteca") }));
}

void TestCellarWindows::printsBothListsToPdf()
{
    Fixture f;
    f.stock();
    TfrmRiepilogoCantina w(f.context, &f.vini, f.catalogue, QStringLiteral("Enoteca"), {});
    const QString stock = f.folder.file(QStringLiteral("stock.pdf"));
    // The print goes to this PDF, and the queued true answers its print dialog.
    f.context.printPdfPath = stock;
    f.context.printAnswers << true;
    Child<QPushButton>(w, "btnStampa")->click();
    // Text as a reader copies it: the "ff" of Scaffale may come as one ligature.
    const auto read
        = [](const QString& pdf) { return PdfText(pdf).replace(QChar(0xFB00), QStringLiteral("ff")).simplified(); };
    QString text = read(stock);
    QVERIFY2(text.contains(QStringLiteral("Elenco di cantina - Enoteca")), qPrintable(text));
    // Barolo and Soave are each valued at 120,00 (6 x 20,00 and 12 x 10,00) and Amarone has no
    // value, so the total is 240,00 for 6 + 12 + 3 = 21 bottles.
    for (const QString& expected :
         { QStringLiteral("Barolo Riserva Cantina Alta 2015 6 Scaffale A (6) 2018-2024 120,00"),
           QStringLiteral("Soave Classico Pieropan 2022 12 Frigo (12) 2023-2026 120,00"),
           QStringLiteral("Amarone Bertani 2012 3 Scaffale A (3) 2030-2045"),
           QStringLiteral("Totale: 3 vini, 21 bottiglie, valore 240,00 €"), QStringLiteral("Stampato il 14/12/2026") })
        QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" not in: ") + text));

    const QString list = f.folder.file(QStringLiteral("carta.pdf"));
    f.context.printPdfPath = list;
    f.context.printAnswers << true;
    // Index 1 prints the wine list. Its prices are the catalogue's Prezzo fields, 18,00, 65,00 and
    // 80,00, not cellar purchase prices.
    Child<QComboBox>(w, "cboStampa")->setCurrentIndex(1);
    Child<QPushButton>(w, "btnStampa")->click();
    text = read(list);
    // By colour, then region: the whites first, the Piedmont red before the Veneto one.
    QVERIFY2(
        text.contains(QStringLiteral("Carta dei vini - Enoteca Pagina 1 BIANCO Veneto Soave Classico - Pieropan 2022 "
                                     "18,00 ROSSO Piemonte Barolo Riserva - Cantina Alta 2015 65,00 Veneto "
                                     "Amarone - Bertani 2012 80,00")),
        qPrintable(text));
    // One print dialog per print, and neither print left a message.
    QCOMPARE(f.context.printDialogs, 2);
    QVERIFY(f.context.messages.isEmpty());
}

void TestCellarWindows::exportsASheetCalcReads()
{
    // The test fails, rather than being skipped, when soffice is not on the path.
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty(),
             "LibreOffice Calc (soffice) is needed: tools/install-deps.sh --tests installs it");
    Fixture f;
    f.stock();
    // Moving 2 of Barolo's 6 to a location with angle brackets and an ampersand checks that those
    // characters come back unchanged through the workbook.
    f.add(CellarEntry::Move(1, kDay, 2, QStringLiteral("Scaffale A"), QStringLiteral("Vetrina <1> & co"), {}));
    TfrmRiepilogoCantina w(f.context, &f.vini, f.catalogue, QStringLiteral("Enoteca"), {});
    const QString path = f.folder.file(QStringLiteral("cantina.xlsx"));
    f.context.saveAnswers << path;
    Child<QPushButton>(w, "btnEsporta")->click();
    // The confirmation puts CR LF line breaks between the text and the path.
    QCOMPARE(f.context.lastMessage(), QStringLiteral("La cantina è stata esportata nel file:\r\n\r\n") + path);
    QString log;
    const QList<QStringList> rows = ReadWithCalc(path, log);
    // Expects one header row, three wine rows and a total row. On a mismatch, the soffice log is
    // shown.
    QVERIFY2(rows.size() == 5, qPrintable(log));
    QCOMPARE(rows[0], CellarWorkbook::Headers());
    // Numbers come back without decimals, so Barolo's value of 6 x 20,00 reads 120. Its two
    // locations list the 4 left and the 2 moved.
    QCOMPARE(rows[1],
             QStringList({ QStringLiteral("1"), QStringLiteral("Barolo Riserva"), QStringLiteral("Cantina Alta"),
                           QStringLiteral("2015"), QStringLiteral("Rosso"), QStringLiteral("Piemonte"),
                           QStringLiteral("6"), QStringLiteral("Scaffale A (4), Vetrina <1> & co (2)"),
                           QStringLiteral("2018"), QStringLiteral("2024"), QStringLiteral("120") }));
    // Amarone is row 3, and cells 6 and 7 hold its bottles and its location.
    QCOMPARE(rows[3].mid(6, 2), QStringList({ QStringLiteral("3"), QStringLiteral("Scaffale A (3)") }));
    QCOMPARE(rows[3].value(10), QString()); // bought without a price: no value
    // The total row puts its label in the name column and sums 6 + 12 + 3 = 21 bottles, valued at
    // 120 + 120 = 240.
    QCOMPARE(rows[4].value(1), QStringLiteral("Totale"));
    QCOMPARE(rows[4].value(6), QStringLiteral("21"));
    QCOMPARE(rows[4].value(10), QStringLiteral("240"));
}

ENOVAREX_TEST_MAIN(TestCellarWindows)
#include "tst_gui_cellar.moc"
