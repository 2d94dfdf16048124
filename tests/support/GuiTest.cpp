/*
 * Checks after every window test for unscripted dialogs and modal windows left open, and types
 * text key by key.
 */
#include "GuiTest.h"

#include "support/TestContext.h"

#include <QApplication>
#include <QTest>

void GuiTest::cleanup()
{
    const QStringList unscripted = TestContext::TakeUnscripted();
    QWidget* modal = QApplication::activeModalWidget();
    // Closed before the checks, since a failing QVERIFY2 returns at once and would leave it open
    // for the next test.
    if (modal)
        modal->close();
    QVERIFY2(unscripted.isEmpty(), qPrintable(unscripted.join(QLatin1Char('\n'))));
    QVERIFY2(!modal, qPrintable(QStringLiteral("a modal window was left open: ") + (modal ? modal->objectName() : QString())));
}

void TypeText(QWidget* widget, const QString& text)
{
    for (QChar c : text) {
        // Non-ASCII characters go as text-only key events with Qt::Key_unknown.
        if (c.unicode() < 128)
            QTest::keyClick(widget, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}
