#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// File access for the card window's photo commands. The card's own photo file is found
// with CatalogueStore::PhotoPath; these read its bytes so the window can decode only the
// size it shows, and write the user's copies.

// The bytes of a card's photo file, creating the photo folder as LoadPhoto does; empty
// when the file is missing or unreadable.
QByteArray ReadCardPhotoBytes(const QString& programFolder, const QString& catalogueName, int position);

// The bytes of any picture file the user picked; empty on failure.
QByteArray ReadPictureBytes(const QString& path);

// Writes `picture` to `path` as JPEG, replacing the file whole or leaving it untouched.
bool WritePhotoCopy(const QImage& picture, const QString& path);
