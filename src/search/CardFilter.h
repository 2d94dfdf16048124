#pragma once

// The filters of a search and whether a card is a hit. No widgets here.

#include "storage/WineRecord.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <array>
#include <vector>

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
