#pragma once

#include <QtGlobal>
#include <string_view>

// Whether bytes are UTF-8: how the import tells a file saved as UTF-8 from one saved in
// Windows-1252, whose accented letters are never valid UTF-8 in practice.

// Strict UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF), fed in blocks.
class Utf8Check
{
public:
    void feed(const char* data, qsizetype size);
    bool valid() const { return valid_ && need_ == 0; }

private:
    int need_ = 0;
    unsigned char low_ = 0x80;
    unsigned char high_ = 0xBF;
    bool valid_ = true;
};

// Plain ASCII, the same bytes in UTF-8 and in Windows-1252.
bool IsAscii(std::string_view bytes);
