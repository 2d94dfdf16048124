/*
 * Builds hit lines from fixed-size byte slots. fill() copies a card's name, producer, supplier and
 * telephone into fixed widths and its price after a length byte; appendLine() turns those bytes
 * into text through a byte-to-character table built once from the code page conversion. HitLine()
 * does both for one record in a buffer on the stack.
 */
#include "search/HitLine.h"

#include "storage/Cp1252.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace
{

// The text is cut to the width or padded with blanks: a 5-byte name in width 30 gives its 5 bytes
// and 25 blanks.
void putFitted(char* slot, int at, int width, std::string_view text)
{
    const size_t length = std::min(text.size(), size_t(width));
    std::memcpy(slot + at, text.data(), length);
    std::memset(slot + at + length, ' ', size_t(width) - length);
}

} // namespace

namespace HitSlot
{

// Byte to character, taken once from the code page conversion itself.
const std::array<char16_t, 256>& codePage()
{
    // A static local is built once, on first use, even when several threads call at once.
    static const std::array<char16_t, 256> table = [] {
        char bytes[256];
        for (int i = 0; i < 256; ++i)
            bytes[i] = static_cast<char>(i);
        const QString text = Cp1252::toUnicode(bytes, 256);
        std::array<char16_t, 256> out {};
        for (int i = 0; i < 256; ++i)
            out[static_cast<size_t>(i)] = text[i].unicode();
        return out;
    }();
    return table;
}

void fill(char* slot, const WineRecord& record)
{
    putFitted(slot, Nome, 30, record.storedText(Field::Nome));
    putFitted(slot, Produttore, 30, record.storedText(Field::Produttore));
    putFitted(slot, Fornitore, 30, record.storedText(Field::Fornitore));
    putFitted(slot, Tel, 18, record.storedText(Field::Tel));
    const std::string_view price = record.storedText(Field::Prezzo);
    // The price length is kept in one byte and read back as unsigned char, so up to 255 bytes.
    slot[PriceLength] = static_cast<char>(price.size());
    std::memcpy(slot + Price, price.data(), price.size());
}

qsizetype size()
{
    // The fixed fields, the length byte and room for the longest price the field allows.
    static const qsizetype size = Price + fieldWidth(Field::Prezzo);
    return size;
}

void appendLine(QString& line, const char* slot)
{
    const auto& page = codePage();
    const auto put = [&](int from, int length) {
        const qsizetype start = line.size();
        line.resize(start + length);
        QChar* out = line.data() + start;
        for (int i = 0; i < length; ++i)
            out[i] = QChar(page[static_cast<unsigned char>(slot[from + i])]);
    };
    put(Nome, 30);
    line += u"  Produttore: ";
    put(Produttore, 30);
    line += u"  Fornitore: ";
    put(Fornitore, 30);
    line += u"  Tel. ";
    put(Tel, 18);
    line += u"  \u20AC ";
    // The price has no fixed width, so only its stored length is shown.
    put(Price, static_cast<unsigned char>(slot[PriceLength]));
}

QString line(const char* slot)
{
    QString line;
    // 146 is the fixed part of the line: 30+14+30+13+30+7+18+4 characters of fields and labels,
    // before the price.
    line.reserve(146 + fieldWidth(Field::Prezzo));
    appendLine(line, slot);
    return line;
}

} // namespace HitSlot

QString HitLine(const WineRecord& record)
{
    // The price can be as long as its length byte can say, so 256 bytes after the fixed part cover
    // any slot.
    std::array<char, HitSlot::Price + 256> slot;
    HitSlot::fill(slot.data(), record);
    return HitSlot::line(slot.data());
}

bool SameHitLine(QStringView a, QStringView b)
{
    return TrimBlanksView(a) == TrimBlanksView(b);
}
