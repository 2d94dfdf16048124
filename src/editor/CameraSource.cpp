#include "editor/CameraSource.h"

#include <QCamera>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMutex>
#include <QMutexLocker>
#include <QVideoFrame>
#include <QVideoSink>

namespace
{

// The default camera with its default settings. Qt Multimedia delivers frames to the
// sink on a thread of the media backend; each is converted there and kept as the latest.
class MultimediaCameraSource : public CameraSource
{
public:
    explicit MultimediaCameraSource(const QCameraDevice& device)
        : camera_(device)
    {
        session_.setCamera(&camera_);
        session_.setVideoSink(&sink_);
        connect(
            &sink_, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) { onFrame(frame); },
            Qt::DirectConnection);
    }

    ~MultimediaCameraSource() override { MultimediaCameraSource::switchOff(); }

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
        // The receivers only post a queued call, so emitting under this lock cannot block
        // on the user-interface thread.
        QMutexLocker lock(&deliveryMutex_);
        if (!delivering_)
            return;
        {
            QMutexLocker frameLock(&frameMutex_);
            latest_ = std::move(image);
        }
        Q_EMIT frameReady();
    }

    QCamera camera_;
    QVideoSink sink_;
    QMediaCaptureSession session_; // goes first, while the camera and sink it names still exist
    mutable QMutex deliveryMutex_;
    bool delivering_ = false;
    mutable QMutex frameMutex_;
    QImage latest_;
};

} // namespace

std::unique_ptr<CameraSource> CreateSystemCameraSource()
{
    const QCameraDevice device = QMediaDevices::defaultVideoInput();
    if (device.isNull())
        return nullptr;
    return std::make_unique<MultimediaCameraSource>(device);
}
