#pragma once

#include "storage/WineRecord.h"

#include <QImage>
#include <QString>
#include <functional>
#include <stdexcept>

// The one failure of catalogue file operations; what() holds the system's description.
class StoreError : public std::runtime_error
{
public:
    explicit StoreError(const QString& description);
    QString description() const { return QString::fromUtf8(what()); }
};

// The two messages every caller that reads catalogues shows with the same words.
inline const QString AccessErrorMessage
    = QStringLiteral("Attenzione: il sistema non permette di accedere all'archivio.\n\r\n\r"
                     "Accertarsi di possedere i privilegi di scrittura nella cartella di installazione del programma.");
inline const QString EmptyCatalogueMessage = QStringLiteral("L'archivio non contiene nessuna scheda.");

// Reads and writes the cards of one catalogue file and the photos of its cards.
// One command: OpenCatalogue, CardCount and its reads or its one write, CloseCatalogue.
// A writer holds an exclusive lock on the file until it closes it and readers a shared
// one, so two running copies sharing a folder never write two cards at one position.
class CatalogueStore
{
public:
    enum class Access { Read, Write };

    CatalogueStore() = default;
    ~CatalogueStore(); // closes quietly when a command ended with a failure
    CatalogueStore(const CatalogueStore&) = delete;
    CatalogueStore& operator=(const CatalogueStore&) = delete;

    // Opens the file for reading and writing, creating it empty when missing.
    void OpenCatalogue(const QString& path, Access access = Access::Write);
    int CardCount() const;
    WineRecord ReadCard(int position) const;
    // Overwrites card `position` (1..CardCount) and flushes it to the disk.
    void WriteCard(int position, const WineRecord& record);
    // Writes at CardCount + 1 (over any trailing fragment), flushes, returns the position.
    int AppendCard(const WineRecord& record);
    // Visits every card in position order; the visitor returns false to stop early.
    void ScanCards(const std::function<bool(int position, const WineRecord& record)>& visit) const;
    void CloseCatalogue();
    bool isOpen() const { return fd_ >= 0; }

    // Photos. `programFolder` ends with a separator.
    static QString PhotoFolder(const QString& programFolder);
    static QString PhotoPath(const QString& programFolder, const QString& catalogueName, int position);
    static QString CatalogueFile(const QString& programFolder, const QString& catalogueName);
    // False when the folder cannot be made or the file cannot be written; an old photo stays whole.
    static bool SavePhoto(const QImage& picture, const QString& programFolder, const QString& catalogueName,
                          int position);
    // A null image when the photo is missing or unreadable.
    static QImage LoadPhoto(const QString& programFolder, const QString& catalogueName, int position);
    // The photo file's bytes, for callers that decode only the size they show; empty when
    // the photo is missing or unreadable. Creates the folder as LoadPhoto does.
    static QByteArray LoadPhotoBytes(const QString& programFolder, const QString& catalogueName, int position);

    // Test seam: a path for which this returns true cannot be opened, as a read-only file.
    static std::function<bool(const QString& path)> openFailureForTesting;

private:
    void lock(Access access);
    qint64 fileSize() const;
    void readAt(qint64 offset, char* buffer, qint64 size) const;
    void writeAt(qint64 offset, const QByteArray& bytes);

    int fd_ = -1;
    QString path_;
};
