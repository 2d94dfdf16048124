#pragma once

#include "base/PlatformFile.h"
#include "base/Result.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <chrono>
#include <functional>
#include <limits>
#include <memory>

// Whole files. Every file the program writes in one piece (photos and their copies, the
// attachment copies, the exports, the password file, printed PDFs) replaces its old file
// through FileReplacement: the bytes go to a temporary file beside it, every write is
// checked, the data is synced, and only then is the temporary file renamed over the old
// one. A failure anywhere leaves the old file as it was and no temporary file behind.
class FileReplacement
{
public:
    explicit FileReplacement(const QString& path);
    ~FileReplacement(); // without a successful commit(), the temporary file is removed
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Creates the temporary file. Fails when the target is a folder, a symbolic link or some
    // other thing that is not a plain file, or when the folder cannot take a new file.
    Status open();
    // Takes the bytes, unbuffered. A write that fails is remembered even when the writer
    // using the device does not look (QPdfWriter, for one, never does), and fails commit().
    QIODevice& device();
    // For writers that make the file by name: they write and close the temporary file at
    // this path before commit().
    QString temporaryPath() const;
    Status commit();
    // The first failed write to device(), if any.
    const Status& deviceFailure() const { return failure_; }
    // The failure, told with the file being replaced where it names the temporary file.
    Status named(const Status& status) const;

private:
    class Device;
    QString target_;
    QString temporary_;
    NativeFile file_;
    std::unique_ptr<Device> device_;
    Status failure_;
    bool committed_ = false;
};

namespace FileIo
{

// Replaces `path` with `bytes`, or with what `write` puts into the device.
Status WriteWholeFile(const QString& path, QByteArrayView bytes);
Status WriteWholeFile(const QString& path, const std::function<Status(QIODevice& device)>& write);
// Replaces `target` with a copy of `source`.
Status CopyWholeFile(const QString& source, const QString& target);
// All bytes of a file. A file larger than `limit` bytes is refused without being read.
Result<QByteArray> ReadWholeFile(const QString& path, qint64 limit = std::numeric_limits<qint64>::max());

// True for the names FileReplacement gives its temporary files.
bool IsTemporaryName(const QString& fileName);
// Removes from `folder` the temporary files of replacements that were killed or cut off half-way:
// only those at least `minimumAge` old that no running replacement holds locked. Returns how
// many went; a file that cannot be removed is left for the next time.
int RemoveStaleTemporaryFiles(const QString& folder, std::chrono::seconds minimumAge = std::chrono::seconds(10));

} // namespace FileIo
