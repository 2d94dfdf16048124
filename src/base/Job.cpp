/*
 * Runs the work on its own thread and reports on the Job's thread. A 50 ms timer emits progress
 * from the shared JobControl, and when the work returns it queues end(), which joins and emits the
 * final progress and finished(). The owner pointer, guarded by Shared's mutex, is cleared by the
 * destructor and abandon() so a gone or abandoning Job is never called.
 */
#include "base/Job.h"

#include <QMetaObject>

Job::Job(std::function<void(JobControl&)> work, QObject* parent)
    : QObject(parent)
    , work_(std::move(work))
    , shared_(std::make_shared<Shared>())
{
    shared_->owner = this;
    ticker_.setInterval(50);
    connect(&ticker_, &QTimer::timeout, this,
            [this] { Q_EMIT progress(shared_->control.done(), shared_->control.total()); });
}

Job::~Job()
{
    shared_->control.cancel();
    {
        const std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->owner = nullptr;
    }
    join();
}

void Job::start()
{
    if (running_)
        return;
    // Assigning to a still-joinable std::thread would terminate, so an earlier run's thread is
    // joined first.
    join();
    running_ = true;
    ticker_.start();
    thread_ = std::thread([shared = shared_, work = work_] {
        work(shared->control);
        // Told on the owner's thread, where the result is read, unless the owner gave up.
        const std::lock_guard<std::mutex> lock(shared->mutex);
        if (Job* owner = shared->owner)
            QMetaObject::invokeMethod(owner, [owner] { owner->end(); }, Qt::QueuedConnection);
    });
}

void Job::end()
{
    if (!running_)
        return; // the work ended as it was being abandoned: told once
    join();
    ticker_.stop();
    running_ = false;
    Q_EMIT progress(shared_->control.done(), shared_->control.total());
    Q_EMIT finished();
}

void Job::cancel()
{
    shared_->control.cancel();
}

void Job::abandon()
{
    if (!running_)
        return;
    shared_->control.cancel();
    {
        const std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->owner = nullptr;
    }
    thread_.detach();
    QMetaObject::invokeMethod(this, [this] { end(); }, Qt::QueuedConnection);
}

void Job::join()
{
    if (thread_.joinable())
        thread_.join();
}
