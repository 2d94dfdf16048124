// What the file layer does the same way on every platform, on top of its system calls.
#include "base/PlatformFile.h"

#include <utility>

NativeFile::~NativeFile()
{
    release();
}

// The moved-from object is left Closed, so its destructor's release() does not close the handle
// now owned here.
NativeFile::NativeFile(NativeFile&& other) noexcept
    : handle_(std::exchange(other.handle_, Closed))
    , path_(std::move(other.path_))
{
}

NativeFile& NativeFile::operator=(NativeFile&& other) noexcept
{
    if (this != &other) {
        // Closes any file this one held before taking over the other's handle.
        release();
        handle_ = std::exchange(other.handle_, Closed);
        path_ = std::move(other.path_);
    }
    return *this;
}

Status NativeFile::openReadWrite(const QString& path)
{
    return open(path, How::ReadWrite);
}

Status NativeFile::openReadOnly(const QString& path)
{
    return open(path, How::ReadOnly);
}

Status NativeFile::createNew(const QString& path)
{
    return open(path, How::CreateNew);
}

Status NativeFile::readAt(qint64 offset, char* buffer, qint64 size) const
{
    qint64 done = 0;
    while (done < size) {
        // Short reads are fine; the next pass asks for the rest.
        const Result<qint64> n = readSomeAt(offset + done, buffer + done, size - done);
        if (!n)
            return n.status();
        // Zero bytes before `size` is reached means the file ended early; without this the loop
        // would never end.
        if (n.value() == 0)
            return Failure { path_ + QStringLiteral(": lettura incompleta") };
        done += n.value();
    }
    return {};
}
