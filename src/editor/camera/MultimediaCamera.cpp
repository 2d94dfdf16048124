// The camera module: the system's default camera through Qt Multimedia.
#include "CameraModuleApi.h"

#include <QCamera>
#include <QImage>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMutex>
#include <QMutexLocker>
#include <QVideoFrame>
#include <QVideoSink>

namespace
{

// Frames reach the sink on a thread of the media backend; each is converted there and
// kept as the latest.
class MultimediaCamera
{
public:
    MultimediaCamera(const QCameraDevice& device, void (*notify)(void*), void* user)
        : camera_(device)
        , notify_(notify)
        , user_(user)
    {
        session_.setCamera(&camera_);
        session_.setVideoSink(&sink_);
        QObject::connect(
            &sink_, &QVideoSink::videoFrameChanged, &sink_, [this](const QVideoFrame& frame) { onFrame(frame); },
            Qt::DirectConnection);
    }

    ~MultimediaCamera() { switchOff(); }

    bool switchOn()
    {
        if (isOn())
            return true;
        {
            QMutexLocker lock(&deliveryMutex_);
            delivering_ = true;
        }
        camera_.start();
        if (!camera_.isActive() && camera_.error() != QCamera::NoError) {
            switchOff();
            return false;
        }
        return true;
    }

    void switchOff()
    {
        {
            // Waits for a frame being handed over right now; none follows once this is false.
            QMutexLocker lock(&deliveryMutex_);
            if (!delivering_)
                return;
            delivering_ = false;
        }
        camera_.stop();
    }

    bool isOn() const
    {
        QMutexLocker lock(&deliveryMutex_);
        return delivering_;
    }

    QImage latestFrame() const
    {
        QMutexLocker lock(&frameMutex_);
        return latest_;
    }

private:
    void onFrame(const QVideoFrame& frame)
    {
        if (!frame.isValid())
            return;
        QImage image = frame.toImage();
        if (image.isNull())
            return;
        // The notification only posts a queued call, so calling it under this lock cannot
        // block on the user-interface thread.
        QMutexLocker lock(&deliveryMutex_);
        if (!delivering_)
            return;
        {
            QMutexLocker frameLock(&frameMutex_);
            latest_ = std::move(image);
        }
        notify_(user_);
    }

    QCamera camera_;
    QVideoSink sink_;
    QMediaCaptureSession session_; // goes first, while the camera and sink it names still exist
    void (*notify_)(void*);
    void* user_;
    mutable QMutex deliveryMutex_;
    bool delivering_ = false;
    mutable QMutex frameMutex_;
    QImage latest_;
};

MultimediaCamera* cast(void* camera)
{
    return static_cast<MultimediaCamera*>(camera);
}

const EnovarexCameraApi kApi = {
    EnovarexCameraApiVersion,
    [](void (*notify)(void*), void* user) -> void* {
        const QCameraDevice device = QMediaDevices::defaultVideoInput();
        if (device.isNull())
            return nullptr;
        return new MultimediaCamera(device, notify, user);
    },
    [](void* camera) -> int { return cast(camera)->switchOn() ? 1 : 0; },
    [](void* camera) { cast(camera)->switchOff(); },
    [](void* camera) -> int { return cast(camera)->isOn() ? 1 : 0; },
    [](void* camera, QImage* out) { *out = cast(camera)->latestFrame(); },
    [](void* camera) { delete cast(camera); },
};

} // namespace

extern "C" Q_DECL_EXPORT const EnovarexCameraApi* enovarex_camera_api()
{
    return &kApi;
}
