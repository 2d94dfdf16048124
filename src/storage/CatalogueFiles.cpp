#include "storage/CatalogueFiles.h"

#include "base/PlatformFile.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace CatalogueFiles
{

namespace
{

char16_t foldAscii(char16_t c)
{
    return (c >= u'a' && c <= u'z') ? char16_t(c - u'a' + u'A') : c;
}

int compareIgnoringCase(const QString& a, const QString& b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = foldAscii(a[i].unicode());
        const char16_t y = foldAscii(b[i].unicode());
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

} // namespace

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
    const int c = compareIgnoringCase(a, b);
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

Status Remove(const QString& path)
{
    return NativeFile::Remove(path);
}

} // namespace CatalogueFiles
