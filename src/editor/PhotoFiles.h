#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// File access for the card window's photo commands on pictures the user picks.

// The bytes of any picture file the user picked; empty on failure.
QByteArray ReadPictureBytes(const QString& path);

// Writes `picture` to `path` as JPEG, replacing the file whole or leaving it untouched.
bool WritePhotoCopy(const QImage& picture, const QString& path);
