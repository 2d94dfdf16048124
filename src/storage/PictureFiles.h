#pragma once

#include "base/Result.h"

#include <QByteArray>
#include <QImage>
#include <QString>

// Pictures as files: the card photos, their copies and the webcam's stills.

// Decodes a picture file's bytes the way it is meant to be seen: phones store many photos on
// their side with a tag saying how to turn them, and that turn is applied to the pixels.
// `shownWithin`, when valid, decodes only at the size that fits it (never enlarged).
Result<QImage> ReadUprightPicture(const QByteArray& bytes, const QSize& shownWithin = QSize());

// The upright pixel size of a picture file's bytes; invalid when they are no picture.
QSize UprightPictureSize(const QByteArray& bytes);

// Replaces the file at `path` with `picture` as JPEG; a failure leaves the old file whole.
Status WriteJpegFile(const QImage& picture, const QString& path);
