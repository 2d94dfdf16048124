#include "label/LabelReader.h"

#include "base/Job.h"
#include "base/ModuleLoader.h"
#include "label/LabelImage.h"
#include "label/LabelRecogniser.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QImageReader>
#include <algorithm>
#include <optional>

namespace LabelReadMessages
{

QString ModuleMissing(const QString& systemDescription)
{
    return QStringLiteral("La lettura dell'etichetta non è disponibile: il modulo di riconoscimento del testo "
                          "(enovarex_ocr) manca nella cartella del programma o non può essere caricato.\n\n")
        + systemDescription;
}

QString LanguageDataMissing(const QStringList& foldersSearched)
{
    QStringList shown;
    for (const QString& folder : foldersSearched)
        shown << QDir::toNativeSeparators(folder);
    return QStringLiteral("La lettura dell'etichetta non è disponibile: mancano i dati delle lingue italiana e "
                          "inglese per il riconoscimento del testo (ita.traineddata ed eng.traineddata).\n\n"
                          "Cartelle controllate: ")
        + shown.join(QStringLiteral("; "));
}

QString PhotoUnreadable(const QString& systemDescription)
{
    return QStringLiteral("La foto non può essere letta: ") + systemDescription;
}

QString NoText()
{
    return QStringLiteral("Nella foto non è stato riconosciuto alcun testo. Provare con una foto dell'etichetta "
                          "più nitida, ben illuminata e inquadrata da vicino.");
}

QString Cancelled()
{
    return QStringLiteral("Lettura dell'etichetta annullata.");
}

} // namespace LabelReadMessages

namespace
{

const QString kLanguages = QStringLiteral("ita+eng");

// The text score (see TextScore) of a reading that needs no other orientation: a front
// label's name, designation and a few words of small print.
constexpr double kEnoughText = 60;

bool HoldsLanguageData(const QString& folder)
{
    const QDir dir(folder);
    return dir.exists(QStringLiteral("ita.traineddata")) && dir.exists(QStringLiteral("eng.traineddata"));
}

bool HasText(const RecognisedText& text)
{
    for (const RecognisedLine& line : text.lines) {
        int letters = 0;
        for (QChar c : line.text)
            if (c.isLetterOrNumber())
                ++letters;
        if (letters >= 2)
            return true;
    }
    return false;
}

// How much readable text a reading holds: the letters of the lines the engine is fairly sure
// of, in words of three letters or more. A photo read sideways gives a few unsure scraps.
double TextScore(const RecognisedText& text)
{
    double score = 0;
    for (const RecognisedLine& line : text.lines) {
        const double confidence = line.confidence < 0 ? 0.7 : line.confidence;
        if (confidence < 0.5)
            continue;
        for (const QString& word : line.text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const qsizetype letters = std::count_if(word.begin(), word.end(), [](QChar c) { return c.isLetter(); });
            if (letters >= 3 && letters * 4 >= word.size() * 3)
                score += letters * confidence;
        }
    }
    return score;
}

// Where the label's text stands in the image read: the lines the engine was fairly sure of,
// with a margin for lines it lost at the block's edges.
QRect TextBlock(const RecognisedText& text, const QRect& image)
{
    QRect block;
    for (const RecognisedLine& line : text.lines) {
        const qsizetype letters
            = std::count_if(line.text.begin(), line.text.end(), [](QChar c) { return c.isLetterOrNumber(); });
        if (letters >= 3 && line.confidence >= 0.6)
            block |= line.box;
    }
    if (block.isEmpty())
        return image;
    const int dx = block.width() / 10;
    const int dy = block.height() / 6;
    return block.adjusted(-dx, -dy, dx, dy) & image;
}

} // namespace

Result<LabelRecogniser*> LoadLabelRecogniser(const QString& folder)
{
    const QString name = QStringLiteral("enovarex_ocr");
    const Result<QObject*> module = LoadModule(name, folder);
    if (!module)
        return Failure { LabelReadMessages::ModuleMissing(module.error()) };
    auto* recogniser = qobject_cast<LabelRecogniser*>(module.value());
    if (!recogniser)
        return Failure { LabelReadMessages::ModuleMissing(
            QStringLiteral("Il file non offre il riconoscimento del testo: ")
            + QDir::toNativeSeparators(ModulePath(name, folder))) };
    return recogniser;
}

Result<QString> FindLanguageData(const QString& dataFolder)
{
    QStringList candidates;
    if (!dataFolder.isEmpty()) {
        candidates << dataFolder;
    } else {
        if (QCoreApplication::instance())
            candidates << QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("tessdata"));
        candidates << QStringLiteral("/usr/share/tesseract-ocr/5/tessdata")
                   << QStringLiteral("/usr/share/tesseract-ocr/4.00/tessdata") << QStringLiteral("/usr/share/tessdata")
                   << QStringLiteral("/usr/local/share/tessdata");
    }
    for (const QString& folder : std::as_const(candidates))
        if (HoldsLanguageData(folder))
            return folder;
    return Failure { LabelReadMessages::LanguageDataMissing(candidates) };
}

Result<LabelReading> ReadLabel(const QImage& photo, const LabelReadOptions& options, const std::atomic_bool* cancel)
{
    auto cancelled = [cancel] { return cancel && cancel->load(); };
    if (photo.isNull())
        return Failure { LabelReadMessages::PhotoUnreadable(QStringLiteral("l'immagine è vuota.")) };
    const Result<QString> data = FindLanguageData(options.dataFolder);
    if (!data)
        return Failure { data.error() };
    const Result<LabelRecogniser*> recogniser = LoadLabelRecogniser(options.moduleFolder);
    if (!recogniser)
        return Failure { recogniser.error() };
    if (cancelled())
        return Failure { LabelReadMessages::Cancelled() };

    // A bottle lying in a rack, or a photo whose orientation tag went missing: the side the
    // glyphs line up on decides the first try; when it finds little text, the other
    // orientations are read too and the one with the most text is kept.
    const QImage grey = ToGrey(photo);
    const int firstTurn = TextRunsVertically(grey) ? 1 : 0;
    struct Attempt {
        int turns;
        InkChoice ink;
    };
    QList<Attempt> attempts;
    for (int turns : { firstTurn, firstTurn + 2, firstTurn + 1, firstTurn + 3 })
        attempts.append({ turns, InkChoice::Measured });
    std::optional<RecognisedText> best;
    QImage bestImage;
    double bestScore = -1;
    for (qsizetype a = 0; a < attempts.size(); ++a) {
        const Attempt attempt = attempts[a];
        if (cancelled())
            return Failure { LabelReadMessages::Cancelled() };
        const PreparedImage prepared = PrepareForRecognition(grey, attempt.turns, attempt.ink);
        if (cancelled())
            return Failure { LabelReadMessages::Cancelled() };
        Result<RecognisedText> text
            = recogniser.value()->recognise(prepared.image, data.value(), kLanguages, cancel, RecognitionPass::Layout);
        if (cancelled())
            return Failure { LabelReadMessages::Cancelled() };
        if (!text)
            return Failure { text.error() };
        const double score = TextScore(text.value());
        if (score > bestScore) {
            bestScore = score;
            best = std::move(text).value();
            bestImage = prepared.image;
        }
        if (bestScore >= kEnoughText)
            break;
        // Grain on a dark bottle can pass for light print on a dark label: when no side reads
        // well, the sides taken for light print are read again for dark print. Not sooner: a
        // real light label read on its side gives a few words that way, and would stop the search.
        if (prepared.measure.lightOnDark && attempt.ink == InkChoice::Measured)
            attempts.append({ attempt.turns, InkChoice::Dark });
    }
    if (!best || !HasText(*best))
        return Failure { LabelReadMessages::NoText() };

    LabelReading reading;
    reading.text = std::move(*best);
    const int year = options.currentYear > 0 ? options.currentYear : QDate::currentDate().year();
    reading.proposals = ParseLabel(reading.text, year);

    // No vintage: glare on the year, or a line lost beside a dark edge. A second look at the
    // label's text block, each scrap of text on its own and with one threshold, often finds
    // it; only its vintage is taken, the rest of the first reading stands.
    if (!FindProposal(reading.proposals, Field::Annata)) {
        const QRect block = TextBlock(reading.text, bestImage.rect());
        if (!block.isEmpty()) {
            const Result<RecognisedText> again = recogniser.value()->recognise(
                bestImage.copy(block), data.value(), kLanguages, cancel, RecognitionPass::Scattered);
            if (cancelled())
                return Failure { LabelReadMessages::Cancelled() };
            // A failed second look leaves the first reading as it is.
            if (again) {
                const QList<FieldProposal> more = ParseLabel(again.value(), year);
                if (const FieldProposal* vintage = FindProposal(more, Field::Annata)) {
                    // In the order of the card's fields, as the parser gives them.
                    const auto at = std::find_if(reading.proposals.begin(), reading.proposals.end(),
                                                 [](const FieldProposal& p) { return p.field > Field::Annata; });
                    reading.proposals.insert(at, *vintage);
                }
            }
        }
    }
    return reading;
}

Result<LabelReading> ReadLabelFile(const QString& photoPath, const LabelReadOptions& options,
                                   const std::atomic_bool* cancel)
{
    QImageReader reader(photoPath);
    reader.setAutoTransform(true);
    // A label photo is read at its full resolution, whatever the usual allocation limit.
    reader.setAllocationLimit(0);
    const QImage photo = reader.read();
    if (photo.isNull())
        return Failure { LabelReadMessages::PhotoUnreadable(reader.errorString()) };
    return ReadLabel(photo, options, cancel);
}

LabelReadJob::LabelReadJob(LabelReadOptions options, QObject* parent)
    : QObject(parent)
    , options_(std::move(options))
    , result_(Failure { QString() })
{
}

LabelReadJob::~LabelReadJob() = default; // the Job asks the reading to stop and waits for it

bool LabelReadJob::isRunning() const
{
    return job_ && job_->running();
}

template <typename Work> bool LabelReadJob::run(Work work)
{
    if (isRunning())
        return false;
    job_ = std::make_unique<Job>([this, work](JobControl& control) { result_ = work(control.cancelFlag()); });
    connect(job_.get(), &Job::finished, this, &LabelReadJob::finished);
    job_->start();
    return true;
}

bool LabelReadJob::start(const QString& photoPath)
{
    return run([path = photoPath, options = options_](const std::atomic_bool* cancel) {
        return ReadLabelFile(path, options, cancel);
    });
}

bool LabelReadJob::start(const QImage& photo)
{
    return run(
        [photo, options = options_](const std::atomic_bool* cancel) { return ReadLabel(photo, options, cancel); });
}

void LabelReadJob::cancel()
{
    if (job_)
        job_->cancel();
}
