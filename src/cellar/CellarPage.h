#pragma once

#include "cellar/CellarOverview.h"

#include <QDate>
#include <QList>
#include <QString>

class QPagedPaintDevice;

// The two printed lists of the cellar, A4 portrait, drawn in millimetres on any paged device.
enum class CellarListKind {
    Stock, // what lies where: bottles, locations, drinking window, value, and the totals
    WineList, // for the guests of a wine bar: by colour and region, with the card's price
};

inline const QString CellarStockTitle = QStringLiteral("Elenco di cantina");
inline const QString CellarWineListTitle = QStringLiteral("Carta dei vini");

// Sets A4 portrait with 15 mm margins and draws the list, adding pages as the rows need.
// False when painting could not start or a page could not be added.
bool DrawCellarList(QPagedPaintDevice& device, const QList<CellarRow>& rows, CellarListKind kind,
                    const QString& catalogueName, const QDate& date);
