// The CSV import window: what it shows, Importa, Annulla, and the messages of files and
// catalogues that fail.
#include "Faults.h"
#include "Fixtures.h"
#include "storage/CatalogueStore.h"
#include "storage/ImportaCsv.h"
#include "support/GuiTest.h"
#include "support/TestContext.h"
#include "support/TestMain.h"

#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <optional>

namespace
{

QByteArray OldCards(int count)
{
    return NamedCards(QStringLiteral("Vecchio %1"), 0, count);
}

const QByteArray kCsv = "Nome vino;ANNATA;Codice;Note\r\n"
                        "Barolo;2015;A1;\"due\r\nrighe\"\r\n"
                        "Vino \xE2\x86\x92 freccia;0012;A2;\r\n"
                        "Chianti;;A3;buono\r\n";

struct Fixture {
    TestFolder folder;
    TestContext context { folder.path() };
    QString csv = folder.file(QStringLiteral("schede.csv"));
    QString catalogue = folder.file(QStringLiteral("Rossi.vin"));

    Fixture()
    {
        QVERIFY(WriteFileBytes(csv, kCsv));
        QVERIFY(WriteFileBytes(catalogue, OldCards(2)));
    }
};

} // namespace

class TestGuiImport : public GuiTest
{
    Q_OBJECT
private Q_SLOTS:
    void showsWhatTheImportWillDo();
    void importaAppendsTheCards();
    void annullaChangesNothing();
    void unreadableFileGivesTheMessage();
    void catalogueThatCannotBeWrittenGivesTheMessage();
    void catalogueRefusedHalfWayGivesItsState();
};

void TestGuiImport::showsWhatTheImportWillDo()
{
    Fixture f;
    TfrmImportaCsv window(f.context, nullptr, f.csv, f.catalogue);
    bool escapeClosed = true;
    f.context.dialogHandlers.enqueue([&](QDialog& dialog) {
        QCOMPARE(window.lblRighe->text(), QStringLiteral("Schede da importare: 3"));
        QCOMPARE(window.lblRiconosciute->text(),
                 QStringLiteral("Colonne riconosciute (3): Nome vino, ANNATA (Annata), Note."));
        QCOMPARE(window.lblIgnorate->text(), QStringLiteral("Colonne ignorate (1): Codice."));
        QVERIFY(window.lblTroncati->text().endsWith(QStringLiteral(": 0")));
        QVERIFY(window.lblSostituiti->text().endsWith(QStringLiteral(": 1")));
        QVERIFY(window.lblACapo->text().endsWith(QStringLiteral(": 1")));
        QVERIFY(window.lblFile->text().contains(QStringLiteral("UTF-8")));
        QVERIFY(window.lblFile->text().contains(QStringLiteral("punto e virgola")));

        QTableWidget* grid = window.grdAnteprima;
        QCOMPARE(grid->rowCount(), 3);
        QCOMPARE(grid->columnCount(), 3);
        QCOMPARE(grid->horizontalHeaderItem(1)->text(), QStringLiteral("Annata"));
        QCOMPARE(grid->item(0, 2)->text(), QStringLiteral("due righe"));
        QCOMPARE(grid->item(1, 0)->text(), QStringLiteral("Vino ? freccia"));
        QCOMPARE(grid->item(1, 1)->text(), QStringLiteral("0012"));

        // Left only through its own buttons.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(&dialog, &escape);
        escapeClosed = !dialog.isVisible();
        window.btnAnnulla->click();
    });
    QCOMPARE(window.run(), 0);
    QVERIFY(!escapeClosed);
    QVERIFY(window.windowTitle().startsWith(QLatin1Char(' ')));
    QVERIFY(!(window.windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint)));
    QCOMPARE(window.minimumSize(), window.maximumSize());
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
    f.context.dialogHandlers.enqueue([&](QDialog&) { window.btnImporta->click(); });
    QCOMPARE(window.run(), 3);
    QCOMPARE(window.result(), int(QDialog::Accepted));
    QCOMPARE(f.context.messages.size(), 1);
    QCOMPARE(f.context.messages[0].kind, MsgKind::Information);
    QCOMPARE(f.context.lastMessage(), TfrmImportaCsv::DoneMessage.arg(3));

    CatalogueStore store;
    store.OpenCatalogue(f.catalogue, CatalogueStore::Access::Read);
    QCOMPARE(store.CardCount(), 5);
    QCOMPARE(store.ReadCard(2).text(Field::Nome), QStringLiteral("Vecchio 1"));
    QCOMPARE(store.ReadCard(3).text(Field::Nome), QStringLiteral("Barolo"));
    QCOMPARE(store.ReadCard(3).text(Field::Note), QStringLiteral("due righe"));
    QCOMPARE(store.ReadCard(4).text(Field::Annata), QStringLiteral("0012"));
    QCOMPARE(store.ReadCard(5).text(Field::Nome), QStringLiteral("Chianti"));
    store.CloseCatalogue();
    QCOMPARE(f.context.failures, QStringList());
}

void TestGuiImport::annullaChangesNothing()
{
    Fixture f;
    TfrmImportaCsv window(f.context, nullptr, f.csv, f.catalogue);
    f.context.dialogHandlers.enqueue([&](QDialog&) { window.btnAnnulla->click(); });
    QCOMPARE(window.run(), 0);
    QCOMPARE(window.result(), int(QDialog::Rejected));
    QVERIFY(f.context.messages.isEmpty());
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
    QVERIFY(WriteFileBytes(binary, QByteArray("\xFF\xD8\xFF\xE0\0\x10JFIF\0", 11)));
    const QString missing = f.folder.file(QStringLiteral("mancante.csv"));
    for (const Case& c : { Case { binary, QStringLiteral("contiene dati binari") },
                           Case { missing, QStringLiteral("No such file or directory") } }) {
        f.context.messages.clear();
        TfrmImportaCsv window(f.context, nullptr, c.path, f.catalogue);
        QCOMPARE(window.run(), 0);
        QVERIFY(f.context.dialogsShown.isEmpty()); // the window itself never opens
        QCOMPARE(f.context.messages.size(), 1);
        QCOMPARE(f.context.messages[0].kind, MsgKind::Warning);
        QVERIFY2(f.context.lastMessage().startsWith(
                     QStringLiteral("Attenzione: impossibile importare le schede dal file \"%1\".").arg(c.path)),
                 qPrintable(f.context.lastMessage()));
        QVERIFY2(f.context.lastMessage().contains(c.why), qPrintable(f.context.lastMessage()));
    }
    QCOMPARE(ReadFileBytes(f.catalogue), OldCards(2));
}

void TestGuiImport::catalogueThatCannotBeWrittenGivesTheMessage()
{
    Fixture f;
    ImmutableFile locked(f.catalogue);
    REQUIRE_FAULT(locked);
    TfrmImportaCsv window(f.context, nullptr, f.csv, f.catalogue);
    f.context.dialogHandlers.enqueue([&](QDialog&) { window.btnImporta->click(); });
    QCOMPARE(window.run(), 0);
    QCOMPARE(f.context.messages.size(), 1);
    QCOMPARE(f.context.messages[0].kind, MsgKind::Error);
    QVERIFY2(f.context.lastMessage().startsWith(
                 QStringLiteral("Attenzione: l'importazione non \u00e8 riuscita e l'archivio non \u00e8 stato "
                                "modificato.")),
             qPrintable(f.context.lastMessage()));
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
    std::optional<ImmutableFile> immutable;
    StrikeWhenGrown striker(f.catalogue, 4 * 1024 * 1024, [&] { immutable.emplace(f.catalogue); });
    TfrmImportaCsv window(f.context, nullptr, f.csv, f.catalogue);
    f.context.dialogHandlers.enqueue([&](QDialog&) { window.btnImporta->click(); });
    QCOMPARE(window.run(), 0);
    QVERIFY2(striker.finish(), "the import ended before the fault could strike");
    REQUIRE_FAULT(*immutable);
    QCOMPARE(f.context.messages.size(), 1);
    QCOMPARE(f.context.messages[0].kind, MsgKind::Error);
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
