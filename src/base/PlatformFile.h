#pragma once

#include "base/Result.h"

#include <QString>
#include <chrono>
#include <functional>
#include <vector>

// The operating system's file calls, in one place. PlatformFile_linux.cpp holds them for
// Linux (it needs open file description locks and timers that signal one thread),
// PlatformFile_win.cpp the same for Windows; the build picks one. Every failure carries the
// system's description, prefixed with the path.
class NativeFile
{
public:
    enum class Lock { Shared, Exclusive };

    NativeFile() = default;
    ~NativeFile(); // closes quietly: the failure that got us here is the one that counts
    NativeFile(NativeFile&& other) noexcept;
    NativeFile& operator=(NativeFile&& other) noexcept;
    NativeFile(const NativeFile&) = delete;
    NativeFile& operator=(const NativeFile&) = delete;

    // Every open refuses, without blocking, anything at the name that is not a plain file:
    // a folder, a FIFO, a device.
    // Opens an existing file for reading and writing, shared with other openers. A symbolic
    // link at the name is refused: what is written there stays in the folder it is in.
    Status openReadWrite(const QString& path);
    Status openReadOnly(const QString& path);
    // Creates `path` for reading and writing; fails when anything exists there, a link
    // included, so it never replaces a file.
    Status createNew(const QString& path);
    // True when the open file is a plain file (not a folder, device or pipe).
    Result<bool> isRegularFile() const;

    bool isOpen() const { return handle_ != Closed; }
    const QString& path() const { return path_; }

    Result<qint64> size() const;
    // Reads exactly `size` bytes at `offset`; a file that ends first is a failure.
    Status readAt(qint64 offset, char* buffer, qint64 size) const;
    // Reads `count` records of `recordSize` bytes at `offset` into `records`, where only the
    // byte ranges `parts` of each record are wanted: other bytes may be filled too, or left
    // as they were. Where the system can map files, the other bytes are never read at all,
    // which makes visiting a few fields of every record several times cheaper. A file that
    // ends first, or a medium that fails while the bytes are read, is a failure.
    struct Part {
        int offset;
        int size;
    };
    Status readPartsAt(qint64 offset, qint64 recordSize, qint64 count, const std::vector<Part>& parts,
                       char* records) const;
    // Maps `count` records of `recordSize` bytes at `offset` and hands each to `visit` where it
    // lies, without a copy, until `visit` gives false: the cheapest way through whole records.
    // A bus error while `visit` reads (the file shrank under the mapping, the medium went
    // away) jumps back out of it and is a failure, so `visit` must hold nothing that needs
    // unwinding while it reads a record, nor leave anything half done that is kept after a
    // failure. Gives false, having visited nothing, where the file cannot be mapped: the
    // caller reads it instead.
    Result<bool> visitMapped(qint64 offset, qint64 recordSize, qint64 count,
                             const std::function<bool(const char* record)>& visit) const;
    // How many mapped reads of this process a bus error cut short (the file shrank under the
    // mapping, the medium went away), each reported as a failure; 0 where reads are not mapped.
    static quint64 MappedReadFaults();
    // Reads up to `size` bytes at `offset`; 0 at the end of the file.
    Result<qint64> readSomeAt(qint64 offset, char* buffer, qint64 size) const;
    // Writes every byte at `offset`.
    Status writeAt(qint64 offset, const char* data, qint64 size);
    Status truncate(qint64 size);
    // Returns once the file's data is on the disk.
    Status sync();
    // Asks the system to start writing the bytes at [offset, offset + size) to the disk now,
    // without waiting, so that a sync after a long series of writes has less left to do.
    // A hint only: where the system has no such call it does nothing.
    void startWriteback(qint64 offset, qint64 size);
    Status close();
    // Closes without a word, for the paths where another failure is already being reported
    // or nobody is left to tell (destructors).
    void release() noexcept;

    // Locks the catalogue range of the file, for this open only (another open of the same
    // file, in this process or another, is kept out). A lock held elsewhere is waited for
    // up to `timeout`, holding nothing meanwhile; `longWait(true)` is called once the
    // wait has lasted `moment`, and `longWait(false)` when it ends. Closing releases it.
    Status lock(Lock kind, std::chrono::milliseconds timeout, std::chrono::milliseconds moment,
                const std::function<void(bool waiting)>& longWait);
    // Takes the exclusive lock only if nobody holds any: false when another open holds one.
    Result<bool> tryLock();

    // Gives this (new) file the permissions of the existing file at `model`, if there is one.
    void copyPermissionsFrom(const QString& model);

    // Renames `from` to `to`, replacing `to` in one step.
    static Status Rename(const QString& from, const QString& to);
    static Status Remove(const QString& path);
    // Makes a rename in `folder` last through a power cut, where the system can.
    static void SyncFolder(const QString& folder);

private:
#ifdef Q_OS_WIN
    using Handle = void*;
    static inline const Handle Closed = reinterpret_cast<Handle>(-1);
#else
    using Handle = int;
    static constexpr Handle Closed = -1;
#endif
    enum class How { ReadWrite, ReadOnly, CreateNew };
    Status open(const QString& path, How how);

    Handle handle_ = Closed;
    QString path_;
};
