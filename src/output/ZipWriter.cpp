/*
 * Writes a zip package in one pass: each member gets a local header with zero checksum and sizes,
 * then its deflated data, then a descriptor with the real values, and finish() appends the index
 * built from the recorded entries. For members given in pieces, append() holds each piece back in
 * last_ so that end() can deflate the final piece with Z_FINISH, while earlier pieces are deflated
 * on worker threads with a sync flush. pending_ is drained from the front, so output, checksum and
 * sizes are combined in byte order. written_ tracks the device offset that headers and the index
 * point to. Each member must run begin, append..., end, and finish() must follow the last end().
 */
#include "output/ZipWriter.h"

#include <QDateTime>
#include <QThread>
#include <algorithm>
#include <zlib.h>

namespace
{

constexpr quint32 kLocalHeader = 0x04034b50;
constexpr quint32 kDescriptor = 0x08074b50;
constexpr quint32 kCentralHeader = 0x02014b50;
constexpr quint32 kZip64End = 0x06064b50;
constexpr quint32 kZip64Locator = 0x07064b50;
constexpr quint32 kEnd = 0x06054b50;
// A size or offset at or above this is written as 0xFFFFFFFF in a 32-bit field, and its real value
// goes in a ZIP64 field.
constexpr quint64 kMost32 = 0xFFFFFFFFu;
constexpr quint16 kSizesFollow = 0x0008; // crc and sizes in a descriptor after the data
// Versions needed to extract: 20 for plain deflate, 45 for ZIP64 records, as the zip format
// defines them.
constexpr quint16 kVersion = 20;
constexpr quint16 kVersionZip64 = 45;

// Little-endian, low byte first: 0x1234 is written as 0x34 then 0x12; bits above the low 16 are
// dropped.
void put16(QByteArray& out, quint64 value)
{
    out.append(static_cast<char>(value & 0xFF));
    out.append(static_cast<char>((value >> 8) & 0xFF));
}

void put32(QByteArray& out, quint64 value)
{
    put16(out, value & 0xFFFF);
    put16(out, (value >> 16) & 0xFFFF);
}

// The low 32-bit half goes first, so the whole 8 bytes stay little-endian.
void put64(QByteArray& out, quint64 value)
{
    put32(out, value & kMost32);
    put32(out, value >> 32);
}

// The fastest level: the sheets are repetitive text, where it costs about a quarter more
// bytes than the default level in a third of the time.
constexpr int kLevel = Z_BEST_SPEED;

// One piece as a raw deflate stream. A piece that does not end the member is flushed to a
// byte boundary without a final block, so the next piece's stream can follow it.
Result<QByteArray> Deflate(QByteArrayView piece, bool final)
{
    // Zero-initialised so zalloc, zfree and opaque are null and zlib uses its own allocator.
    z_stream z {};
    // Negative window bits give raw deflate with no zlib header or trailer, which is the form zip
    // members hold.
    if (deflateInit2(&z, kLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return Failure { QStringLiteral("zlib non disponibile") };
    // deflateBound covers a single call on this input; the spare 16 bytes leave room for what a
    // sync flush adds, so one deflate() call is enough.
    QByteArray out(static_cast<qsizetype>(deflateBound(&z, static_cast<uLong>(piece.size()))) + 16, Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.data()));
    z.avail_in = static_cast<uInt>(piece.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&z, final ? Z_FINISH : Z_SYNC_FLUSH);
    // A final piece must reach Z_STREAM_END; a flushed piece must return Z_OK with all input
    // consumed, otherwise the buffer was short or zlib failed.
    const bool done = final ? result == Z_STREAM_END : (result == Z_OK && z.avail_in == 0);
    // Cut to the bytes actually produced, read before deflateEnd frees the stream state.
    out.truncate(static_cast<qsizetype>(z.total_out));
    deflateEnd(&z);
    if (!done)
        return Failure { QStringLiteral("compressione non riuscita") };
    return out;
}

} // namespace

// At least two pieces are kept in flight, even when the thread count is reported as one.
ZipWriter::ZipWriter(QIODevice& device)
    : device_(device)
    , inFlight_(static_cast<std::size_t>(std::max(2, QThread::idealThreadCount())))
{
    // The members carry the time of writing, in the local time that zip's fields hold.
    const QDateTime now = QDateTime::currentDateTime();
    const QDate day = now.date();
    const QTime clock = now.time();
    // DOS date: years since 1980 in bits 9 to 15, month in bits 5 to 8, day in bits 0 to 4; an
    // earlier year is clamped to 1980, giving 0 in the year bits.
    date_ = static_cast<quint16>(((std::max(day.year(), 1980) - 1980) << 9) | (day.month() << 5) | day.day());
    // DOS time: hour in bits 11 to 15, minute in bits 5 to 10 and seconds halved into 5 bits, so
    // 59 seconds is stored as 29.
    time_ = static_cast<quint16>((clock.hour() << 11) | (clock.minute() << 5) | (clock.second() / 2));
}

ZipWriter::~ZipWriter()
{
    // Pieces still being deflated hold only their own bytes; let them end.
    for (auto& piece : pending_)
        piece.wait();
}

// QIODevice::write may take fewer bytes than asked, so it loops; a result of zero or less fails
// with the device's error, and written_ grows only once every byte is out.
Status ZipWriter::write(QByteArrayView bytes)
{
    qsizetype at = 0;
    while (at < bytes.size()) {
        const qint64 n = device_.write(bytes.data() + at, bytes.size() - at);
        if (n <= 0)
            return Failure { device_.errorString() };
        at += n;
    }
    written_ += static_cast<quint64>(bytes.size());
    return {};
}

Status ZipWriter::writeLocalHeader(const QByteArray& name)
{
    // The offset is taken before the header is written, so it is where this member's header
    // starts, which the index points to; checksum and sizes restart at zero.
    current_ = Entry { name, 0, 0, 0, written_ };
    QByteArray header;
    put32(header, kLocalHeader);
    put16(header, kVersionZip64);
    put16(header, kSizesFollow);
    put16(header, Z_DEFLATED);
    put16(header, time_);
    put16(header, date_);
    // Checksum and both sizes are zero here because the sizes-follow flag puts them in the
    // descriptor after the data.
    put32(header, 0);
    put32(header, 0);
    put32(header, 0);
    put16(header, static_cast<quint64>(name.size()));
    put16(header, 0);
    header.append(name);
    return write(header);
}

Status ZipWriter::writeDescriptor(const Entry& entry)
{
    // Sizes past 4 GB take 8 bytes each, which readers of the index find in its ZIP64 field.
    const bool wide = entry.size >= kMost32 || entry.compressed >= kMost32;
    QByteArray descriptor;
    put32(descriptor, kDescriptor);
    put32(descriptor, entry.crc);
    if (wide) {
        put64(descriptor, entry.compressed);
        put64(descriptor, entry.size);
    } else {
        put32(descriptor, entry.compressed);
        put32(descriptor, entry.size);
    }
    return write(descriptor);
}

// A whole member takes the same path: its single append is only held back in last_, and end()
// deflates it on this thread as the final piece.
Status ZipWriter::add(const QByteArray& name, QByteArrayView data)
{
    if (Status begun = begin(name); !begun)
        return begun;
    if (Status appended = append(data.toByteArray()); !appended)
        return appended;
    return end();
}

Status ZipWriter::begin(const QByteArray& name)
{
    open_ = true;
    // With last_ empty, the member's first append only stores its piece.
    last_.clear();
    return writeLocalHeader(name);
}

Status ZipWriter::takeOldest()
{
    // get() blocks until the oldest piece is deflated; taking the front keeps the pieces in stream
    // order. A failed piece carries size -1 and its message in data.
    Packed packed = pending_.front().get();
    pending_.pop_front();
    if (packed.size < 0)
        return Failure { QString::fromUtf8(packed.data) };
    // A piece is a few megabytes: its length fits the offset type of every platform's zlib.
    current_.crc = static_cast<quint32>(crc32_combine(current_.crc, packed.crc, static_cast<z_off_t>(packed.size)));
    current_.size += static_cast<quint64>(packed.size);
    current_.compressed += static_cast<quint64>(packed.data.size());
    return write(packed.data);
}

Status ZipWriter::append(QByteArray piece)
{
    if (!open_)
        return Failure { QStringLiteral("nessun elemento aperto") };
    // The new piece is held and the one held before is deflated now: append(A) stores A, append(B)
    // sends A to a thread and holds B, end() finishes B.
    std::swap(piece, last_);
    if (piece.isEmpty())
        return {}; // the first piece waits for the next one, or for end()
    // Writes out the oldest pieces until fewer than inFlight_ are pending, so memory stays at
    // about inFlight_ pieces plus the held one.
    while (pending_.size() >= inFlight_) {
        if (Status taken = takeOldest(); !taken)
            return taken;
    }
    // std::launch::async runs each piece on its own thread; the lambda owns its piece by move, so
    // it does not depend on the caller's buffer.
    pending_.push_back(std::async(std::launch::async, [piece = std::move(piece)]() -> Packed {
        Result<QByteArray> packed = Deflate(piece, false);
        if (!packed)
            return Packed { packed.error().toUtf8(), 0, -1 };
        const auto crc = crc32(0, reinterpret_cast<const Bytef*>(piece.constData()), static_cast<uInt>(piece.size()));
        return Packed { std::move(packed).value(), static_cast<quint32>(crc), piece.size() };
    }));
    return {};
}

Status ZipWriter::end()
{
    if (!open_)
        return Failure { QStringLiteral("nessun elemento aperto") };
    open_ = false;
    // Every earlier piece must be written before the final one, whose stream ends the member.
    while (!pending_.empty()) {
        if (Status taken = takeOldest(); !taken)
            return taken;
    }
    // The last piece ends the stream; it is deflated here, with nothing left to overlap.
    const QByteArray piece = std::exchange(last_, {});
    Result<QByteArray> packed = Deflate(piece, true);
    if (!packed)
        return packed.status();
    const auto crc = crc32(0, reinterpret_cast<const Bytef*>(piece.constData()), static_cast<uInt>(piece.size()));
    current_.crc = static_cast<quint32>(crc32_combine(current_.crc, crc, static_cast<z_off_t>(piece.size())));
    current_.size += static_cast<quint64>(piece.size());
    current_.compressed += static_cast<quint64>(packed.value().size());
    if (Status data = write(packed.value()); !data)
        return data;
    if (Status descriptor = writeDescriptor(current_); !descriptor)
        return descriptor;
    // The entry is recorded only once its data and descriptor are written; finish() builds the
    // index from entries_.
    entries_.push_back(current_);
    return {};
}

Status ZipWriter::finish()
{
    if (open_)
        return Failure { QStringLiteral("elemento non chiuso") };
    // The index starts right after the last descriptor.
    const quint64 directoryOffset = written_;
    QByteArray directory;
    for (const Entry& e : entries_) {
        // Only the values that overflow go in the ZIP64 field, in the order size, compressed size,
        // offset, matching the 32-bit fields that hold 0xFFFFFFFF.
        QByteArray zip64;
        if (e.size >= kMost32)
            put64(zip64, e.size);
        if (e.compressed >= kMost32)
            put64(zip64, e.compressed);
        if (e.offset >= kMost32)
            put64(zip64, e.offset);
        QByteArray extra;
        if (!zip64.isEmpty()) {
            // Header ID 1 is the ZIP64 extended information field.
            put16(extra, 1);
            put16(extra, static_cast<quint64>(zip64.size()));
            extra.append(zip64);
        }
        put32(directory, kCentralHeader);
        put16(directory, kVersionZip64);
        put16(directory, extra.isEmpty() ? kVersion : kVersionZip64);
        put16(directory, kSizesFollow);
        put16(directory, Z_DEFLATED);
        put16(directory, time_);
        put16(directory, date_);
        put32(directory, e.crc);
        put32(directory, std::min(e.compressed, kMost32));
        put32(directory, std::min(e.size, kMost32));
        put16(directory, static_cast<quint64>(e.name.size()));
        put16(directory, static_cast<quint64>(extra.size()));
        put16(directory, 0); // comment
        put16(directory, 0); // disk
        put16(directory, 0); // internal attributes
        put32(directory, 0); // external attributes
        put32(directory, std::min(e.offset, kMost32));
        directory.append(e.name);
        directory.append(extra);
    }
    const quint64 directorySize = static_cast<quint64>(directory.size());
    const quint64 count = entries_.size();
    // The ZIP64 end record and its locator are added only when the offset, the index size or the
    // member count does not fit the end record's fields.
    if (directoryOffset >= kMost32 || directorySize >= kMost32 || count >= 0xFFFF) {
        // The ZIP64 end record starts right after the index entries; the locator points readers to
        // it.
        const quint64 zip64End = directoryOffset + directorySize;
        put32(directory, kZip64End);
        // 44 is the length of the record after its signature and this size field: 2+2+4+4+8+8+8+8.
        put64(directory, 44);
        put16(directory, kVersionZip64);
        put16(directory, kVersionZip64);
        put32(directory, 0);
        put32(directory, 0);
        put64(directory, count);
        put64(directory, count);
        put64(directory, directorySize);
        put64(directory, directoryOffset);
        put32(directory, kZip64Locator);
        // The locator names disk 0 for the ZIP64 end record and 1 disk in all.
        put32(directory, 0);
        put64(directory, zip64End);
        put32(directory, 1);
    }
    // Counts, size and offset are capped, so an overflowing value reads as all ones and sends
    // readers to the ZIP64 record.
    put32(directory, kEnd);
    put16(directory, 0);
    put16(directory, 0);
    put16(directory, std::min<quint64>(count, 0xFFFF));
    put16(directory, std::min<quint64>(count, 0xFFFF));
    put32(directory, std::min(directorySize, kMost32));
    put32(directory, std::min(directoryOffset, kMost32));
    put16(directory, 0);
    return write(directory);
}
