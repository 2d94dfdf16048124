/*
 * Keeps a roll-back journal beside a catalogue as a single checksummed record. The record holds a
 * fixed text line, the catalogue size, the fragment, the anchor, then a checksum of everything
 * before it. Numbers take eight little-endian bytes, and byte strings are prefixed by their
 * length. Write builds the whole record and writes the file in one go. Apply reads it back,
 * validates it through parse, checks that it fits the open file and that its anchor matches, then
 * Restore truncates and rewrites the tail before the journal is removed.
 */
#include "storage/AppendJournal.h"

#include "base/FileIo.h"
#include "storage/WineRecord.h"

#include <QFileInfo>
#include <QtEndian>

namespace
{

const QByteArray kMagic = QByteArrayLiteral("ENOVAREX RIPRISTINO 1\n");

quint64 checksum(QByteArrayView bytes)
{
    quint64 h = 14695981039346656037ull; // FNV-1a
    for (const char c : bytes) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return h;
}

// Eight little-endian bytes whatever the host's byte order, as takeNumber reads them.
void appendNumber(QByteArray& out, quint64 n)
{
    char bytes[8];
    qToLittleEndian(n, bytes);
    out.append(bytes, 8);
}

// size is the catalogue length to restore, fragment its last bytes, anchor the bytes just before
// the fragment.
struct Journal {
    qint64 size = 0;
    QByteArray fragment;
    QByteArray anchor;
};

// Reads a number, or fails when the journal ends first.
bool takeNumber(QByteArrayView& from, quint64& n)
{
    if (from.size() < 8)
        return false;
    n = qFromLittleEndian<quint64>(from.data());
    from = from.sliced(8);
    return true;
}

bool takeBytes(QByteArrayView& from, QByteArray& bytes)
{
    quint64 n = 0;
    // The length is checked against the bytes left before it is cast, so a huge length cannot wrap
    // to a small or negative size.
    if (!takeNumber(from, n) || n > quint64(from.size()))
        return false;
    bytes = from.first(qsizetype(n)).toByteArray();
    from = from.sliced(qsizetype(n));
    return true;
}

bool parse(const QByteArray& bytes, Journal& journal)
{
    // At least the magic line and the eight checksum bytes are needed; a file holding only the
    // magic line fails.
    if (!bytes.startsWith(kMagic) || bytes.size() < kMagic.size() + 8)
        return false;
    const QByteArrayView body = QByteArrayView(bytes).first(bytes.size() - 8);
    // The checksum covers everything but its own last eight bytes, the magic line included, as
    // Write computes it.
    if (checksum(body) != qFromLittleEndian<quint64>(bytes.constData() + body.size()))
        return false;
    QByteArrayView from = body.sliced(kMagic.size());
    quint64 size = 0;
    // Leftover bytes after the anchor also reject the journal.
    if (!takeNumber(from, size) || !takeBytes(from, journal.fragment) || !takeBytes(from, journal.anchor)
        || !from.isEmpty())
        return false;
    journal.size = qint64(size);
    // size must cover the fragment so that the restore start is never negative.
    return journal.size >= journal.fragment.size() && journal.anchor.size() <= RecordSize;
}

} // namespace

namespace AppendJournal
{

QString PathFor(const QString& cataloguePath)
{
    return cataloguePath + QStringLiteral(".ripristino");
}

Status Write(const QString& cataloguePath, qint64 size, const QByteArray& fragment, const QByteArray& anchor)
{
    QByteArray bytes = kMagic;
    appendNumber(bytes, quint64(size));
    appendNumber(bytes, quint64(fragment.size()));
    bytes += fragment;
    appendNumber(bytes, quint64(anchor.size()));
    bytes += anchor;
    // The checksum goes last and covers all the bytes appended so far.
    appendNumber(bytes, checksum(bytes));
    return FileIo::WriteWholeFile(PathFor(cataloguePath), bytes);
}

Status Remove(const QString& cataloguePath)
{
    const QString path = PathFor(cataloguePath);
    if (Status removed = NativeFile::Remove(path); !removed)
        return removed;
    NativeFile::SyncFolder(QFileInfo(path).absolutePath());
    return {};
}

Status Restore(NativeFile& file, qint64 size, const QByteArray& fragment)
{
    // For example, size 1000 with a 40-byte fragment truncates to 960 and writes 40 bytes there,
    // giving back 1000 bytes. Truncating first drops every appended byte past the start.
    const qint64 start = size - fragment.size();
    if (Status cut = file.truncate(start); !cut)
        return cut;
    if (Status written = file.writeAt(start, fragment.constData(), fragment.size()); !written)
        return written;
    return file.sync();
}

Status Apply(NativeFile& file, const QString& cataloguePath)
{
    const QString path = PathFor(cataloguePath);
    const QFileInfo info(path);
    // A link whose target is gone does not "exist" but is still an entry, so it goes on to be
    // removed.
    if (!info.exists() && !info.isSymLink())
        return {};
    // A journal past 64 KiB or unreadable fails to parse and is only removed.
    const Result<QByteArray> bytes = FileIo::ReadWholeFile(path, 64 * 1024);
    Journal journal;
    // Written whole by a rename: a journal that does not read back was never ours to apply.
    bool applies = bytes && parse(bytes.value(), journal);
    if (applies) {
        const Result<qint64> size = file.size();
        if (!size)
            return size.status();
        const qint64 start = journal.size - journal.fragment.size();
        // Size 1000, fragment 40 and anchor 200 give start 960. The file must hold at least 960
        // bytes, and start ≥ 200 keeps the anchor read (bytes 760 to 959) inside the file.
        applies = size.value() >= start && start >= journal.anchor.size();
        if (applies && !journal.anchor.isEmpty()) {
            QByteArray anchor(journal.anchor.size(), Qt::Uninitialized);
            if (Status read = file.readAt(start - anchor.size(), anchor.data(), anchor.size()); !read)
                return read;
            applies = anchor == journal.anchor;
        }
    }
    if (applies) {
        if (Status restored = Restore(file, journal.size, journal.fragment); !restored)
            return restored;
    }
    // Reached after a restore or when the journal does not apply. A failed size read, anchor read
    // or restore returns before this line and leaves the journal for the next command.
    return Remove(cataloguePath);
}

} // namespace AppendJournal
