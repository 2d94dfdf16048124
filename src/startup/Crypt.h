#pragma once

#include "base/Result.h"

#include <QByteArray>
#include <QString>

// Bytes as upper-case hexadecimal, two digits per byte.
QString EncodeToHex(const QByteArray& bytes);
// Reads hex pairs (either case). An odd number of digits, or anything that is not a
// hexadecimal digit, is a failure.
Result<QByteArray> DecodeFromHex(const QString& hex);

// The password as it is compared and stored: a to z in capitals, blanks around removed.
QString NormalisePassword(const QString& typed);

// An Argon2id hash string of the normalised password (salted: never the same twice).
Result<QByteArray> HashPassword(const QString& normalised);
// Whether `normalised` matches `hash`. A failure when `hash` is not exactly an Argon2id
// hash string as this program writes it (its cost, one lane, a 16-byte salt, a 32-byte
// hash, nothing after): a file edited to ask for more time or memory must not make every
// sign-in slow or exhaust the machine.
Result<bool> VerifyPassword(const QByteArray& hash, const QString& normalised);
