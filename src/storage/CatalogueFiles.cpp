#include "storage/CatalogueFiles.h"

#include "base/PlatformFile.h"
#include "base/Text.h"
#include "cellar/CellarBook.h"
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
    return !name.contains(QLatin1Char('/')) && !name.contains(QDir::separator()) && !name.contains(QChar(0));
}

Status CreateEmpty(const QString& path)
{
    NativeFile file;
    if (Status created = file.createNew(path); !created)
        return created;
    return file.close();
}

bool LessIgnoringCase(const QString& a, const QString& b)
{
    const int c = CompareFoldingAscii(a, b);
    return c != 0 ? c < 0 : a < b;
}

QStringList List(const QString& folder)
{
    QDir dir(folder);
    // QDir's name filters ignore case unless asked otherwise.
    dir.setNameFilters({ QStringLiteral("*.vin") });
    dir.setFilter(QDir::Files | QDir::Hidden);
    QStringList names = dir.entryList();
    std::sort(names.begin(), names.end(), LessIgnoringCase);
    return names;
}

QString PathOf(const QString& folder, const QString& fileName)
{
    return QDir::toNativeSeparators(QDir(folder).filePath(fileName));
}

Status Remove(const QString& path)
{
    if (Status removed = NativeFile::Remove(path); !removed)
        return removed;
    // A roll-back journal belongs to the file just removed, never to a new one of that name.
    const QString journal = AppendJournal::PathFor(path);
    if (QFileInfo::exists(journal)) {
        if (Status removed = NativeFile::Remove(journal); !removed)
            return removed;
    }
    // So does the cellar book: a new catalogue of that name starts with an empty cellar.
    return CellarBook::Remove(path);
}

} // namespace CatalogueFiles
