#pragma once

#include "ui/CameraSource.h"

#include <QColor>
#include <QImage>
#include <QMutex>
#include <QMutexLocker>
#include <atomic>
#include <chrono>
#include <thread>

// A camera that produces frames on a thread of its own, as a real one does: frame n is
// filled with a colour of its own, so a test can tell frames apart.
class FakeCamera : public CameraSource
{
public:
    explicit FakeCamera(QSize frameSize = QSize(640, 480),
                        std::chrono::microseconds period = std::chrono::milliseconds(2))
        : frameSize_(frameSize)
        , period_(period)
    {
    }
    ~FakeCamera() override { FakeCamera::switchOff(); }

    static QColor colourOf(int frame) { return QColor::fromHsv((frame * 37) % 360, 255, 200); }

    bool switchOn() override
    {
        if (thread_.joinable())
            return true;
        running_ = true;
        ++switchOns;
        thread_ = std::thread([this] { run(); });
        return true;
    }

    void switchOff() override
    {
        running_ = false;
        // Joined without the frame lock, so a frame hand-over in progress can finish.
        if (thread_.joinable())
            thread_.join();
    }

    bool isOn() const override { return running_; }

    QImage latestFrame() const override
    {
        QMutexLocker lock(&mutex_);
        return latest_;
    }

    int framesProduced() const { return produced_; }

    std::atomic_int switchOns { 0 };

private:
    void run()
    {
        while (running_) {
            QImage frame(frameSize_, QImage::Format_RGB32);
            frame.fill(colourOf(produced_));
            {
                QMutexLocker lock(&mutex_);
                latest_ = frame;
            }
            ++produced_;
            Q_EMIT frameReady();
            std::this_thread::sleep_for(period_);
        }
    }

    const QSize frameSize_;
    const std::chrono::microseconds period_;
    std::atomic_bool running_ { false };
    std::atomic_int produced_ { 0 };
    std::thread thread_;
    mutable QMutex mutex_;
    QImage latest_;
};
