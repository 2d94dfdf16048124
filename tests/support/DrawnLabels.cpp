#include "DrawnLabels.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <QTransform>
#include <cmath>

namespace
{

struct Denomination {
    const char* name;
    const char* level;
    const char* region; // empty where it crosses regions
};

const Denomination kDesignations[] = {
    { "Chianti Classico", "DOCG", "Toscana" },
    { "Brunello di Montalcino", "DOCG", "Toscana" },
    { "Barolo", "DOCG", "Piemonte" },
    { "Barbaresco", "DOCG", "Piemonte" },
    { "Amarone della Valpolicella", "DOCG", "Veneto" },
    { "Montepulciano d'Abruzzo", "DOC", "Abruzzo" },
    { "Valpolicella Ripasso", "DOC", "Veneto" },
    { "Soave", "DOC", "Veneto" },
    { "Primitivo di Manduria", "DOC", "Puglia" },
    { "Salice Salentino", "DOC", "Puglia" },
    { "Cannonau di Sardegna", "DOC", "Sardegna" },
    { "Vermentino di Gallura", "DOCG", "Sardegna" },
    { "Etna", "DOC", "Sicilia" },
    { "Sicilia", "DOC", "Sicilia" },
    { "Terre Siciliane", "IGT", "Sicilia" },
    { "Toscana", "IGT", "Toscana" },
    { "Bolgheri", "DOC", "Toscana" },
    { "Morellino di Scansano", "DOCG", "Toscana" },
    { "Vino Nobile di Montepulciano", "DOCG", "Toscana" },
    { "Rosso di Montalcino", "DOC", "Toscana" },
    { "Langhe", "DOC", "Piemonte" },
    { "Barbera d'Asti", "DOCG", "Piemonte" },
    { "Dolcetto d'Alba", "DOC", "Piemonte" },
    { "Gavi", "DOCG", "Piemonte" },
    { "Franciacorta", "DOCG", "Lombardia" },
    { "Lugana", "DOC", "" },
    { "Trento", "DOC", "Trentino-Alto Adige" },
    { "Alto Adige", "DOC", "Trentino-Alto Adige" },
    { "Collio", "DOC", "Friuli-Venezia Giulia" },
    { "Friuli Colli Orientali", "DOC", "Friuli-Venezia Giulia" },
    { "Verdicchio dei Castelli di Jesi", "DOC", "Marche" },
    { "Rosso Conero", "DOC", "Marche" },
    { "Taurasi", "DOCG", "Campania" },
    { "Greco di Tufo", "DOCG", "Campania" },
    { "Fiano di Avellino", "DOCG", "Campania" },
    { "Aglianico del Vulture", "DOC", "Basilicata" },
    { "Cirò", "DOC", "Calabria" },
    { "Montefalco Sagrantino", "DOCG", "Umbria" },
    { "Orvieto", "DOC", "" },
    { "Frascati Superiore", "DOCG", "Lazio" },
    { "Lambrusco di Sorbara", "DOC", "Emilia-Romagna" },
    { "Romagna", "DOC", "Emilia-Romagna" },
    { "Conegliano Valdobbiadene Prosecco", "DOCG", "Veneto" },
    { "Prosecco", "DOC", "" },
    { "Puglia", "IGT", "Puglia" },
    { "Salento", "IGT", "Puglia" },
    { "Trebbiano d'Abruzzo", "DOC", "Abruzzo" },
    { "Nebbiolo d'Alba", "DOC", "Piemonte" },
    { "Valtellina Superiore", "DOCG", "Lombardia" },
    { "Cerasuolo di Vittoria", "DOCG", "Sicilia" },
};

const char* const kNames[] = {
    "Rocca dei Venti", "Poggio Alto",  "Colle del Sole", "Vigna Vecchia", "Sassobianco",  "Terre Rosse",
    "Il Grifone",      "La Fenice",    "Aurora",         "Pietra Nera",   "Fontanelle",   "Le Ginestre",
    "Campo al Mare",   "Selvarossa",   "Vallescura",     "Sottobosco",    "Luna Piena",   "Quercia Grande",
    "Prato Fiorito",   "Ventodoro",    "Torre Antica",   "Castelvecchio", "Mille Pietre", "Tramonto",
    "Sorgente",        "Roccafiorita", "Il Melograno",   "Costa Lunga",   "Bosco Lupo",   "Gemma di Luce",
};

struct Producer {
    const char* name; // as the card should hold it
    const char* legal; // as the bottling statement writes it
};

const Producer kProducers[] = {
    { "Tenuta Le Querce", "Tenuta Le Querce S.r.l." },
    { "Cantina Valle Serena", "Cantina Valle Serena Soc. Coop. Agr." },
    { "Fattoria San Lorenzo", "Soc. Agr. Fattoria San Lorenzo s.s." },
    { "Castello di Montebello", "Castello di Montebello S.p.A." },
    { "Podere Il Colle", "Az. Agr. Podere Il Colle" },
    { "Marchesi Fioravanti", "Marchesi Fioravanti S.r.l." },
    { "Cascina Belvedere", "Cascina Belvedere" },
    { "Tenuta Santa Lucia", "Tenuta Santa Lucia S.s." },
    { "Cantine Martinelli", "Cantine Martinelli S.p.A." },
    { "Villa Graziosa", "Villa Graziosa S.r.l." },
    { "Fattoria dei Gelsi", "Fattoria dei Gelsi" },
    { "Tenuta Ripalta", "Società Agricola Tenuta Ripalta" },
    { "Podere Castagneto", "Podere Castagneto S.a.s." },
    { "Cantina del Poggio", "Cantina del Poggio S.r.l." },
};

const char* const kTowns[] = {
    "Montalcino (SI)", "Greve in Chianti (FI)", "La Morra (CN)",   "Negrar (VR)",  "Manduria (TA)",
    "Ortona (CH)",     "Castiglione (CT)",      "Cormons (GO)",    "Appiano (BZ)", "Atripalda (AV)",
    "Jesi (AN)",       "Montefalco (PG)",       "Conegliano (TV)", "Erbusco (BS)", "Alghero (SS)",
};

const char* const kFamilies[] = {
    "DejaVu Sans", "DejaVu Serif", "Liberation Sans", "Liberation Serif", "C059",
    "Caladea",     "Carlito",      "Nimbus Roman",    "Nimbus Sans",      "Nimbus Sans Narrow",
    "P052",        "URW Bookman",  "URW Gothic",
};

const QColor kPapers[] = { QColor(0xFFFFFF), QColor(0xF5EEDC), QColor(0xFAF3E3), QColor(0xEFE6D2),
                           QColor(0xE9E9E4), QColor(0xF7F1C8), QColor(0xF2E8DA) };
const QColor kInks[] = { QColor(0x111111), QColor(0x3A2A1A), QColor(0x1F2A44), QColor(0x2B2B2B), QColor(0x1E3D2F) };
const QColor kAccents[]
    = { QColor(0x6B0F1A), QColor(0x7A5A1E), QColor(0x1F2A44), QColor(0x111111), QColor(0x1E3D2F), QColor(0x5A1030) };

template <typename T, size_t N> const T& Pick(QRandomGenerator& random, const T (&items)[N])
{
    return items[random.bounded(static_cast<quint32>(N))];
}

QString Decimal(int tenths, QChar separator)
{
    QString text = QString::number(tenths / 10);
    if (tenths % 10)
        text += separator + QString::number(tenths % 10);
    return text;
}

} // namespace

QList<DrawnLabel> MakeDrawnLabels(int count, quint32 seed)
{
    QList<DrawnLabel> labels;
    QRandomGenerator random(seed);
    for (int i = 0; i < count; ++i) {
        DrawnLabel label;
        label.seed = random.generate();
        const QString family = QString::fromLatin1(Pick(random, kFamilies));
        const QString display = QString::fromLatin1(Pick(random, kFamilies));
        const QString small = random.bounded(3) == 0 ? QString::fromLatin1(Pick(random, kFamilies)) : family;
        label.paper = Pick(random, kPapers);
        label.ink = Pick(random, kInks);
        label.accent = Pick(random, kAccents);
        if (random.bounded(10) == 0) {
            // Light print on a dark label.
            static const QColor darkPapers[] = { QColor(0x1A1A1A), QColor(0x3B0A14), QColor(0x14213D) };
            static const QColor lightInks[] = { QColor(0xF2E6C8), QColor(0xE8D28A), QColor(0xFFFFFF) };
            label.paper = Pick(random, darkPapers);
            label.ink = Pick(random, lightInks);
            label.accent = Pick(random, lightInks);
        }
        label.rotation = (random.generateDouble() * 2 - 1) * 3.0;
        label.noise = 2 + random.bounded(8);
        label.jpegQuality = 55 + random.bounded(36);
        label.frame = random.bounded(2) == 0;

        const QString name = QString::fromLatin1(kNames[i % std::size(kNames)]);
        const Producer& producer = kProducers[random.bounded(static_cast<quint32>(std::size(kProducers)))];
        const Denomination& designation = kDesignations[i % std::size(kDesignations)];
        const QString dName = QString::fromUtf8(designation.name);
        const QString level = QString::fromLatin1(designation.level);
        const int vintage = 1995 + random.bounded(28);
        static const int kTenths[] = { 115, 120, 125, 130, 135, 140, 145, 150, 155 };
        const int tenths = Pick(random, kTenths);

        label.expected[Field::Nome] = name;
        label.expected[Field::Produttore] = QString::fromLatin1(producer.name);
        label.expected[Field::Designazione] = dName + QLatin1Char(' ') + level;
        label.expected[Field::Nazione] = QStringLiteral("Italia");
        if (*designation.region)
            label.expected[Field::Regione] = QString::fromUtf8(designation.region);
        label.expected[Field::Annata] = QString::number(vintage);
        label.expected[Field::Grado] = Decimal(tenths, QLatin1Char(',')) + QStringLiteral("% vol");

        auto add = [&](const QString& text, double size, const QString& font, bool bold = false, bool italic = false) {
            label.lines.append({ text, size, font, bold, italic });
        };
        // The maker's name at the top, most of the time.
        if (random.bounded(10) < 7) {
            const QString shown = QString::fromLatin1(producer.name);
            add(random.bounded(2) ? shown.toUpper() : shown, 0.042, display, true);
            if (random.bounded(4) == 0)
                add(random.bounded(2) ? QStringLiteral("dal %1").arg(1850 + random.bounded(100))
                                      : QStringLiteral("Since %1").arg(1850 + random.bounded(100)),
                    0.022, small, false, true);
        }
        const bool upperName = random.bounded(2) == 0;
        add(upperName ? name.toUpper() : name, 0.08 + random.generateDouble() * 0.02, display, true,
            random.bounded(5) == 0);

        // The designation: abbreviated beside the name, or spelt out below it, maybe broken in two.
        const int form = random.bounded(4);
        static const QMap<QString, QString> longForms = {
            { QStringLiteral("DOCG"), QStringLiteral("Denominazione di Origine Controllata e Garantita") },
            { QStringLiteral("DOC"), QStringLiteral("Denominazione di Origine Controllata") },
            { QStringLiteral("IGT"), QStringLiteral("Indicazione Geografica Tipica") },
        };
        const double dSize = 0.04;
        if (form == 0) {
            add(dName + QLatin1Char(' ') + level, dSize, family, true);
        } else if (form == 1) {
            add(dName, dSize, family, true);
            const QString spelt = longForms.value(level);
            const QStringList words = spelt.split(QLatin1Char(' '));
            if (random.bounded(2) && words.size() > 3) {
                add(words.mid(0, 3).join(QLatin1Char(' ')), 0.025, small);
                add(words.mid(3).join(QLatin1Char(' ')), 0.025, small);
            } else {
                add(random.bounded(2) ? spelt.toUpper() : spelt, 0.024, small);
            }
        } else if (form == 2) {
            add(dName, dSize, family, true);
            QString dotted;
            for (QChar c : level)
                dotted += c + QStringLiteral(".");
            add(dotted, 0.03, family, true);
        } else {
            const QStringList words = dName.split(QLatin1Char(' '));
            if (words.size() >= 2) {
                const qsizetype half = (words.size() + 1) / 2;
                add(words.mid(0, half).join(QLatin1Char(' ')), dSize, family, true);
                add(words.mid(half).join(QLatin1Char(' ')), dSize, family, true);
            } else {
                add(dName, dSize, family, true);
            }
            add(longForms.value(level), 0.022, small);
        }

        switch (random.bounded(4)) {
        case 0:
            add(QString::number(vintage), 0.045, family, true);
            break;
        case 1:
            add(QStringLiteral("Vendemmia %1").arg(vintage), 0.035, family);
            break;
        case 2:
            add(QStringLiteral("Annata %1").arg(vintage), 0.035, family);
            break;
        default:
            add(QStringLiteral("VINTAGE %1").arg(vintage), 0.032, family);
            break;
        }

        QString alcohol;
        switch (random.bounded(6)) {
        case 0:
            alcohol = Decimal(tenths, QLatin1Char(',')) + QStringLiteral("% vol");
            break;
        case 1:
            alcohol = Decimal(tenths, QLatin1Char('.')) + QStringLiteral(" % vol.");
            break;
        case 2:
            alcohol = QStringLiteral("alc. ") + Decimal(tenths, QLatin1Char(',')) + QStringLiteral("% vol");
            break;
        case 3:
            alcohol = Decimal(tenths, QLatin1Char(',')) + QStringLiteral(" % VOL");
            break;
        case 4:
            alcohol = QStringLiteral("Alc. ") + Decimal(tenths, QLatin1Char('.')) + QStringLiteral("% by vol.");
            break;
        default:
            alcohol = Decimal(tenths, QLatin1Char(',')) + QStringLiteral("%vol");
            break;
        }
        if (random.bounded(2))
            alcohol = QStringLiteral("750 ml        ") + alcohol;
        add(alcohol, 0.03, small);

        const QString town = QString::fromLatin1(Pick(random, kTowns));
        const bool countryLine = random.bounded(5) != 0;
        if (countryLine) {
            static const char* const countries[]
                = { "Prodotto in Italia", "Product of Italy", "Made in Italy", "PRODOTTO IN ITALIA" };
            add(QString::fromLatin1(Pick(random, countries)), 0.024, small);
        }
        const QString legal = QString::fromUtf8(producer.legal);
        switch (random.bounded(3)) {
        case 0:
            add(QStringLiteral("Imbottigliato all'origine da ") + legal, 0.021, small);
            add(town + (countryLine ? QString() : QStringLiteral(" - Italia")), 0.021, small);
            break;
        case 1:
            add(QStringLiteral("Prodotto e imbottigliato da ") + legal, 0.021, small);
            add(QStringLiteral("Via Roma %1 - ").arg(1 + random.bounded(90)) + town
                    + (countryLine ? QString() : QStringLiteral(" - Italia")),
                0.021, small);
            break;
        default:
            add(QStringLiteral("Imbottigliato da ") + legal + QStringLiteral(", ")
                    + town.section(QLatin1Char(' '), 0, 0),
                0.021, small);
            if (!countryLine)
                add(QStringLiteral("Italia"), 0.021, small);
            break;
        }
        if (random.bounded(4) == 0)
            add(QStringLiteral("Tel. +39 0%1 %2").arg(100 + random.bounded(900)).arg(100000 + random.bounded(900000)),
                0.019, small);
        if (random.bounded(2))
            add(QStringLiteral("Contiene solfiti"), 0.019, small);
        labels.append(label);
    }
    return labels;
}

namespace
{

// Draws `text` centred on `y` in `width`, shrinking the font until it fits; returns the
// height used.
double DrawLine(QPainter& painter, const DrawnLabel::Line& line, double labelHeight, double width, double y,
                const QColor& colour)
{
    QFont font(line.family);
    font.setBold(line.bold);
    font.setItalic(line.italic);
    double pixels = line.size * labelHeight;
    font.setPixelSize(qMax(6, qRound(pixels)));
    for (int i = 0; i < 12 && QFontMetricsF(font).horizontalAdvance(line.text) > width; ++i) {
        pixels *= 0.92;
        font.setPixelSize(qMax(6, qRound(pixels)));
    }
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(colour);
    const double advance = metrics.horizontalAdvance(line.text);
    painter.drawText(QPointF(-advance / 2, y + metrics.ascent()), line.text);
    return metrics.height();
}

void AddGrain(QImage& image, int deviation, quint32 seed)
{
    if (deviation <= 0)
        return;
    quint32 state = seed | 1;
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // A cheap bell-shaped grain: the sum of two uniform values.
            state = state * 1664525u + 1013904223u;
            const int a = static_cast<int>((state >> 8) & 0xFF);
            state = state * 1664525u + 1013904223u;
            const int b = static_cast<int>((state >> 8) & 0xFF);
            const int delta = ((a + b - 255) * deviation) / 74;
            const QRgb p = row[x];
            row[x] = qRgb(qBound(0, qRed(p) + delta, 255), qBound(0, qGreen(p) + delta, 255),
                          qBound(0, qBlue(p) + delta, 255));
        }
    }
}

} // namespace

QImage DrawLabelPhoto(const DrawnLabel& label, QSize canvas)
{
    QRandomGenerator random(label.seed);
    QImage photo(canvas, QImage::Format_RGB32);
    QPainter painter(&photo);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const double w = canvas.width(), h = canvas.height();

    // A table and a wall, softly lit, with blotches for texture.
    QLinearGradient room(0, 0, w * random.generateDouble(), h);
    room.setColorAt(0, QColor::fromHsv(random.bounded(360), 40 + random.bounded(80), 90 + random.bounded(100)));
    room.setColorAt(1, QColor::fromHsv(random.bounded(360), 40 + random.bounded(80), 40 + random.bounded(80)));
    painter.fillRect(photo.rect(), room);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 120; ++i) {
        QColor spot = QColor::fromHsv(random.bounded(360), random.bounded(120), random.bounded(256), 18);
        const double r = (0.02 + random.generateDouble() * 0.12) * h;
        painter.setBrush(spot);
        painter.drawEllipse(QPointF(random.generateDouble() * w, random.generateDouble() * h), r, r * 0.6);
    }

    // The bottle: dark glass with a highlight.
    const double labelHeight = h * (0.72 + random.generateDouble() * 0.12);
    const double labelWidth = labelHeight * (0.62 + random.generateDouble() * 0.16);
    const QPointF centre(w / 2 + (random.generateDouble() - 0.5) * (w - labelWidth) * 0.4,
                         h / 2 + (random.generateDouble() - 0.5) * (h - labelHeight) * 0.6);
    const QRectF body(centre.x() - labelWidth * 0.62, -h * 0.1, labelWidth * 1.24, h * 1.2);
    QLinearGradient glass(body.topLeft(), body.topRight());
    const QColor bottle = random.bounded(2) ? QColor(0x1C2B1A) : QColor(0x2A1614);
    glass.setColorAt(0, bottle.darker(160));
    glass.setColorAt(0.3, bottle.lighter(150));
    glass.setColorAt(0.36, bottle.lighter(220));
    glass.setColorAt(0.45, bottle);
    glass.setColorAt(1, bottle.darker(200));
    painter.setBrush(glass);
    painter.drawRoundedRect(body, labelWidth * 0.2, labelWidth * 0.2);

    // The label, turned with the bottle.
    painter.translate(centre);
    painter.rotate(label.rotation);
    const QRectF paper(-labelWidth / 2, -labelHeight / 2, labelWidth, labelHeight);
    painter.setBrush(QColor(0, 0, 0, 60));
    painter.drawRect(paper.translated(labelWidth * 0.01, labelHeight * 0.01));
    QLinearGradient light(paper.topLeft(), paper.topRight());
    light.setColorAt(0, label.paper.darker(112));
    light.setColorAt(0.4, label.paper);
    light.setColorAt(1, label.paper.darker(120));
    painter.setBrush(light);
    painter.drawRect(paper);
    if (label.frame) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(label.accent, labelWidth * 0.006));
        painter.drawRect(paper.adjusted(labelWidth * 0.04, labelWidth * 0.04, -labelWidth * 0.04, -labelWidth * 0.04));
    }

    // The lines, spread over the label's height.
    double total = 0;
    for (const DrawnLabel::Line& line : label.lines)
        total += line.size * labelHeight * 1.25;
    const double usable = labelHeight * 0.84;
    const double gap = std::max(0.0, (usable - total) / std::max<qsizetype>(1, label.lines.size() - 1));
    double y = -labelHeight / 2 + labelHeight * 0.08;
    const double textWidth = labelWidth * 0.84;
    for (qsizetype i = 0; i < label.lines.size(); ++i) {
        const DrawnLabel::Line& line = label.lines[i];
        const bool accent = line.size >= 0.04;
        DrawLine(painter, line, labelHeight, textWidth, y, accent ? label.accent : label.ink);
        y += line.size * labelHeight * 1.25 + gap;
    }
    painter.end();

    AddGrain(photo, label.noise, label.seed);
    return photo;
}

QByteArray DrawLabelJpeg(const DrawnLabel& label, QSize canvas)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(label.jpegQuality);
    writer.write(DrawLabelPhoto(label, canvas));
    return bytes;
}

QByteArray TaggedJpeg(const QImage& upright, int quarterTurns, int quality)
{
    const int turns = ((quarterTurns % 4) + 4) % 4;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    writer.write(upright.transformed(QTransform().rotate(-90.0 * turns)));
    if (turns == 0)
        return bytes;
    // Orientation values of the Exif standard: 6 turns right, 3 upside down, 8 turns left.
    static const char kOrientation[] = { 1, 6, 3, 8 };
    // An APP1 segment right after the start marker: "Exif", a big-endian TIFF header and one
    // directory with the single Orientation entry (tag 0x0112, SHORT, one value).
    const char app1[] = { '\xFF', '\xE1', 0, 34, 'E', 'x',  'i',  'f', 0, 0, 'M', 'M', 0, 42, 0,
                          0,      0,      8, 0,  1,   0x01, 0x12, 0,   3, 0, 0,   0,   1, 0,  kOrientation[turns],
                          0,      0,      0, 0,  0,   0 };
    bytes.insert(2, app1, sizeof app1);
    return bytes;
}

QString Describe(const DrawnLabel& label)
{
    QStringList lines;
    for (const DrawnLabel::Line& line : label.lines)
        lines << line.text;
    return QStringLiteral("%1 [%2, %3°%4]")
        .arg(lines.join(QStringLiteral(" | ")), label.lines.value(1).family)
        .arg(label.rotation, 0, 'f', 1)
        .arg(label.paper.lightness() < 128 ? QStringLiteral(", light on dark") : QString());
}
