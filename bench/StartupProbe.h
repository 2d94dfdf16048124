#pragma once

// Start-up timing for the benchmark, built into the probe programs only (never into the
// program users run): prints the monotonic clock (nanoseconds) once a window has been
// painted the first time, and quits.

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <time.h>

namespace StartupProbe
{

inline long long MonotonicNanoseconds()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

class PaintWatcher : public QObject
{
public:
    explicit PaintWatcher(QWidget* window)
        : QObject(window)
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            // Runs once the paint event (and the flush that follows it) is through.
            QTimer::singleShot(0, [] {
                std::printf("painted %lld\n", MonotonicNanoseconds());
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
        return false;
    }

private:
    bool seen_ = false;
};

inline void Watch(QWidget* window)
{
    new PaintWatcher(window);
}

} // namespace StartupProbe
