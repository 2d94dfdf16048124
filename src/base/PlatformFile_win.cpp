// The Windows twin of PlatformFile_linux.cpp: the same operations on Win32 handles.
#include "base/PlatformFile.h"

#include <QDir>
#include <windows.h>

namespace
{

// Builds a Failure whose text is the path, a colon and the system's message for the error code.
// When FormatMessageW allocates no text, the decimal error code is used as the description;
// LocalFree gives back the buffer the system allocated.
Failure systemFailure(const QString& path, DWORD error)
{
    wchar_t* text = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // trimmed() drops the trailing line break that system messages carry, so the description sits
    // on one line after the path.
    const QString description = text ? QString::fromWCharArray(text).trimmed() : QString::number(error);
    LocalFree(text);
    return Failure { path + QStringLiteral(": ") + description };
}

// Turns Qt's forward slashes into backslashes and yields the wide string that the W functions
// take.
std::wstring nativePath(const QString& path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

// See PlatformFile_linux.cpp: every byte a catalogue can have.
constexpr ULONGLONG kCatalogueRange = ULONGLONG(1) << 62;

// Splits a 64-bit offset into the two 32-bit halves that OVERLAPPED carries. For example, offset
// 0x100000010 gives Offset 0x10 and OffsetHigh 1. Only lock requests pass an event, because only
// they wait on one.
OVERLAPPED at(ULONGLONG offset, HANDLE event = nullptr)
{
    OVERLAPPED ov {};
    ov.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
    ov.OffsetHigh = static_cast<DWORD>(offset >> 32);
    ov.hEvent = event;
    return ov;
}

// Files are opened for overlapped I/O so a lock can be waited for with a time limit; every
// read and write still completes before it returns.
bool finish(HANDLE handle, OVERLAPPED& ov, BOOL started, DWORD* done)
{
    // A call that returned FALSE with ERROR_IO_PENDING is still running. GetOverlappedResult with
    // TRUE blocks until it ends and stores the byte count in done. Any other FALSE is a real
    // failure, left in GetLastError for the caller. When started is TRUE, the call already
    // finished and GetOverlappedResult only reports its outcome.
    if (!started && GetLastError() != ERROR_IO_PENDING)
        return false;
    return GetOverlappedResult(handle, &ov, done, TRUE) != 0;
}

} // namespace

// Closes any earlier handle first, so reopening leaks nothing. After CreateFileW succeeds, each
// check that refuses the file calls release() before returning, so a failed open leaves the object
// closed. The sharing mode lets other processes read, write and delete, so exclusion between
// copies rests on the byte-range locks taken by lock() and tryLock().
Status NativeFile::open(const QString& path, How how)
{
    release();
    path_ = path;
    const DWORD access = how == How::ReadOnly ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
    const DWORD disposition = how == How::CreateNew ? CREATE_NEW : OPEN_EXISTING;
    // A link is opened as itself, so that it can be refused where it must not be followed.
    const DWORD linkFlag = how == How::ReadWrite ? FILE_FLAG_OPEN_REPARSE_POINT : 0;
    HANDLE h = CreateFileW(nativePath(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, disposition, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED | linkFlag, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return systemFailure(path, GetLastError());
    handle_ = h;
    BY_HANDLE_FILE_INFORMATION info {};
    if (!GetFileInformationByHandle(h, &info)) {
        // The error is taken before release(), because CloseHandle may replace the thread's last
        // error.
        const DWORD error = GetLastError();
        release();
        return systemFailure(path, error);
    }
    // Only ReadWrite opens a link as itself; in that mode this attribute check is what refuses it.
    if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        release();
        return Failure { path + QStringLiteral(": è un collegamento simbolico, non un file") };
    }
    if (GetFileType(h) != FILE_TYPE_DISK || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        release();
        return Failure { path + QStringLiteral(": non è un file ordinario (pipe, socket o dispositivo)") };
    }
    return {};
}

Result<bool> NativeFile::isRegularFile() const
{
    const DWORD type = GetFileType(handle_);
    // FILE_TYPE_UNKNOWN is also a valid answer, so only a non-zero last error marks the call as
    // failed.
    if (type == FILE_TYPE_UNKNOWN && GetLastError() != NO_ERROR)
        return systemFailure(path_, GetLastError());
    BY_HANDLE_FILE_INFORMATION info {};
    if (!GetFileInformationByHandle(handle_, &info))
        return systemFailure(path_, GetLastError());
    return type == FILE_TYPE_DISK && !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

Result<qint64> NativeFile::size() const
{
    LARGE_INTEGER size {};
    if (!GetFileSizeEx(handle_, &size))
        return systemFailure(path_, GetLastError());
    return qint64(size.QuadPart);
}

Result<qint64> NativeFile::readSomeAt(qint64 offset, char* buffer, qint64 size) const
{
    OVERLAPPED ov = at(static_cast<ULONGLONG>(offset));
    DWORD done = 0;
    // One call moves at most 1 GiB so the length fits a DWORD. A result shorter than size is
    // therefore normal.
    const DWORD chunk = static_cast<DWORD>(std::min<qint64>(size, 1 << 30));
    if (!finish(handle_, ov, ReadFile(handle_, buffer, chunk, &done, &ov), &done)) {
        const DWORD error = GetLastError();
        // On an overlapped handle, a read at or past the end reports ERROR_HANDLE_EOF. It becomes
        // a zero-byte result, which means end of file.
        if (error == ERROR_HANDLE_EOF)
            return qint64(0);
        return systemFailure(path_, error);
    }
    return qint64(done);
}

Status NativeFile::readPartsAt(qint64 offset, qint64 recordSize, qint64 count, const std::vector<Part>&,
                               char* records) const
{
    // Whole records: a mapped view would fail with an exception where a read fails plainly.
    return readAt(offset, records, recordSize * count);
}

Result<bool> NativeFile::visitMapped(qint64, qint64, qint64, const std::function<bool(const char*)>&) const
{
    // A mapped view would fail with an exception where a read fails plainly: read instead.
    return false;
}

quint64 NativeFile::MappedReadFaults()
{
    return 0;
}

Status NativeFile::writeAt(qint64 offset, const char* data, qint64 size)
{
    qint64 done = 0;
    // An overlapped handle has no file pointer to advance, so each chunk carries its own offset,
    // offset + done. For example, 2.5 GiB goes out as 1, 1 and 0.5 GiB. The loop ends only when
    // every byte is written or a call fails.
    while (done < size) {
        OVERLAPPED ov = at(static_cast<ULONGLONG>(offset + done));
        DWORD n = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<qint64>(size - done, 1 << 30));
        if (!finish(handle_, ov, WriteFile(handle_, data + done, chunk, &n, &ov), &n))
            return systemFailure(path_, GetLastError());
        done += n;
    }
    return {};
}

Status NativeFile::truncate(qint64 size)
{
    FILE_END_OF_FILE_INFO end {};
    end.EndOfFile.QuadPart = size;
    // Moves the end of file to size: a smaller size cuts the file, a larger one extends it.
    if (!SetFileInformationByHandle(handle_, FileEndOfFileInfo, &end, sizeof end))
        return systemFailure(path_, GetLastError());
    return {};
}

Status NativeFile::sync()
{
    if (!FlushFileBuffers(handle_))
        return systemFailure(path_, GetLastError());
    return {};
}

void NativeFile::startWriteback(qint64, qint64)
{
    // Windows starts writing cached data on its own; FlushFileBuffers waits for the rest.
}

Status NativeFile::close()
{
    // The member is cleared before CloseHandle, so even a failed close leaves the object closed
    // and release() never closes the same handle twice.
    if (handle_ == Closed)
        return {};
    HANDLE h = handle_;
    handle_ = Closed;
    if (!CloseHandle(h))
        return systemFailure(path_, GetLastError());
    return {};
}

// Waits in 50 ms slices so that the elapsed time can be checked between them. longWait(true) is
// called once the wait passes moment, and longWait(false) is called after the outcome, only if the
// first call was made. The manual-reset event is closed on every path after it is created.
Status NativeFile::lock(Lock kind, std::chrono::milliseconds timeout, std::chrono::milliseconds moment,
                        const std::function<void(bool)>& longWait)
{
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    bool announced = false;
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!event)
        return systemFailure(path_, GetLastError());
    const DWORD flags = kind == Lock::Exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0;
    // LockFileEx queues this request with the other waiters; it is cancelled at the limit.
    const auto acquire = [&](ULONGLONG offset, ULONGLONG length) -> Status {
        // The event is reset before each request so that a signal left over cannot end the wait at
        // once.
        OVERLAPPED ov = at(offset, event);
        ResetEvent(event);
        if (!LockFileEx(handle_, flags, 0, static_cast<DWORD>(length & 0xFFFFFFFFu), static_cast<DWORD>(length >> 32),
                        &ov)) {
            if (GetLastError() != ERROR_IO_PENDING)
                return systemFailure(path_, GetLastError());
            for (;;) {
                if (WaitForSingleObject(event, 50) == WAIT_OBJECT_0)
                    break;
                const auto waited = Clock::now() - start;
                if (!announced && waited >= moment) {
                    announced = true;
                    if (longWait)
                        longWait(true);
                }
                if (waited >= timeout) {
                    // The blocking GetOverlappedResult after the cancel makes sure the request has
                    // ended, either cancelled or granted, before ov and the event go out of scope.
                    CancelIoEx(handle_, &ov);
                    DWORD ignored = 0;
                    if (GetOverlappedResult(handle_, &ov, &ignored, TRUE))
                        break; // granted just before the cancel
                    // Reported as a lock violation on the path, whatever error the cancelled
                    // request itself carries.
                    return systemFailure(path_, ERROR_LOCK_VIOLATION);
                }
            }
            DWORD ignored = 0;
            // The event is already signalled, so there is no need to block; this only collects
            // whether the lock was granted.
            if (!GetOverlappedResult(handle_, &ov, &ignored, FALSE))
                return systemFailure(path_, GetLastError());
        }
        return {};
    };
    // Waiters hold nothing while they wait: a copy suspended meanwhile blocks nobody.
    const Status locked = acquire(0, kCatalogueRange);
    CloseHandle(event);
    if (announced && longWait)
        longWait(false);
    return locked;
}

void NativeFile::release() noexcept
{
    if (handle_ != Closed) {
        CloseHandle(handle_);
        handle_ = Closed;
    }
}

Result<bool> NativeFile::tryLock()
{
    OVERLAPPED ov = at(0);
    // Requests the same range as lock(), with the same exclusive flag that lock() uses for
    // Lock::Exclusive, so the two exclude each other. True means granted, false means held
    // elsewhere, and any other error is a Failure.
    if (LockFileEx(handle_, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0,
                   static_cast<DWORD>(kCatalogueRange & 0xFFFFFFFFu), static_cast<DWORD>(kCatalogueRange >> 32), &ov))
        return true;
    if (GetLastError() == ERROR_LOCK_VIOLATION || GetLastError() == ERROR_IO_PENDING)
        return false;
    return systemFailure(path_, GetLastError());
}

void NativeFile::copyPermissionsFrom(const QString&)
{
    // Windows files carry their folder's permissions; nothing to copy.
}

Status NativeFile::Rename(const QString& from, const QString& to)
{
    // Replaces an existing target. A failure is reported against the destination path, not the
    // source.
    if (!MoveFileExW(nativePath(from).c_str(), nativePath(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return systemFailure(to, GetLastError());
    return {};
}

Status NativeFile::Remove(const QString& path)
{
    // A failure carries the path and the system's reason.
    if (!DeleteFileW(nativePath(path).c_str()))
        return systemFailure(path, GetLastError());
    return {};
}

void NativeFile::SyncFolder(const QString&)
{
    // MOVEFILE_WRITE_THROUGH already waits for the rename to reach the disk.
}
