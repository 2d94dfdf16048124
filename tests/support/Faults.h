#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <atomic>
#include <functional>
#include <thread>

// Faults provoked in the file system itself, the way users meet them: a small disk that
// fills up, a read-only medium, a protected file. The tests run as root (so do CI runs),
// where permission bits stop nothing. Every fault is undone when its object goes, even
// when the test fails half-way. A fault that cannot be set up says why: the test fails
// with that reason (REQUIRE_FAULT), it never passes silently.

// A tmpfs of a given size, mounted on a fresh temporary folder.
class SmallDisk
{
public:
    explicit SmallDisk(qint64 bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool ok() const { return why_.isEmpty(); }
    QString why() const { return why_; }
    // The mount point, with a trailing separator: use it as a program folder.
    QString path() const { return dir_.path() + QLatin1Char('/'); }

    // Fills the disk with a filler file until exactly `bytes` stay free (0, 4 KiB, 64 KiB...).
    bool leaveFree(qint64 bytes);
    // Removes the filler file.
    void unfill();
    qint64 freeBytes() const;

private:
    QTemporaryDir dir_;
    QString why_;
    bool mounted_ = false;
};

// A folder made read-only by a read-only bind mount of itself.
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(const QString& folder);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;
    bool ok() const { return why_.isEmpty(); }
    QString why() const { return why_; }

private:
    QString folder_;
    QString why_;
    bool mounted_ = false;
};

// A file (or folder) made immutable, as `chattr +i` does; not even root may change it.
class ImmutableFile
{
public:
    explicit ImmutableFile(const QString& path);
    ~ImmutableFile();
    ImmutableFile(const ImmutableFile&) = delete;
    ImmutableFile& operator=(const ImmutableFile&) = delete;
    bool ok() const { return why_.isEmpty(); }
    QString why() const { return why_; }

private:
    QString path_;
    QString why_;
    bool set_ = false;
};

// Runs `strike` on another thread once `moment` says the command got there: a fault that
// comes while a command writes, not before it starts.
class StrikeWhen
{
public:
    StrikeWhen(std::function<bool()> moment, std::function<void()> strike);
    ~StrikeWhen();
    StrikeWhen(const StrikeWhen&) = delete;
    StrikeWhen& operator=(const StrikeWhen&) = delete;
    // Waits for the strike (or gives up on it) and says whether it came.
    bool finish();

private:
    std::atomic<bool> stop_ { false };
    std::atomic<bool> struck_ { false };
    std::thread thread_;
};

// The moment most commands reach: the file at `path` has grown past `bytes`.
class StrikeWhenGrown : public StrikeWhen
{
public:
    StrikeWhenGrown(const QString& path, qint64 bytes, std::function<void()> strike);
};

// Fills the disk holding `folder` to its last byte at once, with a few large writes into a
// file of its own: quick enough to land while a command is still writing, where
// SmallDisk::leaveFree starts from an empty filler and goes page by page.
class QuickFill
{
public:
    explicit QuickFill(const QString& folder);
    // Empty when the disk is full, otherwise why it is not. Safe to call on another thread.
    QString fill();
    // Makes room again.
    void unfill();

private:
    QByteArray filler_;
};

// Another copy of the program that took the catalogue for writing and then froze (SIGSTOP),
// lock held. Woken and killed when it goes, however the test ends.
class StoppedCopy
{
public:
    StoppedCopy() = default;
    ~StoppedCopy();
    StoppedCopy(const StoppedCopy&) = delete;
    StoppedCopy& operator=(const StoppedCopy&) = delete;
    // Empty once the copy holds the lock and is stopped; otherwise why it is not.
    QString start(const QString& catalogue);

private:
    QProcess process_;
    bool stopped_ = false;
};

// Fails the test, with the reason, when a fault could not be set up.
#define REQUIRE_FAULT(fault)                                                                                           \
    do {                                                                                                               \
        if (!(fault).ok())                                                                                             \
            QFAIL(qPrintable(QStringLiteral("cannot provoke the fault: ") + (fault).why()));                           \
    } while (false)

// Stops process `pid` with SIGSTOP and returns once the system shows it stopped (a signal is
// taken when the process next runs, so a process blocked in a wait may still act on what
// woke it first); false, after 10 s, when it never stops.
bool StopProcess(qint64 pid);

// True when some open of the catalogue file, in this process or another, holds a lock on
// it: the file is still open in a command.
bool LockedElsewhere(const QString& path);

// The names of the files in `folder` whose names start with a dot and end with ".tmp":
// what a whole-file replacement leaves behind if it fails to clean up.
QStringList LeftoverTemporaryFiles(const QString& folder);
