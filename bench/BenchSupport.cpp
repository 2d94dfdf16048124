/*
 * Helpers shared by the benchmarks: timing of callables and child processes, medians of repeated
 * runs, this process's memory read from the Linux proc files, one-line goal reports, a meter of
 * event-loop stalls, a bounded event-loop wait, file hashing and a generated CSV. TimePairs builds
 * on TimeOnceMs and Median, and ReportTiming builds on Report. The shorter TimePairs overloads
 * fill the missing hooks with empty lambdas and forward to the five-argument one. Every report
 * line is flushed at once, so it lands in order with the output of child processes and other
 * writers.
 */
#include "BenchSupport.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{

// Returns the first number after `key` on its line of /proc/self/status, in kB: "VmRSS:   20480
// kB" gives 20480. It yields 0 when the file can't be opened or no line starts with the key.
double statusKb(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(qsizetype(qstrlen(key))).trimmed().split(' ').first().toDouble();
    }
    return 0;
}

} // namespace

// Takes the vector by value, so sorting leaves the caller's copy untouched. {3,1,2} sorts to 1,2,3
// and gives values[1] = 2; {4,1,3,2} gives (2+3)/2 = 2.5.
double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double TimeOnceMs(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e6;
}

PairTiming TimePairs(int pairs, const std::function<void()>& work, const std::function<void()>& baseline)
{
    return TimePairs(
        pairs, [] {}, work, baseline);
}

PairTiming TimePairs(int pairs, const std::function<void()>& prepare, const std::function<void()>& work,
                     const std::function<void()>& baseline)
{
    return TimePairs(
        pairs, prepare, work, [] {}, baseline);
}

// Each pair runs prepare, times work, runs settle, then times baseline, so only work and baseline
// are timed. Each ratio is taken within its own pair before the medians, so the median ratio need
// not equal workMs / baselineMs.
PairTiming TimePairs(int pairs, const std::function<void()>& prepare, const std::function<void()>& work,
                     const std::function<void()>& settle, const std::function<void()>& baseline)
{
    std::vector<double> w, b, r;
    for (int i = 0; i < pairs; ++i) {
        prepare();
        const double a = TimeOnceMs(work);
        settle();
        const double c = TimeOnceMs(baseline);
        w.push_back(a);
        b.push_back(c);
        r.push_back(a / c);
    }
    return { Median(w), Median(b), Median(r) };
}

double TimeCommandMs(const QString& program, const QStringList& arguments, const QString& output)
{
    QProcess process;
    // An empty output path sends the child's standard output to the null device.
    process.setStandardOutputFile(output.isEmpty() ? QProcess::nullDevice() : output);
    QElapsedTimer timer;
    timer.start();
    // The measured time includes starting the process; waitForFinished(-1) waits with no limit.
    process.start(program, arguments);
    process.waitForFinished(-1);
    return timer.nsecsElapsed() / 1e6;
}

double ResidentMb()
{
    // VmRSS is in kB: 20480 kB / 1024 = 20 MB.
    return statusKb("VmRSS:") / 1024.0;
}

double PeakResidentMb()
{
    return statusKb("VmHWM:") / 1024.0;
}

void ResetPeakResident()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5"); // resets the peak resident size to the current one
}

void Report(const QString& what, double figure, const QString& unit, double goal, bool atMost)
{
    // A figure of 1.3 against a goal of 1.5 is met with atMost and not met without it.
    const bool met = atMost ? figure <= goal : figure >= goal;
    std::printf("%-58s %9.2f %-4s goal %s %6.2f  %s\n", qPrintable(what), figure, qPrintable(unit),
                atMost ? "<=" : ">=", goal, met ? "met" : "NOT MET");
    std::fflush(stdout);
}

void ReportTiming(const QString& what, const PairTiming& timing, const QString& baseline, double goal)
{
    Report(what + QStringLiteral(" / ") + baseline, timing.ratio, QStringLiteral("x"), goal);
    // The empty first column keeps the medians aligned under the figure of the line above.
    std::printf("%-58s (medians: %.1f ms against %.1f ms)\n", "", timing.workMs, timing.baselineMs);
    std::fflush(stdout);
}

StallMeter::StallMeter()
{
    timer_.setInterval(1);
    timer_.setTimerType(Qt::PreciseTimer);
    // Ticks only arrive when the event loop turns, so the gap between two ticks is how long the
    // loop was busy. With a 1 ms precise interval, an idle loop gives gaps near 1 ms.
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        const qint64 now = clock_.nsecsElapsed();
        longest_ = std::max(longest_, now - last_);
        last_ = now;
    });
}

void StallMeter::start()
{
    clock_.start();
    // Resets both counters so a meter can be reused; clock_ restarts from zero, which matches
    // last_ = 0.
    last_ = 0;
    longest_ = 0;
    timer_.start();
}

double StallMeter::stop()
{
    timer_.stop();
    // Also counts the gap since the last tick, so a stall still running at stop is not lost.
    longest_ = std::max(longest_, clock_.nsecsElapsed() - last_);
    return double(longest_) / 1e6;
}

bool WaitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    // Each turn processes events for at most 5 ms, so the limit can be overshot by about that much
    // plus the cost of done().
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // Asks once more, so a condition met during the last turn still reports true.
    return done();
}

QByteArray FileHash(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha1);
    // Reads the whole open file into the hash; an unreadable file gives an empty array instead.
    hash.addData(&file);
    return hash.result();
}

void WriteWineList(const QString& csv, int rows)
{
    QFile file(csv);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(csv));
    file.write("Wine;Vintage;Producer;Country;Region;Appellation;Color;Size;Quantity;Location;Price;Notes\r\n");
    // Row i = 31 gives vintage 1991, producer 31, quantity 7, shelf 31 and price 41. Rows end in
    // CRLF, as the header does.
    for (int i = 0; i < rows; ++i)
        file.write(QStringLiteral("Vino %1;%2;Cantina %3;Italia;Piemonte;Barolo DOCG;Rosso;750ml;%4;Scaffale %5;"
                                  "%6;Una nota di degustazione\r\n")
                       .arg(i)
                       .arg(1990 + i % 30)
                       .arg(i % 5000)
                       .arg(i % 12)
                       .arg(i % 40)
                       .arg(10 + i % 90)
                       .toUtf8());
}
