/*
 * Writes the sample data that the manual's windows are shown over. The files are a main catalogue
 * of four cards, each with a painted bottle photo, and a second catalogue of one card. There is
 * also an empty catalogue to import into, a one-page PDF data sheet attached to one card, a
 * semicolon CSV of three further cards, and two label photos. The wines are static tables. Card
 * turns a row of texts into a record by field index, and DrawBottle paints a photo and can also
 * note where each label line was drawn, which labelReading returns. Paths are built by appending
 * names to the folder and documents prefixes, so each prefix is expected to end with a separator.
 */
#include "SampleFolder.h"

#include "output/XlsxWorkbook.h"
#include "storage/CatalogueFiles.h"
#include "storage/CatalogueStore.h"

#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QRadialGradient>
#include <array>

namespace
{

// The card's 26 texts, Nome to Note.
using Texts = std::array<const char*, TextFieldCount>;

struct LabelLine {
    const char* text;
    double size; // share of the label's height
    const char* family;
    bool bold;
    bool accent;
};

// The paper colour fills the label. The accent colour draws the inner frame and every line marked
// accent, and ink draws the others.
struct LabelDesign {
    QList<LabelLine> lines;
    QColor paper;
    QColor ink;
    QColor accent;
};

// The card's texts, the base colour of the bottle's glass gradient, and the label painted on it.
struct SampleWine {
    Texts texts;
    QColor glass;
    LabelDesign label;
};

const QString kSerif = QStringLiteral("DejaVu Serif");

// Invented wines of invented makers; the denominations are real, so the label reader knows them.
const QList<SampleWine>& Wines()
{
    // Built once, on the first call. The order matters: index 1 is the wine whose data sheet is
    // written, and index 0 and index 1 are the wines of the two label photos.
    static const QList<SampleWine> wines = {
        { { "Vigne Basse",
            "Fattoria Le Quercete",
            "Soave DOC",
            "Italia",
            "Veneto",
            "Soave",
            "Le Quercete",
            "2022",
            "4 mesi",
            "acciaio",
            "giallo paglierino",
            "fiori bianchi, mandorla",
            "fresco, sapido",
            "mandorla amara",
            "12% vol",
            "vivace",
            "buona",
            "antipasti di mare, risotti",
            "assente",
            "8-10 °C",
            "Enoteca del Borgo",
            "045 5550123",
            "9,80",
            "cantina, al buio",
            "calice a tulipano",
            "Garganega 100%. Vendemmia a mano." },
          QColor(0x5E, 0x6B, 0x2A),
          { { { "FATTORIA LE QUERCETE", 0.045, "DejaVu Serif", false, false },
              { "Vigne Basse", 0.10, "DejaVu Serif", true, true },
              { "SOAVE", 0.06, "DejaVu Serif", true, true },
              { "Denominazione di Origine Controllata", 0.03, "DejaVu Sans", false, false },
              { "2022", 0.06, "DejaVu Serif", true, false },
              { "Imbottigliato da Fattoria Le Quercete", 0.03, "DejaVu Sans", false, false },
              { "Soave (VR) - Italia", 0.03, "DejaVu Sans", false, false },
              { "12% vol      750 ml", 0.04, "DejaVu Sans", false, false } },
            QColor(0xF7, 0xF1, 0xDC),
            QColor(0x22, 0x22, 0x22),
            QColor(0x1F, 0x4F, 0x30) } },
        { { "Poggio Alto",
            "Tenuta Colle Sereno",
            "Barbera d'Asti DOCG",
            "Italia",
            "Piemonte",
            "Monferrato",
            "Colle Sereno",
            "2019",
            "18 mesi",
            "botti di rovere",
            "rosso rubino",
            "ciliegia, viola",
            "asciutto, armonico",
            "lungo, speziato",
            "14% vol",
            "fresca",
            "media",
            "brasati, arrosti",
            "morbida",
            "16-18 °C",
            "Enoteca del Borgo",
            "0141 555010",
            "18,50",
            "cantina, bottiglia coricata",
            "calice ampio",
            "Barbera 100%. Vigneto esposto a sud." },
          QColor(0x2A, 0x16, 0x14),
          { { { "TENUTA COLLE SERENO", 0.045, "DejaVu Serif", false, false },
              { "Poggio Alto", 0.10, "DejaVu Serif", true, true },
              { "BARBERA D'ASTI", 0.06, "DejaVu Serif", true, true },
              { "Denominazione di Origine Controllata e Garantita", 0.028, "DejaVu Sans", false, false },
              { "2019", 0.06, "DejaVu Serif", true, false },
              { "Imbottigliato da Tenuta Colle Sereno", 0.03, "DejaVu Sans", false, false },
              { "Nizza Monferrato (AT) - Italia", 0.03, "DejaVu Sans", false, false },
              { "14% vol      750 ml", 0.04, "DejaVu Sans", false, false } },
            QColor(0xFA, 0xF3, 0xE3),
            QColor(0x2B, 0x1B, 0x12),
            QColor(0x6B, 0x0F, 0x1A) } },
        { { "Sorì dei Merli", "Bricco Fiorito", "Langhe DOC",
            "Italia",         "Piemonte",       "Langhe",
            "Bricco Fiorito", "2020",           "12 mesi",
            "tonneau",        "rosso granato",  "rosa, lampone",
            "pieno, tannico", "liquirizia",     "13,5% vol",
            "media",          "buona",          "arrosti, selvaggina",
            "decisa",         "18 °C",          "Vinoteca Sette Colli",
            "0173 555222",    "24,00",          "cantina, bottiglia coricata",
            "calice ampio",   "Nebbiolo 100%." },
          QColor(0x1C, 0x2B, 0x1A),
          { { { "BRICCO FIORITO", 0.05, "DejaVu Serif", false, false },
              { "Sorì dei Merli", 0.09, "DejaVu Serif", true, true },
              { "LANGHE", 0.06, "DejaVu Serif", true, true },
              { "2020", 0.06, "DejaVu Serif", true, false },
              { "13,5% vol      750 ml", 0.04, "DejaVu Sans", false, false } },
            QColor(0xEF, 0xE6, 0xD2),
            QColor(0x1F, 0x2A, 0x44),
            QColor(0x5A, 0x10, 0x30) } },
        { { "Rosato di Collina",
            "Podere Vento Leggero",
            "Salento IGT",
            "Italia",
            "Puglia",
            "Salento",
            "Vento Leggero",
            "2023",
            "",
            "acciaio",
            "rosa cerasuolo",
            "fragola, melograno",
            "fresco, fruttato",
            "",
            "12,5% vol",
            "fresca",
            "buona",
            "pesce alla griglia",
            "",
            "10-12 °C",
            "Enoteca del Borgo",
            "0832 555777",
            "8,50",
            "cantina",
            "calice a tulipano",
            "Negroamaro 100%." },
          QColor(0xC9, 0x8A, 0x8F),
          { { { "PODERE VENTO LEGGERO", 0.045, "DejaVu Serif", false, false },
              { "Rosato di Collina", 0.085, "DejaVu Serif", true, true },
              { "SALENTO", 0.06, "DejaVu Serif", true, true },
              { "2023", 0.06, "DejaVu Serif", true, false },
              { "12,5% vol      750 ml", 0.04, "DejaVu Sans", false, false } },
            QColor(0xFF, 0xFF, 0xFF),
            QColor(0x33, 0x33, 0x33),
            QColor(0xB0, 0x3A, 0x5B) } },
    };
    return wines;
}

// Cards a spreadsheet brings in: the CSV file holds these.
const QList<Texts>& ImportedWines()
{
    // Used only for the CSV file, so none of these cards is in a catalogue until the import is
    // shown. Empty texts become empty CSV values.
    static const QList<Texts> wines = {
        { "Campo al Vento",
          "Cascina dei Tigli",
          "Gavi DOCG",
          "Italia",
          "Piemonte",
          "Gavi",
          "Cascina dei Tigli",
          "2023",
          "",
          "acciaio",
          "giallo paglierino",
          "agrumi, fiori bianchi",
          "fresco, minerale",
          "",
          "12,5% vol",
          "vivace",
          "buona",
          "pesce crudo",
          "",
          "8-10 °C",
          "Enoteca del Borgo",
          "0143 555123",
          "14,00",
          "cantina",
          "calice a tulipano",
          "Cortese 100%." },
        { "Pietra Rossa",
          "Tenuta Monte Lieto",
          "Cannonau di Sardegna DOC",
          "Italia",
          "Sardegna",
          "",
          "Monte Lieto",
          "2021",
          "12 mesi",
          "botti grandi",
          "rosso rubino",
          "frutti rossi, mirto",
          "caldo, morbido",
          "speziato",
          "14% vol",
          "media",
          "buona",
          "agnello, formaggi pecorini",
          "morbida",
          "16-18 °C",
          "Vinoteca Sette Colli",
          "079 555888",
          "16,50",
          "cantina, bottiglia coricata",
          "calice ampio",
          "Cannonau 100%." },
        { "Fior di Mandorlo",
          "Masseria Due Ulivi",
          "Primitivo di Manduria DOC",
          "Italia",
          "Puglia",
          "Salento",
          "Due Ulivi",
          "2020",
          "9 mesi",
          "barrique",
          "rosso violaceo",
          "prugna, mandorla",
          "pieno, vellutato",
          "lungo",
          "15% vol",
          "media",
          "media",
          "carni alla brace",
          "morbida",
          "18 °C",
          "Enoteca del Borgo",
          "099 555444",
          "19,00",
          "cantina, bottiglia coricata",
          "calice ampio",
          "Primitivo 100%." },
    };
    return wines;
}

// Text i goes to fieldAt(i) for each of the TextFieldCount indices. The UTF-8 conversion keeps
// letters such as ì and the degree sign.
WineRecord Card(const Texts& texts)
{
    WineRecord record;
    for (int i = 0; i < TextFieldCount; ++i)
        record.setText(fieldAt(i), QString::fromUtf8(texts[size_t(i)]));
    return record;
}

// The same name is stored in the card's File01 field and used as the data sheet's file name in
// Documenti_Allegati, so the card and the file match.
const QString kAttachment = QStringLiteral("Scheda tecnica Poggio Alto.pdf");
// Every proportion of the bottle and label is a share of this size: the centre is at x 450, the
// body is 324 px either side and the neck 67.5 px.
const QSize kPhotoSize(900, 1200);

QFont LabelFont(const LabelLine& line, double pixels)
{
    QFont font(QString::fromUtf8(line.family));
    // Rounded and kept at least 1, since a pixel size must be positive: 0.4 px becomes 1.
    font.setPixelSize(std::max(1, qRound(pixels)));
    font.setBold(line.bold);
    return font;
}

// A bottle before a wall, close enough for its label to be read. With `reading`, the
// label's lines and where they stand in the photo.
QImage DrawBottle(const SampleWine& wine, RecognisedText* reading = nullptr)
{
    QImage photo(kPhotoSize, QImage::Format_RGB32);
    const double w = photo.width(), h = photo.height();
    QPainter painter(&photo);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    QLinearGradient wall(0, 0, 0, h);
    wall.setColorAt(0, QColor(0xE8, 0xDC, 0xC4));
    wall.setColorAt(0.78, QColor(0xC9, 0xB3, 0x8E));
    // Two stops almost together make a hard edge at 78% of the height between two bands of colour.
    wall.setColorAt(0.78001, QColor(0x7A, 0x52, 0x33));
    wall.setColorAt(1, QColor(0x5A, 0x3A, 0x22));
    painter.fillRect(photo.rect(), wall);

    // Neck, shoulders and body in one outline.
    const double cx = w / 2, body = w * 0.36, neck = w * 0.075;
    QPainterPath bottle;
    // The neck runs down to 12% of the height (144 px), the shoulders curve out to the full body
    // by 32%, and the sides run down to 96%. The base has corners rounded over 20 px at 99%.
    bottle.moveTo(cx - neck, 0);
    bottle.lineTo(cx - neck, h * 0.12);
    bottle.cubicTo(cx - neck, h * 0.22, cx - body, h * 0.2, cx - body, h * 0.32);
    bottle.lineTo(cx - body, h * 0.96);
    bottle.quadTo(cx - body, h * 0.99, cx - body + 20, h * 0.99);
    bottle.lineTo(cx + body - 20, h * 0.99);
    bottle.quadTo(cx + body, h * 0.99, cx + body, h * 0.96);
    bottle.lineTo(cx + body, h * 0.32);
    bottle.cubicTo(cx + body, h * 0.2, cx + neck, h * 0.22, cx + neck, h * 0.12);
    bottle.lineTo(cx + neck, 0);
    bottle.closeSubpath();
    // A horizontal gradient from dark edges to a bright streak near a third of the width, which
    // gives the glass its roundness.
    QLinearGradient glass(cx - body, 0, cx + body, 0);
    glass.setColorAt(0, wine.glass.darker(170));
    glass.setColorAt(0.25, wine.glass.lighter(140));
    glass.setColorAt(0.32, wine.glass.lighter(210));
    glass.setColorAt(0.42, wine.glass);
    glass.setColorAt(1, wine.glass.darker(220));
    painter.setPen(Qt::NoPen);
    painter.setBrush(glass);
    painter.drawPath(bottle);
    painter.setBrush(QColor(0x8A, 0x1C, 0x24));
    // The capsule is 4 px wider than the neck on each side and covers the top 10% of the photo.
    painter.drawRect(QRectF(cx - neck - 4, 0, 2 * neck + 8, h * 0.1));

    // The label, with its lines spread over its height.
    const QRectF paper(cx - body * 0.86, h * 0.36, body * 1.72, h * 0.56);
    QLinearGradient light(paper.topLeft(), paper.topRight());
    light.setColorAt(0, wine.label.paper.darker(110));
    light.setColorAt(0.4, wine.label.paper);
    light.setColorAt(1, wine.label.paper.darker(115));
    painter.setBrush(light);
    painter.drawRect(paper);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(wine.label.accent, 3));
    // The inner frame sits 14 px inside the label's edge.
    painter.drawRect(paper.adjusted(14, 14, -14, -14));

    // The label is 672 px high, starting at y 432. Each line's slot is 1.2 times its size, and the
    // gap shares out what is left of 82% of the height. For the first wine, the sizes add up to
    // 0.395, so the slots take 318.5 px and each of the 7 gaps is (551.0 - 318.5) / 7 = 33.2 px. A
    // single line divides by 1, not by 0.
    double total = 0;
    for (const LabelLine& line : wine.label.lines)
        total += line.size * paper.height() * 1.2;
    const double gap = (paper.height() * 0.82 - total) / std::max<qsizetype>(1, wine.label.lines.size() - 1);
    double y = paper.top() + paper.height() * 0.09;
    for (const LabelLine& line : wine.label.lines) {
        const QString text = QString::fromUtf8(line.text);
        double pixels = line.size * paper.height();
        QFont font = LabelFont(line, pixels);
        // A line wider than the label is set smaller.
        const double room = paper.width() * 0.86;
        const double wide = QFontMetricsF(font).horizontalAdvance(text);
        if (wide > room) {
            pixels *= room / wide;
            font = LabelFont(line, pixels);
        }
        const QFontMetricsF metrics(font);
        // The box is the measured text, centred on the bottle's axis at the current y.
        const QRectF box(cx - metrics.horizontalAdvance(text) / 2, y, metrics.horizontalAdvance(text),
                         metrics.height());
        painter.setFont(font);
        painter.setPen(line.accent ? wine.label.accent : wine.label.ink);
        painter.drawText(box, Qt::AlignCenter, text);
        if (reading)
            reading->lines.append({ text.simplified(), box.toAlignedRect(), 0.95 }); // a reader sees words
        // This uses the same advance as the sum above, so the line slots and the gaps together run
        // from 9% to 91% of the label's height.
        y += line.size * paper.height() * 1.2 + gap;
    }
    return photo;
}

// The manufacturer's data sheet of a wine: a one-page PDF.
bool WriteDataSheet(const QString& path, const SampleWine& wine)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // At 72 dots per inch, the pixel positions below are PDF points. The 25 field lines, 22 px
    // apart from y 140, end at y 668, on the one A4 page.
    writer.setResolution(72);
    writer.setTitle(QStringLiteral("Scheda tecnica"));
    QPainter painter;
    // If the painter cannot start on the writer, nothing is drawn and the sheet counts as failed.
    if (!painter.begin(&writer))
        return false;
    QFont title(kSerif);
    title.setPixelSize(28);
    title.setBold(true);
    painter.setFont(title);
    painter.drawText(QPointF(60, 90), QStringLiteral("Scheda tecnica: ") + QString::fromUtf8(wine.texts[0]));
    QFont body(kSerif);
    body.setPixelSize(14);
    painter.setFont(body);
    double y = 140;
    for (int i = 1; i < TextFieldCount; ++i, y += 22)
        painter.drawText(QPointF(60, y),
                         FieldHeading(fieldAt(i)) + QStringLiteral(": ") + QString::fromUtf8(wine.texts[size_t(i)]));
    // The result of ending the painter decides whether the sheet counts as written.
    return painter.end();
}

// A CSV file as a spreadsheet program saves one: the export's headers, ";" between values.
QByteArray CsvOf(const QList<Texts>& wines)
{
    // A value holding ";" or a quote is wrapped in quotes with its inner quotes doubled, so a"b
    // becomes "a""b". Other values are left as they are.
    const auto quoted = [](const QString& value) {
        if (!value.contains(QLatin1Char(';')) && !value.contains(QLatin1Char('"')))
            return value;
        QString inner = value;
        inner.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        return QStringLiteral("\"") + inner + QStringLiteral("\"");
    };
    // The headers follow the card's field order, as the .xlsx export writes them.
    QStringList header;
    for (const QString& h : XlsxWorkbook::Headers())
        header << quoted(h);
    // Each record ends with CRLF, with the header row first.
    QString csv = header.join(QLatin1Char(';')) + QStringLiteral("\r\n");
    for (const Texts& texts : wines) {
        QStringList row;
        for (const char* text : texts)
            row << quoted(QString::fromUtf8(text));
        csv += row.join(QLatin1Char(';')) + QStringLiteral("\r\n");
    }
    // Written as UTF-8 bytes, with no byte order mark.
    return csv.toUtf8();
}

bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // Succeeds only if the file opens, every byte is written and the flush works. Truncate
    // replaces anything left by an earlier run.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size() && file.flush();
}

} // namespace

SampleFolder::SampleFolder(QString folder, QString documents)
    : folder_(std::move(folder))
    , documents_(std::move(documents))
{
}

QString SampleFolder::cataloguePath() const
{
    // The catalogue's file name comes from CatalogueStore, from the folder and CatalogueName().
    return CatalogueStore::CatalogueFile(folder_, CatalogueName());
}

QString SampleFolder::importCataloguePath() const
{
    return CatalogueStore::CatalogueFile(folder_, ImportCatalogueName());
}

QString SampleFolder::csvPath() const
{
    return documents_ + QStringLiteral("Vini da importare.csv");
}

QString SampleFolder::labelPhotoPath(int index) const
{
    // Index 0 gives "Etichetta 1.jpg", and index 1 gives "Etichetta 2.jpg".
    return folder_ + QStringLiteral("Etichetta %1.jpg").arg(index + 1);
}

RecognisedText SampleFolder::labelReading(int index) const
{
    RecognisedText reading;
    // Paints again the wine that write saved for this index (index 0 is wine 1, any other index is
    // wine 0), and keeps only the noted lines, so the reading describes that photo.
    DrawBottle(Wines().at(index == 0 ? 1 : 0), &reading);
    return reading;
}

bool SampleFolder::write(QString& error) const
{
    // Catalogue errors arrive as StoreError and are turned into the error text. When write fails,
    // the files already written stay on disk.
    try {
        CatalogueStore store;
        store.OpenCatalogue(cataloguePath());
        for (const SampleWine& wine : Wines()) {
            WineRecord card = Card(wine.texts);
            // Comparing through string_view compares the characters, not the pointer.
            if (wine.texts[0] == std::string_view("Poggio Alto")) {
                card.setText(Field::File01, kAttachment);
                card.setText(Field::Desc01, QStringLiteral("Scheda tecnica del produttore"));
            }
            const int position = store.AppendCard(card);
            // The photo is filed under the position AppendCard returned, which ties it to its
            // card.
            const Status photo = CatalogueStore::SavePhoto(DrawBottle(wine), folder_, CatalogueName(), position);
            if (!photo) {
                error = photo.error();
                return false;
            }
        }
        // The first catalogue is closed before the second store opens its own file.
        store.CloseCatalogue();

        // A second catalogue, so the list has more than one.
        CatalogueStore whites;
        whites.OpenCatalogue(CatalogueStore::CatalogueFile(folder_, QStringLiteral("Bianchi del Friuli")));
        WineRecord friulano;
        friulano.setText(Field::Nome, QStringLiteral("Ronco delle Betulle"));
        friulano.setText(Field::Produttore, QStringLiteral("Azienda Agricola Ca' dei Gelsi"));
        whites.AppendCard(friulano);
        whites.CloseCatalogue();
    } catch (const StoreError& failure) {
        error = failure.description();
        return false;
    }
    // The empty catalogue is made by CatalogueFiles, not by a store, and it stays empty for the
    // import to fill.
    if (const Status created = CatalogueFiles::CreateEmpty(importCataloguePath()); !created) {
        error = created.error();
        return false;
    }

    const QString attachments = folder_ + QStringLiteral("Documenti_Allegati");
    // The data sheet is for wine 1, the card that has kAttachment in its File01 field.
    if (!QDir().mkpath(attachments) || !WriteDataSheet(attachments + QDir::separator() + kAttachment, Wines().at(1))) {
        error = QStringLiteral("impossibile scrivere l'allegato in ") + attachments;
        return false;
    }
    // The CSV goes into the documents folder, which is created first because it lies outside the
    // sample folder.
    if (!QDir().mkpath(documents_) || !WriteBytes(csvPath(), CsvOf(ImportedWines()))) {
        error = QStringLiteral("impossibile scrivere ") + csvPath();
        return false;
    }
    for (int i = 0; i < 2; ++i) {
        // The two photos are saved as JPEG at quality 92, with wine 1 first and wine 0 second, the
        // same choice labelReading makes.
        if (!DrawBottle(Wines().at(i == 0 ? 1 : 0)).save(labelPhotoPath(i), "JPG", 92)) {
            error = QStringLiteral("impossibile scrivere ") + labelPhotoPath(i);
            return false;
        }
    }
    // Reached only when every file was written.
    return true;
}
