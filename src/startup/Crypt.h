#pragma once

#include <QByteArray>
#include <QString>
#include <stdexcept>

// A stored password value that cannot be turned back into a password hash.
class CryptError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Bytes as upper-case hexadecimal, two digits per byte.
QString EncodeToHex(const QByteArray& bytes);
// Reads hex pairs (either case) from the start; a single digit left over at the end is
// ignored. Throws CryptError on a pair that is not hexadecimal.
QByteArray DecodeFromHex(const QString& hex);

// The password as it is compared and stored: a to z in capitals, blanks around removed.
QString NormalisePassword(const QString& typed);

// An Argon2id hash string of the normalised password (salted: never the same twice).
QByteArray HashPassword(const QString& normalised);
// True when `normalised` matches `hash`. Throws CryptError when `hash` is not a valid
// Argon2id hash string.
bool VerifyPassword(const QByteArray& hash, const QString& normalised);
