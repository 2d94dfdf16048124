#pragma once

#include "storage/WineRecord.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <initializer_list>
#include <utility>

// Small fixtures the tests share: files as bytes, cards from a few texts, plain pictures,
// the text of a PDF as a reader finds it.

// The whole file, or nothing when it cannot be read.
QByteArray ReadFileBytes(const QString& path);
// Writes the file whole; false when it could not.
bool WriteFileBytes(const QString& path, const QByteArray& bytes);

// A card with these texts; the other fields are empty.
WineRecord CardWith(std::initializer_list<std::pair<Field, QString>> texts);
// A card named `name` by "Produttore di <name>", as the store's tests and helpers write it.
WineRecord NamedCard(const QString& name);
// `count` NamedCard()s as a catalogue file holds them, named `pattern`.arg(n) for n from `first`.
QByteArray NamedCards(const QString& pattern, int first, int count);

// Every card of the catalogue at `path`, in order.
QList<WineRecord> ReadCatalogue(const QString& path);
// Appends `cards` to the catalogue at `path`, made when missing.
void WriteCatalogue(const QString& path, const QList<WineRecord>& cards);

// A picture of one colour.
QImage Solid(const QSize& size, const QColor& colour);

// The text of a PDF file as pdftotext lays it out; empty when it cannot be read.
QString PdfText(const QString& path);
