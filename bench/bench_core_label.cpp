// Reading drawn wine labels on 12-megapixel photos: how many fields come out right, and the
// time per photo as a ratio to the tesseract command reading the same prepared image.
// Usage: bench_core_label [labels (50)] [timed pairs (8)] [-v]
// Build in Release. Needs the tesseract command (Debian tesseract-ocr) for the time ratio.

#include "BenchSupport.h"
#include "DrawnLabels.h"
#include "label/LabelImage.h"
#include "label/LabelReader.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{

const QSize kPhoto(4000, 3000);

bool SameText(const QString& a, const QString& b)
{
    return a.simplified().compare(b.simplified(), Qt::CaseInsensitive) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    int count = 50;
    int pairs = 8;
    bool verbose = false;
    int position = 0;
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "-v")
            verbose = true;
        else if (position++ == 0)
            count = std::max(1, argument.toInt());
        else
            pairs = std::max(0, argument.toInt());
    }

    LabelReadOptions options;
    options.moduleFolder = QStringLiteral(ENOVAREX_OCR_MODULE_DIR);
    options.currentYear = 2026;
    const Result<QString> data = FindLanguageData();
    if (!data) {
        std::printf("%s\n", qPrintable(data.error()));
        return 1;
    }

    QTemporaryDir dir;
    const QList<DrawnLabel> labels = MakeDrawnLabels(count);
    const Field fields[] = { Field::Annata,     Field::Grado,   Field::Designazione, Field::Nome,
                             Field::Produttore, Field::Nazione, Field::Regione };
    std::map<Field, int> right, asked;
    std::vector<double> readMs;
    QStringList photos;
    std::printf("Reading %d drawn labels on %dx%d photos...\n", count, kPhoto.width(), kPhoto.height());
    for (int i = 0; i < labels.size(); ++i) {
        const DrawnLabel& label = labels[i];
        const QString path = dir.filePath(QStringLiteral("label%1.jpg").arg(i));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(DrawLabelJpeg(label, kPhoto)) < 0 || !file.flush()) {
            std::printf("cannot write %s\n", qPrintable(path));
            return 1;
        }
        file.close();
        photos << path;
        QElapsedTimer timer;
        timer.start();
        const Result<LabelReading> reading = ReadLabelFile(path, options);
        readMs.push_back(timer.nsecsElapsed() / 1e6);
        QStringList misses;
        for (Field field : fields) {
            const QString expected = label.expected.value(field);
            if (expected.isEmpty())
                continue;
            ++asked[field];
            const FieldProposal* found = reading ? FindProposal(reading.value().proposals, field) : nullptr;
            if (found && SameText(found->text, expected))
                ++right[field];
            else
                misses << QStringLiteral("%1: '%2' for '%3'")
                              .arg(QLatin1String(fieldInfo(field).name), found ? found->text : QString(), expected);
        }
        if (verbose && !misses.isEmpty()) {
            std::printf("#%d %s\n   %s\n", i, qPrintable(Describe(label)),
                        qPrintable(misses.join(QStringLiteral("; "))));
            if (reading)
                std::printf(
                    "   read: %s\n",
                    qPrintable(reading.value().text.plainText().replace(QLatin1Char('\n'), QStringLiteral(" / "))));
            else
                std::printf("   %s\n", qPrintable(reading.error()));
        }
    }

    std::printf("\nFields right on %d labels                    share   goal\n", count);
    for (Field field : fields) {
        const double share = asked[field] ? 100.0 * right[field] / asked[field] : 0;
        const bool goal = field == Field::Annata || field == Field::Grado || field == Field::Designazione;
        std::printf("  %-14s %3d of %3d                   %5.1f %%  %s\n", fieldInfo(field).name, right[field],
                    asked[field], share, goal ? (share >= 90 ? ">= 90 % (met)" : ">= 90 % (NOT MET)") : "(reported)");
    }
    std::printf("  first read (loads the module and the languages): %.0f ms; median read afterwards: %.0f ms\n",
                readMs.front(), Median(std::vector<double>(readMs.begin() + 1, readMs.end())));

    const QString command = QStandardPaths::findExecutable(QStringLiteral("tesseract"));
    if (command.isEmpty()) {
        std::printf("\nNo tesseract command (Debian tesseract-ocr): the time ratio is not measured.\n");
        return 0;
    }
    // The command reads the image our preparation makes, with the same languages and segmentation.
    pairs = std::min<int>(pairs, static_cast<int>(photos.size()));
    std::vector<double> ratios;
    std::vector<double> ours, theirs;
    for (int i = 0; i < pairs; ++i) {
        const QString prepared = dir.filePath(QStringLiteral("prepared%1.png").arg(i));
        if (!PrepareForRecognition(QImage(photos[i])).image.save(prepared)) {
            std::printf("cannot write %s\n", qPrintable(prepared));
            return 1;
        }
        QElapsedTimer timer;
        timer.start();
        const Result<LabelReading> reading = ReadLabelFile(photos[i], options);
        const double our = timer.nsecsElapsed() / 1e6;

        QProcess process;
        timer.restart();
        process.start(command,
                      { prepared, QStringLiteral("stdout"), QStringLiteral("-l"), QStringLiteral("ita+eng"),
                        QStringLiteral("--psm"), QStringLiteral("3"), QStringLiteral("--tessdata-dir"), data.value() });
        process.waitForFinished(-1);
        const double their = timer.nsecsElapsed() / 1e6;
        if (!reading || process.exitCode() != 0) {
            std::printf("pair %d failed: %s %s\n", i, qPrintable(reading.error()),
                        process.readAllStandardError().constData());
            return 1;
        }
        if (verbose) {
            // Where our time goes besides the engine.
            timer.restart();
            const QImage photo(photos[i]);
            const double load = timer.nsecsElapsed() / 1e6;
            timer.restart();
            const PreparedImage image = PrepareForRecognition(photo);
            std::printf("  photo %d: JPEG decoding %.0f ms, preparation %.0f ms (glyphs %.0f px, scale %.2f, "
                        "turn %.2f°, image %dx%d)\n",
                        i, load, timer.nsecsElapsed() / 1e6, image.measure.glyphHeight, image.scale,
                        image.measure.skewDegrees, image.image.width(), image.image.height());
        }
        ours.push_back(our);
        theirs.push_back(their);
        ratios.push_back(our / their);
        if (verbose)
            std::printf("  pair %d: ours %.0f ms, command %.0f ms, ratio %.2f\n", i, our, their, our / their);
    }
    std::printf("\nTime per %.0f-megapixel photo, %d alternating pairs (ours from the JPEG file, then the command\n"
                "on the prepared PNG; engine kept loaded in ours, as in the program)\n",
                kPhoto.width() * kPhoto.height() / 1e6, pairs);
    std::printf("  ours: median %.0f ms; tesseract command: median %.0f ms\n", Median(ours), Median(theirs));
    const double ratio = Median(ratios);
    std::printf("  median ratio ours / command: %.2f   goal <= 1.20 %s\n", ratio, ratio <= 1.2 ? "(met)" : "(NOT MET)");
    return 0;
}
