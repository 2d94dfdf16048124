/*
 * Exercises the search path from filters to a printed summary. CardFilter counts which non-blank
 * filter strings occur in their own fields of a card. HitLine turns a card into a fixed-column
 * text line. HitLines holds such lines with the card position each came from; it sorts them, finds
 * text in them and tells which card a line opens. CollectHits fills it from an open
 * CatalogueStore, and DrawSummary paints the lines to a PDF. The PDF tests read the file back with
 * the pdfinfo and pdftotext command-line tools, so those must be on the path.
 */
#include "Fixtures.h"
#include "search/CardFilter.h"
#include "search/HitLine.h"
#include "search/HitLines.h"
#include "search/HitOrder.h"
#include "search/SummaryPage.h"
#include "storage/CatalogueStore.h"

#include <QMap>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace
{

using Filters = std::array<QString, SearchFilterCount>;

// Builds a card through the CardWith fixture with only the five fields a hit line shows. Every
// other field stays empty.
WineRecord card(const QString& nome, const QString& produttore, const QString& fornitore = {}, const QString& tel = {},
                const QString& prezzo = {})
{
    return CardWith({ { Field::Nome, nome },
                      { Field::Produttore, produttore },
                      { Field::Fornitore, fornitore },
                      { Field::Tel, tel },
                      { Field::Prezzo, prezzo } });
}

// Sets only the first two filter slots, which the matching rows pair with the card's name and
// producer. The other slots stay null and do not count.
Filters filters(const QString& nome, const QString& produttore = {})
{
    Filters f;
    f[0] = nome;
    f[1] = produttore;
    return f;
}

// Returns the tool's standard output. It returns an empty string when the tool does not finish
// within 30 seconds or exits non-zero, so later comparisons fail instead of hanging.
QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The summary as a PDF file, read back: page texts (layout kept) and pdfinfo's report.
struct PrintedSummary {
    // Page texts split at form feeds, as pdftotext -layout prints them.
    QStringList pages;
    // The whole pdfinfo report, searched for page size and page count.
    QString info;
};

PrintedSummary printSummary(const QString& path, const QList<QString>& lines)
{
    {
        QPdfWriter writer(path);
        // The inner scope destroys the writer, which ends the PDF before the tools read the file.
        // The fixed date makes the footer text predictable. If drawing fails, the empty result has
        // no pages.
        if (!DrawSummary(writer, lines, QDate(2025, 3, 5)))
            return {};
    }
    PrintedSummary printed;
    printed.info = run(QStringLiteral("pdfinfo"), { path });
    QStringList pages = run(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), path, QStringLiteral("-") })
                            .split(QLatin1Char('\f'));
    // A blank piece after the last form feed is dropped so it does not count as a page.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    printed.pages = pages;
    return printed;
}

// One word and the top-left corner of its box, in PDF points.
struct WordBox {
    QString text;
    double x;
    double y; // top, in points from the top of the page
};

// Words of the first page with their places, as pdftotext -bbox reports them.
QList<WordBox> wordBoxes(const QString& path)
{
    // -f 1 -l 1 limits the output to the first page, and -bbox wraps each word in a word element
    // that carries its box.
    const QString html = run(QStringLiteral("pdftotext"),
                             { QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                               QStringLiteral("1"), path, QStringLiteral("-") });
    // Captures xMin, yMin and the word text as written in the output.
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
    QList<WordBox> boxes;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        boxes.append({ m.captured(3), m.captured(1).toDouble(), m.captured(2).toDouble() });
    }
    return boxes;
}

// 72 points per inch over 25.4 mm per inch gives about 2.835 points per mm.
constexpr double kPointsPerMm = 72.0 / 25.4;
constexpr double kLineMm = 3.392; // 12.822 units of 1/96 inch

// pdftotext may widen or narrow runs of blanks; the words and their order are what count.
QString squeezed(const QString& text)
{
    return text.simplified();
}

} // namespace

class TestCoreSearch : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void matching_data();
    void matching();
    void everyFilterTestsItsOwnField();
    void hitLine_data();
    void hitLine();
    void hitOrder();
    void findInList_data();
    void findInList();
    void collectHitsInPositionOrder();
    void hitOpensItsCard();
    void summaryOfThreeHitsOnOnePage();
    void summaryContinuesOverPages();
    void summaryOfNoHits();
};

// Each row gives the two filters, the card's name and producer, the expected required count and
// whether the card is a hit. Required counts only filters that are not blank. A hit needs at least
// that many filters found in their fields.
void TestCoreSearch::matching_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("produttore");
    QTest::addColumn<QString>("cardNome");
    QTest::addColumn<QString>("cardProduttore");
    QTest::addColumn<int>("required");
    QTest::addColumn<bool>("hit");

    const struct {
        const char* name;
        const char* nome;
        const char* produttore;
        const char* cardNome;
        const char* cardProduttore;
        int required;
        bool hit;
    } cases[] = {
        { "all empty: every card", "", "", "Barolo", "Rossi", 0, true },
        { "blank filters do not count", "   ", "\t", "Barolo", "Rossi", 0, true },
        { "two filters, any case", "barolo", "ROSSI", "BaRoLo Riserva", "Cantina rossi", 2, true },
        { "one of two is not enough", "barolo", "rossi", "Barolo Riserva", "Bianchi", 2, false },
        { "inside a word", "rosso", "", "Grosso Rosso", "X", 1, true },
        { "at the start", "rosso", "", "Rosso di Montalcino", "X", 1, true },
        { "capital E grave is not lowered", "È", "", "Caffè è", "X", 1, false },
        { "E grave as typed", "è", "", "Caffè", "X", 1, true },
        { "field accent stays", "gewurz", "", "Gewürztraminer", "X", 1, false },
        { "trailing blank counts and must match", "Barolo ", "", "Barolo", "X", 1, false },
        { "trailing blank matches inner blank", "Barolo ", "", "Barolo Riserva", "X", 1, true },
        { "leading blank not trimmed", " rosso", "", "Rosso", "X", 1, false },
        // A blank filter does not raise R but is still tested, so it can make up for another.
        { "blank filter still tested", "barolo", " ", "Chianti", "Rossi Bianchi", 1, true },
        { "no match", "amarone", "", "Barolo", "Rossi", 1, false },
        { "euro sign", "€ 1", "", "Riserva € 12", "X", 1, true },
        // A character outside the code page is stored as "?"; typed, it matches nothing.
        { "outside the code page", "Ж", "", "Вино Ж", "X", 1, false },
        { "question mark as typed", "?", "", "Вино", "X", 1, true },
    };
    for (const auto& c : cases) {
        QTest::newRow(c.name) << QString::fromUtf8(c.nome) << QString::fromUtf8(c.produttore)
                              << QString::fromUtf8(c.cardNome) << QString::fromUtf8(c.cardProduttore) << c.required
                              << c.hit;
    }
}

void TestCoreSearch::matching()
{
    QFETCH(QString, nome);
    QFETCH(QString, produttore);
    QFETCH(QString, cardNome);
    QFETCH(QString, cardProduttore);
    QFETCH(int, required);
    QFETCH(bool, hit);

    // The rows show a plain substring search that folds only ASCII letters. The filter is not
    // trimmed, so "Barolo " needs a blank after Barolo, and "È" does not find "è".
    const CardFilter filter(filters(nome, produttore));
    const WineRecord record = card(cardNome, cardProduttore);
    QCOMPARE(filter.required(), required);
    QCOMPARE(filter.isHit(record), hit);
    // isHit must agree with counting matches against required. In the row with "barolo" and " ",
    // the name misses Chianti, but the blank finds the space in "Rossi Bianchi", so 1 match meets
    // required 1.
    QCOMPARE(filter.matches(record) >= filter.required(), hit);
}

void TestCoreSearch::everyFilterTestsItsOwnField()
{
    // Each slot on its own sets required to 1. A card that carries the key in one field only is a
    // hit just when that field is the slot's entry in SearchFields. The lower-case "chiave" in the
    // card also exercises case folding.
    for (int slot = 0; slot < SearchFilterCount; ++slot) {
        Filters f;
        f[static_cast<size_t>(slot)] = QStringLiteral("Chiave");
        const CardFilter filter(f);
        QCOMPARE(filter.required(), 1);
        for (int i = 0; i < FieldCount; ++i) {
            WineRecord r;
            r.setText(fieldAt(i), QStringLiteral("la chiave giusta"));
            const bool expected = fieldAt(i) == SearchFields[static_cast<size_t>(slot)];
            QVERIFY2(
                filter.isHit(r) == expected,
                qPrintable(
                    QStringLiteral("filter %1, field %2").arg(slot).arg(QLatin1String(fieldInfo(fieldAt(i)).name))));
        }
    }
    // Pins a few slots to their fields, so a change in the order of SearchFields is caught.
    QCOMPARE(SearchFields[3], Field::Fornitore);
    QCOMPARE(SearchFields[8], Field::Annata);
    QCOMPARE(SearchFields[9], Field::Note);
}

// Expected lines use fixed columns. The name is cut to 30 and padded to 32, then come "Produttore:
// " with the producer in 32, "Fornitore: " with the supplier in 32, "Tel. " with the phone cut to
// 18 in 20, and finally "€ " with the trimmed, uncut price. Before the price that adds up to 32 +
// 12 + 32 + 11 + 32 + 5 + 20 + 2 = 146 characters.
void TestCoreSearch::hitLine_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("produttore");
    QTest::addColumn<QString>("fornitore");
    QTest::addColumn<QString>("tel");
    QTest::addColumn<QString>("prezzo");
    QTest::addColumn<bool>("leftovers");
    QTest::addColumn<QString>("line");

    // The price label is added even when the price is empty or already holds a euro sign, hence "€
    // € 25,50".
    const struct {
        const char* name;
        const char* fields[5];
        bool leftovers;
        const char* line;
    } cases[] = {
        { "short texts padded, price as is",
          { "Barolo", "Cantina Rossi", "Enoteca Verdi", "011 123456", "€ 25,50" },
          false,
          "Barolo                          Produttore: Cantina Rossi                   Fornitore: "
          "Enoteca Verdi                   Tel. 011 123456          € € 25,50" },
        { "bytes after the texts ignored",
          { "Barolo", "Cantina Rossi", "Enoteca Verdi", "011 123456", "€ 25,50" },
          true,
          "Barolo                          Produttore: Cantina Rossi                   Fornitore: "
          "Enoteca Verdi                   Tel. 011 123456          € € 25,50" },
        { "long name and phone cut, empty price",
          { "Amarone della Valpolicella Classico Riserva", "Tenuta Bianchi & Figli", "", "+39 045 1234567890123", "" },
          false,
          "Amarone della Valpolicella Cla  Produttore: Tenuta Bianchi & Figli          Fornitore: "
          "                                Tel. +39 045 1234567890  € " },
        { "exactly 30 and 18",
          { "123456789012345678901234567890", "P", "F", "123456789012345678", "9" },
          false,
          "123456789012345678901234567890  Produttore: P                               Fornitore: "
          "F                               Tel. 123456789012345678  € 9" },
        { "stored blanks trimmed first",
          { "  Soave  ", "B", "C", "D", " 7 " },
          false,
          "Soave                           Produttore: B                               Fornitore: "
          "C                               Tel. D                   € 7" },
    };
    for (const auto& c : cases) {
        QTest::newRow(c.name) << QString::fromUtf8(c.fields[0]) << QString::fromUtf8(c.fields[1])
                              << QString::fromUtf8(c.fields[2]) << QString::fromUtf8(c.fields[3])
                              << QString::fromUtf8(c.fields[4]) << c.leftovers << QString::fromUtf8(c.line);
    }
}

void TestCoreSearch::hitLine()
{
    QFETCH(QString, nome);
    QFETCH(QString, produttore);
    QFETCH(QString, fornitore);
    QFETCH(QString, tel);
    QFETCH(QString, prezzo);
    QFETCH(bool, leftovers);
    QFETCH(QString, line);

    WineRecord record = card(nome, produttore, fornitore, tel, prezzo);
    // Overwrites every byte between each stored text and its width with 'X' through data(), so the
    // line must come from the length bytes alone.
    if (leftovers) {
        for (int f = 0; f < FieldCount; ++f) {
            const FieldInfo& info = fieldInfo(fieldAt(f));
            for (int i = record.storedLength(fieldAt(f)) + 1; i <= info.width; ++i)
                record.data()[info.offset + i] = 'X';
        }
    }
    const QString built = HitLine(record);
    QCOMPARE(built, line);
    // For "€ 25,50" the line is 146 + 7 = 153 characters. Stored blanks are trimmed first, so " 7
    // " adds only 1.
    QCOMPARE(built.size(), 146 + TrimBlanks(prezzo).size());
}

void TestCoreSearch::hitOpensItsCard()
{
    // A hit opens its own card; of hits with the same line, the one found last. A line equal
    // but for letter case is another card, even when it sorts between two equal lines.
    HitLines hits;
    const struct {
        const char* name;
        int position;
    } found[] = { { "Barolo", 2 }, { "BAROLO", 3 }, { "Amarone", 5 }, { "Barolo", 7 }, { "barolo", 8 } };
    // Positions are card numbers as found, for example the two "Barolo" cards are at 2 and 7.
    for (const auto& f : found)
        hits.append(card(QString::fromLatin1(f.name), QStringLiteral("Rossi")), f.position);
    hits.sort();
    QMap<QString, QList<int>> opened;
    // Lines are grouped by their trimmed 30-column name, so each list holds what every line of
    // that name opens, in sorted order.
    for (qsizetype i = 0; i < hits.size(); ++i)
        opened[hits.line(i).left(30).trimmed()].append(hits.cardToOpen(i));
    QCOMPARE(opened.value(QStringLiteral("Amarone")), QList<int> { 5 });
    // Both equal "Barolo" lines open 7, the later of positions 2 and 7, while the upper- and
    // lower-case variants each keep their own card.
    QCOMPARE(opened.value(QStringLiteral("Barolo")), QList<int>({ 7, 7 }));
    QCOMPARE(opened.value(QStringLiteral("BAROLO")), QList<int> { 3 });
    QCOMPARE(opened.value(QStringLiteral("barolo")), QList<int> { 8 });
    // An index one past the end opens card 0.
    QCOMPARE(hits.cardToOpen(hits.size()), 0);
}

void TestCoreSearch::hitOrder()
{
    // ASCII letters fold to capitals before comparing codes: "b" sorts before "[" and
    // "a" before "_", while accented capitals come after every ASCII letter.
    HitLines hits;
    for (const char* name :
         { "_nota", "[Riserva]", "barolo 2", "Èrbaluce", "BAROLO 1", "amarone", "Barolo", "barolo 1", "Zibibbo" })
        hits.append(card(QString::fromUtf8(name), {}));
    hits.sort();
    QStringList names;
    for (const QString& line : hits.toList())
        names.append(line.left(30).trimmed());
    // "Barolo" sorts before "BAROLO 1" as the shorter of the two. "BAROLO 1" and "barolo 1" fold
    // to the same text, so they keep their append order.
    const QStringList expected = { QStringLiteral("amarone"),   QStringLiteral("Barolo"),   QStringLiteral("BAROLO 1"),
                                   QStringLiteral("barolo 1"),  QStringLiteral("barolo 2"), QStringLiteral("Zibibbo"),
                                   QStringLiteral("[Riserva]"), QStringLiteral("_nota"),    QStringLiteral("Èrbaluce") };
    QCOMPARE(names, expected);

    // Many cards whose lines share long beginnings, differing anywhere from the name to the
    // last character of the price, against a plain stable sort of their lines.
    const QString alphabet = QStringLiteral("aAbB [_€È\u0001z");
    // A linear congruential generator with a fixed seed, so every run builds the same 3000 cards.
    // The shift drops the low bits, which repeat with short periods, before the modulo.
    quint32 seed = 12345;
    const auto next = [&seed](quint32 range) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % range;
    };
    // Builds shared 'a's followed by 0 to extra random characters from the alphabet.
    const auto text = [&](int shared, int extra) {
        QString t(shared, QLatin1Char('a'));
        for (int k = int(next(quint32(extra + 1))); k > 0; --k)
            t += alphabet[qsizetype(next(quint32(alphabet.size())))];
        return t;
    };
    HitLines many;
    QList<QString> reference;
    for (int i = 0; i < 3000; ++i) {
        const int shared = int(next(3)) * 14; // 0, 14 or 28 letters alike
        // The name gets up to 30 characters in all, so 0, 14 or 28 leading 'a's make many lines
        // agree for long stretches before they differ. The other fields get up to 2 or 3
        // characters.
        const WineRecord record = card(text(shared, 30 - shared), text(0, 2), text(0, 2), text(0, 2), text(0, 3));
        many.append(record);
        reference.append(HitLine(record));
    }
    // HitLines::sort must give exactly the order of a stable sort by HitLineLess, with equal lines
    // keeping their append order.
    std::stable_sort(reference.begin(), reference.end(),
                     [](const QString& a, const QString& b) { return HitLineLess(a, b); });
    many.sort();
    QCOMPARE(many.toList(), reference);
    many.clear();
    QVERIFY(many.isEmpty());

    // A prefix sorts first. Lines differing only in letter case are equal, so neither is less than
    // the other.
    QVERIFY(HitLineLess(u"Barolo", u"barolo x"));
    QVERIFY(!HitLineLess(u"BAROLO", u"barolo"));
    QVERIFY(!HitLineLess(u"barolo", u"BAROLO"));
}

// Rows give the list length, the selected index, the text to find, the text of the previous search
// and the expected index, with -1 for none. Repeating the last text starts after the selection and
// wraps round, so from 6 "ross" comes back to 2. A new text starts at index 0 whatever is
// selected.
void TestCoreSearch::findInList_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("last");
    QTest::addColumn<int>("found");

    // Ten cards "Vino 1" to "Vino 10"; 3 and 7 from Rossi, the others from Verdi, and 1
    // and 9 with Bianchi as their supplier.
    QTest::newRow("new text from the top") << 10 << 0 << "ross"
                                           << "" << 2;
    QTest::newRow("same text moves on") << 10 << 2 << "ross"
                                        << "ross" << 6;
    QTest::newRow("same text wraps round") << 10 << 6 << "ross"
                                           << "ross" << 2;
    QTest::newRow("changed text restarts at the top") << 10 << 2 << "bianchi"
                                                      << "ross" << 0;
    QTest::newRow("new text ignores the selection") << 10 << 8 << "ross"
                                                    << "bianchi" << 2;
    // "vino 1 " with its trailing blank finds Vino 1 and not Vino 10.
    QTest::newRow("first item tested first on a new text") << 10 << 5 << "vino 1 "
                                                           << "" << 0;
    // With a single match, the search wraps all the way round to the selected item itself.
    QTest::newRow("only match stays") << 10 << 7 << "vino 8"
                                      << "vino 8" << 7;
    // The search runs over the whole line, labels included, ignoring case.
    QTest::newRow("the words between the fields count") << 10 << 4 << "produttore: cantina rossi"
                                                         << "" << 2;
    QTest::newRow("no match") << 10 << 4 << "bianco"
                              << "" << -1;
    QTest::newRow("empty text finds nothing") << 10 << 4 << ""
                                              << "" << -1;
    QTest::newRow("empty list") << 0 << 0 << "ross"
                                << "" << -1;
}

void TestCoreSearch::findInList()
{
    QFETCH(int, count);
    QFETCH(int, selected);
    QFETCH(QString, text);
    QFETCH(QString, last);
    QFETCH(int, found);
    HitLines hits;
    // Cards are appended in number order and not sorted, so each index is the number minus 1:
    // Rossi at 2 and 6, Bianchi at 0 and 8.
    for (int i = 1; i <= count; ++i)
        hits.append(card(QStringLiteral("Vino %1").arg(i),
                         QStringLiteral("Cantina ") + (i == 3 || i == 7 ? QStringLiteral("Rossi") : QStringLiteral("Verdi")),
                         i == 1 || i == 9 ? QStringLiteral("Bianchi") : QString()));
    QCOMPARE(hits.find(selected, text, last), found);
}

// Hits keep the catalogue's order, not sorted order. Zibibbo was written first, "ROSSI" matches
// the lower-case filter, and Bianchi's card is skipped.
void TestCoreSearch::collectHitsInPositionOrder()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Rossi.vin"));
    CatalogueStore store;
    store.OpenCatalogue(path);
    store.AppendCard(card(QStringLiteral("Zibibbo"), QStringLiteral("Rossi")));
    store.AppendCard(card(QStringLiteral("Barolo"), QStringLiteral("Bianchi")));
    store.AppendCard(card(QStringLiteral("Amarone"), QStringLiteral("ROSSI")));
    store.CloseCatalogue();

    store.OpenCatalogue(path, CatalogueStore::Access::Read);
    HitLines hits;
    // Only filter slot 1, the producer, is set, so required is 1.
    CollectHits(store, CardFilter(filters({}, QStringLiteral("rossi"))), hits);
    store.CloseCatalogue();
    QCOMPARE(hits.size(), 2);
    QVERIFY(hits.line(0).startsWith(QStringLiteral("Zibibbo ")));
    QVERIFY(hits.line(1).startsWith(QStringLiteral("Amarone ")));
}

// Three lines with brackets, a euro sign and the longest price print on one A4 page in landscape.
// The test checks both the extracted text and the word positions.
void TestCoreSearch::summaryOfThreeHitsOnOnePage()
{
    QTemporaryDir dir;
    const QList<QString> lines = {
        HitLine(card(QStringLiteral("Barolo [riserva speciale]"), QStringLiteral("Cantina Rossi"),
                     QStringLiteral("Enoteca Verdi"), QStringLiteral("011 123456"), QStringLiteral("25,50"))),
        HitLine(card(QStringLiteral("Brunello di Montalcino"), QStringLiteral("Tenuta [Bianchi]"), {},
                     QStringLiteral("0577 1"), QStringLiteral("€ 1234567890,99"))),
        HitLine(card(QStringLiteral("Soave Classico"), QStringLiteral("Società Agricola Conti"),
                     QStringLiteral("Distribuzione vini del Nord-Est"), QStringLiteral("+39 045 1234567"),
                     QStringLiteral("123456789012345"))),
    };
    const PrintedSummary printed = printSummary(dir.filePath(QStringLiteral("tre.pdf")), lines);
    // Landscape A4 is 841 or 842 by 595 points, allowing either rounding of the width.
    QVERIFY2(printed.info.contains(
                 QRegularExpression(QStringLiteral("Page size:\\s+84[12](\\.\\d+)? x 595(\\.\\d+)? pts \\(A4\\)"))),
             qPrintable(printed.info));
    QVERIFY(printed.info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));
    QCOMPARE(printed.pages.size(), 1);

    // Title, the three lines whole and in list order, each on a line of its own, then the footer.
    const QStringList text = printed.pages[0].split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QStringList expected = { SummaryTitle };
    for (const QString& line : lines)
        expected.append(squeezed(line));
    expected.append(QStringLiteral("Stampa eseguita in data 05/03/2025"));
    QStringList got;
    for (const QString& line : text)
        got.append(squeezed(line));
    QCOMPARE(got, expected);
    // The monospaced columns survive: every line starts at the same column, and the
    // 161-character line still fits the page.
    const qsizetype column = text[1].indexOf(QLatin1Char('B'));
    QCOMPARE(text[2].indexOf(QLatin1Char('B')), column);
    QCOMPARE(text[3].indexOf(QLatin1Char('S')), column);
    QVERIFY(text[3].trimmed().endsWith(QStringLiteral("€ 123456789012345")));

    // Places on the page: 10 mm margins, title text 1 mm into its 8 mm bar, lines 3 mm in
    // and 3.392 mm apart, the footer text 10 units plus 2 mm below the last line.
    const QList<WordBox> boxes = wordBoxes(dir.filePath(QStringLiteral("tre.pdf")));
    QList<WordBox> starts;
    double title = -1;
    double footer = -1;
    for (const WordBox& box : boxes) {
        if (box.text == QStringLiteral("Barolo") || box.text == QStringLiteral("Brunello")
            || box.text == QStringLiteral("Soave"))
            starts.append(box);
        if (box.text == QStringLiteral("Riepilogo"))
            title = box.y;
        if (box.text == QStringLiteral("Stampa"))
            footer = box.y;
    }
    QCOMPARE(starts.size(), 3);
    const double tolerance = 1.0; // glyph boxes sit a little inside the text's own box
    // 11 mm, the 10 mm margin plus 1 mm into the bar, is about 31.2 points.
    QVERIFY2(qAbs(title - 11 * kPointsPerMm) < tolerance, qPrintable(QString::number(title)));
    for (int i = 0; i < 3; ++i) {
        QVERIFY(qAbs(starts[i].x - 13 * kPointsPerMm) < tolerance);
        QVERIFY(qAbs(starts[i].y - (18 + i * kLineMm) * kPointsPerMm) < tolerance);
        if (i > 0)
            QVERIFY(qAbs(starts[i].y - starts[i - 1].y - kLineMm * kPointsPerMm) < 0.05);
    }
    // One line of 3.392 mm plus 10 units of 1/96 inch (2.646 mm) plus 2 mm gives 8.038 mm, about
    // 22.8 points from the last line's top to the footer's.
    const double footerGap = (kLineMm + 10 * 25.4 / 96 + 2) * kPointsPerMm;
    QVERIFY2(qAbs(footer - starts[2].y - footerGap) < tolerance, qPrintable(QString::number(footer - starts[2].y)));
}

void TestCoreSearch::summaryContinuesOverPages()
{
    QTemporaryDir dir;
    QList<QString> lines;
    // 200 lines force page breaks, and zero-padded numbers keep every name the same length and in
    // order.
    for (int i = 1; i <= 200; ++i)
        lines.append(HitLine(card(QStringLiteral("Vino %1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("Rossi"),
                                  {}, {}, QStringLiteral("%1,00").arg(i))));
    const PrintedSummary printed = printSummary(dir.filePath(QStringLiteral("duecento.pdf")), lines);
    // 190 mm of usable height: 53 lines under the title bar, then 56 a page.
    QCOMPARE(printed.pages.size(), 4);
    QVERIFY(printed.info.contains(QRegularExpression(QStringLiteral("Pages:\\s+4\\n"))));
    // Joining with form feeds lets the title and the footer be counted across the whole document.
    const QString all = printed.pages.join(QLatin1Char('\f'));
    QCOMPARE(all.count(SummaryTitle), 1);
    QVERIFY(printed.pages.first().contains(SummaryTitle));
    QCOMPARE(all.count(QStringLiteral("Stampa eseguita in data")), 1);
    QVERIFY(printed.pages.last().contains(QStringLiteral("Stampa eseguita in data 05/03/2025")));

    QStringList printedLines;
    // 56 lines take 56 × 3.392 = 189.95 mm, the most that fits in 190 mm, and 53 + 56 + 56 + 35 =
    // 200.
    const QList<int> perPage = { 53, 56, 56, 35 };
    for (int p = 0; p < printed.pages.size(); ++p) {
        int onPage = 0;
        for (const QString& line : printed.pages[p].split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            // Only lines starting with "Vino " are hit lines, so the title and the footer are
            // skipped.
            if (line.trimmed().startsWith(QStringLiteral("Vino "))) {
                printedLines.append(squeezed(line));
                ++onPage;
            }
        }
        QCOMPARE(onPage, perPage[p]);
    }
    QStringList expected;
    for (const QString& line : lines)
        expected.append(squeezed(line));
    QCOMPARE(printedLines, expected);
    // The footer follows the last line on the last page.
    const QString last = printed.pages.last();
    QVERIFY(last.indexOf(QStringLiteral("Stampa eseguita")) > last.indexOf(QStringLiteral("Vino 200")));
}

// An empty list still prints one page with the title and the footer and no lines.
void TestCoreSearch::summaryOfNoHits()
{
    QTemporaryDir dir;
    const PrintedSummary printed = printSummary(dir.filePath(QStringLiteral("vuoto.pdf")), {});
    QCOMPARE(printed.pages.size(), 1);
    QStringList got;
    for (const QString& line : printed.pages[0].split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        got.append(squeezed(line));
    QCOMPARE(got, QStringList({ SummaryTitle, QStringLiteral("Stampa eseguita in data 05/03/2025") }));
}

// QTEST_MAIN, unlike the appless form, creates an application object before the tests run, and the
// PDF drawing runs inside it.
QTEST_MAIN(TestCoreSearch)
#include "tst_core_search.moc"
