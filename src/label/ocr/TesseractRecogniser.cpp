#include "label/ocr/TesseractRecogniser.h"

#include <QDir>
#include <QFile>
#include <QMutexLocker>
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
                                                      const QString& languages, const std::atomic_bool* cancel)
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
    engine.SetPageSegMode(tesseract::PSM_AUTO);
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
            line.confidence = it->Confidence(tesseract::RIL_TEXTLINE) / 100.0;
            text.lines.append(line);
        } while (it->Next(tesseract::RIL_TEXTLINE));
    }
    engine.Clear();
    return text;
}
