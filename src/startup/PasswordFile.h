#pragma once

#include "base/Result.h"

#include <QString>

// The access password file: a plain INI file in the program folder, section "Accesso",
// key "Valore", read afresh every time and held nowhere in memory. Section and key are
// found regardless of letter case, as the platform's profile files are; every other line
// of the file (other sections, keys, comments) is kept byte for byte by a change.
inline const QString PasswordFileName = QStringLiteral("unins000.dll");

// The largest password file read: ours is well under a kilobyte. A bigger file is
// refused unread, so a damaged or hostile file cannot make a sign-in slow or eat memory.
constexpr qint64 PasswordFileLimit = 64 * 1024;

QString PasswordFilePath(const QString& programFolder);

// The stored value; a missing file, section or key reads as the empty text. A failure
// when the file exists but cannot be read, is not a plain file or is past the limit.
Result<QString> ReadPasswordValue(const QString& programFolder);
// Replaces the stored value, creating file, section and key when missing. The change
// counts only once its bytes are on the disk; a failure (a file that cannot be read, or
// one past the limit, included) leaves the file as it was.
Status WritePasswordValue(const QString& programFolder, const QString& value);

// The value stored for a password (normalised first): hex of its Argon2id hash.
Result<QString> StoredValueFor(const QString& password);

// Compares a typed password with the stored one: true when they match. A missing value
// matches nothing; a value that cannot be read, is not hex (an odd digit count included)
// or not exactly a hash as this program writes it is a failure that says which.
Result<bool> CheckPassword(const QString& programFolder, const QString& typed, QString* valueRead = nullptr);
