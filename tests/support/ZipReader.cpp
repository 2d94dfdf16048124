/*
 * Streams one member out of a zip archive. The end-of-directory record is found in the file's
 * tail, and a ZIP64 end record replaces its counts and offsets when a locator precedes it. The
 * central directory is then scanned for the exact member name. The member's local header gives
 * where its data starts. The data is either copied as stored or inflated as raw deflate, in chunks
 * of at most 1 MiB, and each piece of output goes to the caller's sink. At the end, the total
 * length and the CRC-32 are compared with the central directory's values. `Reader` wraps the QFile
 * and prefixes every failure with the file name.
 */
#include "ZipReader.h"

#include <QByteArray>
#include <QFile>
#include <algorithm>
#include <zlib.h>

namespace
{

// Record signatures, compared with the first four bytes of each record as read by `le`.
constexpr quint32 kLocalHeader = 0x04034b50;
constexpr quint32 kCentralHeader = 0x02014b50;
constexpr quint32 kEndOfDirectory = 0x06054b50;
constexpr quint32 kZip64Locator = 0x07064b50;
constexpr quint32 kZip64End = 0x06064b50;
// 1 MiB: the most compressed input read at once, and the size of the inflate output buffer.
constexpr qint64 kChunk = 1 << 20;

// Little-endian decode of 1 to 8 bytes, built from the last byte down; for example, bytes 0x34
// 0x12 with bytes=2 give 0x1234.
quint64 le(const char* p, int bytes)
{
    quint64 v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(p[i]);
    return v;
}

// Central-directory values for one member, widened to 64 bits so that ZIP64 values can replace
// them.
struct Member {
    int method = -1;
    quint32 crc = 0;
    quint64 compressed = 0;
    quint64 size = 0;
    quint64 localHeader = 0;
};

class Reader
{
public:
    explicit Reader(const QString& path)
        : file_(path)
    {
    }

    Status open()
    {
        if (!file_.open(QIODevice::ReadOnly))
            return failure(file_.errorString());
        return {};
    }

    // `bytes` bytes at `offset`, or a failure when the file is shorter.
    Status read(quint64 offset, qint64 bytes, QByteArray& out)
    {
        // A failed seek or a short read turns into a failure, so callers never see a partly filled
        // buffer as data.
        out.resize(bytes);
        if (!file_.seek(static_cast<qint64>(offset)) || file_.read(out.data(), bytes) != bytes)
            return failure(QStringLiteral("file troncato"));
        return {};
    }

    qint64 size() const { return file_.size(); }

    Status failure(const QString& why) const { return Failure { file_.fileName() + QStringLiteral(": ") + why }; }

private:
    QFile file_;
};

Result<Member> FindMember(Reader& reader, QByteArrayView name)
{
    const qint64 size = reader.size();
    // The end record sits in the last 22 bytes, or before a comment of up to 64 KB.
    const qint64 tailSize = std::min<qint64>(size, 22 + 65535 + 20);
    QByteArray tail;
    if (Status read = reader.read(static_cast<quint64>(size - tailSize), tailSize, tail); !read)
        return Failure { read.error() };
    qsizetype end = -1;
    // Scans backwards from the last position where a 22-byte record fits, so the signature nearest
    // the end wins; with no comment it is found at tail.size()-22.
    for (qsizetype i = tail.size() - 22; i >= 0; --i) {
        if (le(tail.constData() + i, 4) == kEndOfDirectory) {
            end = i;
            break;
        }
    }
    if (end < 0)
        return Failure { reader.failure(QStringLiteral("non è un archivio zip")).error() };
    // Offsets inside the end record: entry count at 10, directory size at 12, directory offset at
    // 16.
    quint64 entries = le(tail.constData() + end + 10, 2);
    quint64 directorySize = le(tail.constData() + end + 12, 4);
    quint64 directoryOffset = le(tail.constData() + end + 16, 4);
    // The locator holds, at its offset 8, the 8-byte position of the 56-byte ZIP64 end record;
    // that record's fields at 32, 40 and 48 replace the narrow ones.
    if (end >= 20 && le(tail.constData() + end - 20, 4) == kZip64Locator) {
        QByteArray zip64;
        if (Status read = reader.read(le(tail.constData() + end - 20 + 8, 8), 56, zip64); !read)
            return Failure { read.error() };
        if (le(zip64.constData(), 4) != kZip64End)
            return Failure { reader.failure(QStringLiteral("indice ZIP64 illeggibile")).error() };
        entries = le(zip64.constData() + 32, 8);
        directorySize = le(zip64.constData() + 40, 8);
        directoryOffset = le(zip64.constData() + 48, 8);
    }
    // Caps the directory at 64 MiB before the buffer for it is allocated.
    if (directorySize > quint64(64) << 20)
        return Failure { reader.failure(QStringLiteral("indice troppo grande")).error() };
    QByteArray directory;
    if (Status read = reader.read(directoryOffset, static_cast<qint64>(directorySize), directory); !read)
        return Failure { read.error() };

    qsizetype at = 0;
    for (quint64 e = 0; e < entries; ++e) {
        // A short or unsigned header ends the scan, and the member is then reported as missing.
        if (at + 46 > directory.size() || le(directory.constData() + at, 4) != kCentralHeader)
            break;
        const char* h = directory.constData() + at;
        const qsizetype nameLength = static_cast<qsizetype>(le(h + 28, 2));
        const qsizetype extraLength = static_cast<qsizetype>(le(h + 30, 2));
        const qsizetype commentLength = static_cast<qsizetype>(le(h + 32, 2));
        // Name and extra field must lie inside the directory; the comment is only skipped over, so
        // its length is only used to step.
        if (at + 46 + nameLength + extraLength > directory.size())
            break;
        // Exact byte comparison, so the match is case-sensitive.
        if (QByteArrayView(h + 46, nameLength) == name) {
            Member m;
            m.method = static_cast<int>(le(h + 10, 2));
            m.crc = static_cast<quint32>(le(h + 16, 4));
            m.compressed = le(h + 20, 4);
            m.size = le(h + 24, 4);
            m.localHeader = le(h + 42, 4);
            // ZIP64: the fields set to all ones follow in the extra field, in this order.
            for (qsizetype x = 0; x + 4 <= extraLength;) {
                const char* extra = h + 46 + nameLength + x;
                const qsizetype length = static_cast<qsizetype>(le(extra + 2, 2));
                if (le(extra, 2) == 1) {
                    const char* v = extra + 4;
                    const char* last = extra + 4 + length;
                    for (quint64* field : { &m.size, &m.compressed, &m.localHeader }) {
                        if (*field == 0xFFFFFFFFu && v + 8 <= last) {
                            *field = le(v, 8);
                            v += 8;
                        }
                    }
                }
                x += 4 + length;
            }
            return m;
        }
        at += 46 + nameLength + extraLength + commentLength;
    }
    return Failure { reader.failure(QStringLiteral("manca ") + QString::fromLatin1(name)).error() };
}

} // namespace

namespace ZipReader
{

Status ReadMember(const QString& zipPath, QByteArrayView memberName,
                  const std::function<Status(QByteArrayView chunk)>& sink)
{
    Reader reader(zipPath);
    if (Status opened = reader.open(); !opened)
        return opened;
    const Result<Member> found = FindMember(reader, memberName);
    if (!found)
        return found.status();
    const Member& m = found.value();
    // Method 0 is stored data and Z_DEFLATED is deflate; any other method is refused before any
    // data is read.
    if (m.method != 0 && m.method != Z_DEFLATED)
        return reader.failure(QStringLiteral("metodo di compressione %1 non gestito").arg(m.method));

    QByteArray header;
    if (Status read = reader.read(m.localHeader, 30, header); !read)
        return read;
    if (le(header.constData(), 4) != kLocalHeader)
        return reader.failure(QStringLiteral("intestazione locale mancante"));
    // Data starts after the 30-byte local header plus the local name and extra lengths, which are
    // read here because they can differ from the central directory's.
    quint64 offset = m.localHeader + 30 + le(header.constData() + 26, 2) + le(header.constData() + 28, 2);

    z_stream z {};
    // A negative window size makes zlib expect raw deflate with no zlib header, which is how zip
    // stores it.
    if (m.method == Z_DEFLATED && inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return reader.failure(QStringLiteral("zlib non disponibile"));
    // Calls inflateEnd on every return after a successful init; for stored data `active` is false
    // and nothing is freed.
    struct End {
        z_stream& z;
        bool active;
        ~End()
        {
            if (active)
                inflateEnd(&z);
        }
    } end { z, m.method == Z_DEFLATED };

    QByteArray in;
    QByteArray out(kChunk, Qt::Uninitialized);
    quint64 left = m.compressed;
    quint64 produced = 0;
    uLong crc = crc32(0, nullptr, 0);
    const auto take = [&](const char* data, qsizetype length) -> Status {
        crc = crc32(crc, reinterpret_cast<const Bytef*>(data), static_cast<uInt>(length));
        produced += static_cast<quint64>(length);
        // CRC and length are updated for every piece, but empty output is not passed to the sink.
        return length > 0 ? sink(QByteArrayView(data, length)) : Status();
    };
    const auto readMore = [&]() -> Status {
        // Reads the smaller of what is left and one chunk, then advances; for 2.5 MiB of
        // compressed data this reads 1, 1 and 0.5 MiB.
        const qint64 bytes = static_cast<qint64>(std::min<quint64>(left, kChunk));
        if (Status read = reader.read(offset, bytes, in); !read)
            return read;
        offset += static_cast<quint64>(bytes);
        left -= static_cast<quint64>(bytes);
        return {};
    };

    if (m.method == 0) {
        while (left > 0) {
            if (Status read = readMore(); !read)
                return read;
            if (Status taken = take(in.constData(), in.size()); !taken)
                return taken;
        }
    } else {
        for (bool finished = false; !finished;) {
            // Refills only when inflate has used up its input and the member still has compressed
            // bytes unread.
            if (z.avail_in == 0 && left > 0) {
                if (Status read = readMore(); !read)
                    return read;
                z.next_in = reinterpret_cast<Bytef*>(in.data());
                z.avail_in = static_cast<uInt>(in.size());
            }
            z.next_out = reinterpret_cast<Bytef*>(out.data());
            z.avail_out = static_cast<uInt>(out.size());
            const int result = inflate(&z, Z_NO_FLUSH);
            // With no input left and none to read, Z_BUF_ERROR means the stream ended before its
            // end marker; otherwise it only means no progress was possible in this call.
            if (result == Z_BUF_ERROR && z.avail_in == 0 && left == 0)
                return reader.failure(QStringLiteral("dati compressi incompleti"));
            if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
                return reader.failure(QStringLiteral("dati compressi danneggiati"));
            if (Status taken = take(out.constData(), out.size() - static_cast<qsizetype>(z.avail_out)); !taken)
                return taken;
            // The loop ends only at Z_STREAM_END, so compressed bytes after the end marker are
            // never read.
            finished = result == Z_STREAM_END;
        }
    }
    // The sink has already received every chunk by this point, so this mismatch is reported after
    // the data was delivered.
    if (produced != m.size || static_cast<quint32>(crc) != m.crc)
        return reader.failure(QString::fromLatin1(memberName) + QStringLiteral(": lunghezza o CRC non corrispondono"));
    return {};
}

} // namespace ZipReader
