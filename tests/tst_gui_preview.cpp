/*
 * Opens the print preview dialog with a paint callback that counts its calls and draws one text.
 * The test then checks the title, the zoom, the page count, the toolbar's action texts in order,
 * that zooming in enlarges the page, and that closing hides the dialog as rejected.
 */
#include "support/GuiTest.h"
#include "support/TestMain.h"
#include "ui/PrintPreview.h"

#include <QAction>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QToolBar>

class TestPreview : public GuiTest
{
    Q_OBJECT
private Q_SLOTS:
    void showsThePageAtFullSizeWithItsOwnTools();
};

void TestPreview::showsThePageAtFullSizeWithItsOwnTools()
{
    QPrinter printer;
    int paints = 0;
    PrintPreviewDialog dialog(
        printer,
        [&](QPrinter* p) {
            ++paints;
            QPainter painter(p);
            painter.drawText(100, 100, QStringLiteral("Barolo"));
        },
        nullptr);
    dialog.show();
    // QTRY_VERIFY keeps processing events until the callback has run, so the view checks below see
    // a rendered page.
    QTRY_VERIFY(paints > 0);
    QCOMPARE(dialog.windowTitle(), QStringLiteral(" Anteprima di stampa"));
    QCOMPARE(dialog.view()->zoomMode(), QPrintPreviewWidget::CustomZoom);
    QCOMPARE(dialog.view()->zoomFactor(), 1.0);
    // A single painter with one drawText and no newPage gives exactly one page.
    QCOMPARE(dialog.view()->pageCount(), 1);

    QStringList tools;
    for (QAction* action : dialog.findChild<QToolBar*>()->actions())
        tools << action->text();
    QCOMPARE(tools,
             (QStringList { QStringLiteral("Stampa"), QStringLiteral("Ingrandisci"), QStringLiteral("Riduci"),
                            QStringLiteral("Schermo intero"), QStringLiteral("Chiudi") }));

    // Actions are found by object name, so this holds even if their texts change.
    dialog.findChild<QAction*>(QStringLiteral("actZoomPiu"))->trigger();
    QVERIFY(dialog.view()->zoomFactor() > 1.0);
    dialog.findChild<QAction*>(QStringLiteral("actChiudi"))->trigger();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

ENOVAREX_TEST_MAIN(TestPreview)
#include "tst_gui_preview.moc"
