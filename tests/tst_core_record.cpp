/*
 * Checks the fixed-size card record: the field offsets and widths that form the file layout, the
 * words tied to each field, and how text is encoded into a field slot and read back. A slot is a
 * length byte followed by width bytes of single-byte code-page text, padded with zeros. Decoding
 * trusts only the length byte, clamped to the width. Tests either go through WineRecord's setText,
 * serialise and deserialise, or call EncodeCardText and DecodeCardText on a single slot. Each
 * _data function feeds rows to the slot of the same name through QFETCH.
 */
#include "storage/Cp1252.h"
#include "storage/WineRecord.h"

#include <QTest>

class TestRecord : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void layout();
    void wordsOfAField_data();
    void wordsOfAField();
    void encode_data();
    void encode();
    void codePageRoundTrip_data();
    void codePageRoundTrip();
    void decodeIgnoresStrayBytesAndClampsLength();
    void serialiseWritesZerosAfterTexts();
};

void TestRecord::layout()
{
    // Offsets are the file format: Prezzo (width 15) shifts everything after it.
    QCOMPARE(fieldInfo(Field::Nome).offset, 0);
    QCOMPARE(fieldInfo(Field::Tel).offset, 1071);
    QCOMPARE(fieldInfo(Field::Prezzo).offset, 1122);
    QCOMPARE(fieldInfo(Field::Prezzo).width, 15);
    // Each slot takes its width plus one length byte, so Prezzo at 1122 taking 15 + 1 bytes puts
    // Conservazione at 1122 + 16 = 1138.
    QCOMPARE(fieldInfo(Field::Conservazione).offset, 1138);
    QCOMPARE(fieldInfo(Field::Note).offset, 1240);
    QCOMPARE(fieldInfo(Field::Desc03).offset, 2746);
    // The last slot ends the record: with RecordSize 2997, checked below, Desc03 at 2746 has width
    // 2997 - 2746 - 1 = 250.
    QCOMPARE(fieldInfo(Field::Desc03).offset + fieldInfo(Field::Desc03).width + 1, RecordSize);

    WineRecord record;
    record.setText(Field::Conservazione, QStringLiteral("Cantina"));
    const QByteArray bytes = record.serialise();
    // A record with a single text still serialises to the full record size.
    QCOMPARE(bytes.size(), 2997);
    // Length byte 7 for "Cantina" sits at the slot's offset, and the text starts one byte later,
    // at 1139.
    QCOMPARE(int(bytes[1138]), 7);
    QCOMPARE(bytes.mid(1139, 7), QByteArray("Cantina"));
}

void TestRecord::wordsOfAField_data()
{
    // Heading is the field's display words, caption its form label, and control the widget name
    // built from the field's ASCII name with a "txt" prefix.
    QTest::addColumn<Field>("field");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("control");

    QTest::newRow("name is more than the field's name")
        << Field::Nome << QStringLiteral("Nome vino") << QStringLiteral("Nome vino:") << QStringLiteral("txtNome");
    QTest::newRow("plain") << Field::Annata << QStringLiteral("Annata") << QStringLiteral("Annata:")
                           << QStringLiteral("txtAnnata");
    QTest::newRow("accent in the words, not in the name")
        << Field::Acidita << QStringLiteral("Acidit\u00e0") << QStringLiteral("Acidit\u00e0:")
        << QStringLiteral("txtAcidita");
    // The caption adds a colon to the heading, except after a full stop as in "Tel." and for a
    // field with no words.
    QTest::newRow("abbreviation keeps its full stop")
        << Field::Tel << QStringLiteral("Tel.") << QStringLiteral("Tel.") << QStringLiteral("txtTel");
    QTest::newRow("several words") << Field::Conservazione << QStringLiteral("Contenitore per conservazione")
                                   << QStringLiteral("Contenitore per conservazione:")
                                   << QStringLiteral("txtConservazione");
    QTest::newRow("hidden from the export grid, still headed")
        << Field::Astringenza << QStringLiteral("Astringenza") << QStringLiteral("Astringenza:")
        << QStringLiteral("txtAstringenza");
    // File01 has neither heading nor caption, yet it still has a control name.
    QTest::newRow("attached file: no words") << Field::File01 << QString() << QString() << QStringLiteral("txtFile01");
}

void TestRecord::wordsOfAField()
{
    QFETCH(Field, field);
    QFETCH(QString, heading);
    QFETCH(QString, caption);
    QFETCH(QString, control);
    QCOMPARE(FieldHeading(field), heading);
    QCOMPARE(FieldCaption(field), caption);
    QCOMPARE(QStringLiteral("txt") + QLatin1String(fieldInfo(field).name), control);
}

void TestRecord::encode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QByteArray>("stored"); // text bytes; the length byte is their count
    QTest::addColumn<QString>("readBack");

    // Empty input and input of blanks alone both store length 0 and read back empty.
    QTest::newRow("empty") << QString() << 50 << QByteArray() << QString();
    QTest::newRow("blanks only") << QStringLiteral("   \t ") << 50 << QByteArray() << QString();
    QTest::newRow("trimmed both ends") << QStringLiteral("  Barolo  ") << 50 << QByteArray("Barolo")
                                       << QStringLiteral("Barolo");
    // Trimming removes blanks and control characters such as CR, LF, 0x01 and 0x1F at both ends
    // only, and the double inner space survives.
    QTest::newRow("control characters trimmed, inner kept")
        << QStringLiteral("\x01\r\nVino  rosso\x1f") << 50 << QByteArray("Vino  rosso")
        << QStringLiteral("Vino  rosso");
    // 49 A's, a blank and 10 B's make 60 characters. The cut at 50 keeps the blank as byte 50, so
    // the stored length is 50, and reading trims it back to 49 A's. Trimming on write therefore
    // happens before the cut.
    const QString sixty = QStringLiteral("A").repeated(49) + QStringLiteral(" ") + QStringLiteral("B").repeated(10);
    QTest::newRow("cut at 50, trailing space trimmed on read")
        << sixty << 50 << sixty.left(50).toLatin1() << QStringLiteral("A").repeated(49);
    QTest::newRow("price cut at 15") << QStringLiteral("12345678901234567890") << 15 << QByteArray("123456789012345")
                                     << QStringLiteral("123456789012345");
    QTest::newRow("note takes 250") << QStringLiteral("n").repeated(300) << 250 << QByteArray(250, 'n')
                                    << QStringLiteral("n").repeated(250);
    // U+00A0 maps to byte 0xA0, and neither trim treats it as a blank.
    QTest::newRow("non-breaking space is not a blank")
        << QStringLiteral("\u00a0x\u00a0") << 50 << QByteArray("\xa0x\xa0") << QStringLiteral("\u00a0x\u00a0");
}

void TestRecord::encode()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QByteArray, stored);
    QFETCH(QString, readBack);

    const QByteArray field = EncodeCardText(text, width);
    // A slot is exactly width + 1 bytes: the length byte, the text bytes, then zeros up to the
    // width.
    QCOMPARE(field.size(), width + 1);
    // The cast to unsigned char keeps lengths above 127, such as the note's 250, from reading as
    // negative.
    QCOMPARE(int(static_cast<unsigned char>(field[0])), stored.size());
    QCOMPARE(field.mid(1, stored.size()), stored);
    QCOMPARE(field.mid(1 + stored.size()), QByteArray(width - stored.size(), '\0'));
    QCOMPARE(DecodeCardText(field.constData(), width), readBack);
}

void TestRecord::codePageRoundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("readBack");
    // Characters the single-byte code page has, such as the euro sign, accented vowels and
    // typographic quotes, survive the file unchanged.
    QTest::newRow("euro and accents") << QStringLiteral("€ 12,50 Sapidità è più Perché À")
                                      << QStringLiteral("€ 12,50 Sapidità è più Perché À");
    QTest::newRow("typographic quotes and dashes")
        << QStringLiteral("“Riserva” – l’annata…") << QStringLiteral("“Riserva” – l’annata…");
    // Characters outside the code page become one "?" each.
    QTest::newRow("cyrillic") << QStringLiteral("Вино") << QStringLiteral("????");
    QTest::newRow("chinese") << QStringLiteral("葡萄酒") << QStringLiteral("???");
    // The wine glass is two UTF-16 units in the QString but one character, so it is stored as a
    // single "?" and the stored length is 3.
    QTest::newRow("emoji is one character") << QStringLiteral("a🍷b") << QStringLiteral("a?b");
}

void TestRecord::codePageRoundTrip()
{
    QFETCH(QString, text);
    QFETCH(QString, readBack);
    WineRecord record;
    record.setText(Field::Note, text);
    const WineRecord back = WineRecord::deserialise(record.serialise().constData());
    QCOMPARE(back.text(Field::Note), readBack);
    // One byte per character in the file.
    QCOMPARE(int(back.storedLength(Field::Note)), readBack.size());
    // The euro sign encodes to byte 0x80 and decodes back from it, alongside 0xE8 for è.
    QCOMPARE(Cp1252::fromUnicode(QStringLiteral("€")), QByteArray("\x80"));
    QCOMPARE(Cp1252::toUnicode(QByteArray("\xe8\x80")), QStringLiteral("è€"));
}

void TestRecord::decodeIgnoresStrayBytesAndClampsLength()
{
    WineRecord clean;
    clean.setText(Field::Nome, QStringLiteral("Barolo"));
    clean.setText(Field::Prezzo, QStringLiteral("12,50"));
    QByteArray dirty = clean.serialise();
    // Leftovers of a longer text after each field's own text.
    for (int f = 0; f < FieldCount; ++f) {
        const FieldInfo& info = fieldInfo(fieldAt(f));
        const int length = static_cast<unsigned char>(dirty[info.offset]);
        for (int i = length + 1; i <= info.width; ++i)
            dirty[info.offset + i] = 'Z';
    }
    const WineRecord read = WineRecord::deserialise(dirty.constData());
    for (int f = 0; f < FieldCount; ++f)
        QCOMPARE(read.text(fieldAt(f)), clean.text(fieldAt(f)));

    // A length byte above the width is read as the width.
    QByteArray field(16, 'x');
    field[0] = char(200);
    QCOMPARE(DecodeCardText(field.constData(), 15), QStringLiteral("x").repeated(15));
    field[0] = char(255);
    // Length 255 against the note width of 250 yields 250 characters, so the clamp also holds for
    // length bytes above 127.
    QByteArray note(251, 'y');
    note[0] = char(255);
    QCOMPARE(DecodeCardText(note.constData(), 250).size(), 250);
}

void TestRecord::serialiseWritesZerosAfterTexts()
{
    // Every byte starts as 'Q' and every length byte is set to 3, so each slot reads as "QQQ" with
    // Q's left after it. Serialise must write zeros there instead of carrying them over.
    QByteArray dirty(RecordSize, 'Q');
    for (int f = 0; f < FieldCount; ++f)
        dirty[fieldInfo(fieldAt(f)).offset] = char(3);
    dirty[fieldInfo(Field::Prezzo).offset] = char(99); // above the width: clamped
    const QByteArray written = WineRecord::deserialise(dirty.constData()).serialise();
    const FieldInfo& nome = fieldInfo(Field::Nome);
    // Nome's slot holds length byte 3 and three Q's, followed by width - 3 zero bytes up to the
    // slot's end.
    QCOMPARE(written.mid(nome.offset, 4), QByteArray("\x03QQQ"));
    QCOMPARE(written.mid(nome.offset + 4, nome.width - 3), QByteArray(nome.width - 3, '\0'));
    const FieldInfo& prezzo = fieldInfo(Field::Prezzo);
    // Prezzo's length 99 is clamped to its width 15 on read, so it is written back as 15 with all
    // 15 Q's.
    QCOMPARE(int(written[prezzo.offset]), 15);
    QCOMPARE(written.mid(prezzo.offset + 1, 15), QByteArray(15, 'Q'));
}

// QTEST_APPLESS_MAIN runs the tests without an application object, and nothing here draws.
QTEST_APPLESS_MAIN(TestRecord)
#include "tst_core_record.moc"
