/*
 * Writes a binary catalogue of fixed-size WineRecord cards filled with pseudo-random
 * Italian-flavoured texts. A single mt19937 seeded by the caller drives every choice: pick for
 * list entries, sentence for free text, and two Bernoulli draws for optional fields. The file
 * therefore depends only on the seed and the card count. Records are built one at a time, appended
 * to an in-memory block and written in batches of 1024, and any write or flush failure is thrown
 * as std::runtime_error.
 */
#include "CatalogueGenerator.h"

#include "storage/WineRecord.h"

#include <QFile>
#include <random>
#include <stdexcept>

namespace
{

const char* const kNames[] = { "Barolo",
                               "Barbaresco",
                               "Brunello di Montalcino",
                               "Chianti Classico",
                               "Amarone della Valpolicella",
                               "Nero d'Avola",
                               "Primitivo di Manduria",
                               "Vermentino di Gallura",
                               "Soave Classico",
                               "Franciacorta Brut",
                               "Montepulciano d'Abruzzo",
                               "Lagrein",
                               "Sagrantino di Montefalco",
                               "Greco di Tufo",
                               "Fiano di Avellino",
                               "Taurasi",
                               "Aglianico del Vulture",
                               "Cannonau",
                               "Lambrusco di Sorbara",
                               "Dolcetto d'Alba",
                               "Gewürztraminer",
                               "Passito di Pantelleria" };
const char* const kProducers[] = { "Cantina Rossi",
                                   "Tenuta Bianchi & Figli",
                                   "Azienda Agricola Ferrari",
                                   "Fattoria Colombo",
                                   "Poderi Ricci",
                                   "Cantine Marino",
                                   "Castello di Greco",
                                   "Villa Bruno",
                                   "Tenute Gallo",
                                   "Società Agricola Conti",
                                   "Cantina Sociale di Santa Maria",
                                   "Marchesi De Luca" };
const char* const kRegions[] = { "Piemonte",
                                 "Toscana",
                                 "Veneto",
                                 "Sicilia",
                                 "Puglia",
                                 "Sardegna",
                                 "Lombardia",
                                 "Campania",
                                 "Trentino-Alto Adige",
                                 "Umbria",
                                 "Friuli-Venezia Giulia",
                                 "Emilia-Romagna",
                                 "Abruzzo" };
const char* const kColours[]
    = { "Rosso rubino", "Rosso granato", "Giallo paglierino", "Rosato tenue", "Giallo dorato", "Rosso porpora" };
// The word pool for sentence; draws are uniform, so short function words come out as often as any
// other entry.
const char* const kWords[]
    = { "profumo", "intenso",     "note",       "di",       "frutti", "rossi",    "vaniglia", "spezie", "tannino",
        "morbido", "persistente", "elegante",   "è",        "più",    "servire",  "fresco",   "con",    "carni",
        "arrosto", "formaggi",    "stagionati", "affinato", "in",     "barrique", "perfetto", "città" };

// N is deduced from the array, so the draw covers exactly its entries. Each call consumes
// generator state, which shifts every later draw.
template <typename T, size_t N> const char* pick(std::mt19937& rng, const T (&list)[N])
{
    return list[std::uniform_int_distribution<size_t>(0, N - 1)(rng)];
}

// Draws 3 to 40 words and stops at the first one that would push the length past maxLength. The +1
// reserves a space even before the first word, and length is counted in UTF-16 units.
QString sentence(std::mt19937& rng, int maxLength)
{
    QString text;
    const int words = std::uniform_int_distribution<int>(3, 40)(rng);
    for (int i = 0; i < words; ++i) {
        const QString word = QString::fromUtf8(pick(rng, kWords));
        if (text.size() + word.size() + 1 > maxLength)
            break;
        if (!text.isEmpty())
            text += QLatin1Char(' ');
        text += word;
    }
    return text;
}

} // namespace

void GenerateCatalogue(const QString& path, int cards, unsigned seed)
{
    // Every draw below happens in a fixed order for each card. Adding, removing or reordering a
    // draw changes every later card for the same seed.
    std::mt19937 rng(seed);
    // `often` is true with probability 0.8, `sometimes` with 0.3.
    std::bernoulli_distribution often(0.8);
    std::bernoulli_distribution sometimes(0.3);
    QFile file(path);
    // Truncate makes a rerun replace any earlier file rather than overwrite only its start.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write the catalogue");
    QByteArray block;
    // Room for 1024 records, so the block does not reallocate between writes.
    block.reserve(RecordSize * 1024);
    for (int card = 1; card <= cards; ++card) {
        WineRecord r;
        // Drawn first, before any text, so it keeps its place in the draw order even though it is
        // only used at the end of the card.
        const bool leftovers = sometimes(rng);
        // Card numbers start at 1; card 25 gets the year 2000 + 25 % 24 = 2001.
        r.setText(Field::Nome, QString::fromUtf8(pick(rng, kNames)) + QStringLiteral(" %1").arg(2000 + card % 24));
        r.setText(Field::Produttore, QString::fromUtf8(pick(rng, kProducers)));
        r.setText(Field::Designazione, often(rng) ? QStringLiteral("DOCG") : QStringLiteral("IGT"));
        r.setText(Field::Nazione, QStringLiteral("Italia"));
        r.setText(Field::Regione, QString::fromUtf8(pick(rng, kRegions)));
        r.setText(Field::Zona,
                  often(rng) ? QStringLiteral("Colline di ") + QString::fromUtf8(pick(rng, kRegions)) : QString());
        r.setText(Field::Cantina, QString::fromUtf8(pick(rng, kProducers)));
        // Vintages cycle through 1990..2023; card 34 gives 1990.
        r.setText(Field::Annata, QString::number(1990 + card % 34));
        r.setText(Field::Invecchiamento, sometimes(rng) ? QStringLiteral("24 mesi in botte grande") : QString());
        r.setText(Field::Maturazione, often(rng) ? QStringLiteral("Acciaio e legno") : QString());
        r.setText(Field::Colore, QString::fromUtf8(pick(rng, kColours)));
        r.setText(Field::Profumo, sentence(rng, 50));
        r.setText(Field::Gusto, sentence(rng, 50));
        r.setText(Field::Retrogusto, sometimes(rng) ? sentence(rng, 50) : QString());
        // Card 7 gives 11 + 7 % 5 = 13, so "13,5% vol".
        r.setText(Field::Grado, QStringLiteral("%1,5% vol").arg(11 + card % 5));
        r.setText(Field::Acidita, often(rng) ? QStringLiteral("Equilibrata") : QString());
        r.setText(Field::Sapidita, sometimes(rng) ? QStringLiteral("Sapido") : QString());
        r.setText(Field::Accostamenti, sentence(rng, 50));
        r.setText(Field::Astringenza, sometimes(rng) ? QStringLiteral("Media") : QString());
        // Card 3 gives 8 + 3 = 11 and 10 + 3 = 13, so "11-13 °C"; the upper bound is always 2
        // more.
        r.setText(Field::Temperatura, QStringLiteral("%1-%2 °C").arg(8 + card % 8).arg(10 + card % 8));
        r.setText(Field::Fornitore, often(rng) ? QString::fromUtf8(pick(rng, kProducers)) : QString());
        // Card 1 gives "+39 011 100001".
        r.setText(Field::Tel, QStringLiteral("+39 0%1 %2").arg(10 + card % 89).arg(100000 + card));
        // Cents are padded to two digits: card 7 gives "€ 12,07".
        r.setText(Field::Prezzo,
                  QStringLiteral("€ %1,%2").arg(5 + card % 120).arg(card % 100, 2, 10, QLatin1Char('0')));
        r.setText(Field::Conservazione, QStringLiteral("Bottiglia 0,75 l"));
        r.setText(Field::Consumo, often(rng) ? QStringLiteral("Calice ampio") : QString());
        r.setText(Field::Note, often(rng) ? sentence(rng, 250) : QString());
        if (sometimes(rng)) {
            // The file and its description are set together or not at all.
            r.setText(Field::File01, QStringLiteral("scheda_tecnica_%1.pdf").arg(card));
            r.setText(Field::Desc01, QStringLiteral("Scheda tecnica del produttore"));
        }
        // Fills each field from one past its stored length up to its width with random bytes drawn
        // from a run of 26 values. The record then carries bytes beyond the text that a reader has
        // to ignore.
        if (leftovers) {
            // Leftovers of other cards after the texts, as old files have.
            for (int f = 0; f < FieldCount; ++f) {
                const FieldInfo& info = fieldInfo(fieldAt(f));
                const int length = r.storedLength(fieldAt(f));
                for (int i = length + 1; i <= info.width; ++i)
                    r.data()[info.offset + i] = static_cast<char>(0x41 + rng() % 26);
            }
        }
        // Appends the full RecordSize bytes whatever the text lengths, so every card takes the
        // same space.
        block.append(r.data(), RecordSize);
        // Writes the batch once 1024 records are gathered; a short write throws.
        if (block.size() >= RecordSize * 1024) {
            if (file.write(block) != block.size())
                throw std::runtime_error("cannot write the catalogue");
            block.clear();
        }
    }
    // Writes the remainder, which is empty when cards is a multiple of 1024 or not positive. The
    // flush check makes late failures throw too.
    if (file.write(block) != block.size() || !file.flush())
        throw std::runtime_error("cannot write the catalogue");
}
