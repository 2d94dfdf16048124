#include "editor/Attachments.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace Attachments
{

QString Folder(const QString& programFolder)
{
    return QDir::toNativeSeparators(programFolder + QStringLiteral("Documenti_Allegati/"));
}

QString SafeName(const QString& storedName)
{
    const QString name = storedName.section(QLatin1Char('/'), -1);
#ifdef Q_OS_WIN
    const QString part = name.section(QLatin1Char('\\'), -1);
#else
    const QString& part = name; // a backslash is an ordinary file-name character here
#endif
    if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..") || part.contains(QChar(0)))
        return {};
    return part;
}

QString PathFor(const QString& programFolder, const QString& storedName)
{
    const QString name = SafeName(storedName);
    return name.isEmpty() ? QString() : Folder(programFolder) + name;
}

bool MakeFolder(const QString& programFolder)
{
    return QDir().mkpath(Folder(programFolder));
}

bool CopyReplacing(const QString& source, const QString& target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 got = in.read(buffer.data(), buffer.size());
        if (got < 0) {
            out.cancelWriting();
            return false;
        }
        if (got == 0)
            break;
        if (out.write(buffer.constData(), got) != got) {
            out.cancelWriting();
            return false;
        }
    }
    return out.commit();
}

} // namespace Attachments
