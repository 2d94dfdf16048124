// Rules every window of the program follows: fixed dialogs are left only through their own
// buttons, and a field is announced with the words of its label.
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
#include "support/FixedDialogs.h"
#include "support/GuiTest.h"
#include "support/TestContext.h"
#include "support/TestMain.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <functional>
#include <memory>

namespace
{

// Returns the Name text of the widget's accessibility interface, or an empty string when Qt has no
// interface for it; with an empty result the comparison against a non-empty label then fails.
QString AccessibleName(QWidget* widget)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Name) : QString();
}

} // namespace

class TestDialogs : public GuiTest
{
    Q_OBJECT

private Q_SLOTS:
    // Each row comes from AddFixedDialogRows and supplies a MakeDialog factory, which gets the
    // context and the card window.
    void escapeDoesNotCloseAFixedDialog_data() { AddFixedDialogRows(); }

    void escapeDoesNotCloseAFixedDialog()
    {
        QFETCH(MakeDialog, makeDialog);
        TestFolder folder;
        TestContext context(folder.path());
        // A catalogue is opened first, so every factory receives a card window with a catalogue
        // loaded.
        TfrmVini vini(context);
        vini.openCatalogue(folder.file(QStringLiteral("Rossi.vin")), QStringLiteral("Rossi"));
        std::unique_ptr<QDialog> dialog = makeDialog(context, vini);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        // Escape goes first to the focused child, where the dialog has one, and then to the dialog
        // itself, covering both routes a key press can take.
        QWidget* target = dialog->focusWidget() ? dialog->focusWidget() : dialog.get();
        QTest::keyClick(target, Qt::Key_Escape);
        QTest::keyClick(dialog.get(), Qt::Key_Escape);
        ProcessEvents();
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->result(), 0);
        // No title-bar buttons: neither close, nor minimise, nor maximise.
        const Qt::WindowFlags flags = dialog->windowFlags();
        QVERIFY(flags & Qt::CustomizeWindowHint);
        QVERIFY(!(flags & (Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint)));
        // Nothing the context caught as unexpected, such as a stray message or dialog, may have
        // happened.
        QVERIFY(context.failures.isEmpty());
    }

    // The "card" row matches no branch below, so shown stays null and the card window itself is
    // checked.
    void aFieldIsAnnouncedWithItsLabel_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("card") << QStringLiteral("card");
        QTest::newRow("search") << QStringLiteral("search");
        QTest::newRow("attachments") << QStringLiteral("attachments");
        QTest::newRow("password") << QStringLiteral("password");
        QTest::newRow("change password") << QStringLiteral("change password");
    }

    void aFieldIsAnnouncedWithItsLabel()
    {
        // One rule: a field's accessible name is exactly the text of the label beside it,
        // colon included, as the screen reader's tree shows it.
        QFETCH(QString, window);
        TestFolder folder;
        TestContext context(folder.path());
        TfrmVini vini(context);
        std::unique_ptr<QWidget> shown;
        if (window == QLatin1String("search"))
            shown = std::make_unique<TfrmTrovaVini>(context, vini);
        else if (window == QLatin1String("attachments"))
            shown = std::make_unique<TfrmAllegaCartella>(context, vini);
        else if (window == QLatin1String("password"))
            shown = std::make_unique<TfrmPassword>(context);
        else if (window == QLatin1String("change password"))
            shown = std::make_unique<TfrmCambiaPassword>(context);
        QWidget* top = shown ? shown.get() : &vini;
        top->show();
        int fields = 0;
        // Only labels whose buddy is a QLineEdit count; labels with another buddy or none are
        // skipped.
        for (QLabel* label : top->findChildren<QLabel*>()) {
            auto* field = qobject_cast<QLineEdit*>(label->buddy());
            if (!field)
                continue;
            ++fields;
            QCOMPARE(AccessibleName(field), label->text());
        }
        // Without this check, a window where no buddies are set would pass, because the loop would
        // never compare anything.
        QVERIFY2(fields > 0, "the window's fields have no labels");
        // The search row also pins one field by object name to a fixed text, so the rule is tied
        // to a known label and not only to whatever text the labels have.
        if (window == QLatin1String("search"))
            QCOMPARE(AccessibleName(top->findChild<QLineEdit*>(QStringLiteral("txtProduttore"))),
                     QStringLiteral("Produttore:"));
    }
};

ENOVAREX_TEST_MAIN(TestDialogs)
#include "tst_gui_dialogs.moc"
