// Windows in a real X session with a window manager: the frame it draws around a window
// counts in its outer size and in its placement, the buttons it draws on every title bar
// can be pressed, and keys come from a keyboard layout.
#include "app/WindowFlow.h"
#include "editor/AllegaCartella.h"
#include "editor/Vini.h"
#include "editor/WebCam.h"
#include "help/Guida.h"
#include "help/Info.h"
#include "help/Splash.h"
#include "output/AnteprimaVini.h"
#include "output/ExpVini.h"
#include "output/StampaVini.h"
#include "search/TrovaVini.h"
#include "startup/CambiaPassword.h"
#include "startup/Password.h"
#include "storage/CreaVini.h"
#include "support/FixedDialogs.h"
#include "support/FindChild.h"
#include "support/GuiTest.h"
#include "support/TestContext.h"
#include "support/TestMain.h"
#include "ui/Widgets.h"

#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QWindow>
#include <functional>
#include <memory>

namespace
{

bool Run(const QString& program, const QStringList& arguments, QString* output = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    const bool ran
        = process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (output)
        *output = QString::fromLocal8Bit(process.readAllStandardOutput());
    return ran;
}

// Keys as the X server delivers them, through the layout in force.
bool XKeys(const QStringList& keys)
{
    return Run(QStringLiteral("xdotool"),
               QStringList { QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("40") } + keys);
}

QString XId(const QWidget& window)
{
    return QStringLiteral("0x%1").arg(window.winId(), 0, 16);
}

// What the title bar's close button does: the window manager is asked to close the window
// (_NET_CLOSE_WINDOW) and sends the window its WM_DELETE_WINDOW.
bool WindowManagerCloses(const QWidget& window)
{
    return Run(QStringLiteral("wmctrl"), { QStringLiteral("-i"), QStringLiteral("-c"), XId(window) });
}

// What the title bar's minimise button does: the window manager iconifies the window.
bool WindowManagerMinimises(const QWidget& window)
{
    return Run(QStringLiteral("xdotool"), { QStringLiteral("windowminimize"), QString::number(window.winId()) });
}

// The ICCCM state the window manager gives the window: Normal, Iconic or Withdrawn.
QString XState(const QWidget& window)
{
    QString out;
    if (!Run(QStringLiteral("xprop"), { QStringLiteral("-id"), XId(window), QStringLiteral("WM_STATE") }, &out))
        return QStringLiteral("unknown");
    const qsizetype at = out.indexOf(QStringLiteral("window state: "));
    return at < 0 ? QStringLiteral("none") : out.mid(at + 14).section(QLatin1Char('\n'), 0, 0).trimmed();
}

// Counts what reaches a window from the window manager. Installed after the window's own
// filters, it sees each event before them.
class WindowManagerWatch : public QObject
{
public:
    explicit WindowManagerWatch(QWidget& window)
        : window_(window)
    {
        window.installEventFilter(this);
    }
    int closeRequests = 0;
    int minimised = 0;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &window_ && event->type() == QEvent::Close && event->spontaneous())
            ++closeRequests;
        if (watched == &window_ && event->type() == QEvent::WindowStateChange && window_.isMinimized())
            ++minimised;
        return false;
    }

private:
    QWidget& window_;
};

// With ENOVAREX_SCREENS naming a folder, keeps what the screen shows around `window`.
bool KeepScreen(const QWidget& window, const QString& name)
{
    const QString folder = qEnvironmentVariable("ENOVAREX_SCREENS");
    if (folder.isEmpty())
        return true;
    const QRect around = window.frameGeometry().adjusted(-24, -24, 24, 24);
    const QPixmap shot = window.screen()->grabWindow(0, around.x(), around.y(), around.width(), around.height());
    return shot.save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

bool AsksForNoTitleBarButtons(const QWidget& window)
{
    const Qt::WindowFlags flags = window.windowFlags();
    return (flags & Qt::CustomizeWindowHint) && (flags & Qt::WindowTitleHint)
        && !(flags & (Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint | Qt::WindowSystemMenuHint));
}

bool ShownAndNormal(const QWidget& window)
{
    return window.isVisible() && !window.isMinimized() && window.windowHandle()->isExposed()
        && XState(window) == QLatin1String("Normal");
}

bool Framed(const QWidget& window)
{
    const QWindow* handle = window.windowHandle();
    return handle && handle->frameMargins().top() > 0;
}

} // namespace

class TestWindowManager : public GuiTest
{
    Q_OBJECT

private Q_SLOTS:
    void aFixedDialogStandsUpToTheWindowManagersButtons_data() { AddFixedDialogRows(); }

    void aFixedDialogStandsUpToTheWindowManagersButtons()
    {
        // Openbox draws close and minimise on every title bar, whatever the window asks for.
        QFETCH(MakeDialog, makeDialog);
        TestFolder folder;
        TestContext context(folder.path());
        TfrmVini vini(context);
        vini.openCatalogue(folder.file(QStringLiteral("Rossi.vin")), QStringLiteral("Rossi"));
        vini.showNormal();
        vini.setGeometry(120, 100, 1100, 760);
        QVERIFY(QTest::qWaitForWindowExposed(&vini));
        std::unique_ptr<QDialog> dialog = makeDialog(context, vini);
        QVERIFY(dialog->isModal());
        QVERIFY(AsksForNoTitleBarButtons(*dialog));
        WindowManagerWatch watch(*dialog);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        QTRY_VERIFY(Framed(*dialog));

        // Its close button: the request arrives, and the window stays.
        QVERIFY(WindowManagerCloses(*dialog));
        QTRY_COMPARE(watch.closeRequests, 1);
        QTest::qWait(200);
        QVERIFY(ShownAndNormal(*dialog));
        QCOMPARE(dialog->result(), 0);
        if (QLatin1String(QTest::currentDataTag()) == QLatin1String("search"))
            QVERIFY(KeepScreen(*dialog, QStringLiteral("ricerca-dopo-chiudi")));

        // Its minimise button: the window comes back, and the card window with it.
        QVERIFY(WindowManagerMinimises(*dialog));
        QTRY_COMPARE(watch.minimised, 1);
        QTRY_VERIFY(ShownAndNormal(*dialog));
        QTRY_VERIFY(ShownAndNormal(vini));

        // The window's own way out still closes it.
        dialog->close();
        QVERIFY(!dialog->isVisible());
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        QVERIFY(context.failures.isEmpty());
    }

    void thePasswordWindowsStandUpToTheWindowManagersButtons()
    {
        // The close button of the sign-in window would otherwise end the program.
        TestFolder folder;
        TestContext context(folder.path());
        WindowFlow flow(context);
        flow.start();
        TfrmPassword* password = flow.password();
        QVERIFY(AsksForNoTitleBarButtons(*password));
        WindowManagerWatch watch(*password);
        QVERIFY(QTest::qWaitForWindowExposed(password));
        QTRY_VERIFY(Framed(*password));
        QVERIFY(WindowManagerCloses(*password));
        QTRY_COMPARE(watch.closeRequests, 1);
        QTest::qWait(200);
        QVERIFY(!flow.isFinished());
        QVERIFY(ShownAndNormal(*password));
        QVERIFY(KeepScreen(*password, QStringLiteral("accesso-dopo-chiudi")));
        QVERIFY(WindowManagerMinimises(*password));
        QTRY_COMPARE(watch.minimised, 1);
        QTRY_VERIFY(ShownAndNormal(*password));

        Child<QPushButton>(*password, "btnCambiaPassword")->click();
        TfrmCambiaPassword* change = flow.changePassword();
        QVERIFY(AsksForNoTitleBarButtons(*change));
        WindowManagerWatch changeWatch(*change);
        QVERIFY(QTest::qWaitForWindowExposed(change));
        QTRY_VERIFY(Framed(*change));
        QVERIFY(WindowManagerCloses(*change));
        QTRY_COMPARE(changeWatch.closeRequests, 1);
        QTest::qWait(200);
        QVERIFY(ShownAndNormal(*change));
        QVERIFY(!password->isVisible());
        QVERIFY(WindowManagerMinimises(*change));
        QTRY_COMPARE(changeWatch.minimised, 1);
        QTRY_VERIFY(ShownAndNormal(*change));

        // Their own buttons still lead on: Chiudi back to sign-in, Esci out of the program.
        Child<QPushButton>(*change, "cmdEsci")->click();
        QVERIFY(!change->isVisible());
        QVERIFY(password->isVisible());
        Child<QPushButton>(*password, "cmdEsci")->click();
        QVERIFY(flow.isFinished());
        QVERIFY(context.failures.isEmpty());
    }

    void helpWindowHasItsOuterSize()
    {
        // Framed by the window manager, the whole window (frame included) is 676 x 598.
        TestFolder folder;
        TestContext context(folder.path());
        TfrmGuida help(context, nullptr);
        help.show();
        QVERIFY(QTest::qWaitForWindowExposed(&help));
        QTRY_VERIFY(Framed(help));
        QTRY_COMPARE(help.frameGeometry().size(), TfrmGuida::OuterSize);
        QVERIFY(help.size().width() < TfrmGuida::OuterSize.width());
        QVERIFY(help.size().height() < TfrmGuida::OuterSize.height());
    }

    void webcamWindowIsCentredOverTheCardWindow()
    {
        TestFolder folder;
        TestContext context(folder.path());
        TfrmVini vini(context);
        vini.showNormal();
        vini.setGeometry(180, 120, 1100, 760);
        QVERIFY(QTest::qWaitForWindowExposed(&vini));
        QTRY_VERIFY(Framed(vini));
        TfrmWebCam webcam(context, vini);
        webcam.show();
        QVERIFY(QTest::qWaitForWindowExposed(&webcam));
        QTRY_VERIFY(Framed(webcam));
        const QPoint offset = webcam.frameGeometry().center() - vini.frameGeometry().center();
        QTRY_VERIFY2(qAbs(webcam.frameGeometry().center().x() - vini.frameGeometry().center().x()) <= 1
                         && qAbs(webcam.frameGeometry().center().y() - vini.frameGeometry().center().y()) <= 1,
                     qPrintable(QStringLiteral("off the centre by %1, %2").arg(offset.x()).arg(offset.y())));
    }

    void escapeFromTheKeyboardLeavesTheAttachmentsWindowOpen()
    {
        TestFolder folder;
        TestContext context(folder.path());
        TfrmVini vini(context);
        TfrmAllegaCartella attachments(context, vini);
        attachments.show();
        attachments.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&attachments));
        QVERIFY(XKeys({ QStringLiteral("Escape") }));
        QTest::qWait(300);
        QVERIFY(attachments.isVisible());
    }

    void composedCharactersAreFilteredInTheCatalogueName()
    {
        // With a layout that has dead keys, "ñ" is typed as dead tilde then n: it arrives
        // composed, and must be refused like the typed one. "é" (dead acute, e) shows the
        // composing works here at all.
        QProcess layout;
        layout.start(
            QStringLiteral("setxkbmap"),
            { QStringLiteral("-layout"), QStringLiteral("us"), QStringLiteral("-variant"), QStringLiteral("intl") });
        QVERIFY(layout.waitForFinished(10000) && layout.exitCode() == 0);
        TestFolder folder;
        TestContext context(folder.path());
        TfrmCreaVini create(context);
        create.show();
        create.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&create));
        Child<QLineEdit>(create, "txtFile")->setFocus();
        QTest::qWait(300); // the new layout reaches the program
        QVERIFY(XKeys({ QStringLiteral("a") }));
        QTRY_COMPARE(Child<QLineEdit>(create, "txtFile")->text(), QStringLiteral("a"));
        QVERIFY(XKeys({ QStringLiteral("dead_acute"), QStringLiteral("e") }));
        QTRY_COMPARE(Child<QLineEdit>(create, "txtFile")->text(), QStringLiteral("a\u00E9"));
        QVERIFY(XKeys({ QStringLiteral("dead_tilde"), QStringLiteral("n"), QStringLiteral("dead_cedilla"),
                        QStringLiteral("c"), QStringLiteral("dead_tilde"), QStringLiteral("shift+n") }));
        QVERIFY(XKeys({ QStringLiteral("b") }));
        QTRY_COMPARE(Child<QLineEdit>(create, "txtFile")->text(), QStringLiteral("a\u00E9b"));
    }
};

ENOVAREX_TEST_MAIN(TestWindowManager)
#include "tst_wm_windows.moc"
