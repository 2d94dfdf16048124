/*
 * Reads the compiled-in denominations table once and keeps it for the rest of the run. Load parses
 * tab-separated rows grouped under country headers and adds each name's matching skeleton;
 * Denominations hands out the same cached list on every call.
 */
#include "label/Denominations.h"

#include "label/LabelMatching.h"

#include <QFile>

namespace
{

QList<Denomination> Load()
{
    QList<Denomination> table;
    QFile file(QStringLiteral(":/label/denominazioni.tsv"));
    // A missing or unreadable resource yields an empty table, and because the result is cached it
    // stays empty.
    if (!file.open(QIODevice::ReadOnly))
        return table;
    const QString all = QString::fromUtf8(file.readAll());
    // Rows before any [Country] header count as Italian; a header such as [Francia] applies to
    // every row after it until the next header.
    QString country = QStringLiteral("Italia");
    for (QStringView line : QStringView(all).split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            country = line.mid(1, line.size() - 2).toString();
            continue;
        }
        const QList<QStringView> columns = line.split(QLatin1Char('\t'));
        if (columns.size() < 2)
            continue;
        Denomination entry;
        entry.name = columns[0].toString();
        entry.level = columns[1].toString();
        entry.country = country;
        if (columns.size() > 2)
            entry.regions = columns[2].toString().split(QLatin1Char('|'), Qt::SkipEmptyParts);
        if (columns.size() > 3)
            entry.zone = columns[3].toString();
        entry.skeleton = LabelMatching::SkeletonOf(entry.name);
        table.append(entry);
    }
    return table;
}

} // namespace

const QList<Denomination>& Denominations()
{
    // The table is loaded on the first call only, and C++ runs that initialisation once even when
    // several threads make the first call together.
    static const QList<Denomination> table = Load();
    return table;
}
