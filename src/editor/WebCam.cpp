/*
 * Runs the webcam dialog: the left picture shows the live camera, the right one holds the captured
 * still, which can be saved as a JPEG or handed to the card sheet. The camera is created on the
 * first "Accendi" only; its frame notifications arrive on a capture thread and are turned into one
 * queued copyFrame call at a time on the window thread. Every way out of the dialog (import,
 * cancel, done, destruction) switches the camera off first, so no notification outlives the
 * members it touches.
 */
#include "editor/WebCam.h"

#include "editor/CardSheet.h"
#include "storage/PictureFiles.h"
#include "storage/WineRecord.h"
#include "ui/AppContext.h"
#include "ui/CameraSource.h"
#include "ui/FileChoices.h"
#include "ui/Widgets.h"

#include <QLabel>
#include <QPushButton>

namespace
{

// Size of both picture areas and of the rendered placeholder drawings; each panel is 382×290,
// which is this size plus an 8-pixel margin on every side.
const QSize kPictureSize(366, 274);

} // namespace

TfrmWebCam::TfrmWebCam(AppContext& context, CardSheet& sheet)
    : FixedDialog(sheet.dialogOwner())
    , context_(context)
    , sheet_(sheet)
{
    setObjectName(QStringLiteral("frmWebCam"));
    setWindowTitle(QStringLiteral(" Cattura foto con webcam"));
    setFixedSize(807, 405);
    setCentre(Centre::OnOwner);

    // Created after setFixedSize, so rect() already spans the whole 807×405 client area; every
    // panel and button is a child of this widget.
    auto* background = new GradientWidget(QStringLiteral("background"), QColor(0xFF4F7397), Qt::white, this);
    background->setGeometry(rect());

    // Builds one bordered panel at horizontal offset `x` and returns only the picture box inside
    // it; the camera panel goes at 16 and the target panel at 409.
    auto makePanel = [background](const char* panelName, const char* pictureName, int x) {
        auto* panel = new GradientWidget(QString::fromLatin1(panelName), Qt::white, Qt::white, background);
        panel->setBorder(QColor(0xFF2F4F6F));
        panel->setGeometry(x, 16, 382, 290);
        auto* picture = new PictureBox(QString::fromLatin1(pictureName), panel);
        picture->setGeometry(8, 8, kPictureSize.width(), kPictureSize.height());
        return picture;
    };
    imgCamera = makePanel("panCamera", "imgCamera", 16);
    imgTarget = makePanel("panTarget", "imgTarget", 409);

    const QImage webcam = RenderPicture(QStringLiteral(":/media/webcam.svg"), kPictureSize);
    imgCamera->setImage(webcam);
    imgTarget->setImage(RenderPicture(QStringLiteral(":/media/fotocamera.svg"), kPictureSize));
    // Hidden copy of the webcam drawing, placed over the target panel; it is never shown and only
    // keeps the image that a failed save puts back into imgTarget.
    imgBianco = new PictureBox(QStringLiteral("imgBianco"), background);
    imgBianco->setGeometry(409, 24, kPictureSize.width(), kPictureSize.height());
    imgBianco->setImage(webcam);
    imgBianco->hide();

    auto makeButton = [background](const char* buttonName, const QString& text, const QRect& place) {
        auto* button = new QPushButton(text, background);
        button->setObjectName(QString::fromLatin1(buttonName));
        button->setGeometry(place);
        button->setCursor(Qt::PointingHandCursor);
        button->setFont(VerdanaPixels(13));
        // Keeps Enter from pressing whichever button last had focus.
        button->setAutoDefault(false);
        return button;
    };
    btnAccendi = makeButton("btnAccendi", QStringLiteral("Accendi webcam"), QRect(16, 314, 382, 36));
    btnSpegni = makeButton("btnSpegni", QStringLiteral("Spegni webcam"), QRect(16, 356, 382, 36));
    btnCattura = makeButton("btnCattura", QStringLiteral("Cattura foto"), QRect(409, 314, 187, 36));
    btnSalvaFotogramma
        = makeButton("btnSalvaFotogramma", QStringLiteral("Salva foto su disco"), QRect(604, 314, 187, 36));
    btnImportaFoto = makeButton("btnImportaFoto", QStringLiteral("Importa foto in scheda"), QRect(409, 356, 187, 36));
    btnClose = makeButton("btnClose", QStringLiteral("Annulla"), QRect(604, 356, 187, 36));

    // Tab order follows the layout by columns and rows, not the order in which the buttons were
    // made.
    setTabOrder(btnAccendi, btnCattura);
    setTabOrder(btnCattura, btnSalvaFotogramma);
    setTabOrder(btnSalvaFotogramma, btnSpegni);
    setTabOrder(btnSpegni, btnImportaFoto);
    setTabOrder(btnImportaFoto, btnClose);

    connect(btnAccendi, &QPushButton::clicked, this, &TfrmWebCam::btnAccendiClick);
    connect(btnSpegni, &QPushButton::clicked, this, &TfrmWebCam::btnSpegniClick);
    connect(btnCattura, &QPushButton::clicked, this, &TfrmWebCam::btnCatturaClick);
    connect(btnSalvaFotogramma, &QPushButton::clicked, this, &TfrmWebCam::btnSalvaFotogrammaClick);
    connect(btnImportaFoto, &QPushButton::clicked, this, &TfrmWebCam::btnImportaFotoClick);
    connect(btnClose, &QPushButton::clicked, this, &TfrmWebCam::btnCloseClick);

}

// Switching off here blocks further frame notifications before camera_, copyPending_ and the
// picture boxes are destroyed.
TfrmWebCam::~TfrmWebCam()
{
    // No notification may run once the members it touches are gone.
    switchCameraOff();
}

void TfrmWebCam::btnAccendiClick()
{
    if (!camera_) {
        camera_ = context_.createCamera();
        if (!camera_)
            return; // no camera on this system
        // Direct connection: frameNotified runs on the capture thread itself, so it may only touch
        // the atomic flag and post a call.
        connect(camera_.get(), &CameraSource::frameReady, this, &TfrmWebCam::frameNotified, Qt::DirectConnection);
    }
    camera_->switchOn();
}

// exchange returns the previous value, so only the notification that finds the flag false posts
// copyFrame; later ones see true and post nothing.
void TfrmWebCam::frameNotified()
{
    // At most one copy is pending; frames arriving meanwhile are picked up by it.
    if (!copyPending_.exchange(true))
        QMetaObject::invokeMethod(this, &TfrmWebCam::copyFrame, Qt::QueuedConnection);
}

void TfrmWebCam::copyFrame()
{
    // Cleared before the frame is read, so a frame arriving while this runs posts a fresh copy and
    // is not lost.
    copyPending_ = false;
    // The camera may have been switched off between posting and running this call; then the last
    // picture stays as it is.
    if (!camera_ || !camera_->isOn())
        return;
    const QImage frame = camera_->latestFrame();
    if (!frame.isNull())
        imgCamera->setImage(frame);
}

void TfrmWebCam::switchCameraOff()
{
    if (camera_)
        camera_->switchOff();
}

void TfrmWebCam::btnSpegniClick()
{
    switchCameraOff();
}

void TfrmWebCam::btnCatturaClick()
{
    // copy() detaches the still from the live picture, so later frames shown in imgCamera leave it
    // unchanged.
    imgTarget->setImage(imgCamera->image().copy());
}

void TfrmWebCam::btnSalvaFotogrammaClick()
{
    const QString path = ChooseJpegFile(context_, this);
    if (path.isEmpty())
        return;
    // An empty path means the file choice was cancelled; when writing fails, the target shows the
    // webcam placeholder again instead of the unsaved still.
    if (!WriteJpegFile(imgTarget->image(), path))
        imgTarget->setImage(imgBianco->image());
}

void TfrmWebCam::btnImportaFotoClick()
{
    switchCameraOff();
    // The still reaches the card sheet only when the dialog was opened from the card window; from
    // any other caller it just closes with accept.
    if (caller() == DialogCaller::CardWindow)
        sheet_.setPhoto(imgTarget->image().copy());
    accept();
}

void TfrmWebCam::btnCloseClick()
{
    switchCameraOff();
    reject();
}

// Covers accept, reject and any other close path, so the camera is off whichever button or call
// ends the dialog.
void TfrmWebCam::done(int result)
{
    switchCameraOff();
    QDialog::done(result);
}
