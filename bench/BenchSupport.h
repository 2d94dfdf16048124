#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <vector>

// Benchmarks speak in ratios: a piece of work against a baseline that does the same job
// another way, timed in alternating pairs in the same run (work, baseline, work, ...),
// so that a machine whose load drifts weighs on both alike.

// The middle value (the mean of the two middle ones for an even count); 0 for none.
double Median(std::vector<double> values);
double TimeOnceMs(const std::function<void()>& work);

struct PairTiming {
    double workMs; // median
    double baselineMs; // median
    double ratio; // median of the pairs' ratios
};
PairTiming TimePairs(int pairs, const std::function<void()>& work, const std::function<void()>& baseline);
// The same with `prepare` run, untimed, before each run of the work (e.g. opening a window
// whose button the work clicks).
PairTiming TimePairs(int pairs, const std::function<void()>& prepare, const std::function<void()>& work,
                     const std::function<void()>& baseline);
// The same with `settle` run, untimed, after each run of the work: work it left running in
// the background ends before the baseline is timed, and does not slow it.
PairTiming TimePairs(int pairs, const std::function<void()>& prepare, const std::function<void()>& work,
                     const std::function<void()>& settle, const std::function<void()>& baseline);

// A program run to its end; milliseconds from start to exit. Its output goes to `output`,
// or is thrown away. (grep stops at its first match when it writes to /dev/null.)
double TimeCommandMs(const QString& program, const QStringList& arguments, const QString& output = QString());

// Memory of this process, in megabytes: resident now, and the peak since the last reset.
double ResidentMb();
double PeakResidentMb();
void ResetPeakResident();

// One line of the report: what, the figure, and the goal it is held against. `atMost`
// says whether the figure must stay at or under the goal, or reach it.
void Report(const QString& what, double figure, const QString& unit, double goal, bool atMost = true);
void ReportTiming(const QString& what, const PairTiming& timing, const QString& baseline, double goal);

// The longest time between two turns of the interface thread's event loop while it runs: how
// long the windows could neither repaint nor hear a click.
class StallMeter
{
public:
    StallMeter();
    void start();
    double stop(); // milliseconds

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
};

// Turns the event loop until `done` says so, or `ms` have passed; what `done` says last.
bool WaitFor(const std::function<bool()>& done, int ms = 600'000);

// SHA-1 of a file's bytes; empty when it cannot be read.
QByteArray FileHash(const QString& path);

// A wine list as a shop keeps it in a spreadsheet, saved as CSV with English headings: one
// row per wine, `rows` of them.
void WriteWineList(const QString& csv, int rows);
