#include "startup/Crypt.h"

#include "base/Text.h"

#include <sodium.h>

namespace
{

// Interactive limits keep a sign-in well under a second.
constexpr unsigned long long kOpsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
constexpr size_t kMemLimit = crypto_pwhash_MEMLIMIT_INTERACTIVE;
// What crypto_pwhash_str puts after the parameters: a 16-byte salt and a 32-byte hash.
constexpr size_t kSaltBytes = crypto_pwhash_SALTBYTES;
constexpr size_t kHashBytes = 32;

Status initSodium()
{
    if (sodium_init() < 0)
        return Failure { QStringLiteral("libsodium could not be initialised") };
    return {};
}

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

// The text before the salt in every hash this program writes: Argon2id, version 1.3,
// our memory (in KiB) and passes, one lane.
QByteArray ourHeader()
{
    return QByteArray(crypto_pwhash_argon2id_STRPREFIX) + "v=19$m=" + QByteArray::number(kMemLimit / 1024)
        + ",t=" + QByteArray::number(kOpsLimit) + ",p=1$";
}

// Canonical unpadded base64 of exactly `size` bytes.
bool isBase64Of(QByteArrayView text, size_t size)
{
    QByteArray bytes(static_cast<qsizetype>(size), Qt::Uninitialized);
    size_t length = 0;
    return sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), size, text.data(), text.size(), nullptr,
                             &length, nullptr, sodium_base64_VARIANT_ORIGINAL_NO_PADDING)
        == 0
        && length == size;
}

// Exactly the shape crypto_pwhash_str gives with our limits, nothing before or after:
// libsodium alone would take other lane counts, salt lengths and hash lengths.
bool isOurHashString(QByteArrayView hash)
{
    const QByteArray header = ourHeader();
    if (!hash.startsWith(header))
        return false;
    const QByteArrayView rest = hash.sliced(header.size());
    const qsizetype dollar = rest.indexOf('$');
    return dollar >= 0 && isBase64Of(rest.first(dollar), kSaltBytes) && isBase64Of(rest.sliced(dollar + 1), kHashBytes);
}

} // namespace

QString EncodeToHex(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex()).toUpper();
}

Result<QByteArray> DecodeFromHex(const QString& hex)
{
    // A digit left over means the value was cut or edited: not ours.
    if (hex.size() % 2 != 0)
        return Failure { QStringLiteral("odd number of hexadecimal digits") };
    QByteArray out;
    out.reserve(hex.size() / 2);
    for (qsizetype i = 0; i < hex.size(); i += 2) {
        const int high = hexValue(hex[i]);
        const int low = hexValue(hex[i + 1]);
        if (high < 0 || low < 0)
            return Failure { QStringLiteral("not a hexadecimal pair at %1").arg(i) };
        out.append(static_cast<char>(high * 16 + low));
    }
    return out;
}

QString NormalisePassword(const QString& typed)
{
    return TrimBlanks(UpperAscii(typed));
}

Result<QByteArray> HashPassword(const QString& normalised)
{
    if (Status ready = initSodium(); !ready)
        return Failure { ready.error() };
    const QByteArray utf8 = normalised.toUtf8();
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, utf8.constData(), static_cast<unsigned long long>(utf8.size()), kOpsLimit, kMemLimit)
        != 0)
        return Failure { QStringLiteral("out of memory while hashing the password") };
    return QByteArray(hash);
}

Result<bool> VerifyPassword(const QByteArray& hash, const QString& normalised)
{
    if (Status ready = initSodium(); !ready)
        return Failure { ready.error() };
    // libsodium wants a NUL-terminated string that fits its buffer.
    if (hash.isEmpty() || hash.size() >= crypto_pwhash_STRBYTES || hash.contains('\0'))
        return Failure { QStringLiteral("not a password hash") };
    const QByteArray text = hash + '\0';
    if (!text.startsWith(crypto_pwhash_argon2id_STRPREFIX))
        return Failure { QStringLiteral("not an Argon2id hash") };
    if (!isOurHashString(hash))
        return Failure { QStringLiteral("password hash not in the form this program writes") };
    // Only the cost this program writes is accepted: 0 means exactly these limits.
    const int other = crypto_pwhash_str_needs_rehash(text.constData(), kOpsLimit, kMemLimit);
    if (other < 0)
        return Failure { QStringLiteral("not a password hash") };
    if (other > 0)
        return Failure { QStringLiteral("password hash with a cost this program does not write") };
    const QByteArray utf8 = normalised.toUtf8();
    return crypto_pwhash_str_verify(text.constData(), utf8.constData(), static_cast<unsigned long long>(utf8.size()))
        == 0;
}
