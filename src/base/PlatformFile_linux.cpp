#include "base/PlatformFile.h"

#include <QFile>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <setjmp.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>

namespace
{

Failure systemFailure(const QString& path, int error)
{
    return Failure { path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error)) };
}

QByteArray nativePath(const QString& path)
{
    return QFile::encodeName(path);
}

// The catalogue range: every byte a catalogue can have. Waiters hold nothing while they wait,
// so a copy stopped while waiting (a laptop suspended on a shared folder) blocks nobody.
constexpr off_t kCatalogueRange = off_t(1) << 62;

// Wakes a thread blocked on a lock from time to time, so it can look at the clock.
int wakeSignal()
{
    static const int signal = SIGRTMIN + 3;
    static std::once_flag installed;
    std::call_once(installed, [] {
        struct sigaction action {
        };
        action.sa_handler = [](int) {};
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0; // no SA_RESTART: the blocked fcntl must return with EINTR
        sigaction(signal, &action, nullptr);
    });
    return signal;
}

// A mapped file whose bytes cannot be read (the file was cut short by another program, the
// USB stick was pulled, the network share went away) raises SIGBUS in the reading thread.
// While visitMapped reads from a mapping, the handler jumps back into it, which reports a
// failure. Only a fault inside the mapped bytes being read jumps: a SIGBUS sent by another
// program, or met elsewhere (in an allocation the visitor makes), goes where it went before.
// The handler may only touch lock-free atomics, and the thread's slots are in the
// executable's static TLS, never allocated lazily.
thread_local std::atomic<sigjmp_buf*> mappedCopyJump __attribute__((tls_model("initial-exec"))) { nullptr };
thread_local std::atomic<const char*> mappedFrom __attribute__((tls_model("initial-exec"))) { nullptr };
thread_local std::atomic<const char*> mappedTo __attribute__((tls_model("initial-exec"))) { nullptr };
static_assert(std::atomic<sigjmp_buf*>::is_always_lock_free);
static_assert(std::atomic<const char*>::is_always_lock_free);
struct sigaction previousBusAction {
};
std::atomic<quint64> mappedReadFaults { 0 };

void onBusError(int signal, siginfo_t* info, void* context)
{
    sigjmp_buf* const jump = mappedCopyJump.load(std::memory_order_relaxed);
    if (jump && info && info->si_code > 0) {
        const char* const at = static_cast<const char*>(info->si_addr);
        if (at >= mappedFrom.load(std::memory_order_relaxed) && at < mappedTo.load(std::memory_order_relaxed)) {
            std::atomic_signal_fence(std::memory_order_acquire);
            siglongjmp(*jump, 1);
        }
    }
    if ((previousBusAction.sa_flags & SA_SIGINFO) && previousBusAction.sa_sigaction) {
        previousBusAction.sa_sigaction(signal, info, context);
        return;
    }
    if (!(previousBusAction.sa_flags & SA_SIGINFO) && previousBusAction.sa_handler != SIG_DFL
        && previousBusAction.sa_handler != SIG_IGN) {
        previousBusAction.sa_handler(signal);
        return;
    }
    ::signal(SIGBUS, SIG_DFL);
    ::raise(SIGBUS);
}

void catchBusErrors()
{
    static std::once_flag installed;
    std::call_once(installed, [] {
        struct sigaction action {
        };
        action.sa_sigaction = onBusError;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_SIGINFO;
        sigaction(SIGBUS, &action, &previousBusAction);
    });
}

// Arms the handler's jump for a reading of [from, to) on this thread, and puts back the one
// it found (a reading inside another's visitor) when disarmed. Lives in the frame of the
// sigsetjmp, which the jump comes back to.
class BusErrorJump
{
public:
    BusErrorJump() = default;
    BusErrorJump(const BusErrorJump&) = delete;
    BusErrorJump& operator=(const BusErrorJump&) = delete;
    ~BusErrorJump() { disarm(); }

    void arm(sigjmp_buf* jump, const char* from, const char* to)
    {
        previous_ = mappedCopyJump.exchange(nullptr, std::memory_order_relaxed);
        previousFrom_ = mappedFrom.load(std::memory_order_relaxed);
        previousTo_ = mappedTo.load(std::memory_order_relaxed);
        armed_ = true;
        set(jump, from, to);
    }
    void disarm()
    {
        if (!armed_)
            return;
        armed_ = false;
        set(previous_, previousFrom_, previousTo_);
    }

private:
    // The jump is let go while the range changes: the handler never pairs one with another's.
    static void set(sigjmp_buf* jump, const char* from, const char* to)
    {
        mappedCopyJump.store(nullptr, std::memory_order_relaxed);
        std::atomic_signal_fence(std::memory_order_seq_cst);
        mappedFrom.store(from, std::memory_order_relaxed);
        mappedTo.store(to, std::memory_order_relaxed);
        std::atomic_signal_fence(std::memory_order_seq_cst);
        mappedCopyJump.store(jump, std::memory_order_relaxed);
    }

    // Changed after the sigsetjmp of the frame it lives in: volatile, so the values are
    // still there after the jump.
    sigjmp_buf* volatile previous_ = nullptr;
    const char* volatile previousFrom_ = nullptr;
    const char* volatile previousTo_ = nullptr;
    volatile bool armed_ = false;
};

class LockWait
{
public:
    using Clock = std::chrono::steady_clock;

    LockWait(int fd, const QString& path, std::chrono::milliseconds timeout, std::chrono::milliseconds moment,
             const std::function<void(bool)>& longWait)
        : fd_(fd)
        , path_(path)
        , start_(Clock::now())
        , timeout_(timeout)
        , moment_(moment)
        , longWait_(longWait)
    {
    }

    ~LockWait()
    {
        if (armed_)
            timer_delete(timer_);
        if (announced_ && longWait_)
            longWait_(false);
    }

    Status acquire(short type, off_t start, off_t length)
    {
        struct flock fl {
        };
        fl.l_type = type;
        fl.l_whence = SEEK_SET;
        fl.l_start = start;
        fl.l_len = length;
        if (::fcntl(fd_, F_OFD_SETLK, &fl) == 0)
            return {};
        if (errno != EAGAIN && errno != EACCES)
            return systemFailure(path_, errno);
        if (Status armed = arm(); !armed)
            return armed;
        for (;;) {
            // Blocked here, the kernel queues this open with the other waiters.
            if (::fcntl(fd_, F_OFD_SETLKW, &fl) == 0)
                return {};
            if (errno != EINTR)
                return systemFailure(path_, errno);
            const auto waited = Clock::now() - start_;
            if (!announced_ && waited >= moment_) {
                announced_ = true;
                if (longWait_)
                    longWait_(true);
            }
            if (waited >= timeout_)
                return systemFailure(path_, EAGAIN);
        }
    }

private:
    Status arm()
    {
        if (armed_)
            return {};
        struct sigevent event {
        };
        event.sigev_notify = SIGEV_THREAD_ID;
        event.sigev_signo = wakeSignal();
        event._sigev_un._tid = static_cast<pid_t>(::syscall(SYS_gettid));
        if (timer_create(CLOCK_MONOTONIC, &event, &timer_) != 0)
            return systemFailure(path_, errno);
        armed_ = true;
        struct itimerspec period {
        };
        period.it_value.tv_nsec = 50'000'000;
        period.it_interval.tv_nsec = 50'000'000;
        if (timer_settime(timer_, 0, &period, nullptr) != 0)
            return systemFailure(path_, errno);
        return {};
    }

    int fd_;
    const QString& path_;
    Clock::time_point start_;
    std::chrono::milliseconds timeout_;
    std::chrono::milliseconds moment_;
    const std::function<void(bool)>& longWait_;
    timer_t timer_ {};
    bool armed_ = false;
    bool announced_ = false;
};

} // namespace

Status NativeFile::open(const QString& path, How how)
{
    release();
    path_ = path;
    // Non-blocking, so that a FIFO or a device at the name cannot hold the open; the type is
    // checked before anything is read.
    int flags = O_CLOEXEC | O_NONBLOCK;
    switch (how) {
    case How::ReadWrite:
        flags |= O_RDWR | O_NOFOLLOW;
        break;
    case How::ReadOnly:
        flags |= O_RDONLY;
        break;
    case How::CreateNew:
        flags |= O_RDWR | O_CREAT | O_EXCL;
        break;
    }
    int fd;
    do
        fd = ::open(nativePath(path).constData(), flags, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (errno == ELOOP && how == How::ReadWrite)
            return Failure { path + QStringLiteral(": è un collegamento simbolico, non un file") };
        return systemFailure(path, errno);
    }
    struct stat st {
    };
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        return systemFailure(path, error);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        if (S_ISDIR(st.st_mode))
            return systemFailure(path, EISDIR);
        return Failure { path + QStringLiteral(": non è un file ordinario (pipe, socket o dispositivo)") };
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    handle_ = fd;
    return {};
}

Result<bool> NativeFile::isRegularFile() const
{
    struct stat st {
    };
    if (::fstat(handle_, &st) != 0)
        return systemFailure(path_, errno);
    return S_ISREG(st.st_mode);
}

Result<qint64> NativeFile::size() const
{
    struct stat st {
    };
    if (::fstat(handle_, &st) != 0)
        return systemFailure(path_, errno);
    return qint64(st.st_size);
}

Status NativeFile::readPartsAt(qint64 offset, qint64 recordSize, qint64 count, const std::vector<Part>& parts,
                               char* records) const
{
    // Only plain copies in the visitor: nothing to unwind.
    char* to = records;
    const Result<bool> mapped = visitMapped(offset, recordSize, count, [&](const char* record) {
        for (const Part& part : parts)
            std::memcpy(to + part.offset, record + part.offset, size_t(part.size));
        to += recordSize;
        return true;
    });
    if (!mapped)
        return mapped.status();
    if (!mapped.value()) // a file system that cannot map: the plain read
        return readAt(offset, records, recordSize * count);
    return {};
}

Result<bool> NativeFile::visitMapped(qint64 offset, qint64 recordSize, qint64 count,
                                     const std::function<bool(const char*)>& visit) const
{
    const qint64 length = recordSize * count;
    if (length <= 0)
        return true;
    const Result<qint64> fileSize = size();
    if (!fileSize)
        return Failure { fileSize.error() };
    if (fileSize.value() < offset + length)
        return Failure { path_ + QStringLiteral(": lettura incompleta") };
    static const qint64 page = ::sysconf(_SC_PAGESIZE);
    const qint64 start = offset - offset % page;
    const size_t mappedLength = size_t(offset + length - start);
    void* const mapped = ::mmap(nullptr, mappedLength, PROT_READ, MAP_SHARED, handle_, off_t(start));
    if (mapped == MAP_FAILED)
        return false;
    catchBusErrors();
    // Both live in this frame, which the jump comes back to: on a failure, an exception from
    // `visit` or the end alike, the handler is let go first, then the mapping undone.
    struct Mapping {
        void* bytes;
        size_t length;
        ~Mapping() { ::munmap(bytes, length); }
    } mapping { mapped, mappedLength };
    BusErrorJump armed;
    sigjmp_buf jump;
    // Set on each return from sigsetjmp, never changed in between: safe across the jump.
    const bool faulted = sigsetjmp(jump, 1) != 0;
    if (!faulted) {
        const char* const bytes = static_cast<const char*>(mapping.bytes);
        armed.arm(&jump, bytes, bytes + mappedLength);
        const char* record = bytes + (offset - start);
        for (qint64 r = 0; r < count && visit(record); ++r)
            record += recordSize;
    }
    armed.disarm();
    if (faulted) {
        mappedReadFaults.fetch_add(1, std::memory_order_relaxed);
        return systemFailure(path_, EIO);
    }
    return true;
}

quint64 NativeFile::MappedReadFaults()
{
    return mappedReadFaults.load(std::memory_order_relaxed);
}

Result<qint64> NativeFile::readSomeAt(qint64 offset, char* buffer, qint64 size) const
{
    for (;;) {
        const ssize_t n = ::pread(handle_, buffer, static_cast<size_t>(size), offset);
        if (n >= 0)
            return qint64(n);
        if (errno != EINTR)
            return systemFailure(path_, errno);
    }
}

Status NativeFile::writeAt(qint64 offset, const char* data, qint64 size)
{
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::pwrite(handle_, data + done, static_cast<size_t>(size - done), offset + done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return systemFailure(path_, errno);
        }
        done += n;
    }
    return {};
}

Status NativeFile::truncate(qint64 size)
{
    while (::ftruncate(handle_, size) != 0) {
        if (errno != EINTR)
            return systemFailure(path_, errno);
    }
    return {};
}

Status NativeFile::sync()
{
    if (::fdatasync(handle_) != 0)
        return systemFailure(path_, errno);
    return {};
}

void NativeFile::startWriteback(qint64 offset, qint64 size)
{
    ::sync_file_range(handle_, off_t(offset), off_t(size), SYNC_FILE_RANGE_WRITE);
}

Status NativeFile::close()
{
    if (handle_ == Closed)
        return {};
    const int fd = handle_;
    handle_ = Closed;
    // The descriptor is gone whatever close says; an error here is a lost write.
    if (::close(fd) != 0 && errno != EINTR)
        return systemFailure(path_, errno);
    return {};
}

void NativeFile::release() noexcept
{
    if (handle_ != Closed)
        ::close(std::exchange(handle_, Closed));
}

Status NativeFile::lock(Lock kind, std::chrono::milliseconds timeout, std::chrono::milliseconds moment,
                        const std::function<void(bool)>& longWait)
{
    LockWait wait(handle_, path_, timeout, moment, longWait);
    return wait.acquire(kind == Lock::Exclusive ? F_WRLCK : F_RDLCK, 0, kCatalogueRange);
}

Result<bool> NativeFile::tryLock()
{
    struct flock fl {
    };
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = kCatalogueRange;
    if (::fcntl(handle_, F_OFD_SETLK, &fl) == 0)
        return true;
    if (errno == EAGAIN || errno == EACCES)
        return false;
    return systemFailure(path_, errno);
}

void NativeFile::copyPermissionsFrom(const QString& model)
{
    struct stat st {
    };
    if (::lstat(nativePath(model).constData(), &st) == 0)
        ::fchmod(handle_, st.st_mode & 07777);
}

Status NativeFile::Rename(const QString& from, const QString& to)
{
    if (::rename(nativePath(from).constData(), nativePath(to).constData()) != 0)
        return systemFailure(to, errno);
    return {};
}

Status NativeFile::Remove(const QString& path)
{
    if (::unlink(nativePath(path).constData()) != 0)
        return systemFailure(path, errno);
    return {};
}

void NativeFile::SyncFolder(const QString& folder)
{
    const int fd = ::open(nativePath(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}
