#pragma once

#include <QString>
#include <functional>
#include <stdexcept>

// The access password file: INI section "Accesso", key "Valore", read afresh every time.
inline const QString PasswordFileName = QStringLiteral("unins000.dll");

class PasswordFileError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

QString PasswordFilePath(const QString& programFolder);

// The stored value; a missing file, section or key reads as the empty text.
// Throws PasswordFileError when the file exists but cannot be read.
QString ReadPasswordValue(const QString& programFolder);
// Replaces the stored value, creating file, section and key when missing.
// Throws PasswordFileError when the file cannot be written.
void WritePasswordValue(const QString& programFolder, const QString& value);

// Test seam: when set and true for the file's path, writing fails as on a read-only file.
extern std::function<bool(const QString& path)> passwordWriteFailureForTesting;

// The value stored for a password (normalised first): hex of its Argon2id hash.
QString StoredValueFor(const QString& password);

enum class PasswordCheck { Match, Mismatch, Unreadable };
// Compares a typed password with the stored one. A missing value matches nothing; a
// value that cannot be read, is not hex or not a hash gives Unreadable.
PasswordCheck CheckPassword(const QString& programFolder, const QString& typed, QString* valueRead = nullptr);
