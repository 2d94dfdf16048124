#pragma once

#include "base/Result.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <deque>
#include <future>
#include <vector>

// A zip package written front to back into a device (a FileReplacement's, which checks every
// write), members deflated. Sizes and checksums follow each member's data, so nothing is
// written twice; ZIP64 records are added only where a size or an offset needs them.
//
// A large member is deflated in pieces on several threads: each piece is a deflate stream of
// its own, flushed to a byte boundary, so the pieces joined in order are one valid stream.
class ZipWriter
{
public:
    explicit ZipWriter(QIODevice& device);
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // A small member, whole.
    Status add(const QByteArray& name, QByteArrayView data);

    // A large member, given in pieces: begin, append, ..., end.
    Status begin(const QByteArray& name);
    // Takes the next piece (best of some megabytes); it is deflated while the next is made.
    Status append(QByteArray piece);
    Status end();

    // Writes the index; the package is whole once this succeeds.
    Status finish();

private:
    struct Packed {
        QByteArray data;
        quint32 crc = 0;
        qint64 size = 0;
    };
    struct Entry {
        QByteArray name;
        quint32 crc = 0;
        quint64 compressed = 0;
        quint64 size = 0;
        quint64 offset = 0;
    };

    Status write(QByteArrayView bytes);
    Status takeOldest();
    Status writeLocalHeader(const QByteArray& name);
    Status writeDescriptor(const Entry& entry);

    QIODevice& device_;
    quint64 written_ = 0;
    std::vector<Entry> entries_;
    bool open_ = false;
    Entry current_;
    std::deque<std::future<Packed>> pending_;
    std::size_t inFlight_ = 2;
    QByteArray last_; // the newest piece, held back until it is known whether it ends the member
    quint16 time_ = 0;
    quint16 date_ = 0;
};
