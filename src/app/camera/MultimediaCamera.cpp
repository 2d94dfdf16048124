// The camera module: the system's default camera through Qt Multimedia.
#include "CameraModule.h"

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
class MultimediaCamera : public CameraDevice
{
public:
    MultimediaCamera(const QCameraDevice& device, std::function<void()> frameKept)
        : camera_(device)
        , frameKept_(std::move(frameKept))
    {
        session_.setCamera(&camera_);
        session_.setVideoSink(&sink_);
        QObject::connect(
            &sink_, &QVideoSink::videoFrameChanged, &sink_, [this](const QVideoFrame& frame) { onFrame(frame); },
            Qt::DirectConnection);
    }

    ~MultimediaCamera() override { MultimediaCamera::switchOff(); }

    bool switchOn() override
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

    void switchOff() override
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

    bool isOn() const override
    {
        QMutexLocker lock(&deliveryMutex_);
        return delivering_;
    }

    QImage latestFrame() const override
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
        frameKept_();
    }

    QCamera camera_;
    QVideoSink sink_;
    QMediaCaptureSession session_; // goes first, while the camera and sink it names still exist
    std::function<void()> frameKept_;
    mutable QMutex deliveryMutex_;
    bool delivering_ = false;
    mutable QMutex frameMutex_;
    QImage latest_;
};

} // namespace

class MultimediaCameraModule : public QObject, public CameraModule
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID EnovarexCameraModule_iid)
    Q_INTERFACES(CameraModule)

public:
    std::unique_ptr<CameraDevice> openDefaultCamera(std::function<void()> frameKept) override
    {
        const QCameraDevice device = QMediaDevices::defaultVideoInput();
        if (device.isNull())
            return nullptr;
        return std::make_unique<MultimediaCamera>(device, std::move(frameKept));
    }
};

#include "MultimediaCamera.moc"
