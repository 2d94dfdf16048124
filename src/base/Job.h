#pragma once

#include <QObject>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// What a long piece of work and whoever waits for it share: how far it got, and whether it
// should stop. The work reads cancelled() between steps and leaves everything as it was when
// it stops early.
class JobControl
{
public:
    void setTotal(qint64 total) { total_.store(total, std::memory_order_relaxed); }
    void setDone(qint64 done) { done_.store(done, std::memory_order_relaxed); }
    qint64 total() const { return total_.load(std::memory_order_relaxed); }
    qint64 done() const { return done_.load(std::memory_order_relaxed); }
    void cancel() { cancelled_.store(true, std::memory_order_relaxed); }
    bool cancelled() const { return cancelled_.load(std::memory_order_relaxed); }
    // For work that polls a flag of its own.
    const std::atomic<bool>* cancelFlag() const { return &cancelled_; }

private:
    std::atomic<qint64> total_ { 0 };
    std::atomic<qint64> done_ { 0 };
    std::atomic<bool> cancelled_ { false };
};

// Runs long work off the interface thread, so the windows keep painting. Progress and the
// end are told on the thread that made the Job; the work hands its result over through what
// it captured, which the owner reads once finished() has come.
class Job : public QObject
{
    Q_OBJECT
public:
    explicit Job(std::function<void(JobControl& control)> work, QObject* parent = nullptr);
    // Asks the work to stop and waits for it: it never outlives its owner, unless abandoned.
    ~Job() override;

    void start();
    // Asks the work to stop; finished() still comes, once it has.
    void cancel();
    // Asks the work to stop and goes on without it: finished() comes at once, and the work,
    // which may be stuck in a wait it cannot leave (another copy's lock), ends on its own
    // later, unseen. Only for work that captured nothing of its owner but shared results.
    void abandon();
    bool running() const { return running_; }
    const JobControl& control() const { return shared_->control; }

Q_SIGNALS:
    // From time to time while the work runs.
    void progress(qint64 done, qint64 total);
    void finished();

private:
    // What the work's thread shares with the Job; it lives as long as either.
    struct Shared {
        JobControl control;
        std::mutex mutex;
        Job* owner = nullptr; // cleared when the Job goes or gives the work up
    };

    void join();
    void end();

    std::function<void(JobControl&)> work_;
    std::shared_ptr<Shared> shared_;
    std::thread thread_;
    QTimer ticker_;
    bool running_ = false;
};
