/*
 * Maps a CSV column header to the card field it names. CsvColumnKey reduces a header to a
 * comparison key. HeaderNames builds a table from such keys to fields, once, out of many spellings
 * plus the export's own headings. CsvFieldForHeader first looks up the whole key. When that fails,
 * it splits the header into words and looks up each one, with Qualifier deciding which words count
 * only when no other word names a field.
 */
#include "storage/CsvHeaders.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <initializer_list>

QString CsvColumnKey(QStringView header)
{
    // Decomposition splits an accented letter into its base letter and a combining mark. The mark
    // is neither letter nor number, so the loop drops it and keeps the base: "Qualität" gives
    // "qualitat", and "Alc. % vol." gives "alcvol".
    const QString decomposed = header.toString().normalized(QString::NormalizationForm_D);
    QString key;
    key.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.isLetterOrNumber())
            key.append(c);
    }
    // Folding comes last so the kept letters compare without case: "ABV" and "abv" give the same
    // key.
    return key.toCaseFolded();
}

namespace
{

// Header names people and programs give the fields, as CsvColumnKey writes them. The export's
// own headings are added to these.
const QHash<QString, Field>& HeaderNames()
{
    // Built on the first call and kept for the program's life; a function-local static is
    // initialised once even when several threads call at the same time.
    static const QHash<QString, Field> names = [] {
        QHash<QString, Field> n;
        // Keys are inserted exactly as written, so each must already be in CsvColumnKey form
        // (lowercase, no accents, no blanks or punctuation), or lookups will never meet it. A key
        // inserted again keeps the field of its last insertion, since QHash::insert replaces the
        // value.
        const auto add = [&n](Field field, std::initializer_list<const char*> keys) {
            for (const char* key : keys)
                n.insert(QString::fromUtf8(key), field);
        };
        add(Field::Nome,
            { "nomevino",
              "nome",
              "name",
              "nomedelvino",
              "vino",
              "vini",
              "wine",
              "winename",
              "wines",
              "label",
              "vin",
              "nomduvin",
              "appellationcuvee",
              "cuvee",
              "wein",
              "weinname",
              "bezeichnung",
              "nombre",
              "nombredelvino",
              "vinho",
              "etichetta",
              "denominazionecommerciale",
              "prodotto",
              "product",
              "articolo",
              "item" });
        add(Field::Produttore,
            { "produttore",   "producer", "producername", "maker",      "viticoltore", "azienda",  "aziendaagricola",
              "casavinicola", "marca",    "brand",        "producteur", "domaine",     "chateau",  "proprietaire",
              "erzeuger",     "weingut",  "winzer",       "productor",  "bodegas",     "produtor", "nomeproduttore" });
        add(Field::Designazione,
            { "designazione",
              "denominazione",
              "denominazionedorigine",
              "doc",
              "docg",
              "igt",
              "igp",
              "dop",
              "aoc",
              "aop",
              "appellation",
              "appellationdorigine",
              "designation",
              "ava",
              "do",
              "doca",
              "dop",
              "denominacion",
              "denominaciondeorigen",
              "classification",
              "classificazione",
              "qualitatsstufe",
              "qualitat",
              "qualitaetsstufe" });
        add(Field::Nazione, { "nazione", "paese", "stato", "country", "pays", "land", "pais", "nation" });
        add(Field::Regione, { "regione", "region", "regiao", "weinbaugebiet" });
        add(Field::Zona,
            { "zona", "sottozona", "subregion", "subregione", "zone", "area", "localita", "locality", "lieudit",
              "anbaugebiet", "lage", "subzona", "cru", "vigneto", "vineyard" });
        add(Field::Cantina, { "cantina", "winery", "nomecantina", "cave", "kellerei", "bodega", "adega" });
        add(Field::Annata,
            { "annata", "anno", "vendemmia", "vintage", "year", "millesime", "annee", "jahrgang", "anada", "cosecha",
              "colheita" });
        add(Field::Invecchiamento,
            { "invecchiamento", "affinamento", "ageing", "aging", "elevage", "ausbau", "crianza", "envejecimiento",
              "barrique" });
        add(Field::Maturazione, { "maturazione", "maturation", "maturita", "reifung", "maduracion" });
        add(Field::Colore,
            { "colore", "tipologia", "tipo", "color", "colour", "type", "winetype", "couleur", "farbe", "weinfarbe",
              "cor" });
        add(Field::Profumo,
            { "profumo", "profumi", "naso", "olfatto", "bouquet", "aroma", "aromas", "nose", "nez", "duft", "nariz" });
        add(Field::Gusto,
            { "gusto", "bocca", "palato", "taste", "palate", "bouche", "gout", "geschmack", "sabor", "boca" });
        add(Field::Retrogusto,
            { "retrogusto", "finale", "persistenza", "finish", "aftertaste", "finale", "abgang", "final",
              "retrogusto" });
        add(Field::Grado,
            { "gradoalcolico",
              "grado",
              "gradi",
              "gradazione",
              "gradazionealcolica",
              "alcol",
              "alcool",
              "alcolvol",
              "alcohol",
              "alcoholcontent",
              "alcoholbyvolume",
              "abv",
              "abvpercent",
              "vol",
              "alc",
              "alcvol",
              "degre",
              "degrealcoolique",
              "teneurenalcool",
              "alkohol",
              "alkoholgehalt",
              "graduacion",
              "graduacionalcoholica",
              "teoralcoolico" });
        add(Field::Acidita, { "acidita", "acidity", "acidite", "saure", "saeure", "acidez", "aciditatotale" });
        add(Field::Sapidita, { "sapidita", "salinita", "mineralita", "sapidity", "salinity", "minerality" });
        add(Field::Accostamenti,
            { "accostamentigastronomici", "accostamenti", "abbinamenti", "abbinamento", "abbinamenticonsigliati",
              "pairing", "pairings", "foodpairing", "foodpairings", "accords", "accordsmetsvins", "accordmetsvin",
              "speiseempfehlung", "speisen", "maridaje", "maridajes" });
        add(Field::Astringenza,
            { "astringenza", "tannini", "tannicita", "astringency", "tannin", "tannins", "tanins", "tannine",
              "taninos" });
        add(Field::Temperatura,
            { "temperaturadiservizio", "temperatura", "temperaturaservizio", "servingtemperature", "servingtemp",
              "temperature", "temp", "temperaturedeservice", "serviertemperatur", "trinktemperatur",
              "temperaturadeservicio" });
        add(Field::Fornitore,
            { "fornitore", "rivenditore", "enoteca", "acquistatoda", "supplier", "vendor", "merchant", "store", "shop",
              "retailer", "purchasedfrom", "fournisseur", "caviste", "lieferant", "handler", "haendler", "proveedor",
              "distribuidor", "distributore" });
        add(Field::Tel, { "tel", "telefono", "telefonofornitore", "phone", "telephone", "telefon", "telefone" });
        add(Field::Prezzo,
            { "prezzo", "prezzounitario", "prezzodiacquisto", "costo", "price", "unitprice", "purchaseprice", "cost",
              "prix", "prixdachat", "preis", "einkaufspreis", "precio", "preco", "valore", "value" });
        add(Field::Conservazione,
            { "contenitoreperconservazione", "conservazione", "storage", "storagecontainer", "lagerung", "conservation",
              "almacenamiento" });
        add(Field::Consumo,
            { "contenitoreperconsumo", "consumo", "formato", "bottiglia", "size", "bottlesize", "format", "bottle",
              "contenance", "bouteille", "flasche", "flaschengrosse", "tamano", "formatodebotella", "garrafa" });
        add(Field::Note,
            { "note",         "nota",        "notes",       "commento",     "commenti",      "osservazioni",
              "descrizione",  "comment",     "comments",    "remarks",      "description",   "tastingnote",
              "tastingnotes", "remarques",   "commentaire", "commentaires", "bemerkung",     "bemerkungen",
              "notizen",      "anmerkungen", "notas",       "comentarios",  "observaciones", "notasdecata" });
        // The export's headings go in last, so a heading whose key also appears in a list above
        // maps to its own field.
        for (int f = 0; f < TextFieldCount; ++f)
            n.insert(CsvColumnKey(FieldHeading(fieldAt(f))), fieldAt(f));
        return n;
    }();
    return names;
}

// Words that only qualify the word next to them ("Nome cantina", "Wine name").
bool Qualifier(const QString& key)
{
    // Checked only for words already found in HeaderNames; such a word is still used, but only
    // when it is the header's single word.
    static const QSet<QString> words
        = { QStringLiteral("nome"), QStringLiteral("name"), QStringLiteral("nom"), QStringLiteral("nombre"),
            QStringLiteral("di"),   QStringLiteral("del"),  QStringLiteral("de"),  QStringLiteral("du"),
            QStringLiteral("the"),  QStringLiteral("of"),   QStringLiteral("per"), QStringLiteral("in") };
    return words.contains(key);
}

} // namespace

std::optional<Field> CsvFieldForHeader(QStringView header)
{
    const QHash<QString, Field>& names = HeaderNames();
    const QString key = CsvColumnKey(header);
    // An empty header, or one of only blanks and punctuation, gives an empty key and names
    // nothing.
    if (key.isEmpty())
        return std::nullopt;
    // The whole key is tried first, so a name listed as one key wins over its parts: "Nome
    // cantina" gives "nomecantina", which is Cantina, not Nome.
    if (const auto found = names.constFind(key); found != names.constEnd())
        return *found;
    // "Prezzo (EUR)", "Alc. % vol.", "Cantina/Produttore": the first word that names a field,
    // one that only qualifies another last of all.
    const QString folded = header.toString().normalized(QString::NormalizationForm_D);
    QStringList words;
    QString word;
    // Words split at any character that is neither letter, digit nor combining mark. Marks are
    // skipped without ending a word, so an accent does not cut a word in two, and runs of
    // punctuation add no empty words.
    for (const QChar c : folded) {
        if (c.isLetterOrNumber()) {
            word.append(c);
        } else if (c.category() != QChar::Mark_NonSpacing && !word.isEmpty()) {
            words.append(word.toCaseFolded());
            word.clear();
        }
    }
    // The last word has no separator after it to push it.
    if (!word.isEmpty())
        words.append(word.toCaseFolded());
    std::optional<Field> qualified;
    // Words are tried in the header's order. "Cantina/Produttore" gives cantina then produttore,
    // and Cantina is returned. "Nome del fornitore" sees nome as a qualifier (remembered as Nome),
    // finds no field for del, and returns Fornitore.
    for (const QString& w : std::as_const(words)) {
        const auto found = names.constFind(w);
        if (found == names.constEnd())
            continue;
        if (!Qualifier(w))
            return *found;
        if (!qualified)
            qualified = *found;
    }
    // A qualifier counts only as the header's single word; among more words it is taken to qualify
    // an unknown one, so "Name XYZ" names nothing.
    if (words.size() == 1)
        return qualified;
    return std::nullopt;
}
