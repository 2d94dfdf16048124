/*
 * Tests for the label-reading window TfrmLeggiEtichetta. setReading fills it from the card's
 * current texts, a list of FieldProposal (field, read text, reliability) and the whole text that
 * was read, and it can be called again. Ask shows the window through the context and returns the
 * field texts the user chose. The helpers find each row's controls by object names built from
 * fieldInfo(field).name, so the tests depend on the prefixes lbl, txtAttuale, txtProposta,
 * lblLettura and chkUsa.
 */
#include "label/LeggiEtichetta.h"
#include "support/GuiTest.h"
#include "support/TestContext.h"
#include "support/TestMain.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace
{

// Every reliability here is 0.8 or more, the level at which doubtShowsOnEachRowAndIsNotTicked
// shows a reading as sure and ticked. So with these proposals only the card's own text decides
// which rows start ticked.
const QList<FieldProposal> kProposals = {
    { Field::Nome, QStringLiteral("Rocca dei Venti"), 0.9 },
    { Field::Produttore, QStringLiteral("Tenuta Le Querce"), 0.85 },
    { Field::Designazione, QStringLiteral("Chianti Classico DOCG"), 0.9 },
    { Field::Regione, QStringLiteral("Toscana"), 0.8 },
    { Field::Annata, QStringLiteral("2018"), 0.95 },
    { Field::Grado, QStringLiteral("13,5% vol"), 0.9 },
};

const QString kText = QStringLiteral("ROCCA DEI VENTI\nChianti Classico\nVendemmia 2018\n13,5% vol");

// The card as it stands: a name and a vintage already typed, the rest empty or blank.
QMap<Field, QString> CardTexts()
{
    return { { Field::Nome, QStringLiteral("Rocca") },
             { Field::Annata, QStringLiteral("2017") },
             { Field::Produttore, QStringLiteral("   ") } };
}

// qFatal stops the whole test run with the control's name, instead of letting a later line
// dereference a null pointer.
template <typename T> T* Child(QWidget& window, const QString& name)
{
    T* child = window.findChild<T*>(name);
    if (!child)
        qFatal("no control %s", qPrintable(name));
    return child;
}

// A proposal's row, found by the names its controls take from the field.
struct ProposalRow {
    QLabel* caption;
    QLineEdit* current;
    QLineEdit* proposal;
    QLabel* reliability;
    QCheckBox* use;
};

// All five controls must exist. Child aborts the run on the first one missing, so a renamed
// control shows up here.
ProposalRow RowOf(QWidget& window, Field field)
{
    const QString name = QString::fromLatin1(fieldInfo(field).name);
    return { Child<QLabel>(window, QStringLiteral("lbl") + name),
             Child<QLineEdit>(window, QStringLiteral("txtAttuale") + name),
             Child<QLineEdit>(window, QStringLiteral("txtProposta") + name),
             Child<QLabel>(window, QStringLiteral("lblLettura") + name),
             Child<QCheckBox>(window, QStringLiteral("chkUsa") + name) };
}

// How many proposals the window shows: one "Usa" box each.
qsizetype RowCount(QWidget& window)
{
    // Only check boxes whose names start with chkUsa are counted. The bool adds 0 or 1.
    qsizetype count = 0;
    for (const QCheckBox* box : window.findChildren<QCheckBox*>())
        count += box->objectName().startsWith(QLatin1String("chkUsa"));
    return count;
}

// The line of the proposals' grid a control sits on; the first proposal's is 1.
int GridLine(QWidget* control)
{
    // Gives -1 when the control's parent is not laid out by a QGridLayout, so a control moved out
    // of the grid fails the line comparisons instead of crashing.
    auto* grid = qobject_cast<QGridLayout*>(control->parentWidget()->layout());
    int line = -1, column = -1, lines = 0, columns = 0;
    if (grid)
        grid->getItemPosition(grid->indexOf(control), &line, &column, &lines, &columns);
    return line;
}

} // namespace

class TestLeggiEtichetta : public GuiTest
{
    Q_OBJECT

private Q_SLOTS:
    void showsOneRowPerProposalCheckedWhereTheCardIsEmpty();
    void doubtShowsOnEachRowAndIsNotTicked();
    void applicaGivesOnlyTheCheckedRowsAsCorrected();
    void annullaGivesNothing();
    void leftOnlyThroughItsButtons();
    void withoutProposalsNothingCanBeApplied();
    void controlsAreNamedForTestsAndScreenReaders();
    void focusStartsOnTheFirstProposalAndTabGoesDownTheRows();
};

void TestLeggiEtichetta::showsOneRowPerProposalCheckedWhereTheCardIsEmpty()
{
    TestFolder folder;
    TestContext context(folder.path());
    TfrmLeggiEtichetta window(context, nullptr);
    window.setReading(CardTexts(), kProposals, kText);

    QCOMPARE(RowCount(window), kProposals.size());
    for (int i = 0; i < kProposals.size(); ++i) {
        const Field field = kProposals[i].field;
        const ProposalRow row = RowOf(window, field);
        // The grid's first line is left to something other than proposals: proposal i sits on line
        // i + 1, in the order the proposals were given.
        QCOMPARE(GridLine(row.proposal), i + 1);
        QCOMPARE(GridLine(row.use), i + 1);
        QCOMPARE(row.caption->text(), TfrmLeggiEtichetta::Caption(field));
        QCOMPARE(row.proposal->text(), kProposals[i].text);
        QCOMPARE(row.proposal->maxLength(), fieldWidth(field));
        QVERIFY(row.current->isReadOnly());
        // Only Nome and Annata have text in CardTexts. Every reliability in kProposals is at least
        // 0.8, so emptiness alone decides the tick.
        const bool cardEmpty = field != Field::Nome && field != Field::Annata;
        QCOMPARE(row.use->isChecked(), cardEmpty);
    }
    QCOMPARE(Child<QLineEdit>(window, QStringLiteral("txtAttualeNome"))->text(), QStringLiteral("Rocca"));
    QCOMPARE(Child<QLabel>(window, QStringLiteral("lblGrado"))->text(), QStringLiteral("Grado alcolico:"));
    // The whole text stays below, read-only but selectable.
    QCOMPARE(Child<QPlainTextEdit>(window, QStringLiteral("txtTesto"))->toPlainText(), kText);
    QVERIFY(Child<QPlainTextEdit>(window, QStringLiteral("txtTesto"))->isReadOnly());
    QVERIFY(Child<QPlainTextEdit>(window, QStringLiteral("txtTesto"))->textInteractionFlags()
            & Qt::TextSelectableByKeyboard);

    // A second reading replaces the rows.
    window.setReading({}, { { Field::Zona, QStringLiteral("Langhe"), 0.85 } }, QString());
    QCOMPARE(RowCount(window), 1);
    QVERIFY(!window.findChild<QLineEdit*>(QStringLiteral("txtPropostaNome")));
    QCOMPARE(GridLine(RowOf(window, Field::Zona).use), 1);
    QVERIFY(RowOf(window, Field::Zona).use->isChecked());
}

void TestLeggiEtichetta::doubtShowsOnEachRowAndIsNotTicked()
{
    TestFolder folder;
    TestContext context(folder.path());
    TfrmLeggiEtichetta window(context, nullptr);
    // Empty card fields all; only a sure reading starts ticked, whatever the field.
    window.setReading({},
                      { { Field::Nome, QStringLiteral("Mi aestrale"), 0.5 },
                        { Field::Designazione, QStringLiteral("Botticino DOC"), 0.6 },
                        { Field::Annata, QStringLiteral("2018"), 0.8 },
                        { Field::Grado, QStringLiteral("13,5% vol"), 0.79 } },
                      QString());
    // The reliability text follows the number: 0.8 is sure and ticked, 0.79 and 0.6 are probable,
    // 0.5 is uncertain. Only the sure reading starts ticked, even though every card field is
    // empty.
    const QStringList expected = { QStringLiteral("Nome incerto no"), QStringLiteral("Designazione probabile no"),
                                   QStringLiteral("Annata sicuro si"), QStringLiteral("Grado probabile no") };
    QStringList seen;
    for (const Field field : { Field::Nome, Field::Designazione, Field::Annata, Field::Grado }) {
        const ProposalRow row = RowOf(window, field);
        seen << QString::fromLatin1(fieldInfo(field).name) + QLatin1Char(' ') + row.reliability->text()
                + QLatin1String(row.use->isChecked() ? " si" : " no");
    }
    QCOMPARE(RowCount(window), expected.size());
    QCOMPARE(seen, expected);
}

void TestLeggiEtichetta::applicaGivesOnlyTheCheckedRowsAsCorrected()
{
    TestFolder folder;
    TestContext context(folder.path());
    context.dialogHandlers.enqueue([](QDialog& dialog) {
        auto& window = dynamic_cast<TfrmLeggiEtichetta&>(dialog);
        // Take the vintage over the card's, leave the region out, correct the producer.
        Child<QCheckBox>(window, QStringLiteral("chkUsaAnnata"))->setChecked(true);
        Child<QCheckBox>(window, QStringLiteral("chkUsaRegione"))->setChecked(false);
        QLineEdit* producer = Child<QLineEdit>(window, QStringLiteral("txtPropostaProduttore"));
        producer->clear();
        // The typed text ends in a space and the expected producer does not, so the result is
        // trimmed.
        QTest::keyClicks(producer, QStringLiteral("Tenuta Le Querce di Greve "));
        // Correcting a proposal that was not checked checks it.
        QLineEdit* name = Child<QLineEdit>(window, QStringLiteral("txtPropostaNome"));
        QTest::keyClick(name, Qt::Key_End);
        QTest::keyClicks(name, QStringLiteral(" Rosso"));
        QVERIFY(Child<QCheckBox>(window, QStringLiteral("chkUsaNome"))->isChecked());
        QTest::mouseClick(Child<QPushButton>(window, QStringLiteral("cmdApplica")), Qt::LeftButton);
    });
    // Ask gives one entry per ticked row, with the proposal's text as edited. Regione is missing
    // from the expected map, and Designazione and Grado stay because their rows started ticked.
    const QMap<Field, QString> chosen = TfrmLeggiEtichetta::Ask(context, nullptr, CardTexts(), kProposals, kText);
    QVERIFY2(context.failures.isEmpty(), qPrintable(context.failures.join(QLatin1Char('\n'))));
    QCOMPARE(context.dialogsShown, QStringList { QStringLiteral("frmLeggiEtichetta") });
    const QMap<Field, QString> expected = {
        { Field::Nome, QStringLiteral("Rocca dei Venti Rosso") },
        { Field::Produttore, QStringLiteral("Tenuta Le Querce di Greve") },
        { Field::Designazione, QStringLiteral("Chianti Classico DOCG") },
        { Field::Annata, QStringLiteral("2018") },
        { Field::Grado, QStringLiteral("13,5% vol") },
    };
    QCOMPARE(chosen, expected);
}

void TestLeggiEtichetta::annullaGivesNothing()
{
    TestFolder folder;
    TestContext context(folder.path());
    context.dialogHandlers.enqueue([](QDialog& dialog) {
        // Every row is ticked first, so an empty result shows that Annulla discards the choices
        // and does not just find none.
        auto& window = dynamic_cast<TfrmLeggiEtichetta&>(dialog);
        for (const FieldProposal& proposal : kProposals)
            RowOf(window, proposal.field).use->setChecked(true);
        QTest::mouseClick(Child<QPushButton>(window, QStringLiteral("cmdAnnulla")), Qt::LeftButton);
        QVERIFY(window.chosen().isEmpty());
    });
    QVERIFY(TfrmLeggiEtichetta::Ask(context, nullptr, CardTexts(), kProposals, kText).isEmpty());
    QVERIFY(context.failures.isEmpty());
}

void TestLeggiEtichetta::leftOnlyThroughItsButtons()
{
    TestFolder folder;
    TestContext context(folder.path());
    TfrmLeggiEtichetta window(context, nullptr);
    window.setReading({}, kProposals, kText);
    QVERIFY(window.windowTitle().startsWith(QLatin1Char(' ')));
    QCOMPARE(window.windowTitle(), QStringLiteral(" Leggi etichetta"));
    QCOMPARE(window.minimumSize(), window.maximumSize());
    QVERIFY(!(window.windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(!(window.windowFlags() & Qt::WindowMinMaxButtonsHint));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::keyClick(&window, Qt::Key_Escape);
    QVERIFY(window.isVisible());
    // Enter in a proposal does not apply it.
    QLineEdit* proposal = RowOf(window, kProposals.first().field).proposal;
    proposal->setFocus();
    // Return in a line edit would normally press a dialog's default button. Here the window stays
    // open and nothing is chosen.
    QTest::keyClick(proposal, Qt::Key_Return);
    QVERIFY(window.isVisible());
    QVERIFY(window.chosen().isEmpty());
}

void TestLeggiEtichetta::withoutProposalsNothingCanBeApplied()
{
    TestFolder folder;
    TestContext context(folder.path());
    TfrmLeggiEtichetta window(context, nullptr);
    window.setReading(CardTexts(), {}, QStringLiteral("testo qualsiasi"));
    QCOMPARE(RowCount(window), 0);
    // isHidden is checked, not isVisible, because the window is never shown and isVisible would be
    // false for every control.
    QVERIFY(!Child<QLabel>(window, QStringLiteral("lblNessuno"))->isHidden());
    QVERIFY(!Child<QPushButton>(window, QStringLiteral("cmdApplica"))->isEnabled());
    QVERIFY(Child<QPushButton>(window, QStringLiteral("cmdAnnulla"))->isEnabled());
}

void TestLeggiEtichetta::controlsAreNamedForTestsAndScreenReaders()
{
    TestFolder folder;
    TestContext context(folder.path());
    TfrmLeggiEtichetta window(context, nullptr);
    window.setReading(CardTexts(), kProposals, kText);
    // Every control a user can reach: its name for tools, an Italian name for screen readers.
    QList<QWidget*> controls;
    for (QLineEdit* edit : window.findChildren<QLineEdit*>())
        controls << edit;
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>())
        controls << button;
    controls << Child<QPlainTextEdit>(window, QStringLiteral("txtTesto"));
    // For six proposals: each row's current edit, proposal edit and Usa box make 18, and
    // cmdApplica, cmdAnnulla and txtTesto make 21. The button search also finds the check boxes,
    // because QCheckBox is a QAbstractButton.
    QCOMPARE(controls.size(), 3 * kProposals.size() + 3);
    for (QWidget* control : std::as_const(controls)) {
        QVERIFY2(!control->objectName().isEmpty(), control->metaObject()->className());
        QVERIFY2(!control->accessibleName().isEmpty(), qPrintable(control->objectName()));
    }
    // The accessible names use the field's caption without its colon, as Grado alcolico shows.
    QCOMPARE(Child<QCheckBox>(window, QStringLiteral("chkUsaDesignazione"))->accessibleName(),
             QStringLiteral("Usa il testo letto per Designazione"));
    QCOMPARE(Child<QLineEdit>(window, QStringLiteral("txtPropostaGrado"))->accessibleName(),
             QStringLiteral("Testo letto, Grado alcolico"));
}

void TestLeggiEtichetta::focusStartsOnTheFirstProposalAndTabGoesDownTheRows()
{
    TestFolder folder;
    TestContext context(folder.path());
    QStringList visited;
    context.dialogHandlers.enqueue([&visited](QDialog& dialog) {
        // The window is made active so that QApplication::focusWidget reports its focus. If
        // nothing has focus, Tab is sent to the dialog itself.
        QApplication::setActiveWindow(&dialog);
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // Tab from wherever the window puts the focus, once round and one step more.
        for (int i = 0; i < 2 * kProposals.size() + 4; ++i) {
            QWidget* focused = QApplication::focusWidget();
            visited << (focused ? focused->objectName() : QStringLiteral("(none)"));
            QTest::keyClick(focused ? focused : &dialog, Qt::Key_Tab);
        }
        Child<QPushButton>(dialog, QStringLiteral("cmdAnnulla"))->click();
    });
    TfrmLeggiEtichetta::Ask(context, nullptr, CardTexts(), kProposals, kText);
    QStringList expected;
    for (const FieldProposal& proposal : kProposals) {
        const QString name = QString::fromLatin1(fieldInfo(proposal.field).name);
        expected << QStringLiteral("txtProposta") + name << QStringLiteral("chkUsa") + name;
    }
    expected << QStringLiteral("cmdApplica") << QStringLiteral("cmdAnnulla") << QStringLiteral("txtTesto")
             << QStringLiteral("txtPropostaNome");
    QCOMPARE(visited, expected);
    QVERIFY(context.failures.isEmpty());

    // Without proposals there is nothing to apply: the focus starts on Annulla.
    TfrmLeggiEtichetta empty(context, nullptr);
    empty.setReading(CardTexts(), {}, kText);
    empty.show();
    QApplication::setActiveWindow(&empty);
    QVERIFY(QTest::qWaitForWindowActive(&empty));
    QCOMPARE(QApplication::focusWidget(), Child<QPushButton>(empty, QStringLiteral("cmdAnnulla")));
}

ENOVAREX_TEST_MAIN(TestLeggiEtichetta)
#include "tst_gui_label.moc"
