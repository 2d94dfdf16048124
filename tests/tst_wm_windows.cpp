// Windows in a real X session with a window manager: the frame it draws around a window
// counts in its outer size and in its placement, and keys come from a keyboard layout.
#include "support/GuiTest.h"
#include "editor/AllegaCartella.h"
#include "editor/Vini.h"
#include "editor/WebCam.h"
#include "help/Guida.h"
#include "storage/CreaVini.h"
#include "support/TestContext.h"
#include "support/TestMain.h"
#include "ui/Widgets.h"

#include <QLineEdit>
#include <QProcess>
#include <QWindow>

namespace
{

// Keys as the X server delivers them, through the layout in force.
bool XKeys(const QStringList& keys)
{
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"),
                  QStringList { QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("40") } + keys);
    return xdotool.waitForFinished(10000) && xdotool.exitCode() == 0;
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
        create.txtFile->setFocus();
        QTest::qWait(300); // the new layout reaches the program
        QVERIFY(XKeys({ QStringLiteral("a") }));
        QTRY_COMPARE(create.txtFile->text(), QStringLiteral("a"));
        QVERIFY(XKeys({ QStringLiteral("dead_acute"), QStringLiteral("e") }));
        QTRY_COMPARE(create.txtFile->text(), QStringLiteral("a\u00E9"));
        QVERIFY(XKeys({ QStringLiteral("dead_tilde"), QStringLiteral("n"), QStringLiteral("dead_cedilla"),
                        QStringLiteral("c"), QStringLiteral("dead_tilde"), QStringLiteral("shift+n") }));
        QVERIFY(XKeys({ QStringLiteral("b") }));
        QTRY_COMPARE(create.txtFile->text(), QStringLiteral("a\u00E9b"));
    }
};

ENOVAREX_TEST_MAIN(TestWindowManager)
#include "tst_wm_windows.moc"
