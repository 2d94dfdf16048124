/*
 * Builds the rows of a catalogue's cellar overview: one row for each card with bottles on hand,
 * holding a few of its fields and its summed cellar, plus totals and two orderings. Load reads the
 * book while the catalogue is open for reading and sums it into a ledger. It then fetches the
 * needed cards one by one or through a scan, and passes them to Build. Build puts the rows in
 * position order and leaves out those its callback rejects. DrinkNow and ByColourAndRegion return
 * new sorted lists and leave the input untouched.
 */
#include "cellar/CellarOverview.h"

#include "storage/CatalogueCommand.h"

#include <algorithm>

namespace
{

int CompareText(const QString& a, const QString& b)
{
    // Returns negative, zero or positive, ignoring case, so "rosso" and "Rosso" sort together.
    return QString::compare(a, b, Qt::CaseInsensitive);
}

} // namespace

int CellarOverview::bottles() const
{
    int total = 0;
    for (const CellarRow& row : rows)
        total += row.cellar.bottles;
    return total;
}

qint64 CellarOverview::valueCents() const
{
    qint64 total = 0;
    // A card with no priced purchase adds 0, so the total covers priced bottles only.
    for (const CellarRow& row : rows)
        total += row.cellar.valueCents();
    return total;
}

CellarOverview CellarOverview::Build(const CellarLedger& ledger,
                                     const std::function<bool(int position, CellarRow& row)>& describe)
{
    CellarOverview overview;
    overview.locations = ledger.locationsUsed();
    QList<int> positions;
    // Cards at zero or below get no row.
    for (auto it = ledger.cards.cbegin(); it != ledger.cards.cend(); ++it)
        if (it.value().bottles > 0)
            positions << it.key();
    // QHash order is arbitrary, so sorting makes rows come out in catalogue position order.
    std::sort(positions.begin(), positions.end());
    overview.rows.reserve(positions.size());
    for (const int position : positions) {
        CellarRow row;
        row.position = position;
        row.cellar = ledger.cards.value(position);
        // The callback fills the descriptive fields and decides whether the row is kept.
        if (describe(position, row))
            overview.rows.append(std::move(row));
    }
    return overview;
}

Result<CellarOverview> CellarOverview::Load(const QString& cataloguePath)
{
    return OverCatalogue(cataloguePath, CatalogueStore::Access::Read,
                         [&](CatalogueStore& store) -> Result<CellarOverview> {
                             // Read inside the catalogue's read access, as ReadBytes expects of
                             // its caller.
                             const Result<QByteArray> bytes = CellarBook::ReadBytes(cataloguePath);
                             if (!bytes)
                                 return Failure { bytes.error() };
                             CellarLedger ledger;
                             ledger.keepNames = false;
                             // Parse is not asked for wholeEnd, so a torn last line is simply left
                             // out.
                             for (const CellarEntry& entry : CellarBook::Parse(bytes.value()))
                                 ledger.add(entry);
                             // Only the few fields the overview shows, and only of cards with bottles.
                             QHash<int, WineRecord> cards;
                             QList<int> held;
                             for (auto it = ledger.cards.cbegin(); it != ledger.cards.cend(); ++it) {
                                 if (it.value().bottles > 0)
                                     held << it.key();
                             }
                             const int count = store.CardCount();
                             // Example: 10 held in a catalogue of 100 gives 80 < 100, so the cards
                             // are read one by one. 20 held gives 160, so the whole file is
                             // scanned.
                             if (qsizetype(held.size()) * 8 < count) {
                                 // A cellar holds a few of the catalogue's wines: reading just their cards touches a
                                 // fraction of the pages a scan of the whole file would.
                                 std::sort(held.begin(), held.end());
                                 for (const int position : std::as_const(held)) {
                                     // Positions outside 1..count are not read. With no entry in
                                     // `cards`, Build then drops their rows.
                                     if (position >= 1 && position <= count)
                                         cards.insert(position, store.ReadCard(position));
                                 }
                             } else if (!held.isEmpty()) {
                                 // Only the six fields the rows show are asked for.
                                 store.ScanCards({ Field::Nome, Field::Produttore, Field::Annata, Field::Colore,
                                                   Field::Regione, Field::Prezzo },
                                                 [&](int position, const WineRecord& record) {
                                                     const auto found = ledger.cards.constFind(position);
                                                     // The scan visits every card; only held ones are
                                                     // kept.
                                                     if (found != ledger.cards.cend() && found->bottles > 0)
                                                         cards.insert(position, record);
                                                     return true;
                                                 });
                             }
                             return Build(ledger, [&cards](int position, CellarRow& row) {
                                 const auto card = cards.constFind(position);
                                 if (card == cards.cend())
                                     return false; // a card the catalogue no longer has: nothing to show
                                 row.name = card->text(Field::Nome);
                                 row.producer = card->text(Field::Produttore);
                                 row.vintage = card->text(Field::Annata);
                                 row.colour = card->text(Field::Colore);
                                 row.region = card->text(Field::Regione);
                                 row.price = card->text(Field::Prezzo);
                                 return true;
                             });
                         });
}

QList<CellarRow> CellarOverview::DrinkNow(const QList<CellarRow>& rows, int year)
{
    QList<CellarRow> chosen;
    for (const CellarRow& row : rows)
        if (row.cellar.drinkNow(year))
            chosen << row;
    // Example for year 2025: a past window ending 2024 comes first, then one ending 2027, then one
    // with no end year, which counts as 99999. Ties fall to the name. A stable sort keeps the
    // input order for equal names.
    std::stable_sort(chosen.begin(), chosen.end(), [year](const CellarRow& a, const CellarRow& b) {
        const bool pastA = a.cellar.pastWindow(year), pastB = b.cellar.pastWindow(year);
        if (pastA != pastB)
            return pastA;
        // An open end closes last.
        const int endA = a.cellar.toYear ? a.cellar.toYear : 99999, endB = b.cellar.toYear ? b.cellar.toYear : 99999;
        if (endA != endB)
            return endA < endB;
        return CompareText(a.name, b.name) < 0;
    });
    return chosen;
}

QList<CellarRow> CellarOverview::ByColourAndRegion(const QList<CellarRow>& rows)
{
    QList<CellarRow> sorted = rows;
    // Sorts by colour, then region, then name, ignoring case. The stable sort leaves full ties in
    // their input order.
    std::stable_sort(sorted.begin(), sorted.end(), [](const CellarRow& a, const CellarRow& b) {
        if (const int c = CompareText(a.colour, b.colour))
            return c < 0;
        if (const int c = CompareText(a.region, b.region))
            return c < 0;
        return CompareText(a.name, b.name) < 0;
    });
    return sorted;
}
