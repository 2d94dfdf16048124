/*
 * Drives the attachment dialog TfrmAllegaCartella against a TfrmVini card window built on a
 * throwaway program folder, checking how its three slots are shown, filled by Browse, cleared,
 * applied, cancelled and opened. Each test builds a Fixture, seeds the card window's six
 * attachment fields with setSlots, and only then constructs the dialog, which takes the slots from
 * the card as it is built. Answers queued on the TestContext (openAnswers, confirmations,
 * dialogHandlers) are used in place of the file dialog, the message boxes and the modal run, while
 * the context records messages, open calls and shell opens for the asserts. Disk faults come from
 * SmallDisk, ImmutableFile and ReadOnlyFolder, each checked with REQUIRE_FAULT before use.
 */
#include "Faults.h"
#include "Fixtures.h"
#include "editor/AllegaCartella.h"
#include "editor/Vini.h"
#include "storage/CatalogueStore.h"
#include "support/FindChild.h"
#include "support/GuiTest.h"
#include "support/TestContext.h"
#include "support/TestMain.h"
#include "ui/Widgets.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <cerrno>
#include <cstring>

using namespace Qt::StringLiterals;
#include <QLineEdit>
#include <QPushButton>

namespace
{

// The widget of attachment slot `slot` (0 to 2): its name is `prefix` and "01" to "03".
template <typename T> T* SlotPart(const QObject& dialog, const char* prefix, int slot)
{
    // Builds prefix, a literal "0", then slot + 1, so "txtFile" with slot 2 gives "txtFile03"; the
    // fixed "0" only fits one-digit numbers, which the three slots keep.
    const QByteArray name = prefix + QByteArrayLiteral("0") + QByteArray::number(slot + 1);
    return Child<T>(dialog, name.constData());
}

// The dialog's confirmation text is compared whole, CR LF pairs included, so any change to its
// wording or line endings must be copied here.
const QString kOverwrite
    = QStringLiteral("Attenzione: nella cartella dei documenti allegati \u00e8 presente un file con lo stesso nome."
                     "\r\n\r\nSi vuole sovrascrivere il file esistente?");

// The system's own words for an error, as the messages carry them.
QString Reason(int error)
{
    // strerror gives the C library's text for the errno in the current locale, and fromLocal8Bit
    // decodes it with the local codec, so ENOSPC yields the same words the dialog puts at the end
    // of its message.
    return QString::fromLocal8Bit(std::strerror(error));
}

// The copy's failure as the dialog reports it: naming the file, then where and why.
QString CopyFailed(const QString& name, const QString& cause)
{
    // Only the common head of the message: tests either match it with startsWith or pass a cause
    // that already ends in ": " and the reason; the separator is "\n\r\n\r", not CR LF, and must
    // match byte for byte.
    return QStringLiteral("Attenzione: il sistema non permette di copiare il file \"") + name
        + QStringLiteral("\" nella cartella dei documenti allegati.\n\r\n\r") + cause;
}

// Members are built in declaration order: folder first, then a context on its path, then the card
// window on that context; reordering them would hand an unbuilt folder's path to the context.
struct Fixture {
    TestFolder folder;
    TestContext context { folder.path() };
    TfrmVini vini { context };
    QTemporaryDir elsewhere; // where the user's own files are

    // The trailing slash lets tests append a file name directly; nothing here creates the folder,
    // so tests can check it is absent until a Browse copies into it.
    QString attachments() const { return folder.file(QStringLiteral("Documenti_Allegati/")); }

    // Writes the user's file outside the program folder and returns its path, which tests queue as
    // the file dialog's answer.
    QString userFile(const QString& name, const QByteArray& content)
    {
        const QString path = elsewhere.filePath(name);
        QFile file(path);
        // A failed open or a short write aborts the run with qFatal, since QVERIFY returns without
        // a value and cannot be used in a function that returns a QString.
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            qFatal("cannot write fixture");
        return path;
    }

    void setSlots(const QStringList& files, const QStringList& descs)
    {
        // Indexed by slot: position i holds the file and description fields of slot i.
        const Field f[3] = { Field::File01, Field::File02, Field::File03 };
        const Field d[3] = { Field::Desc01, Field::Desc02, Field::Desc03 };
        for (int i = 0; i < 3; ++i) {
            // QStringList::value returns an empty string past the end, so shorter lists clear the
            // remaining slots: setSlots({"a.pdf"}, {"A"}) leaves slots 1 and 2 empty in both
            // fields.
            vini.setControlText(f[i], files.value(i));
            vini.setControlText(d[i], descs.value(i));
        }
    }

    // The card window's six attachment fields, File01 .. Desc03.
    QStringList attachmentTexts() const
    {
        // Three file names then three descriptions, the order every expected list in the tests
        // follows.
        QStringList texts;
        for (Field field : { Field::File01, Field::File02, Field::File03, Field::Desc01, Field::Desc02, Field::Desc03 })
            texts << vini.controlText(field);
        return texts;
    }
};

} // namespace

class TestAttachments : public GuiTest
{
    Q_OBJECT

private Q_SLOTS:
    void opensWithTheCardsSlots();
    void textsInTwelvePointVerdanaAsInTheCardWindow();
    void browseCopiesIntoTheFolder();
    void browseAsksBeforeOverwriting_data();
    void browseAsksBeforeOverwriting();
    void cancelledBrowseChangesNothing();
    void failedBrowseSaysWhyAndKeepsTheOldName();
    void copyThatTheDiskRefuses();
    void copyOntoAFullDiskAttachesNothing();
    void deleteApplySaveKeepsTheDescription();
    void annullaChangesNothing();
    void openHandsTheQuotedPathToTheShell();
    void enterInAFieldPressesNoButton();
    void storedPathsOpenOnlyInsideTheFolder_data();
    void storedPathsOpenOnlyInsideTheFolder();
};

// Card texts padded with blanks reach the dialog trimmed: "  scheda tecnica.pdf " shows as "scheda
// tecnica.pdf" and "   " as empty, so Apri is enabled for slot 1 only, the one with a non-blank
// file name.
void TestAttachments::opensWithTheCardsSlots()
{
    Fixture f;
    f.setSlots({ QString(), QStringLiteral("  scheda tecnica.pdf "), QStringLiteral("   ") },
               { QStringLiteral("uno"), QStringLiteral(" Scheda 2019 "), QString() });
    TfrmAllegaCartella dialog(f.context, f.vini);
    QCOMPARE(dialog.windowTitle(), QStringLiteral(" Allega file"));
    // A fixed size: equal minimum and maximum sizes mean the user cannot resize the dialog.
    QCOMPARE(dialog.size(), QSize(634, 534));
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    // No close button in the title bar, so the user leaves through Apply or Cancel.
    QVERIFY(!(dialog.windowFlags() & Qt::WindowCloseButtonHint));

    QCOMPARE(SlotPart<QLineEdit>(dialog, "txtFile", 1)->text(), QStringLiteral("scheda tecnica.pdf"));
    QCOMPARE(SlotPart<QLineEdit>(dialog, "txtDesc", 1)->text(), QStringLiteral("Scheda 2019"));
    QCOMPARE(SlotPart<QLineEdit>(dialog, "txtDesc", 0)->text(), QStringLiteral("uno"));
    QCOMPARE(SlotPart<QLineEdit>(dialog, "txtFile", 2)->text(), QString());
    QVERIFY(!SlotPart<QPushButton>(dialog, "btnApri", 0)->isEnabled());
    QVERIFY(SlotPart<QPushButton>(dialog, "btnApri", 1)->isEnabled());
    QVERIFY(!SlotPart<QPushButton>(dialog, "btnApri", 2)->isEnabled());
    for (int slot = 0; slot < 3; ++slot) {
        // The file name field is read-only, so only Browse or the delete image can change it.
        QVERIFY(SlotPart<QLineEdit>(dialog, "txtFile", slot)->isReadOnly());
        QCOMPARE(SlotPart<QLineEdit>(dialog, "txtFile", slot)->width(), 338);
        QCOMPARE(SlotPart<QLineEdit>(dialog, "txtDesc", slot)->width(), 552);
        QCOMPARE(SlotPart<PictureButton>(dialog, "imgCancella", slot)->size(), QSize(22, 22));
        QCOMPARE(SlotPart<QPushButton>(dialog, "btnSfoglia", slot)->text(), QStringLiteral("Sfoglia..."));
        QCOMPARE(SlotPart<QPushButton>(dialog, "btnApri", slot)->text(), QStringLiteral("Apri"));
    }
    // Tab order: slot by slot, then Apply, then Cancel.
    QList<QWidget*> expected;
    for (int slot = 0; slot < 3; ++slot)
        expected << SlotPart<QLineEdit>(dialog, "txtFile", slot) << SlotPart<QPushButton>(dialog, "btnSfoglia", slot)
                 << SlotPart<QPushButton>(dialog, "btnApri", slot) << SlotPart<QLineEdit>(dialog, "txtDesc", slot);
    expected << Child<QPushButton>(dialog, "btnApplica") << Child<QPushButton>(dialog, "btnAnnulla");
    // Walks the focus chain from each expected widget, skipping widgets without Tab focus, and
    // requires the next Tab stop to be the next expected widget; stopping at i + 1 < size makes
    // the last pair checked Apply then Cancel.
    for (qsizetype i = 0; i + 1 < expected.size(); ++i) {
        QWidget* next = expected[i]->nextInFocusChain();
        while (!(next->focusPolicy() & Qt::TabFocus))
            next = next->nextInFocusChain();
        QCOMPARE(next, expected[i + 1]);
    }
    QCOMPARE(Child<QPushButton>(dialog, "btnApplica")->text(), QStringLiteral("Applica e chiudi"));
    QCOMPARE(Child<QPushButton>(dialog, "btnAnnulla")->text(), QStringLiteral("Annulla"));
}

// Labels and fields must be 12 point, with the same pixel size as the card window's Nome field.
void TestAttachments::textsInTwelvePointVerdanaAsInTheCardWindow()
{
    Fixture f;
    TfrmAllegaCartella dialog(f.context, f.vini);
    // Shown first, so the fonts are resolved against a real screen and the label geometries are
    // laid out.
    dialog.show();
    const QFontInfo cardField(CardField(f.vini, Field::Nome)->font());
    for (int slot = 0; slot < 3; ++slot) {
        for (const QString& name : { QStringLiteral("lblNomeFile0%1"), QStringLiteral("lblDescFile0%1") }) {
            // "lblNomeFile0%1".arg(1) gives "lblNomeFile01"; the QVERIFY below fails the test
            // cleanly if a label is missing, instead of crashing on a null pointer.
            auto* label = dialog.findChild<QLabel*>(name.arg(slot + 1));
            QVERIFY(label);
            // QFontInfo reports the font actually matched, not the one asked for, so a fallback
            // with another size would fail here.
            QCOMPARE(QFontInfo(label->font()).pointSize(), 12);
            QCOMPARE(QFontInfo(label->font()).pixelSize(), cardField.pixelSize());
            // The label's whole text is inside it, not cut at the bottom or the right.
            QVERIFY(label->sizeHint().height() <= label->height());
            QVERIFY(label->sizeHint().width() <= label->width());
        }
        QCOMPARE(QFontInfo(SlotPart<QLineEdit>(dialog, "txtFile", slot)->font()).pointSize(), 12);
        QCOMPARE(QFontInfo(SlotPart<QLineEdit>(dialog, "txtDesc", slot)->font()).pointSize(), 12);
        // Description fields are bold as well as 12 point.
        QVERIFY(SlotPart<QLineEdit>(dialog, "txtDesc", slot)->font().bold());
    }
}

// Browse creates the attachments folder on demand, copies the chosen file into it, and shows only
// the file name in the slot.
void TestAttachments::browseCopiesIntoTheFolder()
{
    Fixture f;
    const QString source = f.userFile(QStringLiteral("listino prezzi.pdf"), "%PDF listino");
    TfrmAllegaCartella dialog(f.context, f.vini);
    dialog.setCaller(DialogCaller::CardWindow);
    // Consumed by the one file dialog the Browse click opens; the context records its title and
    // filter in openCalls.
    f.context.openAnswers.enqueue(source);
    QVERIFY(!QFileInfo::exists(f.attachments()));
    SlotPart<QPushButton>(dialog, "btnSfoglia", 2)->click();

    QCOMPARE(f.context.openCalls.size(), 1);
    QCOMPARE(f.context.openCalls[0].title, QStringLiteral("Selezionare il file da allegare:"));
    QCOMPARE(f.context.openCalls[0].filter, QStringLiteral("Tutti i file (*)"));
    QCOMPARE(SlotPart<QLineEdit>(dialog, "txtFile", 2)->text(), QStringLiteral("listino prezzi.pdf"));
    QVERIFY(SlotPart<QPushButton>(dialog, "btnApri", 2)->isEnabled());
    // The copy must hold the source's bytes, and the listing, hidden files included, must contain
    // only that file, so no temporary file is left behind.
    QCOMPARE(ReadFileBytes(f.attachments() + QStringLiteral("listino prezzi.pdf")), QByteArray("%PDF listino"));
    QCOMPARE(QDir(f.attachments()).entryList(QDir::Files | QDir::Hidden), QStringList { u"listino prezzi.pdf"_s });
    QVERIFY(f.context.messages.isEmpty());

    // The card window's labels change only with Apply.
    QCOMPARE(f.vini.controlText(Field::File03), QString());
    // The padded description is stored trimmed on Apply: "  Listino 2024  " becomes "Listino 2024"
    // in Desc03.
    SlotPart<QLineEdit>(dialog, "txtDesc", 2)->setText(QStringLiteral("  Listino 2024  "));
    Child<QPushButton>(dialog, "btnApplica")->click();
    QCOMPARE(f.attachmentTexts(),
             (QStringList { QString(), QString(), QStringLiteral("listino prezzi.pdf"), QString(), QString(),
                            QStringLiteral("Listino 2024") }));
    // Apply closes the dialog as accepted.
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(f.context.failures.isEmpty());
}

void TestAttachments::browseAsksBeforeOverwriting_data()
{
    // Each row gives the answer to the overwrite question and the bytes the folder's file must
    // hold afterwards.
    QTest::addColumn<MsgAnswer>("answer");
    QTest::addColumn<QByteArray>("kept");
    QTest::newRow("No keeps the folder's file") << MsgAnswer::No << QByteArray("old");
    QTest::newRow("Yes replaces it") << MsgAnswer::Yes << QByteArray("new listino");
}

// A file of the same name already sits in the folder, so the dialog must ask once; No keeps "old"
// and Yes copies "new listino" over it.
void TestAttachments::browseAsksBeforeOverwriting()
{
    QFETCH(MsgAnswer, answer);
    QFETCH(QByteArray, kept);
    Fixture f;
    QVERIFY(QDir().mkpath(f.attachments()));
    {
        QFile old(f.attachments() + QStringLiteral("listino.pdf"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    const QString source = f.userFile(QStringLiteral("listino.pdf"), "new listino");
    f.setSlots({ QStringLiteral("altro.pdf") }, { QStringLiteral("desc") });
    TfrmAllegaCartella dialog(f.context, f.vini);
    f.context.openAnswers.enqueue(source);
    // The queued answer is consumed by the single confirmation; the asserts below show no other
    // message is raised either way.
    f.context.confirmations.enqueue(answer);
    SlotPart<QPushButton>(dialog, "btnSfoglia", 0)->click();

    QCOMPARE(f.context.messages.size(), 1);
    QCOMPARE(f.context.messages[0].text, kOverwrite);
    QCOMPARE(f.context.messages[0].kind, MsgKind::Confirmation);
    // Either way the slot names the file in the folder.
    QCOMPARE(SlotPart<QLineEdit>(dialog, "txtFile", 0)->text(), QStringLiteral("listino.pdf"));
    QCOMPARE(ReadFileBytes(f.attachments() + QStringLiteral("listino.pdf")), kept);
    // Still one file in the folder: answering No neither copies under a second name nor leaves a
    // temporary file.
    QCOMPARE(QDir(f.attachments()).entryList(QDir::Files | QDir::Hidden), QStringList { u"listino.pdf"_s });
    QVERIFY(f.context.failures.isEmpty());
}

// An empty file dialog answer stands for the user cancelling: slot 0 keeps "a.pdf" with Apri
// enabled, slot 1 stays empty with Apri disabled, and the folder is not even created.
void TestAttachments::cancelledBrowseChangesNothing()
{
    Fixture f;
    f.setSlots({ QStringLiteral("a.pdf") }, { QStringLiteral("A") });
    TfrmAllegaCartella dialog(f.context, f.vini);
    f.context.openAnswers.enqueue(QString());
    SlotPart<QPushButton>(dialog, "btnSfoglia", 0)->click();
    f.context.openAnswers.enqueue(QString());
    SlotPart<QPushButton>(dialog, "btnSfoglia", 1)->click();
    QCOMPARE(SlotPart<QLineEdit>(dialog, "txtFile", 0)->text(), QStringLiteral("a.pdf"));
    QVERIFY(SlotPart<QPushButton>(dialog, "btnApri", 0)->isEnabled());
    QCOMPARE(SlotPart<QLineEdit>(dialog, "txtFile", 1)->text(), QString());
    QVERIFY(!SlotPart<QPushButton>(dialog, "btnApri", 1)->isEnabled());
    QVERIFY(!QFileInfo::exists(f.attachments()));
    QVERIFY(f.context.messages.isEmpty());
    QVERIFY(f.context.failures.isEmpty());
}

// Two failure kinds, each leaving the slot's previous name in place and raising one error that
// names the target path.
void TestAttachments::failedBrowseSaysWhyAndKeepsTheOldName()
{
    // The folder cannot be made: a regular file has its name.
    {
        Fixture f;
        // A regular file named like the attachments folder makes creating the folder fail.
        QFile blocker(f.folder.file(QStringLiteral("Documenti_Allegati")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        f.setSlots({ QStringLiteral("vecchia.png") }, {});
        TfrmAllegaCartella dialog(f.context, f.vini);
        f.context.openAnswers.enqueue(f.userFile(QStringLiteral("etichetta.png"), "png"));
        SlotPart<QPushButton>(dialog, "btnSfoglia", 0)->click();
        QCOMPARE(SlotPart<QLineEdit>(dialog, "txtFile", 0)->text(), QStringLiteral("vecchia.png"));
        // The blocking file is left as it was: the dialog does not remove it to make room for the
        // folder.
        QVERIFY(QFileInfo(f.folder.file(QStringLiteral("Documenti_Allegati"))).isFile());
        QCOMPARE(f.context.messages.size(), 1);
        QCOMPARE(f.context.messages[0].kind, MsgKind::Error);
        const QString target = QDir::toNativeSeparators(f.attachments() + QStringLiteral("etichetta.png"));
        // Only the head is checked here; the text after the target path depends on how the folder
        // failure is reported.
        QVERIFY2(f.context.messages[0].text.startsWith(CopyFailed(QStringLiteral("etichetta.png"), target)),
                 qPrintable(f.context.messages[0].text));
        QVERIFY(f.context.failures.isEmpty());
    }
    // The source cannot be read (a folder, or vanished): the file already in the folder stays
    // whole, and the message names the source and why it could not be read.
    Fixture f;
    QVERIFY(QDir().mkpath(f.attachments()));
    const QString target = f.attachments() + QStringLiteral("scheda.pdf");
    {
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old content");
    }
    // A directory named "scheda.pdf" as the source, so reading it fails with EISDIR; the second
    // source lies in a missing folder and fails with ENOENT.
    QVERIFY(QDir(f.elsewhere.path()).mkdir(QStringLiteral("scheda.pdf")));
    const QList<std::pair<QString, int>> sources
        = { { f.elsewhere.filePath(QStringLiteral("scheda.pdf")), EISDIR },
            { f.elsewhere.filePath(QStringLiteral("sparito/scheda.pdf")), ENOENT } };
    f.setSlots({ QString(), QStringLiteral("vecchia.pdf") }, {});
    TfrmAllegaCartella dialog(f.context, f.vini);
    // The target already exists, so each attempt first asks to overwrite, answered Yes, and only
    // then fails while reading the source.
    for (const auto& [source, error] : sources) {
        // Cleared per attempt so messages[0] is this attempt's question and messages[1] its error.
        f.context.messages.clear();
        f.context.openAnswers.enqueue(source);
        f.context.confirmations.enqueue(MsgAnswer::Yes);
        SlotPart<QPushButton>(dialog, "btnSfoglia", 1)->click();
        QCOMPARE(SlotPart<QLineEdit>(dialog, "txtFile", 1)->text(), QStringLiteral("vecchia.pdf"));
        QCOMPARE(ReadFileBytes(target), QByteArray("old content"));
        QCOMPARE(f.context.messages.size(), 2); // the overwrite question, then the failure
        QCOMPARE(f.context.messages[1].kind, MsgKind::Error);
        const QString& text = f.context.messages[1].text;
        QVERIFY2(text.startsWith(CopyFailed(QStringLiteral("scheda.pdf"), QDir::toNativeSeparators(target))),
                 qPrintable(text));
        // The message must name the source and end with the system's words for that errno, after
        // the head that names the target.
        QVERIFY2(text.contains(source) && text.endsWith(Reason(error)), qPrintable(text));
    }
    // Neither attempt may leave a partial copy or temporary file beside the original.
    QCOMPARE(QDir(f.attachments()).entryList(QDir::Files | QDir::Hidden), QStringList { u"scheda.pdf"_s });
    QVERIFY(f.context.failures.isEmpty());
}

void TestAttachments::copyThatTheDiskRefuses()
{
    // A full disk, a read-only medium, a protected file: the copy fails and says why, the
    // slot keeps the name it had, the file of that name in the folder stays byte for byte,
    // no temporary file is left behind.
    SmallDisk disk(256 * 1024);
    REQUIRE_FAULT(disk);
    TestContext context(disk.path());
    TfrmVini vini(context);
    vini.setControlText(Field::File01, QStringLiteral("vecchio.pdf"));
    QTemporaryDir elsewhere;
    const QString source = elsewhere.filePath(QStringLiteral("listino.pdf"));
    {
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Small enough to sit in a write buffer until the end: the failure comes late.
        file.write(QByteArray(6 * 1024, 'n'));
    }
    const QString folder = disk.path() + QStringLiteral("Documenti_Allegati/");
    QVERIFY(QDir().mkpath(folder));
    const QString target = folder + QStringLiteral("listino.pdf");
    {
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("listino vecchio");
    }
    TfrmAllegaCartella dialog(context, vini);
    // Each attempt clears the messages, queues the source and a Yes, browses slot 0, then checks
    // that the slot, the old target bytes and the folder are untouched and that the error is the
    // head plus the native target path, ": " and the reason for the given errno.
    const auto attempt = [&](int error) {
        context.messages.clear();
        context.openAnswers.enqueue(source);
        context.confirmations.enqueue(MsgAnswer::Yes);
        SlotPart<QPushButton>(dialog, "btnSfoglia", 0)->click();
        QCOMPARE(SlotPart<QLineEdit>(dialog, "txtFile", 0)->text(), QStringLiteral("vecchio.pdf"));
        QCOMPARE(ReadFileBytes(target), QByteArray("listino vecchio"));
        QCOMPARE(LeftoverTemporaryFiles(folder), QStringList());
        QCOMPARE(context.messages.size(), 2);
        QCOMPARE(context.messages[1].kind, MsgKind::Error);
        QCOMPARE(context.messages[1].text,
                 CopyFailed(QStringLiteral("listino.pdf"),
                            QDir::toNativeSeparators(target) + QStringLiteral(": ") + Reason(error)));
    };
    // 0 bytes free fails at once; 4096 is below the 6144-byte source, so the copy can start and
    // fail only once the data is flushed, the late failure the source size was chosen for.
    for (const qint64 freeBytes : { qint64(0), qint64(4096) }) {
        QVERIFY2(disk.leaveFree(freeBytes), qPrintable(disk.why()));
        attempt(ENOSPC);
    }
    // Room comes back so the next two failures come from the file and folder protections, not from
    // space.
    disk.unfill();
    {
        // Each protection lives in its own block so it ends at the closing brace; the final
        // Browse, which must succeed, needs both gone.
        ImmutableFile protectedFile(target);
        REQUIRE_FAULT(protectedFile);
        attempt(EPERM);
    }
    {
        ReadOnlyFolder readOnly(folder);
        REQUIRE_FAULT(readOnly);
        attempt(EROFS);
    }
    // With room again the copy replaces the old file whole, and the slot names it.
    context.messages.clear();
    context.openAnswers.enqueue(source);
    context.confirmations.enqueue(MsgAnswer::Yes);
    SlotPart<QPushButton>(dialog, "btnSfoglia", 0)->click();
    // Once the copy can succeed it replaces the old 15 bytes with all 6144 bytes of the source.
    QCOMPARE(ReadFileBytes(target), QByteArray(6 * 1024, 'n'));
    QCOMPARE(SlotPart<QLineEdit>(dialog, "txtFile", 0)->text(), QStringLiteral("listino.pdf"));
    QCOMPARE(context.messages.size(), 1); // only the overwrite question
    QVERIFY(context.failures.isEmpty());
}

// With no room from the start and no same-named file, no question is asked, so the only message is
// the ENOSPC error naming the target the copy would have made.
void TestAttachments::copyOntoAFullDiskAttachesNothing()
{
    // A program folder on a disk with no room left: nothing lands in the attachments folder,
    // the slot keeps its name, the user is told which file and why.
    SmallDisk disk(256 * 1024);
    REQUIRE_FAULT(disk);
    TestContext context(disk.path());
    TfrmVini vini(context);
    vini.setControlText(Field::File02, QStringLiteral("vecchio.pdf"));
    vini.setControlText(Field::Desc02, QStringLiteral("Listino"));
    QTemporaryDir elsewhere;
    const QString source = elsewhere.filePath(QStringLiteral("listino 2025.pdf"));
    QVERIFY(WriteFileBytes(source, QByteArray(20 * 1024, 'n')));
    QVERIFY2(disk.leaveFree(0), qPrintable(disk.why()));
    TfrmAllegaCartella dialog(context, vini);
    dialog.setCaller(DialogCaller::CardWindow);
    context.openAnswers.enqueue(source);
    SlotPart<QPushButton>(dialog, "btnSfoglia", 1)->click();

    // Built by hand because the program folder here is the small disk, not a Fixture's folder.
    const QString folder = disk.path() + QStringLiteral("Documenti_Allegati/");
    QCOMPARE(context.messages.size(), 1);
    QCOMPARE(context.messages[0].kind, MsgKind::Error);
    QCOMPARE(context.messages[0].text,
             CopyFailed(QStringLiteral("listino 2025.pdf"),
                        QDir::toNativeSeparators(folder + QStringLiteral("listino 2025.pdf")) + QStringLiteral(": ")
                            + Reason(ENOSPC)));
    QCOMPARE(SlotPart<QLineEdit>(dialog, "txtFile", 1)->text(), QStringLiteral("vecchio.pdf"));
    QVERIFY(!QFileInfo::exists(folder + QStringLiteral("listino 2025.pdf")));
    // No partial target and no temporary file stay in the folder after the failed copy.
    QCOMPARE(LeftoverTemporaryFiles(folder), QStringList());
    // Applied, the card still names the file it had.
    Child<QPushButton>(dialog, "btnApplica")->click();
    QCOMPARE(vini.controlText(Field::File02), QStringLiteral("vecchio.pdf"));
    QVERIFY(context.failures.isEmpty());
}

// The delete image empties only the slot's file name; its description stays, is applied, and is
// saved into a catalogue with the card.
void TestAttachments::deleteApplySaveKeepsTheDescription()
{
    Fixture f;
    QVERIFY(QDir().mkpath(f.attachments()));
    QFile kept(f.attachments() + QStringLiteral("a.pdf"));
    QVERIFY(kept.open(QIODevice::WriteOnly));
    kept.close();
    CardField(f.vini, Field::Nome)->setText(QStringLiteral("Barolo"));
    CardField(f.vini, Field::Produttore)->setText(QStringLiteral("Rossi"));
    f.setSlots({ QStringLiteral("a.pdf"), QStringLiteral("b.pdf") },
               { QStringLiteral("Scheda A"), QStringLiteral("B") });

    TfrmAllegaCartella dialog(f.context, f.vini);
    dialog.setCaller(DialogCaller::CardWindow);
    // Slot 0's file exists in the folder, so the check after Apply shows clearing a slot leaves
    // the file on disk.
    SlotPart<PictureButton>(dialog, "imgCancella", 0)->click();
    QCOMPARE(SlotPart<QLineEdit>(dialog, "txtFile", 0)->text(), QString());
    QCOMPARE(SlotPart<QLineEdit>(dialog, "txtDesc", 0)->text(), QStringLiteral("Scheda A"));
    QVERIFY(!SlotPart<QPushButton>(dialog, "btnApri", 0)->isEnabled());
    QCOMPARE(f.vini.controlText(Field::File01), QStringLiteral("a.pdf")); // not before Apply
    Child<QPushButton>(dialog, "btnApplica")->click();
    QCOMPARE(f.attachmentTexts(),
             (QStringList { QString(), QStringLiteral("b.pdf"), QString(), QStringLiteral("Scheda A"),
                            QStringLiteral("B"), QString() }));
    QVERIFY(QFileInfo::exists(f.attachments() + QStringLiteral("a.pdf"))); // no file is deleted

    // Saves the card as CollectCard gathers it into a fresh catalogue, then reads it back at the
    // position AppendCard returned, so the asserts see what was written, not the window's fields.
    CatalogueStore store;
    store.OpenCatalogue(f.folder.file(QStringLiteral("Rossi.vin")));
    const int position = store.AppendCard(f.vini.CollectCard());
    const WineRecord saved = store.ReadCard(position);
    store.CloseCatalogue();
    QCOMPARE(saved.text(Field::File01), QString());
    QCOMPARE(saved.text(Field::Desc01), QStringLiteral("Scheda A"));
    QCOMPARE(saved.text(Field::File02), QStringLiteral("b.pdf"));
}

// Cancel must leave the card's six fields as they were, however many slots the dialog changed
// first.
void TestAttachments::annullaChangesNothing()
{
    Fixture f;
    const QStringList files = { QStringLiteral("a.pdf"), QStringLiteral("b.pdf"), QStringLiteral("c.pdf") };
    const QStringList descs = { QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C") };
    f.setSlots(files, descs);
    // Snapshot taken before the dialog exists, so anything the dialog writes to the card would
    // show as a difference.
    const QStringList before = f.attachmentTexts();

    // Also when opened the card window's way; a file copied by Browse stays in the folder.
    TfrmAllegaCartella dialog(f.context, f.vini);
    dialog.setCaller(DialogCaller::CardWindow);
    const QString source = f.userFile(QStringLiteral("nuovo.txt"), "nuovo");
    f.context.openAnswers.enqueue(source);
    // The handler runs once execDialog has the dialog running: it clears slot 0, browses slot 1,
    // which consumes the queued answer and copies the file, edits description 2, then presses
    // Annulla.
    f.context.dialogHandlers.enqueue([&](QDialog&) {
        SlotPart<PictureButton>(dialog, "imgCancella", 0)->click();
        SlotPart<QPushButton>(dialog, "btnSfoglia", 1)->click();
        SlotPart<QLineEdit>(dialog, "txtDesc", 2)->setText(QStringLiteral("cambiata"));
        Child<QPushButton>(dialog, "btnAnnulla")->click();
    });
    QCOMPARE(f.context.execDialog(dialog), int(QDialog::Rejected));
    QCOMPARE(f.attachmentTexts(), before);
    // Cancel does not undo a Browse copy: the copied file stays in the folder.
    QCOMPARE(ReadFileBytes(f.attachments() + QStringLiteral("nuovo.txt")), QByteArray("nuovo"));

    // Apply without the card window's mark delivers nothing either.
    TfrmAllegaCartella unmarked(f.context, f.vini);
    SlotPart<PictureButton>(unmarked, "imgCancella", 2)->click();
    Child<QPushButton>(unmarked, "btnApplica")->click();
    QCOMPARE(f.attachmentTexts(), before);
    QVERIFY(f.context.failures.isEmpty());
}

// Apri trims the stored name, appends it to the attachments folder's native path and wraps the
// whole in double quotes before handing it to the shell.
void TestAttachments::openHandsTheQuotedPathToTheShell()
{
    Fixture f;
    f.setSlots({ QString(), QStringLiteral(" listino prezzi.pdf ") }, {});
    TfrmAllegaCartella dialog(f.context, f.vini);
    SlotPart<QPushButton>(dialog, "btnApri", 1)->click();
    // The file need not exist: the shell is asked anyway and nothing is reported.
    QCOMPARE(f.context.opened,
             QStringList { QLatin1Char('"') + QDir::toNativeSeparators(f.attachments())
                           + QStringLiteral("listino prezzi.pdf\"") });
    QVERIFY(f.context.messages.isEmpty());
}

void TestAttachments::storedPathsOpenOnlyInsideTheFolder_data()
{
    // Expected opened name: the part after the last "/", or nothing when that part is empty or is
    // "..".
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("opened"); // file name inside the folder; empty: nothing opened
    // "../../x" opens only "x" inside the folder, and "/etc/passwd" opens "passwd" inside it;
    // "sub/" leaves nothing after its last slash; a backslash is not a separator here, so
    // "a\\b.pdf" stays whole.
    QTest::newRow("parent folders") << QStringLiteral("../../x") << QStringLiteral("x");
    QTest::newRow("absolute path") << QStringLiteral("/etc/passwd") << QStringLiteral("passwd");
    QTest::newRow("up only") << QStringLiteral("..") << QString();
    QTest::newRow("trailing separator") << QStringLiteral("sub/") << QString();
    QTest::newRow("backslash is a plain character") << QStringLiteral("a\\b.pdf") << QStringLiteral("a\\b.pdf");
}

void TestAttachments::storedPathsOpenOnlyInsideTheFolder()
{
    QFETCH(QString, stored);
    QFETCH(QString, opened);
    Fixture f;
    f.setSlots({ stored }, {});
    TfrmAllegaCartella dialog(f.context, f.vini);
    // Apri is enabled for any non-blank stored name, ".." included; what the click then opens is
    // checked below.
    QVERIFY(SlotPart<QPushButton>(dialog, "btnApri", 0)->isEnabled());
    SlotPart<QPushButton>(dialog, "btnApri", 0)->click();
    if (opened.isEmpty()) {
        QVERIFY(f.context.opened.isEmpty());
    } else {
        QCOMPARE(
            f.context.opened,
            QStringList { QLatin1Char('"') + QDir::toNativeSeparators(f.attachments()) + opened + QLatin1Char('"') });
    }
    // Browsing a file named like that copies it inside the folder only.
    const QString source = f.userFile(QStringLiteral("x"), "x");
    f.context.openAnswers.enqueue(source);
    SlotPart<QPushButton>(dialog, "btnSfoglia", 0)->click();
    // The copy lands in the attachments folder under the source's name "x", wherever the slot's
    // old name pointed.
    QCOMPARE(QDir(f.attachments()).entryList(QDir::Files), QStringList { u"x"_s });
    // QDir::Files lists only files, so this shows no file was written in the program folder
    // itself; the attachments sub-folder does not count.
    QCOMPARE(QDir(f.folder.path()).entryList(QDir::Files), QStringList());
    QVERIFY(f.context.failures.isEmpty());
}

// Return in a description field must not act as a default button: no file dialog, no shell open,
// the dialog still shown and the card unchanged.
void TestAttachments::enterInAFieldPressesNoButton()
{
    Fixture f;
    f.setSlots({ QStringLiteral("a.pdf"), QStringLiteral("b.pdf"), QStringLiteral("c.pdf") }, {});
    TfrmAllegaCartella dialog(f.context, f.vini);
    dialog.setCaller(DialogCaller::CardWindow);
    dialog.show();
    // Key events are sent only once the window is exposed, so the focus set on each field takes
    // effect.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    for (int slot = 0; slot < 3; ++slot) {
        SlotPart<QLineEdit>(dialog, "txtDesc", slot)->setFocus();
        QTest::keyClick(SlotPart<QLineEdit>(dialog, "txtDesc", slot), Qt::Key_Return);
    }
    QVERIFY(f.context.openCalls.isEmpty());
    QVERIFY(f.context.opened.isEmpty());
    QVERIFY(f.context.failures.isEmpty());
    QVERIFY(dialog.isVisible());
    QCOMPARE(f.attachmentTexts(),
             (QStringList { QStringLiteral("a.pdf"), QStringLiteral("b.pdf"), QStringLiteral("c.pdf"), QString(),
                            QString(), QString() }));
}

// TestAttachments is declared in this .cpp with Q_OBJECT, so its meta-object code comes from the
// .moc file included after this line.
ENOVAREX_TEST_MAIN(TestAttachments)
#include "tst_gui_attachments.moc"
