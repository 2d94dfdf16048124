/*
 * Checks the catalogue slideshow window from outside, through its steps, its timer and the
 * pictures it shows. Fixture builds a real catalogue on disk with CatalogueStore, writes one
 * solid-colour photo per card, and opens it in a TfrmVini. Each TfrmSlideshow_Vini under test is
 * built over that TfrmVini and its TestContext. Tests step the show with cmdAvantiClick or let its
 * Timer fire. They then read the shown picture through Showing, which reduces it to the start
 * picture, one of three known colours or "other". Messages and failures collect in the TestContext
 * lists, where the tests count them.
 */
#include "DrawnLabels.h"
#include "Faults.h"
#include "editor/Slideshow_Vini.h"
#include "editor/Vini.h"
#include "storage/CatalogueStore.h"
#include "support/FindChild.h"
#include "support/GuiTest.h"
#include "support/TestContext.h"
#include "support/TestMain.h"
#include "ui/Widgets.h"

#include <QFile>
#include <QPainter>

using namespace Qt::StringLiterals;
#include <QScreen>
#include <QTimer>

namespace
{

// The members are built in declaration order, and the initialisers rely on it: context reads
// folder's path and vini reads context, so moving a field above the one it uses would hand it an
// unbuilt object.
struct Fixture {
    TestFolder folder;
    TestContext context { folder.path() };
    TfrmVini vini { context };

    // A catalogue of cards whose photos are filled with `colours`; an invalid colour
    // leaves that card without a photo file.
    explicit Fixture(const QList<QColor>& colours = {}, const QString& name = QStringLiteral("Rossi"))
    {
        const QString file = CatalogueStore::CatalogueFile(folder.path(), name);
        CatalogueStore store;
        store.OpenCatalogue(file);
        // There is one card per colour, named by its 1-based place, so three colours give cards
        // "Vino 1" to "Vino 3", even where a colour is invalid.
        for (qsizetype i = 0; i < colours.size(); ++i) {
            WineRecord record;
            record.setText(Field::Nome, QStringLiteral("Vino %1").arg(i + 1));
            store.AppendCard(record);
        }
        // The catalogue is closed before any photo is saved and before vini opens it, so the
        // fixture keeps nothing open on the file while the tests run.
        store.CloseCatalogue();
        // Photos are numbered from 1 to match the cards, so colours[0] becomes photo 1; an invalid
        // QColor() is skipped, and that card has no photo file.
        for (qsizetype i = 0; i < colours.size(); ++i) {
            if (!colours[i].isValid())
                continue;
            QImage photo(120, 160, QImage::Format_RGB32);
            photo.fill(colours[i]);
            if (!CatalogueStore::SavePhoto(photo, folder.path(), name, int(i) + 1))
                qFatal("cannot save fixture photo");
        }
        // The path and the name are padded with blanks, and the first test expects the slideshow
        // to report both without them.
        vini.openCatalogue(file + QStringLiteral("  "), QStringLiteral(" ") + name + QStringLiteral(" "));
    }
};

// What the slideshow shows: the start picture, or the colour of a card's photo.
QString Showing(const TfrmSlideshow_Vini& show)
{
    // The start picture is compared first, so a card without a photo, which shows that picture,
    // reads as "start" rather than "other".
    const QImage image = Child<PictureBox>(show, "imgFoto")->image();
    if (image == Child<PictureBox>(show, "imgBianco")->image())
        return QStringLiteral("start");
    // Only the 120 x 160 size the fixture writes counts as a card photo.
    if (image.size() != QSize(120, 160))
        return QStringLiteral("other");
    const QColor c = image.pixelColor(60, 80);
    const QList<QPair<QColor, QString>> known = { { Qt::red, QStringLiteral("red") },
                                                  { Qt::green, QStringLiteral("green") },
                                                  { Qt::blue, QStringLiteral("blue") } };
    // Each channel may differ from the reference by less than 30: (240, 12, 20) still reads as
    // red, while (200, 0, 0) does not, because 255 − 200 = 55.
    for (const auto& [colour, name] : known) {
        if (std::abs(c.red() - colour.red()) < 30 && std::abs(c.green() - colour.green()) < 30
            && std::abs(c.blue() - colour.blue()) < 30)
            return name;
    }
    return QStringLiteral("other");
}

} // namespace

class TestSlideshow : public GuiTest
{
    Q_OBJECT

private Q_SLOTS:
    void showStartsWithTheStartPictureAndTheTimer();
    void stepsThroughTheCatalogue_data();
    void stepsThroughTheCatalogue();
    void emptyCatalogueShowsTheMessageAndCloses();
    void accessErrorStopsTheTimerAndStaysOpen();
    void clickClosesAtOnce();
    void timerTicksRunTheStep();
    void photosStandAsTaken();
};

// Before show() the timer is idle and the position is 0. show() maximises the window, starts a
// 6-second timer and leaves the start picture up, with panel and picture sized to the screen less
// 60 x 90; on a 1920 x 1080 screen that is 1860 x 990.
void TestSlideshow::showStartsWithTheStartPictureAndTheTimer()
{
    Fixture f({ Qt::red });
    TfrmSlideshow_Vini show(f.context, f.vini);
    QCOMPARE(show.windowTitle(), QStringLiteral(" Slide Show Enovarex"));
    QCOMPARE(show.catalogueName(), QStringLiteral("Rossi"));
    QCOMPARE(show.cataloguePath(), CatalogueStore::CatalogueFile(f.folder.path(), QStringLiteral("Rossi")));
    QCOMPARE(show.position(), 0);
    QCOMPARE(Child<PictureBox>(show, "imgBianco")->image().size(), QSize(765, 525));
    QVERIFY(!Child<QTimer>(show, "Timer")->isActive());

    show.show();
    QVERIFY(show.windowState() & Qt::WindowMaximized);
    QVERIFY(Child<QTimer>(show, "Timer")->isActive());
    QCOMPARE(Child<QTimer>(show, "Timer")->interval(), 6000);
    QCOMPARE(Showing(show), QStringLiteral("start"));
    const QSize screen = show.screen()->size();
    QCOMPARE(Child<GradientWidget>(show, "panFoto")->size(), screen - QSize(60, 90));
    QCOMPARE(Child<PictureBox>(show, "imgFoto")->size(), screen - QSize(60, 90));
    // The centre check follows ProcessEvents, so it sees the panel's geometry after the pending
    // events are handled.
    ProcessEvents();
    QCOMPARE(Child<GradientWidget>(show, "panFoto")->geometry().center(), show.rect().center());
}

void TestSlideshow::stepsThroughTheCatalogue_data()
{
    QTest::addColumn<QList<QColor>>("photos");
    QTest::addColumn<QList<int>>("positions"); // after each step
    QTest::addColumn<QStringList>("pictures"); // after each step

    // With one card, each step alternates the position between 1 and 0, and the wrap step to 0
    // keeps the photo up, so every picture is red.
    QTest::newRow("one card") << QList<QColor> { Qt::red } << QList<int> { 1, 0, 1, 0, 1 }
                              << QStringList { u"red"_s, u"red"_s, u"red"_s, u"red"_s, u"red"_s };
    // The last card stays through the wrap step.
    QTest::newRow("three cards") << QList<QColor> { Qt::red, Qt::green, Qt::blue }
                                 << QList<int> { 1, 2, 3, 0, 1, 2, 3, 0, 1 }
                                 << QStringList { u"red"_s,   u"green"_s, u"blue"_s, u"blue"_s, u"red"_s,
                                                  u"green"_s, u"blue"_s,  u"blue"_s, u"red"_s };
    // The second card has no photo file, so its step shows the start picture, while the wrap after
    // the blue third card keeps blue.
    QTest::newRow("a card without photo shows the start picture")
        << QList<QColor> { Qt::red, QColor(), Qt::blue } << QList<int> { 1, 2, 3, 0, 1, 2 }
        << QStringList { u"red"_s, u"start"_s, u"blue"_s, u"blue"_s, u"red"_s, u"start"_s };
}

// Each row steps the show once per expected entry and records the position and the picture after
// every step. Throughout, the show must stay visible with its timer running, and no message or
// failure may be recorded.
void TestSlideshow::stepsThroughTheCatalogue()
{
    QFETCH(QList<QColor>, photos);
    QFETCH(QList<int>, positions);
    QFETCH(QStringList, pictures);
    Fixture f(photos);
    TfrmSlideshow_Vini show(f.context, f.vini);
    show.show();
    QList<int> seenPositions;
    QStringList seenPictures;
    for (qsizetype i = 0; i < positions.size(); ++i) {
        show.cmdAvantiClick();
        seenPositions << show.position();
        seenPictures << Showing(show);
    }
    QCOMPARE(seenPositions, positions);
    QCOMPARE(seenPictures, pictures);
    QVERIFY(Child<QTimer>(show, "Timer")->isActive());
    QVERIFY(show.isVisible());
    QVERIFY(f.context.messages.isEmpty());
    QVERIFY(f.context.failures.isEmpty());
    // The catalogue is not held open between steps: a writer gets in at once.
    CatalogueStore writer;
    writer.OpenCatalogue(show.cataloguePath(), CatalogueStore::Access::Write);
    QCOMPARE(writer.CardCount(), photos.size());
}

// Both cases end alike: one information message, the timer stopped, the window hidden, the
// position still 0 and a zero-length file at the catalogue path.
void TestSlideshow::emptyCatalogueShowsTheMessageAndCloses()
{
    // An empty file, and a file that vanished (created empty by the step).
    for (bool vanished : { false, true }) {
        Fixture f;
        if (vanished)
            QVERIFY(QFile::remove(f.vini.cataloguePath()));
        TfrmSlideshow_Vini show(f.context, f.vini);
        show.show();
        show.cmdAvantiClick();
        QCOMPARE(f.context.messages.size(), 1);
        QCOMPARE(f.context.messages[0].text, QStringLiteral("L'archivio non contiene nessuna scheda."));
        QCOMPARE(f.context.messages[0].kind, MsgKind::Information);
        QVERIFY(!Child<QTimer>(show, "Timer")->isActive());
        QVERIFY(!show.isVisible());
        QCOMPARE(show.position(), 0);
        QCOMPARE(QFileInfo(show.cataloguePath()).size(), 0);
    }
}

// After one good step, the catalogue is made unmodifiable and stepped again. The result is one
// error message, the timer stopped and the window still visible, with the red photo and position 1
// kept from the step before.
void TestSlideshow::accessErrorStopsTheTimerAndStaysOpen()
{
    Fixture f({ Qt::red, Qt::green });
    TfrmSlideshow_Vini show(f.context, f.vini);
    show.show();
    show.cmdAvantiClick();
    QCOMPARE(Showing(show), QStringLiteral("red"));

    {
        ImmutableFile protectedFile(show.cataloguePath());
        REQUIRE_FAULT(protectedFile);
        show.cmdAvantiClick();
    }

    QCOMPARE(f.context.messages.size(), 1);
    QCOMPARE(f.context.messages[0].text, AccessErrorMessage);
    QCOMPARE(f.context.messages[0].kind, MsgKind::Error);
    QVERIFY(!Child<QTimer>(show, "Timer")->isActive());
    QVERIFY(show.isVisible());
    QCOMPARE(Showing(show), QStringLiteral("red"));
    QCOMPARE(show.position(), 1);

    // A catalogue path that cannot be a file at all (its parent is a regular file).
    Fixture g({ Qt::red });
    // The fixture created the catalogue file itself, so this path has a regular file as its
    // parent. The step fails before reaching any card and leaves the start picture up.
    g.vini.openCatalogue(g.folder.file(QStringLiteral("Rossi.vin/sotto.vin")), QStringLiteral("Rossi"));
    TfrmSlideshow_Vini other(g.context, g.vini);
    other.show();
    other.cmdAvantiClick();
    QCOMPARE(g.context.lastMessage(), AccessErrorMessage);
    QVERIFY(!Child<QTimer>(other, "Timer")->isActive());
    QVERIFY(other.isVisible());
    QCOMPARE(Showing(other), QStringLiteral("start"));
}

// The window runs as a modal dialog through execDialog. A queued handler clicks the picture or the
// panel while it is up, and that click ends it as Rejected; each pass builds a fresh window over
// the same fixture.
void TestSlideshow::clickClosesAtOnce()
{
    Fixture f({ Qt::red });
    for (bool onPanel : { false, true }) {
        TfrmSlideshow_Vini show(f.context, f.vini);
        f.context.dialogHandlers.enqueue([&](QDialog&) {
            QVERIFY(show.isVisible());
            QWidget* target = Child<QWidget>(show, onPanel ? "panFoto" : "imgFoto");
            // The panel is covered by the picture; a click on its own area reaches it directly.
            QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(5, 5));
        });
        QCOMPARE(f.context.execDialog(show), int(QDialog::Rejected));
        QVERIFY(!show.isVisible());
        QCOMPARE(show.position(), 0); // during the start picture
    }
    QVERIFY(f.context.failures.isEmpty());
}

void TestSlideshow::timerTicksRunTheStep()
{
    Fixture f({ Qt::red, Qt::green });
    TfrmSlideshow_Vini show(f.context, f.vini);
    show.show();
    // Each tick's step, as the timer runs it; the interval is cut only to run them quickly.
    QList<int> positions;
    // The recorded positions are the ones after each step: with two cards they run 1, 2, the wrap
    // to 0, then 1. Cutting the interval to 1 ms makes four ticks arrive quickly.
    connect(Child<QTimer>(show, "Timer"), &QTimer::timeout, &show, [&] { positions << show.position(); });
    Child<QTimer>(show, "Timer")->setInterval(1);
    QTRY_VERIFY(positions.size() >= 4);
    // Closing ends the show; any ticks past the fourth only lengthen the list, which mid(0, 4)
    // ignores.
    show.close();
    QCOMPARE(positions.mid(0, 4), (QList<int> { 1, 2, 0, 1 }));
}

// A photo a phone stored on its side, with the tag saying how to turn it, is shown upright.
void TestSlideshow::photosStandAsTaken()
{
    // Three red cards are built first, and their photo files are then overwritten with tagged
    // JPEGs of one upright picture, with turns 1 to 3.
    Fixture f({ Qt::red, Qt::red, Qt::red });
    QImage upright(120, 160, QImage::Format_RGB32);
    upright.fill(Qt::green);
    // A blue band over the top 40 rows marks the top, so an upright result reads blue at (60, 15)
    // and green at (60, 140).
    QPainter(&upright).fillRect(0, 0, 120, 40, Qt::blue);
    for (int turns = 1; turns <= 3; ++turns) {
        QFile file(CatalogueStore::PhotoPath(f.folder.path(), QStringLiteral("Rossi"), turns));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(file.write(TaggedJpeg(upright, turns)) > 0);
    }
    TfrmSlideshow_Vini show(f.context, f.vini);
    show.show();
    for (int turns = 1; turns <= 3; ++turns) {
        show.cmdAvantiClick();
        const QImage shown = Child<PictureBox>(show, "imgFoto")->image();
        // The shown size must be 120 x 160 again, so a picture left in landscape fails here before
        // its colours are read.
        QCOMPARE(shown.size(), upright.size());
        const QColor top = shown.pixelColor(60, 15), bottom = shown.pixelColor(60, 140);
        QVERIFY2(top.blue() > 200 && top.green() < 60, qPrintable(top.name()));
        QVERIFY2(bottom.green() > 200 && bottom.blue() < 60, qPrintable(bottom.name()));
    }
}

ENOVAREX_TEST_MAIN(TestSlideshow)
#include "tst_gui_slideshow.moc"
