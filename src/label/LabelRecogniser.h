#pragma once

#include "base/Result.h"
#include "label/LabelText.h"

#include <QImage>
#include <QString>
#include <QtPlugin>
#include <atomic>

// How the engine looks at the image.
enum class RecognitionPass {
    // The page's blocks and lines as the engine finds them, ink told from paper against its
    // neighbourhood: the usual reading of a label.
    Layout,
    // Every scrap of text on its own, ink told from paper by one threshold for the image: a
    // second look at what glare or a dark edge beside a line hid from the first.
    Scattered,
};

// What the text-recognition module offers. The module (enovarex_ocr) is a Qt plugin loaded
// at the first label read, so the program itself links no recognition library.
class LabelRecogniser
{
public:
    virtual ~LabelRecogniser() = default;

    // Reads the text of `image`, which is already prepared (see PrepareForRecognition):
    // grey, text at a height the engine reads well, lines level. `dataFolder` holds the
    // language files (<language>.traineddata); `languages` names them as "ita+eng".
    // Polls `cancel` while it works and stops with a failure once it is set. Lines come in
    // reading order with their boxes in the image's pixels. Callable from any thread.
    virtual Result<RecognisedText> recognise(const QImage& image, const QString& dataFolder, const QString& languages,
                                             const std::atomic_bool* cancel, RecognitionPass pass)
        = 0;
};

#define EnovarexLabelRecogniser_iid "org.enovarex.LabelRecogniser/1.1"
Q_DECLARE_INTERFACE(LabelRecogniser, EnovarexLabelRecogniser_iid)
