#pragma once

#include "base/Result.h"

#include <QByteArray>
#include <QString>

// Bytes as upper-case hexadecimal, two digits per byte.
QString EncodeToHex(const QByteArray& bytes);
// Reads hex pairs (either case) from the start; a single digit left over at the end is
// ignored. A pair that is not hexadecimal is a failure.
Result<QByteArray> DecodeFromHex(const QString& hex);

// The password as it is compared and stored: a to z in capitals, blanks around removed.
QString NormalisePassword(const QString& typed);

// An Argon2id hash string of the normalised password (salted: never the same twice).
Result<QByteArray> HashPassword(const QString& normalised);
// Whether `normalised` matches `hash`. A failure when `hash` is not an Argon2id hash
// string with the cost this program writes: a file edited to ask for more time or memory
// must not make every sign-in slow or exhaust the machine.
Result<bool> VerifyPassword(const QByteArray& hash, const QString& normalised);
