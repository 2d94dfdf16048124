/*
 * Sets up file-system and process faults for tests that run as root: a tmpfs of fixed size on a
 * temporary folder, a read-only bind mount, the immutable attribute, a helper process frozen while
 * holding the catalogue, and a thread that strikes when a condition turns true. Each fault object
 * keeps the first set-up failure in why_. Its destructor undoes only what the flags mounted_, set_
 * or stopped_ show was actually done. A half-built fault is therefore undone as far as it got.
 */
#include "Faults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace
{

QString systemError()
{
    // Reads errno as it stands now, so it must be called straight after the failing system call.
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Starts with a dot but does not end in ".tmp", so LeftoverTemporaryFiles never lists the filler.
const QString kFiller = QStringLiteral(".riempimento");

} // namespace

SmallDisk::SmallDisk(qint64 bytes)
{
    // Without a folder nothing is mounted, and the destructor does nothing because mounted_ stays
    // false.
    if (!dir_.isValid()) {
        why_ = QStringLiteral("no temporary folder");
        return;
    }
    // The size is given in bytes, e.g. 65536 gives "size=65536".
    const QByteArray options = "size=" + QByteArray::number(bytes);
    if (::mount("tmpfs", QFile::encodeName(dir_.path()).constData(), "tmpfs", 0, options.constData()) != 0) {
        why_ = QStringLiteral("mount -t tmpfs on %1: %2 (the tests must run as root)").arg(dir_.path(), systemError());
        return;
    }
    mounted_ = true;
}

SmallDisk::~SmallDisk()
{
    // A plain unmount fails while a file on the disk is still open, so it falls back to a lazy
    // detach. dir_ is destroyed after this body, so the folder is removed only once it is
    // unmounted.
    if (mounted_ && ::umount2(QFile::encodeName(dir_.path()).constData(), 0) != 0)
        ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
}

qint64 SmallDisk::freeBytes() const
{
    struct statvfs st {
    };
    if (::statvfs(QFile::encodeName(dir_.path()).constData(), &st) != 0)
        return -1;
    // Blocks free to unprivileged users times the fragment size, e.g. 16 × 4096 = 65536.
    return qint64(st.f_bavail) * qint64(st.f_frsize);
}

bool SmallDisk::leaveFree(qint64 bytes)
{
    // Starting from no filler makes each call set the free space afresh instead of adding to an
    // earlier fill.
    unfill();
    const int fd = ::open(QFile::encodeName(path() + kFiller).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) {
        why_ = QStringLiteral("filler: ") + systemError();
        return false;
    }
    // Page by page, so the disk ends up exactly where it should, whatever its accounting.
    const QByteArray page(4096, 'x');
    // Free space is measured again on every pass. With 12288 free and 4096 wanted, it writes 4096,
    // then 4096 more, and stops at 4096 free.
    while (freeBytes() > bytes) {
        const qint64 step = std::min<qint64>(page.size(), freeBytes() - bytes);
        if (::write(fd, page.constData(), static_cast<size_t>(step)) != step)
            break;
    }
    ::fsync(fd);
    ::close(fd);
    // Catches a loop that ended early on a short write, and reports the measured figure.
    if (freeBytes() != bytes) {
        why_ = QStringLiteral("could not leave %1 bytes free (%2 are)").arg(bytes).arg(freeBytes());
        return false;
    }
    return true;
}

void SmallDisk::unfill()
{
    QFile::remove(path() + kFiller);
}

ReadOnlyFolder::ReadOnlyFolder(const QString& folder)
    : folder_(QDir(folder).absolutePath())
{
    const QByteArray native = QFile::encodeName(folder_);
    // A bind mount ignores MS_RDONLY when it is created, so read-only needs the second, remount
    // call.
    if (::mount(native.constData(), native.constData(), nullptr, MS_BIND, nullptr) != 0) {
        why_ = QStringLiteral("bind mount of %1: %2 (the tests must run as root)").arg(folder_, systemError());
        return;
    }
    // Set before the remount, so the bind mount is removed even when the remount fails.
    mounted_ = true;
    if (::mount(nullptr, native.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0)
        why_ = QStringLiteral("read-only remount of %1: %2").arg(folder_, systemError());
}

ReadOnlyFolder::~ReadOnlyFolder()
{
    if (mounted_ && ::umount2(QFile::encodeName(folder_).constData(), 0) != 0)
        ::umount2(QFile::encodeName(folder_).constData(), MNT_DETACH);
}

ImmutableFile::ImmutableFile(const QString& path)
    : path_(path)
{
    // O_RDONLY also opens a folder, which is all the flag ioctls need.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) {
        why_ = QStringLiteral("open %1: %2").arg(path, systemError());
        return;
    }
    int flags = 0;
    // Read, add the bit, then write back, so the inode's other attribute flags are kept.
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
        flags |= FS_IMMUTABLE_FL;
        if (::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0)
            set_ = true;
    }
    if (!set_)
        why_ = QStringLiteral("chattr +i %1: %2").arg(path, systemError());
    ::close(fd);
}

ImmutableFile::~ImmutableFile()
{
    if (!set_)
        return;
    const int fd = ::open(QFile::encodeName(path_).constData(), O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        return;
    int flags = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
        flags &= ~FS_IMMUTABLE_FL;
        ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
    }
    ::close(fd);
}

bool StopProcess(qint64 pid)
{
    // kill() with 0 or a negative pid signals whole process groups, so those values are refused.
    if (pid <= 0 || ::kill(pid_t(pid), SIGSTOP) != 0)
        return false;
    // The state is the field after the command's name in parentheses: "T" once stopped.
    const QString stat = QStringLiteral("/proc/%1/stat").arg(pid);
    // Polls every 5 ms for up to 10 s.
    for (int waited = 0; waited < 10'000; waited += 5) {
        QFile file(stat);
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray line = file.readAll();
            // Uses the last ')' because the command name may itself contain parentheses or spaces.
            // For "12 (a) b) T 1" the 'T' is two characters after it.
            const qsizetype close = line.lastIndexOf(')');
            if (close >= 0 && close + 2 < line.size() && line[close + 2] == 'T')
                return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

bool LockedElsewhere(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Zeroed l_start and l_len cover the whole file.
    struct flock fl {
    };
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    // Open-file-description locks conflict between separate opens even within one process, so a
    // lock held by this test process is reported too.
    const bool locked = ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
    ::close(fd);
    return locked;
}

QStringList LeftoverTemporaryFiles(const QString& folder)
{
    // QDir::Hidden is needed because the names start with a dot.
    return QDir(folder).entryList({ QStringLiteral(".*.tmp") }, QDir::Files | QDir::Hidden | QDir::System);
}

StrikeWhen::StrikeWhen(std::function<bool()> moment, std::function<void()> strike)
    : thread_([this, moment = std::move(moment), strike = std::move(strike)] {
        // moment() runs on the worker thread every 200 µs, so it must be callable from there.
        while (!stop_ && !moment())
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        if (!stop_) {
            // struck_ is set only after strike() returns, so finish() reports a completed strike.
            strike();
            struck_ = true;
        }
    })
{
}

StrikeWhen::~StrikeWhen()
{
    finish();
}

bool StrikeWhen::finish()
{
    // Stops a thread that is still waiting. A strike already under way is joined, not cut short.
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    return struck_;
}

StrikeWhenGrown::StrikeWhenGrown(const QString& path, qint64 bytes, std::function<void()> strike)
    : StrikeWhen([path, bytes] { return QFileInfo(path).size() >= bytes; }, std::move(strike))
{
}

QuickFill::QuickFill(const QString& folder)
    : filler_(QFile::encodeName(folder + QStringLiteral(".riempimento-rapido")))
{
}

QString QuickFill::fill()
{
    const int fd = ::open(filler_.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return QStringLiteral("filler: ") + QString::fromLocal8Bit(std::strerror(errno));
    const std::vector<char> block(1 << 20, 'x');
    QString why;
    for (;;) {
        if (::write(fd, block.data(), block.size()) >= 0)
            continue; // a short write is followed by the one that fails
        if (errno == EINTR)
            continue;
        // ENOSPC is the expected end and leaves why empty. Any other error is reported.
        if (errno != ENOSPC)
            why = QStringLiteral("filler: ") + QString::fromLocal8Bit(std::strerror(errno));
        break;
    }
    ::close(fd);
    struct statvfs st {
    };
    // A failed statvfs counts as not full, just as blocks still available do.
    if (why.isEmpty() && (::statvfs(filler_.constData(), &st) != 0 || st.f_bavail != 0))
        why = QStringLiteral("the disk still has room after the filler");
    return why;
}

void QuickFill::unfill()
{
    ::unlink(filler_.constData());
}

QString StoppedCopy::start(const QString& catalogue)
{
    process_.start(QCoreApplication::applicationDirPath() + QStringLiteral("/helper_hold"),
                   { catalogue, QStringLiteral("write") });
    if (!process_.waitForStarted(10'000))
        return QStringLiteral("helper_hold: ") + process_.errorString();
    // Each wait for output may take up to 10 s.
    while (!process_.readAllStandardOutput().contains("held")) {
        if (!process_.waitForReadyRead(10'000))
            return QStringLiteral("helper_hold never held the catalogue: ")
                + QString::fromLocal8Bit(process_.readAllStandardError());
    }
    // The stop comes only after "held", so the lock is held for as long as the copy is frozen.
    if (!StopProcess(process_.processId()))
        return QStringLiteral("SIGSTOP: the copy did not stop");
    stopped_ = true;
    return {};
}

StoppedCopy::~StoppedCopy()
{
    if (process_.state() == QProcess::NotRunning)
        return;
    if (stopped_)
        ::kill(pid_t(process_.processId()), SIGCONT);
    process_.kill();
    // Waits so the killed child is collected before process_ is destroyed.
    process_.waitForFinished(10'000);
}
