/*
 * Drives the wine search dialog over a card window through its widgets: its layout and font sizes,
 * focus and Enter handling, filtered search, cancelling a search, failed searches, the Trova text
 * finder, opening a hit back into the card window, closing, and printing the summary. Each test
 * builds its own Fixture: a temporary folder, a test context that records messages, printer
 * answers and failures, a card window on the catalogue Rossi, and cards written straight to the
 * catalogue file. Because the dialog reads the catalogue off the interface thread, every search or
 * opened hit is followed by a wait until busy() turns false before anything is checked.
 */
#include "Faults.h"
#include "Fixtures.h"
#include "editor/Vini.h"
#include "search/HitLine.h"
#include "search/HitList.h"
#include "search/TrovaVini.h"
#include "storage/CatalogueStore.h"
#include "support/FindChild.h"
#include "support/GuiTest.h"
#include "support/TestContext.h"
#include "support/TestMain.h"

#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

namespace
{

// The exact message expected when Trova is pressed on a result list with no lines.
const QString kNotApplicable = QStringLiteral("Ricerca non applicabile: la lista non contiene nessuna voce.");

// Only name, producer and note vary between cards; supplier, telephone and price are fixed, and
// the price is read back when a hit is opened into the card window.
WineRecord card(const QString& nome, const QString& produttore, const QString& note = {})
{
    return CardWith({ { Field::Nome, nome },
                      { Field::Produttore, produttore },
                      { Field::Fornitore, QStringLiteral("Enoteca Verdi") },
                      { Field::Tel, QStringLiteral("011 123456") },
                      { Field::Prezzo, QStringLiteral("12,50") },
                      { Field::Note, note } });
}

// Reads each hit line by fixed columns: the first 30 characters as the name and the 30 characters
// from column 44 as the producer, both trimmed. A line with "Barolo" padded to 30 and "Rossi" at
// column 44 gives "Barolo/Rossi". Every comparison through this helper therefore depends on hit
// lines keeping those columns.
QStringList names(const QList<QString>& lines)
{
    QStringList out;
    for (const QString& line : lines)
        out.append(line.left(30).trimmed() + QLatin1Char('/') + line.mid(44, 30).trimmed());
    return out;
}

// A photo read back from JPEG is close to, not exactly, the colour written.
bool closeTo(const QImage& image, const QColor& colour)
{
    // The photos saved by these tests are 40 by 30, so any other size, such as a placeholder,
    // fails at once. The centre pixel (20, 15) is then compared, and each channel may differ by at
    // most 23.
    if (image.size() != QSize(40, 30))
        return false;
    const QColor c = image.pixelColor(20, 15);
    return qAbs(c.red() - colour.red()) < 24 && qAbs(c.green() - colour.green()) < 24
        && qAbs(c.blue() - colour.blue()) < 24;
}

// The ten filters in focus order, each with its highlight rectangle and its place.
const struct {
    // The card field the filter searches; it also yields the filter's object name and caption.
    Field field;
    // Object name of the rectangle shown around the filter while it has focus.
    const char* highlight;
    // Top-left corner of the filter edit inside its panel.
    QPoint at;
} kFilters[10] = {
    { Field::Nome, "effCampo01", { 144, 141 } },         { Field::Produttore, "effCampo02", { 488, 141 } },
    { Field::Designazione, "effCampo09", { 144, 211 } }, { Field::Fornitore, "effCampo10", { 488, 211 } },
    { Field::Nazione, "effCampo05", { 144, 281 } },      { Field::Regione, "effCampo06", { 488, 281 } },
    { Field::Zona, "effCampo07", { 144, 351 } },         { Field::Cantina, "effCampo08", { 488, 351 } },
    { Field::Annata, "effCampo03", { 144, 421 } },       { Field::Note, "effCampo04", { 488, 421 } },
};

// The filter at place i in focus order: "txt" and the field table's name, as on the card window.
QLineEdit* FilterAt(const QObject& dialog, int i)
{
    // For the first entry this yields "txt" plus the field table's name for Nome. Tests that use
    // "txtNome", "txtProduttore" or "txtNote" directly depend on the table giving those names.
    const QByteArray name = QByteArrayLiteral("txt") + fieldInfo(kFilters[i].field).name;
    return Child<QLineEdit>(dialog, name.constData());
}

QWidget* HighlightAt(const QObject& dialog, int i)
{
    // Looked up by the fixed name in kFilters, not derived from the field.
    return Child<QWidget>(dialog, kFilters[i].highlight);
}

// A card window over a temporary program folder with the catalogue Rossi open.
struct Fixture {
    // Members are constructed in declaration order, so the folder must exist before the context
    // takes its path, and the context before the card window that uses it.
    TestFolder folder;
    TestContext context { folder.path() };
    TfrmVini vini { context };
    // Only a path: the file does not exist until add() writes cards or a search creates it.
    QString catalogue = folder.file(QStringLiteral("Rossi.vin"));

    // The catalogue path and name are passed with surrounding blanks. Later steps use the plain
    // path and the name "Rossi", for instance when saving photos, so the tests rely on the card
    // window treating the padded values as the plain ones.
    Fixture() { vini.openCatalogue(QStringLiteral("  ") + catalogue + QStringLiteral(" "), QStringLiteral("Rossi ")); }

    // Appends through a separate store, so cards take positions 1, 2, 3… in the order given.
    // Closing the store afterwards matters: an open store blocks the dialog's search, as the
    // Annulla test shows.
    void add(const QList<WineRecord>& cards)
    {
        CatalogueStore store;
        store.OpenCatalogue(catalogue);
        for (const WineRecord& r : cards)
            store.AppendCard(r);
        store.CloseCatalogue();
    }

    // Every call builds a fresh dialog over the same card window. The CardWindow caller mark is
    // what lets a double-clicked hit be delivered; with DialogCaller::Other nothing reaches the
    // card window. Activating the dialog and processing events lets focus and visibility settle
    // before the checks.
    std::unique_ptr<TfrmTrovaVini> open()
    {
        auto dialog = std::make_unique<TfrmTrovaVini>(context, vini);
        dialog->setCaller(DialogCaller::CardWindow);
        dialog->show();
        QApplication::setActiveWindow(dialog.get());
        ProcessEvents();
        return dialog;
    }
};

// The height of the ink a widget draws: how large its text looks. The frames here are
// light, and the sides are left out.
int InkHeight(QWidget& widget)
{
    // For each row, scans for any pixel darker than grey 96, skipping three columns at each side.
    // The first such row is the top, the last the bottom. If dark pixels appear only in rows 5 to
    // 20, the result is 16. With no dark pixel the result is 0.
    const QImage image = widget.grab().toImage();
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 3; x < image.width() - 3; ++x) {
            if (qGray(image.pixel(x, y)) < 96) {
                if (top < 0)
                    top = y;
                bottom = y;
                // One dark pixel settles the row, so the rest of it is skipped.
                break;
            }
        }
    }
    return top < 0 ? 0 : bottom - top + 1;
}

void search(TfrmTrovaVini& dialog)
{
    // A failed wait returns only from this helper, but QtTest still records the failure against
    // the test.
    QTest::mouseClick(Child<QPushButton>(dialog, "btnCerca"), Qt::LeftButton);
    // The catalogue is read off the interface thread.
    QVERIFY2(QTest::qWaitFor([&dialog] { return !dialog.busy(); }, 60'000), "the search did not end");
}

void doubleClickRow(TfrmTrovaVini& dialog, int row)
{
    // The first click selects the row and the double-click opens it, both aimed at the centre of
    // its first-column cell. The wait covers the card being read.
    QListView* list = Child<QListView>(dialog, "lstRecords");
    const QRect item = list->visualRect(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, item.center());
    // The card is read off the interface thread.
    QVERIFY2(QTest::qWaitFor([&dialog] { return !dialog.busy(); }, 60'000), "opening the hit did not end");
}

} // namespace

// Each private slot runs as one test case. A slot ending in _data supplies the rows for the slot
// of the same name.
class TestGuiSearch : public GuiTest
{
    Q_OBJECT
private Q_SLOTS:
    void layout();
    void filtersAreAsLargeAsTheCardWindowsFields();
    void focusAndEnter();
    void searchListsHits_data();
    void searchListsHits();
    void waitingTextAtPress();
    void annullaStopsASearchAndChangesNothing();
    void missingCatalogueIsCreatedEmpty();
    void failingSearch_data();
    void failingSearch();
    void trovaWalksAndWraps();
    void trovaOnEmptyList();
    void openingHitTakesHighestPosition();
    void openingHitWithoutPhotoShowsPlaceholder();
    void openingHitAfterAnotherCopyWrote();
    void openingHitFailuresCloseQuietly();
    void closeEmptiesList();
    void printsSummary();
    void printFailureShowsSystemDescription_data();
    void printFailureShowsSystemDescription();
};

// Starts on the filter panel. panContainer covers exactly the same rectangle but is hidden, so the
// filter and result panels replace each other. With no close button in the title bar, the dialog
// can only be left through its buttons.
void TestGuiSearch::layout()
{
    Fixture f;
    auto dialog = f.open();
    QCOMPARE(dialog->windowTitle(), QStringLiteral(" Trova vini in catalogo"));
    QCOMPARE(dialog->size(), QSize(862, 560));
    QVERIFY(!(dialog->windowFlags() & Qt::WindowCloseButtonHint));
    QCOMPARE(Child<QWidget>(*dialog, "panAvvio")->geometry(), QRect(14, 15, 833, 529));
    QCOMPARE(Child<QWidget>(*dialog, "panContainer")->geometry(), Child<QWidget>(*dialog, "panAvvio")->geometry());
    QVERIFY(Child<QWidget>(*dialog, "panAvvio")->isVisible());
    QVERIFY(!Child<QWidget>(*dialog, "panContainer")->isVisible());

    // Each filter is captioned with the card window's words for its field (the field table's).
    for (int i = 0; i < 10; ++i) {
        QLineEdit* field = FilterAt(*dialog, i);
        // The label must carry exactly this caption and sit 21 pixels above its filter. The
        // highlight reaches 4 pixels past each side of the filter: 320 + 8 = 328 wide and 22 + 8 =
        // 30 high.
        const QString caption = FieldCaption(kFilters[i].field);
        QCOMPARE(field->geometry(), QRect(kFilters[i].at, QSize(320, 22)));
        QCOMPARE(field->font().bold(), true);
        QWidget* highlight = HighlightAt(*dialog, i);
        QCOMPARE(highlight->geometry(), QRect(kFilters[i].at - QPoint(4, 4), QSize(328, 30)));
        bool labelled = false;
        for (auto* label : Child<QWidget>(*dialog, "panAvvio")->findChildren<QLabel*>()) {
            if (label->text() == caption && label->pos() == kFilters[i].at - QPoint(0, 21))
                labelled = true;
        }
        QVERIFY2(labelled, qPrintable(caption));
    }
    // The buttons and labels of the two panels are paired: Annulla with Chiudi, Cerca with Stampa,
    // and the waiting text with the count text. Each pair occupies the same place.
    QCOMPARE(Child<QPushButton>(*dialog, "btnAnnulla")->geometry(), QRect(8, 488, 150, 30));
    QCOMPARE(Child<QPushButton>(*dialog, "btnCerca")->geometry(), QRect(675, 488, 150, 30));
    QCOMPARE(Child<QPushButton>(*dialog, "btnCerca")->text(), QStringLiteral("Cerca"));
    QCOMPARE(Child<QPushButton>(*dialog, "btnAnnulla")->text(), QStringLiteral("Chiudi"));
    QCOMPARE(Child<QLabel>(*dialog, "lblAttendere")->pos(), QPoint(177, 494));
    QCOMPARE(Child<QLineEdit>(*dialog, "txtTrova")->geometry(), QRect(112, 122, 593, 22));
    QCOMPARE(Child<QPushButton>(*dialog, "btnTrova")->geometry(), QRect(710, 117, 105, 30));
    QCOMPARE(Child<QListView>(*dialog, "lstRecords")->geometry(), QRect(16, 176, 801, 273));
    QCOMPARE(Child<QLabel>(*dialog, "lblTrovate")->pos(), QPoint(177, 494));
    QCOMPARE(Child<QPushButton>(*dialog, "btnChiudi")->geometry(), QRect(8, 488, 150, 30));
    QCOMPARE(Child<QPushButton>(*dialog, "btnStampa")->geometry(), QRect(675, 488, 150, 30));
    // Hit lines are laid out by character columns, so the list needs a fixed-pitch font for them
    // to line up.
    QVERIFY(Child<QListView>(*dialog, "lstRecords")->font().fixedPitch());
    QVERIFY(f.context.failures.isEmpty());
}

// The card window's Produttore field sets the reference pixel size. Its filter, the find field and
// the filter's label must match it.
void TestGuiSearch::filtersAreAsLargeAsTheCardWindowsFields()
{
    // Verdana 12 is the same size in every window: the same words look as large in a
    // filter, in its label and in the find field as in the card window's field, and the
    // shorter fields of this window show them whole, accents and descenders included.
    Fixture f;
    auto dialog = f.open();
    CardField(f.vini, Field::Produttore)->clearFocus();
    QLineEdit* produttore = Child<QLineEdit>(*dialog, "txtProduttore");
    QLineEdit* trova = Child<QLineEdit>(*dialog, "txtTrova");
    QVERIFY(!produttore->hasFocus());
    auto* label = Child<QWidget>(*dialog, "panAvvio")->findChild<QLabel*>(QStringLiteral("lblProduttore"));
    QVERIFY(label);
    const int cardPixels = QFontInfo(CardField(f.vini, Field::Produttore)->font()).pixelSize();
    for (QWidget* widget :
         { static_cast<QWidget*>(produttore), static_cast<QWidget*>(trova), static_cast<QWidget*>(label) })
        QCOMPARE(QFontInfo(widget->font()).pixelSize(), cardPixels);

    // Two texts are tried: the caption itself, and a capital with an accent followed by
    // descenders. Their full ink must fit inside the shorter fields.
    for (const QString& words : { QStringLiteral("Produttore:"), QStringLiteral("Ègjpq") }) {
        CardField(f.vini, Field::Produttore)->setText(words);
        produttore->setText(words);
        trova->setText(words);
        const int card = InkHeight(*CardField(f.vini, Field::Produttore));
        // This guards against comparing near-empty grabs, where every widget would report the same
        // small height.
        QVERIFY2(card >= 11, qPrintable(QString::number(card))); // 12 points are 16 pixels of type
        QList<QWidget*> shown { produttore, trova };
        // The label holds fixed text, so it is compared only for a text equal to its caption.
        if (label->text() == words)
            shown << label;
        for (QWidget* widget : std::as_const(shown)) {
            const int ink = InkHeight(*widget);
            QVERIFY2(ink == card,
                     qPrintable(QStringLiteral("%1, \"%2\": %3 pixels high, in the card window %4")
                                    .arg(widget->objectName(), words)
                                    .arg(ink)
                                    .arg(card)));
        }
    }
}

// The Note filter is given text that would find the card. Staying on the filter panel after every
// Enter therefore shows that no search ran.
void TestGuiSearch::focusAndEnter()
{
    Fixture f;
    f.add({ card(QStringLiteral("Barolo"), QStringLiteral("Rossi")) });
    auto dialog = f.open();
    QTRY_VERIFY(Child<QLineEdit>(*dialog, "txtNome")->hasFocus());
    QVERIFY(HighlightAt(*dialog, 0)->isVisible());

    // Enter walks the ten filters in their order and comes back round; it never searches.
    Child<QLineEdit>(*dialog, "txtNote")->setText(QStringLiteral("barolo"));
    for (int i = 0; i < 10; ++i) {
        QLineEdit* from = FilterAt(*dialog, i);
        QLineEdit* to = FilterAt(*dialog, (i + 1) % 10);
        from->setFocus();
        QTRY_VERIFY(from->hasFocus());
        QTest::keyClick(from, Qt::Key_Return);
        QVERIFY2(to->hasFocus(), qPrintable(to->objectName()));
        // Leaving a filter hides its highlight. The wrap from the last filter back to Nome is
        // checked after the loop instead.
        QVERIFY(to == Child<QLineEdit>(*dialog, "txtNome") || !HighlightAt(*dialog, i)->isVisible());
        QVERIFY(HighlightAt(*dialog, (i + 1) % 10)->isVisible());
    }
    QVERIFY(Child<QLineEdit>(*dialog, "txtNome")->hasFocus());
    QVERIFY(!HighlightAt(*dialog, 9)->isVisible());
    QVERIFY(Child<QWidget>(*dialog, "panAvvio")->isVisible());
    QVERIFY(!Child<QLabel>(*dialog, "lblAttendere")->isVisible());
    // No search has run, so no filter counts as required.
    QCOMPARE(dialog->requiredFilters(), 0);

    // Tab goes on from the last filter to the two buttons.
    Child<QLineEdit>(*dialog, "txtNote")->setFocus();
    // Tab order continues past the last filter to Annulla and then Cerca, unlike Enter, which
    // wraps back to Nome.
    QTest::keyClick(Child<QLineEdit>(*dialog, "txtNote"), Qt::Key_Tab);
    QVERIFY(Child<QPushButton>(*dialog, "btnAnnulla")->hasFocus());
    QTest::keyClick(Child<QPushButton>(*dialog, "btnAnnulla"), Qt::Key_Tab);
    QVERIFY(Child<QPushButton>(*dialog, "btnCerca")->hasFocus());
    // Enter on a button does not press it either.
    QTest::keyClick(Child<QPushButton>(*dialog, "btnCerca"), Qt::Key_Return);
    QVERIFY(Child<QWidget>(*dialog, "panAvvio")->isVisible());
    QVERIFY(dialog->isVisible());

    // On the result panel Enter in the find field moves to Trova without finding.
    search(*dialog);
    QTRY_VERIFY(Child<QLineEdit>(*dialog, "txtTrova")->hasFocus());
    Child<QLineEdit>(*dialog, "txtTrova")->setText(QStringLiteral("barolo"));
    QTest::keyClick(Child<QLineEdit>(*dialog, "txtTrova"), Qt::Key_Return);
    QVERIFY(Child<QPushButton>(*dialog, "btnTrova")->hasFocus());
    // An unchanged selection and an empty stored find text show that Enter only moved focus and
    // never ran Trova.
    QCOMPARE(dialog->selectedRow(), -1);
    QVERIFY(dialog->lastFindText().isEmpty());
    QVERIFY(f.context.messages.isEmpty());
}

// The "required" column counts the filters a card must match, which leaves out empty or blank-only
// filters.
void TestGuiSearch::searchListsHits_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("produttore");
    QTest::addColumn<int>("required"); // filters a card must match
    QTest::addColumn<QStringList>("expected");

    // Order ignores case at first: "amarone" comes before "barolo", which comes before "Barolo
    // Riserva". Equal names are ordered by producer, so Bianchi comes before Cantina Rossi.
    QTest::newRow("no filter lists all, sorted") << ""
                                                 << "" << 0
                                                 << QStringList { QStringLiteral("amarone/Rossi"),
                                                                  QStringLiteral("barolo/ROSSI & Figli"),
                                                                  QStringLiteral("Barolo Riserva/Bianchi"),
                                                                  QStringLiteral("Barolo Riserva/Cantina Rossi"),
                                                                  QStringLiteral("Grosso Rosso/Verdi"),
                                                                  QStringLiteral("Rosso di Montalcino/Rossi"),
                                                                  QStringLiteral("Zibibbo/Neri") };
    // Both filters match regardless of case and anywhere in the field: "rossi" matches "Cantina
    // Rossi" and "ROSSI & Figli", while producer Bianchi is left out.
    QTest::newRow("name and producer") << "BAROLO"
                                       << "rossi" << 2
                                       << QStringList { QStringLiteral("barolo/ROSSI & Figli"),
                                                        QStringLiteral("Barolo Riserva/Cantina Rossi") };
    // "rosso" is found inside "Grosso Rosso" as well as at the start of "Rosso di Montalcino".
    QTest::newRow("part of a word") << "rosso"
                                    << "" << 1
                                    << QStringList { QStringLiteral("Grosso Rosso/Verdi"),
                                                     QStringLiteral("Rosso di Montalcino/Rossi") };
    // A filter of only blanks is not counted, so 1 is required. "Barolo " keeps its trailing
    // blank: it matches "Barolo Riserva" but not the bare "barolo".
    QTest::newRow("trailing blank") << "Barolo "
                                    << "  " << 1
                                    << QStringList { QStringLiteral("Barolo Riserva/Bianchi"),
                                                     QStringLiteral("Barolo Riserva/Cantina Rossi") };
}

void TestGuiSearch::searchListsHits()
{
    QFETCH(QString, nome);
    QFETCH(QString, produttore);
    QFETCH(int, required);
    QFETCH(QStringList, expected);

    Fixture f;
    // Cards are stored out of order and with mixed case, so the listed order can only come from
    // sorting.
    f.add({ card(QStringLiteral("Barolo Riserva"), QStringLiteral("Cantina Rossi")),
            card(QStringLiteral("Zibibbo"), QStringLiteral("Neri")),
            card(QStringLiteral("barolo"), QStringLiteral("ROSSI & Figli")),
            card(QStringLiteral("Barolo Riserva"), QStringLiteral("Bianchi")),
            card(QStringLiteral("Grosso Rosso"), QStringLiteral("Verdi")),
            card(QStringLiteral("Rosso di Montalcino"), QStringLiteral("Rossi")),
            card(QStringLiteral("amarone"), QStringLiteral("Rossi")) });
    auto dialog = f.open();
    Child<QLineEdit>(*dialog, "txtNome")->setText(nome);
    Child<QLineEdit>(*dialog, "txtProduttore")->setText(produttore);
    search(*dialog);

    QCOMPARE(names(dialog->hitLines()), expected);
    QCOMPARE(Child<QListView>(*dialog, "lstRecords")->model()->rowCount(), expected.size());
    // The list view shows the dialog's hit lines unchanged.
    QCOMPARE(Child<QListView>(*dialog, "lstRecords")->model()->index(0, 0).data().toString(),
             dialog->hitLines().first());
    QCOMPARE(dialog->requiredFilters(), required);
    QCOMPARE(Child<QLabel>(*dialog, "lblTrovate")->text(),
             QStringLiteral("Il presente riepilogo contiene %1 schede.").arg(expected.size()));
    QVERIFY(Child<QWidget>(*dialog, "panContainer")->isVisible());
    QVERIFY(!Child<QWidget>(*dialog, "panAvvio")->isVisible());
    QVERIFY(!Child<QLabel>(*dialog, "lblAttendere")->isVisibleTo(dialog.get()));
    QTRY_VERIFY(Child<QLineEdit>(*dialog, "txtTrova")->hasFocus());
    QVERIFY(Child<QLineEdit>(*dialog, "txtTrova")->text().isEmpty());
    // The horizontal bar stays on, and each item is 1600 pixels wide in its size hint.
    QCOMPARE(Child<QListView>(*dialog, "lstRecords")->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // Items are wider than the list, so the end of a long line can be scrolled into view.
    QCOMPARE(Child<QListView>(*dialog, "lstRecords")->model()->index(0, 0).data(Qt::SizeHintRole).toSize().width(),
             1600);
    QVERIFY(f.context.messages.isEmpty());
}

// The dialog's own comment gives the scenario. The text filter Barolo selects exactly one of the
// two cards once the search is allowed to run.
void TestGuiSearch::annullaStopsASearchAndChangesNothing()
{
    // Another copy holds the catalogue: the search waits for it off the interface thread, with
    // Cerca disabled and Chiudi turned into Annulla. Stopped, it leaves the window as it was.
    // A frozen copy's lock would keep the search waiting; Annulla does not wait for it.
    Fixture f;
    f.add({ card(QStringLiteral("Barolo"), QStringLiteral("Rossi")),
            card(QStringLiteral("Soave"), QStringLiteral("Verdi")) });
    const QByteArray before = ReadFileBytes(f.catalogue);
    auto dialog = f.open();
    Child<QLineEdit>(*dialog, "txtNome")->setText(QStringLiteral("Barolo"));
    {
        // While this store holds the catalogue open, the dialog's search cannot read it and stays
        // busy.
        CatalogueStore holder;
        holder.OpenCatalogue(f.catalogue);
        QTest::mouseClick(Child<QPushButton>(*dialog, "btnCerca"), Qt::LeftButton);
        QVERIFY(dialog->busy());
        QVERIFY(!Child<QPushButton>(*dialog, "btnCerca")->isEnabled());
        QCOMPARE(Child<QPushButton>(*dialog, "btnAnnulla")->text(), QStringLiteral("Annulla"));
        // A second search cannot start while this one runs.
        QTest::mouseClick(Child<QPushButton>(*dialog, "btnCerca"), Qt::LeftButton);
        // Annulla answers at once, though the wait for the lock goes on.
        QTest::mouseClick(Child<QPushButton>(*dialog, "btnAnnulla"), Qt::LeftButton);
        // Busy must clear within one second, although the holder still has the file open.
        QVERIFY(QTest::qWaitFor([&] { return !dialog->busy(); }, 1000));
        QVERIFY(dialog->isVisible());
        // Closing the holder only after cancelling checks that the abandoned wait has no effect on
        // the window once the file frees.
        holder.CloseCatalogue();
    }
    QVERIFY(dialog->isVisible());
    QVERIFY(Child<QWidget>(*dialog, "panAvvio")->isVisible());
    QVERIFY(!Child<QWidget>(*dialog, "panContainer")->isVisible());
    QVERIFY(!Child<QLabel>(*dialog, "lblAttendere")->isVisible());
    QCOMPARE(dialog->hits().size(), qsizetype(0));
    QCOMPARE(Child<QLineEdit>(*dialog, "txtNome")->text(), QStringLiteral("Barolo"));
    QCOMPARE(Child<QPushButton>(*dialog, "btnAnnulla")->text(), QStringLiteral("Chiudi"));
    QVERIFY(Child<QPushButton>(*dialog, "btnCerca")->isEnabled());
    QVERIFY(f.context.messages.isEmpty());
    // Identical bytes show that the cancelled search wrote nothing to the catalogue.
    QCOMPARE(ReadFileBytes(f.catalogue), before);

    // Searched again, it finds what it should.
    search(*dialog);
    // A fresh search after the cancelled one works normally and finds the single Barolo card.
    QCOMPARE(dialog->hits().size(), qsizetype(1));
}

void TestGuiSearch::waitingTextAtPress()
{
    Fixture f;
    f.add({ card(QStringLiteral("Barolo"), QStringLiteral("Rossi")) });
    auto dialog = f.open();
    QVERIFY(!Child<QLabel>(*dialog, "lblAttendere")->isVisible());
    // Pressing without releasing shows the waiting text while the filter panel stays up.
    QTest::mousePress(Child<QPushButton>(*dialog, "btnCerca"), Qt::LeftButton);
    QVERIFY(Child<QLabel>(*dialog, "lblAttendere")->isVisible());
    QCOMPARE(Child<QLabel>(*dialog, "lblAttendere")->text(), QStringLiteral("Ricerca schede in corso. Attendere..."));
    QVERIFY(Child<QWidget>(*dialog, "panAvvio")->isVisible()); // the search itself waits for the click
    // While the list is filled the wait cursor is up; it is gone once the list is shown.
    QList<Qt::CursorShape> cursorsWhileFilling;
    // Records the override cursor at every reset of the list model, which is when the list is
    // filled.
    connect(Child<QListView>(*dialog, "lstRecords")->model(), &QAbstractItemModel::modelReset, dialog.get(), [&] {
        const QCursor* cursor = QGuiApplication::overrideCursor();
        cursorsWhileFilling.append(cursor ? cursor->shape() : Qt::ArrowCursor);
    });
    QTest::mouseRelease(Child<QPushButton>(*dialog, "btnCerca"), Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&dialog] { return !dialog->busy(); }, 60'000));
    QVERIFY(Child<QWidget>(*dialog, "panContainer")->isVisible());
    QCOMPARE(dialog->hitLines().size(), 1);
    QVERIFY(!cursorsWhileFilling.isEmpty());
    for (const Qt::CursorShape shape : cursorsWhileFilling)
        QCOMPARE(shape, Qt::WaitCursor);
    // After the search no override cursor may remain.
    QVERIFY(!QGuiApplication::overrideCursor());
}

// Searching a catalogue file that does not exist creates it with zero bytes, gives zero hits and
// shows no message.
void TestGuiSearch::missingCatalogueIsCreatedEmpty()
{
    Fixture f;
    QVERIFY(!QFile::exists(f.catalogue));
    auto dialog = f.open();
    search(*dialog);
    QVERIFY(QFile::exists(f.catalogue));
    QCOMPARE(QFileInfo(f.catalogue).size(), 0);
    QVERIFY(dialog->hitLines().isEmpty());
    QCOMPARE(Child<QLabel>(*dialog, "lblTrovate")->text(), QStringLiteral("Il presente riepilogo contiene 0 schede."));
    QVERIFY(f.context.messages.isEmpty());
}

// Two ways to make the read fail: a file set read-only, or a card window pointed at a folder named
// like a catalogue.
void TestGuiSearch::failingSearch_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("read-only catalogue") << true;
    QTest::newRow("catalogue path is a folder") << false;
}

void TestGuiSearch::failingSearch()
{
    QFETCH(bool, readOnly);
    Fixture f;
    f.add({ card(QStringLiteral("Barolo"), QStringLiteral("Rossi")) });
    std::unique_ptr<ImmutableFile> protectedFile;
    if (readOnly) {
        protectedFile = std::make_unique<ImmutableFile>(f.catalogue);
        // REQUIRE_FAULT is applied to the protection before the test goes on.
        REQUIRE_FAULT(*protectedFile);
    } else {
        QVERIFY(QDir().mkdir(f.folder.file(QStringLiteral("Cartella.vin"))));
        f.vini.openCatalogue(f.folder.file(QStringLiteral("Cartella.vin")), QStringLiteral("Cartella"));
    }
    auto dialog = f.open();
    Child<QLineEdit>(*dialog, "txtNome")->setText(QStringLiteral("barolo"));
    bool waitCursorAtMessage = false;
    // Records whether a wait cursor is still up when the message arrives. It must already be gone.
    f.context.onMessage = [&](const TestContext::Message&) { waitCursorAtMessage = QGuiApplication::overrideCursor(); };
    search(*dialog);

    QCOMPARE(f.context.messages.size(), 1);
    QVERIFY(!waitCursorAtMessage);
    // Either failure yields the single plain AccessErrorMessage.
    QCOMPARE(f.context.messages[0].text, AccessErrorMessage);
    QCOMPARE(f.context.messages[0].kind, MsgKind::Plain);
    // The filters stay, to be corrected, with the waiting text still shown.
    QVERIFY(Child<QWidget>(*dialog, "panAvvio")->isVisible());
    QVERIFY(!Child<QWidget>(*dialog, "panContainer")->isVisible());
    QVERIFY(Child<QLabel>(*dialog, "lblAttendere")->isVisible());
    QCOMPARE(Child<QLineEdit>(*dialog, "txtNome")->text(), QStringLiteral("barolo"));
    QVERIFY(dialog->isVisible());

    // Once the catalogue can be read, the same window searches again.
    protectedFile.reset();
    f.vini.openCatalogue(f.catalogue, QStringLiteral("Rossi"));
    search(*dialog);
    QVERIFY(Child<QWidget>(*dialog, "panContainer")->isVisible());
    QCOMPARE(dialog->hitLines().size(), 1);
}

void TestGuiSearch::trovaWalksAndWraps()
{
    Fixture f;
    QList<WineRecord> cards;
    // Cards are appended from Vino 10 down to Vino 01, and the zero-padded names sort Vino 01 to
    // row 0. Cantina Rossi owns Vino 03 and Vino 07 (rows 2 and 6), and Bianchi owns Vino 01 and
    // Vino 09 (rows 0 and 8).
    for (int i = 10; i >= 1; --i) { // stored in reverse, listed by name
        const QString producer = (i == 3 || i == 7) ? QStringLiteral("Cantina Rossi")
            : (i == 1 || i == 9)                    ? QStringLiteral("Bianchi")
                                                    : QStringLiteral("Verdi");
        cards.append(card(QStringLiteral("Vino %1").arg(i, 2, 10, QLatin1Char('0')), producer));
    }
    f.add(cards);
    auto dialog = f.open();
    search(*dialog);
    QCOMPARE(dialog->hitLines().size(), 10);
    QVERIFY(dialog->hitLines()[2].startsWith(QStringLiteral("Vino 03")));

    Child<QLineEdit>(*dialog, "txtTrova")->setText(QStringLiteral("ROSS"));
    // Each press moves to the next line containing the text, ignoring case. After row 6 it wraps
    // back to row 2. The text is stored in lower case as "ross".
    const QList<int> expected = { 2, 6, 2 };
    for (int row : expected) {
        QTest::mouseClick(Child<QPushButton>(*dialog, "btnTrova"), Qt::LeftButton);
        QCOMPARE(dialog->selectedRow(), row);
        QCOMPARE(dialog->lastFindText(), QStringLiteral("ross"));
    }
    // A changed text starts again from the top.
    Child<QLineEdit>(*dialog, "txtTrova")->setText(QStringLiteral("bianchi"));
    // A new text starts from the top: "bianchi" first selects row 0, then row 8.
    QTest::mouseClick(Child<QPushButton>(*dialog, "btnTrova"), Qt::LeftButton);
    QCOMPARE(dialog->selectedRow(), 0);
    QTest::mouseClick(Child<QPushButton>(*dialog, "btnTrova"), Qt::LeftButton);
    QCOMPARE(dialog->selectedRow(), 8);
    // No line holds it: the selection stays.
    Child<QLineEdit>(*dialog, "txtTrova")->setText(QStringLiteral("gialli"));
    // When no line matches, the selection stays at row 8 and no message is shown, yet the new text
    // is still stored.
    QTest::mouseClick(Child<QPushButton>(*dialog, "btnTrova"), Qt::LeftButton);
    QCOMPARE(dialog->selectedRow(), 8);
    QCOMPARE(dialog->lastFindText(), QStringLiteral("gialli"));
    QVERIFY(f.context.messages.isEmpty());
}

// Trova on an empty result list shows one plain message and does not store the find text, while
// the result panel stays up.
void TestGuiSearch::trovaOnEmptyList()
{
    Fixture f;
    f.add({ card(QStringLiteral("Barolo"), QStringLiteral("Rossi")) });
    auto dialog = f.open();
    Child<QLineEdit>(*dialog, "txtNome")->setText(QStringLiteral("amarone"));
    search(*dialog);
    QVERIFY(dialog->hitLines().isEmpty());
    Child<QLineEdit>(*dialog, "txtTrova")->setText(QStringLiteral("ross"));
    QTest::mouseClick(Child<QPushButton>(*dialog, "btnTrova"), Qt::LeftButton);
    QCOMPARE(f.context.messages.size(), 1);
    QCOMPARE(f.context.messages[0].text, kNotApplicable);
    QCOMPARE(f.context.messages[0].kind, MsgKind::Plain);
    QVERIFY(dialog->lastFindText().isEmpty());
    QVERIFY(Child<QWidget>(*dialog, "panContainer")->isVisible());
}

void TestGuiSearch::openingHitTakesHighestPosition()
{
    Fixture f;
    // Cards 2 and 4 have the same name and producer and differ only in the note, which is not part
    // of the hit line. Card 5 differs only by case.
    f.add({ card(QStringLiteral("Amarone"), QStringLiteral("Bianchi"), QStringLiteral("primo")),
            card(QStringLiteral("Barolo"), QStringLiteral("Rossi"), QStringLiteral("secondo")),
            card(QStringLiteral("Chianti"), QStringLiteral("Verdi"), QStringLiteral("terzo")),
            card(QStringLiteral("Barolo"), QStringLiteral("Rossi"), QStringLiteral("quarto")),
            card(QStringLiteral("BAROLO"), QStringLiteral("Rossi"), QStringLiteral("quinto")) });
    const QColor second(200, 30, 30), fourth(30, 30, 200);
    // Photos are saved for positions 2 and 4 in different colours, so the loaded photo shows which
    // card was opened.
    QVERIFY(CatalogueStore::SavePhoto(Solid(QSize(40, 30), second), f.folder.path(), QStringLiteral("Rossi"), 2));
    QVERIFY(CatalogueStore::SavePhoto(Solid(QSize(40, 30), fourth), f.folder.path(), QStringLiteral("Rossi"), 4));
    // Starting at position 1 ensures the final position comes from the opened hit.
    f.vini.setPosition(1);

    auto dialog = f.open();
    search(*dialog);
    // The two equal lines sit side by side; the capitalised name is a line of its own.
    QCOMPARE(
        names(dialog->hitLines()),
        QStringList({ QStringLiteral("Amarone/Bianchi"), QStringLiteral("Barolo/Rossi"), QStringLiteral("Barolo/Rossi"),
                      QStringLiteral("BAROLO/Rossi"), QStringLiteral("Chianti/Verdi") }));
    // Identical lines at rows 1 and 2 stand for cards 2 and 4. Double-clicking row 1 opens card 4,
    // the higher position, with its note, price and blue photo.
    QCOMPARE(dialog->hitLines()[1], dialog->hitLines()[2]);

    QSignalSpy finished(dialog.get(), &QDialog::finished);
    doubleClickRow(*dialog, 1);
    // Opening a hit ends the dialog exactly once and empties its list.
    QCOMPARE(finished.size(), 1);
    QVERIFY(!dialog->isVisible());
    QCOMPARE(CardField(f.vini, Field::Nome)->text(), QStringLiteral("Barolo"));
    QCOMPARE(CardField(f.vini, Field::Note)->text(), QStringLiteral("quarto"));
    QCOMPARE(CardField(f.vini, Field::Prezzo)->text(), QStringLiteral("12,50"));
    QCOMPARE(f.vini.position(), 4);
    QVERIFY(closeTo(f.vini.photo(), fourth));
    QVERIFY(dialog->hitLines().isEmpty()); // emptied on closing
    QVERIFY(f.context.messages.isEmpty());
}

// After the search, hit 0 points at card 1. Another store then overwrites card 1 with Chianti and
// appends a Barolo/Rossi card at position 3 with a different note.
void TestGuiSearch::openingHitAfterAnotherCopyWrote()
{
    // Another copy changed the catalogue after the search: the hit's card now holds another
    // wine, and the hit's wine moved to the end. The hit still opens its wine.
    Fixture f;
    f.add({ card(QStringLiteral("Barolo"), QStringLiteral("Rossi"), QStringLiteral("prima")),
            card(QStringLiteral("Soave"), QStringLiteral("Verdi")) });
    auto dialog = f.open();
    search(*dialog);
    QCOMPARE(dialog->hits().cardToOpen(0), 1);
    {
        CatalogueStore other;
        other.OpenCatalogue(f.catalogue);
        other.WriteCard(1, card(QStringLiteral("Chianti"), QStringLiteral("Bianchi")));
        other.AppendCard(card(QStringLiteral("Barolo"), QStringLiteral("Rossi"), QStringLiteral("spostata")));
        other.CloseCatalogue();
    }
    // The card opened is the appended one at position 3, not card 1 as first recorded, so the hit
    // is matched again against the catalogue's current contents.
    doubleClickRow(*dialog, 0);
    QVERIFY(!dialog->isVisible());
    QCOMPARE(CardField(f.vini, Field::Nome)->text(), QStringLiteral("Barolo"));
    QCOMPARE(CardField(f.vini, Field::Note)->text(), QStringLiteral("spostata"));
    QCOMPARE(f.vini.position(), 3);
}

// The card window shows a green photo before the search, and the card that will be opened has none
// saved.
void TestGuiSearch::openingHitWithoutPhotoShowsPlaceholder()
{
    Fixture f;
    f.add({ card(QStringLiteral("Barolo"), QStringLiteral("Rossi"), QStringLiteral("senza foto")) });
    const QColor old(30, 200, 30);
    f.vini.setPhoto(Solid(QSize(40, 30), old));

    auto dialog = f.open();
    search(*dialog);
    doubleClickRow(*dialog, 0);
    QCOMPARE(CardField(f.vini, Field::Note)->text(), QStringLiteral("senza foto"));
    QCOMPARE(f.vini.position(), 1);
    QVERIFY(!closeTo(f.vini.photo(), old));
    // A card without a photo replaces the old picture with the card window's placeholder. The
    // photo folder exists afterwards.
    QCOMPARE(f.vini.photo(), f.vini.placeholder());
    QVERIFY(QDir(CatalogueStore::PhotoFolder(f.folder.path())).exists());
}

// Three failing paths each close the dialog silently. The card window keeps its text "sullo
// schermo" and its position 7, and no message appears.
void TestGuiSearch::openingHitFailuresCloseQuietly()
{
    Fixture f;
    f.add({ card(QStringLiteral("Barolo"), QStringLiteral("Rossi"), QStringLiteral("nota")) });
    CardField(f.vini, Field::Nome)->setText(QStringLiteral("sullo schermo"));
    f.vini.setPosition(7);

    // The catalogue became unreadable between the search and the double-click.
    {
        auto dialog = f.open();
        search(*dialog);
        // The catalogue is made unreadable only after the search has listed its hit.
        ImmutableFile protectedFile(f.catalogue);
        REQUIRE_FAULT(protectedFile);
        doubleClickRow(*dialog, 0);
        QVERIFY(!dialog->isVisible());
    }
    // A double-click with nothing selected.
    {
        auto dialog = f.open();
        search(*dialog);
        QCOMPARE(dialog->selectedRow(), -1);
        // A double-click near the bottom-left of the viewport lands below the only row, so nothing
        // is selected.
        QTest::mouseDClick(Child<QListView>(*dialog, "lstRecords")->viewport(), Qt::LeftButton, {},
                           QPoint(5, Child<QListView>(*dialog, "lstRecords")->viewport()->height() - 5));
        QVERIFY(!dialog->isVisible());
    }
    // Without the card window's mark nothing is delivered.
    {
        auto dialog = f.open();
        // The mark is replaced before searching, so the dialog no longer belongs to the card
        // window.
        dialog->setCaller(DialogCaller::Other);
        search(*dialog);
        doubleClickRow(*dialog, 0);
        QVERIFY(!dialog->isVisible());
    }
    QCOMPARE(CardField(f.vini, Field::Nome)->text(), QStringLiteral("sullo schermo"));
    QCOMPARE(f.vini.position(), 7);
    QVERIFY(f.context.messages.isEmpty());
}

// On the filter panel the way out is Annulla; after a search it is Chiudi. Both close the dialog,
// empty the hit list and hide the waiting text.
void TestGuiSearch::closeEmptiesList()
{
    Fixture f;
    f.add({ card(QStringLiteral("Barolo"), QStringLiteral("Rossi")) });
    for (const bool afterSearch : { false, true }) {
        auto dialog = f.open();
        if (afterSearch)
            search(*dialog);
        QPushButton* close
            = afterSearch ? Child<QPushButton>(*dialog, "btnChiudi") : Child<QPushButton>(*dialog, "btnAnnulla");
        QVERIFY(close->isVisible());
        // Escape is not a way out.
        QTest::keyClick(dialog.get(), Qt::Key_Escape);
        QVERIFY(dialog->isVisible());
        QTest::mouseClick(close, Qt::LeftButton);
        QVERIFY(!dialog->isVisible());
        QVERIFY(dialog->hitLines().isEmpty());
        QVERIFY(!Child<QLabel>(*dialog, "lblAttendere")->isVisibleTo(dialog.get()));
    }
    QVERIFY(f.context.messages.isEmpty());
}

void TestGuiSearch::printsSummary()
{
    Fixture f;
    f.add({ card(QStringLiteral("Zibibbo [passito]"), QStringLiteral("Neri")),
            card(QStringLiteral("Amarone"), QStringLiteral("Rossi")),
            card(QStringLiteral("Barolo"), QStringLiteral("Bianchi")) });
    auto dialog = f.open();
    search(*dialog);
    const QList<QString> lines = dialog->hitLines();

    // Cancelling the printer dialog prints nothing.
    f.context.printPdfPath = f.folder.file(QStringLiteral("riepilogo.pdf"));
    // Each queued answer settles one printer dialog: false cancels it, true prints to
    // printPdfPath.
    f.context.printAnswers.enqueue(false);
    QTest::mouseClick(Child<QPushButton>(*dialog, "btnStampa"), Qt::LeftButton);
    QCOMPARE(f.context.printDialogs, 1);
    QVERIFY(!QFile::exists(f.context.printPdfPath));

    // Twice in a row gives the same printout.
    QStringList printed;
    // The same list printed twice must give the same text, so the first print leaves nothing
    // behind that changes the second.
    for (int i = 0; i < 2; ++i) {
        f.context.printAnswers.enqueue(true);
        QTest::mouseClick(Child<QPushButton>(*dialog, "btnStampa"), Qt::LeftButton);
        printed.append(PdfText(f.context.printPdfPath));
    }
    QCOMPARE(printed[0], printed[1]);
    const QStringList rows = printed[0].split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QStringList got;
    for (const QString& row : rows) {
        if (!row.simplified().isEmpty())
            got.append(row.simplified());
    }
    // The expected printout is the heading, each hit line with its runs of blanks collapsed, and a
    // final print-date line.
    QStringList expected = { QStringLiteral("Riepilogo vini in catalogo") };
    for (const QString& line : lines)
        expected.append(line.simplified());
    expected.append(QStringLiteral("Stampa eseguita in data 14/12/2026"));
    QVERIFY2(got == expected, qPrintable(printed[0]));
    // Zibibbo sorts third after Amarone and Barolo, so it is row 3 after the heading. Its brackets
    // survive printing, and the producer is shown with its "Produttore:" caption.
    QVERIFY(got[3].startsWith(QStringLiteral("Zibibbo [passito] Produttore: Neri")));

    QVERIFY(f.context.messages.isEmpty());
    QVERIFY(f.context.failures.isEmpty());
    // Printing does not change the listed hits.
    QCOMPARE(dialog->hitLines(), lines);
}

// Each row names a failing target and the system description the error message must contain. The
// first two come from strerror in the local encoding; the device case uses the dialog's own
// Italian wording.
void TestGuiSearch::printFailureShowsSystemDescription_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("description");
    QTest::newRow("folder is a file") << QStringLiteral("under a file")
                                      << QString::fromLocal8Bit(std::strerror(ENOTDIR));
    QTest::newRow("disk full") << QStringLiteral("full disk") << QString::fromLocal8Bit(std::strerror(ENOSPC));
    QTest::newRow("a device, not a file") << QStringLiteral("/dev/full") << QStringLiteral("non è un file ordinario");
}

void TestGuiSearch::printFailureShowsSystemDescription()
{
    QFETCH(QString, where);
    QFETCH(QString, description);
    Fixture f;
    f.add({ card(QStringLiteral("Barolo"), QStringLiteral("Rossi")) });
    auto dialog = f.open();
    search(*dialog);
    // Trova selects row 0 before printing, so the test can check afterwards that the failure kept
    // the selection.
    Child<QLineEdit>(*dialog, "txtTrova")->setText(QStringLiteral("barolo"));
    QTest::mouseClick(Child<QPushButton>(*dialog, "btnTrova"), Qt::LeftButton);

    std::optional<SmallDisk> disk;
    QByteArray previous;
    // The PDF path lies under a regular file, so the folder part of the path is not a folder.
    if (where == QLatin1String("under a file")) {
        QVERIFY(WriteFileBytes(f.folder.file(QStringLiteral("file")), QByteArray()));
        f.context.printPdfPath = f.folder.file(QStringLiteral("file/riepilogo.pdf"));
    } else if (where == QLatin1String("full disk")) {
        // An earlier summary on a disk that has filled up since: it must survive whole.
        disk.emplace(256 * 1024);
        REQUIRE_FAULT(*disk);
        f.context.printPdfPath = disk->path() + QStringLiteral("riepilogo.pdf");
        previous = "%PDF-1.4 riepilogo precedente";
        QVERIFY(WriteFileBytes(f.context.printPdfPath, previous));
        QVERIFY2(disk->leaveFree(0), qPrintable(disk->why()));
    } else {
        // The device path itself is used as the target.
        f.context.printPdfPath = where;
    }
    f.context.printAnswers.enqueue(true);
    QTest::mouseClick(Child<QPushButton>(*dialog, "btnStampa"), Qt::LeftButton);

    QCOMPARE(f.context.messages.size(), 1);
    // Print failures are shown as Error messages, unlike the plain search messages.
    QCOMPARE(f.context.messages[0].kind, MsgKind::Error);
    QVERIFY2(f.context.messages[0].text.contains(description), qPrintable(f.context.messages[0].text));
    // Only the full-disk case writes a previous summary, so only that case checks its bytes and
    // the leftover files.
    if (!previous.isEmpty()) {
        QCOMPARE(ReadFileBytes(f.context.printPdfPath), previous);
        QCOMPARE(LeftoverTemporaryFiles(disk->path()), QStringList());
    }
    // The window stays as it was.
    QVERIFY(dialog->isVisible());
    QVERIFY(Child<QWidget>(*dialog, "panContainer")->isVisible());
    QCOMPARE(dialog->hitLines().size(), 1);
    QCOMPARE(dialog->selectedRow(), 0);
}

ENOVAREX_TEST_MAIN(TestGuiSearch)
#include "tst_gui_search.moc"
