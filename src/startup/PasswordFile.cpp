#include "startup/PasswordFile.h"

#include "startup/Crypt.h"
#include "storage/WineRecord.h"

#include <QFileInfo>
#include <QSettings>

namespace
{

const QString kKey = QStringLiteral("Accesso/Valore");

} // namespace

std::function<bool(const QString& path)> passwordWriteFailureForTesting;

QString PasswordFilePath(const QString& programFolder)
{
    return programFolder + PasswordFileName;
}

QString ReadPasswordValue(const QString& programFolder)
{
    const QString path = PasswordFilePath(programFolder);
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    // QSettings reads a directory or an unreadable file as empty; that is a damaged install.
    if (!info.isFile() || !info.isReadable())
        throw PasswordFileError("the password file cannot be read");
    QSettings settings(path, QSettings::IniFormat);
    const QVariant stored = settings.value(kKey);
    if (settings.status() != QSettings::NoError)
        throw PasswordFileError("the password file cannot be read");
    // A value with a comma reads back as a list: it is not hexadecimal pairs, so it is damaged.
    if (stored.isValid() && stored.typeId() != QMetaType::QString)
        throw PasswordFileError("the stored password is not a single value");
    const QString value = stored.toString();
    return value;
}

void WritePasswordValue(const QString& programFolder, const QString& value)
{
    const QString path = PasswordFilePath(programFolder);
    const QFileInfo info(path);
    if ((info.exists() && !info.isFile()) || (passwordWriteFailureForTesting && passwordWriteFailureForTesting(path)))
        throw PasswordFileError("the password file cannot be written");
    QSettings settings(path, QSettings::IniFormat);
    settings.setValue(kKey, value);
    settings.sync();
    if (settings.status() != QSettings::NoError)
        throw PasswordFileError("the password file cannot be written");
}

QString StoredValueFor(const QString& password)
{
    return EncodeToHex(HashPassword(NormalisePassword(password)));
}

PasswordCheck CheckPassword(const QString& programFolder, const QString& typed, QString* valueRead)
{
    try {
        const QString value = TrimBlanks(ReadPasswordValue(programFolder));
        if (valueRead)
            *valueRead = value;
        if (value.isEmpty())
            return PasswordCheck::Mismatch;
        const QByteArray hash = DecodeFromHex(value);
        return VerifyPassword(hash, NormalisePassword(typed)) ? PasswordCheck::Match : PasswordCheck::Mismatch;
    } catch (const PasswordFileError&) {
        return PasswordCheck::Unreadable;
    } catch (const CryptError&) {
        return PasswordCheck::Unreadable;
    }
}
