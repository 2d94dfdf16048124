#pragma once

// The hits of one search, and collecting them from a catalogue. No widgets here.

#include <QList>
#include <QString>
#include <vector>

class CardFilter;
class CatalogueStore;
class JobControl;
class WineRecord;

// The hits of one search. A catalogue can hold a million cards, so a hit is kept as the
// bytes its line is made of, in one slot of fixed size, and its text is made only when it
// is shown: about an eighth of the memory of the lines as text.
class HitLines
{
public:
    HitLines() = default;
    HitLines(HitLines&& other) noexcept = default;
    HitLines& operator=(HitLines&& other) noexcept = default;

    // Room for this many hits, taken from the system only as it is used.
    void reserve(qsizetype hits);
    // `position` is the card's place in the catalogue, which opening the hit reads.
    void append(const WineRecord& record, int position = 0);
    // Puts the hits in HitLineLess order of their lines; hits with equal lines keep their order.
    void sort();
    // Drops every hit and gives the memory back.
    void clear();

    qsizetype size() const;
    bool isEmpty() const { return size() == 0; }
    // The text of the hit at `index`, exactly HitLine() of its card.
    QString line(qsizetype index) const;
    QList<QString> toList() const;
    // The card the hit at `index` opens: of the hits whose lines are the same, the one found
    // last (the highest position); 0 when the hits were kept without positions.
    int cardToOpen(qsizetype index) const;

    // Find in the list: `selected` is the selected index (the caller selects the first item
    // when none is), `text` the find text already lowered, `lastFindText` the lowered text of
    // the previous find. Returns the index to select, or -1 when no line contains it.
    int find(int selected, const QString& text, const QString& lastFindText) const;

private:
    const char* slot(qsizetype index) const;

    std::vector<char> slots_;
    std::vector<qint32> positions_; // in the order found, beside the slots
    std::vector<quint32> order_; // empty while the hits are in the order they were found
};

// Scans the open catalogue in position order and appends every hit to `hits`. A StoreError
// leaves the hits found before it in `hits`.
// Cancelled through `control`, it stops at the next card; it tells the cards read there too.
void CollectHits(const CatalogueStore& store, const CardFilter& filter, HitLines& hits, JobControl* control = nullptr);
