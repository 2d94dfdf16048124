/*
 * Handles the catalogue files of a folder. List returns the *.vin files sorted without regard to
 * ASCII case. PathOf joins folder and name with native separators. CellarBookPath derives the
 * cellar book beside a catalogue. CreateEmpty makes a new empty file. Remove deletes a catalogue
 * and then its journal and cellar book.
 */
#include "storage/CatalogueFiles.h"

#include "base/PlatformFile.h"
#include "base/Text.h"
#include "storage/AppendJournal.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace CatalogueFiles
{

bool IsPlainName(const QString& name)
{
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    // "a/b.vin", "..", or a name holding a NUL or the platform separator is refused.
    return !name.contains(QLatin1Char('/')) && !name.contains(QDir::separator()) && !name.contains(QChar(0));
}

Status CreateEmpty(const QString& path)
{
    NativeFile file;
    if (Status created = file.createNew(path); !created)
        return created;
    return file.close();
}

// Names equal when ASCII case is folded fall back to a case-sensitive compare, so the order is
// total: "Abc" sorts before "abc" because 'A' is below 'a'.
bool LessIgnoringCase(const QString& a, const QString& b)
{
    const int c = CompareFoldingAscii(a, b);
    return c != 0 ? c < 0 : a < b;
}

Result<QStringList> List(const QString& folder)
{
    const QFileInfo info(folder);
    if (!info.isDir())
        return Failure { QDir::toNativeSeparators(folder) + QStringLiteral(": cartella non trovata") };
    if (!info.isReadable() || !info.isExecutable())
        return Failure { QDir::toNativeSeparators(folder) + QStringLiteral(": permesso negato") };
    QDir dir(folder);
    // QDir's name filters ignore case unless asked otherwise.
    dir.setNameFilters({ QStringLiteral("*.vin") });
    // Hidden catalogues are listed too; folders never are, even ones ending in .vin.
    dir.setFilter(QDir::Files | QDir::Hidden);
    QStringList names = dir.entryList();
    std::sort(names.begin(), names.end(), LessIgnoringCase);
    return names;
}

QString PathOf(const QString& folder, const QString& fileName)
{
    return QDir::toNativeSeparators(QDir(folder).filePath(fileName));
}

QString CellarBookPath(const QString& cataloguePath)
{
    // The suffix test is case-sensitive: "x.vin" gives "x.cantina", but "x.VIN" gives
    // "x.VIN.cantina".
    if (cataloguePath.endsWith(QLatin1String(".vin")))
        return cataloguePath.chopped(4) + QStringLiteral(".cantina");
    return cataloguePath + QStringLiteral(".cantina");
}

Status Remove(const QString& path)
{
    if (Status removed = NativeFile::Remove(path); !removed)
        return removed;
    // They belong to the file just removed, never to a new one of that name: a new catalogue
    // starts with no journal to apply and an empty cellar.
    for (const QString& companion : { AppendJournal::PathFor(path), CellarBookPath(path) }) {
        const QFileInfo info(companion);
        // A link whose target is gone still counts, so it is removed as well.
        if (!info.exists() && !info.isSymLink())
            continue;
        // Reached only after the catalogue itself is gone, so a failure here leaves a companion
        // behind.
        if (Status removed = NativeFile::Remove(companion); !removed)
            return removed;
    }
    return {};
}

} // namespace CatalogueFiles
