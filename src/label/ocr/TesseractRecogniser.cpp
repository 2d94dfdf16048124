#include "label/ocr/TesseractRecogniser.h"

#include <QDir>
#include <QFile>
#include <QMutexLocker>
#include <algorithm>
#include <allheaders.h>
#include <memory>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

namespace
{

bool Cancelled(void* flag, int)
{
    return flag && static_cast<const std::atomic_bool*>(flag)->load();
}

QString TakeText(char* text)
{
    const QString result = QString::fromUtf8(text).trimmed();
    delete[] text;
    return result;
}

} // namespace

TesseractRecogniser::TesseractRecogniser()
{
    // Leptonica reports on stderr what it recovers from itself ("box outside rectangle").
    setMsgSeverity(L_SEVERITY_NONE);
}

TesseractRecogniser::~TesseractRecogniser()
{
    if (engine_)
        engine_->End();
}

Result<RecognisedText> TesseractRecogniser::recognise(const QImage& image, const QString& dataFolder,
                                                      const QString& languages, const std::atomic_bool* cancel,
                                                      RecognitionPass pass)
{
    const QImage grey
        = image.format() == QImage::Format_Grayscale8 ? image : image.convertToFormat(QImage::Format_Grayscale8);
    if (grey.isNull())
        return Failure { QStringLiteral("L'immagine da leggere è vuota.") };

    QMutexLocker lock(&mutex_);
    const QString key = dataFolder + QLatin1Char('\n') + languages;
    if (!engine_ || engineKey_ != key) {
        engine_ = std::make_unique<tesseract::TessBaseAPI>();
        engineKey_.clear();
        // The engine's own diagnostics are for its developers, not for our users' terminals.
#if defined(Q_OS_WIN)
        engine_->SetVariable("debug_file", "NUL");
#else
        engine_->SetVariable("debug_file", "/dev/null");
#endif
        const QByteArray folder = QFile::encodeName(QDir::toNativeSeparators(dataFolder));
        if (engine_->Init(folder.constData(), languages.toLatin1().constData(), tesseract::OEM_DEFAULT) != 0) {
            engine_.reset();
            return Failure { QStringLiteral("Il riconoscimento del testo non si avvia: i dati delle lingue (%1) "
                                            "della cartella %2 mancano o sono danneggiati.")
                                 .arg(languages, QDir::toNativeSeparators(dataFolder)) };
        }
        engineKey_ = key;
    }
    tesseract::TessBaseAPI& engine = *engine_;
    const bool scattered = pass == RecognitionPass::Scattered;
    engine.SetPageSegMode(scattered ? tesseract::PSM_SPARSE_TEXT : tesseract::PSM_AUTO);
    // Ink against its own neighbourhood (Sauvola), not one threshold for the whole photo: a
    // light label on a dark bottle otherwise pulls the threshold down past grey small print.
    // The second look takes the one threshold (Otsu), which keeps print that glare lightened.
    engine.SetVariable("thresholding_method", scattered ? "0" : "2");
    engine.SetImage(grey.constBits(), grey.width(), grey.height(), 1, static_cast<int>(grey.bytesPerLine()));
    const int dpi = qRound(grey.dotsPerMeterX() * 0.0254);
    engine.SetSourceResolution(dpi >= 70 ? dpi : 300);

    tesseract::ETEXT_DESC monitor;
    monitor.cancel = &Cancelled;
    monitor.cancel_this = const_cast<std::atomic_bool*>(cancel);
    const int status = engine.Recognize(&monitor);
    if (cancel && cancel->load()) {
        engine.Clear();
        return Failure { QStringLiteral("Lettura annullata.") };
    }
    if (status != 0) {
        engine.Clear();
        return Failure { QStringLiteral("Il riconoscimento del testo non è riuscito su questa immagine.") };
    }

    RecognisedText text;
    std::unique_ptr<tesseract::ResultIterator> it(engine.GetIterator());
    if (it) {
        do {
            if (it->Empty(tesseract::RIL_TEXTLINE))
                continue;
            RecognisedLine line;
            line.text = TakeText(it->GetUTF8Text(tesseract::RIL_TEXTLINE));
            if (line.text.isEmpty())
                continue;
            int left = 0, top = 0, right = 0, bottom = 0;
            if (it->BoundingBox(tesseract::RIL_TEXTLINE, &left, &top, &right, &bottom))
                line.box = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
            // The line's size from its words: a bottle's edge read as "|" beside a small line
            // would make it look as tall as the wine's name.
            QRect words;
            tesseract::ResultIterator word(*it);
            do {
                if (word.Empty(tesseract::RIL_WORD))
                    continue;
                const QString wordText = TakeText(word.GetUTF8Text(tesseract::RIL_WORD));
                if (std::count_if(wordText.begin(), wordText.end(), [](QChar c) { return c.isLetterOrNumber(); }) < 2)
                    continue;
                if (word.BoundingBox(tesseract::RIL_WORD, &left, &top, &right, &bottom))
                    words |= QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
            } while (word.Next(tesseract::RIL_WORD) && !word.IsAtBeginningOf(tesseract::RIL_TEXTLINE));
            if (!words.isEmpty())
                line.box = words;
            line.confidence = it->Confidence(tesseract::RIL_TEXTLINE) / 100.0;
            // The local threshold turns grain and highlights on glass into specks that come back
            // as a few unsure letters; they are no text of the label.
            const qsizetype letters
                = std::count_if(line.text.begin(), line.text.end(), [](QChar c) { return c.isLetterOrNumber(); });
            if (line.confidence < 0.45 && letters <= 5)
                continue;
            text.lines.append(line);
        } while (it->Next(tesseract::RIL_TEXTLINE));
    }
    engine.Clear();
    return text;
}
