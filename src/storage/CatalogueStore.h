#pragma once

#include "base/PlatformFile.h"
#include "base/Result.h"
#include "storage/WineRecord.h"

#include <QImage>
#include <QString>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <vector>

// The one failure of catalogue file operations; what() holds the system's description.
class StoreError : public std::runtime_error
{
public:
    explicit StoreError(const QString& description);
    QString description() const { return QString::fromUtf8(what()); }
};

// An append that failed and whose cards could not be taken off again (the file system now
// refuses every write to the catalogue): the file holds some of the new cards until a later
// command finds the roll-back journal and puts the old bytes back.
class UnrestoredAppendError : public StoreError
{
public:
    explicit UnrestoredAppendError(const QString& description);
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
//
// The catalogue operations throw StoreError, the one exception in the core: a command
// puts its open, reads or write and close in one handler and shows its one message.
// The photo operations return a Status or Result like the rest of the core.
class CatalogueStore
{
public:
    enum class Access { Read, Write };

    // How long a command waits for another copy of the program to release the file.
    static constexpr std::chrono::milliseconds LockTimeout { 30'000 };
    // After this long a waiting command tells the observer, which shows a wait cursor.
    static constexpr std::chrono::milliseconds LockMoment { 300 };
    using LockWaitObserver = std::function<void(bool waiting)>;
    static void SetLockWaitObserver(LockWaitObserver observer);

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
    // A failed append leaves the file as it was.
    int AppendCard(const WineRecord& record);
    // Appends, in one command, the cards `next` fills in until it gives false, from
    // CardCount + 1 on, and flushes them. All or nothing, also across a kill or a power cut
    // (see AppendJournal.h): on a failure (of the file, or of `next`, whose failure becomes
    // the StoreError) the file gets its old bytes back, trailing fragment included; when even
    // that is refused, UnrestoredAppendError says so and the next open finishes the job.
    // Returns how many cards were appended.
    int AppendCards(const std::function<Result<bool>(WineRecord& record)>& next);
    // Visits every card in position order; the visitor returns false to stop early.
    void ScanCards(const std::function<bool(int position, const WineRecord& record)>& visit) const;
    // The same for a visitor that looks only at `fields`: the other fields of the records it
    // sees hold nothing meaningful. Much cheaper on a large catalogue.
    void ScanCards(const std::vector<Field>& fields,
                   const std::function<bool(int position, const WineRecord& record)>& visit) const;
    // The same over positions `first` to `last` (inclusive) only, so that threads can share
    // a large catalogue's reading; the calls may run at the same time on one open store.
    void ScanCards(const std::vector<Field>& fields, int first, int last,
                   const std::function<bool(int position, const WineRecord& record)>& visit) const;
    // Visits positions `first` to `last` with each card's bytes, of RecordSize, where they lie
    // in the mapped file where the system maps files: `visit` must then hold nothing that needs
    // unwinding while it reads them (see NativeFile::visitMapped). The cheapest reading of
    // whole cards; the calls may run at the same time on one open store.
    void ScanCardBytes(int first, int last, const std::function<bool(int position, const char* record)>& visit) const;
    void CloseCatalogue();
    bool isOpen() const { return file_.isOpen(); }

    // Photos. `programFolder` ends with a separator.
    static QString PhotoFolder(const QString& programFolder);
    static QString PhotoPath(const QString& programFolder, const QString& catalogueName, int position);
    static QString CatalogueFile(const QString& programFolder, const QString& catalogueName);
    // Creates the photo folder when missing, then replaces the photo as a JPEG file; a
    // failure leaves any old photo whole.
    static Status SavePhoto(const QImage& picture, const QString& programFolder, const QString& catalogueName,
                            int position);
    // The photo; a failure when it is missing or unreadable. Creates the folder when missing.
    static Result<QImage> LoadPhoto(const QString& programFolder, const QString& catalogueName, int position);
    // The photo file's bytes, for callers that decode only the size they show. Creates the
    // folder as LoadPhoto does.
    static Result<QByteArray> LoadPhotoBytes(const QString& programFolder, const QString& catalogueName, int position);

private:
    qint64 fileSize() const;
    // Every card, whole when `parts` is null.
    void scan(const std::vector<NativeFile::Part>* parts, int first, int last,
              const std::function<bool(int position, const WineRecord& record)>& visit) const;
    static std::vector<NativeFile::Part> PartsOf(const std::vector<Field>& fields);
    void check(const Status& status) const;

    NativeFile file_;
    QString path_;
};
