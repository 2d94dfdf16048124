/*
 * GUI tests for the card window TfrmVini. Before each test a fresh temporary folder, a TestContext
 * on it and a window are built, the commands are wired and the catalogue Rossi.vin is opened;
 * after it they are torn down in reverse. Tests drive the window through named buttons, typed keys
 * and answers queued in the context for file dialogs, confirmations and dialogs. They then check
 * the messages the context recorded, the window's position and fields, and the bytes of the
 * catalogue and photo files. Helpers such as ImmutableFile, SmallDisk and StoppedCopy make storage
 * fail on purpose, and each is checked with REQUIRE_FAULT before the test relies on it.
 */
#include "Faults.h"
#include "Fixtures.h"
#include "app/CardCommands.h"
#include "app/Program.h"
#include "editor/CardPhoto.h"
#include "editor/Vini.h"
#include "editor/Zoom.h"
#include "storage/CatalogueStore.h"
#include "support/FindChild.h"
#include "support/GuiTest.h"
#include "support/TestContext.h"
#include "support/TestMain.h"
#include "ui/FileChoices.h"
#include "ui/Widgets.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTimer>
#include <QWindow>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <thread>

namespace
{

// Builds card k so that every card of a test catalogue differs from every other and can be
// recognised later: each of the first 26 fields reads "<field name> k", then the price, first
// attachment and its description are overwritten. For k = 3 the price is "3,50" and the attachment
// "etichetta3.pdf".
WineRecord MakeCard(int k)
{
    WineRecord record;
    // The generic pass runs first so that the three fields set after it end up with their own
    // texts, not the generic ones.
    for (int i = 0; i < 26; ++i)
        record.setText(fieldAt(i), QStringLiteral("%1 %2").arg(QString::fromLatin1(fieldInfo(fieldAt(i)).name)).arg(k));
    record.setText(Field::Prezzo, QStringLiteral("%1,50").arg(k));
    record.setText(Field::File01, QStringLiteral("etichetta%1.pdf").arg(k));
    record.setText(Field::Desc01, QStringLiteral("Etichetta %1").arg(k));
    return record;
}

// The system's own words for an error, as the messages carry them.
QString Reason(int error)
{
    // The bytes are decoded in the local 8-bit encoding, so the comparison holds in whatever
    // language the C library reports its errors.
    return QString::fromLocal8Bit(std::strerror(error));
}

// What Save says when the card went into the catalogue and its photo did not.
QString PhotoNotStored(bool inserted, const QString& photo, int error)
{
    // Layout: the heading for a new card or for changed card, a blank pair, the photo path with
    // native separators, ": ", the system reason, a blank pair, then the note that the photo was
    // kept. The tests build the expected text here and compare it whole.
    return (inserted ? TfrmVini::CardInsertedWithoutPhotoMessage : TfrmVini::ChangesSavedWithoutPhotoMessage)
        + QStringLiteral("\n\r\n\r") + QDir::toNativeSeparators(photo) + QStringLiteral(": ") + Reason(error)
        + QStringLiteral("\n\r\n\r") + TfrmVini::PhotoKeptMessage;
}

// A smooth picture. At 640 x 480 its JPEG needs more than 4 KiB and well under 64 KiB.
QImage Gradient(const QSize& size)
{
    // RGB32 has no alpha, so pixels compare as plain colours after a JPEG round trip.
    QImage picture(size, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x * 255 / size.width(), y * 255 / size.height(), 128));
    return picture;
}

QColor PixelOf(QWidget* widget, const QPoint& at)
{
    // grab() paints the widget as it is styled now, so the colour includes the focus highlight and
    // any stylesheet.
    return QColor(widget->grab().toImage().pixel(at));
}

// The background colour inside a field, clear of its border and text.
QColor FieldColour(QLineEdit* field)
{
    // Four pixels in from the right edge, halfway down, is clear of left-aligned text and of the
    // one-pixel border column at x = 0.
    return PixelOf(field, QPoint(field->width() - 4, field->height() / 2));
}

} // namespace

// Qt Test fixture: every private slot is a test, and init and cleanup run around each one.
// Data-driven tests take their rows from the matching _data slot.
class TestVini : public GuiTest
{
    Q_OBJECT

private:
    // Owns the temporary directory; it is reset last, after everything that uses files in it.
    std::unique_ptr<TestFolder> folder;
    // Records every message shown, with its kind and text, and hands out the answers the tests
    // queue for dialogs and confirmations.
    std::unique_ptr<TestContext> context;
    std::unique_ptr<TfrmVini> vini;
    // Not constant: a test may point it at a copy elsewhere, so that lambdas reading it through
    // this follow the move.
    QString cataloguePath;

    // Writes cards 1 to `cards` in order, so the card stored at position k equals MakeCard(k) and
    // expectCard(k) can check it. The store is closed afterwards, so the test does not hold the
    // file while the window uses it.
    void writeCatalogue(int cards)
    {
        CatalogueStore store;
        store.OpenCatalogue(cataloguePath);
        for (int k = 1; k <= cards; ++k)
            store.AppendCard(MakeCard(k));
        store.CloseCatalogue();
    }
    // The photo file a save of the card at `position` writes, for the catalogue named Rossi in the
    // test folder.
    QString photoPath(int position) const
    {
        return CatalogueStore::PhotoPath(folder->path(), QStringLiteral("Rossi"), position);
    }
    // Looks the button up by object name. A failed QVERIFY2 here returns only from this helper,
    // but the failure is still recorded for the test.
    void click(const char* button)
    {
        auto* widget = vini->findChild<QAbstractButton*>(QString::fromLatin1(button));
        QVERIFY2(widget, button);
        QTest::mouseClick(widget, Qt::LeftButton);
    }
    // Moves the mouse through the window, as the system does, so enter events happen too.
    void hover(QWidget* widget, QPoint at = {})
    {
        // A null point means "not given", so an explicit QPoint(0, 0) is also replaced by the
        // centre.
        if (at.isNull())
            at = widget->rect().center();
        // Entering, then moving on inside, as a real pointer does.
        QTest::mouseMove(vini->windowHandle(), widget->mapTo(vini.get(), at));
        QTest::mouseMove(vini->windowHandle(), widget->mapTo(vini.get(), at + QPoint(1, 1)));
        // Delivers the enter and move events before the caller reads the info panel.
        ProcessEvents();
    }
    // The card on screen is the stored one at `position`, or a new one for 0.
    void putOnScreen(int position)
    {
        // 0 stands for a new, unsaved card, so it clears the position instead of setting it.
        if (position == 0)
            vini->clearPosition();
        else
            vini->setPosition(position);
    }
    // The card window's text field for `field`.
    QLineEdit* txt(Field field) const { return CardField(*vini, field); }
    // QImage equality compares pixels, so a photo that only looks like the placeholder would also
    // pass.
    bool showsPlaceholder() const { return Child<CardPhoto>(*vini, "imgFoto")->image() == vini->placeholder(); }
    // Checks every field, then both the window's position and the number shown in lblPosizione, so
    // a card loaded into the wrong slot fails.
    void expectCard(int k)
    {
        const WineRecord card = MakeCard(k);
        for (int i = 0; i < FieldCount; ++i)
            QCOMPARE(vini->controlText(fieldAt(i)), card.text(fieldAt(i)));
        QCOMPARE(vini->position(), k);
        QCOMPARE(Child<QLabel>(*vini, "lblPosizione")->text(), QString::number(k));
    }

private Q_SLOTS:
    // The window must be active and shown before the tests start: the focus, highlight and
    // keyboard checks need a window that holds the keyboard focus. The catalogue is only opened
    // here; requiredFields shows that the file need not exist yet.
    void init()
    {
        folder = std::make_unique<TestFolder>();
        context = std::make_unique<TestContext>(folder->path());
        cataloguePath = folder->file(QStringLiteral("Rossi.vin"));
        vini = std::make_unique<TfrmVini>(*context);
        WireCardCommands(*vini, *context);
        vini->openCatalogue(cataloguePath, QStringLiteral("Rossi"));
        vini->show();
        vini->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(vini.get()));
    }

    // The window goes first because it holds a reference to the context, and the context goes
    // before the folder its files live in.
    void cleanup()
    {
        vini.reset();
        context.reset();
        folder.reset();
        GuiTest::cleanup();
    }

    // Checks the fixed layout the window is built with: title, maximised state, panel size and
    // centring, photo geometry, fonts, and each field's name, length limit, font and caption.
    void layoutAndFieldsAsBuilt()
    {
        QCOMPARE(vini->windowTitle(), QStringLiteral(" Enovarex 3.0 - Enovarex"));
        QVERIFY(vini->windowState() & Qt::WindowMaximized);
        auto* panel = vini->findChild<QWidget*>(QStringLiteral("panel"));
        QVERIFY(panel);
        QCOMPARE(panel->size(), QSize(996, 692));
        // The panel stays centred in the central widget whatever size the maximised window gets.
        QCOMPARE(panel->geometry().center(), vini->centralWidget()->rect().center());
        QCOMPARE(Child<CardPhoto>(*vini, "imgFoto")->geometry(), QRect(38, 103, 307, 409));
        // The placeholder is exactly the photo box's size; saveNewCardInEmptyCatalogue expects a
        // stored placeholder photo of this size.
        QCOMPARE(vini->placeholder().size(), QSize(307, 409));
        QCOMPARE(Child<QLabel>(*vini, "panInfo")->text(), QStringLiteral("Pronto per archiviare una nuova scheda..."));
        QCOMPARE(Child<QLabel>(*vini, "panInfo")->font().family(), QStringLiteral("Tahoma"));
        QCOMPARE(Child<QLabel>(*vini, "panInfo")->font().pointSize(), 12);
        QCOMPARE(Child<QLabel>(*vini, "lblNome")->font().pointSize(), 14);
        QCOMPARE(Child<QLabel>(*vini, "lblNome")->alignment(), Qt::AlignCenter);
        QCOMPARE(Child<QLabel>(*vini, "lblNome")->text(), QStringLiteral("Rossi"));
        QVERIFY(!Child<PictureBox>(*vini, "imgBianco")->isVisible());
        // The focus button may exist, but it must be hidden within the window or take no room.
        QVERIFY(!Child<QPushButton>(*vini, "btnFocus")->isVisibleTo(vini.get())
                || Child<QPushButton>(*vini, "btnFocus")->size().isEmpty());

        // The words are the field table's, each field in stored order under its own name.
        const QList<QLabel*> labels = panel->findChildren<QLabel*>();
        // Field order is the stored order: index 22 allows 15 characters, index 25 allows 250, and
        // every other field allows 50.
        for (int i = 0; i < 26; ++i) {
            QLineEdit* field = txt(fieldAt(i));
            const QString caption = FieldCaption(fieldAt(i));
            QVERIFY(!caption.isEmpty());
            QCOMPARE(field->objectName(), QStringLiteral("txt") + QLatin1String(fieldInfo(fieldAt(i)).name));
            QCOMPARE(field->maxLength(), i == 22 ? 15 : i == 25 ? 250 : 50);
            QCOMPARE(field->accessibleName(), caption);
            QCOMPARE(field->font().family(), QStringLiteral("Verdana"));
            QVERIFY(field->font().bold());
            QCOMPARE(field->font().pointSize(), 12);
            QVERIFY(field->text().isEmpty());
            // The last field, index 25, is not checked for a buddy label.
            if (i < 25) {
                // Its caption sits 18 pixels above it.
                const auto label
                    = std::find_if(labels.begin(), labels.end(), [&](QLabel* l) { return l->buddy() == field; });
                QVERIFY2(label != labels.end(), qPrintable(caption));
                QCOMPARE((*label)->text(), caption);
                QCOMPARE((*label)->y(), field->y() - 18);
                QCOMPARE((*label)->x(), field->x());
            }
        }
        QCOMPARE(txt(Field::Nome)->geometry().topLeft(), QPoint(364, 164));
        QCOMPARE(txt(Field::Produttore)->geometry().topLeft(), QPoint(668, 164));
        QCOMPARE(txt(Field::Regione)->geometry().topLeft(), QPoint(768, 212));
        QCOMPARE(txt(Field::Consumo)->geometry().topLeft(), QPoint(668, 548));
        QCOMPARE(txt(Field::Note)->geometry().topLeft(), QPoint(86, 596));
        QCOMPARE(txt(Field::Note)->width(), 878);
        QVERIFY(txt(Field::Prezzo)->alignment() & Qt::AlignRight);

        // Every picture button can be found and pressed by a screen reader: the 19 of the
        // card window, the label reading and the cellar's two in the photo's corners.
        const QList<PictureButton*> buttons = panel->findChildren<PictureButton*>();
        QCOMPARE(buttons.size(), 22);
        for (PictureButton* button : buttons) {
            QVERIFY2(!button->accessibleName().isEmpty(), qPrintable(button->objectName()));
            QCOMPARE(button->accessibleDescription(), button->hint());
            // Picture buttons never take the focus, which is why a click on a navigation button
            // leaves the focus in the field the user was in.
            QCOMPARE(button->focusPolicy(), Qt::NoFocus);
            // Each button's picture must render at the button's size; a missing or broken resource
            // gives a null image.
            QVERIFY2(!RenderPicture(button->picture(), button->size()).isNull(), qPrintable(button->picture()));
        }
    }

    void shownEmptyWithFocusAndHighlight()
    {
        QVERIFY(Child<QLabel>(*vini, "lblPosizione")->text().isEmpty());
        QVERIFY(showsPlaceholder());
        QCOMPARE(QApplication::focusWidget(), txt(Field::Nome));
        // The field with the focus is yellow, the others alice blue, and every field's left edge
        // column is sky blue whether it has the focus or not.
        const QColor yellow(0xFF, 0xFF, 0x00), alice(0xF0, 0xF8, 0xFF), sky(0x87, 0xCE, 0xEB);
        QCOMPARE(FieldColour(txt(Field::Nome)), yellow);
        QCOMPARE(PixelOf(txt(Field::Nome), QPoint(0, txt(Field::Nome)->height() / 2)), sky);
        QCOMPARE(FieldColour(txt(Field::Gusto)), alice);
        QCOMPARE(PixelOf(txt(Field::Gusto), QPoint(0, txt(Field::Gusto)->height() / 2)), sky);

        // Enter, Tab and the mouse all move the highlight with the focus.
        QTest::keyClick(txt(Field::Nome), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), txt(Field::Produttore));
        QCOMPARE(FieldColour(txt(Field::Nome)), alice);
        QCOMPARE(FieldColour(txt(Field::Produttore)), yellow);
        QTest::keyClick(txt(Field::Produttore), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), txt(Field::Designazione));
        QCOMPARE(FieldColour(txt(Field::Produttore)), alice);
        QTest::mouseClick(txt(Field::Gusto), Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), txt(Field::Gusto));
        QCOMPARE(FieldColour(txt(Field::Gusto)), yellow);
        QCOMPARE(FieldColour(txt(Field::Designazione)), alice);
    }

    // Return in each of the 26 fields moves the focus to the next in stored order, and the last
    // one wraps to the first: (25 + 1) % 26 = 0.
    void enterChain()
    {
        txt(Field::Nome)->setText(QStringLiteral("Barolo"));
        for (int i = 0; i < 26; ++i) {
            QLineEdit* field = txt(fieldAt(i));
            field->setFocus();
            QTest::keyClick(field, Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), txt(fieldAt((i + 1) % 26)));
        }
        // Enter moves on and changes nothing else.
        QCOMPARE(txt(Field::Nome)->text(), QStringLiteral("Barolo"));
        txt(Field::Prezzo)->setFocus();
        // Key_Enter is the keypad key; it moves on like Return, so the field after Prezzo is
        // Conservazione.
        QTest::keyClick(txt(Field::Prezzo), Qt::Key_Enter);
        QCOMPARE(QApplication::focusWidget(), txt(Field::Conservazione));
        QVERIFY(context->messages.isEmpty());
    }

    // Digits, comma and dot are accepted, including grouped forms such as "1.234,56". Letters,
    // spaces and signs are dropped, so "a1 -b2+x" leaves "12".
    void priceKeyFilter()
    {
        QLineEdit* price = txt(Field::Prezzo);
        price->setFocus();
        for (const char* typed : { "12,50", "12.50", "1.234,56" }) {
            price->clear();
            QTest::keyClicks(price, QString::fromLatin1(typed));
            QCOMPARE(price->text(), QString::fromLatin1(typed));
        }
        price->clear();
        QTest::keyClicks(price, QStringLiteral("a1 -b2+x"));
        QCOMPARE(price->text(), QStringLiteral("12"));
        QTest::keyClick(price, Qt::Key_V, Qt::ControlModifier); // no paste by key
        QCOMPARE(price->text(), QStringLiteral("12"));

        // Editing keys work; Home and End do nothing.
        QTest::keyClicks(price, QStringLiteral("345"));
        QCOMPARE(price->cursorPosition(), 5);
        QTest::keyClick(price, Qt::Key_Home);
        QCOMPARE(price->cursorPosition(), 5);
        QTest::keyClick(price, Qt::Key_Left);
        QTest::keyClick(price, Qt::Key_Left);
        QTest::keyClick(price, Qt::Key_Backspace);
        QCOMPARE(price->text(), QStringLiteral("1245"));
        QTest::keyClick(price, Qt::Key_Delete);
        QCOMPARE(price->text(), QStringLiteral("125"));
        QTest::keyClick(price, Qt::Key_Right);
        QTest::keyClick(price, Qt::Key_End);
        QTest::keyClicks(price, QStringLiteral(","));
        QCOMPARE(price->text(), QStringLiteral("125,"));
    }

    // Typing past a limit drops the extra characters silently: 52 typed into Nome keep 50, 251
    // typed into Note keep 250, and the 17 characters typed into Prezzo keep their first 15. None
    // of this raises a message.
    void fieldLimits()
    {
        const QString fifty(50, QLatin1Char('x'));
        txt(Field::Nome)->setFocus();
        QTest::keyClicks(txt(Field::Nome), fifty + QStringLiteral("yz"));
        QCOMPARE(txt(Field::Nome)->text(), fifty);
        txt(Field::Note)->setFocus();
        QTest::keyClicks(txt(Field::Note), QString(251, QLatin1Char('n')));
        QCOMPARE(txt(Field::Note)->text().size(), 250);
        txt(Field::Prezzo)->setFocus();
        QTest::keyClicks(txt(Field::Prezzo), QStringLiteral("1234567890,123456"));
        QCOMPARE(txt(Field::Prezzo)->text(), QStringLiteral("1234567890,1234"));
        QVERIFY(context->messages.isEmpty());
    }

    // From a new card, First, Previous and Next all show card 1 and Last shows the last card.
    // Previous on card 1 and Next on the last card leave everything as it was. First on card 1 and
    // Last on the last card read the card again, dropping the edits.
    void navigationMoves_data()
    {
        QTest::addColumn<int>("cards");
        QTest::addColumn<int>("onScreen"); // position before the command, 0 for a new card
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("shown"); // card shown after, 0 when the screen stays as it was

        QTest::newRow("new, first") << 3 << 0 << "cmdPrimo" << 1;
        QTest::newRow("new, previous") << 3 << 0 << "cmdIndietro" << 1;
        QTest::newRow("new, next") << 3 << 0 << "cmdAvanti" << 1;
        QTest::newRow("new, last") << 3 << 0 << "cmdUltimo" << 3;
        QTest::newRow("first card, first re-reads") << 3 << 1 << "cmdPrimo" << 1;
        QTest::newRow("first card, previous") << 3 << 1 << "cmdIndietro" << 0;
        QTest::newRow("first card, next") << 3 << 1 << "cmdAvanti" << 2;
        QTest::newRow("only card, next") << 1 << 1 << "cmdAvanti" << 0;
        QTest::newRow("first card, last") << 3 << 1 << "cmdUltimo" << 3;
        QTest::newRow("middle, first") << 3 << 2 << "cmdPrimo" << 1;
        QTest::newRow("middle, previous") << 3 << 2 << "cmdIndietro" << 1;
        QTest::newRow("middle, next") << 3 << 2 << "cmdAvanti" << 3;
        QTest::newRow("middle, last") << 3 << 2 << "cmdUltimo" << 3;
        QTest::newRow("last card, previous") << 3 << 3 << "cmdIndietro" << 2;
        QTest::newRow("last card, next") << 3 << 3 << "cmdAvanti" << 0;
        QTest::newRow("last card, last re-reads") << 3 << 3 << "cmdUltimo" << 3;
    }

    // Each row starts with an edited name and a 10 x 10 photo on screen, and the focus in Gusto.
    // The outcome shows whether the command reloaded a card or left the screen alone.
    void navigationMoves()
    {
        QFETCH(int, cards);
        QFETCH(int, onScreen);
        QFETCH(QString, command);
        QFETCH(int, shown);
        writeCatalogue(cards);
        // Card 2's photo file exists, the others have none.
        QVERIFY(CatalogueStore::SavePhoto(Solid({ 60, 40 }, Qt::green), folder->path(), QStringLiteral("Rossi"), 2));
        // Unsaved typing on screen, and a loaded photo, that a move must drop.
        putOnScreen(onScreen);
        txt(Field::Nome)->setText(QStringLiteral("modificato"));
        vini->setPhoto(Solid({ 10, 10 }, Qt::blue));
        txt(Field::Gusto)->setFocus();

        // A failed QVERIFY2 inside click() does not stop the test, so a wrong button name fails
        // here and again in the checks that follow.
        click(command.toLatin1().constData());

        QVERIFY(context->messages.isEmpty());
        QCOMPARE(QApplication::focusWidget(), txt(Field::Gusto)); // navigation never moves the focus
        // When nothing moves, the edit and the 10 x 10 photo are still there, so navigation does
        // not even reread the current card.
        if (shown == 0) {
            QCOMPARE(vini->position(), onScreen);
            QCOMPARE(txt(Field::Nome)->text(), QStringLiteral("modificato"));
            QCOMPARE(vini->photo().size(), QSize(10, 10));
            return;
        }
        expectCard(shown);
        // Only card 2 has a photo file; the others have none and show the placeholder, replacing
        // the blue photo that was on screen.
        if (shown == 2)
            QCOMPARE(vini->photo().size(), QSize(60, 40));
        else
            QVERIFY(showsPlaceholder());
    }

    // With no catalogue file, First and Previous from a new card stay on a new card, Last keeps
    // position 4, and Next from 4 turns the screen into a new card.
    void emptyCatalogue_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("onScreen");
        QTest::addColumn<int>("after");
        QTest::newRow("first") << "cmdPrimo" << 0 << 0;
        QTest::newRow("previous") << "cmdIndietro" << 0 << 0;
        QTest::newRow("last") << "cmdUltimo" << 4 << 4;
        QTest::newRow("next makes the card a new one") << "cmdAvanti" << 4 << 0;
    }

    // Whatever the command, the user gets one Information message saying the catalogue is empty.
    // The typed text is kept, and the file now exists with zero bytes.
    void emptyCatalogue()
    {
        QFETCH(QString, command);
        QFETCH(int, onScreen);
        QFETCH(int, after);
        // No file at all: the command creates it empty.
        putOnScreen(onScreen);
        txt(Field::Nome)->setText(QStringLiteral("scritto"));
        click(command.toLatin1().constData());
        QCOMPARE(context->messages.size(), 1);
        QCOMPARE(context->messages[0].text, EmptyCatalogueMessage);
        QCOMPARE(context->messages[0].kind, MsgKind::Information);
        QCOMPARE(vini->position(), after);
        QCOMPARE(Child<QLabel>(*vini, "lblPosizione")->text(), after == 0 ? QString() : QString::number(after));
        QCOMPARE(txt(Field::Nome)->text(), QStringLiteral("scritto"));
        QVERIFY(QFileInfo(cataloguePath).isFile());
        QCOMPARE(QFileInfo(cataloguePath).size(), 0);
    }

    // From a new card, Next goes to card 1 and then to card 2. Edits to card 2, including an
    // attachment description, are lost on moving to card 3; an edit to card 1 is lost when First
    // reloads it. The file still holds exactly three records.
    void editsDroppedByNavigation()
    {
        writeCatalogue(3);
        click("cmdAvanti");
        click("cmdAvanti");
        expectCard(2);
        txt(Field::Nome)->setText(QStringLiteral("non salvato"));
        vini->setControlText(Field::Desc01, QStringLiteral("allegato non salvato"));
        click("cmdAvanti");
        expectCard(3);
        click("cmdPrimo");
        txt(Field::Produttore)->setText(QStringLiteral("altro"));
        click("cmdPrimo");
        expectCard(1);
        QVERIFY(context->messages.isEmpty());
        QCOMPARE(ReadFileBytes(cataloguePath).size(), 3 * RecordSize);
    }

    // The name is written straight into the record's bytes, a length byte and then the raw
    // characters, without going through setText. The window must strip the tabs, spaces and
    // control character around "Barolo" when it shows the card.
    void storedBlanksShownTrimmed()
    {
        WineRecord record = MakeCard(1);
        // Written by other means: blanks and control characters around the text.
        const QByteArray raw("\t  Barolo \x01 ");
        char* nome = record.data() + fieldInfo(Field::Nome).offset;
        nome[0] = static_cast<char>(raw.size());
        std::memcpy(nome + 1, raw.constData(), static_cast<size_t>(raw.size()));
        CatalogueStore store;
        store.OpenCatalogue(cataloguePath);
        store.AppendCard(record);
        store.CloseCatalogue();
        click("cmdPrimo");
        QCOMPARE(txt(Field::Nome)->text(), QStringLiteral("Barolo"));
    }

    // Every command that touches the catalogue, including Save of a new card, must fail in the
    // same way when the file cannot be written.
    void failingAccessLeavesScreen_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("onScreen");
        QTest::newRow("save") << "cmdSalva" << 2;
        QTest::newRow("save, new card") << "cmdSalva" << 0;
        QTest::newRow("first") << "cmdPrimo" << 2;
        QTest::newRow("previous") << "cmdIndietro" << 2;
        QTest::newRow("next") << "cmdAvanti" << 2;
        QTest::newRow("last") << "cmdUltimo" << 2;
    }

    // With the file protected, the command gives one Error with the access message. The screen
    // keeps its position, its untrimmed typing and its photo; the file keeps its bytes, and no
    // photo is written for card 2.
    void failingAccessLeavesScreen()
    {
        QFETCH(QString, command);
        QFETCH(int, onScreen);
        writeCatalogue(3);
        const QByteArray before = ReadFileBytes(cataloguePath);
        ImmutableFile protectedFile(cataloguePath);
        REQUIRE_FAULT(protectedFile);
        putOnScreen(onScreen);
        txt(Field::Nome)->setText(QStringLiteral("  Nuovo nome"));
        txt(Field::Produttore)->setText(QStringLiteral("Cantina"));
        vini->setPhoto(Solid({ 10, 10 }, Qt::blue));
        click(command.toLatin1().constData());
        QCOMPARE(context->messages.size(), 1);
        QCOMPARE(context->messages[0].text, AccessErrorMessage);
        QCOMPARE(context->messages[0].kind, MsgKind::Error);
        QCOMPARE(vini->position(), onScreen);
        QCOMPARE(txt(Field::Nome)->text(), QStringLiteral("  Nuovo nome"));
        QCOMPARE(vini->photo().size(), QSize(10, 10));
        QCOMPARE(ReadFileBytes(cataloguePath), before);
        QVERIFY(!QFile::exists(photoPath(2)));
    }

    // A directory named like a catalogue cannot be opened as one. Next, Save and First each report
    // an access error and leave position 2 on screen, and Rossi.vin is left as it was.
    void noFileIsAnAccessError()
    {
        writeCatalogue(3);
        // A folder where the catalogue file should be.
        QVERIFY(QDir().mkpath(folder->file(QStringLiteral("Cartella.vin"))));
        vini->openCatalogue(folder->file(QStringLiteral("Cartella.vin")), QStringLiteral("Cartella"));
        vini->setPosition(2);
        click("cmdAvanti");
        txt(Field::Nome)->setText(QStringLiteral("Nome"));
        txt(Field::Produttore)->setText(QStringLiteral("Produttore"));
        click("cmdSalva");
        click("cmdPrimo");
        QCOMPARE(context->messages.size(), 3);
        for (const auto& message : context->messages)
            QCOMPARE(message.text, AccessErrorMessage);
        QCOMPARE(vini->position(), 2);
        QCOMPARE(ReadFileBytes(cataloguePath).size(), 3 * RecordSize);
    }

    // A name or producer made only of blanks counts as missing. The name is checked first, so when
    // both are missing only the name's warning is shown.
    void requiredFields_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("producer");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("blank name, no producer") << "   "
                                                 << "" << TfrmVini::NameRequiredMessage << "txtNome";
        QTest::newRow("no name") << ""
                                 << "Cantina" << TfrmVini::NameRequiredMessage << "txtNome";
        QTest::newRow("blank producer") << "Barolo"
                                        << " \t" << TfrmVini::ProducerRequiredMessage << "txtProduttore";
    }

    // Validation happens before the catalogue is touched: there is one Warning, the focus moves
    // from Note to the field at fault, the file is never created, and the card stays new.
    void requiredFields()
    {
        QFETCH(QString, name);
        QFETCH(QString, producer);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        txt(Field::Nome)->setText(name);
        txt(Field::Produttore)->setText(producer);
        txt(Field::Note)->setFocus();
        click("cmdSalva");
        QCOMPARE(context->messages.size(), 1);
        QCOMPARE(context->messages[0].text, message);
        QCOMPARE(context->messages[0].kind, MsgKind::Warning);
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        QVERIFY(!QFile::exists(cataloguePath)); // not even opened
        QCOMPARE(vini->position(), 0);
    }

    // Saving the first card into an existing empty file: one record is written, the position
    // becomes 1, and the user is told the card was inserted.
    void saveNewCardInEmptyCatalogue()
    {
        QVERIFY(QFile(cataloguePath).open(QIODevice::WriteOnly)); // created, empty
        txt(Field::Nome)->setText(QStringLiteral("  Barolo  "));
        txt(Field::Produttore)->setText(QStringLiteral("Cantina Rossi"));
        txt(Field::Prezzo)->setText(QStringLiteral("12,50"));
        vini->setControlText(Field::File01, QStringLiteral("scheda.pdf"));
        click("cmdSalva");
        QCOMPARE(QFileInfo(cataloguePath).size(), qint64(RecordSize));
        QCOMPARE(vini->position(), 1);
        QCOMPARE(vini->position(), 1);
        QCOMPARE(context->messages.size(), 1);
        QCOMPARE(context->messages[0].text, TfrmVini::CardInsertedMessage);
        QCOMPARE(context->messages[0].kind, MsgKind::Information);
        // The screen keeps the blanks, the file does not.
        QCOMPARE(txt(Field::Nome)->text(), QStringLiteral("  Barolo  "));
        // The first record starts at byte 0 of the file.
        const WineRecord stored = WineRecord::deserialise(ReadFileBytes(cataloguePath).constData());
        QCOMPARE(stored.text(Field::Nome), QStringLiteral("Barolo"));
        QCOMPARE(stored.text(Field::Prezzo), QStringLiteral("12,50"));
        QCOMPARE(stored.text(Field::File01), QStringLiteral("scheda.pdf"));
        // Never given a photo: the placeholder is stored as its JPEG photo.
        QImageReader reader(photoPath(1));
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        QCOMPARE(reader.size(), QSize(307, 409));
        // Reading the card back shows the stored, trimmed name and the placeholder-sized photo
        // that was just written.
        click("cmdPrimo");
        QCOMPARE(txt(Field::Nome)->text(), QStringLiteral("Barolo"));
        QCOMPARE(vini->photo().size(), QSize(307, 409));
    }

    // Four Nexts from a new card reach card 4. After its Note is changed and saved, only card 4's
    // bytes may differ.
    void saveOverStoredCardTouchesOnlyItsBytes()
    {
        writeCatalogue(9);
        const QByteArray before = ReadFileBytes(cataloguePath);
        for (int i = 0; i < 4; ++i)
            click("cmdAvanti");
        expectCard(4);
        txt(Field::Note)->setText(QStringLiteral("Ottimo con il brasato"));
        click("cmdSalva");
        QCOMPARE(vini->position(), 4);
        QCOMPARE(context->lastMessage(), TfrmVini::ChangesSavedMessage);
        const QByteArray after = ReadFileBytes(cataloguePath);
        QCOMPARE(after.size(), before.size());
        // The offsets take a record as 2997 bytes: 8991 is where card 4 starts and 11988 where
        // card 5 starts. Everything before and after card 4 must be byte for byte the same.
        QCOMPARE(after.left(8991), before.left(8991));
        QCOMPARE(after.mid(11988), before.mid(11988));
        QVERIFY(after.mid(8991, RecordSize) != before.mid(8991, RecordSize));
        QCOMPARE(WineRecord::deserialise(after.constData() + 8991).text(Field::Note),
                 QStringLiteral("Ottimo con il brasato"));
        // Card 4 had no photo; Save still writes one for it.
        QVERIFY(QFile::exists(photoPath(4)));
    }

    void saveWhileAFrozenCopyHoldsTheCatalogue()
    {
        // Another copy froze with the catalogue taken: after the wait, the save says it could
        // not reach the catalogue, and the card stays on screen, edits and all, for a later Save.
        writeCatalogue(2);
        const QByteArray before = ReadFileBytes(cataloguePath);
        click("cmdAvanti");
        expectCard(1);
        txt(Field::Note)->setText(QStringLiteral("Da riprovare"));
        {
            // The frozen copy holds the catalogue only while this scope lasts; start() returns an
            // empty string when it got hold of the file.
            StoppedCopy frozen;
            const QString why = frozen.start(cataloguePath);
            QVERIFY2(why.isEmpty(), qPrintable(why));
            click("cmdSalva");
            QCOMPARE(context->messages.size(), 1);
            QCOMPARE(context->lastMessage(), AccessErrorMessage);
            QCOMPARE(ReadFileBytes(cataloguePath), before);
            QCOMPARE(txt(Field::Note)->text(), QStringLiteral("Da riprovare"));
            QCOMPARE(vini->position(), 1);
        }
        // Once the frozen copy is gone, the same Save, edits still on screen, succeeds and updates
        // card 1 in place.
        click("cmdSalva");
        QCOMPARE(context->lastMessage(), TfrmVini::ChangesSavedMessage);
        QCOMPARE(ReadCatalogue(cataloguePath).at(0).text(Field::Note), QStringLiteral("Da riprovare"));
    }

    // The name is longer than the Nome field can store, so the card holds only its first
    // fieldWidth characters. That text is still wider than the box, so the box must be scrolled to
    // its start.
    void longTextsShowTheirBeginning()
    {
        // Loaded from the file, and filled in by another window (the label reading's Applica):
        // the box shows how the text starts, not how it ends.
        const QString longName = QStringLiteral("Brunello di Montalcino Riserva Vigna del Fiore ") + QString(40, u'x');
        WineRecord card = MakeCard(1);
        card.setText(Field::Nome, longName);
        CatalogueStore store;
        store.OpenCatalogue(cataloguePath);
        store.AppendCard(card);
        store.CloseCatalogue();
        click("cmdAvanti");
        QCOMPARE(txt(Field::Nome)->text(), longName.left(fieldWidth(Field::Nome)));
        QVERIFY(txt(Field::Nome)->fontMetrics().horizontalAdvance(txt(Field::Nome)->text())
                > txt(Field::Nome)->width());
        // At the start means the cursor is at 0 and drawn within the box's first quarter, not
        // after a scroll to the end.
        const auto showsStart = [](QLineEdit* edit) {
            return edit->cursorPosition() == 0
                && edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().left() < edit->width() / 4;
        };
        QVERIFY(showsStart(txt(Field::Nome)));
        // Called through the CardSheet base rather than TfrmVini, so this path must also leave the
        // box at the start of the text.
        static_cast<CardSheet&>(*vini).setControlText(Field::Designazione, longName);
        QVERIFY(showsStart(txt(Field::Designazione)));
    }

    // The first Save inserts a new card at position 3. The second Save updates that same card in
    // place, so the file holds 3 records, not 4, and the third record has the new vintage.
    void saveTwiceStoresOnce()
    {
        writeCatalogue(2);
        txt(Field::Nome)->setText(QStringLiteral("Nuovo"));
        txt(Field::Produttore)->setText(QStringLiteral("Produttore"));
        click("cmdSalva");
        txt(Field::Annata)->setText(QStringLiteral("2019"));
        click("cmdSalva");
        QCOMPARE(vini->position(), 3);
        QCOMPARE(ReadFileBytes(cataloguePath).size(), 3 * RecordSize);
        QCOMPARE(context->messages.size(), 2);
        QCOMPARE(context->messages[0].text, TfrmVini::CardInsertedMessage);
        QCOMPARE(context->messages[1].text, TfrmVini::ChangesSavedMessage);
        const WineRecord stored = WineRecord::deserialise(ReadFileBytes(cataloguePath).constData() + 2 * RecordSize);
        QCOMPARE(stored.text(Field::Annata), QStringLiteral("2019"));
    }

    // Duplicate on card 4 keeps the typed fields, untrimmed, but makes the card new: no position,
    // no attachment, placeholder photo, focus in Nome. Nothing is written until Save, which
    // appends the copy as card 10.
    void duplicateThenSaveAppends()
    {
        writeCatalogue(9);
        QVERIFY(CatalogueStore::SavePhoto(Solid({ 80, 60 }, Qt::red), folder->path(), QStringLiteral("Rossi"), 4));
        for (int i = 0; i < 4; ++i)
            click("cmdAvanti");
        QCOMPARE(vini->photo().size(), QSize(80, 60));
        const QByteArray before = ReadFileBytes(cataloguePath);
        txt(Field::Gusto)->setText(QStringLiteral("  Gusto cambiato"));
        txt(Field::Note)->setFocus();
        click("cmdDuplica");
        QCOMPARE(context->messages.size(), 1);
        // The wording is compared literally, including the "\n\r\n\r" break the program's messages
        // use.
        QCOMPARE(context->messages[0].text,
                 QStringLiteral("E' ora possibile apportare le proprie modifiche alla scheda corrente.\n\r\n\r"
                                "Al termine premere Salva per inserire la scheda in archivio."));
        QCOMPARE(context->messages[0].kind, MsgKind::Information);
        QCOMPARE(vini->position(), 0);
        QVERIFY(Child<QLabel>(*vini, "lblPosizione")->text().isEmpty());
        QVERIFY(vini->controlText(Field::File01).isEmpty());
        QVERIFY(vini->controlText(Field::Desc01).isEmpty());
        QVERIFY(showsPlaceholder());
        QCOMPARE(QApplication::focusWidget(), txt(Field::Nome));
        QCOMPARE(txt(Field::Gusto)->text(), QStringLiteral("  Gusto cambiato"));
        QCOMPARE(ReadFileBytes(cataloguePath), before);

        click("cmdSalva");
        QCOMPARE(vini->position(), 10);
        const QByteArray after = ReadFileBytes(cataloguePath);
        QCOMPARE(after.size(), 10 * RecordSize);
        // Appending leaves the nine earlier records byte for byte as they were.
        QCOMPARE(after.left(9 * RecordSize), before);
        const WineRecord copy = WineRecord::deserialise(after.constData() + 9 * RecordSize);
        // The copy is card 4 with its attachment fields cleared and the stored Gusto trimmed of
        // its leading blanks.
        WineRecord expected = MakeCard(4);
        expected.setText(Field::Gusto, QStringLiteral("Gusto cambiato"));
        for (Field f : { Field::File01, Field::Desc01 })
            expected.setText(f, QString());
        QCOMPARE(copy, expected);
        // The copy gets the placeholder photo, and card 4's 80 x 60 photo is untouched.
        QCOMPARE(QImageReader(photoPath(10)).size(), QSize(307, 409));
        QCOMPARE(QImageReader(photoPath(4)).size(), QSize(80, 60));
    }

    // A card that has never been saved cannot be duplicated: one Warning, the attachment and photo
    // stay, and the catalogue is never created.
    void duplicateNewCardRefused()
    {
        txt(Field::Nome)->setText(QStringLiteral("Barolo"));
        vini->setControlText(Field::File02, QStringLiteral("a.pdf"));
        vini->setPhoto(Solid({ 10, 10 }, Qt::blue));
        click("cmdDuplica");
        QCOMPARE(context->messages.size(), 1);
        QCOMPARE(context->messages[0].text, TfrmVini::DuplicateNewCardMessage);
        QCOMPARE(context->messages[0].kind, MsgKind::Warning);
        QCOMPARE(vini->controlText(Field::File02), QStringLiteral("a.pdf"));
        QCOMPARE(vini->photo().size(), QSize(10, 10));
        QVERIFY(!QFile::exists(cataloguePath));
    }

    // New empties every field, clears the position and attachment, shows the placeholder and puts
    // the focus in Nome. It asks nothing and writes nothing, even with unsaved typing on screen.
    void newDiscardsTyping()
    {
        writeCatalogue(2);
        click("cmdUltimo");
        txt(Field::Nome)->setText(QStringLiteral("battuto"));
        txt(Field::Note)->setFocus();
        const QByteArray before = ReadFileBytes(cataloguePath);
        click("cmdNuovo");
        for (QLineEdit* field : CardFields(*vini))
            QVERIFY(field->text().isEmpty());
        QCOMPARE(vini->position(), 0);
        QVERIFY(vini->controlText(Field::Desc01).isEmpty());
        QVERIFY(showsPlaceholder());
        QCOMPARE(QApplication::focusWidget(), txt(Field::Nome));
        QCOMPARE(ReadFileBytes(cataloguePath), before);
        QVERIFY(context->messages.isEmpty());
    }

    // The queued answer stands in for the user's choice in the open dialog, and openCalls records
    // how the dialog was asked for.
    void bmpLoadedIsStoredAsJpeg()
    {
        const QString bmp = folder->file(QStringLiteral("bottiglia.bmp"));
        QVERIFY(Solid({ 120, 90 }, QColor(200, 30, 40)).save(bmp, "BMP"));
        context->openAnswers.enqueue(bmp);
        click("btnCaricaFoto");
        QCOMPARE(context->openCalls.size(), 1);
        QCOMPARE(context->openCalls[0].title,
                 QStringLiteral("Selezionare un file di immagine in formato Jpeg o Bitmap."));
        QCOMPARE(context->openCalls[0].filter, QStringLiteral("Immagine JPEG (*.jpg *.jpeg);;Immagine Bitmap (*.bmp)"));
        QCOMPARE(vini->photo().size(), QSize(120, 90));
        // A loaded picture lives only on screen; the photo file for position 1 appears only with
        // Save.
        QVERIFY(!QFile::exists(photoPath(1))); // only the screen until Save
        txt(Field::Nome)->setText(QStringLiteral("Barolo"));
        txt(Field::Produttore)->setText(QStringLiteral("Cantina"));
        click("cmdSalva");
        QImageReader reader(photoPath(1));
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        const QImage stored = reader.read();
        QCOMPARE(stored.size(), QSize(120, 90));
        // JPEG is lossy, so the red channel is only required to be within 8 of the BMP's 200.
        QVERIFY(qAbs(QColor(stored.pixel(60, 45)).red() - 200) < 8);

        // A cancelled dialog changes nothing.
        context->openAnswers.enqueue(QString());
        click("btnCaricaFoto");
        QCOMPARE(vini->photo().size(), QSize(120, 90));
    }

    // A damaged JPEG (valid header, then text), a missing file and a directory each replace the
    // blue photo on screen with the placeholder.
    void unreadablePicturesGivePlaceholder()
    {
        const QString damaged = folder->file(QStringLiteral("rotta.jpg"));
        QFile file(damaged);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("\xFF\xD8\xFF\xE0 questo non e' un jpeg"));
        file.close();
        for (const QString& path : { damaged, folder->file(QStringLiteral("manca.bmp")), folder->path() }) {
            vini->setPhoto(Solid({ 10, 10 }, Qt::blue));
            context->openAnswers.enqueue(path);
            click("btnCaricaFoto");
            QVERIFY2(showsPlaceholder(), qPrintable(path));
        }
        // The same damage in a card's stored photo.
        writeCatalogue(1);
        // The photo folder must exist before the damaged file can be copied in as card 1's photo.
        QVERIFY(QDir().mkpath(CatalogueStore::PhotoFolder(folder->path())));
        QVERIFY(QFile::copy(damaged, photoPath(1)));
        vini->setPhoto(Solid({ 10, 10 }, Qt::blue));
        click("cmdPrimo");
        QVERIFY(showsPlaceholder());
        // Unreadable pictures never raise a message, whether picked by the user or stored with a
        // card.
        QVERIFY(context->messages.isEmpty());
    }

    // 1200 x 900 scaled to 307 wide is 307 x 230 (900 * 307 / 1200 = 230.25), centred in the 409
    // high box at y = (409 - 230) / 2 = 89.
    void largePhotoShownReducedKeptWhole()
    {
        writeCatalogue(1);
        QVERIFY(
            CatalogueStore::SavePhoto(Solid({ 1200, 900 }, Qt::darkRed), folder->path(), QStringLiteral("Rossi"), 1));
        click("cmdPrimo");
        // Shown reduced to fit 307 wide, centred; the full picture is still there.
        QCOMPARE(Child<CardPhoto>(*vini, "imgFoto")->shownImage().size(), QSize(307, 230));
        QCOMPARE(Child<CardPhoto>(*vini, "imgFoto")->imageRect(), QRect(0, 89, 307, 230));
        QCOMPARE(vini->photo().size(), QSize(1200, 900));
        // A small one is shown at its own size, centred, never enlarged.
        vini->setPhoto(Solid({ 100, 50 }, Qt::green));
        QCOMPARE(Child<CardPhoto>(*vini, "imgFoto")->imageRect(), QRect(103, 179, 100, 50));
    }

    // The save dialog suggests "Foto.jpg", and a name chosen without an extension gets ".jpg"
    // added.
    void saveCopyOfPhoto()
    {
        vini->setPhoto(Solid({ 64, 48 }, Qt::yellow));
        const QString chosen = folder->file(QStringLiteral("Copia"));
        context->saveAnswers.enqueue(chosen);
        click("btnSalvaFoto");
        QCOMPARE(context->saveCalls.size(), 1);
        QCOMPARE(context->saveCalls[0].title,
                 QStringLiteral("Selezionare la cartella in cui si desidera salvare il file Jpeg."));
        QCOMPARE(context->saveCalls[0].path, QStringLiteral("Foto.jpg"));
        QCOMPARE(context->saveCalls[0].filter, QStringLiteral("File Jpeg (*.jpg)"));
        QImageReader copy(chosen + QStringLiteral(".jpg"));
        QCOMPARE(copy.format(), QByteArray("jpeg"));
        QCOMPARE(copy.size(), QSize(64, 48));
        QVERIFY(context->messages.isEmpty());

        // An existing file: asked first; No goes back to the choice of a name (another name
        // is chosen here), Yes replaces it.
        const QString existing = folder->file(QStringLiteral("Foto.jpg"));
        QVERIFY(Solid({ 5, 5 }, Qt::black).save(existing, "JPG"));
        // Two answers are queued, because No brings the dialog back; saveCalls then counts the
        // first save, the existing name and the other name, three in all.
        context->saveAnswers << existing << folder->file(QStringLiteral("Altra.jpg"));
        context->confirmations.enqueue(MsgAnswer::No);
        click("btnSalvaFoto");
        QCOMPARE(context->messages.size(), 1);
        QCOMPARE(context->messages[0].kind, MsgKind::Confirmation);
        QCOMPARE(context->messages[0].text, OverwriteQuestion(QStringLiteral("Foto.jpg")));
        QCOMPARE(context->saveCalls.size(), 3);
        QCOMPARE(context->saveCalls.last().path, existing);
        QCOMPARE(QImageReader(existing).size(), QSize(5, 5));
        QCOMPARE(QImageReader(folder->file(QStringLiteral("Altra.jpg"))).size(), QSize(64, 48));
        context->saveAnswers.enqueue(existing);
        context->confirmations.enqueue(MsgAnswer::Yes);
        click("btnSalvaFoto");
        QCOMPARE(QImageReader(existing).size(), QSize(64, 48));

        // Cancelled: nothing happens. Unwritable: the user is told why, the photo stays.
        context->saveAnswers.enqueue(QString());
        click("btnSalvaFoto");
        QCOMPARE(vini->photo().size(), QSize(64, 48));
        QCOMPARE(context->messages.size(), 2);
        // A path under a regular file cannot be created, so the copy fails with ENOTDIR.
        const QString below = existing + QStringLiteral("/sotto.jpg");
        context->saveAnswers.enqueue(below);
        click("btnSalvaFoto");
        QCOMPARE(vini->photo().size(), QSize(64, 48));
        QCOMPARE(context->messages.size(), 3);
        QCOMPARE(context->messages[2].kind, MsgKind::Error);
        QVERIFY2(context->messages[2].text.startsWith(TfrmVini::PhotoCopyFailedMessage + QStringLiteral("\n\r\n\r")
                                                      + QDir::toNativeSeparators(below)),
                 qPrintable(context->messages[2].text));
        QVERIFY2(context->messages[2].text.endsWith(Reason(ENOTDIR)), qPrintable(context->messages[2].text));
    }

    // Each time the context records a message, the hook notes whether the catalogue is locked at
    // that moment. An empty list at the end shows every failing command released the file before
    // it spoke.
    void failedCommandClosesTheFileBeforeItsMessage()
    {
        // Another copy of the program sharing the folder must not wait on a message box.
        // Two cards leave the file's last page short of room for a third.
        writeCatalogue(2);
        QStringList lockedAtMessage;
        context->onMessage = [this, &lockedAtMessage](const TestContext::Message& message) {
            // The lambda reads cataloguePath through this, so it follows the path when the test
            // points it at the copy on the small disk.
            if (LockedElsewhere(cataloguePath))
                lockedAtMessage << message.text;
        };
        // Card 4 on screen, but the catalogue was made anew, shorter, by another copy.
        vini->setPosition(4);
        click("cmdIndietro");
        QCOMPARE(context->lastMessage(), AccessErrorMessage);
        QCOMPARE(vini->position(), 4);

        // Save of a new card on a disk that is full.
        SmallDisk disk(256 * 1024);
        REQUIRE_FAULT(disk);
        const QString full = disk.path() + QStringLiteral("Rossi.vin");
        QVERIFY(QFile::copy(cataloguePath, full));
        // Repointed so that the lock hook checks the file the window now uses.
        cataloguePath = full;
        vini->openCatalogue(full, QStringLiteral("Rossi"));
        txt(Field::Nome)->setText(QStringLiteral("Barolo"));
        txt(Field::Produttore)->setText(QStringLiteral("Cantina"));
        const QByteArray before = ReadFileBytes(full);
        // With no free space, the new record cannot be appended. Save fails, the file keeps its
        // bytes, the card stays new, and no photo 3 is written.
        QVERIFY2(disk.leaveFree(0), qPrintable(disk.why()));
        click("cmdSalva");
        QCOMPARE(context->messages.size(), 2);
        QCOMPARE(context->lastMessage(), AccessErrorMessage);
        QCOMPARE(context->messages.last().kind, MsgKind::Error);
        QCOMPARE(lockedAtMessage, QStringList());
        QCOMPARE(ReadFileBytes(full), before);
        QCOMPARE(vini->position(), 0);
        QVERIFY(!QFile::exists(CatalogueStore::PhotoPath(disk.path(), QStringLiteral("Rossi"), 3)));
        context->onMessage = nullptr;
    }

    // The holder opens the catalogue in this same process, so Save has to wait. The ticker runs
    // inside that wait: on its 20th tick, about 400 ms in, it records the override cursor, types
    // "XYZ" into Nome and releases the catalogue.
    void waitForAnotherCopyShowsTheWaitCursor()
    {
        // Another copy of the program holds the catalogue for a while: Save waits its turn,
        // with the wait cursor, and then saves. The window is not frozen meanwhile: it goes on
        // handling events, while what the user types is held back.
        writeCatalogue(1);
        ShowWaitCursorDuringLockWaits();
        CatalogueStore holder;
        holder.OpenCatalogue(cataloguePath);
        int cursorWhileWaiting = -1;
        int ticks = 0;
        QTimer ticker;
        ticker.setInterval(20);
        connect(&ticker, &QTimer::timeout, this, [&] {
            if (++ticks == 20) {
                const QCursor* cursor = QGuiApplication::overrideCursor();
                cursorWhileWaiting = cursor ? cursor->shape() : Qt::ArrowCursor;
                QTest::keyClicks(txt(Field::Nome), QStringLiteral("XYZ"));
                holder.CloseCatalogue();
            }
        });
        ticker.start();
        txt(Field::Nome)->setText(QStringLiteral("Barolo"));
        txt(Field::Produttore)->setText(QStringLiteral("Cantina"));
        click("cmdSalva");
        ticker.stop();
        CatalogueStore::SetLockWaitObserver(nullptr);
        // Fewer than 20 ticks would mean the timer never fired during the wait, so the event loop
        // was blocked.
        QVERIFY2(ticks >= 20, "the window stopped handling events while Save waited");
        QCOMPARE(cursorWhileWaiting, int(Qt::WaitCursor));
        // The typed "XYZ" was dropped, not held back and applied later.
        QCOMPARE(txt(Field::Nome)->text(), QStringLiteral("Barolo"));
        // The wait cursor is removed once the wait ends.
        QVERIFY(!QGuiApplication::overrideCursor());
        QCOMPARE(context->lastMessage(), TfrmVini::CardInsertedMessage);
        QCOMPARE(vini->position(), 2);
    }

    void photoOfASavedCardOnAFullDisk_data()
    {
        QTest::addColumn<qint64>("freeBytes");
        QTest::newRow("0 free") << qint64(0);
        QTest::newRow("4 KiB free") << qint64(4096);
        QTest::newRow("64 KiB free") << qint64(64 * 1024);
    }

    // Uses its own context and window on the small disk, outside the fixture, and calls the click
    // handlers directly. The 640 x 480 gradient's JPEG needs more than 4 KiB and less than 64 KiB,
    // so 0 and 4 KiB of free space cannot take it and 64 KiB can.
    void photoOfASavedCardOnAFullDisk()
    {
        // The card is written in place (that needs no room); the new photo is stored whole
        // or not at all. Not stored, it stays on screen and the user is told why.
        QFETCH(qint64, freeBytes);
        SmallDisk disk(512 * 1024);
        REQUIRE_FAULT(disk);
        TestContext local(disk.path());
        TfrmVini window(local);
        const QString catalogue = disk.path() + QStringLiteral("Rossi.vin");
        WriteCatalogue(catalogue, { MakeCard(1) });
        QVERIFY(CatalogueStore::SavePhoto(Solid({ 30, 20 }, Qt::red), disk.path(), QStringLiteral("Rossi"), 1));
        const QString photo = CatalogueStore::PhotoPath(disk.path(), QStringLiteral("Rossi"), 1);
        const QByteArray oldPhoto = ReadFileBytes(photo);
        window.openCatalogue(catalogue, QStringLiteral("Rossi"));
        window.show();
        window.cmdPrimoClick();
        window.setPhoto(Gradient({ 640, 480 }));
        CardField(window, Field::Note)->setText(QStringLiteral("Nuova nota"));
        QVERIFY2(disk.leaveFree(freeBytes), qPrintable(disk.why()));
        window.cmdSalvaClick();

        CatalogueStore store;
        store.OpenCatalogue(catalogue, CatalogueStore::Access::Read);
        // Read-only access is enough to check that the note reached card 1 whatever happened to
        // the photo.
        QCOMPARE(store.ReadCard(1).text(Field::Note), QStringLiteral("Nuova nota"));
        store.CloseCatalogue();
        const QByteArray nowStored = ReadFileBytes(photo);
        QCOMPARE(window.photo().size(), QSize(640, 480));
        // The photo is either the old one or the whole new one. If it is the old one, the user
        // gets a Warning naming the file and ENOSPC, and the picture stays on screen.
        if (nowStored == oldPhoto) {
            QVERIFY2(freeBytes < 64 * 1024, "the photo fits in 64 KiB and must be stored");
            QCOMPARE(local.lastMessage(), PhotoNotStored(false, photo, ENOSPC));
            QCOMPARE(local.messages.last().kind, MsgKind::Warning);
        } else {
            QCOMPARE(QImage::fromData(nowStored).size(), QSize(640, 480));
            QCOMPARE(local.lastMessage(), TfrmVini::ChangesSavedMessage);
        }
        // With no free space at all, the old photo must survive byte for byte.
        if (freeBytes == 0)
            QCOMPARE(nowStored, oldPhoto);
        // No partly written temporary file may be left in the photo folder, whichever way it went.
        QCOMPARE(LeftoverTemporaryFiles(CatalogueStore::PhotoFolder(disk.path())), QStringList());
        QVERIFY(local.failures.isEmpty());
    }

    // The fill is triggered from outside the window: StrikeWhenGrown fills the disk as soon as the
    // catalogue reaches two records. finish() tells whether it struck during the Save, and notFull
    // ends up empty only if the fill succeeded.
    void photoOfANewCardWhenTheDiskFillsMidWay()
    {
        // The disk fills up after the new card's record is written and before its photo is:
        // the card is in the catalogue, Save says its photo is not, the photo stays on
        // screen, and Save stores it once there is room again.
        SmallDisk disk(24 * 1024 * 1024);
        REQUIRE_FAULT(disk);
        TestContext local(disk.path());
        TfrmVini window(local);
        const QString catalogue = disk.path() + QStringLiteral("Rossi.vin");
        WriteCatalogue(catalogue, { MakeCard(1) });
        QVERIFY(CatalogueStore::SavePhoto(Solid({ 30, 20 }, Qt::red), disk.path(), QStringLiteral("Rossi"), 1));
        window.openCatalogue(catalogue, QStringLiteral("Rossi"));
        window.show();
        // A camera-sized picture with grain: its JPEG is megabytes long, written as it is encoded.
        QImage camera = Gradient({ 3000, 2000 });
        // A fixed seed keeps the grain, and with it the JPEG's size, the same on every run.
        QRandomGenerator grain(7);
        for (int y = 0; y < camera.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(camera.scanLine(y));
            for (int x = 0; x < camera.width(); ++x)
                line[x] ^= grain.generate() & 0x1F1F1F;
        }
        window.setPhoto(camera);
        CardField(window, Field::Nome)->setText(QStringLiteral("Barolo"));
        CardField(window, Field::Produttore)->setText(QStringLiteral("Cantina Rossi"));
        QuickFill filler(disk.path());
        QString notFull = QStringLiteral("not filled");
        StrikeWhenGrown striker(catalogue, 2 * RecordSize, [&] { notFull = filler.fill(); });
        window.cmdSalvaClick();
        QVERIFY2(striker.finish(), "the card was saved before the disk could fill");
        QVERIFY2(notFull.isEmpty(), qPrintable(notFull));

        const QString photo = CatalogueStore::PhotoPath(disk.path(), QStringLiteral("Rossi"), 2);
        const QList<WineRecord> cards = ReadCatalogue(catalogue);
        QCOMPARE(cards.size(), 2);
        QCOMPARE(cards[1].text(Field::Nome), QStringLiteral("Barolo"));
        QCOMPARE(window.position(), 2);
        QCOMPARE(local.messages.size(), 1);
        // The card was inserted, so the warning uses the new-card heading and names the photo path
        // with ENOSPC.
        QCOMPARE(local.messages[0].text, PhotoNotStored(true, photo, ENOSPC));
        QCOMPARE(local.messages[0].kind, MsgKind::Warning);
        QCOMPARE(window.photo().size(), QSize(3000, 2000));
        QVERIFY(!QFile::exists(photo));
        QCOMPARE(LeftoverTemporaryFiles(CatalogueStore::PhotoFolder(disk.path())), QStringList());

        filler.unfill();
        // With room again, Save updates the now stored card 2 in place and writes its photo; the
        // catalogue still holds two cards.
        window.cmdSalvaClick();
        QCOMPARE(local.lastMessage(), TfrmVini::ChangesSavedMessage);
        QCOMPARE(ReadCatalogue(catalogue).size(), 2);
        QCOMPARE(QImageReader(photo).size(), QSize(3000, 2000));
        QVERIFY(local.failures.isEmpty());
    }

    void photoCopyThatCannotBeWritten()
    {
        // Save a copy onto a full disk, a read-only medium, or over a protected file: the old
        // copy stays whole, the photo stays on screen and the user is told why.
        SmallDisk disk(256 * 1024);
        REQUIRE_FAULT(disk);
        const QString copy = disk.path() + QStringLiteral("Foto.jpg");
        QVERIFY(Solid({ 5, 5 }, Qt::black).save(copy, "JPG"));
        const QByteArray old = ReadFileBytes(copy);
        // Each attempt clears the recorded messages first, so the overwrite question and the
        // failure are always messages 0 and 1. A failing QCOMPARE returns only from the lambda,
        // and the failure is still recorded.
        const auto attempt = [&](int error) {
            context->messages.clear();
            vini->setPhoto(Solid({ 64, 48 }, Qt::yellow));
            context->saveAnswers.enqueue(copy);
            context->confirmations.enqueue(MsgAnswer::Yes);
            click("btnSalvaFoto");
            QCOMPARE(vini->photo().size(), QSize(64, 48));
            QCOMPARE(ReadFileBytes(copy), old);
            QCOMPARE(LeftoverTemporaryFiles(disk.path()), QStringList());
            QCOMPARE(context->messages.size(), 2); // the overwrite question, then the failure
            QCOMPARE(context->messages[1].kind, MsgKind::Error);
            QCOMPARE(context->messages[1].text,
                     TfrmVini::PhotoCopyFailedMessage + QStringLiteral("\n\r\n\r") + QDir::toNativeSeparators(copy)
                         + QStringLiteral(": ") + Reason(error));
        };
        QVERIFY2(disk.leaveFree(0), qPrintable(disk.why()));
        attempt(ENOSPC);
        // The space is freed again so the later attempts fail for their own reasons, not for lack
        // of room.
        disk.unfill();
        {
            ImmutableFile protectedFile(copy);
            REQUIRE_FAULT(protectedFile);
            attempt(EPERM);
        }
        {
            ReadOnlyFolder readOnly(disk.path());
            REQUIRE_FAULT(readOnly);
            attempt(EROFS);
        }
    }

    // The card record is stored even though its photo cannot be: one message with the
    // inserted-without-photo heading and the photo path, ending with the note that the photo was
    // kept on screen.
    void failedPhotoStoreSavesTheCardAndSaysSo()
    {
        // A regular file where the photo folder should be.
        const QString photoFolder = CatalogueStore::PhotoFolder(folder->path());
        QFile blocker(photoFolder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        vini->setPhoto(Solid({ 10, 10 }, Qt::blue));
        txt(Field::Nome)->setText(QStringLiteral("Barolo"));
        txt(Field::Produttore)->setText(QStringLiteral("Cantina"));
        click("cmdSalva");
        QCOMPARE(QFileInfo(cataloguePath).size(), qint64(RecordSize));
        QCOMPARE(context->messages.size(), 1);
        QVERIFY2(context->messages[0].text.startsWith(TfrmVini::CardInsertedWithoutPhotoMessage
                                                      + QStringLiteral("\n\r\n\r")
                                                      + QDir::toNativeSeparators(photoPath(1))),
                 qPrintable(context->messages[0].text));
        QVERIFY(context->messages[0].text.endsWith(TfrmVini::PhotoKeptMessage));
        QCOMPARE(vini->photo().size(), QSize(10, 10));

        // The folder cleared, Save stores the photo and says the card is saved.
        QVERIFY(QFile::remove(photoFolder));
        click("cmdSalva");
        QCOMPARE(context->lastMessage(), TfrmVini::ChangesSavedMessage);
        QCOMPARE(QFileInfo(cataloguePath).size(), qint64(RecordSize));
        QCOMPARE(QImageReader(photoPath(1)).size(), QSize(10, 10));
    }

    // Fitted to a 1920 x 1080 screen the picture area is 1860 x 990. 640 x 480 is shown at its own
    // size at ((1860 - 640) / 2, (990 - 480) / 2) = (610, 255). 4000 x 3000 is limited by the
    // height: 990 high and 4000 * 990 / 3000 = 1320 wide, at x = (1860 - 1320) / 2 = 270.
    void zoomSizes_data()
    {
        QTest::addColumn<QSize>("photo");
        QTest::addColumn<QRect>("shown");
        QTest::newRow("fits") << QSize(640, 480) << QRect(610, 255, 640, 480);
        QTest::newRow("reduced") << QSize(4000, 3000) << QRect(270, 0, 1320, 990);
    }

    void zoomSizes()
    {
        QFETCH(QSize, photo);
        QFETCH(QRect, shown);
        vini->setPhoto(Solid(photo, Qt::darkRed));
        // Built directly and never shown, so fitToScreen can be given a fixed screen size.
        TfrmZoom zoom(*context, *vini);
        QCOMPARE(zoom.windowTitle(), QStringLiteral(" Fai clic sulla foto per chiudere questa finestra"));
        zoom.fitToScreen(QSize(1920, 1080));
        QCOMPARE(Child<QWidget>(zoom, "panel")->size(), QSize(1860, 990));
        QCOMPARE(Child<PictureBox>(zoom, "imgFoto")->size(), QSize(1860, 990));
        QCOMPARE(Child<PictureBox>(zoom, "imgFoto")->imageRect(), shown);
    }

    void zoomClosesOnClick()
    {
        vini->setPhoto(Solid({ 200, 100 }, Qt::darkRed));
        int result = -1;
        // The queued handler runs while the zoom dialog is shown and receives it; a click on the
        // picture must accept and close it.
        context->dialogHandlers.enqueue([&](QDialog& dialog) {
            auto& zoom = static_cast<TfrmZoom&>(dialog);
            QCOMPARE(Child<PictureBox>(zoom, "imgFoto")->image().size(), QSize(200, 100));
            QVERIFY(zoom.windowState() & Qt::WindowMaximized);
            QTest::mouseClick(Child<PictureBox>(zoom, "imgFoto"), Qt::LeftButton);
            result = dialog.result();
        });
        click("btnZoomFoto");
        // dialogsShown records the object name of every dialog opened through the context.
        QCOMPARE(context->dialogsShown, QStringList { QStringLiteral("frmZoom") });
        QCOMPARE(result, int(QDialog::Accepted));

        // The panel around the picture closes it too.
        context->dialogHandlers.enqueue([&](QDialog& dialog) {
            auto& zoom = static_cast<TfrmZoom&>(dialog);
            // Clicked at (1, 1), a corner of the panel clear of the picture.
            QTest::mouseClick(Child<QWidget>(zoom, "panel"), Qt::LeftButton, {}, QPoint(1, 1));
            result = dialog.result();
        });
        result = -1;
        click("btnZoomFoto");
        QCOMPARE(result, int(QDialog::Accepted));
    }

    // The memory column says whether the dialog must be told that the card window opened it.
    void dialogButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<bool>("memory");
        QTest::newRow("find") << "cmdTrova"
                              << "frmTrovaVini" << true;
        QTest::newRow("attach") << "cmdFile"
                                << "frmAllegaCartella" << true;
        QTest::newRow("webcam") << "btnWebcam"
                                << "frmWebCam" << true;
        QTest::newRow("slideshow") << "cmdSlideshow"
                                   << "frmSlideshow_Vini" << false;
        QTest::newRow("export") << "cmdEsporta"
                                << "frmExpVini" << false;
        QTest::newRow("print") << "cmdStampa"
                               << "frmStampaVini" << false;
        QTest::newRow("preview") << "cmdAnteprima"
                                 << "frmAnteprimaVini" << false;
        QTest::newRow("help") << "cmdGuida"
                              << "frmGuida" << false;
    }

    void dialogButtons()
    {
        QFETCH(QString, button);
        QFETCH(QString, dialog);
        QFETCH(bool, memory);
        bool toldCardWindow = false;
        QObject* parent = nullptr;
        // The handler rejects each dialog at once; only its parent and what it was told are
        // recorded.
        context->dialogHandlers.enqueue([&](QDialog& shown) {
            parent = shown.parent();
            if (auto* told = dynamic_cast<CallerAware*>(&shown))
                toldCardWindow = told->caller() == DialogCaller::CardWindow;
            shown.reject();
        });
        click(button.toLatin1().constData());
        QCOMPARE(context->dialogsShown, QStringList { dialog });
        QCOMPARE(parent, static_cast<QObject*>(vini.get()));
        // Only the dialogs that hand a result back to the card are told who opened them.
        QCOMPARE(toldCardWindow, memory);
    }

    // A button shows its hint in panInfo. Fields and the title bar leave the last hint there. The
    // card area, the photo and the central widget outside the panel clear it.
    void hoverHints()
    {
        auto* area = vini->findChild<QWidget*>(QStringLiteral("shpScheda"));
        auto* titleBar = vini->findChild<QWidget*>(QStringLiteral("shpTitolo"));
        QVERIFY(area && titleBar);
        // Room around the panel; the test screen is smaller than it.
        vini->setWindowState(Qt::WindowNoState);
        vini->resize(1100, 780);
        ProcessEvents();
        hover(Child<PictureButton>(*vini, "cmdSalva"));
        QCOMPARE(Child<QLabel>(*vini, "panInfo")->text(), QStringLiteral("Salva la scheda in archivio."));
        // Fields, labels and the title bar have no hover action.
        hover(txt(Field::Nome));
        QCOMPARE(Child<QLabel>(*vini, "panInfo")->text(), QStringLiteral("Salva la scheda in archivio."));
        hover(Child<PictureButton>(*vini, "btnZoomFoto"));
        QCOMPARE(Child<QLabel>(*vini, "panInfo")->text(),
                 QStringLiteral("Visualizza la foto nelle sue dimensioni reali."));
        hover(titleBar);
        QCOMPARE(Child<QLabel>(*vini, "panInfo")->text(),
                 QStringLiteral("Visualizza la foto nelle sue dimensioni reali."));
        hover(area, QPoint(3, 3));
        QVERIFY(Child<QLabel>(*vini, "panInfo")->text().isEmpty());
        hover(Child<PictureButton>(*vini, "cmdEsporta"));
        QCOMPARE(Child<QLabel>(*vini, "panInfo")->text(),
                 QStringLiteral("Esporta le schede in archivio in un file di Microsoft Excel."));
        hover(Child<CardPhoto>(*vini, "imgFoto"));
        QVERIFY(Child<QLabel>(*vini, "panInfo")->text().isEmpty());
        hover(Child<PictureButton>(*vini, "cmdGuida"));
        QVERIFY(!Child<QLabel>(*vini, "panInfo")->text().isEmpty());
        // The point (2, 2) of the central widget lies outside the panel, which the resize left
        // room for.
        hover(vini->centralWidget(), QPoint(2, 2));
        QVERIFY(Child<QLabel>(*vini, "panInfo")->text().isEmpty());
    }

    // Exit emits leaveToStart once and hides the window. Shown again, it holds an empty new card
    // with the focus in Nome. The close box emits the same signal, and neither way shows a
    // message.
    void exitLeavesAndReturnsToEmptyCard()
    {
        writeCatalogue(2);
        click("cmdUltimo");
        QSignalSpy leave(vini.get(), &TfrmVini::leaveToStart);
        click("cmdEsci");
        QCOMPARE(leave.count(), 1);
        QVERIFY(!vini->isVisible());
        // The close box leaves the same way.
        vini->show();
        QVERIFY(QTest::qWaitForWindowActive(vini.get()));
        QCOMPARE(vini->position(), 0);
        QVERIFY(txt(Field::Nome)->text().isEmpty());
        QCOMPARE(QApplication::focusWidget(), txt(Field::Nome));
        vini->close();
        QCOMPARE(leave.count(), 2);
        QVERIFY(!vini->isVisible());
        QVERIFY(context->messages.isEmpty());
    }
};

ENOVAREX_TEST_MAIN(TestVini)
#include "tst_gui_vini.moc"
