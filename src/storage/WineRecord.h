#pragma once

#include "base/Text.h"

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

// One wine card as stored in a catalogue file: 32 length-prefixed text fields,
// 2997 bytes, no header. The bytes are kept as they are on disk, so reading a
// card is a copy and texts are decoded only when asked for.

enum class Field : int {
    Nome,
    Produttore,
    Designazione,
    Nazione,
    Regione,
    Zona,
    Cantina,
    Annata,
    Invecchiamento,
    Maturazione,
    Colore,
    Profumo,
    Gusto,
    Retrogusto,
    Grado,
    Acidita,
    Sapidita,
    Accostamenti,
    Astringenza,
    Temperatura,
    Fornitore,
    Tel,
    Prezzo,
    Conservazione,
    Consumo,
    Note,
    File01,
    File02,
    File03,
    Desc01,
    Desc02,
    Desc03,
};

inline constexpr int FieldCount = 32;
// The first 26 fields are the card's texts; the last six its attached files.
inline constexpr int TextFieldCount = 26;
inline constexpr int RecordSize = 2997;

// The one table of the fields: what the record format, the windows, the export, the import
// and the label reader know of each.
struct FieldInfo {
    const char* name; // the field's name; its control is "txt" + name
    int width; // N: the most bytes of text
    int offset; // of the length byte, from the start of the record
    const char* heading; // UTF-8; null for the attached files, which no window labels
};

const FieldInfo& fieldInfo(Field field);
inline int fieldWidth(Field field)
{
    return fieldInfo(field).width;
}
inline Field fieldAt(int index)
{
    return static_cast<Field>(index);
}

// The heading of a text field's column in the export grid, the spreadsheets and the import
// ("Nome vino", "Grado alcolico", "Tel."); empty for the attached files.
QString FieldHeading(Field field);
// The caption of a text field in the windows: its heading and a colon ("Nome vino:"), where
// an abbreviation's full stop stands for the colon ("Tel.").
QString FieldCaption(Field field);

// Text of a control to the N + 1 bytes of a field of width N (trailing bytes zero).
QByteArray EncodeCardText(QStringView text, int width);
// A stored field (length byte first) back to text; a length above N is read as N.
QString DecodeCardText(const char* field, int width);
// The bytes DecodeCardText converts: the stored text, clamped to N and trimmed, still in
// the file's code page.
inline std::string_view StoredCardText(const char* field, int width)
{
    const int length = std::min<int>(static_cast<unsigned char>(field[0]), width);
    return TrimBlanks(std::string_view(field + 1, static_cast<size_t>(length)));
}

// What storing a text in a field changed of it.
struct StoredChange {
    bool cut = false; // characters past the field's width were left out
    bool replaced = false; // a character kept is one the code page lacks, stored as "?"
};

class WineRecord
{
public:
    WineRecord() { bytes_.fill(0); }
    // Blank again, as a new record (in place: no temporary record copied over it).
    void clear() { bytes_.fill(0); }

    QString text(Field field) const;
    // The trimmed text as stored, in the file's code page (see StoredCardText).
    std::string_view storedText(Field field) const;
    void setText(Field field, QStringView text);
    // The same for a text in UTF-8, stored byte for byte as setText stores the decoded text,
    // without making a QString of it.
    StoredChange setUtf8Text(Field field, std::string_view utf8);
    // The same for a text already in the file's code page: trimmed and cut to the field's
    // width exactly as setText does, without converting it.
    StoredChange setStoredText(Field field, std::string_view bytes);

    // Length byte as stored, before clamping to the width.
    std::uint8_t storedLength(Field field) const;

    QByteArray serialise() const;
    static WineRecord deserialise(const char* data); // reads RecordSize bytes

    const char* data() const { return bytes_.data(); }
    char* data() { return bytes_.data(); }

    friend bool operator==(const WineRecord&, const WineRecord&) = default;

private:
    std::array<char, RecordSize> bytes_;
};
