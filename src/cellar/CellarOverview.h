#pragma once

#include "base/Result.h"
#include "cellar/CellarBook.h"

#include <QList>
#include <QString>
#include <functional>

// One wine with bottles on hand, as the cellar overview lists it.
struct CellarRow {
    int position = 0;
    QString name;
    QString producer;
    QString vintage;
    QString colour;
    QString region;
    QString price; // the card's own price text, for a wine list
    CardCellar cellar;
};

// The cellar of a whole catalogue: the wines with bottles, read with the cards under one lock.
struct CellarOverview {
    QList<CellarRow> rows; // in position order
    QStringList locations; // every location the book names

    int bottles() const;
    qint64 valueCents() const;

    static Result<CellarOverview> Load(const QString& cataloguePath);
    // The book's sums over the catalogue's cards, from both files' bytes already read.
    static CellarOverview Build(const CellarLedger& ledger,
                                const std::function<bool(int position, CellarRow& row)>& describe);

    // The wines to drink in `year`: those past their window first (longest past first),
    // then those inside it, the window closing soonest first.
    static QList<CellarRow> DrinkNow(const QList<CellarRow>& rows, int year);
    // For a wine list: by colour, then region, then name.
    static QList<CellarRow> ByColourAndRegion(const QList<CellarRow>& rows);
};
