#pragma once

#include <QImage>
#include <QObject>

// A camera as the webcam window uses it: switch on, switch off, a notification for
// every frame (emitted on the source's own capture thread) and a copy of the latest frame.
// The notification must never wait for the user-interface thread: a receiver on that
// thread is reached through a queued call and reads latestFrame() when it runs.
class CameraSource : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~CameraSource() override = default;

    // Starts the frames; false when the camera cannot be started. On while on already.
    virtual bool switchOn() = 0;
    // Returns only when no further frameReady() can be emitted.
    virtual void switchOff() = 0;
    virtual bool isOn() const = 0;
    // A copy of the latest frame; null before the first one.
    virtual QImage latestFrame() const = 0;

Q_SIGNALS:
    void frameReady();
};
