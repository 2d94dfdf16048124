#pragma once

#include "base/Result.h"
#include "label/LabelParser.h"
#include "label/LabelText.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <atomic>
#include <memory>

class LabelRecogniser;
class Job;
class JobControl;

// Reading a bottle's label: the photo is prepared, read by the recognition module and
// turned into proposals for the card's fields.

// The texts the reader fails with.
namespace LabelReadMessages
{
QString ModuleMissing(const QString& systemDescription);
QString LanguageDataMissing(const QStringList& foldersSearched);
QString PhotoUnreadable(const QString& systemDescription);
QString NoText();
QString Cancelled();
} // namespace LabelReadMessages

struct LabelReadOptions {
    // The folder of the recognition module; empty for the program's folder.
    QString moduleFolder;
    // The folder of ita.traineddata and eng.traineddata; empty to search the usual places.
    QString dataFolder;
    // The latest vintage that can be read; 0 for the current year.
    int currentYear = 0;
};

struct LabelReading {
    RecognisedText text;
    QList<FieldProposal> proposals;
};

// The recognition module in `folder` (empty: the program's folder), loaded at the first
// call and kept for the rest of the run.
Result<LabelRecogniser*> LoadLabelRecogniser(const QString& folder = QString());

// The folder of the language files: `dataFolder` when given, otherwise the first of the
// program's own "tessdata" folder and the system's Tesseract folders that holds both.
Result<QString> FindLanguageData(const QString& dataFolder = QString());

// Reads a photo where it stands (blocking). `cancel`, when given, stops the reading once set.
Result<LabelReading> ReadLabel(const QImage& photo, const LabelReadOptions& options,
                               const std::atomic_bool* cancel = nullptr);
Result<LabelReading> ReadLabelFile(const QString& photoPath, const LabelReadOptions& options,
                                   const std::atomic_bool* cancel = nullptr);

// Reads a label on a thread of its own. finished() is emitted on the thread the job lives
// in, after which result() holds the reading or the failure. Destroying a running job
// cancels the reading and waits for it to stop.
class LabelReadJob : public QObject
{
    Q_OBJECT
public:
    explicit LabelReadJob(LabelReadOptions options = {}, QObject* parent = nullptr);
    ~LabelReadJob() override;

    // Starts reading; false, doing nothing, while a reading is running.
    bool start(const QString& photoPath);
    bool start(const QImage& photo);
    // Asks the running reading to stop; it finishes with LabelReadMessages::Cancelled().
    void cancel();
    bool isRunning() const;

    const Result<LabelReading>& result() const { return result_; }

Q_SIGNALS:
    void finished();

private:
    template <typename Work> bool run(Work work);

    LabelReadOptions options_;
    std::unique_ptr<Job> job_;
    Result<LabelReading> result_;
};
