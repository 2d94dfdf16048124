/*
 * Runs the program's start-up journey through a WindowFlow: the password window, the
 * change-password window, the start window, and the create, list and card windows that the start
 * window hands over to. init writes a known password into a fresh TestFolder, then builds a
 * TestContext and a WindowFlow over it; the context records messages, dialogs and opened links
 * instead of showing them. Tests drive windows with simulated keys and clicks, finding widgets by
 * object name, and then check the visible windows, the recorded messages and the stored password
 * file. A few tests show a real QMessageBox and answer it from a polling QTimer.
 */
#include "BuildSettings.h"
#include "Faults.h"
#include "app/WindowFlow.h"
#include "editor/Vini.h"
#include "startup/Avvio.h"
#include "startup/CambiaPassword.h"
#include "startup/Crypt.h"
#include "startup/OpenURL.h"
#include "startup/Password.h"
#include "startup/PasswordFile.h"
#include "storage/ApriVini.h"
#include "storage/CreaVini.h"
#include "support/FindChild.h"
#include "support/GuiTest.h"
#include "support/TestContext.h"
#include "support/TestMain.h"
#include "ui/MessageBox.h"
#include "ui/Widgets.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTimer>
#include <functional>
#include <memory>

namespace
{

// This is the password init stores for every test, and the one each successful sign-in types.
const QString kInitial = QStringLiteral("benvenutoacasa");

// Records Show and Hide of the journey windows, in order.
class ShowHideRecorder : public QObject
{
public:
    // Entries read "show <name>" or "hide <name>" in arrival order, so a test can tell which of
    // two windows changed first.
    QStringList events;
    void watch(QWidget* w) { w->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            events << QStringLiteral("show ") + watched->objectName();
        else if (event->type() == QEvent::Hide)
            events << QStringLiteral("hide ") + watched->objectName();
        // Returning false passes every event on to the window, so watching it changes nothing.
        return false;
    }
};

// Drives the next real message box like a user: `handle` reads it and presses a button.
// Gives up after a few seconds, so a box that never comes cannot hang the test.
void DriveNextMessageBox(QTimer& driver, const std::function<void(QMessageBox*)>& handle)
{
    // It polls every 20 ms; after 250 polls without a box, about five seconds, it stops without
    // ever calling handle.
    driver.setInterval(20);
    // The counter lives in a shared_ptr because the lambda captures by value, and every call must
    // see and raise the same count.
    auto polls = std::make_shared<int>(0);
    QObject::connect(&driver, &QTimer::timeout, &driver, [&driver, handle, polls] {
        // Only a QMessageBox counts; any other modal widget is treated as no box yet.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            if (++*polls > 250)
                driver.stop();
            return;
        }
        // Stopping before handle makes the driver answer exactly one box, even if the handler
        // opens another.
        driver.stop();
        handle(box);
    });
    // Callers start the driver before the blocking message box call, so its ticks are served by
    // the box's own event loop.
    driver.start();
}

} // namespace

class TestStartup : public GuiTest
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void startsWithPasswordWindowOnly();
    void signIn_data();
    void signIn();
    void blankPasswordNeitherEnablesNorSubmits();
    void wrongPasswordEmptiesField();
    void storedPasswordProblems_data();
    void storedPasswordProblems();
    void changeWindowFieldsAndEnter();
    void changeRefusals();
    void changeSurvivesRestart();
    void changeCannotWrite_data();
    void changeCannotWrite();
    void handOvers_data();
    void handOvers();
    void programEnds_data();
    void programEnds();
    void startWindowPictures();
    void windowFrames();
    void openUrlMapping_data();
    void openUrlMapping();
    void realMessageBox_data();
    void realMessageBox();
    void longPathsWrapInTheMessageBox();
    void focusRectangleIsYellowWithAFadingBorder();

private:
    QStringList visibleWindows() const;
    void signInWith(const QString& typed);
    TfrmAvvio* reachStart();

    // flow_ is built over *context_, and context_ over folder_'s path, so cleanup resets them in
    // the reverse of init's order.
    std::unique_ptr<TestFolder> folder_;
    std::unique_ptr<TestContext> context_;
    std::unique_ptr<WindowFlow> flow_;
};

void TestStartup::init()
{
    folder_ = std::make_unique<TestFolder>();
    QVERIFY(folder_->dir.isValid());
    // The known password is on disk before the flow exists, so the first sign-in can read it.
    QVERIFY(WritePasswordValue(folder_->path(), StoredValueFor(kInitial).value()));
    context_ = std::make_unique<TestContext>(folder_->path());
    flow_ = std::make_unique<WindowFlow>(*context_);
}

void TestStartup::cleanup()
{
    flow_.reset();
    context_.reset();
    folder_.reset();
    GuiTest::cleanup();
}

// Lists the names of the flow's windows that are visible now, in windows() order. Windows are
// built only when first asked for, so an unbuilt window never appears here.
QStringList TestStartup::visibleWindows() const
{
    QStringList names;
    for (QWidget* w : flow_->windows()) {
        if (w->isVisible())
            names << w->objectName();
    }
    return names;
}

void TestStartup::signInWith(const QString& typed)
{
    TfrmPassword* w = flow_->password();
    // Clearing first means repeated calls type a fresh password rather than appending to the
    // field; Return then submits, as a user would.
    Child<QLineEdit>(*w, "txtPassword")->clear();
    TypeText(Child<QLineEdit>(*w, "txtPassword"), typed);
    QTest::keyClick(Child<QLineEdit>(*w, "txtPassword"), Qt::Key_Return);
}

// Signs in with the stored password and returns the start window that sign-in leads to.
TfrmAvvio* TestStartup::reachStart()
{
    flow_->start();
    signInWith(kInitial);
    return flow_->startWindow();
}

// After start, only the password window is visible. Its masked field holds the focus with the
// effPassword rectangle shown, and OK stays disabled until text is typed.
void TestStartup::startsWithPasswordWindowOnly()
{
    flow_->start();
    TfrmPassword* w = flow_->password();
    QVERIFY(QTest::qWaitForWindowActive(w));
    QCOMPARE(visibleWindows(), QStringList { QStringLiteral("frmPassword") });
    QTRY_COMPARE(QApplication::focusWidget(), Child<QLineEdit>(*w, "txtPassword"));
    QVERIFY(Child<QWidget>(*w, "effPassword")->isVisible());
    QVERIFY(!Child<QPushButton>(*w, "cmdOK")->isEnabled());
    QCOMPARE(Child<QLineEdit>(*w, "txtPassword")->echoMode(), QLineEdit::Password);
    QCOMPARE(Child<QLabel>(*w, "lblRigo05")->text(), QStringLiteral("Immetti la password e premi OK."));
    // The stored form of the password never sits in a widget.
    QCOMPARE(w->findChild<QLabel*>(QStringLiteral("lblMemory")), nullptr);
    // The other journey windows are only built when first needed.
    QCOMPARE(flow_->windows().size(), 1);
}

// The accepted rows show that case and outer blanks are ignored; an inner blank, a missing tail or
// a different accented letter each give a different password.
void TestStartup::signIn_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("small letters") << QStringLiteral("benvenutoacasa") << true;
    QTest::newRow("capitals") << QStringLiteral("BENVENUTOACASA") << true;
    QTest::newRow("mixed with blanks around") << QStringLiteral("  BenVenutoACasa  ") << true;
    QTest::newRow("inner blank") << QStringLiteral("benvenuto acasa") << false;
    QTest::newRow("shorter") << QStringLiteral("benvenuto") << false;
    QTest::newRow("accented letter differs") << QStringLiteral("benvenutoacasà") << false;
}

void TestStartup::signIn()
{
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    flow_->start();
    TfrmPassword* w = flow_->password();
    TypeText(Child<QLineEdit>(*w, "txtPassword"), typed);
    // No row is blank, so OK is enabled in every row before the click.
    QVERIFY(Child<QPushButton>(*w, "cmdOK")->isEnabled());
    QTest::mouseClick(Child<QPushButton>(*w, "cmdOK"), Qt::LeftButton);
    // Success leaves no message and only the start window visible, maximised; a refusal gives one
    // plain message and keeps the password window alone on screen.
    if (accepted) {
        QVERIFY(context_->messages.isEmpty());
        QCOMPARE(visibleWindows(), QStringList { QStringLiteral("frmAvvio") });
        QVERIFY(flow_->startWindow()->isMaximized());
    } else {
        QCOMPARE(context_->messages.size(), 1);
        QCOMPARE(context_->messages[0].text, TfrmPassword::WrongPasswordMessage);
        QCOMPARE(context_->messages[0].kind, MsgKind::Plain);
        QCOMPARE(visibleWindows(), QStringList { QStringLiteral("frmPassword") });
    }
}

void TestStartup::blankPasswordNeitherEnablesNorSubmits()
{
    flow_->start();
    TfrmPassword* w = flow_->password();
    // Three blanks count as no password: OK stays disabled, Return sends nothing, and no message
    // appears.
    TypeText(Child<QLineEdit>(*w, "txtPassword"), QStringLiteral("   "));
    QVERIFY(!Child<QPushButton>(*w, "cmdOK")->isEnabled());
    QTest::keyClick(Child<QLineEdit>(*w, "txtPassword"), Qt::Key_Return);
    QVERIFY(context_->messages.isEmpty());
    QCOMPARE(visibleWindows(), QStringList { QStringLiteral("frmPassword") });
    // The rule follows every change, also back to blanks.
    TypeText(Child<QLineEdit>(*w, "txtPassword"), QStringLiteral("x"));
    QVERIFY(Child<QPushButton>(*w, "cmdOK")->isEnabled());
    QTest::keyClick(Child<QLineEdit>(*w, "txtPassword"), Qt::Key_Backspace);
    QVERIFY(!Child<QPushButton>(*w, "cmdOK")->isEnabled());
}

void TestStartup::wrongPasswordEmptiesField()
{
    flow_->start();
    TfrmPassword* w = flow_->password();
    QVERIFY(QTest::qWaitForWindowActive(w));
    // After a refusal the field is emptied and takes the focus back, and OK goes off again because
    // the field is empty.
    signInWith(QStringLiteral("sbagliata"));
    QCOMPARE(context_->lastMessage(), TfrmPassword::WrongPasswordMessage);
    QCOMPARE(Child<QLineEdit>(*w, "txtPassword")->text(), QString());
    QTRY_COMPARE(QApplication::focusWidget(), Child<QLineEdit>(*w, "txtPassword"));
    QVERIFY(!Child<QPushButton>(*w, "cmdOK")->isEnabled());
    // No limit on attempts: the right password still works.
    signInWith(QStringLiteral("sbagliata"));
    signInWith(kInitial);
    QCOMPARE(context_->messages.size(), 2);
    QCOMPARE(visibleWindows(), QStringList { QStringLiteral("frmAvvio") });
}

void TestStartup::storedPasswordProblems_data()
{
    QTest::addColumn<QString>("content"); // written as the file; "<dir>" makes it a folder, "<none>" removes it
    QTest::addColumn<QString>("message");
    // A missing file or key reads as a wrong password, while a value that is present but malformed
    // reads as a read error.
    QTest::newRow("missing file") << QStringLiteral("<none>") << TfrmPassword::WrongPasswordMessage;
    QTest::newRow("missing key") << QStringLiteral("[Altro]\nValore=41\n") << TfrmPassword::WrongPasswordMessage;
    QTest::newRow("not hex") << QStringLiteral("[Accesso]\nValore=ZZ41\n") << TfrmPassword::ReadErrorMessage;
    QTest::newRow("not hex, with a comma")
        << QStringLiteral("[Accesso]\nValore=4A,4B\n") << TfrmPassword::ReadErrorMessage;
    // Valid hex of the plain normalised text decodes cleanly but is no hash, so it still counts as
    // damaged.
    QTest::newRow("hex but no hash") << QStringLiteral("[Accesso]\nValore=") + EncodeToHex("BENVENUTOACASA")
                                     << TfrmPassword::ReadErrorMessage;
    QTest::newRow("a folder") << QStringLiteral("<dir>") << TfrmPassword::ReadErrorMessage;
    // The right password, hashed at a cost edited to take a hundred passes: damaged, not obeyed.
    QByteArray costly = HashPassword(NormalisePassword(kInitial)).value();
    costly.replace(",t=2,", ",t=100,");
    QTest::newRow("another cost") << QStringLiteral("[Accesso]\nValore=") + EncodeToHex(costly)
                                  << TfrmPassword::ReadErrorMessage;
}

void TestStartup::storedPasswordProblems()
{
    QFETCH(QString, content);
    QFETCH(QString, message);
    const QString path = PasswordFilePath(folder_->path());
    QVERIFY(QFile::remove(path));
    if (content == QLatin1String("<dir>")) {
        QVERIFY(QDir().mkpath(path));
    } else if (content != QLatin1String("<none>")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content.toUtf8());
    }
    flow_->start();
    TfrmPassword* w = flow_->password();
    TypeText(Child<QLineEdit>(*w, "txtPassword"), kInitial);
    // Every row types the right password, so the outcome depends only on the file.
    QTest::keyClick(Child<QLineEdit>(*w, "txtPassword"), Qt::Key_Return);
    QCOMPARE(context_->messages.size(), 1);
    QCOMPARE(context_->messages[0].text, message);
    QCOMPARE(context_->messages[0].kind, MsgKind::Plain);
    QCOMPARE(visibleWindows(), QStringList { QStringLiteral("frmPassword") });
    if (message == TfrmPassword::ReadErrorMessage)
        QCOMPARE(Child<QLineEdit>(*w, "txtPassword")->text(), kInitial); // the window stays as it was

    // The file is read afresh on every attempt: repairing it lets the user in.
    if (content == QLatin1String("<dir>"))
        QVERIFY(QDir(path).removeRecursively());
    // The folder case removes the folder first, because a file cannot be written over it.
    QVERIFY(WritePasswordValue(folder_->path(), StoredValueFor(kInitial).value()));
    signInWith(kInitial);
    QCOMPARE(visibleWindows(), QStringList { QStringLiteral("frmAvvio") });
}

void TestStartup::changeWindowFieldsAndEnter()
{
    flow_->start();
    TfrmPassword* p = flow_->password();
    // Text typed here must be gone when the change window hands back.
    TypeText(Child<QLineEdit>(*p, "txtPassword"), QStringLiteral("abc"));
    QTest::mouseClick(Child<QPushButton>(*p, "btnCambiaPassword"), Qt::LeftButton);
    TfrmCambiaPassword* c = flow_->changePassword();
    QCOMPARE(visibleWindows(), QStringList { QStringLiteral("frmCambiaPassword") });
    QVERIFY(QTest::qWaitForWindowActive(c));
    QTRY_COMPARE(QApplication::focusWidget(), Child<QLineEdit>(*c, "txtPasswordOld"));
    // Only the effect rectangle beside the focused field is visible, and it follows the focus from
    // field to field.
    QVERIFY(Child<QWidget>(*c, "effPasswordOld")->isVisible() && !Child<QWidget>(*c, "effPasswordNew")->isVisible()
            && !Child<QWidget>(*c, "effConferma")->isVisible());
    QVERIFY(!Child<QPushButton>(*c, "cmdOK")->isEnabled());

    TypeText(Child<QLineEdit>(*c, "txtPasswordOld"), kInitial);
    // Return in the old and new fields moves the focus on to the next field.
    QTest::keyClick(Child<QLineEdit>(*c, "txtPasswordOld"), Qt::Key_Return);
    QTRY_COMPARE(QApplication::focusWidget(), Child<QLineEdit>(*c, "txtPasswordNew"));
    QVERIFY(Child<QWidget>(*c, "effPasswordNew")->isVisible() && !Child<QWidget>(*c, "effPasswordOld")->isVisible());
    TypeText(Child<QLineEdit>(*c, "txtPasswordNew"), QStringLiteral("nuova"));
    // OK stays off until all three fields hold text.
    QVERIFY(!Child<QPushButton>(*c, "cmdOK")->isEnabled());
    QTest::keyClick(Child<QLineEdit>(*c, "txtPasswordNew"), Qt::Key_Return);
    TypeText(Child<QLineEdit>(*c, "txtConferma"), QStringLiteral("nuova"));
    QVERIFY(Child<QPushButton>(*c, "cmdOK")->isEnabled());
    // Enter in the last field goes back to the first and changes nothing.
    QTest::keyClick(Child<QLineEdit>(*c, "txtConferma"), Qt::Key_Return);
    QTRY_COMPARE(QApplication::focusWidget(), Child<QLineEdit>(*c, "txtPasswordOld"));
    QVERIFY(context_->messages.isEmpty());
    // The stored password still matches the initial one, because Enter never submitted.
    QCOMPARE(CheckPassword(folder_->path(), kInitial).valueOr(false), true);

    // Chiudi leads back with an empty password field holding the focus.
    QTest::mouseClick(Child<QPushButton>(*c, "cmdEsci"), Qt::LeftButton);
    QCOMPARE(visibleWindows(), QStringList { QStringLiteral("frmPassword") });
    QCOMPARE(Child<QLineEdit>(*p, "txtPassword")->text(), QString());
    QCOMPARE(p->storedValue(), QString());
    QTRY_COMPARE(QApplication::focusWidget(), Child<QLineEdit>(*p, "txtPassword"));

    // Showing it again starts from empty fields.
    QTest::mouseClick(Child<QPushButton>(*p, "btnCambiaPassword"), Qt::LeftButton);
    QCOMPARE(Child<QLineEdit>(*c, "txtPasswordOld")->text(), QString());
    QCOMPARE(Child<QLineEdit>(*c, "txtPasswordNew")->text(), QString());
    QCOMPARE(Child<QLineEdit>(*c, "txtConferma")->text(), QString());
    QCOMPARE(c->storedValue(), QString());
}

void TestStartup::changeRefusals()
{
    flow_->start();
    QTest::mouseClick(Child<QPushButton>(*flow_->password(), "btnCambiaPassword"), Qt::LeftButton);
    TfrmCambiaPassword* c = flow_->changePassword();
    QVERIFY(QTest::qWaitForWindowActive(c));

    // With a wrong old password and a matching new pair, the change is refused on the old password
    // alone.
    TypeText(Child<QLineEdit>(*c, "txtPasswordOld"), QStringLiteral("sbagliata"));
    TypeText(Child<QLineEdit>(*c, "txtPasswordNew"), QStringLiteral("Nuova"));
    TypeText(Child<QLineEdit>(*c, "txtConferma"), QStringLiteral("Nuova"));
    QTest::mouseClick(Child<QPushButton>(*c, "cmdOK"), Qt::LeftButton);
    QCOMPARE(context_->lastMessage(), TfrmCambiaPassword::WrongOldPasswordMessage);
    QCOMPARE(context_->messages.last().kind, MsgKind::Plain);
    // Only the old field is cleared; the new one keeps its text, and OK goes off because the old
    // field is now empty.
    QCOMPARE(Child<QLineEdit>(*c, "txtPasswordOld")->text(), QString());
    QCOMPARE(Child<QLineEdit>(*c, "txtPasswordNew")->text(), QStringLiteral("Nuova"));
    QTRY_COMPARE(QApplication::focusWidget(), Child<QLineEdit>(*c, "txtPasswordOld"));
    QVERIFY(!Child<QPushButton>(*c, "cmdOK")->isEnabled());

    // Differing only in case: refused, although both would be stored alike.
    TypeText(Child<QLineEdit>(*c, "txtPasswordOld"), QStringLiteral("BenvenutoAcasa"));
    // setText replaces the confirmation's previous text outright, so the pair now differs only in
    // case.
    Child<QLineEdit>(*c, "txtConferma")->setText(QStringLiteral("nuova"));
    QTest::mouseClick(Child<QPushButton>(*c, "cmdOK"), Qt::LeftButton);
    QCOMPARE(context_->lastMessage(), TfrmCambiaPassword::NotConfirmedMessage);
    // A mismatch empties both new fields, moves the focus to the new one and leaves the stored
    // password as it was.
    QCOMPARE(Child<QLineEdit>(*c, "txtPasswordNew")->text(), QString());
    QCOMPARE(Child<QLineEdit>(*c, "txtConferma")->text(), QString());
    QTRY_COMPARE(QApplication::focusWidget(), Child<QLineEdit>(*c, "txtPasswordNew"));
    QCOMPARE(CheckPassword(folder_->path(), kInitial).valueOr(false), true);
    QCOMPARE(visibleWindows(), QStringList { QStringLiteral("frmCambiaPassword") });

    // Unreadable stored value at a change: message 6, nothing written.
    QFile file(PasswordFilePath(folder_->path()));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Accesso]\nValore=XYZ\n");
    file.close();
    TypeText(Child<QLineEdit>(*c, "txtPasswordNew"), QStringLiteral("Nuova"));
    TypeText(Child<QLineEdit>(*c, "txtConferma"), QStringLiteral("Nuova"));
    QTest::mouseClick(Child<QPushButton>(*c, "cmdOK"), Qt::LeftButton);
    QCOMPARE(context_->lastMessage(), TfrmCambiaPassword::ChangeErrorMessage);
    // The stored value still reads XYZ, so a failed read writes nothing.
    QCOMPARE(ReadPasswordValue(folder_->path()).value(), QStringLiteral("XYZ"));
    QCOMPARE(visibleWindows(), QStringList { QStringLiteral("frmCambiaPassword") });
}

void TestStartup::changeSurvivesRestart()
{
    flow_->start();
    QTest::mouseClick(Child<QPushButton>(*flow_->password(), "btnCambiaPassword"), Qt::LeftButton);
    TfrmCambiaPassword* c = flow_->changePassword();
    // The old password has a leading blank, and the new one has blanks around it that the
    // confirmation lacks. All are accepted, so the fields are compared after trimming.
    TypeText(Child<QLineEdit>(*c, "txtPasswordOld"), QStringLiteral(" BENVENUTOACASA"));
    TypeText(Child<QLineEdit>(*c, "txtPasswordNew"), QStringLiteral(" Caffè2026 "));
    TypeText(Child<QLineEdit>(*c, "txtConferma"), QStringLiteral("Caffè2026"));
    QTest::mouseClick(Child<QPushButton>(*c, "cmdOK"), Qt::LeftButton);
    // Success returns to the password window, with its field empty.
    QCOMPARE(context_->lastMessage(), TfrmCambiaPassword::ChangedMessage);
    QCOMPARE(context_->messages.last().kind, MsgKind::Plain);
    QCOMPARE(visibleWindows(), QStringList { QStringLiteral("frmPassword") });
    QCOMPARE(Child<QLineEdit>(*flow_->password(), "txtPassword")->text(), QString());

    // The file holds upper-case hex and nothing of the password itself.
    const QString value = ReadPasswordValue(folder_->path()).value();
    // The whole value is pairs of upper-case hex digits.
    QVERIFY(QRegularExpression(QStringLiteral("^([0-9A-F]{2})+$")).match(value).hasMatch());
    QVERIFY(!QString::fromUtf8(DecodeFromHex(value).value()).contains(QStringLiteral("CAFF")));

    // A restart: a new flow over the same folder.
    flow_.reset();
    flow_ = std::make_unique<WindowFlow>(*context_);
    context_->messages.clear();
    flow_->start();
    signInWith(kInitial);
    // The initial password is now refused (one message), the unaccented spelling is refused too
    // (two), and a mixed-case spelling with the accent is accepted (still two).
    QCOMPARE(context_->lastMessage(), TfrmPassword::WrongPasswordMessage);
    signInWith(QStringLiteral("caffe2026")); // the accented letter must be typed as it was
    QCOMPARE(context_->messages.size(), 2);
    signInWith(QStringLiteral("cAFFè2026"));
    QCOMPARE(context_->messages.size(), 2);
    QCOMPARE(visibleWindows(), QStringList { QStringLiteral("frmAvvio") });
}

void TestStartup::changeCannotWrite_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("full disk") << QStringLiteral("full");
    QTest::newRow("read-only medium") << QStringLiteral("read-only");
    QTest::newRow("protected file") << QStringLiteral("immutable");
}

void TestStartup::changeCannotWrite()
{
    // A change the disk refuses: message 6, the file byte for byte as it was, and nothing
    // of the new password anywhere, in this run or the next.
    QFETCH(QString, fault);
    // Each row works in a folder on a 128 x 1024 byte disk, so the fault it sets up touches only
    // that folder.
    SmallDisk disk(128 * 1024);
    REQUIRE_FAULT(disk);
    const QString folder = disk.path();
    const QString path = PasswordFilePath(folder);
    QVERIFY(WritePasswordValue(folder, StoredValueFor(kInitial).value()));
    // A file that cannot be opened reads as an empty array, so the comparison with before still
    // fails visibly.
    const auto fileBytes = [&path] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray before = fileBytes();
    // flow_ is reset before context_ is replaced, since the flow was built over the old context.
    flow_.reset();
    context_ = std::make_unique<TestContext>(folder);
    flow_ = std::make_unique<WindowFlow>(*context_);

    // The fault holders sit in unique_ptrs so that the test can lift them mid-run with reset.
    std::unique_ptr<ReadOnlyFolder> readOnly;
    std::unique_ptr<ImmutableFile> immutable;
    if (fault == QLatin1String("full")) {
        // leaveFree(0) leaves the disk no free space; why() gives the reason if it cannot.
        QVERIFY2(disk.leaveFree(0), qPrintable(disk.why()));
    } else if (fault == QLatin1String("read-only")) {
        readOnly = std::make_unique<ReadOnlyFolder>(folder);
        REQUIRE_FAULT(*readOnly);
    } else {
        immutable = std::make_unique<ImmutableFile>(path);
        REQUIRE_FAULT(*immutable);
    }
    flow_->start();
    QTest::mouseClick(Child<QPushButton>(*flow_->password(), "btnCambiaPassword"), Qt::LeftButton);
    TfrmCambiaPassword* c = flow_->changePassword();
    TypeText(Child<QLineEdit>(*c, "txtPasswordOld"), kInitial);
    TypeText(Child<QLineEdit>(*c, "txtPasswordNew"), QStringLiteral("nuova"));
    TypeText(Child<QLineEdit>(*c, "txtConferma"), QStringLiteral("nuova"));
    QTest::mouseClick(Child<QPushButton>(*c, "cmdOK"), Qt::LeftButton);
    QCOMPARE(context_->lastMessage(), TfrmCambiaPassword::ChangeErrorMessage);
    // The file must match before byte for byte, with no temporary file left over, and the window
    // stays open on its error.
    QCOMPARE(fileBytes(), before);
    // What the window holds in memory is the old value too.
    QCOMPARE(c->storedValue(), ReadPasswordValue(folder).value());
    QCOMPARE(LeftoverTemporaryFiles(folder), QStringList());
    QCOMPARE(visibleWindows(), QStringList { QStringLiteral("frmCambiaPassword") });
    QTest::mouseClick(Child<QPushButton>(*c, "cmdEsci"), Qt::LeftButton);

    // Same run, fault still there: the new password is refused as wrong, not as unreadable.
    signInWith(QStringLiteral("nuova"));
    QCOMPARE(context_->lastMessage(), TfrmPassword::WrongPasswordMessage);
    // The fault goes away while the program runs: still nothing of the new password.
    disk.unfill();
    readOnly.reset();
    immutable.reset();
    signInWith(QStringLiteral("nuova"));
    QCOMPARE(context_->lastMessage(), TfrmPassword::WrongPasswordMessage);
    QCOMPARE(fileBytes(), before);
    signInWith(kInitial);
    QCOMPARE(visibleWindows(), QStringList { QStringLiteral("frmAvvio") });
    QCOMPARE(fileBytes(), before);

    // A restart: the old password still, the new one never.
    flow_ = std::make_unique<WindowFlow>(*context_);
    flow_->start();
    signInWith(QStringLiteral("nuova"));
    QCOMPARE(context_->lastMessage(), TfrmPassword::WrongPasswordMessage);
    signInWith(kInitial);
    QCOMPARE(visibleWindows(), QStringList { QStringLiteral("frmAvvio") });
    QCOMPARE(fileBytes(), before);
    // The flow is reset here, while the small disk is still in scope.
    flow_.reset();
}

void TestStartup::handOvers_data()
{
    // Each row: what to do from the start window, and the windows shown along the way.
    QTest::addColumn<QString>("route");
    // Each step in a route is separated by a blank: a start-window button name, then annulla,
    // close, create, open, leave or delete.
    QTest::addColumn<QStringList>("expected");
    const QString start = QStringLiteral("frmAvvio");
    const QString crea = QStringLiteral("frmCreaVini");
    const QString apri = QStringLiteral("frmApriVini");
    const QString vini = QStringLiteral("frmVini");
    QTest::newRow("imgCrea, Annulla") << QStringLiteral("imgCrea annulla") << QStringList { crea, start };
    QTest::newRow("btnCrea, close") << QStringLiteral("btnCrea close") << QStringList { crea, start };
    QTest::newRow("btnCrea, created") << QStringLiteral("btnCrea create") << QStringList { crea, start };
    QTest::newRow("imgApri, Annulla") << QStringLiteral("imgApri annulla") << QStringList { apri, start };
    QTest::newRow("btnApri, close") << QStringLiteral("btnApri close") << QStringList { apri, start };
    QTest::newRow("open, card closes") << QStringLiteral("btnApri open close") << QStringList { apri, vini, start };
    QTest::newRow("open, card leaves") << QStringLiteral("btnApri open leave") << QStringList { apri, vini, start };
    QTest::newRow("delete, close") << QStringLiteral("btnApri delete close") << QStringList { apri, start };
}

void TestStartup::handOvers()
{
    QFETCH(QString, route);
    QFETCH(QStringList, expected);
    // An empty catalogue file gives the list window exactly one entry to select.
    QFile catalogue(folder_->file(QStringLiteral("Rossi.vin")));
    QVERIFY(catalogue.open(QIODevice::WriteOnly));
    catalogue.close();

    TfrmAvvio* start = reachStart();
    ShowHideRecorder recorder;
    // Asking for the create, list and card windows builds them now, so all four can be watched
    // from the first step.
    for (QWidget* w : { static_cast<QWidget*>(start), static_cast<QWidget*>(flow_->createWindow()),
                        static_cast<QWidget*>(flow_->listWindow()), static_cast<QWidget*>(flow_->cardWindow()) })
        recorder.watch(w);

    QString current = start->objectName();
    QStringList shown;
    // Checks that the next window's show came before the current window's hide and that only the
    // next window is visible, then clears the events and moves current on.
    auto expectMove = [&](const QString& to) {
        // The next window is shown before the current one is hidden.
        const qsizetype showAt = recorder.events.indexOf(QStringLiteral("show ") + to);
        const qsizetype hideAt = recorder.events.indexOf(QStringLiteral("hide ") + current);
        QVERIFY2(showAt >= 0 && hideAt > showAt, qPrintable(recorder.events.join(QLatin1String(", "))));
        QCOMPARE(visibleWindows(), QStringList { to });
        recorder.events.clear();
        shown << to;
        current = to;
    };

    for (const QString& step : route.split(QLatin1Char(' '))) {
        if (step.startsWith(QLatin1String("img")) || step.startsWith(QLatin1String("btn"))) {
            // A button whose name ends in "Crea" leads to the create window; every other start
            // button leads to the list window.
            QTest::mouseClick(start->findChild<QAbstractButton*>(step), Qt::LeftButton);
            expectMove(step.endsWith(QLatin1String("Crea")) ? QStringLiteral("frmCreaVini")
                                                            : QStringLiteral("frmApriVini"));
        } else if (step == QLatin1String("annulla")) {
            QWidget* w = current == QLatin1String("frmCreaVini") ? static_cast<QWidget*>(flow_->createWindow())
                                                                 : static_cast<QWidget*>(flow_->listWindow());
            QTest::mouseClick(w->findChild<QAbstractButton*>(QStringLiteral("btnAnnulla")), Qt::LeftButton);
            expectMove(QStringLiteral("frmAvvio"));
        } else if (step == QLatin1String("close")) {
            // Closes the first visible window of the flow, which is the current one, and the close
            // must be accepted.
            for (QWidget* w : flow_->windows()) {
                if (w->isVisible()) {
                    QVERIFY(w->close());
                    break;
                }
            }
            expectMove(QStringLiteral("frmAvvio"));
        } else if (step == QLatin1String("create")) {
            TfrmCreaVini* crea = flow_->createWindow();
            TypeText(Child<QLineEdit>(*crea, "txtFile"), QStringLiteral("Verdi"));
            QTest::mouseClick(Child<PictureButton>(*crea, "btnApplica"), Qt::LeftButton);
            QCOMPARE(context_->lastMessage(), TfrmCreaVini::CreatedMessage);
            expectMove(QStringLiteral("frmAvvio"));
        } else if (step == QLatin1String("open")) {
            TfrmApriVini* apri = flow_->listWindow();
            // The one file created above is selected before Apri.
            Child<QListWidget>(*apri, "lstFiles")->item(0)->setSelected(true);
            QTest::mouseClick(Child<PictureButton>(*apri, "btnApri"), Qt::LeftButton);
            expectMove(QStringLiteral("frmVini"));
            QCOMPARE(flow_->cardWindow()->cataloguePath(), folder_->file(QStringLiteral("Rossi.vin")));
            QCOMPARE(flow_->cardWindow()->catalogueName(), QStringLiteral("Rossi"));
            QCOMPARE(Child<QLabel>(*flow_->cardWindow(), "lblNome")->text(), QStringLiteral("Rossi"));
        } else if (step == QLatin1String("leave")) {
            // The signal is emitted directly, as the card window would emit it when leaving.
            Q_EMIT flow_->cardWindow()->leaveToStart();
            expectMove(QStringLiteral("frmAvvio"));
        } else if (step == QLatin1String("delete")) {
            TfrmApriVini* apri = flow_->listWindow();
            Child<QListWidget>(*apri, "lstFiles")->item(0)->setSelected(true);
            // Yes is queued before the click, so the deletion's confirmation takes it. No move
            // follows, and the list window stays up for the next step.
            context_->confirmations.enqueue(MsgAnswer::Yes);
            QTest::mouseClick(Child<PictureButton>(*apri, "btnElimina"), Qt::LeftButton);
            QCOMPARE(context_->lastMessage(), TfrmApriVini::DeletedMessage);
        }
    }
    QCOMPARE(shown, expected);
    // After any route the flow is still running, so none of these steps ends the program.
    QVERIFY(!flow_->isFinished());
    // The password window is never reached again.
    QVERIFY(!flow_->password()->isVisible());
}

void TestStartup::programEnds_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("password Esci") << QStringLiteral("cmdEsci");
    QTest::newRow("password window closed") << QStringLiteral("closePassword");
    QTest::newRow("start imgEsci") << QStringLiteral("imgEsci");
    QTest::newRow("start window closed") << QStringLiteral("closeStart");
}

void TestStartup::programEnds()
{
    QFETCH(QString, how);
    // The spy is attached before start, so every emission counts.
    QSignalSpy finished(flow_.get(), &WindowFlow::finished);
    flow_->start();
    TfrmPassword* p = flow_->password();
    if (how == QLatin1String("cmdEsci")) {
        QTest::mouseClick(Child<QPushButton>(*p, "cmdEsci"), Qt::LeftButton);
    } else if (how == QLatin1String("closePassword")) {
        QVERIFY(p->close());
    } else {
        TfrmAvvio* start = reachStart();
        // Reaching the start window must not finish the flow.
        QCOMPARE(finished.count(), 0);
        if (how == QLatin1String("imgEsci"))
            QTest::mouseClick(Child<PictureButton>(*start, "imgEsci"), Qt::LeftButton);
        else
            QVERIFY(start->close());
    }
    // Each way out emits finished exactly once and leaves no window visible.
    QCOMPARE(finished.count(), 1);
    QVERIFY(flow_->isFinished());
    QVERIFY(context_->messages.isEmpty()); // no question on the way out
    QCOMPARE(visibleWindows(), QStringList());
}

void TestStartup::startWindowPictures()
{
    TfrmAvvio* start = reachStart();
    // Help, information and splash are fresh modal dialogs; the window stays.
    for (int i = 0; i < 4; ++i)
        context_->dialogHandlers.enqueue([](QDialog& d) { d.reject(); });
    QTest::mouseClick(Child<PictureButton>(*start, "imgGuida"), Qt::LeftButton);
    QTest::mouseClick(Child<PictureButton>(*start, "imgInfo"), Qt::LeftButton);
    QTest::mouseClick(Child<PictureButton>(*start, "imgCopyright"), Qt::LeftButton);
    QTest::mouseClick(Child<PictureButton>(*start, "imgGuida"), Qt::LeftButton);
    QCOMPARE(context_->dialogsShown,
             (QStringList { QStringLiteral("frmGuida"), QStringLiteral("frmInfo"), QStringLiteral("frmSplash"),
                            QStringLiteral("frmGuida") }));
    QCOMPARE(start->findChildren<QDialog*>().size(), 0); // destroyed after use

    QTest::mouseClick(Child<PictureButton>(*start, "imgSito"), Qt::LeftButton);
    // imgSito passes the build's web site to the context's opened list and leaves the start window
    // as it was.
    QCOMPARE(context_->opened, QStringList { QString::fromUtf8(BuildSettings::WebSite) });
    QCOMPARE(visibleWindows(), QStringList { QStringLiteral("frmAvvio") });

    // Help pictures of the catalogue windows.
    context_->dialogHandlers.enqueue([](QDialog& d) { d.reject(); });
    context_->dialogHandlers.enqueue([](QDialog& d) { d.reject(); });
    QTest::mouseClick(Child<PictureButton>(*flow_->createWindow(), "imgGuida"), Qt::LeftButton);
    QTest::mouseClick(Child<PictureButton>(*flow_->listWindow(), "imgGuida"), Qt::LeftButton);
    QCOMPARE(context_->dialogsShown.size(), 6);

    // Every button on the start window shows the pointing hand and has an accessible name.
    for (QAbstractButton* b : start->findChildren<QAbstractButton*>()) {
        QCOMPARE(b->cursor().shape(), Qt::PointingHandCursor);
        QVERIFY(!b->accessibleName().isEmpty());
    }
    QCOMPARE(Child<PictureButton>(*start, "imgCrea")->size(), QSize(368, 368));
    QCOMPARE(Child<PictureButton>(*start, "btnCrea")->size(), QSize(442, 79));
    QCOMPARE(Child<PictureButton>(*start, "btnApri")->accessibleName(), QStringLiteral("Apri catalogo esistente"));
}

void TestStartup::windowFrames()
{
    flow_->start();
    // Each title begins with a blank.
    const QList<QPair<QWidget*, QString>> titles = {
        { flow_->password(), QStringLiteral(" Enovarex 3.0 - Accesso") },
        { flow_->changePassword(), QStringLiteral(" Cambia password") },
        { flow_->startWindow(), QStringLiteral(" Enovarex 3.0") },
        { flow_->createWindow(), QStringLiteral(" Enovarex 3.0 - Creazione Enovarex") },
        { flow_->listWindow(), QStringLiteral(" Enovarex 3.0 - Apertura Enovarex") },
    };
    for (const auto& [window, title] : titles)
        QCOMPARE(window->windowTitle(), title);
    QCOMPARE(flow_->password()->size(), QSize(388, 405));
    QCOMPARE(flow_->changePassword()->size(), QSize(411, 418));
    for (QWidget* w : { static_cast<QWidget*>(flow_->password()), static_cast<QWidget*>(flow_->changePassword()) }) {
        // The two password windows have no close, minimise or maximise buttons, and their size is
        // fixed.
        QVERIFY(!(w->windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint)));
        QCOMPARE(w->minimumSize(), w->maximumSize());
    }
    // Maximised windows keep a 995 x 692 panel centred.
    for (QWidget* w : { static_cast<QWidget*>(flow_->startWindow()), static_cast<QWidget*>(flow_->createWindow()),
                        static_cast<QWidget*>(flow_->listWindow()) }) {
        // In a 1200 x 900 window the panel is centred: (1200 − 995) / 2 = 102.5 truncates to 102,
        // and (900 − 692) / 2 = 104. QTRY waits for the layout after show().
        w->resize(1200, 900);
        w->show();
        QWidget* panel = w->findChild<QWidget*>(QStringLiteral("panel"));
        QVERIFY(panel);
        QTRY_COMPARE(panel->geometry(), QRect(102, 104, 995, 692));
        w->hide();
    }
    QCOMPARE(context_->messages.size(), 0);
}

void TestStartup::openUrlMapping_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QUrl>("url");
    QTest::newRow("web site bare") << QStringLiteral("https://www.enovarex.example")
                                   << QUrl(QStringLiteral("https://www.enovarex.example"));
    QTest::newRow("quoted path with blanks") << QStringLiteral("\"/opt/Eno varex/Guida.pdf\"")
                                             << QUrl::fromLocalFile(QStringLiteral("/opt/Eno varex/Guida.pdf"));
    QTest::newRow("quoted mail link") << QStringLiteral("\"mailto:assistenza@enovarex.example\"")
                                      << QUrl(QStringLiteral("mailto:assistenza@enovarex.example"));
    // Only the outer pair of quotes is stripped, so the inner pair stays in the URL.
    QTest::newRow("only one pair stripped") << QStringLiteral("\"\"/a\"\"") << QUrl(QStringLiteral("\"/a\""));
    // A single quote is not a pair, so it is kept as it is.
    QTest::newRow("lone quote kept") << QStringLiteral("\"") << QUrl(QStringLiteral("\""));
}

void TestStartup::openUrlMapping()
{
    QFETCH(QString, target);
    QFETCH(QUrl, url);
    QCOMPARE(TMisc::UrlFor(target), url);
}

void TestStartup::realMessageBox_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("press");
    QTest::addColumn<int>("answer");
    // Button lists are in sorted order because the handler sorts what it sees before the
    // comparison.
    const QStringList okCancel { QStringLiteral("Annulla"), QStringLiteral("OK") };
    QTest::newRow("warning") << int(MsgKind::Warning) << okCancel << int(QMessageBox::Warning)
                             << QStringLiteral("Annulla") << int(MsgAnswer::Cancel);
    QTest::newRow("error") << int(MsgKind::Error) << okCancel << int(QMessageBox::Critical) << QStringLiteral("OK")
                           << int(MsgAnswer::Ok);
    QTest::newRow("information") << int(MsgKind::Information) << okCancel << int(QMessageBox::Information)
                                 << QStringLiteral("OK") << int(MsgAnswer::Ok);
    QTest::newRow("confirmation yes") << int(MsgKind::Confirmation)
                                      << QStringList { QStringLiteral("No"), QStringLiteral("Sì") }
                                      << int(QMessageBox::Question) << QStringLiteral("Sì") << int(MsgAnswer::Yes);
    QTest::newRow("confirmation no") << int(MsgKind::Confirmation)
                                     << QStringList { QStringLiteral("No"), QStringLiteral("Sì") }
                                     << int(QMessageBox::Question) << QStringLiteral("No") << int(MsgAnswer::No);
    QTest::newRow("plain") << int(MsgKind::Plain) << QStringList { QStringLiteral("OK") } << int(QMessageBox::NoIcon)
                           << QStringLiteral("OK") << int(MsgAnswer::Ok);
    // An empty button name presses Enter: the default button answers.
    QTest::newRow("confirmation, Enter") << int(MsgKind::Confirmation)
                                         << QStringList { QStringLiteral("No"), QStringLiteral("Sì") }
                                         << int(QMessageBox::Question) << QString() << int(MsgAnswer::No);
    QTest::newRow("confirmation defaulting to yes, Enter")
        << int(MsgKind::ConfirmationDefaultYes) << QStringList { QStringLiteral("No"), QStringLiteral("Sì") }
        << int(QMessageBox::Question) << QString() << int(MsgAnswer::Yes);
    QTest::newRow("information, Enter") << int(MsgKind::Information) << okCancel << int(QMessageBox::Information)
                                        << QString() << int(MsgAnswer::Ok);
}

void TestStartup::realMessageBox()
{
    QFETCH(int, kind);
    QFETCH(QStringList, buttons);
    QFETCH(int, icon);
    QFETCH(QString, press);
    QFETCH(int, answer);
    QStringList seenButtons;
    QString seenText;
    // -1 stays if no box ever came, so the icon comparison fails rather than passing by chance.
    int seenIcon = -1;
    QTimer driver;
    // The driver is set up before the blocking call and answers the box from inside its event
    // loop.
    DriveNextMessageBox(driver, [&](QMessageBox* box) {
        seenText = box->text();
        seenIcon = box->icon();
        QAbstractButton* target = nullptr;
        for (QAbstractButton* b : box->buttons()) {
            seenButtons << b->text();
            if (b->text() == press)
                target = b;
        }
        // Sorting makes the comparison independent of the order the buttons take on screen.
        seenButtons.sort();
        // An empty name presses Return; a name with no matching button rejects the box, so the
        // test does not hang.
        if (press.isEmpty())
            QTest::keyClick(box, Qt::Key_Return);
        else if (target)
            target->click();
        else
            box->reject();
    });
    const MsgAnswer got
        = ShowRealMessageBox(nullptr, QStringLiteral("Prima.\r\n\r\nSeconda.\n\rTerza."), static_cast<MsgKind>(kind));
    QCOMPARE(seenButtons, buttons);
    QCOMPARE(seenIcon, icon);
    QCOMPARE(seenText, QStringLiteral("Prima.\n\nSeconda.\nTerza."));
    QCOMPARE(int(got), answer);
}

void TestStartup::longPathsWrapInTheMessageBox()
{
    // A catalogue name the file system refuses, in a long folder: the whole path stays
    // inside the box, wrapped, and reads the same to a screen reader and to a copy.
    const QString path = QStringLiteral("/media/chiavetta/Archivio_della_cantina_sociale_di_Montepulciano/"
                                        "Enovarex_copia_di_sicurezza_del_mese_di_dicembre/")
        + QString(120, QLatin1Char('x')) + QStringLiteral(".vin");
    const QString text = QStringLiteral("Impossibile creare il file \"") + path + QStringLiteral("\".");
    QString shown;
    QString announced;
    QString copied;
    QString selectedByMouse;
    int lines = 0;
    bool allShown = false;
    bool inside = false;
    QTimer driver;
    DriveNextMessageBox(driver, [&](QMessageBox* box) {
        auto* label = box->findChild<QLabel*>(QStringLiteral("lblMessaggio"));
        if (label && label->isVisible()) {
            shown = label->text();
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(label);
            announced = face ? face->text(QAccessible::Name) : QString();
            // The number of lines is the label's height for its width divided by the line spacing,
            // and the test expects at least four.
            lines = label->heightForWidth(label->width()) / label->fontMetrics().lineSpacing();
            // The label must be as tall as its wrapped text, so no line is cut off.
            allShown = label->height() >= label->heightForWidth(label->width());
            inside = box->rect().contains(label->geometry())
                && box->frameGeometry().width() <= box->screen()->availableGeometry().width();
            label->setFocus();
            // Ctrl+A then Ctrl+C copies the whole label, which must match the message text.
            QTest::keyClick(label, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(label, Qt::Key_C, Qt::ControlModifier);
            copied = QGuiApplication::clipboard()->text();
            // From before the first character to past the last, as a user drags.
            QTest::mousePress(label, Qt::LeftButton, {}, QPoint(0, 1));
            QTest::mouseMove(label, QPoint(label->width() - 1, label->height() - 1));
            QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(label->width() - 1, label->height() - 1));
            QTest::keyClick(label, Qt::Key_C, Qt::ControlModifier);
            selectedByMouse = QGuiApplication::clipboard()->text();
        }
        box->reject();
    });
    // The clipboard is cleared first, so stale text cannot satisfy the copy checks.
    QGuiApplication::clipboard()->clear();
    ShowRealMessageBox(nullptr, text, MsgKind::Error);
    QCOMPARE(shown, text);
    QCOMPARE(announced, text);
    QCOMPARE(copied, text);
    QCOMPARE(selectedByMouse, text);
    QVERIFY2(lines >= 4, qPrintable(QString::number(lines))); // the path wraps, even inside its long run
    QVERIFY(allShown);
    QVERIFY(inside);
}

void TestStartup::focusRectangleIsYellowWithAFadingBorder()
{
    // Behind the focused password field: a yellow fill, and a border that runs from yellow
    // at the top to white at the bottom.
    flow_->start();
    TfrmPassword* w = flow_->password();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    const QImage rectangle = Child<QWidget>(*w, "effPassword")->grab().toImage();
    const int h = rectangle.height();
    // x = 3 lies inside the fill at the top, the middle and the bottom of the rectangle.
    for (const int y : { 2, h / 2, h - 3 })
        QCOMPARE(QColor(rectangle.pixel(3, y)), QColor(Qt::yellow)); // the fill, beside the field
    const QColor borderTop = rectangle.pixel(rectangle.width() / 2, 0);
    const QColor borderBottom = rectangle.pixel(rectangle.width() / 2, h - 1);
    // Yellow carries little blue and white carries full blue, so the blue channel tells the ends
    // of the fading border apart.
    QVERIFY2(borderTop.blue() < 60, qPrintable(borderTop.name()));
    QVERIFY2(borderBottom.blue() > 190, qPrintable(borderBottom.name()));
}

ENOVAREX_TEST_MAIN(TestStartup)
#include "tst_gui_startup.moc"
