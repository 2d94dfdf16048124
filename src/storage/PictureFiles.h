#pragma once

#include "base/Result.h"

#include <QByteArray>
#include <QImage>
#include <QString>

// Pictures as files: the card photos, their copies and the webcam's stills.

// Replaces the file at `path` with `picture` as JPEG; a failure leaves the old file whole.
Status WriteJpegFile(const QImage& picture, const QString& path);
