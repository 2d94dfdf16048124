#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The wine denominations the label reader knows, Italian and of the main wine countries,
// with the country, region and wine area each one implies. The table is src/label/denominazioni.tsv, compiled into the
// program.
struct Denomination {
    QString name; // as written on labels, e.g. "Montepulciano d'Abruzzo"
    QString level; // as labels print it: "DOCG", "DOC", "IGT", "AOC", "DOCa", "AVA", ...
    QString country; // as the card writes it: "Italia", "Francia", ...
    QStringList regions; // more than one for a denomination that crosses regions
    QString zone; // empty where the name implies no narrower area than the region
    QByteArray skeleton; // see LabelMatching::Skeleton
};

const QList<Denomination>& Denominations();
