#pragma once

#include "base/Result.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

// One line of the cellar book.
struct CellarEntry {
    enum class Kind {
        Movement, // bottles in (+) or out (-) at one location
        Transfer, // bottles moved from `location` to `destination`
        Window, // the card's drinking window from now on
    };
    Kind kind = Kind::Movement;
    int position = 0; // the card's position in the catalogue, which never changes
    QDate date;
    int quantity = 0;
    QString location;
    QString destination;
    qint64 priceCents = -1; // unit price of a purchase; -1 when not given
    QString note;
    int fromYear = 0; // 0: not set
    int toYear = 0;

    static CellarEntry Purchase(int position, const QDate& date, int bottles, const QString& location,
                                qint64 priceCents, const QString& note);
    static CellarEntry TakeOut(int position, const QDate& date, int bottles, const QString& location,
                               const QString& note);
    static CellarEntry Move(int position, const QDate& date, int bottles, const QString& from, const QString& to,
                            const QString& note);
    static CellarEntry DrinkingWindow(int position, const QDate& date, int fromYear, int toYear);

    // How the entry changes the bottles of its card: + in, - out, 0 for a move.
    int change() const;
    bool operator==(const CellarEntry& other) const = default;
};

// What the book says of one card: sums of its entries.
struct CardCellar {
    int bottles = 0;
    QMap<QString, int> locations; // only those holding bottles
    int fromYear = 0;
    int toYear = 0;
    // Purchases with a price, for the value of what is on hand at the average purchase price.
    qint64 pricedBottles = 0;
    qint64 pricedCents = 0;

    // Bottles on hand at their average purchase price, in cents; 0 when no purchase had a price.
    qint64 valueCents() const;
    // "Scaffale B (4), Cantinetta (2)".
    QString locationText() const;
    // "2027-2032", "dal 2027", "fino al 2032" or empty.
    QString windowText() const;
    // Inside the drinking window in `year`, or past it.
    bool drinkNow(int year) const;
    bool pastWindow(int year) const { return toYear != 0 && year > toYear; }
};

// The whole book, summed.
struct CellarLedger {
    QHash<int, CardCellar> cards;
    void add(const CellarEntry& entry);
    // Locations ever written in the book, sorted, for the choices of a location field.
    QStringList locationsUsed() const;
    // Every location the book names, with bottles now or not; kept only when asked for (the
    // overview of a whole cellar has no use for it).
    QSet<QString> named;
    bool keepNames = true;
};

// The cellar book of a catalogue: a file of our own beside it ("Vini.vin" has "Vini.cantina"),
// appended one line per entry and never rewritten. Each line ends with a checksum and a line
// feed, so a line cut short by a kill or a power cut is no entry and is simply ignored (the
// next append writes over it). Appends hold the catalogue's exclusive lock and readers its
// shared one, so copies of the program sharing a folder take turns, as for the cards.
namespace CellarBook
{

QString PathFor(const QString& cataloguePath);

// One entry as its line, line feed included.
QByteArray Encode(const CellarEntry& entry);
// The whole entries of a book's bytes, in order. `wholeEnd`, if given, receives where the
// last complete line ends: what follows is a torn entry.
QList<CellarEntry> Parse(QByteArrayView bytes, qsizetype* wholeEnd = nullptr);

// The book's bytes (none when there is no book), for a caller that holds the catalogue open.
Result<QByteArray> ReadBytes(const QString& cataloguePath);
// Every entry of the catalogue's book (none when it has none), read under the catalogue's lock.
Result<QList<CellarEntry>> Load(const QString& cataloguePath);
// Adds `entry` to the book, once the book and the catalogue say it can be done (the card
// exists, the bottles to take out or move are there), and returns once it is on the disk.
// A failure leaves no entry behind.
Status Append(const QString& cataloguePath, const CellarEntry& entry);

// Checks `entry` against what the book holds now: the reason it cannot be written, if any.
Status Check(const CellarLedger& ledger, const CellarEntry& entry, int cardCount);

// A price typed by the user ("12,50", "12.5", "€ 12") in cents; -1 when empty; a failure when unreadable.
Result<qint64> ParsePrice(const QString& text);
// "12,50".
QString PriceText(qint64 cents);

} // namespace CellarBook
