#include "base/FileIo.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

// A write-only device over the temporary file: every write goes straight to the system.
class FileReplacement::Device : public QIODevice
{
public:
    Device(NativeFile& file, Status& failure)
        : file_(file)
        , failure_(failure)
    {
        QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        if (!failure_.ok())
            return -1;
        const Status written = file_.writeAt(pos(), data, size);
        if (!written) {
            failure_ = written;
            setErrorString(written.error());
            return -1;
        }
        return size;
    }

private:
    NativeFile& file_;
    Status& failure_;
};

FileReplacement::FileReplacement(const QString& path)
    : target_(path)
{
}

FileReplacement::~FileReplacement()
{
    device_.reset();
    if (!committed_ && !temporary_.isEmpty()) {
        file_.release();
        const Status removed = NativeFile::Remove(temporary_);
        if (!removed) // the sweep at the next start takes it
            qWarning("%s", qPrintable(removed.error()));
    }
}

Status FileReplacement::named(const Status& status) const
{
    // The user knows the file they chose, not our hidden temporary one.
    if (status.ok() || temporary_.isEmpty())
        return status;
    QString description = status.error();
    return Failure { description.replace(temporary_, target_) };
}

Status FileReplacement::open()
{
    const QFileInfo info(target_);
    // Replacing a link would write wherever it points, outside the folder the user sees.
    if (info.isSymLink())
        return Failure { target_ + QStringLiteral(": è un collegamento simbolico; il file non viene sostituito") };
    if (info.exists() && info.isDir())
        return Failure { target_ + QStringLiteral(": Is a directory") };
    if (info.exists() && !info.isFile())
        return Failure { target_ + QStringLiteral(": non è un file ordinario (pipe, socket o dispositivo)") };
    const QString folder = info.absolutePath();
    // A name no catalogue, photo or export pattern matches, fresh for every attempt.
    for (int attempt = 0;; ++attempt) {
        const QString candidate = QDir(folder).filePath(QLatin1Char('.') + info.fileName() + QLatin1Char('.')
                                                        + QString::number(QRandomGenerator::global()->generate(), 36)
                                                        + QStringLiteral(".tmp"));
        const Status created = file_.createNew(candidate);
        if (created) {
            temporary_ = candidate;
            break;
        }
        if (attempt == 8 || !QFileInfo::exists(candidate)) // not a clash of names: a real failure
            return Failure { QString(created.error()).replace(candidate, target_) };
    }
    // Held until the file is closed: the sweep of stale temporary files leaves a locked one alone.
    if (const Result<bool> locked = file_.tryLock(); !locked)
        return named(locked.status());
    file_.copyPermissionsFrom(target_);
    device_ = std::make_unique<Device>(file_, failure_);
    return {};
}

QIODevice& FileReplacement::device()
{
    return *device_;
}

QString FileReplacement::temporaryPath() const
{
    return temporary_;
}

Status FileReplacement::commit()
{
    if (temporary_.isEmpty())
        return Failure { target_ + QStringLiteral(": not opened") };
    if (!failure_.ok())
        return named(failure_);
    if (Status synced = file_.sync(); !synced)
        return named(synced);
    // A link made at the name while we wrote is not written through either.
    if (QFileInfo(target_).isSymLink())
        return Failure { target_ + QStringLiteral(": è un collegamento simbolico; il file non viene sostituito") };
    if (Status closed = file_.close(); !closed)
        return named(closed);
    if (Status renamed = NativeFile::Rename(temporary_, target_); !renamed)
        return renamed;
    committed_ = true;
    NativeFile::SyncFolder(QFileInfo(target_).absolutePath());
    return {};
}

namespace FileIo
{

Status WriteWholeFile(const QString& path, const std::function<Status(QIODevice&)>& write)
{
    FileReplacement file(path);
    if (Status opened = file.open(); !opened)
        return opened;
    // A writer that met the device's failure may tell it in vaguer words of its own
    // (an image writer's "Unknown error"): the device's reason is the one that counts.
    if (Status written = write(file.device()); !written)
        return file.named(file.deviceFailure().ok() ? written : file.deviceFailure());
    return file.commit();
}

Status WriteWholeFile(const QString& path, QByteArrayView bytes)
{
    return WriteWholeFile(path, [bytes](QIODevice& device) -> Status {
        if (device.write(bytes.data(), bytes.size()) != bytes.size())
            return Failure { device.errorString() };
        return {};
    });
}

Status CopyWholeFile(const QString& source, const QString& target)
{
    NativeFile in;
    if (Status opened = in.openReadOnly(source); !opened)
        return opened;
    return WriteWholeFile(target, [&in](QIODevice& device) -> Status {
        QByteArray buffer(256 * 1024, Qt::Uninitialized);
        for (qint64 offset = 0;;) {
            const Result<qint64> got = in.readSomeAt(offset, buffer.data(), buffer.size());
            if (!got)
                return got.status();
            if (got.value() == 0)
                return {};
            if (device.write(buffer.constData(), got.value()) != got.value())
                return Failure { device.errorString() };
            offset += got.value();
        }
    });
}

Result<QByteArray> ReadWholeFile(const QString& path, qint64 limit)
{
    NativeFile file;
    if (Status opened = file.openReadOnly(path); !opened)
        return Failure { opened.error() };
    const Result<bool> regular = file.isRegularFile();
    if (!regular)
        return Failure { regular.error() };
    if (!regular.value())
        return Failure { path + QStringLiteral(": not a regular file") };
    const Result<qint64> size = file.size();
    if (!size)
        return Failure { size.error() };
    if (size.value() > limit)
        return Failure { path + QStringLiteral(": file troppo grande") };
    QByteArray bytes(size.value(), Qt::Uninitialized);
    qint64 done = 0;
    for (;;) {
        if (done == bytes.size())
            bytes.resize(bytes.size() + 64 * 1024); // the file grew meanwhile
        const Result<qint64> got = file.readSomeAt(done, bytes.data() + done, bytes.size() - done);
        if (!got)
            return Failure { got.error() };
        if (got.value() == 0)
            break;
        done += got.value();
        if (done > limit)
            return Failure { path + QStringLiteral(": file troppo grande") };
    }
    bytes.truncate(done);
    return bytes;
}

bool IsTemporaryName(const QString& fileName)
{
    static const QRegularExpression pattern(QStringLiteral("^\\..+\\.[0-9a-z]{1,7}\\.tmp$"));
    return pattern.match(fileName).hasMatch();
}

int RemoveStaleTemporaryFiles(const QString& folder, std::chrono::seconds minimumAge)
{
    int removed = 0;
    const QFileInfoList entries
        = QDir(folder).entryInfoList({ QStringLiteral(".*.tmp") }, QDir::Files | QDir::Hidden | QDir::System);
    const QDateTime youngest = QDateTime::currentDateTimeUtc().addSecs(-minimumAge.count());
    for (const QFileInfo& entry : entries) {
        if (entry.isSymLink() || !IsTemporaryName(entry.fileName()) || entry.lastModified().toUTC() > youngest)
            continue;
        NativeFile file;
        if (!file.openReadWrite(entry.absoluteFilePath()))
            continue;
        // A writer holds a lock on its temporary file until it is renamed or removed.
        const Result<bool> unused = file.tryLock();
        if (!unused || !unused.value())
            continue;
        if (NativeFile::Remove(entry.absoluteFilePath()))
            ++removed;
    }
    return removed;
}

} // namespace FileIo
