/*
 * Turns a stored attachment name into a path inside the single attachments folder under the
 * program folder, and creates that folder. PathFor passes every name through SafeName first, so
 * only a bare file name is ever joined to the folder.
 */
#include "editor/Attachments.h"

#include <QDir>

namespace Attachments
{

QString Folder(const QString& programFolder)
{
    return QDir::toNativeSeparators(QDir(programFolder).filePath(QStringLiteral("Documenti_Allegati")))
        + QDir::separator();
}

QString SafeName(const QString& storedName)
{
    // Keeps the part after the last '/': "a/b/c.pdf" gives "c.pdf", and a name ending in '/'
    // leaves an empty part, which is rejected below.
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

Status MakeFolder(const QString& programFolder)
{
    if (!QDir().mkpath(Folder(programFolder)))
        return Failure { Folder(programFolder) + QStringLiteral(": impossibile creare la cartella") };
    return {};
}

} // namespace Attachments
