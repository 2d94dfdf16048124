// What the file layer does the same way on every platform, on top of its system calls.
#include "base/PlatformFile.h"

Status NativeFile::readAt(qint64 offset, char* buffer, qint64 size) const
{
    qint64 done = 0;
    while (done < size) {
        const Result<qint64> n = readSomeAt(offset + done, buffer + done, size - done);
        if (!n)
            return n.status();
        if (n.value() == 0)
            return Failure { path_ + QStringLiteral(": lettura incompleta") };
        done += n.value();
    }
    return {};
}
