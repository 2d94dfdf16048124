/*
 * Drives the webcam capture window (TfrmWebCam) through its buttons, with a FakeCamera that makes
 * frames on its own timing in place of a real device. Each test builds a Fixture whose TestContext
 * hands the window a FakeCamera when it asks for one, and keeps a raw pointer so the test can
 * check switch-ons, frame counts and whether the camera is on. Answers to save dialogs and
 * confirmations are queued on the context before the click that needs them, and the context
 * records each message and failure for the checks afterwards. The tests cover layout, switching on
 * and off, capture, import into the card window (TfrmVini), saving as JPEG, and saves that fail on
 * disk.
 */
#include "FakeCamera.h"
#include "Faults.h"
#include "app/SystemCamera.h"
#include "app/camera/CameraModule.h"
#include "editor/Vini.h"
#include "editor/WebCam.h"
#include "support/FindChild.h"
#include "support/GuiTest.h"
#include "support/TestContext.h"
#include "support/TestMain.h"
#include "ui/FileChoices.h"
#include "ui/Widgets.h"

#include <QCameraDevice>
#include <QDir>
#include <QImageReader>
#include <QMediaDevices>
#include <QPluginLoader>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <memory>
#include <thread>

namespace
{

// Members are built in declaration order, so folder exists before context takes its path, and
// context exists before vini and the dialog use it.
struct Fixture {
    TestFolder folder;
    TestContext context { folder.path() };
    TfrmVini vini { context };
    // Stays null until the window calls the factory, which the tests do by clicking btnAccendi;
    // tests that read it before then would dereference null.
    FakeCamera* camera = nullptr; // owned by the window once created

    explicit Fixture(QSize frameSize = QSize(640, 480), std::chrono::microseconds period = std::chrono::milliseconds(2))
    {
        // The lambda captures this, so it writes the pointer into this Fixture; the frame size and
        // period are copied in, so each camera made is set up the same way.
        context.cameraFactory = [this, frameSize, period]() -> std::unique_ptr<CameraSource> {
            auto made = std::make_unique<FakeCamera>(frameSize, period);
            camera = made.get();
            return made;
        };
    }
};

// The colour of some frame the camera produced, or an invalid colour.
bool IsFrameColour(const QColor& colour, int produced)
{
    // Frames are numbered from 0, so with produced == 0 nothing matches and the result is false.
    // Comparing rgb() ignores alpha.
    for (int i = 0; i < produced; ++i)
        if (FakeCamera::colourOf(i).rgb() == colour.rgb())
            return true;
    return false;
}

// Centre pixel of the image; a 640x480 frame is sampled at (320, 240). Each frame has its own
// colour, so one pixel is enough to tell which frame is shown.
QColor Centre(const QImage& image)
{
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

} // namespace

// Each private slot is one test case, run by QtTest in the declared order.
class TestWebCam : public GuiTest
{
    Q_OBJECT

private Q_SLOTS:
    void windowLooksAsItShould();
    void withoutCameraSwitchingOnDoesNothing();
    void systemSourceIsNullWithoutACamera();
    void framesArriveAndAreShownAndCaptureKeepsTheFrame();
    void afterSwitchingOffCaptureTakesTheLastFrameShown();
    void captureBeforeAnyFrameTakesTheWebcamDrawing();
    void importWithoutCaptureGivesThePhotoCameraDrawing();
    void importDeliversOnlyForTheCardWindow();
    void annullaLeavesThePhotoAndSwitchesOff();
    void switchingOffWhileTheWindowIsBusyReturns();
    void closingWithTheCameraOnStopsIt();
    void saveWritesJpegAndAsksBeforeOverwriting();
    void failedSaveShowsTheWebcamDrawing();
    void saveThatTheDiskRefusesKeepsTheOldFile();
};

void TestWebCam::windowLooksAsItShould()
{
    Fixture f;
    TfrmWebCam dialog(f.context, f.vini);
    QCOMPARE(dialog.windowTitle(), QStringLiteral(" Cattura foto con webcam"));
    QCOMPARE(dialog.size(), QSize(807, 405));
    // Equal minimum and maximum sizes mean the user cannot resize the window.
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    QVERIFY(!(dialog.windowFlags() & Qt::WindowCloseButtonHint));
    QCOMPARE(Child<PictureBox>(dialog, "imgCamera")->size(), QSize(366, 274));
    QCOMPARE(Child<PictureBox>(dialog, "imgTarget")->size(), QSize(366, 274));
    QVERIFY(!Child<PictureBox>(dialog, "imgCamera")->image().isNull());
    QVERIFY(!Child<PictureBox>(dialog, "imgTarget")->image().isNull());
    QVERIFY(Child<PictureBox>(dialog, "imgCamera")->image() != Child<PictureBox>(dialog, "imgTarget")->image());
    // imgBianco holds the same drawing that imgCamera starts with, and stays hidden; later tests
    // compare against it to find out whether the webcam drawing was put back.
    QCOMPARE(Child<PictureBox>(dialog, "imgBianco")->image(), Child<PictureBox>(dialog, "imgCamera")->image());
    QVERIFY(!Child<PictureBox>(dialog, "imgBianco")->isVisibleTo(&dialog));

    // Listed in the expected tab order; the loop checks text, cursor and font for each button, and
    // that focus moves from each to the next.
    const QList<QPair<QPushButton*, QString>> buttons = {
        { Child<QPushButton>(dialog, "btnAccendi"), QStringLiteral("Accendi webcam") },
        { Child<QPushButton>(dialog, "btnCattura"), QStringLiteral("Cattura foto") },
        { Child<QPushButton>(dialog, "btnSalvaFotogramma"), QStringLiteral("Salva foto su disco") },
        { Child<QPushButton>(dialog, "btnSpegni"), QStringLiteral("Spegni webcam") },
        { Child<QPushButton>(dialog, "btnImportaFoto"), QStringLiteral("Importa foto in scheda") },
        { Child<QPushButton>(dialog, "btnClose"), QStringLiteral("Annulla") },
    };
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        QCOMPARE(buttons[i].first->text(), buttons[i].second);
        QCOMPARE(buttons[i].first->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(buttons[i].first->font().family(), QStringLiteral("Verdana"));
        // The last button is not checked for a successor.
        if (i + 1 < buttons.size())
            QCOMPARE(buttons[i].first->nextInFocusChain(), buttons[i + 1].first);
    }
}

// No cameraFactory is set on this context, so the window has no camera to switch on.
void TestWebCam::withoutCameraSwitchingOnDoesNothing()
{
    TestFolder folder;
    TestContext context(folder.path());
    TfrmVini vini(context);
    TfrmWebCam dialog(context, vini);
    dialog.show();
    const QImage before = Child<PictureBox>(dialog, "imgCamera")->image();
    Child<QPushButton>(dialog, "btnAccendi")->click();
    ProcessEvents();
    QVERIFY(dialog.camera() == nullptr);
    // Switching on without a camera leaves the preview drawing as it was.
    QCOMPARE(Child<PictureBox>(dialog, "imgCamera")->image(), before);
    Child<QPushButton>(dialog, "btnSpegni")->click();
    // With nothing shown but the drawing, capture copies that drawing into imgTarget, which the
    // next check relies on.
    Child<QPushButton>(dialog, "btnCattura")->click();
    QCOMPARE(Child<PictureBox>(dialog, "imgTarget")->image(), before);
    QVERIFY(context.messages.isEmpty());
    QVERIFY2(context.failures.isEmpty(), qPrintable(context.failures.join(u'\n')));
}

void TestWebCam::systemSourceIsNullWithoutACamera()
{
    // Only a machine without video inputs can check that finding no camera gives a null source.
    if (!QMediaDevices::videoInputs().isEmpty())
        QSKIP("this machine has a camera");
    // The camera module of this build loads as a Qt plugin with the camera interface...
    QPluginLoader loader(QDir(QStringLiteral(ENOVAREX_MODULE_DIR)).filePath(QStringLiteral("enovarex_camera")));
    // qobject_cast succeeds only if the plugin's root object implements CameraModule; on failure
    // the loader's error text is printed.
    QVERIFY2(qobject_cast<CameraModule*>(loader.instance()), qPrintable(loader.errorString()));
    // ...and finds no camera here, which is told apart from a folder without the module.
    const Result<std::unique_ptr<CameraSource>> none = OpenSystemCamera(QStringLiteral(ENOVAREX_MODULE_DIR));
    // Result keeps three outcomes apart: an error, success with no camera (null value), and
    // success with a source.
    QVERIFY2(none.ok(), qPrintable(none.error()));
    QVERIFY(none.value() == nullptr);
    QTemporaryDir empty;
    // A folder without the module is an error, with a message starting "File non trovato: ", not a
    // null source.
    const Result<std::unique_ptr<CameraSource>> missing = OpenSystemCamera(empty.path());
    QVERIFY(!missing.ok());
    QVERIFY2(missing.error().startsWith(QStringLiteral("File non trovato: ")), qPrintable(missing.error()));
}

void TestWebCam::framesArriveAndAreShownAndCaptureKeepsTheFrame()
{
    Fixture f;
    TfrmWebCam dialog(f.context, f.vini);
    dialog.show();
    Child<QPushButton>(dialog, "btnAccendi")->click();
    QVERIFY(f.camera && f.camera->isOn());
    // A second switch-on must not start the camera again, so switchOns stays 1.
    Child<QPushButton>(dialog, "btnAccendi")->click(); // on again changes nothing
    QCOMPARE(f.camera->switchOns.load(), 1);

    // Frames reach the picture box through the event loop, so QTRY waits until one of frame size
    // is shown.
    QTRY_COMPARE(Child<PictureBox>(dialog, "imgCamera")->image().size(), QSize(640, 480));
    // The shown centre must be the colour of a frame the camera has already produced.
    QVERIFY(IsFrameColour(Centre(Child<PictureBox>(dialog, "imgCamera")->image()), f.camera->framesProduced()));

    Child<QPushButton>(dialog, "btnCattura")->click();
    const QImage captured = Child<PictureBox>(dialog, "imgTarget")->image();
    QCOMPARE(captured.size(), QSize(640, 480));
    const QColor capturedColour = Centre(captured);

    // Later frames change the preview but not the still.
    QTRY_VERIFY(Centre(Child<PictureBox>(dialog, "imgCamera")->image()) != capturedColour);
    // The captured still keeps its colour while the preview moves on.
    QCOMPARE(Centre(Child<PictureBox>(dialog, "imgTarget")->image()), capturedColour);

    Child<QPushButton>(dialog, "btnImportaFoto")
        ->click(); // not opened by the card window: no delivery, but the camera goes off
    QVERIFY(!f.camera->isOn());
}

void TestWebCam::afterSwitchingOffCaptureTakesTheLastFrameShown()
{
    Fixture f;
    TfrmWebCam dialog(f.context, f.vini);
    dialog.show();
    Child<QPushButton>(dialog, "btnAccendi")->click();
    // Waits for a few frames and for one to be shown, so the preview is a frame and not the
    // drawing.
    QTRY_VERIFY(f.camera->framesProduced() > 3
                && Child<PictureBox>(dialog, "imgCamera")->image().size() == QSize(640, 480));
    Child<QPushButton>(dialog, "btnSpegni")->click();
    // Switching off takes effect before the click returns.
    QVERIFY(!f.camera->isOn());
    const int produced = f.camera->framesProduced();
    // Copies queued before switch-off are delivered here; the picture taken after this must then
    // stay the same.
    ProcessEvents(); // a copy already queued must not change the picture any more
    const QImage shown = Child<PictureBox>(dialog, "imgCamera")->image();
    QTest::qWait(20);
    ProcessEvents();
    // 20 ms later, no new frames and no change in the preview.
    QCOMPARE(f.camera->framesProduced(), produced);
    QCOMPARE(Child<PictureBox>(dialog, "imgCamera")->image(), shown);

    Child<QPushButton>(dialog, "btnCattura")->click();
    // Capture after switch-off takes exactly the last frame shown.
    QCOMPARE(Child<PictureBox>(dialog, "imgTarget")->image(), shown);

    // Off again changes nothing; on again brings frames back.
    Child<QPushButton>(dialog, "btnSpegni")->click();
    Child<QPushButton>(dialog, "btnAccendi")->click();
    QTRY_VERIFY(f.camera->framesProduced() > produced);
    QTRY_VERIFY(Centre(Child<PictureBox>(dialog, "imgCamera")->image()) != Centre(shown));
}

void TestWebCam::captureBeforeAnyFrameTakesTheWebcamDrawing()
{
    Fixture f;
    // A null card photo shows that import replaces it even when there was none.
    f.vini.setPhoto(QImage());
    TfrmWebCam dialog(f.context, f.vini);
    dialog.setCaller(DialogCaller::CardWindow);
    dialog.show();
    const QImage webcamDrawing = Child<PictureBox>(dialog, "imgCamera")->image();
    Child<QPushButton>(dialog, "btnCattura")->click();
    QCOMPARE(Child<PictureBox>(dialog, "imgTarget")->image(), webcamDrawing);
    Child<QPushButton>(dialog, "btnImportaFoto")->click();
    QCOMPARE(f.vini.photo(), webcamDrawing);
    // Import from the card window accepts and hides the dialog.
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!dialog.isVisible());
}

void TestWebCam::importWithoutCaptureGivesThePhotoCameraDrawing()
{
    Fixture f;
    TfrmWebCam dialog(f.context, f.vini);
    dialog.setCaller(DialogCaller::CardWindow);
    // Read before any frame arrives, so this is the photo-camera drawing imgTarget starts with.
    const QImage cameraDrawing = Child<PictureBox>(dialog, "imgTarget")->image();
    dialog.show();
    Child<QPushButton>(dialog, "btnAccendi")->click();
    QTRY_VERIFY(f.camera->framesProduced() > 0);
    Child<QPushButton>(dialog, "btnImportaFoto")->click();
    QVERIFY(!f.camera->isOn());
    // Without capture, import delivers imgTarget as it stands, the 366x274 drawing, not a camera
    // frame.
    QCOMPARE(f.vini.photo(), cameraDrawing);
    QCOMPARE(f.vini.photo().size(), QSize(366, 274));
}

void TestWebCam::importDeliversOnlyForTheCardWindow()
{
    Fixture f(QSize(320, 240));
    const QImage cardPhoto(10, 10, QImage::Format_RGB32);
    f.vini.setPhoto(cardPhoto);
    {
        TfrmWebCam dialog(f.context, f.vini);
        dialog.setCaller(DialogCaller::Other);
        // Import with the Other caller leaves the card photo alone.
        Child<QPushButton>(dialog, "btnImportaFoto")->click();
        QCOMPARE(f.vini.photo(), cardPhoto);
    }
    // Through the card window's way of opening it, the frame's own size arrives.
    TfrmWebCam dialog(f.context, f.vini);
    dialog.setCaller(DialogCaller::CardWindow);
    // The handler runs while execDialog holds the dialog modal and drives it from the inside; the
    // import click ends the modal loop.
    f.context.dialogHandlers.enqueue([&](QDialog&) {
        Child<QPushButton>(dialog, "btnAccendi")->click();
        QTRY_VERIFY(Child<PictureBox>(dialog, "imgCamera")->image().size() == QSize(320, 240));
        Child<QPushButton>(dialog, "btnCattura")->click();
        Child<QPushButton>(dialog, "btnImportaFoto")->click();
    });
    QCOMPARE(f.context.execDialog(dialog), int(QDialog::Accepted));
    // The photo arrives at the frame's own 320x240, not scaled to the 366x274 box.
    QCOMPARE(f.vini.photo().size(), QSize(320, 240));
    QVERIFY(f.context.failures.isEmpty());
}

void TestWebCam::annullaLeavesThePhotoAndSwitchesOff()
{
    Fixture f;
    QImage cardPhoto(30, 40, QImage::Format_RGB32);
    cardPhoto.fill(Qt::darkRed);
    f.vini.setPhoto(cardPhoto);
    TfrmWebCam dialog(f.context, f.vini);
    dialog.setCaller(DialogCaller::CardWindow);
    dialog.show();
    Child<QPushButton>(dialog, "btnAccendi")->click();
    QTRY_VERIFY(Child<PictureBox>(dialog, "imgCamera")->image().size() == QSize(640, 480));
    Child<QPushButton>(dialog, "btnCattura")->click();
    // btnClose (Annulla) rejects even after a capture: the dialog hides, the camera goes off and
    // the card photo is kept.
    Child<QPushButton>(dialog, "btnClose")->click();
    QVERIFY(!f.camera->isOn());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(!dialog.isVisible());
    QCOMPARE(f.vini.photo(), cardPhoto);
}

void TestWebCam::switchingOffWhileTheWindowIsBusyReturns()
{
    // Frames as fast as the thread can make them, while this thread runs no events:
    // a hand-over that waited for this thread would never let switchOff return.
    Fixture f(QSize(64, 48), std::chrono::microseconds(0));
    TfrmWebCam dialog(f.context, f.vini);
    dialog.show();
    for (int round = 0; round < 20; ++round) {
        Child<QPushButton>(dialog, "btnAccendi")->click();
        const int start = f.camera->framesProduced();
        // Busy-waits on this thread with no event processing, so frame copies pile up undelivered
        // while switchOff is called.
        while (f.camera->framesProduced() < start + 50)
            std::this_thread::yield();
        Child<QPushButton>(dialog, "btnSpegni")->click();
        QVERIFY(!f.camera->isOn());
        const int stopped = f.camera->framesProduced();
        // After switch-off, running the queued events must not make the camera produce any more
        // frames.
        ProcessEvents();
        QCOMPARE(f.camera->framesProduced(), stopped);
        // Odd rounds (1, 3, ... 19, ten in all) also switch off while frames are being shown.
        if (round % 2 == 1) {
            // The same with this thread taking the frames as they come.
            Child<QPushButton>(dialog, "btnAccendi")->click();
            // QTRY runs events, so frames are delivered and shown before switch-off.
            QTRY_COMPARE(Child<PictureBox>(dialog, "imgCamera")->image().size(), QSize(64, 48));
            Child<QPushButton>(dialog, "btnSpegni")->click();
            QVERIFY(!f.camera->isOn());
        }
    }
}

void TestWebCam::closingWithTheCameraOnStopsIt()
{
    Fixture f(QSize(64, 48), std::chrono::microseconds(0));
    {
        TfrmWebCam escaped(f.context, f.vini);
        escaped.show();
        Child<QPushButton>(escaped, "btnAccendi")->click();
        QTRY_VERIFY(f.camera->framesProduced() > 10);
        // Escape does not close this window, unlike a usual QDialog.
        QTest::keyClick(&escaped, Qt::Key_Escape); // not a way out: the window stays, the camera on
        QVERIFY(escaped.isVisible());
        QVERIFY(f.camera->isOn());
        // close() from code still switches the camera off.
        escaped.close(); // any way out switches the camera off
        QVERIFY(!f.camera->isOn());
    }
    // Destroyed with frames still flowing and copies still queued.
    auto dialog = std::make_unique<TfrmWebCam>(f.context, f.vini);
    dialog->show();
    Child<QPushButton>(*dialog, "btnAccendi")->click();
    QTRY_VERIFY(f.camera->framesProduced() > 10);
    dialog.reset();
    // Delivers any events still queued for the destroyed window; the test passes if this runs
    // through.
    ProcessEvents();
}

void TestWebCam::saveWritesJpegAndAsksBeforeOverwriting()
{
    Fixture f(QSize(200, 100));
    TfrmWebCam dialog(f.context, f.vini);
    dialog.show();
    Child<QPushButton>(dialog, "btnAccendi")->click();
    QTRY_VERIFY(Child<PictureBox>(dialog, "imgCamera")->image().size() == QSize(200, 100));
    Child<QPushButton>(dialog, "btnCattura")->click();
    Child<QPushButton>(dialog, "btnSpegni")->click();

    // Cancelled: nothing written.
    f.context.saveAnswers.enqueue(QString());
    Child<QPushButton>(dialog, "btnSalvaFotogramma")->click();
    QCOMPARE(f.context.saveCalls.size(), 1);
    QCOMPARE(f.context.saveCalls[0].title,
             QStringLiteral("Selezionare la cartella in cui si desidera salvare il file Jpeg."));
    QCOMPARE(f.context.saveCalls[0].filter, QStringLiteral("File Jpeg (*.jpg)"));
    // The name offered is "Foto.jpg", and nothing is written when the choice is cancelled.
    QCOMPARE(f.context.saveCalls[0].path, QStringLiteral("Foto.jpg"));
    QVERIFY(QDir(f.folder.path()).entryList(QDir::Files).isEmpty());

    // A name without extension gets ".jpg"; the file is a JPEG at the frame's size.
    f.context.saveAnswers.enqueue(f.folder.file(QStringLiteral("bottiglia")));
    Child<QPushButton>(dialog, "btnSalvaFotogramma")->click();
    const QString written = f.folder.file(QStringLiteral("bottiglia.jpg"));
    QImageReader reader(written);
    QCOMPARE(reader.format(), QByteArray("jpeg"));
    QCOMPARE(reader.size(), QSize(200, 100));
    QVERIFY(f.context.messages.isEmpty());

    // Existing file: asked in the card window's words; No goes back to the choice of a
    // name (here cancelled: the file is kept), Yes replaces it.
    QFile::resize(written, 5);
    // Two answers: the existing file, then a cancel for the second choice that No leads to.
    f.context.saveAnswers << written << QString();
    f.context.confirmations.enqueue(MsgAnswer::No);
    Child<QPushButton>(dialog, "btnSalvaFotogramma")->click();
    QCOMPARE(f.context.messages.size(), 1);
    QCOMPARE(f.context.messages[0].kind, MsgKind::Confirmation);
    QCOMPARE(f.context.messages[0].text, OverwriteQuestion(QStringLiteral("bottiglia.jpg")));
    // Four choices in all: the cancel, the first save, and two here, since No asked again.
    QCOMPARE(f.context.saveCalls.size(), 4);
    QCOMPARE(f.context.saveCalls.last().path, written); // offered again
    QCOMPARE(QFileInfo(written).size(), 5);

    f.context.saveAnswers.enqueue(written);
    f.context.confirmations.enqueue(MsgAnswer::Yes);
    Child<QPushButton>(dialog, "btnSalvaFotogramma")->click();
    // Yes replaces the file with the full 200x100 image, and imgTarget keeps the still.
    QCOMPARE(QImage(written).size(), QSize(200, 100));
    QCOMPARE(Child<PictureBox>(dialog, "imgTarget")->image().size(), QSize(200, 100));
    QVERIFY2(f.context.failures.isEmpty(), qPrintable(f.context.failures.join(u'\n')));
}

void TestWebCam::failedSaveShowsTheWebcamDrawing()
{
    Fixture f;
    TfrmWebCam dialog(f.context, f.vini);
    // A regular file named "file", so "file/Foto.jpg" cannot be created below it.
    QFile blocker(f.folder.file(QStringLiteral("file")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A target whose parent is a regular file, and a directory.
    const QStringList targets
        = { f.folder.file(QStringLiteral("file/Foto.jpg")), f.folder.file(QStringLiteral("dir.jpg")) };
    QVERIFY(QDir(f.folder.path()).mkdir(QStringLiteral("dir.jpg")));
    for (const QString& target : targets) {
        Child<PictureBox>(dialog, "imgTarget")->setImage(QImage(50, 50, QImage::Format_RGB32));
        f.context.saveAnswers.enqueue(target);
        // Only dir.jpg exists, so only that target is asked about and needs a Yes queued.
        if (QFileInfo::exists(target))
            f.context.confirmations.enqueue(MsgAnswer::Yes);
        Child<QPushButton>(dialog, "btnSalvaFotogramma")->click();
        // After each failed save, imgTarget shows the webcam drawing held by imgBianco.
        QVERIFY2(Child<PictureBox>(dialog, "imgTarget")->image() == Child<PictureBox>(dialog, "imgBianco")->image(),
                 qPrintable(target));
    }
    // The existing directory survives the failed overwrite.
    QVERIFY(QFileInfo(f.folder.file(QStringLiteral("dir.jpg"))).isDir());
    QCOMPARE(f.context.messages.size(), 1); // the overwrite question, no error box
    QVERIFY2(f.context.failures.isEmpty(), qPrintable(f.context.failures.join(u'\n')));
}

void TestWebCam::saveThatTheDiskRefusesKeepsTheOldFile()
{
    Fixture f;
    TfrmWebCam dialog(f.context, f.vini);
    // A disk of 512 KiB that the test can fill, so writes fail on purpose.
    SmallDisk disk(512 * 1024);
    REQUIRE_FAULT(disk);
    const QString target = disk.path() + QStringLiteral("Foto.jpg");
    // An 8x8 JPEG already there; its bytes are kept to check that failed saves leave it as it was.
    QVERIFY(QImage(8, 8, QImage::Format_RGB32).save(target, "JPG"));
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray old = file.readAll();
    file.close();
    // A small still: its JPEG sits in a write buffer until the end, where the failure comes.
    QImage still(160, 120, QImage::Format_RGB32);
    // Red, green and blue each change across the still, so its JPEG is not trivially small.
    for (int y = 0; y < still.height(); ++y)
        for (int x = 0; x < still.width(); ++x)
            still.setPixel(x, y, qRgb(x * 255 / 160, y * 255 / 120, (x * y) % 256));
    const auto attempt = [&] {
        Child<PictureBox>(dialog, "imgTarget")->setImage(still);
        f.context.saveAnswers.enqueue(target);
        f.context.confirmations.enqueue(MsgAnswer::Yes);
        Child<QPushButton>(dialog, "btnSalvaFotogramma")->click();
        // The failure shows the webcam drawing, the old file keeps its bytes, and no temporary
        // files are left in the folder.
        QVERIFY(Child<PictureBox>(dialog, "imgTarget")->image() == Child<PictureBox>(dialog, "imgBianco")->image());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), old);
        file.close();
        QCOMPARE(LeftoverTemporaryFiles(disk.path()), QStringList());
    };
    // Tried with no free space and with 4096 bytes free.
    for (const qint64 freeBytes : { qint64(0), qint64(4096) }) {
        QVERIFY2(disk.leaveFree(freeBytes), qPrintable(disk.why()));
        attempt();
    }
    // Space is given back, so only the immutable file makes the last attempt fail.
    disk.unfill();
    {
        ImmutableFile protectedFile(target);
        REQUIRE_FAULT(protectedFile);
        attempt();
    }
    QVERIFY2(f.context.failures.isEmpty(), qPrintable(f.context.failures.join(u'\n')));
}

// Builds the test executable's main for TestWebCam; the moc output is included after it because
// the Q_OBJECT class is declared in this .cpp.
ENOVAREX_TEST_MAIN(TestWebCam)
#include "tst_gui_webcam.moc"
