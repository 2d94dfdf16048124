/*
 * Builds test data: raw file bytes, cards filled through WineRecord::setText, catalogue files
 * through CatalogueStore, plain images, and PDF text read by the external pdftotext tool. Failures
 * come back as empty values or false, never as exceptions.
 */
#include "Fixtures.h"

#include "storage/CatalogueStore.h"

#include <QFile>
#include <QProcess>

QByteArray ReadFileBytes(const QString& path)
{
    QFile file(path);
    // A missing file and an empty file both give an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteFileBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A partial write counts as failure.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

WineRecord CardWith(std::initializer_list<std::pair<Field, QString>> texts)
{
    WineRecord record;
    for (const auto& [field, text] : texts)
        record.setText(field, text);
    return record;
}

WineRecord NamedCard(const QString& name)
{
    return CardWith({ { Field::Nome, name }, { Field::Produttore, QStringLiteral("Produttore di ") + name } });
}

QByteArray NamedCards(const QString& pattern, int first, int count)
{
    QByteArray bytes;
    // pattern "Vino %1", first 3, count 2 gives "Vino 3" and "Vino 4", serialised back to back.
    for (int n = first; n < first + count; ++n)
        bytes += NamedCard(pattern.arg(n)).serialise();
    return bytes;
}

QList<WineRecord> ReadCatalogue(const QString& path)
{
    QList<WineRecord> cards;
    CatalogueStore store;
    store.OpenCatalogue(path, CatalogueStore::Access::Read);
    // The card index is ignored; cards are collected in scan order.
    store.ScanCards([&cards](int, const WineRecord& record) {
        cards << record;
        return true;
    });
    store.CloseCatalogue();
    return cards;
}

void WriteCatalogue(const QString& path, const QList<WineRecord>& cards)
{
    CatalogueStore store;
    store.OpenCatalogue(path);
    for (const WineRecord& card : cards)
        store.AppendCard(card);
    store.CloseCatalogue();
}

QImage Solid(const QSize& size, const QColor& colour)
{
    // RGB32 has no alpha, so the colour's transparency is dropped.
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

QString PdfText(const QString& path)
{
    QProcess process;
    // "-" sends the text to standard output; -layout keeps the columns.
    process.start(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), path, QStringLiteral("-") });
    // A missing tool or a timeout after 30 s gives an empty string.
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}
