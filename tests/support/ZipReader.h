#pragma once

#include "base/Result.h"

#include <QByteArrayView>
#include <QString>
#include <functional>

// Reads one member of a zip file (stored or deflated, ZIP64 included), in chunks, and
// checks its length and CRC: the tests read the packages the program writes with it.
namespace ZipReader
{

// Hands the member's bytes to `sink` in order; a failure of `sink` stops the reading.
Status ReadMember(const QString& zipPath, QByteArrayView memberName,
                  const std::function<Status(QByteArrayView chunk)>& sink);

} // namespace ZipReader
