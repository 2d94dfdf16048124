#include "storage/WineRecord.h"

#include "storage/Cp1252.h"

#include <algorithm>
#include <cstring>

namespace
{

constexpr std::array<FieldInfo, FieldCount> kFields = { {
    { "Nome", 50, 0, "Nome vino" },
    { "Produttore", 50, 51, "Produttore" },
    { "Designazione", 50, 102, "Designazione" },
    { "Nazione", 50, 153, "Nazione" },
    { "Regione", 50, 204, "Regione" },
    { "Zona", 50, 255, "Zona" },
    { "Cantina", 50, 306, "Cantina" },
    { "Annata", 50, 357, "Annata" },
    { "Invecchiamento", 50, 408, "Invecchiamento" },
    { "Maturazione", 50, 459, "Maturazione" },
    { "Colore", 50, 510, "Colore" },
    { "Profumo", 50, 561, "Profumo" },
    { "Gusto", 50, 612, "Gusto" },
    { "Retrogusto", 50, 663, "Retrogusto" },
    { "Grado", 50, 714, "Grado alcolico" },
    { "Acidita", 50, 765, "Acidità" },
    { "Sapidita", 50, 816, "Sapidità" },
    { "Accostamenti", 50, 867, "Accostamenti gastronomici" },
    { "Astringenza", 50, 918, "Astringenza" },
    { "Temperatura", 50, 969, "Temperatura di servizio" },
    { "Fornitore", 50, 1020, "Fornitore" },
    { "Tel", 50, 1071, "Tel." },
    { "Prezzo", 15, 1122, "Prezzo" },
    { "Conservazione", 50, 1138, "Contenitore per conservazione" },
    { "Consumo", 50, 1189, "Contenitore per consumo" },
    { "Note", 250, 1240, "Note" },
    { "File01", 250, 1491, nullptr },
    { "File02", 250, 1742, nullptr },
    { "File03", 250, 1993, nullptr },
    { "Desc01", 250, 2244, nullptr },
    { "Desc02", 250, 2495, nullptr },
    { "Desc03", 250, 2746, nullptr },
} };

constexpr bool tableIsPacked()
{
    int offset = 0;
    for (const auto& f : kFields) {
        if (f.offset != offset)
            return false;
        offset += f.width + 1;
    }
    return offset == RecordSize;
}
static_assert(tableIsPacked(), "fields must lie back to back and fill the record");

constexpr bool textFieldsAreHeaded()
{
    for (int f = 0; f < FieldCount; ++f)
        if ((kFields[static_cast<size_t>(f)].heading != nullptr) != (f < TextFieldCount))
            return false;
    return true;
}
static_assert(textFieldsAreHeaded(), "every text field, and no attached file, has a heading");

// The one rule for storing a text in a field of width N, whatever the text's encoding: at
// most 255 UTF-16 units of the trimmed text, one byte for each character (a "?" for one
// outside the code page; a surrogate pair is one character, and so is half of one cut off
// by the 255 units), then at most N bytes. `next(c, units)` gives the characters in turn
// and false after the last.
template <typename Next> StoredChange StoreText(char* field, int width, Next next)
{
    StoredChange change;
    int length = 0; // bytes stored
    int units = 0;
    char32_t c = 0;
    int need = 0;
    while (next(c, need)) {
        if (units >= 255 || length >= width) {
            change.cut = true;
            break;
        }
        units += need;
        if (c < 0x80) { // most of any text, and the same byte in every encoding
            field[1 + length++] = static_cast<char>(c);
            continue;
        }
        bool outside = false;
        field[1 + length++] = Cp1252::encode(c, outside);
        change.replaced = change.replaced || outside;
    }
    field[0] = static_cast<char>(length);
    std::memset(field + 1 + length, 0, static_cast<size_t>(width - length));
    return change;
}

// The characters of a UTF-16 text; a surrogate without its other half is a character too.
auto Utf16Characters(QStringView text)
{
    return [text, i = qsizetype(0)](char32_t& c, int& units) mutable {
        if (i >= text.size())
            return false;
        const char16_t u = text[i].unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
            c = QChar::surrogateToUcs4(u, text[i + 1].unicode());
            units = 2;
        } else {
            c = u;
            units = 1;
        }
        i += units;
        return true;
    };
}

// The characters of UTF-8 bytes. The import checks its file before reading it, so a broken
// sequence means the file changed meanwhile: each is one U+FFFD.
auto Utf8Characters(std::string_view bytes)
{
    return [p = reinterpret_cast<const unsigned char*>(bytes.data()), end = bytes.size(),
            i = size_t(0)](char32_t& c, int& units) mutable {
        if (i >= end)
            return false;
        c = p[i];
        size_t n = 1;
        if (c >= 0xC0) {
            n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
            if (i + n > end) {
                n = end - i;
                c = 0xFFFD;
            } else if (n == 2) {
                c = ((c & 0x1F) << 6) | (p[i + 1] & 0x3Fu);
            } else if (n == 3) {
                c = ((c & 0x0F) << 12) | ((p[i + 1] & 0x3Fu) << 6) | (p[i + 2] & 0x3Fu);
            } else {
                c = ((c & 0x07) << 18) | ((p[i + 1] & 0x3Fu) << 12) | ((p[i + 2] & 0x3Fu) << 6) | (p[i + 3] & 0x3Fu);
            }
        } else if (c >= 0x80) {
            c = 0xFFFD;
        }
        i += n;
        units = c >= 0x10000 ? 2 : 1;
        return true;
    };
}

} // namespace

const FieldInfo& fieldInfo(Field field)
{
    return kFields[static_cast<size_t>(field)];
}

QString FieldHeading(Field field)
{
    return QString::fromUtf8(fieldInfo(field).heading);
}

QString FieldCaption(Field field)
{
    const QString heading = FieldHeading(field);
    if (heading.isEmpty() || heading.endsWith(QLatin1Char('.')))
        return heading;
    return heading + QLatin1Char(':');
}

QByteArray EncodeCardText(QStringView text, int width)
{
    QByteArray field(width + 1, '\0');
    StoreText(field.data(), width, Utf16Characters(TrimBlanksView(text)));
    return field;
}

QString DecodeCardText(const char* field, int width)
{
    const std::string_view text = StoredCardText(field, width);
    return Cp1252::toUnicode(text.data(), static_cast<qsizetype>(text.size()));
}

QString WineRecord::text(Field field) const
{
    const FieldInfo& info = fieldInfo(field);
    return DecodeCardText(bytes_.data() + info.offset, info.width);
}

std::string_view WineRecord::storedText(Field field) const
{
    const FieldInfo& info = fieldInfo(field);
    return StoredCardText(bytes_.data() + info.offset, info.width);
}

void WineRecord::setText(Field field, QStringView text)
{
    const FieldInfo& info = fieldInfo(field);
    StoreText(bytes_.data() + info.offset, info.width, Utf16Characters(TrimBlanksView(text)));
}

StoredChange WineRecord::setUtf8Text(Field field, std::string_view utf8)
{
    const FieldInfo& info = fieldInfo(field);
    return StoreText(bytes_.data() + info.offset, info.width, Utf8Characters(TrimBlanks(utf8)));
}

StoredChange WineRecord::setStoredText(Field field, std::string_view bytes)
{
    const FieldInfo& info = fieldInfo(field);
    const std::string_view text = TrimBlanks(bytes);
    const size_t length = std::min<size_t>(text.size(), static_cast<size_t>(info.width));
    char* at = bytes_.data() + info.offset;
    at[0] = static_cast<char>(length);
    if (length > 0) // an empty view may have no data pointer
        std::memcpy(at + 1, text.data(), length);
    std::memset(at + 1 + length, 0, static_cast<size_t>(info.width) - length);
    return { text.size() > length, false };
}

std::uint8_t WineRecord::storedLength(Field field) const
{
    return static_cast<std::uint8_t>(bytes_[static_cast<size_t>(fieldInfo(field).offset)]);
}

QByteArray WineRecord::serialise() const
{
    // Whatever lies after a field's text is written as zeros.
    QByteArray out(bytes_.data(), RecordSize);
    for (const auto& f : kFields) {
        const int length = std::min<int>(static_cast<unsigned char>(out[f.offset]), f.width);
        out[f.offset] = static_cast<char>(length);
        std::memset(out.data() + f.offset + 1 + length, 0, static_cast<size_t>(f.width - length));
    }
    return out;
}

WineRecord WineRecord::deserialise(const char* data)
{
    WineRecord record;
    std::memcpy(record.bytes_.data(), data, RecordSize);
    return record;
}
