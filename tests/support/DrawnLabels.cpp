/*
 * Builds synthetic wine-label pictures for tests, each paired with the card fields a reader of the
 * label should recover. MakeDrawnLabels and MakeForeignLabel fill DrawnLabel values with printed
 * lines, colours and an expected map. DrawLabelPhoto and DrawPhonePhoto render them, and
 * DrawLabelJpeg, TaggedJpeg and PhoneJpeg encode the result, optionally with an Exif orientation
 * segment. Every choice is drawn from a QRandomGenerator seeded by the caller or by label.seed, so
 * the same seed gives the same labels and pixels. That holds only while the number and order of
 * draws in each function stays unchanged.
 */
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
#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

// One Italian designation: the name and level together form the card's Designazione, and region
// fills Regione when it is not empty.
struct Denomination {
    const char* name;
    const char* level;
    const char* region; // empty where it crosses regions
};

// Labels take these by position (label i gets entry i modulo the table size), not by a random
// draw, so label i has the same designation for any seed.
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

// Also taken by position, so names repeat every thirty labels whatever the seed.
const char* const kNames[] = {
    "Rocca dei Venti", "Poggio Alto",  "Colle del Sole", "Vigna Vecchia", "Sassobianco",  "Terre Rosse",
    "Il Grifone",      "La Fenice",    "Aurora",         "Pietra Nera",   "Fontanelle",   "Le Ginestre",
    "Campo al Mare",   "Selvarossa",   "Vallescura",     "Sottobosco",    "Luna Piena",   "Quercia Grande",
    "Prato Fiorito",   "Ventodoro",    "Torre Antica",   "Castelvecchio", "Mille Pietre", "Tramonto",
    "Sorgente",        "Roccafiorita", "Il Melograno",   "Costa Lunga",   "Bosco Lupo",   "Gemma di Luce",
};

// The card keeps the short name while the printed bottling line uses the legal one, so a reader
// must map one to the other.
struct Producer {
    const char* name; // as the card should hold it
    const char* legal; // as the bottling statement writes it
};

// Drawn at random for each Italian label, unlike names and designations.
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

// Each town ends in a province code in brackets; the third bottling form keeps only the first
// word, so "Greve in Chianti (FI)" prints as "Greve".
const char* const kTowns[] = {
    "Montalcino (SI)", "Greve in Chianti (FI)", "La Morra (CN)",   "Negrar (VR)",  "Manduria (TA)",
    "Ortona (CH)",     "Castiglione (CT)",      "Cormons (GO)",    "Appiano (BZ)", "Atripalda (AV)",
    "Jesi (AN)",       "Montefalco (PG)",       "Conegliano (TV)", "Erbusco (BS)", "Alghero (SS)",
};

// Families are asked for by name; when one is not installed, Qt's font matching substitutes
// another, so rendered widths can differ between machines.
const char* const kFamilies[] = {
    "DejaVu Sans", "DejaVu Serif", "Liberation Sans", "Liberation Serif", "C059",
    "Caladea",     "Carlito",      "Nimbus Roman",    "Nimbus Sans",      "Nimbus Sans Narrow",
    "P052",        "URW Bookman",  "URW Gothic",
};

// Light papers for the usual dark-on-light label; the dark variant in MakeDrawnLabels replaces
// them.
const QColor kPapers[] = { QColor(0xFFFFFF), QColor(0xF5EEDC), QColor(0xFAF3E3), QColor(0xEFE6D2),
                           QColor(0xE9E9E4), QColor(0xF7F1C8), QColor(0xF2E8DA) };
// Ink colours the small lines, those under 0.04 of the label's height.
const QColor kInks[] = { QColor(0x111111), QColor(0x3A2A1A), QColor(0x1F2A44), QColor(0x2B2B2B), QColor(0x1E3D2F) };
// Accent colours the frame and every line of at least 0.04 of the label's height.
const QColor kAccents[]
    = { QColor(0x6B0F1A), QColor(0x7A5A1E), QColor(0x1F2A44), QColor(0x111111), QColor(0x1E3D2F), QColor(0x5A1030) };

// Consumes exactly one draw and returns an element from 0 to N-1.
template <typename T, size_t N> const T& Pick(QRandomGenerator& random, const T (&items)[N])
{
    return items[random.bounded(static_cast<quint32>(N))];
}

// Writes a figure held in tenths and omits a zero decimal: 125 gives "12,5" with a comma, and 120
// gives "12".
QString Decimal(int tenths, QChar separator)
{
    QString text = QString::number(tenths / 10);
    if (tenths % 10)
        text += separator + QString::number(tenths % 10);
    return text;
}

// The look of one label: its seed, paper and inks, and the families of its body text, its
// large lines and its small print, drawn in this order from `random`.
struct Fonts {
    // Body text: designation, vintage and, in foreign labels, extras.
    QString family;
    // Large lines: the producer at the top and the wine's name.
    QString display;
    // Small print; two times in three it is the body family.
    QString small;
};
// The number of draws here varies: the bounded(3) test is always drawn, and one more family is
// drawn only when it comes up 0. Everything drawn after PickLook therefore depends on that
// outcome.
Fonts PickLook(QRandomGenerator& random, DrawnLabel& label)
{
    // This seed later drives DrawLabelPhoto's or DrawPhonePhoto's own generator and the grain, so
    // a photo depends only on its label and canvas.
    label.seed = random.generate();
    Fonts fonts;
    fonts.family = QString::fromLatin1(Pick(random, kFamilies));
    fonts.display = QString::fromLatin1(Pick(random, kFamilies));
    fonts.small = random.bounded(3) == 0 ? QString::fromLatin1(Pick(random, kFamilies)) : fonts.family;
    label.paper = Pick(random, kPapers);
    label.ink = Pick(random, kInks);
    label.accent = Pick(random, kAccents);
    return fonts;
}

} // namespace

// The same count and seed always give the same list. The lines are appended in print order, top to
// bottom, and the renderers lay them out in that order.
QList<DrawnLabel> MakeDrawnLabels(int count, quint32 seed)
{
    QList<DrawnLabel> labels;
    // One generator serves the whole list, so label i also depends on every draw made for earlier
    // labels; adding or removing a draw shifts all later labels.
    QRandomGenerator random(seed);
    for (int i = 0; i < count; ++i) {
        DrawnLabel label;
        const auto [family, display, small] = PickLook(random, label);
        // One label in ten is light on dark. The paper, ink and accent drawn by PickLook are
        // replaced, but those draws still happened, so the sequence after this point stays in
        // step.
        if (random.bounded(10) == 0) {
            // Light print on a dark label.
            static const QColor darkPapers[] = { QColor(0x1A1A1A), QColor(0x3B0A14), QColor(0x14213D) };
            // The accent also comes from the light inks, so large lines stay readable on the dark
            // paper.
            static const QColor lightInks[] = { QColor(0xF2E6C8), QColor(0xE8D28A), QColor(0xFFFFFF) };
            label.paper = Pick(random, darkPapers);
            label.ink = Pick(random, lightInks);
            label.accent = Pick(random, lightInks);
        }
        // A tilt of up to 3 degrees either way.
        label.rotation = (random.generateDouble() * 2 - 1) * 3.0;
        // Grain strength from 2 to 9.
        label.noise = 2 + random.bounded(8);
        // JPEG quality from 55 to 90.
        label.jpegQuality = 55 + random.bounded(36);
        label.frame = random.bounded(2) == 0;

        // Positional, as the table comment says; with more than thirty labels the names repeat.
        const QString name = QString::fromLatin1(kNames[i % std::size(kNames)]);
        // Drawn directly rather than through Pick, with the same effect of one draw.
        const Producer& producer = kProducers[random.bounded(static_cast<quint32>(std::size(kProducers)))];
        const Denomination& designation = kDesignations[i % std::size(kDesignations)];
        const QString dName = QString::fromUtf8(designation.name);
        const QString level = QString::fromLatin1(designation.level);
        // Vintages from 1995 to 2022.
        const int vintage = 1995 + random.bounded(28);
        // Strengths from 11.5 to 15.5 % in half-degree steps.
        static const int kTenths[] = { 115, 120, 125, 130, 135, 140, 145, 150, 155 };
        const int tenths = Pick(random, kTenths);

        // expected holds what the card should read, independent of how the label prints it.
        label.expected[Field::Nome] = name;
        label.expected[Field::Produttore] = QString::fromLatin1(producer.name);
        label.expected[Field::Designazione] = dName + QLatin1Char(' ') + level;
        label.expected[Field::Nazione] = QStringLiteral("Italia");
        // Designations that cross regions, with an empty region, leave Regione out of the expected
        // fields entirely.
        if (*designation.region)
            label.expected[Field::Regione] = QString::fromUtf8(designation.region);
        label.expected[Field::Annata] = QString::number(vintage);
        // The expected strength is always the comma form, for example "13,5% vol", whichever of
        // the printed forms below is chosen.
        label.expected[Field::Grado] = Decimal(tenths, QLatin1Char(',')) + QStringLiteral("% vol");

        // Sizes are fractions of the label's height; the renderers multiply by it and use 1.25
        // times that as the line's slot.
        auto add = [&](const QString& text, double size, const QString& font, bool bold = false, bool italic = false) {
            label.lines.append({ text, size, font, bold, italic });
        };
        // The maker's name at the top, most of the time.
        if (random.bounded(10) < 7) {
            const QString shown = QString::fromLatin1(producer.name);
            // Seven labels in ten start with the producer's short name, in capitals half the time.
            // At 0.042 it counts as an accent line.
            add(random.bounded(2) ? shown.toUpper() : shown, 0.042, display, true);
            // One in four of those adds a founding year from 1850 to 1949, in Italian or English.
            if (random.bounded(4) == 0)
                add(random.bounded(2) ? QStringLiteral("dal %1").arg(1850 + random.bounded(100))
                                      : QStringLiteral("Since %1").arg(1850 + random.bounded(100)),
                    0.022, small, false, true);
        }
        const bool upperName = random.bounded(2) == 0;
        // The name is 0.08 to 0.10 of the label's height and italic one time in five.
        add(upperName ? name.toUpper() : name, 0.08 + random.generateDouble() * 0.02, display, true,
            random.bounded(5) == 0);

        // The designation: abbreviated beside the name, or spelt out below it, maybe broken in two.
        const int form = random.bounded(4);
        // Covers every level in kDesignations, so value() always finds the spelt-out form.
        static const QMap<QString, QString> longForms = {
            { QStringLiteral("DOCG"), QStringLiteral("Denominazione di Origine Controllata e Garantita") },
            { QStringLiteral("DOC"), QStringLiteral("Denominazione di Origine Controllata") },
            { QStringLiteral("IGT"), QStringLiteral("Indicazione Geografica Tipica") },
        };
        const double dSize = 0.04;
        if (form == 0) {
            // Form 0: one line such as "Barolo DOCG".
            add(dName + QLatin1Char(' ') + level, dSize, family, true);
        } else if (form == 1) {
            add(dName, dSize, family, true);
            // Form 1: the name, then the spelt-out level.
            const QString spelt = longForms.value(level);
            const QStringList words = spelt.split(QLatin1Char(' '));
            // Only levels of more than three words can be broken: the DOCG form becomes
            // "Denominazione di Origine" and "Controllata e Garantita". The three-word IGT form
            // always stays on one line.
            if (random.bounded(2) && words.size() > 3) {
                add(words.mid(0, 3).join(QLatin1Char(' ')), 0.025, small);
                add(words.mid(3).join(QLatin1Char(' ')), 0.025, small);
            } else {
                // When not broken, the spelt-out form is in capitals half the time.
                add(random.bounded(2) ? spelt.toUpper() : spelt, 0.024, small);
            }
        } else if (form == 2) {
            // Form 2: the name, then the level with dots, so "DOCG" becomes "D.O.C.G.".
            add(dName, dSize, family, true);
            QString dotted;
            for (QChar c : level)
                dotted += c + QStringLiteral(".");
            add(dotted, 0.03, family, true);
        } else {
            // Form 3: the name broken in two halves, with the longer half first, then the
            // spelt-out level in small print.
            const QStringList words = dName.split(QLatin1Char(' '));
            if (words.size() >= 2) {
                // For three words, half is (3 + 1) / 2 = 2, so "Amarone della Valpolicella"
                // becomes "Amarone della" over "Valpolicella".
                const qsizetype half = (words.size() + 1) / 2;
                add(words.mid(0, half).join(QLatin1Char(' ')), dSize, family, true);
                add(words.mid(half).join(QLatin1Char(' ')), dSize, family, true);
            } else {
                // One-word names such as "Barolo" stay on one line.
                add(dName, dSize, family, true);
            }
            add(longForms.value(level), 0.022, small);
        }

        switch (random.bounded(4)) {
        case 0:
            // A bare year at 0.045, which counts as an accent line; the worded forms below are
            // ink.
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
        // Of the six printed forms only case 0 matches the expected text exactly; the others
        // change the separator, spacing, case or wording.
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
        // Four labels in five carry a country line. Each bottling form adds "Italia" when this
        // line is absent, so every Italian label prints the country somewhere.
        const bool countryLine = random.bounded(5) != 0;
        if (countryLine) {
            static const char* const countries[]
                = { "Prodotto in Italia", "Product of Italy", "Made in Italy", "PRODOTTO IN ITALIA" };
            add(QString::fromLatin1(Pick(random, countries)), 0.024, small);
        }
        const QString legal = QString::fromUtf8(producer.legal);
        // Three bottling statements, each with the legal name and the town.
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
        // A phone line on one label in four.
        if (random.bounded(4) == 0)
            add(QStringLiteral("Tel. +39 0%1 %2").arg(100 + random.bounded(900)).arg(100000 + random.bounded(900000)),
                0.019, small);
        // The sulphites notice on half the labels.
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
    // Builds the font from the line's family and style; the starting size is the line's fraction
    // of the label's height, at least 6 pixels.
    QFont font(line.family);
    font.setBold(line.bold);
    font.setItalic(line.italic);
    double pixels = line.size * labelHeight;
    font.setPixelSize(qMax(6, qRound(pixels)));
    // Each pass shrinks the size by 8 %. The loop stops after 12 passes, about 37 % of the
    // starting size, whether or not the text then fits.
    for (int i = 0; i < 12 && QFontMetricsF(font).horizontalAdvance(line.text) > width; ++i) {
        pixels *= 0.92;
        font.setPixelSize(qMax(6, qRound(pixels)));
    }
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(colour);
    const double advance = metrics.horizontalAdvance(line.text);
    // The x position -advance/2 centres the text on the painter's x origin, so callers translate
    // to the label's middle first. Adding the ascent puts the top of the text at y.
    painter.drawText(QPointF(-advance / 2, y + metrics.ascent()), line.text);
    // Callers ignore this height and step down by their own 1.25 times the nominal size instead.
    return metrics.height();
}

// Dark green or brown glass across a bottle from `left` to `right`, with a highlight.
QLinearGradient BottleGlass(QPointF left, QPointF right, QRandomGenerator& random)
{
    // The colour stops run darker at the left edge, brightest around 0.3 to 0.36 for the
    // highlight, and darkest at the right edge.
    QLinearGradient glass(left, right);
    // Consumes one draw for green or brown glass.
    const QColor bottle = random.bounded(2) ? QColor(0x1C2B1A) : QColor(0x2A1614);
    glass.setColorAt(0, bottle.darker(160));
    glass.setColorAt(0.3, bottle.lighter(150));
    glass.setColorAt(0.36, bottle.lighter(220));
    glass.setColorAt(0.45, bottle);
    glass.setColorAt(1, bottle.darker(200));
    return glass;
}

// The grain uses its own generator seeded from `seed`, so it consumes no draws from the caller's
// QRandomGenerator and the same seed gives the same grain.
void AddGrain(QImage& image, int deviation, quint32 seed)
{
    // A zero or negative strength leaves the image unchanged.
    if (deviation <= 0)
        return;
    // Setting the low bit makes the starting state odd.
    quint32 state = seed | 1;
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // A cheap bell-shaped grain: the sum of two uniform values.
            state = state * 1664525u + 1013904223u;
            const int a = static_cast<int>((state >> 8) & 0xFF);
            state = state * 1664525u + 1013904223u;
            const int b = static_cast<int>((state >> 8) & 0xFF);
            // a + b - 255 runs from -255 to 255 and clusters around 0. With deviation 4 the
            // largest shift is 255 * 4 / 74 = 13 after integer division.
            const int delta = ((a + b - 255) * deviation) / 74;
            const QRgb p = row[x];
            // The same shift goes to all three channels, so the grain brightens or darkens without
            // tinting. Clamping keeps each channel within 0 to 255.
            row[x] = qRgb(qBound(0, qRed(p) + delta, 255), qBound(0, qGreen(p) + delta, 255),
                          qBound(0, qBlue(p) + delta, 255));
        }
    }
}

} // namespace

QImage DrawLabelPhoto(const DrawnLabel& label, QSize canvas)
{
    // The whole scene is drawn from the label's own seed, so drawing the same label twice gives
    // identical pixels.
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
    // 120 faint ellipses, alpha 18 out of 255, give the background texture.
    for (int i = 0; i < 120; ++i) {
        QColor spot = QColor::fromHsv(random.bounded(360), random.bounded(120), random.bounded(256), 18);
        const double r = (0.02 + random.generateDouble() * 0.12) * h;
        painter.setBrush(spot);
        painter.drawEllipse(QPointF(random.generateDouble() * w, random.generateDouble() * h), r, r * 0.6);
    }

    // The bottle: dark glass with a highlight.
    const double labelHeight = h * (0.72 + random.generateDouble() * 0.12);
    const double labelWidth = labelHeight * (0.62 + random.generateDouble() * 0.16);
    // The centre wanders by at most a fraction of the free space around the label, so the label
    // stays largely on the canvas.
    const QPointF centre(w / 2 + (random.generateDouble() - 0.5) * (w - labelWidth) * 0.4,
                         h / 2 + (random.generateDouble() - 0.5) * (h - labelHeight) * 0.6);
    // The bottle is 1.24 times the label's width and runs past the top and bottom of the canvas,
    // so no bottle ends show.
    const QRectF body(centre.x() - labelWidth * 0.62, -h * 0.1, labelWidth * 1.24, h * 1.2);
    painter.setBrush(BottleGlass(body.topLeft(), body.topRight(), random));
    painter.drawRoundedRect(body, labelWidth * 0.2, labelWidth * 0.2);

    // The label, turned with the bottle.
    painter.translate(centre);
    painter.rotate(label.rotation);
    const QRectF paper(-labelWidth / 2, -labelHeight / 2, labelWidth, labelHeight);
    // A translucent shadow offset by 1 % of the label's size, drawn under the paper.
    painter.setBrush(QColor(0, 0, 0, 60));
    painter.drawRect(paper.translated(labelWidth * 0.01, labelHeight * 0.01));
    // The paper is darker at both sides and lightest at 40 % across, as on a curved surface lit
    // from the front.
    QLinearGradient light(paper.topLeft(), paper.topRight());
    light.setColorAt(0, label.paper.darker(112));
    light.setColorAt(0.4, label.paper);
    light.setColorAt(1, label.paper.darker(120));
    painter.setBrush(light);
    painter.drawRect(paper);
    if (label.frame) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(label.accent, labelWidth * 0.006));
        // The frame is inset by 4 % of the label's width on every side, including top and bottom.
        painter.drawRect(paper.adjusted(labelWidth * 0.04, labelWidth * 0.04, -labelWidth * 0.04, -labelWidth * 0.04));
    }

    // The lines, spread over the label's height.
    double total = 0;
    for (const DrawnLabel::Line& line : label.lines)
        total += line.size * labelHeight * 1.25;
    const double usable = labelHeight * 0.84;
    // With a single line, the divisor of 1 avoids a division by zero. For example, a label 1000
    // pixels high with 10 lines totalling 500 gets gaps of (840 - 500) / 9 ≈ 37.8.
    const double gap = std::max(0.0, (usable - total) / std::max<qsizetype>(1, label.lines.size() - 1));
    // Starting 8 % below the top, together with the 84 % usable height, leaves an 8 % margin at
    // the bottom.
    double y = -labelHeight / 2 + labelHeight * 0.08;
    const double textWidth = labelWidth * 0.84;
    for (qsizetype i = 0; i < label.lines.size(); ++i) {
        const DrawnLabel::Line& line = label.lines[i];
        // The large lines are the producer, name, designation and bare year; they take the accent
        // colour.
        const bool accent = line.size >= 0.04;
        DrawLine(painter, line, labelHeight, textWidth, y, accent ? label.accent : label.ink);
        y += line.size * labelHeight * 1.25 + gap;
    }
    // Painting is finished before AddGrain writes to the pixels directly.
    painter.end();

    AddGrain(photo, label.noise, label.seed);
    return photo;
}

// Encodes at the label's own quality; the result is a plain JPEG without an orientation segment.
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

// The stored pixels are the upright image turned a quarter turn anticlockwise for each turn, and
// the added tag tells a reader how to turn them back.
QByteArray TaggedJpeg(const QImage& upright, int quarterTurns, int quality)
{
    // Normalises any count to 0 to 3, so -1 becomes 3 and 5 becomes 1.
    const int turns = ((quarterTurns % 4) + 4) % 4;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    writer.write(upright.transformed(QTransform().rotate(-90.0 * turns)));
    // With no turn, the image is returned untagged.
    if (turns == 0)
        return bytes;
    // Orientation values of the Exif standard: 6 turns right, 3 upside down, 8 turns left.
    static const char kOrientation[] = { 1, 6, 3, 8 };
    // An APP1 segment right after the start marker: "Exif", a big-endian TIFF header and one
    // directory with the single Orientation entry (tag 0x0112, SHORT, one value).
    const char app1[] = { '\xFF', '\xE1', 0, 34, 'E', 'x',  'i',  'f', 0, 0, 'M', 'M', 0, 42, 0,
                          0,      0,      8, 0,  1,   0x01, 0x12, 0,   3, 0, 0,   0,   1, 0,  kOrientation[turns],
                          0,      0,      0, 0,  0,   0 };
    // Offset 2 is just past the two-byte start-of-image marker.
    bytes.insert(2, app1, sizeof app1);
    return bytes;
}

// A one-line summary for test messages. It holds the printed lines joined by " | ", the family of
// the second line, the tilt to one decimal, and a note for dark paper.
QString Describe(const DrawnLabel& label)
{
    QStringList lines;
    for (const DrawnLabel::Line& line : label.lines)
        lines << line.text;
    // value(1) yields a default-constructed line when the label has fewer than two lines, so the
    // family part is then empty.
    return QStringLiteral("%1 [%2, %3°%4]")
        .arg(lines.join(QStringLiteral(" | ")), label.lines.value(1).family)
        .arg(label.rotation, 0, 'f', 1)
        .arg(label.paper.lightness() < 128 ? QStringLiteral(", light on dark") : QString());
}

namespace
{

// What the labels of one country print, in its own words.
struct Foreign {
    // Goes to the card's Nazione as written.
    const char* country; // as the card holds it
    // MakePhoneLabels copies this into the shot's language.
    const char* language;
    std::vector<const char*> denominations; // "name|level as the card holds it|printed line|..."; %1 the name
    std::vector<const char*> names;
    std::vector<const char*> producers; // "card name|as the bottling statement writes it"
    std::vector<const char*> towns;
    std::vector<const char*> vintages; // %1 the year
    // The separator only for the printed strength; the expected Grado always uses a comma.
    char decimal;
    std::vector<const char*> alcohols; // %1 the figure
    std::vector<const char*> countryLines;
    std::vector<const char*> bottlers; // %1 the legal name, %2 the town
    std::vector<const char*> extras; // grapes, styles, sulphites
};

// Some designations list a single printed line, which is drawn large; others add a second, smaller
// spelt-out line.
const Foreign kFrance {
    "Francia",
    "francese",
    { "Margaux|AOC|Appellation Margaux Contrôlée", "Pauillac|AOC|Pauillac|Appellation Pauillac Contrôlée",
      "Saint-Émilion Grand Cru|AOC|Saint-Émilion Grand Cru|Appellation Saint-Émilion Grand Cru "
      "Contrôlée",
      "Châteauneuf-du-Pape|AOC|Châteauneuf-du-Pape|Appellation d'Origine Contrôlée",
      "Sancerre|AOP|Sancerre|Appellation d'Origine Protégée", "Chablis|AOC|Chablis|Appellation Chablis Contrôlée",
      "Côtes du Rhône|AOC|Appellation Côtes du Rhône Contrôlée",
      "Gevrey-Chambertin|AOC|Gevrey-Chambertin|Appellation d'Origine Contrôlée",
      "Pomerol|AOP|Pomerol|Appellation d'Origine Protégée",
      "Pays d'Oc|IGP|Pays d'Oc|Indication Géographique Protégée" },
    { "Les Terrasses", "Cuvée des Anges", "Clos des Fées", "Le Petit Prieuré", "Réserve du Moulin",
      "Les Hauts de Pierre" },
    { "Château Belair|SCEA Château Belair", "Domaine des Roches|Domaine des Roches",
      "Château La Croix Blanche|SC Château La Croix Blanche", "Domaine Perrin Frères|EARL Domaine Perrin Frères" },
    { "33460 Margaux", "21200 Beaune", "84230 Châteauneuf-du-Pape", "18300 Sancerre" },
    { "%1", "Millésime %1", "MILLÉSIME %1" },
    ',',
    { "%1% vol", "%1 % vol.", "750 ml   %1% vol" },
    { "Produit de France", "Product of France", "PRODUIT DE FRANCE" },
    { "Mis en bouteille au château par %1, %2", "Mis en bouteille par %1 à %2, France",
      "Mis en bouteille à la propriété par %1 - %2" },
    { "Grand Vin", "Contient des sulfites", "Vin rouge", "Élevé en fûts de chêne" }
};

const Foreign kSpain { "Spagna",
                       "spagnolo",
                       { "Rioja|DOCa|Rioja|Denominación de Origen Calificada",
                         "Ribera del Duero|DO|Ribera del Duero|Denominación de Origen",
                         "Priorat|DOQ|Priorat|Denominació d'Origen Qualificada",
                         "Rías Baixas|DO|Rías Baixas|Denominación de Origen", "Toro|DO|Toro|Denominación de Origen",
                         "Rueda|DO|Rueda|Denominación de Origen" },
                       { "Finca La Niebla", "Viña Alta", "Pago del Cierzo", "Gran Sendero", "Señorío de Arce" },
                       { "Bodegas Altamira|Bodegas Altamira S.A.", "Bodegas Río Claro|Bodegas Río Claro S.L.",
                         "Viñedos del Páramo|Viñedos del Páramo S.L." },
                       { "Haro", "Peñafiel (Valladolid)", "Gratallops", "Cambados" },
                       { "Cosecha %1", "Vendimia %1", "%1" },
                       ',',
                       { "%1% vol.", "Alc. %1% vol", "75 cl   %1% vol" },
                       { "Producto de España", "Product of Spain", "PRODUCTO DE ESPAÑA" },
                       { "Embotellado por %1 - %2 - España", "Embotellado en origen por %1, %2" },
                       { "Crianza", "Reserva", "Tempranillo", "Contiene sulfitos" } };

const Foreign kGermany { "Germania",
                         "tedesco",
                         { "Mosel|Qualitätswein|Mosel|Qualitätswein", "Rheingau|Qualitätswein|Rheingau|Qualitätswein",
                           "Pfalz|Qualitätswein|Pfalz|Qualitätswein", "Nahe|Qualitätswein|Nahe|Qualitätswein" },
                         { "Blauschiefer", "Roter Hang", "Alte Reben", "Sonnenuhr" },
                         { "Weingut Steinberg|Weingut Steinberg GmbH",
                           "Weingut Müller-Hartmann|Weingut Müller-Hartmann", "Weingut Becker|Weingut Becker GbR" },
                         { "D-54470 Bernkastel-Kues", "D-65375 Oestrich-Winkel", "D-67146 Deidesheim" },
                         { "Jahrgang %1", "%1" },
                         ',',
                         { "alc. %1% vol", "%1 % vol", "0,75 l   %1% vol" },
                         { "Erzeugnis aus Deutschland", "Product of Germany", "Deutscher Wein" },
                         { "Gutsabfüllung %1, %2", "Abgefüllt von %1, %2" },
                         { "Riesling trocken", "Spätburgunder", "Enthält Sulfite" } };

const Foreign kAustria { "Austria",
                         "tedesco",
                         { "Wachau|DAC|Wachau DAC", "Kamptal|DAC|Kamptal DAC", "Kremstal|DAC|Kremstal DAC",
                           "Weinviertel|DAC|Weinviertel DAC" },
                         { "Ried Kellerberg", "Ried Heiligenstein", "Lössterrassen", "Urgestein" },
                         { "Weingut Hofer|Weingut Hofer", "Weingut Gruber|Weingut Gruber KG" },
                         { "Dürnstein", "Langenlois", "Krems" },
                         { "%1", "Jahrgang %1" },
                         ',',
                         { "%1% vol", "alk. %1 % vol" },
                         { "Österreich", "Product of Austria", "Qualitätswein aus Österreich" },
                         { "Abgefüllt von %1, %2, Österreich", "Abgefüllt von %1, A-3601 %2" },
                         { "Grüner Veltliner", "Riesling", "Enthält Sulfite" } };

const Foreign kPortugal {
    "Portogallo",
    "portoghese",
    { "Douro|DOC|Douro|Denominação de Origem Controlada", "Alentejo|DOC|Alentejo|Denominação de Origem Controlada",
      "Dão|DOC|Dão|Denominação de Origem Controlada", "Vinho Verde|DOC|Vinho Verde|Denominação de Origem Controlada" },
    { "Vale dos Sonhos", "Pedra Alta", "Encosta do Sol", "Terras do Xisto" },
    { "Quinta da Fonte|Quinta da Fonte, Lda.", "Quinta do Vale Escuro|Quinta do Vale Escuro, Lda.",
      "Herdade das Oliveiras|Herdade das Oliveiras, S.A." },
    { "Pinhão", "Évora", "Viseu" },
    { "%1", "Colheita %1" },
    ',',
    { "%1% vol", "%1 % vol." },
    { "Produto de Portugal", "Product of Portugal", "PRODUTO DE PORTUGAL" },
    { "Engarrafado por %1 - %2 - Portugal", "Engarrafado na origem por %1, %2" },
    { "Vinho Tinto", "Touriga Nacional", "Reserva", "Contém sulfitos" }
};

// These designations print only their name, with no spelt-out level.
const Foreign kUnitedStates { "Stati Uniti",
                              "inglese",
                              { "Napa Valley|AVA|Napa Valley", "Sonoma Coast|AVA|Sonoma Coast",
                                "Willamette Valley|AVA|Willamette Valley", "Paso Robles|AVA|Paso Robles" },
                              { "Red Hawk", "Iron Gate", "Blue Heron", "Coyote Ridge" },
                              { "Silver Creek Winery|Silver Creek Winery",
                                "Oak Hollow Vineyards|Oak Hollow Vineyards" },
                              { "Napa, CA", "Healdsburg, CA", "Dundee, OR" },
                              { "%1", "Vintage %1" },
                              '.',
                              { "Alc. %1% by vol.", "%1% alc./vol.", "ALC. %1% BY VOL." },
                              { "Product of USA", "Product of U.S.A." },
                              { "Produced and bottled by %1, %2", "Vinted and bottled by %1, %2" },
                              { "Cabernet Sauvignon", "Pinot Noir", "Contains sulfites" } };

const Foreign kAustralia {
    "Australia",
    "inglese",
    { "Barossa Valley|GI|Barossa Valley", "Margaret River|GI|Margaret River", "McLaren Vale|GI|McLaren Vale" },
    { "Southern Cross", "Red Gum Flat", "Ironbark" },
    { "Red Gum Estate|Red Gum Estate Pty Ltd", "Kookaburra Hill Wines|Kookaburra Hill Wines Pty Ltd" },
    { "Tanunda SA", "Margaret River WA" },
    { "%1", "Vintage %1" },
    '.',
    { "%1% alc/vol", "%1% vol" },
    { "Wine of Australia", "Product of Australia" },
    { "Produced and bottled by %1, %2" },
    { "Shiraz", "Contains sulphites" }
};

const Foreign kNewZealand { "Nuova Zelanda",
                            "inglese",
                            { "Marlborough|GI|Marlborough", "Central Otago|GI|Central Otago" },
                            { "Kahu Ridge", "Silver Fern", "Tussock Hill" },
                            { "Kahu Ridge Wines|Kahu Ridge Wines Ltd",
                              "Southern Lakes Estate|Southern Lakes Estate Ltd" },
                            { "Blenheim", "Cromwell" },
                            { "%1", "Vintage %1" },
                            '.',
                            { "%1% alc/vol", "%1% vol" },
                            { "Wine of New Zealand", "Product of New Zealand" },
                            { "Produced and bottled by %1, %2, New Zealand" },
                            { "Sauvignon Blanc", "Pinot Noir", "Contains sulphites" } };

const Foreign kChile { "Cile",
                       "spagnolo",
                       { "Valle del Maipo|DO|Valle del Maipo|Denominación de Origen",
                         "Valle de Colchagua|DO|Valle de Colchagua|Denominación de Origen" },
                       { "Cerro Azul", "Piedra Blanca", "Cóndor Andino" },
                       { "Viña Los Robles|Viña Los Robles S.A.", "Viña Santa Inés|Viña Santa Inés Ltda." },
                       { "Buin", "Santa Cruz" },
                       { "Cosecha %1", "%1" },
                       ',',
                       { "%1% vol.", "%1° alc." },
                       { "Producto de Chile", "Product of Chile" },
                       { "Embotellado por %1, %2, Chile" },
                       { "Carmenère", "Gran Reserva" } };

const Foreign kArgentina {
    "Argentina",
    "spagnolo",
    { "Luján de Cuyo|DOC|Luján de Cuyo|Denominación de Origen Controlada", "Mendoza|IG|Mendoza|Indicación Geográfica" },
    { "Alto Horizonte", "Tierra de Fuego", "Sol de Cuyo" },
    { "Bodega Altos del Sol|Bodega Altos del Sol S.A.", "Bodega Los Álamos|Bodega Los Álamos S.A." },
    { "Luján de Cuyo, Mendoza", "Maipú, Mendoza" },
    { "Cosecha %1", "%1" },
    ',',
    { "%1% vol.", "Alc. %1% vol" },
    { "Industria Argentina", "Producto de Argentina" },
    { "Fraccionado por %1, %2", "Embotellado por %1, %2" },
    { "Malbec", "Reserva" }
};

const Foreign kSouthAfrica { "Sudafrica",
                             "inglese",
                             { "Stellenbosch|WO|Stellenbosch|Wine of Origin", "Swartland|WO|Swartland|Wine of Origin" },
                             { "Table Mountain", "Fynbos Hill", "Baobab" },
                             { "Klipdrift Estate|Klipdrift Estate (Pty) Ltd" },
                             { "Stellenbosch", "Malmesbury" },
                             { "%1", "Vintage %1" },
                             '.',
                             { "Alc. %1% vol", "%1% alc/vol" },
                             { "Wine of South Africa", "Product of South Africa" },
                             { "Produced and bottled by %1, %2" },
                             { "Pinotage", "Chenin Blanc", "Contains sulphites" } };

// France and Spain come up most often, as on the shelves.
const Foreign* const kForeignOrder[]
    = { &kFrance,  &kSpain, &kGermany,   &kFrance, &kPortugal,  &kUnitedStates, &kSpain,
        &kAustria, &kChile, &kAustralia, &kFrance, &kArgentina, &kNewZealand,   &kSouthAfrica };

// The vector form of Pick: one draw, an index below the vector's size.
template <typename T> const T& PickOf(QRandomGenerator& random, const std::vector<T>& items)
{
    return items[random.bounded(static_cast<quint32>(items.size()))];
}

// The country tables hold accented text as UTF-8, unlike the Latin-1 Italian tables read with
// fromLatin1.
QString Utf8(const char* text)
{
    return QString::fromUtf8(text);
}

// Follows the Italian label's draw pattern from PickLook onwards but has no dark variant and no
// Regione field. It leaves rotation, noise and quality to MakePhoneLabels, which sets them on
// every shot.
DrawnLabel MakeForeignLabel(const Foreign& country, QRandomGenerator& random)
{
    DrawnLabel label;
    const auto [family, display, small] = PickLook(random, label);
    label.frame = random.bounded(2) == 0;

    // The denomination's parts are: [0] the name, [1] the level as the card holds it, and from [2]
    // the printed lines.
    const QStringList denomination = Utf8(PickOf(random, country.denominations)).split(QLatin1Char('|'));
    const QString name = Utf8(PickOf(random, country.names));
    // [0] is the card's name for the producer and [1] is the legal name used in the bottling line.
    const QStringList producer = Utf8(PickOf(random, country.producers)).split(QLatin1Char('|'));
    const QString town = Utf8(PickOf(random, country.towns));
    // Vintages from 1998 to 2023, and strengths up to 15.0 %.
    const int vintage = 1998 + random.bounded(26);
    static const int kTenths[] = { 115, 120, 125, 130, 135, 140, 145, 150 };
    const int tenths = Pick(random, kTenths);

    label.expected[Field::Nome] = name;
    label.expected[Field::Produttore] = producer[0];
    // The card joins name and level, so "Rioja|DOCa|…" expects "Rioja DOCa".
    label.expected[Field::Designazione] = denomination[0] + QLatin1Char(' ') + denomination[1];
    label.expected[Field::Nazione] = Utf8(country.country);
    label.expected[Field::Annata] = QString::number(vintage);
    // The expected value uses a comma even for countries printing a point: a label reading "Alc.
    // 13.5% by vol." expects "13,5% vol".
    label.expected[Field::Grado] = Decimal(tenths, QLatin1Char(',')) + QStringLiteral("% vol");

    auto add = [&](const QString& text, double size, const QString& font, bool bold = false, bool italic = false) {
        label.lines.append({ text, size, font, bold, italic });
    };
    // As with Italian labels, seven in ten start with the producer, in capitals half the time.
    if (random.bounded(10) < 7)
        add(random.bounded(2) ? producer[0].toUpper() : producer[0], 0.042, display, true);
    add(random.bounded(2) ? name.toUpper() : name, 0.08 + random.generateDouble() * 0.02, display, true,
        random.bounded(5) == 0);
    // The first printed line is large and bold, and any later ones are small.
    // "Pauillac|AOC|Pauillac|Appellation Pauillac Contrôlée" prints "Pauillac" at 0.04, then the
    // spelt-out line at 0.024.
    for (qsizetype i = 2; i < denomination.size(); ++i)
        add(QString(denomination[i]).replace(QStringLiteral("%1"), denomination[0]), i == 2 ? 0.04 : 0.024, family,
            i == 2);
    // Half the labels add a grape or style line, italic half the time.
    if (random.bounded(2))
        add(Utf8(PickOf(random, country.extras)), 0.03, family, false, random.bounded(2) == 0);
    // At 0.038 the vintage stays just under the accent threshold, so it is drawn in ink.
    add(Utf8(PickOf(random, country.vintages)).arg(vintage), 0.038, family, true);
    add(Utf8(PickOf(random, country.alcohols)).arg(Decimal(tenths, QLatin1Char(country.decimal))), 0.03, small);
    // One label in five leaves out the country line, and nothing else adds it back, unlike the
    // Italian labels.
    if (random.bounded(5) != 0)
        add(Utf8(PickOf(random, country.countryLines)), 0.024, small);
    // %1 takes the legal name and %2 the town.
    add(Utf8(PickOf(random, country.bottlers)).arg(producer[1], town), 0.021, small);
    if (random.bounded(2))
        add(Utf8(country.extras.back()), 0.019, small);
    return label;
}

// Text on the shelf behind the bottle: price tags and other labels, out of focus.
const char* const kShelfWords[] = { "€ 12,90", "OFFERTA", "€ 8,50", "Vini rossi", "3 x 2", "€ 24,00", "NOVITÀ" };

// Samples `image` at (x, y) between pixels; transparent outside.
QRgb Sample(const QImage& image, double x, double y)
{
    // Bilinear sampling. It returns 0 (transparent) whenever any of the four neighbours falls
    // outside, so the last row and column are never sampled.
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    if (x0 < 0 || y0 < 0 || x0 + 1 >= image.width() || y0 + 1 >= image.height())
        return 0;
    const double fx = x - x0, fy = y - y0;
    const auto* a = reinterpret_cast<const QRgb*>(image.constScanLine(y0)) + x0;
    const auto* b = reinterpret_cast<const QRgb*>(image.constScanLine(y0 + 1)) + x0;
    // Each 8-bit channel is interpolated on its own. With fx = 0.25 the top value is 0.75 of the
    // left pixel plus 0.25 of the right.
    auto mix = [&](int shift) {
        const double top = ((a[0] >> shift) & 0xFF) * (1 - fx) + ((a[1] >> shift) & 0xFF) * fx;
        const double bottom = ((b[0] >> shift) & 0xFF) * (1 - fx) + ((b[1] >> shift) & 0xFF) * fx;
        return static_cast<QRgb>(std::lround(top * (1 - fy) + bottom * fy)) << shift;
    };
    // The shift of 24 carries alpha, so transparency is interpolated along with colour.
    return mix(24) | mix(16) | mix(8) | mix(0);
}

// The flat label wrapped round a bottle of radius `radius`, seen from the front, darker
// towards the edges; `tilt` bends the top and bottom edges as when seen from above or below.
QImage WrapOnBottle(const QImage& flat, double radius, double tilt)
{
    // The flat width becomes an arc of the cylinder, so half the width over the radius is the half
    // angle in radians.
    const double halfAngle = flat.width() / 2.0 / radius;
    // The visible width is the chord plus 2: a 600-pixel label on a radius of 300 has a half angle
    // of 1 radian and becomes 2 * 300 * sin 1 + 2 ≈ 506 pixels wide.
    const int width = static_cast<int>(2 * radius * std::sin(halfAngle)) + 2;
    const double bend = tilt * radius;
    // Extra rows above and below leave room for the bent edges.
    const int extra = static_cast<int>(std::ceil(std::abs(bend))) + 2;
    QImage wrapped(width, flat.height() + 2 * extra, QImage::Format_ARGB32_Premultiplied);
    wrapped.fill(Qt::transparent);
    for (int x = 0; x < width; ++x) {
        // s is the horizontal offset as a fraction of the radius; columns at or beyond the
        // cylinder's side are left transparent.
        const double s = (x - width / 2.0) / radius;
        if (std::abs(s) >= 1)
            continue;
        const double angle = std::asin(s);
        // asin maps the seen column back to its arc position on the flat label, so columns near
        // the sides squeeze more label in.
        const double u = flat.width() / 2.0 + angle * radius;
        // Full brightness at the middle, falling to 0.62 where the surface is edge-on.
        const double shade = 0.62 + 0.38 * std::cos(angle);
        // There is no shift at the middle, and it rises towards `bend` at the sides. A positive
        // tilt moves the sides' content down.
        const double shift = bend * (1 - std::cos(angle));
        for (int y = 0; y < wrapped.height(); ++y) {
            const QRgb p = Sample(flat, u, y - extra - shift);
            // Transparent samples stay transparent rather than being written as black.
            if (!p)
                continue;
            // Scaling the premultiplied colour channels and keeping alpha leaves every channel no
            // greater than alpha.
            reinterpret_cast<QRgb*>(wrapped.scanLine(y))[x]
                = qRgba(static_cast<int>(qRed(p) * shade), static_cast<int>(qGreen(p) * shade),
                        static_cast<int>(qBlue(p) * shade), qAlpha(p));
        }
    }
    return wrapped;
}

// A Gaussian blur of `sigma` pixels, one direction at a time.
void Blur(QImage& image, double sigma)
{
    // Very small sigmas leave the image unchanged.
    if (sigma < 0.2)
        return;
    // The kernel reaches 2.5 sigma each way. Sigma 1 gives reach 3 and weights 11, 139, 621, 1024,
    // 621, 139, 11, totalling 2566.
    const int reach = static_cast<int>(std::ceil(sigma * 2.5));
    std::vector<int> weights(2 * reach + 1);
    int total = 0;
    for (int i = -reach; i <= reach; ++i)
        total += weights[i + reach] = static_cast<int>(std::lround(1024 * std::exp(-i * i / (2 * sigma * sigma))));
    const int w = image.width(), h = image.height();
    // One buffer, long enough for a row or a column, serves both passes.
    std::vector<QRgb> line(std::max(w, h));
    auto pass = [&](int count, int length, auto at) {
        for (int n = 0; n < count; ++n) {
            // Each row or column is copied out first, so blurred values never feed into their
            // neighbours' sums.
            for (int i = 0; i < length; ++i)
                line[i] = *at(n, i);
            for (int i = 0; i < length; ++i) {
                int r = 0, g = 0, b = 0;
                for (int k = -reach; k <= reach; ++k) {
                    // Past the ends, the edge pixel is repeated.
                    const QRgb p = line[std::clamp(i + k, 0, length - 1)];
                    const int weight = weights[k + reach];
                    r += qRed(p) * weight;
                    g += qGreen(p) * weight;
                    b += qBlue(p) * weight;
                }
                *at(n, i) = qRgb(r / total, g / total, b / total);
            }
        }
    };
    // Both passes address the pixels as 32-bit values through the image's own stride; the result
    // is written with full alpha.
    uchar* const bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    pass(h, w, [&](int y, int x) { return reinterpret_cast<QRgb*>(bits + y * stride) + x; });
    pass(w, h, [&](int x, int y) { return reinterpret_cast<QRgb*>(bits + y * stride) + x; });
}

// Light falling from one side: from `dim` to 1.1 across the photo.
void LightUnevenly(QImage& image, double dim, double angle)
{
    // The light falls along the direction given by `angle`.
    const double cx = std::cos(angle), cy = std::sin(angle);
    const double w = image.width(), h = image.height();
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // t is 0.5 at the centre and moves along the light's direction. The 0.7 scale keeps it
            // within about 0.005 to 0.995 even at the corners, so the clamp seldom bites.
            const double t = 0.5 + ((x / w - 0.5) * cx + (y / h - 0.5) * cy) * 0.7;
            // Brightness is multiplied by `dim` on the far side and by 1.1 on the lit side, with
            // channels capped at 255.
            const double gain = dim + (1.1 - dim) * std::clamp(t, 0.0, 1.0);
            const QRgb p = row[x];
            row[x] = qRgb(std::min(255, static_cast<int>(qRed(p) * gain)),
                          std::min(255, static_cast<int>(qGreen(p) * gain)),
                          std::min(255, static_cast<int>(qBlue(p) * gain)));
        }
    }
}

} // namespace

QList<PhoneLabel> MakePhoneLabels(int count, quint32 seed)
{
    // This generator and the one inside MakeDrawnLabels start from the same seed but run
    // separately.
    QRandomGenerator random(seed);
    // Italian labels are made for every index, but only those at indices 0, 2 and 4 modulo 5 are
    // used.
    const QList<DrawnLabel> italian = MakeDrawnLabels(count, seed);
    QList<PhoneLabel> shots;
    int foreign = 0;
    int turned = 0;
    for (int i = 0; i < count; ++i) {
        PhoneLabel shot;
        // Two shots in five are foreign. Each foreign shot takes the next country from
        // kForeignOrder in turn, so France comes up three times in every fourteen foreign shots.
        if (i % 5 == 1 || i % 5 == 3) {
            const Foreign& country = *kForeignOrder[foreign++ % std::size(kForeignOrder)];
            shot.label = MakeForeignLabel(country, random);
            shot.language = QString::fromLatin1(country.language);
        } else {
            shot.label = italian[i];
            shot.language = QStringLiteral("italiano");
        }
        // The look comes from the phone, not from the label set.
        shot.label.seed = random.generate();
        shot.label.noise = 3 + random.bounded(6);
        shot.label.jpegQuality = 70;
        shot.label.rotation = (random.generateDouble() * 2 - 1) * 4.0;
        // Even shots use the large canvas and odd shots the small one.
        shot.canvas = i % 2 == 0 ? QSize(3000, 4000) : QSize(1224, 1632);
        // One in four, at both sizes.
        if (i % 8 == 3 || i % 8 == 6) {
            // The turns cycle 1, 2, 3. The first three turned shots are tagged and the next three
            // are not, and the pattern repeats; so i = 3, 6, 11 are tagged with 1, 2, 3 turns, and
            // i = 14 is untagged with 1 turn.
            shot.quarterTurns = 1 + turned % 3;
            shot.tagged = (turned / 3) % 2 == 0;
            ++turned;
        }
        shots.append(shot);
    }
    return shots;
}

QImage DrawPhonePhoto(const PhoneLabel& shot)
{
    const DrawnLabel& label = shot.label;
    // As in DrawLabelPhoto, the scene depends only on the shot.
    QRandomGenerator random(label.seed);
    const double w = shot.canvas.width(), h = shot.canvas.height();
    QImage photo(shot.canvas, QImage::Format_RGB32);
    QPainter painter(&photo);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    // A shelf or a kitchen: a wall, a table edge, boxes, other bottles and price tags.
    const double horizon = h * (0.55 + random.generateDouble() * 0.25);
    painter.fillRect(QRectF(0, 0, w, horizon),
                     QColor::fromHsv(random.bounded(360), 20 + random.bounded(90), 110 + random.bounded(120)));
    painter.fillRect(QRectF(0, horizon, w, h - horizon),
                     QColor::fromHsv(random.bounded(360), 40 + random.bounded(120), 50 + random.bounded(120)));
    painter.setPen(Qt::NoPen);
    // Forty translucent boxes and ellipses; offsetting them by -10 % lets some hang off the top
    // and left edges.
    for (int i = 0; i < 40; ++i) {
        painter.setBrush(
            QColor::fromHsv(random.bounded(360), random.bounded(200), random.bounded(256), 60 + random.bounded(160)));
        const QRectF box(random.generateDouble() * w - w * 0.1, random.generateDouble() * h - h * 0.1,
                         w * (0.03 + random.generateDouble() * 0.2), h * (0.02 + random.generateDouble() * 0.15));
        if (random.bounded(2))
            painter.drawRect(box);
        else
            painter.drawEllipse(box);
    }
    for (int i = 0; i < 3; ++i) {
        const double bw = w * (0.12 + random.generateDouble() * 0.08);
        // Three other bottles, each near the left or right edge, with a paper-coloured label
        // strip.
        const double bx = random.bounded(2) ? random.generateDouble() * w * 0.15 - bw * 0.5
                                            : w * 0.85 + random.generateDouble() * w * 0.15 - bw * 0.5;
        painter.setBrush(random.bounded(2) ? QColor(0x1C2B1A) : QColor(0x3A1A16));
        painter.drawRoundedRect(QRectF(bx, h * (0.05 + random.generateDouble() * 0.2), bw, h), bw * 0.2, bw * 0.2);
        painter.setBrush(Pick(random, kPapers));
        painter.drawRect(QRectF(bx + bw * 0.05, h * (0.4 + random.generateDouble() * 0.2), bw * 0.9, h * 0.2));
    }
    // Two price tags just below the horizon. The pen is reset to none after each text, so the tag
    // rectangles have no outline.
    for (int i = 0; i < 2; ++i) {
        QFont font(QString::fromLatin1(Pick(random, kFamilies)));
        font.setBold(true);
        font.setPixelSize(qMax(8, static_cast<int>(h * (0.012 + random.generateDouble() * 0.012))));
        painter.setFont(font);
        const QPointF at(random.bounded(2) ? w * 0.02 : w * 0.8, horizon + h * (0.02 + random.generateDouble() * 0.1));
        const QString word = QString::fromUtf8(Pick(random, kShelfWords));
        painter.setBrush(QColor(0xF4F4EC));
        painter.drawRect(QRectF(at, QSizeF(QFontMetricsF(font).horizontalAdvance(word) * 1.2, font.pixelSize() * 1.6)));
        painter.setPen(QColor(0x202020));
        painter.drawText(at + QPointF(font.pixelSize() * 0.2, font.pixelSize() * 1.2), word);
        painter.setPen(Qt::NoPen);
    }

    // The label drawn flat, at 30 to 50 % of the photo's height.
    const double labelHeight = h * (0.30 + random.generateDouble() * 0.20);
    const double labelWidth = labelHeight * (0.62 + random.generateDouble() * 0.16);
    // The sizes are truncated to whole pixels; the line layout below still uses the unrounded
    // sizes.
    QImage flat(QSize(static_cast<int>(labelWidth), static_cast<int>(labelHeight)),
                QImage::Format_ARGB32_Premultiplied);
    {
        QPainter paint(&flat);
        paint.setRenderHint(QPainter::Antialiasing);
        paint.setRenderHint(QPainter::TextAntialiasing);
        // A flat paper fill with no side shading here; the darkening comes from WrapOnBottle.
        paint.fillRect(flat.rect(), label.paper);
        if (label.frame) {
            paint.setPen(QPen(label.accent, labelWidth * 0.006));
            paint.drawRect(QRectF(0, 0, labelWidth, labelHeight)
                               .adjusted(labelWidth * 0.04, labelWidth * 0.04, -labelWidth * 0.04, -labelWidth * 0.04));
        }
        double total = 0;
        for (const DrawnLabel::Line& line : label.lines)
            total += line.size * labelHeight * 1.25;
        // The same layout rule as in DrawLabelPhoto, but measured from the image's top edge.
        const double gap = std::max(0.0, (labelHeight * 0.84 - total) / std::max<qsizetype>(1, label.lines.size() - 1));
        double y = labelHeight * 0.08;
        // Moving the origin to the horizontal middle lets DrawLine centre each line.
        paint.translate(labelWidth / 2, 0);
        for (const DrawnLabel::Line& line : label.lines) {
            DrawLine(paint, line, labelHeight, labelWidth * 0.84, y, line.size >= 0.04 ? label.accent : label.ink);
            y += line.size * labelHeight * 1.25 + gap;
        }
    }

    // Wrapped round the bottle: the label covers 80 to 130 degrees of it.
    const double wrapAngle = (80 + random.generateDouble() * 50) * M_PI / 180;
    const double radius = labelWidth / wrapAngle;
    // A tilt of up to 0.12 bends the edges by up to 0.12 times the radius.
    const QImage wrapped = WrapOnBottle(flat, radius, (random.generateDouble() * 2 - 1) * 0.12);

    // Held at a slant of up to 10 degrees each way, seen through a lens of about 26 mm.
    const QPointF centre(w / 2 + (random.generateDouble() - 0.5) * w * 0.2,
                         h / 2 + (random.generateDouble() - 0.5) * (h - labelHeight) * 0.5);
    // Tying the focal length to the photo's height keeps the perspective the same on both canvas
    // sizes.
    const double focal = 0.8 * h;
    const double toPlane = 1024.0 / focal;
    QTransform view;
    view.translate(centre.x(), centre.y());
    view.rotate(label.rotation);
    // Qt's perspective puts the eye 1024 units away; the scaling puts it at the focal length.
    view.scale(1 / toPlane, 1 / toPlane);
    // Turns about the vertical axis first, then the horizontal one, each by up to 10 degrees;
    // these are the rotations that bring perspective.
    view.rotate((random.generateDouble() * 2 - 1) * 10, Qt::YAxis);
    view.rotate((random.generateDouble() * 2 - 1) * 10, Qt::XAxis);
    view.scale(toPlane, toPlane);
    painter.setTransform(view);
    painter.setBrush(BottleGlass(QPointF(-radius, 0), QPointF(radius, 0), random));
    // The glass is three photo heights tall around the label's centre, so it spans the photo
    // whatever the slant.
    painter.drawRoundedRect(QRectF(-radius, -h * 1.5, 2 * radius, h * 3), radius * 0.3, radius * 0.3);
    // Smooth filtering matters because the wrapped label is resampled through the perspective
    // transform.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The wrapped label is centred on the origin, which the view puts at `centre`.
    painter.drawImage(QPointF(-wrapped.width() / 2.0, -wrapped.height() / 2.0), wrapped);

    // A glare spot from a window or a lamp, somewhere on the label.
    const QPointF glare((random.generateDouble() - 0.5) * wrapped.width() * 0.8,
                        (random.generateDouble() - 0.5) * labelHeight * 0.8);
    const double spot = labelHeight * (0.05 + random.generateDouble() * 0.08);
    QRadialGradient shine(glare, spot);
    shine.setColorAt(0, QColor(255, 255, 250, 200 + random.bounded(56)));
    shine.setColorAt(0.5, QColor(255, 255, 250, 90));
    shine.setColorAt(1, QColor(255, 255, 250, 0));
    painter.setBrush(shine);
    painter.drawEllipse(glare, spot, spot);
    painter.end();

    // The darker side keeps 50 to 80 % of its brightness, and the light may come from any
    // direction.
    LightUnevenly(photo, 0.5 + random.generateDouble() * 0.3, random.generateDouble() * 2 * M_PI);
    // The blur scales with the photo's height. For the canvases MakePhoneLabels sets, sigma is
    // about 0.53 to 2.4 at 4000 pixels high and 0.22 to 0.98 at 1632, both above the 0.2 cut-off.
    Blur(photo, (0.4 + random.generateDouble() * 1.4) * h / 3000);
    // Grain comes after the blur, so it stays sharp.
    AddGrain(photo, label.noise, label.seed);
    return photo;
}

QByteArray PhoneJpeg(const PhoneLabel& shot, const QImage& upright)
{
    // A tagged shot stores turned pixels plus a tag, and a shot with no turn is stored plain. The
    // remaining case is turned but untagged.
    if (shot.tagged || shot.quarterTurns == 0)
        return TaggedJpeg(upright, shot.tagged ? shot.quarterTurns : 0, shot.label.jpegQuality);
    // Turned pixels and no tag: a bottle lying in a rack, or a tag lost on the way.
    return TaggedJpeg(upright.transformed(QTransform().rotate(-90.0 * shot.quarterTurns)), 0, shot.label.jpegQuality);
}
