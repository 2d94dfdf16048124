// Start-up time: process start to the password window painted, against a minimal Qt Widgets
// program showing one empty window, both started the same way in the same run.
// Usage: bench_gui_startup [runs]   (build the targets enovarex_startup_probe and startup_baseline first)
#include "BenchSupport.h"
#include "StartupProbe.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{

// Milliseconds from starting `program` to its first paint, or a negative value on failure.
double timeToFirstPaint(const QString& program)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains(QStringLiteral("DISPLAY")) && !env.contains(QStringLiteral("WAYLAND_DISPLAY")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    const long long started = StartupProbe::MonotonicNanoseconds();
    process.start(program, {});
    if (!process.waitForFinished(60000))
        return -1;
    const QByteArray out = process.readAllStandardOutput();
    const qsizetype at = out.indexOf("painted ");
    if (at < 0)
        return -1;
    const long long painted = out.mid(at + 8).trimmed().toLongLong();
    return (painted - started) / 1e6;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(3, atoi(argv[1])) : 15;
    const QString bin = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin")).absolutePath();
    const QString enovarex = bin + QStringLiteral("/enovarex_startup_probe");
    const QString baseline = bin + QStringLiteral("/startup_baseline");
    for (const QString& p : { enovarex, baseline }) {
        if (!QFileInfo(p).isExecutable()) {
            std::fprintf(stderr, "missing %s: build the targets enovarex_startup_probe and startup_baseline\n",
                         qPrintable(p));
            return 2;
        }
    }
    // One warm-up each, so both start with the libraries in the page cache.
    timeToFirstPaint(enovarex);
    timeToFirstPaint(baseline);
    std::vector<double> ours, base, ratios;
    for (int i = 0; i < runs; ++i) { // alternating pairs, so drift of the machine hits both alike
        const double a = timeToFirstPaint(enovarex);
        const double b = timeToFirstPaint(baseline);
        if (a < 0 || b < 0) {
            std::fprintf(stderr, "a program did not report its first paint\n");
            return 1;
        }
        ours.push_back(a);
        base.push_back(b);
        ratios.push_back(a / b);
    }
    std::printf("%d alternating pairs, medians\n", runs);
    ReportTiming(QStringLiteral("start-up to the password window painted"),
                 { Median(ours), Median(base), Median(ratios) }, QStringLiteral("minimal Qt Widgets window"), 1.3);
    return 0;
}
