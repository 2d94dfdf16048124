#include "storage/PictureFiles.h"

#include "base/FileIo.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>

namespace
{

constexpr int kJpegQuality = 90;

bool Turned(QImageIOHandler::Transformations transformation)
{
    return transformation.testFlag(QImageIOHandler::TransformationRotate90);
}

} // namespace

QSize UprightPictureSize(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize stored = reader.size();
    if (!stored.isValid() || stored.isEmpty())
        return {};
    return Turned(reader.transformation()) ? stored.transposed() : stored;
}

Result<QImage> ReadUprightPicture(const QByteArray& bytes, const QSize& shownWithin)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    // A camera photo is read at its full resolution, whatever the usual allocation limit.
    reader.setAllocationLimit(0);
    const QSize stored = reader.size();
    if (shownWithin.isValid() && stored.isValid() && !stored.isEmpty()) {
        const bool turned = Turned(reader.transformation());
        const QSize upright = turned ? stored.transposed() : stored;
        if (upright.width() > shownWithin.width() || upright.height() > shownWithin.height()) {
            // The decoder scales before it turns, so it is asked for the stored orientation.
            QSize shown = upright.scaled(shownWithin, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
            // A size the caller already scaled from this picture is taken as it is: scaling it
            // again can lose a pixel to rounding.
            if (qAbs(shown.width() - shownWithin.width()) <= 1 && qAbs(shown.height() - shownWithin.height()) <= 1)
                shown = shownWithin;
            reader.setScaledSize(turned ? shown.transposed() : shown);
        }
    }
    QImage image = reader.read();
    if (image.isNull())
        return Failure { reader.errorString() };
    return image;
}

Status WriteJpegFile(const QImage& picture, const QString& path)
{
    if (picture.isNull())
        return Failure { path + QStringLiteral(": nessuna immagine da salvare") };
    return FileIo::WriteWholeFile(path, [&picture](QIODevice& device) -> Status {
        QImageWriter writer(&device, "jpg");
        writer.setQuality(kJpegQuality);
        if (!writer.write(picture))
            return Failure { writer.errorString() };
        return {};
    });
}
