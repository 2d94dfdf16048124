/*
 * Reads the bytes of a picked picture file and writes a copy of a photo as JPEG at quality 90.
 */
#include "editor/PhotoFiles.h"

#include "storage/CatalogueStore.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

QByteArray ReadPictureBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {};
    return bytes;
}

bool WritePhotoCopy(const QImage& picture, const QString& path)
{
    if (picture.isNull())
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (!picture.save(&file, "JPG", 90))
        return false;
    // QSaveFile replaces the target only on commit; an early return discards the partial write and
    // leaves the old file as it was.
    return file.commit();
}
