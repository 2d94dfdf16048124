#pragma once

#include <QString>
#include <QStringView>
#include <string_view>

// The program's own rules for texts, the same on every machine whatever its locale.

// A blank is any character whose code is 32 or lower: the space and the control characters.
constexpr bool IsBlank(char16_t c)
{
    return c <= 32;
}
// Removes leading and trailing blanks; inner ones stay.
QStringView TrimBlanksView(QStringView text);
QString TrimBlanks(QStringView text);

// The same on bytes of a single-byte code page (Windows-1252) or of UTF-8: in both, a byte
// of 32 or lower is exactly a blank.
inline std::string_view TrimBlanks(std::string_view bytes)
{
    // Inline: it runs for every field of every card when a large catalogue is read.
    size_t begin = 0;
    size_t end = bytes.size();
    while (begin < end && static_cast<unsigned char>(bytes[begin]) <= 32)
        ++begin;
    while (end > begin && static_cast<unsigned char>(bytes[end - 1]) <= 32)
        --end;
    return bytes.substr(begin, end - begin);
}

// Case is folded for the 26 ASCII letters only: accented and all other characters stay.
constexpr char16_t LowerAscii(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
}
constexpr char16_t UpperAscii(char16_t c)
{
    return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
}
// The same on single bytes of the card files' code page, where A..Z are the ASCII ones.
constexpr char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
}
QString LowerAscii(QStringView text);
QString UpperAscii(QStringView text);
// Compares by code after turning a..z into A..Z: negative, zero or positive.
int CompareFoldingAscii(QStringView a, QStringView b);
