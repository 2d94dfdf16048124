/*
 * Turns a CSV file into catalogue cards in steps callers take in order. Inspect reads the
 * encoding, separator, headers and suggested targets; PlainPlan or SuggestedPlan turn those into a
 * plan; Preview or Import then read every row through CsvScanner. PlannedRows sits between the
 * scanner and its caller, dropping rows the plan excludes and tallying them into a preview when
 * given one. Duplicates are found by comparing a key of name, producer and vintage with the keys
 * of the catalogue's cards. Import finds an importable row before it opens the catalogue, then
 * appends every row in one AppendCards call.
 */
#include "storage/CsvImport.h"

#include "storage/CatalogueFiles.h"
#include "storage/CatalogueStore.h"
#include "storage/CsvScanner.h"

#include <QFileInfo>
#include <QSet>
#include <string>

namespace
{

const QString kHeaderOnly
    = QStringLiteral("Il file contiene soltanto la riga delle intestazioni: non ci sono schede da importare.");

// Name, producer and vintage as the search compares them: blanks around left out, a..z as A..Z.
std::string DuplicateKey(const WineRecord& record)
{
    // Each field is trimmed and ASCII-uppercased (c - 32 turns 'a' into 'A'), with other bytes
    // kept, then ended by the 0x1F unit separator so fields cannot run together: "AB"+"C" and
    // "A"+"BC" give different keys.
    std::string key;
    for (const Field field : { Field::Nome, Field::Produttore, Field::Annata }) {
        for (const char c : TrimBlanks(record.storedText(field)))
            key.push_back((c >= 'a' && c <= 'z') ? char(c - 32) : c);
        key.push_back('\x1F');
    }
    return key;
}

bool Incomplete(const WineRecord& record)
{
    // A name or producer of blanks only counts as missing.
    return TrimBlanks(record.storedText(Field::Nome)).empty()
        || TrimBlanks(record.storedText(Field::Produttore)).empty();
}

using Keys = QSet<QByteArray>;

// The cards of the catalogue as duplicate keys; none when it does not exist yet.
void ReadKeys(const CatalogueStore& store, Keys& keys)
{
    // Only the three fields the key uses are read; returning true lets the scan go on to the next
    // card.
    store.ScanCards({ Field::Nome, Field::Produttore, Field::Annata }, [&keys](int, const WineRecord& record) {
        const std::string key = DuplicateKey(record);
        // The key is copied into the set, since the std::string ends with each card.
        keys.insert(QByteArray(key.data(), qsizetype(key.size())));
        return true;
    });
}

bool Listed(int count)
{
    // Callers raise the count before this test, so only the first ListedLines rows of each kind
    // get a line listed. With 10, the eleventh incomplete row raises the count to 11 and adds no
    // line.
    return count <= CsvImport::ListedLines;
}

// Reads rows as `plan` says, leaving out the ones it leaves out, and tells the preview.
class PlannedRows
{
public:
    // Holds references to the scanner and plan and a pointer to the keys, so each must outlive it.
    // The key set may still be filled after construction, as Import does.
    PlannedRows(CsvScanner& scanner, const CsvPlan& plan, const Keys* keys, CsvPreview* preview)
        : scanner_(scanner)
        , plan_(plan)
        , keys_(keys)
        , preview_(preview)
    {
    }

    bool next(WineRecord& record)
    {
        // The scanner adds into counts for every row it reads, including rows this loop then
        // drops.
        while (scanner_.next(record, counts)) {
            const int line = scanner_.rowFirstLine();
            // Spanning rows are noted before any filtering, so a dropped row still shows where a
            // stray quote may have joined lines.
            if (preview_ && scanner_.rowLastLine() > line) {
                if (Listed(++preview_->spanningRows))
                    preview_->spanningLines.append({ line, scanner_.rowLastLine() });
            }
            if (plan_.requireNameAndProducer && Incomplete(record)) {
                if (preview_ && Listed(++preview_->incomplete))
                    preview_->incompleteLines.append(line);
                continue;
            }
            // Without a key set, no row is checked for duplicates. With one, a match is always
            // counted but dropped only when the plan skips duplicates, so a preview can report
            // duplicates it would still import.
            if (keys_) {
                const std::string key = DuplicateKey(record);
                // fromRawData wraps the key's bytes without copying; the key lives until the
                // lookup ends.
                if (keys_->contains(QByteArray::fromRawData(key.data(), qsizetype(key.size())))) {
                    if (preview_ && Listed(++preview_->duplicates))
                        preview_->duplicateLines.append(line);
                    if (plan_.skipDuplicates)
                        continue;
                }
            }
            return true;
        }
        return false;
    }

    // Public so Import can carry the probe's tallies over to the reader that continues after it.
    CsvCounts counts;

private:
    CsvScanner& scanner_;
    const CsvPlan& plan_;
    const Keys* keys_;
    CsvPreview* preview_;
};

} // namespace

const QString CsvImport::CancelledMessage = QStringLiteral("Importazione annullata.");

Result<CsvLayout> CsvImport::Inspect(const QString& csvPath)
{
    CsvScanner scanner;
    if (Status opened = scanner.open(csvPath); !opened)
        return Failure { opened.error() };
    CsvLayout layout;
    // The scanner tells only two encodings apart, so anything not UTF-8 is named Windows-1252.
    layout.encoding
        = scanner.encoding() == CsvEncoding::Utf8 ? QStringLiteral("UTF-8") : QStringLiteral("Windows-1252");
    layout.separator = QLatin1Char(scanner.separator());
    layout.headers = scanner.headers();
    layout.suggested = scanner.suggested();
    layout.firstValues = scanner.peekValues();
    return layout;
}

CsvPlan CsvImport::PlainPlan(const CsvLayout& layout)
{
    CsvPlan plan;
    // Suggested targets are a field or Ignore, so this plan fills recognised fields, drops every
    // other column and checks no rows.
    plan.columns = layout.suggested;
    return plan;
}

CsvPlan CsvImport::SuggestedPlan(const CsvLayout& layout)
{
    CsvPlan plan;
    plan.columns = layout.suggested;
    // Index of the column that fills `field`, or -1 when none does.
    const auto column = [&plan](Field field) {
        for (int c = 0; c < int(plan.columns.size()); ++c) {
            if (plan.columns[c].kind == ColumnTarget::ToField && plan.columns[c].field == field)
                return c;
        }
        return -1;
    };
    // Cellar lists often name the maker "Winery" or "Bodega" and have no other column for it.
    if (const int winery = column(Field::Cantina); winery >= 0 && column(Field::Produttore) < 0)
        plan.columns[winery].field = Field::Produttore;
    for (ColumnTarget& target : plan.columns) {
        if (target.kind == ColumnTarget::Ignore)
            target.kind = ColumnTarget::ToNote; // nothing of the file is lost unless the user says so
    }
    plan.requireNameAndProducer = true;
    plan.skipDuplicates = true;
    return plan;
}

Result<CsvPreview> CsvImport::Preview(const QString& csvPath, const CsvPlan* plan, const QString& cataloguePath,
                                      JobControl* control, int firstRows)
{
    CsvScanner scanner(control);
    if (Status opened = scanner.open(csvPath); !opened)
        return Failure { opened.error() };
    CsvLayout layout;
    layout.headers = scanner.headers();
    layout.suggested = scanner.suggested();
    const CsvPlan used = plan ? *plan : PlainPlan(layout);
    scanner.setPlan(used);

    CsvPreview preview;
    preview.encoding
        = scanner.encoding() == CsvEncoding::Utf8 ? QStringLiteral("UTF-8") : QStringLiteral("Windows-1252");
    preview.separator = QLatin1Char(scanner.separator());
    for (int c = 0; c < int(layout.headers.size()); ++c) {
        // A header past the end of the plan's columns counts as ignored, as the plan treats
        // missing entries.
        const ColumnTarget target = c < int(used.columns.size()) ? used.columns[c] : ColumnTarget {};
        if (target.kind == ColumnTarget::ToField)
            preview.recognised.append({ layout.headers[c], target.field });
        else if (target.kind == ColumnTarget::ToNote)
            preview.toNote.append(layout.headers[c]);
        else
            preview.ignored.append(layout.headers[c]);
    }

    Keys keys;
    // Duplicates are looked for whenever the catalogue exists, whether the plan skips them or not,
    // so the preview can count them either way.
    bool lookForDuplicates = !cataloguePath.isEmpty() && QFileInfo::exists(cataloguePath);
    if (lookForDuplicates) {
        try {
            CatalogueStore store;
            store.OpenCatalogue(cataloguePath, CatalogueStore::Access::Read);
            ReadKeys(store, keys);
            store.CloseCatalogue();
        } catch (const StoreError&) {
            // The file is what is previewed: a catalogue that cannot be read now is told by
            // the import itself, which reads it again under its lock.
            lookForDuplicates = false;
        }
    }
    PlannedRows rows(scanner, used, lookForDuplicates ? &keys : nullptr, &preview);
    WineRecord record;
    bool any = false;
    while (rows.next(record)) {
        any = true;
        ++preview.rows;
        // Only the first `firstRows` kept rows are copied out as texts; the rest are just counted.
        if (preview.firstRows.size() < firstRows) {
            std::array<QString, TextFieldCount> texts;
            for (int f = 0; f < TextFieldCount; ++f)
                texts[size_t(f)] = record.text(fieldAt(f));
            preview.firstRows.append(texts);
        }
    }
    // A failed scan, such as one stopped through control, fails the preview rather than returning
    // partial counts.
    if (!scanner.status())
        return Failure { scanner.status().error() };
    // Fails only when no data row was read at all. A file whose rows were all left out still
    // previews, with rows at 0 and the counts telling why.
    if (!any && preview.incomplete == 0 && preview.duplicates == 0)
        return Failure { kHeaderOnly };
    preview.cutValues = rows.counts.cut;
    preview.replacedValues = rows.counts.replaced;
    preview.lineBreaks = rows.counts.lineBreaks;
    return preview;
}

Result<int> CsvImport::Import(const QString& csvPath, const QString& cataloguePath, bool* catalogueUntouched)
{
    const Result<CsvLayout> layout = Inspect(csvPath);
    if (!layout)
        return Failure { layout.error() };
    // Every row is taken, with no checks, and duplicates are kept.
    return Import(csvPath, cataloguePath, PlainPlan(layout.value()), nullptr, catalogueUntouched);
}

Result<int> CsvImport::Import(const QString& csvPath, const QString& cataloguePath, const CsvPlan& plan,
                              JobControl* control, bool* catalogueUntouched)
{
    // Assumed untouched until an append could not be undone.
    if (catalogueUntouched)
        *catalogueUntouched = true;
    CsvScanner scanner(control);
    if (Status opened = scanner.open(csvPath); !opened)
        return Failure { opened.error() };
    scanner.setPlan(plan);
    Keys keys;
    // Keys are used only when duplicates are skipped. The set stays empty until the catalogue is
    // opened below, and is then filled in place.
    PlannedRows rows(scanner, plan, plan.skipDuplicates ? &keys : nullptr, nullptr);
    // A row with something to import is found before the catalogue is opened, so a file with
    // none touches nothing.
    WineRecord first;
    {
        // Same columns and completeness check, but no duplicate test, since the catalogue is not
        // read yet. Members initialise in declaration order: columns, requireNameAndProducer,
        // skipDuplicates.
        const CsvPlan checkOnly { plan.columns, plan.requireNameAndProducer, false };
        PlannedRows probe(scanner, checkOnly, nullptr, nullptr);
        // With no importable row, a clean read gives the header-only message and a failed one
        // gives the scanner's error.
        if (!probe.next(first))
            return Failure { scanner.status().ok() ? kHeaderOnly : scanner.status().error() };
        rows.counts = probe.counts;
    }

    bool firstGiven = false;
    // Read before opening, since opening for writing creates a missing catalogue.
    const bool existed = QFileInfo::exists(cataloguePath);
    const Result<int> outcome = [&]() -> Result<int> {
        CatalogueStore store;
        try {
            store.OpenCatalogue(cataloguePath, CatalogueStore::Access::Write);
            if (plan.skipDuplicates)
                ReadKeys(store, keys);
            const int appended = store.AppendCards([&](WineRecord& record) -> Result<bool> {
                // The first call hands over the probed row unless it duplicates a card. Otherwise
                // it falls through, and the scanner, already past that row, supplies the next one.
                if (!firstGiven) {
                    firstGiven = true;
                    const std::string key = DuplicateKey(first);
                    if (!plan.skipDuplicates
                        || !keys.contains(QByteArray::fromRawData(key.data(), qsizetype(key.size())))) {
                        record = first;
                        return true;
                    }
                }
                // true hands AppendCards a record and false ends the append. A Failure passes the
                // scanner's error, from a read error or a cancellation, to AppendCards.
                if (rows.next(record))
                    return true;
                if (!scanner.status().ok())
                    return Failure { scanner.status().error() };
                return false;
            });
            store.CloseCatalogue();
            return appended;
        } catch (const UnrestoredAppendError& error) {
            if (catalogueUntouched)
                *catalogueUntouched = false;
            return Failure { error.description() };
        } catch (const StoreError& error) {
            return Failure { error.description() };
        }
    }();
    // The store creates a missing catalogue; a failed import does not leave it behind.
    if (!outcome.ok() && !existed && QFileInfo(cataloguePath).size() == 0) {
        if (const Status removed = CatalogueFiles::Remove(cataloguePath); !removed)
            return Failure { outcome.error() + QLatin1Char('\n') + removed.error() };
    }
    return outcome;
}
