#pragma once

// What a search hit is and how it is shown: the filters, the line of one hit, the order
// of the hit list and finding a text in it. No widgets here.

#include "storage/WineRecord.h"

#include <QList>
#include <QString>
#include <array>
#include <vector>

class CatalogueStore;
class JobControl;

// The text of one hit in the list and on the printed summary.
QString HitLine(const WineRecord& record);

// Whether two hit lines are the same once leading and trailing blanks are left out.
bool SameHitLine(QStringView a, QStringView b);

// Ascending order of hit lines, by code after turning a..z into A..Z.
bool HitLineLess(QStringView a, QStringView b);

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

// The ten filter fields of the search window, in focus order.
inline constexpr int SearchFilterCount = 10;
inline constexpr std::array<Field, SearchFilterCount> SearchFields
    = { Field::Nome,    Field::Produttore, Field::Designazione, Field::Fornitore, Field::Nazione,
        Field::Regione, Field::Zona,       Field::Cantina,      Field::Annata,    Field::Note };

// The filters of one search. Filter texts are used exactly as typed: a trailing blank is
// part of what must match, while a filter of blanks alone does not raise the required count.
class CardFilter
{
public:
    explicit CardFilter(const std::array<QString, SearchFilterCount>& texts);

    // R: how many filters are not empty after trimming.
    int required() const { return required_; }
    // m: how many filters occur in their field of the card.
    int matches(const WineRecord& record) const;
    // A card is a hit when at least R filters occur in it.
    bool isHit(const WineRecord& record) const;
    // The fields the filters look at.
    std::vector<Field> fields() const;

private:
    struct Test {
        Field field;
        // The lowered filter in the code page of the file, matched against the stored
        // bytes; a filter with a character the code page cannot hold matches nothing.
        QByteArray bytes;
        bool possible;
    };
    bool passes(const Test& test, const WineRecord& record) const;
    QList<Test> tests_; // only the filters that are not empty
    int required_ = 0;
};

// Scans the open catalogue in position order and appends every hit to `hits`. A StoreError
// leaves the hits found before it in `hits`.
// Cancelled through `control`, it stops at the next card; it tells the cards read there too.
void CollectHits(const CatalogueStore& store, const CardFilter& filter, HitLines& hits,
                 JobControl* control = nullptr);
