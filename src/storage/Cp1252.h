#pragma once

#include <QByteArray>
#include <QString>

// Windows-1252, the code page of the catalogue files, in both directions and
// independent of the machine's locale.
namespace Cp1252
{

// The code page's byte for one character, or '?' with `outside` set when it has none.
char encode(char32_t c, bool& outside);
// A character the code page cannot hold becomes '?'.
QByteArray fromUnicode(QStringView text);
QString toUnicode(const char* bytes, qsizetype length);
inline QString toUnicode(const QByteArray& bytes)
{
    return toUnicode(bytes.constData(), bytes.size());
}

} // namespace Cp1252
