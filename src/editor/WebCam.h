#pragma once

#include "editor/CardSheet.h"
#include "ui/FixedDialog.h"

#include <atomic>
#include <memory>

class AppContext;
class CameraSource;
class GradientWidget;
class PictureBox;
class QLabel;
class QPushButton;
class CardSheet;

// Takes a still with the webcam for the card's photo, or saves it as a JPEG file.
// Frames arrive on the camera's own thread; each notification only schedules a copy on
// this window's thread, so switching the camera off never waits on a pending hand-over.
class TfrmWebCam : public FixedDialog, public CallerAware
{
    Q_OBJECT
public:
    TfrmWebCam(AppContext& context, CardSheet& sheet);
    ~TfrmWebCam() override;

    void btnAccendiClick();
    void btnSpegniClick();
    void btnCatturaClick();
    void btnSalvaFotogrammaClick();
    void btnImportaFotoClick();
    void btnCloseClick();

    // The camera once it has been switched on for the first time; null before, and
    // when the system has none.
    CameraSource* camera() const { return camera_.get(); }

    // Every way out switches the camera off first.
    void done(int result) override;

private:
    // The widgets, each named as its member.
    PictureBox* imgCamera = nullptr;
    PictureBox* imgTarget = nullptr;
    PictureBox* imgBianco = nullptr;
    QPushButton* btnAccendi = nullptr;
    QPushButton* btnSpegni = nullptr;
    QPushButton* btnCattura = nullptr;
    QPushButton* btnSalvaFotogramma = nullptr;
    QPushButton* btnImportaFoto = nullptr;
    QPushButton* btnClose = nullptr;

    void frameNotified(); // on the capture thread
    void copyFrame(); // on this window's thread
    void switchCameraOff();

    AppContext& context_;
    CardSheet& sheet_;
    std::unique_ptr<CameraSource> camera_;
    std::atomic_bool copyPending_ { false };
};
