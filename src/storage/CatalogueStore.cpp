#include "storage/CatalogueStore.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

[[noreturn]] void fail(const QString& what, int error)
{
    throw StoreError(what + QStringLiteral(": ") + systemError(error));
}

// Cards read per block by ScanCards: about 3 MB.
constexpr qint64 kScanBlockCards = 1024;
// How long a command waits for another copy of the program to release the file.
constexpr int kLockAttempts = 200;
constexpr int kLockPauseMs = 25;

} // namespace

StoreError::StoreError(const QString& description)
    : std::runtime_error(description.toStdString())
{
}

std::function<bool(const QString&)> CatalogueStore::openFailureForTesting;

CatalogueStore::~CatalogueStore()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void CatalogueStore::OpenCatalogue(const QString& path, Access access)
{
    if (fd_ >= 0)
        CloseCatalogue();
    path_ = path;
    const QByteArray native = QFile::encodeName(path);
    if (openFailureForTesting && openFailureForTesting(path))
        fail(path, EACCES);
    int fd = ::open(native.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        const int openError = errno;
        // Only a missing file is created, and creating never replaces one.
        if (openError != ENOENT)
            fail(path, openError);
        fd = ::open(native.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST) // made by another copy a moment ago
            fd = ::open(native.constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            fail(path, errno);
    }
    struct stat st {
    };
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        fail(path, error);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        fail(path, EISDIR);
    }
    fd_ = fd;
    try {
        lock(access);
    } catch (...) {
        ::close(fd_);
        fd_ = -1;
        throw;
    }
}

void CatalogueStore::lock(Access access)
{
    struct flock fl {
    };
    fl.l_type = access == Access::Write ? F_WRLCK : F_RDLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0; // the whole file, however it grows
    // Open file description locks: held by this open only, released by its close.
    for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
        if (::fcntl(fd_, F_OFD_SETLK, &fl) == 0)
            return;
        if (errno != EAGAIN && errno != EACCES && errno != EINTR)
            fail(path_, errno);
        QThread::msleep(kLockPauseMs);
    }
    fail(path_, EAGAIN);
}

qint64 CatalogueStore::fileSize() const
{
    if (fd_ < 0)
        fail(path_, EBADF);
    struct stat st {
    };
    if (::fstat(fd_, &st) != 0)
        fail(path_, errno);
    return st.st_size;
}

int CatalogueStore::CardCount() const
{
    return static_cast<int>(fileSize() / RecordSize);
}

void CatalogueStore::readAt(qint64 offset, char* buffer, qint64 size) const
{
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd_, buffer + done, static_cast<size_t>(size - done), offset + done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(path_, errno);
        }
        if (n == 0)
            throw StoreError(path_ + QStringLiteral(": lettura incompleta"));
        done += n;
    }
}

void CatalogueStore::writeAt(qint64 offset, const QByteArray& bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n
            = ::pwrite(fd_, bytes.constData() + done, static_cast<size_t>(bytes.size() - done), offset + done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(path_, errno);
        }
        done += n;
    }
    if (::fdatasync(fd_) != 0)
        fail(path_, errno);
}

WineRecord CatalogueStore::ReadCard(int position) const
{
    if (fd_ < 0)
        fail(path_, EBADF);
    if (position < 1 || position > CardCount())
        throw StoreError(path_ + QStringLiteral(": scheda %1 inesistente").arg(position));
    WineRecord record;
    readAt(qint64(RecordSize) * (position - 1), record.data(), RecordSize);
    return record;
}

void CatalogueStore::WriteCard(int position, const WineRecord& record)
{
    if (position < 1 || position > CardCount())
        throw StoreError(path_ + QStringLiteral(": scheda %1 inesistente").arg(position));
    writeAt(qint64(RecordSize) * (position - 1), record.serialise());
}

int CatalogueStore::AppendCard(const WineRecord& record)
{
    const int count = CardCount();
    writeAt(qint64(RecordSize) * count, record.serialise());
    return count + 1;
}

void CatalogueStore::ScanCards(const std::function<bool(int, const WineRecord&)>& visit) const
{
    static_assert(sizeof(WineRecord) == RecordSize, "records are read straight into WineRecord values");
    const int count = CardCount();
    // Blocks are read straight into the records the visitor sees: no copy per card.
    std::vector<WineRecord> block(static_cast<size_t>(std::min<qint64>(kScanBlockCards, count)));
    for (int first = 1; first <= count; first += kScanBlockCards) {
        const int inBlock = static_cast<int>(std::min<qint64>(kScanBlockCards, count - first + 1));
        try {
            readAt(qint64(RecordSize) * (first - 1), block.front().data(), qint64(inBlock) * RecordSize);
        } catch (const StoreError&) {
            // The block failed somewhere: visit every whole card before the failing one, then fail.
            for (int i = 0; i < inBlock; ++i) {
                readAt(qint64(RecordSize) * (first - 1 + i), block.front().data(), RecordSize);
                if (!visit(first + i, block.front()))
                    return;
            }
            throw;
        }
        for (int i = 0; i < inBlock; ++i) {
            if (!visit(first + i, block[static_cast<size_t>(i)]))
                return;
        }
    }
}

void CatalogueStore::CloseCatalogue()
{
    if (fd_ < 0)
        return;
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0)
        fail(path_, errno);
}

QString CatalogueStore::PhotoFolder(const QString& programFolder)
{
    return programFolder + QStringLiteral("Enovarex");
}

QString CatalogueStore::PhotoPath(const QString& programFolder, const QString& catalogueName, int position)
{
    return PhotoFolder(programFolder) + QDir::separator() + catalogueName + QStringLiteral("_Foto_")
        + QString::number(position) + QStringLiteral(".jpg");
}

QString CatalogueStore::CatalogueFile(const QString& programFolder, const QString& catalogueName)
{
    return programFolder + catalogueName + QStringLiteral(".vin");
}

bool CatalogueStore::SavePhoto(const QImage& picture, const QString& programFolder, const QString& catalogueName,
                               int position)
{
    if (picture.isNull() || !QDir().mkpath(PhotoFolder(programFolder)))
        return false;
    QSaveFile file(PhotoPath(programFolder, catalogueName, position));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (!picture.save(&file, "JPG", 90))
        return false;
    return file.commit();
}

QImage CatalogueStore::LoadPhoto(const QString& programFolder, const QString& catalogueName, int position)
{
    QDir().mkpath(PhotoFolder(programFolder));
    QImage image;
    if (!image.load(PhotoPath(programFolder, catalogueName, position)))
        return {};
    return image;
}

QByteArray CatalogueStore::LoadPhotoBytes(const QString& programFolder, const QString& catalogueName, int position)
{
    QDir().mkpath(PhotoFolder(programFolder));
    QFile file(PhotoPath(programFolder, catalogueName, position));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {};
    return bytes;
}
