/*
 * Reads and rewrites the Valore key of the Accesso section in a small INI-style file in the
 * program folder, and checks a typed password against it. splitLines keeps each line's byte
 * offsets, and find locates the key or the place where a new key goes. The writer splices the new
 * value into the original bytes, so every other line, comment and end of line survives. A missing
 * file or key reads as an empty value, which CheckPassword treats as a mismatch.
 */
#include "startup/PasswordFile.h"

#include "base/FileIo.h"
#include "base/Text.h"
#include "startup/Crypt.h"

#include <QFileInfo>

namespace
{

const QByteArray kSection = "Accesso";
const QByteArray kKey = "Valore";

// Section and key names match regardless of case, so [accesso] and VALORE are found.
bool sameName(QByteArrayView a, QByteArrayView b)
{
    return QString::fromUtf8(a).compare(QString::fromUtf8(b), Qt::CaseInsensitive) == 0;
}

// One line of the file, its end of line excluded.
struct Line {
    qsizetype start;
    qsizetype end;
};

// Where the key's line is in the file, or where a new one goes.
struct Place {
    qsizetype keyLine = -1; // index into lines
    qsizetype sectionEnd = -1; // index of the line after the section's last entry
};

// Lines end at '\n', with one trailing '\r' dropped. A last line without an end of line still
// counts: "a\r\nb" gives {0,1} and {3,4}.
QList<Line> splitLines(const QByteArray& bytes)
{
    QList<Line> lines;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        const qsizetype next = end < 0 ? bytes.size() : end + 1;
        if (end < 0)
            end = bytes.size();
        if (end > start && bytes[end - 1] == '\r')
            --end;
        lines.append({ start, end });
        start = next;
    }
    return lines;
}

QByteArrayView text(const QByteArray& bytes, const Line& line)
{
    return QByteArrayView(bytes).sliced(line.start, line.end - line.start);
}

// A section header's name, or a null view when the line is no header.
QByteArrayView sectionName(QByteArrayView line)
{
    line = line.trimmed();
    if (!line.startsWith('[') || !line.contains(']'))
        return {};
    // The name lies between '[' and the first ']' and is trimmed: "[ Accesso ] x" gives Accesso.
    return line.sliced(1, line.indexOf(']') - 1).trimmed();
}

bool isComment(QByteArrayView line)
{
    line = line.trimmed();
    return line.startsWith(';') || line.startsWith('#');
}

// Only the first Accesso section is searched. Comments, blank lines and lines without '=' are
// skipped and do not move sectionEnd. sectionEnd starts just past the header and moves past each
// entry, so for "[Accesso]\nA=1\n\n[X]" a new key goes after A=1, before the blank line.
Place find(const QByteArray& bytes, const QList<Line>& lines)
{
    Place place;
    bool inSection = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArrayView line = text(bytes, lines[i]);
        const QByteArrayView header = sectionName(line);
        if (!header.isNull()) {
            if (inSection)
                break; // the first section of the name is the one read
            inSection = sameName(header, kSection);
            if (inSection)
                place.sectionEnd = i + 1;
            continue;
        }
        if (!inSection || isComment(line) || line.trimmed().isEmpty())
            continue;
        const qsizetype equals = line.indexOf('=');
        if (equals < 0)
            continue;
        place.sectionEnd = i + 1;
        if (sameName(line.first(equals).trimmed(), kKey)) {
            place.keyLine = i;
            return place;
        }
    }
    return place;
}

QByteArray valueOf(QByteArrayView line)
{
    // The value is the text after the first '=', trimmed, with one enclosing pair of double quotes
    // removed.
    QByteArrayView value = line.sliced(line.indexOf('=') + 1).trimmed();
    if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
        value = value.sliced(1, value.size() - 2);
    return value.toByteArray();
}

Result<QByteArray> readFile(const QString& path)
{
    const QFileInfo info(path);
    // A missing file is not an error: it reads as empty, which gives no key when reading and a new
    // section when writing.
    if (!info.exists() && !info.isSymLink())
        return QByteArray();
    return FileIo::ReadWholeFile(path, PasswordFileLimit);
}

} // namespace

QString PasswordFilePath(const QString& programFolder)
{
    return programFolder + PasswordFileName;
}

Result<QString> ReadPasswordValue(const QString& programFolder)
{
    const Result<QByteArray> bytes = readFile(PasswordFilePath(programFolder));
    if (!bytes)
        return Failure { bytes.error() };
    const QList<Line> lines = splitLines(bytes.value());
    const Place place = find(bytes.value(), lines);
    if (place.keyLine < 0)
        return QString();
    return QString::fromUtf8(valueOf(text(bytes.value(), lines[place.keyLine])));
}

Status WritePasswordValue(const QString& programFolder, const QString& value)
{
    const QString path = PasswordFilePath(programFolder);
    const Result<QByteArray> read = readFile(path);
    if (!read)
        return read.status();
    const QByteArray& old = read.value();
    // New lines use CRLF when the file already contains any, otherwise LF.
    const QByteArray eol = old.contains("\r\n") ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
    const QList<Line> lines = splitLines(old);
    const Place place = find(old, lines);

    QByteArray updated;
    if (place.keyLine >= 0) {
        // Only the value changes; the key keeps its spelling and the line its neighbours.
        const Line& line = lines[place.keyLine];
        const qsizetype equals = old.indexOf('=', line.start);
        // Everything up to the '=' is kept, including spacing around the key. The old value,
        // quotes included, is replaced by the bare value, and the line keeps its own end of line.
        updated = old.first(equals + 1) + value.toUtf8() + old.sliced(line.end);
    } else if (place.sectionEnd >= 0) {
        // sectionEnd is one past the last line when the section ends the file; the key is then
        // appended at the end.
        const qsizetype at = place.sectionEnd < lines.size() ? lines[place.sectionEnd].start : old.size();
        QByteArray before = old.first(at);
        // A last line without an end of line gets one first, so the new key never joins it.
        if (!before.isEmpty() && !before.endsWith('\n'))
            before += eol;
        updated = before + kKey + '=' + value.toUtf8() + eol + old.sliced(at);
    } else {
        updated = old;
        if (!updated.isEmpty() && !updated.endsWith('\n'))
            updated += eol;
        updated += '[' + kSection + ']' + eol + kKey + '=' + value.toUtf8() + eol;
    }
    return FileIo::WriteWholeFile(path, updated);
}

Result<QString> StoredValueFor(const QString& password)
{
    const Result<QByteArray> hash = HashPassword(NormalisePassword(password));
    if (!hash)
        return Failure { hash.error() };
    return EncodeToHex(hash.value());
}

Result<bool> CheckPassword(const QString& programFolder, const QString& typed, QString* valueRead)
{
    const Result<QString> read = ReadPasswordValue(programFolder);
    if (!read)
        return Failure { read.error() };
    const QString value = TrimBlanks(read.value());
    if (valueRead)
        *valueRead = value;
    // An empty or missing value is a plain mismatch, not a failure, so no typed password matches
    // it.
    if (value.isEmpty())
        return false;
    const Result<QByteArray> hash = DecodeFromHex(value);
    if (!hash)
        return Failure { hash.error() };
    return VerifyPassword(hash.value(), NormalisePassword(typed));
}
