#pragma once

#include <QImage>
#include <QtPlugin>
#include <functional>
#include <memory>

// The camera module's interface. Qt Multimedia and the many libraries it pulls in are
// loaded with the module, at the first use of the webcam, so the program starts without
// them. Only plain C++ classes cross the module's border.

// The system's default camera.
class CameraDevice
{
public:
    virtual ~CameraDevice() = default;
    // Starts the frames; false when the camera cannot start. On while already on.
    virtual bool switchOn() = 0;
    // Returns only when no further frame can be announced.
    virtual void switchOff() = 0;
    virtual bool isOn() const = 0;
    // A copy of the latest frame; null before the first.
    virtual QImage latestFrame() const = 0;
};

class CameraModule
{
public:
    virtual ~CameraModule() = default;
    // The default camera, or null when the system has none. `frameKept` is called on a
    // capture thread for every frame kept; it must not wait for other threads.
    virtual std::unique_ptr<CameraDevice> openDefaultCamera(std::function<void()> frameKept) = 0;
};

#define EnovarexCameraModule_iid "org.enovarex.CameraModule/1.0"
Q_DECLARE_INTERFACE(CameraModule, EnovarexCameraModule_iid)
