/*
 * Exercises the catalogue creation window TfrmCreaVini and the catalogue list window TfrmApriVini
 * over a program folder "Enovarex/" that init() makes inside a fresh TestFolder for every test
 * function, so a name that climbs out of the program folder leaves traces that can be seen beside
 * it. Tests type, commit or paste names and click the windows' buttons, then read the messages the
 * TestContext records, the signals counted by QSignalSpy and the files actually on disk. The list
 * shows the program folder's files ending in .vin in any letter case, sorted without regard to
 * case, and is rebuilt on each showing or through RebuildList. Deletion failures come from the
 * ImmutableFile and ReadOnlyFolder helpers, each checked with REQUIRE_FAULT.
 */
#include "Faults.h"
#include "Fixtures.h"
#include "storage/ApriVini.h"
#include "storage/CatalogueFiles.h"
#include "storage/CreaVini.h"
#include "support/FindChild.h"
#include "support/GuiTest.h"
#include "support/TestContext.h"
#include "support/TestMain.h"
#include "ui/SvgPicture.h"
#include "ui/Widgets.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>

namespace
{

// Item texts in display order, for comparing the whole list at once.
QStringList entries(const QListWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

// The create window's name field and the list window's list of catalogues.
QLineEdit* NameField(const TfrmCreaVini& window)
{
    return Child<QLineEdit>(window, "txtFile");
}

QListWidget* FileList(const TfrmApriVini& window)
{
    return Child<QListWidget>(window, "lstFiles");
}

} // namespace

class TestCatalogues : public GuiTest
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void createShowsEmptyFocusedField();
    void createEmptyNames_data();
    void createEmptyNames();
    void createAndDuplicate();
    void typedCharactersFiltered();
    void composedCharactersFiltered();
    void pastedNameNotFiltered();
    void nothingLooksSelectedWhenTheListTakesTheFocus();
    void refusedNames_data();
    void refusedNames();
    void fileSystemRefusals();
    void longestName();
    void listOrderAndCount();
    void listWarnings();
    void openHandsOver();
    void deleteNoAndYes();
    void importIntoTheSelectedCatalogue();
    void deleteFailureKeepsCatalogue_data();
    void deleteFailureKeepsCatalogue();
    void unusableProgramFolder();

private:
    // Held through unique_ptr so init can build a new folder and context for each test function
    // and cleanup can drop them in a fixed order.
    std::unique_ptr<TestFolder> folder_;
    std::unique_ptr<TestContext> context_;
    QString program_; // the program folder: a sub-folder, so a climb out of it can be seen
};

void TestCatalogues::init()
{
    // The folder comes first, then the program path with its trailing slash, then the context on
    // that path, which must already exist on disk.
    folder_ = std::make_unique<TestFolder>();
    program_ = folder_->file(QStringLiteral("Enovarex/"));
    QVERIFY(QDir().mkpath(program_));
    context_ = std::make_unique<TestContext>(program_);
}

void TestCatalogues::cleanup()
{
    // The context goes before the folder it points into, then the base class's own cleanup runs.
    context_.reset();
    folder_.reset();
    GuiTest::cleanup();
}

// Text left in the field from earlier is cleared when the window is shown, and the field takes the
// focus.
void TestCatalogues::createShowsEmptyFocusedField()
{
    TfrmCreaVini w(*context_);
    NameField(w)->setText(QStringLiteral("rimasto"));
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QCOMPARE(NameField(w)->text(), QString());
    // Focus arrives through the event loop after activation, so the compare is retried until it
    // holds.
    QTRY_COMPARE(QApplication::focusWidget(), NameField(w));
    QCOMPARE(NameField(w)->maxLength(), 250);
    QCOMPARE(NameField(w)->font().family(), QStringLiteral("Verdana"));
    QVERIFY(NameField(w)->font().bold());
    QVERIFY(NameField(w)->styleSheet().contains(QStringLiteral("#F0F8FF")));
    // Enter does not create anything.
    TypeText(NameField(w), QStringLiteral("Rossi"));
    QTest::keyClick(NameField(w), Qt::Key_Return);
    QVERIFY(context_->messages.isEmpty());
    QVERIFY(!QFileInfo::exists(program_ + QStringLiteral("Rossi.vin")));
}

void TestCatalogues::createEmptyNames_data()
{
    // Each row is blank after trimming: empty, spaces or a tab.
    QTest::addColumn<QString>("name");
    QTest::newRow("empty") << QString();
    QTest::newRow("blanks") << QStringLiteral("   ");
    QTest::newRow("tab") << QStringLiteral("\t");
}

// A blank name raises one EmptyNameMessage warning, gives the focus back to the field and keeps
// the window, without emitting leaveToStart or making a file.
void TestCatalogues::createEmptyNames()
{
    QFETCH(QString, name);
    TfrmCreaVini w(*context_);
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    NameField(w)->setText(name);
    QSignalSpy left(&w, &TfrmCreaVini::leaveToStart);
    QTest::mouseClick(Child<PictureButton>(w, "btnApplica"), Qt::LeftButton);
    QCOMPARE(context_->messages.size(), 1);
    QCOMPARE(context_->messages[0].text, TfrmCreaVini::EmptyNameMessage);
    QCOMPARE(context_->messages[0].kind, MsgKind::Warning);
    QTRY_COMPARE(QApplication::focusWidget(), NameField(w));
    QCOMPARE(left.count(), 0);
    QVERIFY(w.isVisible());
    QCOMPARE(QDir(program_).entryList(QDir::Files), QStringList());
}

// "  Rossi " is trimmed to "Rossi.vin", created empty with an information message; the window then
// hides and emits leaveToStart once.
void TestCatalogues::createAndDuplicate()
{
    TfrmCreaVini w(*context_);
    QSignalSpy left(&w, &TfrmCreaVini::leaveToStart);
    w.show();
    TypeText(NameField(w), QStringLiteral("  Rossi "));
    QTest::mouseClick(Child<PictureButton>(w, "btnApplica"), Qt::LeftButton);
    const QString path = program_ + QStringLiteral("Rossi.vin");
    QCOMPARE(context_->lastMessage(), TfrmCreaVini::CreatedMessage);
    QCOMPARE(context_->messages.last().kind, MsgKind::Information);
    QVERIFY(QFileInfo(path).isFile());
    QCOMPARE(QFileInfo(path).size(), 0);
    QCOMPARE(left.count(), 1);
    QVERIFY(!w.isVisible());

    // The same name again: refused, the window stays with the name, the file untouched.
    QVERIFY(WriteFileBytes(path, "scheda"));
    w.show();
    // Showing the window again empties the field left from the first creation.
    QCOMPARE(NameField(w)->text(), QString());
    TypeText(NameField(w), QStringLiteral("Rossi"));
    QTest::mouseClick(Child<PictureButton>(w, "btnApplica"), Qt::LeftButton);
    QCOMPARE(context_->lastMessage(), TfrmCreaVini::NameInUseMessage);
    QCOMPARE(context_->messages.last().kind, MsgKind::Warning);
    QCOMPARE(NameField(w)->text(), QStringLiteral("Rossi"));
    QCOMPARE(QFileInfo(path).size(), 6);
    QCOMPARE(left.count(), 1);
    QVERIFY(w.isVisible());

    // A catalogue made here is listed at the next showing of the list.
    TfrmApriVini list(*context_);
    list.show();
    QCOMPARE(entries(FileList(list)), QStringList { QStringLiteral("Rossi.vin") });
}

void TestCatalogues::typedCharactersFiltered()
{
    TfrmCreaVini w(*context_);
    w.show();
    TypeText(NameField(w), QStringLiteral("a\"b*c/d:e<f>g?h\\i\u00B0j\u00C7k\u00D1l\u00E7m\u00F1n"));
    QCOMPARE(NameField(w)->text(), QStringLiteral("abcdefghijklmn"));
    NameField(w)->clear();
    TypeText(NameField(w), QStringLiteral("Cantina |3.0| à é ü ß 'x'"));
    QCOMPARE(NameField(w)->text(), QStringLiteral("Cantina |3.0| à é ü ß 'x'"));
    // Typing stops at 250 characters.
    NameField(w)->clear();
    TypeText(NameField(w), QString(260, QLatin1Char('x')));
    QCOMPARE(NameField(w)->text().size(), 250);
}

void TestCatalogues::composedCharactersFiltered()
{
    // "ñ" from a dead tilde and n, "ç" from an input method: they reach the field as the
    // commit of an input method event, not as a key press, and are filtered just the same.
    TfrmCreaVini w(*context_);
    w.show();
    NameField(w)->setFocus();
    TypeText(NameField(w), QStringLiteral("Espa"));
    // Sends an input method commit straight to the field, the way composed characters arrive
    // instead of as key presses.
    const auto commit = [&w](const QString& text) {
        QInputMethodEvent event;
        event.setCommitString(text);
        QCoreApplication::sendEvent(NameField(w), &event);
    };
    commit(QStringLiteral("\u00F1"));
    commit(QStringLiteral("a"));
    commit(QStringLiteral("Fran\u00E7a \u00D1 \u00B0C"));
    // "Espa", then "a" (the "ñ" was dropped), then "França Ñ °C" with ç, Ñ and ° removed and its
    // spaces kept, giving "Frana  C" with two spaces.
    QCOMPARE(NameField(w)->text(), QStringLiteral("EspaaFrana  C"));
    // The preedit text an input method shows while composing is not refused.
    QInputMethodEvent composing(QStringLiteral("~"), {});
    QCoreApplication::sendEvent(NameField(w), &composing);
    // Committing "à" after the preedit appends it, showing the preedit neither blocked the field
    // nor left text behind.
    commit(QStringLiteral("\u00E0"));
    QCOMPARE(NameField(w)->text(), QStringLiteral("EspaaFrana  C\u00E0"));
}

// Taking the focus by keyboard must not make the list's first entry current or selected, neither
// to assistive technology nor on screen; only a key press selects.
void TestCatalogues::nothingLooksSelectedWhenTheListTakesTheFocus()
{
    for (const char* name : { "Bianchi.vin", "Rossi.vin" })
        QVERIFY(WriteFileBytes(program_ + QString::fromLatin1(name), {}));
    TfrmApriVini w(*context_);
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // The keyboard brings the focus to the list, as a user does.
    for (int i = 0; i < 10 && QApplication::focusWidget() != FileList(w); ++i)
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &w, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), FileList(w));
    QVERIFY(!FileList(w)->currentIndex().isValid());
    // What a screen reader reads: no entry focused, none selected.
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(FileList(w));
    QVERIFY(list);
    for (int i = 0; i < list->childCount(); ++i) {
        const QAccessible::State state = list->child(i)->state();
        QVERIFY2(!state.focused && !state.selected, qPrintable(list->child(i)->text(QAccessible::Name)));
    }
    // What the eye sees: every entry painted like the last, unselected one.
    const QImage shot = FileList(w)->viewport()->grab().toImage();
    // Both rows are compared by a 3-pixel-wide strip at their left edge, so a focus frame or
    // selection on the first row alone would make the images differ.
    const QRect first = FileList(w)->visualItemRect(FileList(w)->item(0));
    const QRect second = FileList(w)->visualItemRect(FileList(w)->item(1));
    // (the left edge of each row, where a focus frame or a selection would show, left of the text)
    QCOMPARE(shot.copy(QRect(first.topLeft(), QSize(3, first.height()))),
             shot.copy(QRect(second.topLeft(), QSize(3, second.height()))));
    // A key down selects the first entry, as the user asked.
    QTest::keyClick(FileList(w), Qt::Key_Down);
    // Key_Down makes the first entry current and selected, exactly one item.
    QCOMPARE(FileList(w)->selectedItems().size(), 1);
}

// Pasting skips the typing filter: characters typing would drop reach the field, and a catalogue
// file with that exact name plus ".vin" is made.
void TestCatalogues::pastedNameNotFiltered()
{
    TfrmCreaVini w(*context_);
    w.show();
    QGuiApplication::clipboard()->setText(QStringLiteral("Vini: <rossi> e \"bianchi\"?"));
    NameField(w)->paste();
    QCOMPARE(NameField(w)->text(), QStringLiteral("Vini: <rossi> e \"bianchi\"?"));
    QTest::mouseClick(Child<PictureButton>(w, "btnApplica"), Qt::LeftButton);
    QCOMPARE(context_->lastMessage(), TfrmCreaVini::CreatedMessage);
    QVERIFY(QFileInfo::exists(program_ + QStringLiteral("Vini: <rossi> e \"bianchi\"?.vin")));
}

void TestCatalogues::refusedNames_data()
{
    // Each row holds a name with a path part, "." or "..", or an embedded NUL; the "<test folder>"
    // mark is replaced with the test folder's path in the test to give an absolute name.
    QTest::addColumn<QString>("name");
    QTest::newRow("climbing out") << QStringLiteral("../fuori");
    QTest::newRow("into a sub-folder") << QStringLiteral("Enovarex/dentro");
    QTest::newRow("absolute") << QStringLiteral("<test folder>assoluto");
    QTest::newRow("dot") << QStringLiteral(".");
    QTest::newRow("dot dot") << QStringLiteral("..");
    QTest::newRow("nul") << QStringLiteral("a") + QChar(0) + QStringLiteral("b");
}

void TestCatalogues::refusedNames()
{
    QFETCH(QString, name);
    // The test folder's path ends in a separator, so the result is an absolute path straight into
    // it.
    name.replace(QStringLiteral("<test folder>"), folder_->path());
    TfrmCreaVini w(*context_);
    w.show();
    QGuiApplication::clipboard()->setText(name);
    // Pasted so the characters that typing would drop reach the check.
    NameField(w)->paste();
    QCOMPARE(NameField(w)->text(), name);
    QTest::mouseClick(Child<PictureButton>(w, "btnApplica"), Qt::LeftButton);
    QCOMPARE(context_->messages.size(), 1);
    QCOMPARE(context_->messages[0].text, TfrmCreaVini::InvalidNameMessage);
    QCOMPARE(context_->messages[0].kind, MsgKind::Warning);
    QVERIFY(w.isVisible());
    // Nothing made, inside the program folder or beside it.
    QCOMPARE(QDir(program_).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    QCOMPARE(QDir(folder_->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList { QStringLiteral("Enovarex") });
}

void TestCatalogues::fileSystemRefusals()
{
    // 250 accented letters pass the field but make a name too long for the file system.
    TfrmCreaVini w(*context_);
    w.show();
    // The field counts characters, not the bytes the encoded file name takes, so 250 "è" fit the
    // field's limit.
    const QString tooLong(250, QChar(0x00E8));
    NameField(w)->setText(tooLong);
    QTest::mouseClick(Child<PictureButton>(w, "btnApplica"), Qt::LeftButton);
    QCOMPARE(context_->messages.size(), 1);
    QCOMPARE(context_->messages[0].kind, MsgKind::Error);
    const QString text = context_->messages[0].text;
    QVERIFY2(text.contains(QStringLiteral("Impossibile creare il file")), qPrintable(text));
    // A bare CR LF at the end would mean the message stopped before the system's reason.
    QVERIFY2(!text.endsWith(QStringLiteral("\r\n\r\n")), qPrintable(text)); // carries the system's description
    QVERIFY(w.isVisible());
    QCOMPARE(NameField(w)->text(), tooLong);
    QCOMPARE(QDir(program_).entryList(QDir::Files), QStringList());
}

void TestCatalogues::longestName()
{
    TfrmCreaVini w(*context_);
    w.show();
    // 249 "v" then "Z" is exactly 250 characters; the "Z" surviving while "overflow" is cut shows
    // the limit falls right after the 250th character.
    const QString name = QString(249, QLatin1Char('v')) + QLatin1Char('Z');
    TypeText(NameField(w), name + QStringLiteral("overflow"));
    QCOMPARE(NameField(w)->text(), name);
    QTest::mouseClick(Child<PictureButton>(w, "btnApplica"), Qt::LeftButton);
    QCOMPARE(context_->lastMessage(), TfrmCreaVini::CreatedMessage);
    TfrmApriVini list(*context_);
    list.show();
    QCOMPARE(entries(FileList(list)), QStringList { name + QStringLiteral(".vin") });
}

// The count label follows the number of catalogues; files with other endings, a directory named
// like a catalogue and catalogues in sub-folders are left out.
void TestCatalogues::listOrderAndCount()
{
    TfrmApriVini w(*context_);
    w.show();
    QCOMPARE(FileList(w)->count(), 0);
    QCOMPARE(Child<QLabel>(w, "lblCreati")->text(), QStringLiteral("Sono stati creati 0 cataloghi vini."));
    // With no catalogue opened, leaving the window goes back to the start window.
    QCOMPARE(w.leavingTo(), TfrmApriVini::Leaving::ToStart);
    w.hide();

    QVERIFY(WriteFileBytes(program_ + QStringLiteral("rossi.vin"), {}));
    w.show();
    QCOMPARE(Child<QLabel>(w, "lblCreati")->text(), QStringLiteral("Sono stati creati 1 cataloghi vini."));
    w.hide();

    for (const char* name : { "Bianchi.VIN", "verdi.vin", "Azzurri.Vin", "note.txt", "vecchio.vin.bak" })
        QVERIFY(WriteFileBytes(program_ + QString::fromLatin1(name), {}));
    QVERIFY(QDir().mkpath(program_ + QStringLiteral("cartella.vin")));
    QVERIFY(QDir().mkpath(program_ + QStringLiteral("Enovarex")));
    QVERIFY(WriteFileBytes(program_ + QStringLiteral("Enovarex/Annidato.vin"), {}));
    w.show();
    // Sorted without regard to case: "Azzurri", "Bianchi", "rossi", "verdi", with .Vin and .VIN
    // counted as catalogues.
    QCOMPARE(entries(FileList(w)),
             (QStringList { QStringLiteral("Azzurri.Vin"), QStringLiteral("Bianchi.VIN"), QStringLiteral("rossi.vin"),
                            QStringLiteral("verdi.vin") }));
    QCOMPARE(Child<QLabel>(w, "lblCreati")->text(), QStringLiteral("Sono stati creati 4 cataloghi vini."));
    // No entry is selected after the list is built.
    QVERIFY(FileList(w)->selectedItems().isEmpty());
    const QFont font = FileList(w)->item(0)->font();
    QCOMPARE(font.family(), QStringLiteral("Courier New"));
    QCOMPARE(font.pointSize(), 14);
    QCOMPARE(FileList(w)->item(0)->foreground().color(), QColor(Qt::black));
    QCOMPARE(FileList(w)->selectionMode(), QAbstractItemView::SingleSelection);
}

// Open and Delete on an empty list warn EmptyListMessage; once a catalogue is listed but none
// selected they warn SelectToOpenMessage and SelectToDeleteMessage, and nothing is left or
// deleted.
void TestCatalogues::listWarnings()
{
    TfrmApriVini w(*context_);
    QSignalSpy left(&w, &TfrmApriVini::leaveToStart);
    w.show();
    QTest::mouseClick(Child<PictureButton>(w, "btnApri"), Qt::LeftButton);
    QTest::mouseClick(Child<PictureButton>(w, "btnElimina"), Qt::LeftButton);
    QVERIFY(WriteFileBytes(program_ + QStringLiteral("Rossi.vin"), {}));
    // Rebuilds the list by hand, since the file was written while the window was shown.
    w.RebuildList();
    QTest::mouseClick(Child<PictureButton>(w, "btnApri"), Qt::LeftButton);
    QTest::mouseClick(Child<PictureButton>(w, "btnElimina"), Qt::LeftButton);
    const QStringList expected { TfrmApriVini::EmptyListMessage, TfrmApriVini::EmptyListMessage,
                                 TfrmApriVini::SelectToOpenMessage, TfrmApriVini::SelectToDeleteMessage };
    QCOMPARE(context_->messages.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        QCOMPARE(context_->messages[i].text, expected[i]);
        QCOMPARE(context_->messages[i].kind, MsgKind::Warning);
    }
    QVERIFY(w.isVisible());
    QCOMPARE(left.count(), 0);
    QVERIFY(QFileInfo::exists(program_ + QStringLiteral("Rossi.vin")));
    // A double-click does nothing.
    const QRect rect = FileList(w)->visualItemRect(FileList(w)->item(0));
    // A double-click on an entry raises no message and does not leave the window.
    QTest::mouseDClick(FileList(w)->viewport(), Qt::LeftButton, {}, rect.center());
    QVERIFY(w.isVisible());
    QCOMPARE(context_->messages.size(), expected.size());
}

void TestCatalogues::openHandsOver()
{
    QVERIFY(WriteFileBytes(program_ + QStringLiteral("Bianchi.vin"), {}));
    QVERIFY(WriteFileBytes(program_ + QStringLiteral("Rossi.vin"), {}));
    TfrmApriVini w(*context_);
    QSignalSpy handed(&w, &TfrmApriVini::handOver);
    QSignalSpy left(&w, &TfrmApriVini::leaveToStart);
    w.show();
    // Row 1 is "Rossi.vin", after "Bianchi.vin" in the sorted list.
    const QRect rect = FileList(w)->visualItemRect(FileList(w)->item(1));
    QTest::mouseClick(FileList(w)->viewport(), Qt::LeftButton, {}, rect.center());
    QCOMPARE(FileList(w)->selectedItems().first()->text(), QStringLiteral("Rossi.vin"));
    QTest::mouseClick(Child<PictureButton>(w, "btnApri"), Qt::LeftButton);
    QCOMPARE(handed.count(), 1);
    // handOver carries the catalogue's full path, then its name without the ".vin" ending.
    QCOMPARE(handed[0][0].toString(), program_ + QStringLiteral("Rossi.vin"));
    QCOMPARE(handed[0][1].toString(), QStringLiteral("Rossi"));
    QCOMPARE(left.count(), 0);
    // Leaving for the card window emits no leaveToStart and hides the window.
    QCOMPARE(w.leavingTo(), TfrmApriVini::Leaving::ToCard);
    QVERIFY(!w.isVisible());
    QVERIFY(context_->messages.isEmpty());

    // Shown again it is back to "avvio": closing it now leads to the start window.
    w.show();
    QCOMPARE(w.leavingTo(), TfrmApriVini::Leaving::ToStart);
    QVERIFY(FileList(w)->selectedItems().isEmpty());
    QVERIFY(w.close());
    QCOMPARE(left.count(), 1);
    QCOMPARE(handed.count(), 1);
}

// Delete asks first: No keeps the file and the selection, Yes deletes only the selected catalogue
// and rebuilds the list with no selection.
void TestCatalogues::deleteNoAndYes()
{
    for (const char* name : { "Bianchi.vin", "Rossi.vin", "Verdi.vin" })
        QVERIFY(WriteFileBytes(program_ + QString::fromLatin1(name), {}));
    // Photos of the deleted catalogue's cards stay.
    QVERIFY(QDir().mkpath(program_ + QStringLiteral("Enovarex")));
    QVERIFY(WriteFileBytes(program_ + QStringLiteral("Enovarex/Rossi_Foto_1.jpg"), "jpeg"));

    TfrmApriVini w(*context_);
    QSignalSpy handed(&w, &TfrmApriVini::handOver);
    QSignalSpy left(&w, &TfrmApriVini::leaveToStart);
    w.show();
    FileList(w)->item(1)->setSelected(true);

    context_->confirmations.enqueue(MsgAnswer::No);
    QTest::mouseClick(Child<PictureButton>(w, "btnElimina"), Qt::LeftButton);
    QCOMPARE(context_->messages.size(), 1);
    QCOMPARE(context_->messages[0].text, TfrmApriVini::ConfirmDeleteMessage);
    QCOMPARE(context_->messages[0].kind, MsgKind::Confirmation);
    QVERIFY(QFileInfo::exists(program_ + QStringLiteral("Rossi.vin")));
    QCOMPARE(FileList(w)->count(), 3);
    QCOMPARE(FileList(w)->selectedItems().first()->text(), QStringLiteral("Rossi.vin"));

    context_->confirmations.enqueue(MsgAnswer::Yes);
    QTest::mouseClick(Child<PictureButton>(w, "btnElimina"), Qt::LeftButton);
    QCOMPARE(context_->lastMessage(), TfrmApriVini::DeletedMessage);
    QCOMPARE(context_->messages.last().kind, MsgKind::Information);
    QVERIFY(!QFileInfo::exists(program_ + QStringLiteral("Rossi.vin")));
    // Files in the program's "Enovarex" sub-folder named after the catalogue are not removed with
    // it.
    QVERIFY(QFileInfo::exists(program_ + QStringLiteral("Enovarex/Rossi_Foto_1.jpg")));
    QCOMPARE(entries(FileList(w)), (QStringList { QStringLiteral("Bianchi.vin"), QStringLiteral("Verdi.vin") }));
    QVERIFY(FileList(w)->selectedItems().isEmpty());
    QCOMPARE(Child<QLabel>(w, "lblCreati")->text(), QStringLiteral("Sono stati creati 2 cataloghi vini."));
    QCOMPARE(w.leavingTo(), TfrmApriVini::Leaving::ToStart);

    // After a delete the window still leads back to the start window on close, and nothing is
    // handed over.
    QVERIFY(w.close());
    QCOMPARE(left.count(), 1);
    QCOMPARE(handed.count(), 0);
}

void TestCatalogues::importIntoTheSelectedCatalogue()
{
    TfrmApriVini w(*context_);
    w.show();
    // Beside the bin, clear of the list and of the instructions.
    QCOMPARE(Child<PictureButton>(w, "btnImporta")->geometry(), QRect(253, 196, 48, 48));
    QVERIFY(!Child<PictureButton>(w, "btnImporta")->geometry().intersects(FileList(w)->geometry()));
    QVERIFY(!Child<PictureButton>(w, "btnImporta")
                 ->geometry()
                 .intersects(Child<SvgPicture>(w, "icoIstruzioni")->geometry()));
    QCOMPARE(Child<PictureButton>(w, "btnImporta")->hint(),
             QStringLiteral("Importa nel catalogo selezionato le schede di un file CSV"));

    // The usual warnings: an empty list, then nothing selected.
    Child<PictureButton>(w, "btnImporta")->click();
    QVERIFY(WriteFileBytes(program_ + QStringLiteral("Bianchi.vin"), {}));
    // "Rossi.vin" starts with one serialised card, so the imported cards must be appended after
    // it.
    QVERIFY(WriteFileBytes(program_ + QStringLiteral("Rossi.vin"), NamedCard(QStringLiteral("Barolo")).serialise()));
    w.RebuildList();
    Child<PictureButton>(w, "btnImporta")->click();
    QCOMPARE(context_->messages.size(), 2);
    QCOMPARE(context_->messages[0].text, TfrmApriVini::EmptyListMessage);
    QCOMPARE(context_->messages[1].text, TfrmApriVini::SelectToImportMessage);
    QCOMPARE(context_->messages[1].kind, MsgKind::Warning);

    // A file chosen, previewed and imported: the cards go to the selected catalogue's end.
    FileList(w)->item(1)->setSelected(true);
    const QString csv = folder_->file(QStringLiteral("listino.csv"));
    // A semicolon-separated header line and two data rows with CR LF line ends.
    QVERIFY(WriteFileBytes(csv, "Nome vino;Produttore;Annata\r\nSoave;Cantina Verdi;2021\r\nAmarone;Bianchi;2016\r\n"));
    context_->openAnswers.enqueue(csv);
    context_->dialogHandlers.enqueue([](QDialog& dialog) {
        // The file is read off the interface thread; Importa is there once it has been.
        auto* importa = dialog.findChild<QPushButton*>(QStringLiteral("btnImporta"));
        // Waits up to 30 seconds for the preview to enable Importa, then up to 30 more for the
        // dialog to close after the click.
        QVERIFY(QTest::qWaitFor([importa] { return importa->isEnabled(); }, 30'000));
        importa->click();
        QVERIFY(QTest::qWaitFor([&dialog] { return !dialog.isVisible(); }, 30'000));
    });
    Child<PictureButton>(w, "btnImporta")->click();
    QCOMPARE(context_->openCalls.size(), 1);
    QCOMPARE(context_->openCalls[0].title, QStringLiteral("Selezionare il file CSV da importare:"));
    QVERIFY(context_->openCalls[0].filter.startsWith(QStringLiteral("File CSV (*.csv)")));
    // Exactly one modal dialog ran, recorded under its object name.
    QCOMPARE(context_->dialogsShown, QStringList { QStringLiteral("frmImportaCsv") });
    const QByteArray stored = ReadFileBytes(program_ + QStringLiteral("Rossi.vin"));
    // One existing record plus two imported gives three records; the third, at offset 2 *
    // RecordSize, is the last CSV row, so file order is kept.
    QCOMPARE(stored.size(), 3 * RecordSize);
    QCOMPARE(WineRecord::deserialise(stored.constData() + 2 * RecordSize).text(Field::Nome), QStringLiteral("Amarone"));
    // The unselected catalogue stays empty.
    QCOMPARE(ReadFileBytes(program_ + QStringLiteral("Bianchi.vin")), QByteArray());

    // Cancelling the file dialog changes nothing.
    context_->openAnswers.enqueue(QString());
    Child<PictureButton>(w, "btnImporta")->click();
    QCOMPARE(ReadFileBytes(program_ + QStringLiteral("Rossi.vin")), stored);
}

void TestCatalogues::deleteFailureKeepsCatalogue_data()
{
    // false protects the catalogue file itself, true makes the whole program folder read-only.
    QTest::addColumn<bool>("readOnlyMedium");
    QTest::newRow("protected file") << false;
    QTest::newRow("read-only medium") << true;
}

void TestCatalogues::deleteFailureKeepsCatalogue()
{
    QFETCH(bool, readOnlyMedium);
    QVERIFY(WriteFileBytes(program_ + QStringLiteral("Rossi.vin"), {}));
    // Only one of the two fault objects is made, yet both are declared here so the chosen one
    // lives until the end of the test.
    std::unique_ptr<ImmutableFile> immutable;
    std::unique_ptr<ReadOnlyFolder> readOnly;
    if (readOnlyMedium) {
        readOnly = std::make_unique<ReadOnlyFolder>(program_);
        REQUIRE_FAULT(*readOnly);
    } else {
        immutable = std::make_unique<ImmutableFile>(program_ + QStringLiteral("Rossi.vin"));
        REQUIRE_FAULT(*immutable);
    }
    TfrmApriVini w(*context_);
    w.show();
    FileList(w)->item(0)->setSelected(true);
    context_->confirmations.enqueue(MsgAnswer::Yes);
    QTest::mouseClick(Child<PictureButton>(w, "btnElimina"), Qt::LeftButton);
    // The confirmation, then a warning that starts with NotDeletedMessage and carries something
    // more after it.
    QCOMPARE(context_->messages.size(), 2);
    QVERIFY(context_->messages[1].text.startsWith(TfrmApriVini::NotDeletedMessage));
    QVERIFY(context_->messages[1].text.size() > TfrmApriVini::NotDeletedMessage.size());
    QCOMPARE(context_->messages[1].kind, MsgKind::Warning);
    QVERIFY(QFileInfo::exists(program_ + QStringLiteral("Rossi.vin")));
    // The list is rebuilt from the folder, still showing the catalogue, with nothing selected.
    QCOMPARE(entries(FileList(w)), QStringList { QStringLiteral("Rossi.vin") });
    QVERIFY(FileList(w)->selectedItems().isEmpty());
    QCOMPARE(w.leavingTo(), TfrmApriVini::Leaving::ToStart);
}

// Listing shows zero catalogues without a message, while creating raises one error and keeps the
// window; the blocking file stays a file.
void TestCatalogues::unusableProgramFolder()
{
    // The program folder's parent is a regular file: nothing can be listed or made there.
    QVERIFY(WriteFileBytes(folder_->file(QStringLiteral("file")), {}));
    // The program folder's path runs through a regular file, so it can neither be listed nor
    // created.
    TestContext blocked(folder_->file(QStringLiteral("file/Enovarex/")));
    TfrmApriVini list(blocked);
    list.show();
    QCOMPARE(FileList(list)->count(), 0);
    QCOMPARE(Child<QLabel>(list, "lblCreati")->text(), QStringLiteral("Sono stati creati 0 cataloghi vini."));

    TfrmCreaVini create(blocked);
    create.show();
    TypeText(NameField(create), QStringLiteral("Rossi"));
    QTest::mouseClick(Child<PictureButton>(create, "btnApplica"), Qt::LeftButton);
    QCOMPARE(blocked.messages.size(), 1);
    QCOMPARE(blocked.messages[0].kind, MsgKind::Error);
    QVERIFY(create.isVisible());
    QVERIFY(QFileInfo(folder_->file(QStringLiteral("file"))).isFile());
    QVERIFY(blocked.failures.isEmpty());
}

ENOVAREX_TEST_MAIN(TestCatalogues)
#include "tst_gui_catalogues.moc"
