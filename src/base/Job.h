#pragma once

#include <QObject>
#include <QTimer>
#include <atomic>
#include <functional>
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
    ~Job() override; // asks the work to stop and waits for it: it never outlives its owner

    void start();
    // Asks the work to stop; finished() still comes, once it has.
    void cancel();
    bool running() const { return running_; }
    const JobControl& control() const { return control_; }

Q_SIGNALS:
    // From time to time while the work runs.
    void progress(qint64 done, qint64 total);
    void finished();

private:
    void join();

    std::function<void(JobControl&)> work_;
    JobControl control_;
    std::thread thread_;
    QTimer ticker_;
    bool running_ = false;
};
