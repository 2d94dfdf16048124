#pragma once

#include "label/LabelRecogniser.h"

#include <QMutex>
#include <QObject>
#include <memory>

namespace tesseract
{
class TessBaseAPI;
}

// The recognition module: Tesseract with automatic page segmentation (a label mixes
// large and small lines in several blocks). The engine stays loaded between reads, so only
// the first read pays for loading the language files.
class TesseractRecogniser : public QObject, public LabelRecogniser
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID EnovarexLabelRecogniser_iid)
    Q_INTERFACES(LabelRecogniser)

public:
    TesseractRecogniser();
    ~TesseractRecogniser() override;

    Result<RecognisedText> recognise(const QImage& image, const QString& dataFolder, const QString& languages,
                                     const std::atomic_bool* cancel, RecognitionPass pass) override;

private:
    QMutex mutex_; // one read at a time: the engine is not shared between threads
    std::unique_ptr<tesseract::TessBaseAPI> engine_;
    QString engineKey_; // data folder and languages the engine was started with
};
