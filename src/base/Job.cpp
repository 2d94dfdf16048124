#include "base/Job.h"

#include <QMetaObject>

Job::Job(std::function<void(JobControl&)> work, QObject* parent)
    : QObject(parent)
    , work_(std::move(work))
{
    ticker_.setInterval(50);
    connect(&ticker_, &QTimer::timeout, this, [this] { Q_EMIT progress(control_.done(), control_.total()); });
}

Job::~Job()
{
    control_.cancel();
    join();
}

void Job::start()
{
    if (running_)
        return;
    join();
    running_ = true;
    ticker_.start();
    thread_ = std::thread([this] {
        work_(control_);
        // Told on the owner's thread, where the result is read.
        QMetaObject::invokeMethod(
            this,
            [this] {
                join();
                ticker_.stop();
                running_ = false;
                Q_EMIT progress(control_.done(), control_.total());
                Q_EMIT finished();
            },
            Qt::QueuedConnection);
    });
}

void Job::cancel()
{
    control_.cancel();
}

void Job::join()
{
    if (thread_.joinable())
        thread_.join();
}
