/*
 * Checks UTF-8 with a state machine that lasts across feed calls, so a sequence split between two
 * blocks is judged as one. need_ counts the continuation bytes still owed, and low_/high_ bound
 * the next one.
 */
#include "storage/Utf8Check.h"

#include <cstring>

void Utf8Check::feed(const char* data, qsizetype size)
{
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    const auto* end = p + size;
    while (valid_ && p < end) {
        if (need_ == 0) {
            // Plain ASCII, eight bytes at a time.
            while (end - p >= 8) {
                quint64 eight;
                std::memcpy(&eight, p, 8);
                // The mask keeps the top bit of each of the eight bytes, and any set bit leaves
                // the rest to the byte loop.
                if (eight & 0x8080808080808080ull)
                    break;
                p += 8;
            }
            if (p == end)
                break;
        }
        const unsigned char b = *p++;
        if (need_ > 0) {
            if (b < low_ || b > high_) {
                valid_ = false;
                break;
            }
            // Only the first continuation byte has a narrowed range. After E0, for example, it
            // must be A0..BF, and the bytes after it 80..BF.
            low_ = 0x80;
            high_ = 0xBF;
            --need_;
        } else if (b < 0x80) {
            continue;
        } else if (b >= 0xC2 && b <= 0xDF) {
            need_ = 1;
        } else if (b == 0xE0) {
            need_ = 2;
            low_ = 0xA0;
        } else if (b == 0xED) {
            need_ = 2;
            high_ = 0x9F;
        } else if (b >= 0xE1 && b <= 0xEF) {
            need_ = 2;
        } else if (b == 0xF0) {
            need_ = 3;
            low_ = 0x90;
        } else if (b >= 0xF1 && b <= 0xF3) {
            need_ = 3;
        } else if (b == 0xF4) {
            need_ = 3;
            high_ = 0x8F;
        } else {
            valid_ = false;
        }
    }
}

// Plain ASCII, eight bytes at a time.
bool IsAscii(std::string_view bytes)
{
    size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        quint64 eight;
        std::memcpy(&eight, bytes.data() + i, 8);
        if (eight & 0x8080808080808080ull)
            return false;
    }
    for (; i < bytes.size(); ++i) {
        if (static_cast<unsigned char>(bytes[i]) >= 0x80)
            return false;
    }
    return true;
}
