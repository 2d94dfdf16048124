#include "storage/CatalogueStore.h"

#include "base/FileIo.h"
#include "base/Log.h"
#include "storage/AppendJournal.h"
#include "storage/PictureFiles.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <vector>

namespace
{

// Cards read or written per block: about 3 MB.
constexpr qint64 kBlockCards = 1024;
// Cards read whole per block by a scan: about 384 KB, so that the block a visitor reads is
// still in the core's own cache when it reads it.
constexpr qint64 kScanBlockCards = 128;

CatalogueStore::LockWaitObserver& lockWaitObserver()
{
    static CatalogueStore::LockWaitObserver observer;
    return observer;
}

} // namespace

StoreError::StoreError(const QString& description)
    : std::runtime_error(description.toStdString())
{
}

void CatalogueStore::SetLockWaitObserver(LockWaitObserver observer)
{
    lockWaitObserver() = std::move(observer);
}

CatalogueStore::~CatalogueStore() = default;

void CatalogueStore::check(const Status& status) const
{
    if (!status)
        throw StoreError(status.error());
}

void CatalogueStore::OpenCatalogue(const QString& path, Access access)
{
    file_.release();
    path_ = path;
    Status opened = file_.openReadWrite(path);
    if (!opened) {
        // Only a missing file is created, and creating never replaces one. Another copy of
        // the program may create it between the two calls: then it is opened after all.
        if (Status created = file_.createNew(path))
            opened = created;
        else if (QFileInfo::exists(path))
            opened = file_.openReadWrite(path);
    }
    check(opened);
    try {
        const auto lock
            = [this](NativeFile::Lock kind) { check(file_.lock(kind, LockTimeout, LockMoment, lockWaitObserver())); };
        lock(access == Access::Write ? NativeFile::Lock::Exclusive : NativeFile::Lock::Shared);
        // An append that did not finish is undone before anything is read. Checked under the
        // lock, so no append of another copy is half-way now.
        if (QFileInfo::exists(AppendJournal::PathFor(path))) {
            if (access == Access::Read) {
                // A reader may not write: it comes back as a writer, then lets other readers in.
                file_.release();
                check(file_.openReadWrite(path));
                lock(NativeFile::Lock::Exclusive);
            }
            check(AppendJournal::Apply(file_, path));
            if (access == Access::Read)
                lock(NativeFile::Lock::Shared); // turning an own lock into a shared one never waits
        }
    } catch (...) {
        file_.release(); // the failure that got us here is the one reported
        throw;
    }
}

qint64 CatalogueStore::fileSize() const
{
    if (!file_.isOpen())
        throw StoreError(path_ + QStringLiteral(": archivio non aperto"));
    const Result<qint64> size = file_.size();
    check(size.status());
    return size.value();
}

int CatalogueStore::CardCount() const
{
    return static_cast<int>(fileSize() / RecordSize);
}

WineRecord CatalogueStore::ReadCard(int position) const
{
    if (position < 1 || position > CardCount())
        throw StoreError(path_ + QStringLiteral(": scheda %1 inesistente").arg(position));
    WineRecord record;
    check(file_.readAt(qint64(RecordSize) * (position - 1), record.data(), RecordSize));
    return record;
}

void CatalogueStore::WriteCard(int position, const WineRecord& record)
{
    if (position < 1 || position > CardCount())
        throw StoreError(path_ + QStringLiteral(": scheda %1 inesistente").arg(position));
    check(file_.writeAt(qint64(RecordSize) * (position - 1), record.data(), RecordSize));
    check(file_.sync());
}

int CatalogueStore::AppendCard(const WineRecord& record)
{
    int given = 0;
    AppendCards([&](WineRecord& next) -> Result<bool> {
        if (given++ > 0)
            return false;
        next = record;
        return true;
    });
    return CardCount();
}

int CatalogueStore::AppendCards(const std::function<Result<bool>(WineRecord& record)>& next)
{
    const qint64 before = fileSize();
    const qint64 start = (before / RecordSize) * RecordSize;
    // A trailing fragment is no card and gets written over; a failed append puts it back,
    // so the file is byte for byte what it was.
    QByteArray fragment(before - start, Qt::Uninitialized);
    check(file_.readAt(start, fragment.data(), fragment.size()));
    QByteArray anchor(start >= RecordSize ? RecordSize : 0, Qt::Uninitialized);
    check(file_.readAt(start - anchor.size(), anchor.data(), anchor.size()));
    // On the disk before the first appended byte, so that a kill or a power cut half-way is
    // undone by the next open.
    check(AppendJournal::Write(path_, before, fragment, anchor));
    // Grows to a full block only as cards come: saving one card makes room for one.
    std::vector<WineRecord> block(1);
    qint64 written = 0;
    try {
        for (bool more = true; more;) {
            size_t filled = 0;
            for (;;) {
                if (filled == block.size()) {
                    if (block.size() == static_cast<size_t>(kBlockCards))
                        break;
                    block.resize(std::min(block.size() * 2, static_cast<size_t>(kBlockCards)));
                }
                block[filled].clear();
                const Result<bool> given = next(block[filled]);
                check(given.status());
                if (!(more = given.value()))
                    break;
                ++filled;
            }
            if (filled == 0)
                break;
            const qint64 at = start + written * RecordSize;
            check(file_.writeAt(at, block.front().data(), qint64(filled) * RecordSize));
            // Written out while the next block is made, so the final sync waits less.
            file_.startWriteback(at, qint64(filled) * RecordSize);
            written += static_cast<qint64>(filled);
        }
        check(file_.sync());
        // While the journal is there the append is undone at the next open: it is done only
        // once the journal is gone.
        check(AppendJournal::Remove(path_));
    } catch (...) {
        if (const Status restored = AppendJournal::Restore(file_, before, fragment); !restored) {
            QString cause;
            try {
                throw;
            } catch (const StoreError& error) {
                cause = error.description() + QLatin1Char('\n');
            } catch (...) {
            }
            throw UnrestoredAppendError(cause + restored.error());
        }
        // Left behind, the journal only puts back again what is already there.
        LogFailure("rimozione del giornale di ripristino", AppendJournal::Remove(path_));
        throw;
    }
    return static_cast<int>(written);
}

void CatalogueStore::ScanCards(const std::function<bool(int, const WineRecord&)>& visit) const
{
    scan(nullptr, 1, CardCount(), visit);
}

std::vector<NativeFile::Part> CatalogueStore::PartsOf(const std::vector<Field>& fields)
{
    // Each field is its length byte and its text; neighbouring fields make one part.
    std::vector<NativeFile::Part> parts;
    std::vector<Field> sorted = fields;
    std::sort(sorted.begin(), sorted.end(), [](Field a, Field b) { return fieldInfo(a).offset < fieldInfo(b).offset; });
    for (const Field field : sorted) {
        const FieldInfo& info = fieldInfo(field);
        if (!parts.empty() && parts.back().offset + parts.back().size >= info.offset)
            parts.back().size = std::max(parts.back().size, info.offset + 1 + info.width - parts.back().offset);
        else
            parts.push_back({ info.offset, 1 + info.width });
    }
    return parts;
}

void CatalogueStore::ScanCards(const std::vector<Field>& fields,
                               const std::function<bool(int, const WineRecord&)>& visit) const
{
    const std::vector<NativeFile::Part> parts = PartsOf(fields);
    scan(&parts, 1, CardCount(), visit);
}

void CatalogueStore::ScanCards(const std::vector<Field>& fields, int first, int last,
                               const std::function<bool(int, const WineRecord&)>& visit) const
{
    const std::vector<NativeFile::Part> parts = PartsOf(fields);
    scan(&parts, std::max(first, 1), std::min(last, CardCount()), visit);
}

void CatalogueStore::ScanCardBytes(int first, int last, const std::function<bool(int, const char*)>& visit) const
{
    first = std::max(first, 1);
    last = std::min(last, CardCount());
    if (last < first)
        return;
    int position = first;
    const Result<bool> mapped = file_.visitMapped(qint64(RecordSize) * (first - 1), RecordSize, last - first + 1,
                                                  [&](const char* record) { return visit(position++, record); });
    check(mapped.status());
    if (!mapped.value())
        scan(nullptr, first, last, [&](int at, const WineRecord& record) { return visit(at, record.data()); });
}

void CatalogueStore::scan(const std::vector<NativeFile::Part>* parts, int from, int last,
                          const std::function<bool(int, const WineRecord&)>& visit) const
{
    static_assert(sizeof(WineRecord) == RecordSize, "records are read straight into WineRecord values");
    if (last < from)
        return;
    // A few fields are copied out of the mapped file, and no more; from a quarter of a card
    // up, reading it whole costs less than mapping it.
    if (parts) {
        qint64 partBytes = 0;
        for (const NativeFile::Part& part : *parts)
            partBytes += part.size;
        if (partBytes * 4 >= RecordSize)
            parts = nullptr;
    }
    const qint64 blockCards = parts ? kBlockCards : kScanBlockCards;
    // Blocks are read straight into the records the visitor sees: no copy per card.
    std::vector<WineRecord> block(static_cast<size_t>(std::min<qint64>(blockCards, last - from + 1)));
    for (int first = from; first <= last; first += blockCards) {
        const int inBlock = static_cast<int>(std::min<qint64>(blockCards, last - first + 1));
        const qint64 offset = qint64(RecordSize) * (first - 1);
        const Status read = parts ? file_.readPartsAt(offset, RecordSize, inBlock, *parts, block.front().data())
                                  : file_.readAt(offset, block.front().data(), qint64(inBlock) * RecordSize);
        if (!read) {
            // The block failed somewhere: visit every whole card before the failing one, then fail.
            for (int i = 0; i < inBlock; ++i) {
                check(file_.readAt(qint64(RecordSize) * (first - 1 + i), block.front().data(), RecordSize));
                if (!visit(first + i, block.front()))
                    return;
            }
            check(read);
        }
        for (int i = 0; i < inBlock; ++i) {
            if (!visit(first + i, block[static_cast<size_t>(i)]))
                return;
        }
    }
}

UnrestoredAppendError::UnrestoredAppendError(const QString& description)
    : StoreError(description)
{
}

void CatalogueStore::CloseCatalogue()
{
    check(file_.close());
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

Status CatalogueStore::SavePhoto(const QImage& picture, const QString& programFolder, const QString& catalogueName,
                                 int position)
{
    const QString folder = PhotoFolder(programFolder);
    if (!QDir().mkpath(folder))
        return Failure { folder + QStringLiteral(": impossibile creare la cartella") };
    return WriteJpegFile(picture, PhotoPath(programFolder, catalogueName, position));
}

Result<QByteArray> CatalogueStore::LoadPhotoBytes(const QString& programFolder, const QString& catalogueName,
                                                  int position)
{
    QDir().mkpath(PhotoFolder(programFolder));
    return FileIo::ReadWholeFile(PhotoPath(programFolder, catalogueName, position));
}

Result<QImage> CatalogueStore::LoadPhoto(const QString& programFolder, const QString& catalogueName, int position)
{
    const Result<QByteArray> bytes = LoadPhotoBytes(programFolder, catalogueName, position);
    if (!bytes)
        return Failure { bytes.error() };
    // Upright, as the phone that took it meant it to stand.
    return ReadUprightPicture(bytes.value());
}
