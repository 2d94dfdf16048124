// The CSV import window: what it shows, Importa, Annulla, and the messages of files and
// catalogues that fail.
#include "Faults.h"
#include "Fixtures.h"
#include "storage/CatalogueStore.h"
#include "storage/ImportaCsv.h"
#include "support/FindChild.h"
#include "support/GuiTest.h"
#include "support/TestContext.h"
#include "support/TestMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableWidget>
#include <atomic>
#include <chrono>
#include <csignal>
#include <optional>
#include <thread>

namespace
{

// Bytes of a catalogue holding count cards named from the pattern. The tests compare the whole
// catalogue against OldCards(2) to show it was left untouched.
QByteArray OldCards(int count)
{
    return NamedCards(QStringLiteral("Vecchio %1"), 0, count);
}

const QByteArray kCsv = "Nome vino;Produttore;ANNATA;Codice;Note\r\n"
                        "Barolo;Rossi;2015;A1;\"due\r\nrighe\"\r\n"
                        "Vino \xE2\x86\x92 freccia;Bianchi;0012;A2;\r\n"
                        "Chianti;Verdi;;A3;buono\r\n";

struct Fixture {
    TestFolder folder;
    // Members are initialised in declaration order, so folder must come first: context, csv and
    // catalogue all use its path.
    TestContext context { folder.path() };
    QString csv = folder.file(QStringLiteral("schede.csv"));
    QString catalogue = folder.file(QStringLiteral("Rossi.vin"));

    Fixture()
    {
        // Each test starts from this CSV and from a catalogue that already holds two cards. New
        // cards are therefore expected from card 3 on.
        QVERIFY(WriteFileBytes(csv, kCsv));
        QVERIFY(WriteFileBytes(catalogue, OldCards(2)));
    }
};

// The file has been read and the window shows what an import will do.
bool Ready(TfrmImportaCsv& window)
{
    // Waits up to 60 s for busy() to turn false. It gives false on timeout, and the callers wrap
    // it in QVERIFY.
    return QTest::qWaitFor([&window] { return !window.busy(); }, 60'000);
}

// Importa, then the window's end: its message and its closing.
bool Import(TfrmImportaCsv& window)
{
    if (!Ready(window))
        return false;
    Child<QPushButton>(window, "btnImporta")->click();
    // The window hides itself once the import ends and its closing message has been shown. This
    // waits up to 120 s for that.
    return QTest::qWaitFor([&window] { return !window.isVisible(); }, 120'000);
}

} // namespace

class TestGuiImport : public GuiTest
{
    Q_OBJECT
private Q_SLOTS:
    void showsWhatTheImportWillDo();
    void importaAppendsTheCards();
    void choiceOfAColumnChangesThePreviewAndTheCards();
    void annullaChangesNothing();
    void annullaDuringAPreviewWaitingForALockClosesAtOnce();
    void filesAsPeopleHaveThem_data();
    void filesAsPeopleHaveThem();
    void sameFileTwice();
    void annullaWhileImportingLeavesTheCatalogueAsItWas();
    void unreadableFileGivesTheMessage();
    void catalogueThatCannotBeWrittenGivesTheMessage();
    void catalogueRefusedHalfWayGivesItsState();
};

void TestGuiImport::showsWhatTheImportWillDo()
{
    Fixture f;
    TfrmImportaCsv window(f.context, nullptr, f.csv, f.catalogue);
    bool escapeClosed = true;
    // The handler receives the dialog while run() is showing it. A QVERIFY that fails inside the
    // lambda only returns from the lambda.
    f.context.dialogHandlers.enqueue([&](QDialog& dialog) {
        QVERIFY(Ready(window));
        QCOMPARE(Child<QLabel>(window, "lblRighe")->text(), QStringLiteral("Schede da importare: 3"));
        // Every column of the file, with the field its header suggests; Codice fits none and
        // goes to the note, so nothing of the file is lost.
        QCOMPARE(Child<QTableWidget>(window, "grdColonne")->rowCount(), 5);
        QCOMPARE(Child<QTableWidget>(window, "grdColonne")->item(2, 0)->text(), QStringLiteral("ANNATA"));
        QCOMPARE(window.columnChoice(2)->currentText(), QStringLiteral("Annata"));
        QCOMPARE(window.columnChoice(3)->currentText(), TfrmImportaCsv::ToNoteChoice);
        // Each column's choice offers every text field plus two further entries.
        QCOMPARE(window.columnChoice(3)->count(), TextFieldCount + 2);
        QCOMPARE(Child<QTableWidget>(window, "grdColonne")->item(3, 2)->text(), QStringLiteral("A1"));
        QVERIFY(Child<QLabel>(window, "lblEscluse")->text().endsWith(QStringLiteral(": nessuna.")));
        QVERIFY(Child<QLabel>(window, "lblDoppie")->text().endsWith(QStringLiteral(": nessuna.")));
        QVERIFY(Child<QLabel>(window, "lblSuPiuRighe")
                    ->text()
                    .startsWith(QStringLiteral("Valori che occupano pi\u00f9 righe del file "
                                               "(controllare le virgolette): 1 (righe 2-3)")));
        QVERIFY(Child<QLabel>(window, "lblTroncati")->text().endsWith(QStringLiteral(": 0")));
        QVERIFY(Child<QLabel>(window, "lblSostituiti")->text().endsWith(QStringLiteral(": 1")));
        QVERIFY(Child<QLabel>(window, "lblACapo")->text().endsWith(QStringLiteral(": 1")));
        QVERIFY(Child<QLabel>(window, "lblFile")->text().contains(QStringLiteral("UTF-8")));
        QVERIFY(Child<QLabel>(window, "lblFile")->text().contains(QStringLiteral("punto e virgola")));

        QTableWidget* grid = Child<QTableWidget>(window, "grdAnteprima");
        QCOMPARE(grid->rowCount(), 3);
        QCOMPARE(grid->columnCount(), 4);
        QCOMPARE(grid->horizontalHeaderItem(2)->text(), QStringLiteral("Annata"));
        // The line break in the note becomes a space, and the Codice column is added after "; "
        // with its header as label, as lblACapo and the column table promise.
        QCOMPARE(grid->item(0, 3)->text(), QStringLiteral("due righe; Codice: A1"));
        // The non-ASCII character of row 2 is stored as '?', the single replacement that
        // lblSostituiti counts. The vintage 0012 keeps its leading zeros.
        QCOMPARE(grid->item(1, 0)->text(), QStringLiteral("Vino ? freccia"));
        QCOMPARE(grid->item(1, 2)->text(), QStringLiteral("0012"));

        // Left only through its own buttons.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // Escape is sent straight to the dialog and its visibility noted. Annulla then closes the
        // window, so run() returns even if Escape had no effect.
        QCoreApplication::sendEvent(&dialog, &escape);
        escapeClosed = !dialog.isVisible();
        Child<QPushButton>(window, "btnAnnulla")->click();
    });
    // run() gives 0 when cancelled, and the number of imported cards after Importa.
    QCOMPARE(window.run(), 0);
    QVERIFY(!escapeClosed);
    QVERIFY(window.windowTitle().startsWith(QLatin1Char(' ')));
    QVERIFY(!(window.windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint)));
    QCOMPARE(window.minimumSize(), window.maximumSize());
    // Any control the user can reach by keyboard must carry an accessible name. Widgets whose
    // parent is a scroll area, such as the viewport Qt gives each table, are skipped.
    for (QWidget* control : window.findChildren<QWidget*>()) {
        if (control->focusPolicy() != Qt::NoFocus && control->isVisibleTo(&window) && control->parentWidget()
            && !qobject_cast<QAbstractScrollArea*>(control->parentWidget()))
            QVERIFY2(!control->accessibleName().isEmpty(), qPrintable(control->objectName()));
    }
    QCOMPARE(f.context.failures, QStringList());
}

void TestGuiImport::importaAppendsTheCards()
{
    Fixture f;
    TfrmImportaCsv window(f.context, nullptr, f.csv, f.catalogue);
    f.context.dialogHandlers.enqueue([&](QDialog&) { QVERIFY(Import(window)); });
    // Three rows of kCsv are imported, so the result is 3 and the dialog is accepted.
    QCOMPARE(window.run(), 3);
    QCOMPARE(window.result(), int(QDialog::Accepted));
    QCOMPARE(f.context.messages.size(), 1);
    // Only OK: there is nothing to cancel once the cards are in.
    QCOMPARE(f.context.messages[0].kind, MsgKind::Plain);
    QCOMPARE(f.context.lastMessage(), TfrmImportaCsv::DoneMessage.arg(3));

    CatalogueStore store;
    store.OpenCatalogue(f.catalogue, CatalogueStore::Access::Read);
    // Two old cards plus three new make 5. ReadCard counts from 1, so card 2 is the last old one
    // and cards 3 to 5 follow the file's row order.
    QCOMPARE(store.CardCount(), 5);
    QCOMPARE(store.ReadCard(2).text(Field::Nome), QStringLiteral("Vecchio 1"));
    QCOMPARE(store.ReadCard(3).text(Field::Nome), QStringLiteral("Barolo"));
    QCOMPARE(store.ReadCard(3).text(Field::Note), QStringLiteral("due righe; Codice: A1"));
    QCOMPARE(store.ReadCard(4).text(Field::Annata), QStringLiteral("0012"));
    QCOMPARE(store.ReadCard(5).text(Field::Nome), QStringLiteral("Chianti"));
    store.CloseCatalogue();
    QCOMPARE(f.context.failures, QStringList());
}

void TestGuiImport::choiceOfAColumnChangesThePreviewAndTheCards()
{
    Fixture f;
    TfrmImportaCsv window(f.context, nullptr, f.csv, f.catalogue);
    f.context.dialogHandlers.enqueue([&](QDialog&) {
        QVERIFY(Ready(window));
        // Codice is the shelf: into Zona; the note column left out.
        window.columnChoice(3)->setCurrentIndex(int(Field::Zona));
        window.columnChoice(4)->setCurrentText(TfrmImportaCsv::IgnoreChoice);
        QVERIFY(Ready(window));
        QTableWidget* grid = Child<QTableWidget>(window, "grdAnteprima");
        QStringList headings;
        for (int c = 0; c < grid->columnCount(); ++c)
            headings << grid->horizontalHeaderItem(c)->text();
        // Zona comes before Annata even though Codice follows ANNATA in the file, so the preview
        // orders its columns by field, not by file. The ignored Note column is gone.
        QCOMPARE(headings, (QStringList { QStringLiteral("Nome vino"), QStringLiteral("Produttore"),
                                          QStringLiteral("Zona"), QStringLiteral("Annata") }));
        QCOMPARE(grid->item(0, 2)->text(), QStringLiteral("A1"));
        QVERIFY(Import(window));
    });
    QCOMPARE(window.run(), 3);
    // ReadCatalogue gives a list counted from 0, so cards[2] is the first imported row, Barolo,
    // and cards[4] is Chianti.
    const QList<WineRecord> cards = ReadCatalogue(f.catalogue);
    QCOMPARE(cards[2].text(Field::Zona), QStringLiteral("A1"));
    QCOMPARE(cards[2].text(Field::Note), QString());
    QCOMPARE(cards[4].text(Field::Zona), QStringLiteral("A3"));
}

void TestGuiImport::annullaChangesNothing()
{
    Fixture f;
    TfrmImportaCsv window(f.context, nullptr, f.csv, f.catalogue);
    f.context.dialogHandlers.enqueue([&](QDialog&) { Child<QPushButton>(window, "btnAnnulla")->click(); });
    QCOMPARE(window.run(), 0);
    QCOMPARE(window.result(), int(QDialog::Rejected));
    QVERIFY(f.context.messages.isEmpty());
    // Byte equality shows that cancelling before Importa writes nothing at all to the catalogue.
    QCOMPARE(ReadFileBytes(f.catalogue), OldCards(2));
    QCOMPARE(f.context.failures, QStringList());
}

void TestGuiImport::annullaDuringAPreviewWaitingForALockClosesAtOnce()
{
    // Another copy holds the catalogue: the preview waits for it, and Annulla must not.
    Fixture f;
    QProcess holder;
    // The helper process opens the catalogue for writing and keeps it. Its first output, awaited
    // for up to 10 s, is taken as the sign that it holds it.
    holder.start(QCoreApplication::applicationDirPath() + QStringLiteral("/helper_hold"),
                 { f.catalogue, QStringLiteral("write") });
    QVERIFY(holder.waitForReadyRead(10'000));
    // Should the window wait for the preview after all, the other copy lets go after a
    // while, which the test then sees.
    std::atomic<bool> letGo { false };
    const pid_t holderId = pid_t(holder.processId());
    // After 100 pauses of 50 ms, about 5 s, the watchdog kills the holder unless letGo is already
    // set. A window that waits for the preview then still returns and the test can fail.
    std::thread watchdog([&letGo, holderId] {
        for (int i = 0; i < 100 && !letGo; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // exchange lets only one side claim letGo. Either the watchdog kills the holder or the
        // handler records that Annulla returned while the holder still held the catalogue.
        if (!letGo.exchange(true))
            ::kill(holderId, SIGKILL);
    });
    // This runs on every exit, even a QVERIFY return. It stops the watchdog and joins it before
    // killing the holder, so the thread never outlives the locals it uses.
    const auto stop = qScopeGuard([&] {
        letGo = true;
        watchdog.join();
        holder.kill();
        holder.waitForFinished();
    });

    TfrmImportaCsv window(f.context, nullptr, f.csv, f.catalogue);
    bool waited = false;
    bool closedWhileHeld = false;
    f.context.dialogHandlers.enqueue([&](QDialog&) {
        // After 300 ms the preview must still be busy, waiting for the held catalogue.
        QTest::qWait(300);
        waited = window.busy();
        Child<QPushButton>(window, "btnAnnulla")->click();
        // true only if the watchdog has not yet killed the holder, which means Annulla closed the
        // window without waiting for the preview.
        closedWhileHeld = !letGo.exchange(true);
    });
    QCOMPARE(window.run(), 0);
    QVERIFY(waited);
    QVERIFY(closedWhileHeld);
    QVERIFY(!window.isVisible());
    QCOMPARE(window.result(), int(QDialog::Rejected));
    QVERIFY(f.context.messages.isEmpty());
    QCOMPARE(ReadFileBytes(f.catalogue), OldCards(2));
}

void TestGuiImport::filesAsPeopleHaveThem_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("rows"); // what the preview says
    QTest::addColumn<QString>("leftOut"); // the start of the rows-left-out line
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<QString>("firstProducer");
    // Comma-separated with English headers: Wine and Producer must still be recognised as the name
    // and the producer.
    QTest::newRow("cellar program export")
        << QByteArray("Wine,Vintage,Producer,Country,Region,Appellation,Color,Size,Quantity,Location,Price\r\n"
                      "Tignanello,2019,Antinori,Italy,Tuscany,Toscana IGT,Red,750ml,6,Rack A,95.00\r\n"
                      "Sassicaia,2018,Tenuta San Guido,Italy,Tuscany,Bolgheri Sassicaia,Red,1.5L,1,Rack B,420\r\n")
        << QStringLiteral("Schede da importare: 2") << QStringLiteral("Righe senza nome del vino o senza produttore, "
                                                                      "che non verranno importate: nessuna.")
        << 2 << QStringLiteral("Tignanello") << QStringLiteral("Antinori");
    QTest::newRow("hand-typed Italian list")
        << QByteArray("Nome;Anno;Cantina/Produttore;Vitigno;Gradazione\n"
                      "Barolo Cannubi;2016;Borgogno;Nebbiolo;14,5%\n"
                      ";2019;Senza nome;Barbera;13\n"
                      "Lagrein;2021;Muri-Gries;Lagrein;13\n"
                      "Vermentino;2022;;Vermentino;12,5\n")
        << QStringLiteral("Schede da importare: 2")
        << QStringLiteral("Righe senza nome del vino o senza produttore, che non verranno importate: 2 (righe 3, 5).")
        << 2 << QStringLiteral("Barolo Cannubi") << QStringLiteral("Borgogno");
    // The first line names the separator and is not a header. The name bytes are not UTF-8 and
    // must still arrive as the accented text expected below.
    QTest::newRow("Excel sep= file")
        << QByteArray("sep=;\r\nNome vino;Produttore;Annata\r\nN\xE9grette;Ch\xE2teau Bellevue;2018\r\n")
        << QStringLiteral("Schede da importare: 1") << QStringLiteral("Righe senza nome del vino o senza produttore, "
                                                                      "che non verranno importate: nessuna.")
        << 1 << QStringLiteral("N\u00e9grette") << QStringLiteral("Ch\u00e2teau Bellevue");
    // Ten thousand rows, one note per row, apart from the two stray quotes.
    QByteArray stray = "Nome vino;Produttore;Note\n";
    for (int i = 1; i <= 10'000; ++i) {
        // The quote opening row 5,000's note closes only in row 5,003. Rows 5,000 to 5,003 become
        // one record, leaving 10,000 - 3 = 9,997 cards, and the counts use a period as thousands
        // separator.
        const QByteArray note = i == 5000 ? "\"24 pollici" : i == 5003 ? "fine\"" : "nota";
        stray += "Vino " + QByteArray::number(i) + ";Cantina " + QByteArray::number(i) + ";" + note + "\n";
    }
    QTest::newRow("stray quote in row 5,000 of 10,000")
        << stray << QStringLiteral("Schede da importare: 9.997")
        << QStringLiteral("Righe senza nome del vino o senza produttore, che non verranno importate: nessuna.")
        << 9'997 << QStringLiteral("Vino 1") << QStringLiteral("Cantina 1");
}

void TestGuiImport::filesAsPeopleHaveThem()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, rows);
    QFETCH(QString, leftOut);
    QFETCH(int, stored);
    QFETCH(QString, firstName);
    QFETCH(QString, firstProducer);
    Fixture f;
    QVERIFY(WriteFileBytes(f.csv, file));
    TfrmImportaCsv window(f.context, nullptr, f.csv, f.catalogue);
    QString spanning;
    f.context.dialogHandlers.enqueue([&](QDialog&) {
        QVERIFY(Ready(window));
        QCOMPARE(Child<QLabel>(window, "lblRighe")->text(), rows);
        QCOMPARE(Child<QLabel>(window, "lblEscluse")->text(), leftOut);
        spanning = Child<QLabel>(window, "lblSuPiuRighe")->text();
        QVERIFY(Import(window));
    });
    QCOMPARE(window.run(), stored);
    const QList<WineRecord> cards = ReadCatalogue(f.catalogue);
    // The two old cards stay in front and the imported ones follow.
    QCOMPARE(cards.size(), 2 + stored);
    QCOMPARE(cards[2].text(Field::Nome), firstName);
    QCOMPARE(cards[2].text(Field::Produttore), firstProducer);
    if (stored == 9'997) // the stray quote is pointed at before anything is written
        QVERIFY2(spanning.contains(QStringLiteral("righe 5.001-5.004")), qPrintable(spanning));
    QCOMPARE(f.context.failures, QStringList());
}

void TestGuiImport::sameFileTwice()
{
    Fixture f;
    // The window and the handler are made anew each round. The handler takes round and window by
    // reference, which holds because it runs inside that round's run().
    for (int round = 0; round < 2; ++round) {
        TfrmImportaCsv window(f.context, nullptr, f.csv, f.catalogue);
        f.context.dialogHandlers.enqueue([&](QDialog&) {
            QVERIFY(Ready(window));
            if (round == 1) {
                QCOMPARE(Child<QLabel>(window, "lblRighe")->text(), QStringLiteral("Schede da importare: 0"));
                QCOMPARE(Child<QLabel>(window, "lblDoppie")->text(),
                         QStringLiteral("Righe uguali a una scheda gi\u00e0 presente nel "
                                        "catalogo: 3 (righe 2, 4, 5)."));
                QVERIFY(!Child<QPushButton>(window, "btnImporta")->isEnabled());
                // Asked for, they go in all the same.
                Child<QCheckBox>(window, "chkDoppie")->setChecked(false);
                // Unticking chkDoppie makes the window read again, so it must become ready before
                // the count is checked.
                QVERIFY(Ready(window));
                QCOMPARE(Child<QLabel>(window, "lblRighe")->text(), QStringLiteral("Schede da importare: 3"));
            }
            QVERIFY(Import(window));
        });
        QCOMPARE(window.run(), 3);
    }
    // Two old cards plus two imports of three each make 8.
    QCOMPARE(ReadCatalogue(f.catalogue).size(), 2 + 3 + 3);
}

void TestGuiImport::annullaWhileImportingLeavesTheCatalogueAsItWas()
{
    Fixture f;
    QByteArray rows = "Nome vino;Produttore\r\n";
    for (int i = 0; i < 50'000; ++i)
        rows += "Vino " + QByteArray::number(i) + ";Cantina " + QByteArray::number(i) + "\r\n";
    QVERIFY(WriteFileBytes(f.csv, rows));
    TfrmImportaCsv window(f.context, nullptr, f.csv, f.catalogue);
    // The callback should run once the catalogue passes 4 MiB (4,194,304 bytes) while the 50,000
    // cards are written. finish() reports whether that happened before the import ended.
    StrikeWhenGrown striker(f.catalogue, 4 * 1024 * 1024, [&] {
        // The click is queued to the window's event loop, so Annulla is pressed on the GUI thread
        // while the import is running.
        QMetaObject::invokeMethod(
            &window, [&window] { Child<QPushButton>(window, "btnAnnulla")->click(); }, Qt::QueuedConnection);
    });
    f.context.dialogHandlers.enqueue([&](QDialog&) { QVERIFY(Import(window)); });
    QCOMPARE(window.run(), 0);
    QVERIFY2(striker.finish(), "the import ended before Annulla");
    QCOMPARE(window.result(), int(QDialog::Rejected));
    QVERIFY(f.context.messages.isEmpty());
    // Even though megabytes were already written, cancelling must restore the catalogue to the
    // same two cards byte for byte.
    QCOMPARE(ReadFileBytes(f.catalogue), OldCards(2));
    QCOMPARE(f.context.failures, QStringList());
}

void TestGuiImport::unreadableFileGivesTheMessage()
{
    Fixture f;
    struct Case {
        QString path;
        QString why;
    };
    const QString binary = f.folder.file(QStringLiteral("foto.csv"));
    // The size is given because the bytes contain zeros, and without it QByteArray would stop at
    // the first one.
    QVERIFY(WriteFileBytes(binary, QByteArray("\xFF\xD8\xFF\xE0\0\x10JFIF\0", 11)));
    const QString missing = f.folder.file(QStringLiteral("mancante.csv"));
    for (const Case& c : { Case { binary, QStringLiteral("contiene dati binari") },
                           Case { missing, QStringLiteral("No such file or directory") } }) {
        // Cleared so that each case's single message is checked on its own.
        f.context.messages.clear();
        TfrmImportaCsv window(f.context, nullptr, c.path, f.catalogue);
        QCOMPARE(window.run(), 0);
        // A file that cannot be read is reported before the window shows, so no handler is queued
        // and run() returns 0.
        QVERIFY(f.context.dialogsShown.isEmpty()); // the window itself never opens
        QCOMPARE(f.context.messages.size(), 1);
        QCOMPARE(f.context.messages[0].kind, MsgKind::Warning);
        QVERIFY2(f.context.lastMessage().startsWith(
                     QStringLiteral("Attenzione: impossibile importare le schede dal file \"%1\".").arg(c.path)),
                 qPrintable(f.context.lastMessage()));
        // The reason follows the file's name: the window's own text for binary content, the
        // system's error text for a missing file.
        QVERIFY2(f.context.lastMessage().contains(c.why), qPrintable(f.context.lastMessage()));
    }
    QCOMPARE(ReadFileBytes(f.catalogue), OldCards(2));
}

void TestGuiImport::catalogueThatCannotBeWrittenGivesTheMessage()
{
    Fixture f;
    // The catalogue is made immutable before the window opens, so the first write is refused and
    // nothing is changed.
    ImmutableFile locked(f.catalogue);
    REQUIRE_FAULT(locked);
    TfrmImportaCsv window(f.context, nullptr, f.csv, f.catalogue);
    f.context.dialogHandlers.enqueue([&](QDialog&) { QVERIFY(Import(window)); });
    QCOMPARE(window.run(), 0);
    QCOMPARE(f.context.messages.size(), 1);
    QCOMPARE(f.context.messages[0].kind, MsgKind::Error);
    QVERIFY2(f.context.lastMessage().startsWith(
                 QStringLiteral("Attenzione: l'importazione non \u00e8 riuscita e l'archivio non \u00e8 stato "
                                "modificato.")),
             qPrintable(f.context.lastMessage()));
    // The system's text for the refused write is passed on in the message.
    QVERIFY2(f.context.lastMessage().contains(QStringLiteral("Operation not permitted")),
             qPrintable(f.context.lastMessage()));
    QCOMPARE(ReadFileBytes(f.catalogue), OldCards(2));
}

void TestGuiImport::catalogueRefusedHalfWayGivesItsState()
{
    // The file system refuses the catalogue once thousands of cards are in: they cannot be
    // taken off either, so the message may not say that nothing changed.
    Fixture f;
    QByteArray rows = "Nome vino;Produttore\r\n";
    for (int i = 0; i < 50'000; ++i)
        rows += "Vino " + QByteArray::number(i) + ";Cantina " + QByteArray::number(i) + "\r\n";
    QVERIFY(WriteFileBytes(f.csv, rows));
    // An optional, so the file can be made immutable at the moment of the strike and made writable
    // again with reset() before the final check.
    std::optional<ImmutableFile> immutable;
    StrikeWhenGrown striker(f.catalogue, 4 * 1024 * 1024, [&] { immutable.emplace(f.catalogue); });
    TfrmImportaCsv window(f.context, nullptr, f.csv, f.catalogue);
    f.context.dialogHandlers.enqueue([&](QDialog&) { QVERIFY(Import(window)); });
    QCOMPARE(window.run(), 0);
    QVERIFY2(striker.finish(), "the import ended before the fault could strike");
    REQUIRE_FAULT(*immutable);
    QCOMPARE(f.context.messages.size(), 1);
    QCOMPARE(f.context.messages[0].kind, MsgKind::Error);
    // Only the first 60 characters of the message are compared, as its fixed opening.
    QVERIFY2(f.context.lastMessage().startsWith(TfrmImportaCsv::UnrestoredMessage.left(60)),
             qPrintable(f.context.lastMessage()));
    QVERIFY2(f.context.lastMessage().contains(QStringLiteral("Operation not permitted")),
             qPrintable(f.context.lastMessage()));
    // What the message promises: the next command, once it may write, puts the old cards back.
    immutable.reset();
    CatalogueStore store;
    store.OpenCatalogue(f.catalogue, CatalogueStore::Access::Read);
    store.CloseCatalogue();
    QCOMPARE(ReadFileBytes(f.catalogue), OldCards(2));
}

ENOVAREX_TEST_MAIN(TestGuiImport)
#include "tst_gui_import.moc"
