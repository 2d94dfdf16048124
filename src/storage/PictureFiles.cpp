#include "storage/PictureFiles.h"

#include "base/FileIo.h"

#include <QImageWriter>

namespace
{

constexpr int kJpegQuality = 90;

} // namespace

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
