// Reading drawn wine labels. First, phone shots (curved, slanted, blurred, unevenly lit, some
// stored turned, two in five from outside Italy), read as the card window reads its photo:
// the share of each field read exactly, by language, how often a ticked proposal is right,
// how often the value is in the tesseract command's text at all, and the time per 12 MP
// photo against the command on the same photo. Then flat 12 MP photos of Italian labels, and
// the time against the command reading the same prepared image.
// Usage: bench_core_label [labels (50)] [timed pairs (8)] [phone photos (64)] [-v] [-k] [-p N,N...]
// -v tells each miss, -k keeps the photos and small PNG copies to look at, -p reads only the
// phone photos numbered (the set is drawn as for the whole count).
// A count of 0 leaves its part out. Build in Release. Needs the tesseract command (Debian
// tesseract-ocr) for the ratios and the plain text.

#include "BenchSupport.h"
#include "DrawnLabels.h"
#include "label/LabelImage.h"
#include "label/LabelReader.h"
#include "storage/PictureFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

namespace
{

// 4000 x 3000 = 12 million pixels, the size of the drawn labels in the second part.
const QSize kPhoto(4000, 3000);

// Compares after collapsing and trimming whitespace, ignoring case: "Barolo  docg " equals "barolo
// DOCG".
bool SameText(const QString& a, const QString& b)
{
    return a.simplified().compare(b.simplified(), Qt::CaseInsensitive) == 0;
}

// The six fields held to a goal on phone photos, with the share that must be exact.
struct Goal {
    Field field;
    double share;
};
// Shares are percentages compared with Tally::share(). This order sets the order of the report
// rows and of each photo's list of misses.
const Goal kGoals[] = { { Field::Annata, 95 },  { Field::Grado, 90 }, { Field::Designazione, 90 },
                        { Field::Nazione, 90 }, { Field::Nome, 85 },  { Field::Produttore, 80 } };
// The percentage of sure proposals that must match the expected text.
constexpr double kTickedGoal = 97;
// The upper bound for the median of ours / command on 12 MP photos.
constexpr double kTimeGoal = 1.5;

// Column order of the by-language table. Each entry must equal a PhoneLabel's language string,
// because the tallies are keyed by it.
const char* const kLanguages[] = { "italiano", "francese", "spagnolo", "tedesco", "portoghese", "inglese" };

// Words that name a country on a label, to find the line that says it.
const char* const kCountryWords[] = { "Italia",    "Italy",     "France",      "España",  "Spain",     "Deutschland",
                                      "Deutscher", "Germany",   "Österreich",  "Austria", "Portugal",  "USA",
                                      "U.S.A.",    "Australia", "New Zealand", "Chile",   "Argentina", "South Africa" };

// Counts judged cases and the right ones. share() is a percentage, and 0 when nothing was asked,
// so an empty tally shows 0 instead of dividing by zero.
struct Tally {
    int right = 0;
    int asked = 0;
    void add(bool ok)
    {
        ++asked;
        right += ok ? 1 : 0;
    }
    double share() const { return asked ? 100.0 * right / asked : 0; }
};

QString Folded(const QString& text)
{
    // Collapses whitespace and folds case so that contains() ignores both: "  ITALIA" and "italia"
    // agree.
    return text.simplified().toCaseFolded();
}

// Whether the value of `field` is printed in `text` at all: the value itself; for the
// designation its denomination's name (the level may be spelt out); for the alcohol its
// figure; for the country the label's word for it, or the denomination where no line names it.
bool InText(const DrawnLabel& label, Field field, const QString& text)
{
    const QString expected = label.expected.value(field);
    const QString folded = Folded(text);
    switch (field) {
    case Field::Designazione:
        // Drops the last word, so "Barolo DOCG" becomes "Barolo" and a spelt-out level still
        // counts.
        return folded.contains(Folded(expected.section(QLatin1Char(' '), 0, -2)));
    case Field::Grado: {
        // Keeps what comes before the first percent sign: "13,5% vol" gives "13,5", and the comma
        // is then made to match either separator.
        QString figure = expected.section(QLatin1Char('%'), 0, 0);
        figure.replace(QLatin1Char(','), QStringLiteral("[.,]"));
        // Searches the raw text, not the folded one. For "13,5" the pattern needs the start or a
        // non-digit before 13, so "113,5%" does not match, and spaces may come before % or °.
        return text.contains(QRegularExpression(QStringLiteral("(^|[^0-9])%1\\s*[%°]").arg(figure)));
    }
    case Field::Nazione:
        // The first country word found on any label line decides. The answer is then whether the
        // plain text holds that word, with no further search.
        for (const DrawnLabel::Line& line : label.lines)
            for (const char* word : kCountryWords)
                if (line.text.contains(QString::fromUtf8(word), Qt::CaseInsensitive))
                    return folded.contains(Folded(QString::fromUtf8(word)));
        // A label naming no country falls back to the designation test.
        return InText(label, Field::Designazione, text);
    default:
        return folded.contains(Folded(expected));
    }
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // Short-circuits: a failed open skips the write, and a short write skips the flush.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

// The plain command on a photo: its text, or a failure.
Result<QString> PlainTesseract(const QString& photo, const QString& data)
{
    QProcess process;
    // Reads the upright photo with Italian and English, using the language-data folder main found,
    // and default segmentation; the text goes to standard output.
    process.start(QStringLiteral("tesseract"),
                  { photo, QStringLiteral("stdout"), QStringLiteral("-l"), QStringLiteral("ita+eng"),
                    QStringLiteral("--tessdata-dir"), data });
    // waitForFinished returns false when the program could not start, so that case and a non-zero
    // exit both give a failure carrying stderr.
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        return Failure { QString::fromLocal8Bit(process.readAllStandardError()) };
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Reads the stored file as the card window does: the photo decoded upright at full size,
// then read where it stands.
Result<LabelReading> ReadAsCardWindow(const QString& path, const LabelReadOptions& options)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Failure { file.errorString() };
    // Decodes the file's bytes as the card window does, turning the picture upright; a decoding
    // error passes through as the failure.
    const Result<QImage> photo = ReadUprightPicture(file.readAll());
    if (!photo)
        return Failure { photo.error() };
    return ReadLabel(photo.value(), options);
}

bool ReadPhonePhotos(int count, const LabelReadOptions& options, const QString& data, const QTemporaryDir& dir,
                     bool verbose, bool keep, const QList<int>& only)
{
    // A missing command skips this part without failing the run: returning true lets main go on.
    if (QStandardPaths::findExecutable(QStringLiteral("tesseract")).isEmpty()) {
        std::printf("No tesseract command (Debian tesseract-ocr): the phone photos are not read.\n");
        return true;
    }
    // The set is always drawn for the whole count, so -p numbers pick the same photos as a full
    // run.
    const QList<PhoneLabel> shots = MakePhoneLabels(count);
    std::map<QString, int> perLanguage;
    int big = 0, tagged = 0, turned = 0;
    for (const PhoneLabel& shot : shots) {
        ++perLanguage[shot.language];
        // More than 5 million pixels separates 12 MP photos (4000 x 3000 = 12 million) from 2 MP
        // ones.
        big += shot.canvas.width() * shot.canvas.height() > 5000000 ? 1 : 0;
        // Turned photos are split by whether an orientation tag or the pixels themselves carry the
        // turn.
        tagged += shot.quarterTurns && shot.tagged ? 1 : 0;
        turned += shot.quarterTurns && !shot.tagged ? 1 : 0;
    }
    std::printf("Reading %d phone photos (%d not Italian; %d at 12 MP, %d at 2 MP; %d turned by an orientation "
                "tag, %d by the pixels), as the card window reads its photo...\n",
                count, count - perLanguage[QStringLiteral("italiano")], big, count - big, tagged, turned);

    std::map<Field, Tally> exact, inText;
    std::map<Field, std::map<QString, Tally>> byLanguage;
    std::map<QString, Tally> photoByLanguage; // all six fields right
    Tally ticked, bigFields, smallFields, turnedFields, uprightFields;
    // Sure proposals for fields the label holds no value for; they are counted apart from
    // `ticked`.
    int tickedUnjudged = 0;
    std::vector<double> ours, theirs, ratios;
    bool warm = false;
    for (int i = 0; i < shots.size(); ++i) {
        // Indices are positions in the full set, so skipping photos keeps each photo's number
        // stable.
        if (!only.isEmpty() && !only.contains(i))
            continue;
        const PhoneLabel& shot = shots[i];
        // The upright picture is drawn once and used both for the stored phone JPEG and for the
        // plain upright JPEG the command reads.
        const QImage upright = DrawPhonePhoto(shot);
        const QString stored = dir.filePath(QStringLiteral("phone%1.jpg").arg(i));
        const QString plain = dir.filePath(QStringLiteral("phone%1-upright.jpg").arg(i));
        // If either write fails, the part ends with false, which makes main return 1.
        if (!WriteFile(stored, PhoneJpeg(shot, upright)) || !WriteFile(plain, TaggedJpeg(upright, 0, 70))) {
            std::printf("cannot write %s\n", qPrintable(stored));
            return false;
        }
        // The preview is only for looking at; its save result is ignored.
        if (keep)
            (void)upright.scaledToHeight(1200, Qt::SmoothTransformation)
                .save(dir.filePath(QStringLiteral("phone%1-preview.png").arg(i)));
        // Makes one untimed read of the first processed photo and discards the result.
        if (!warm) {
            // The program loads the module and the languages once; the first reading pays for it.
            (void)ReadAsCardWindow(stored, options);
            warm = true;
        }
        // Alternating which goes first, so that neither always meets a warm cache.
        QElapsedTimer timer;
        double our = 0, their = 0;
        // Both start as failures with an empty message, so they hold a value before the lambdas
        // fill them.
        Result<LabelReading> reading = Failure { QString() };
        Result<QString> text = Failure { QString() };
        auto runOurs = [&] {
            timer.start();
            reading = ReadAsCardWindow(stored, options);
            our = timer.nsecsElapsed() / 1e6;
        };
        auto runTheirs = [&] {
            timer.start();
            text = PlainTesseract(plain, data);
            their = timer.nsecsElapsed() / 1e6;
        };
        // Pairs of photos switch the order: i = 0 and 1 run ours first, 2 and 3 run the command
        // first, 4 and 5 run ours first again.
        if ((i / 2) % 2 == 0) {
            runOurs();
            runTheirs();
        } else {
            runTheirs();
            runOurs();
        }
        // A failed command ends the part, because the in-text column needs its text.
        if (!text) {
            std::printf("tesseract failed on %s: %s\n", qPrintable(plain), qPrintable(text.error()));
            return false;
        }
        const bool isBig = shot.canvas.width() * shot.canvas.height() > 5000000;
        // Only 12 MP photos enter the timing, and each ratio is taken within one photo.
        if (isBig) {
            ours.push_back(our);
            theirs.push_back(their);
            ratios.push_back(our / their);
        }

        QStringList misses;
        bool all = true;
        for (const Goal& goal : kGoals) {
            const QString expected = shot.label.expected.value(goal.field);
            // A failed reading counts every goal field as missed.
            const FieldProposal* found = reading ? FindProposal(reading.value().proposals, goal.field) : nullptr;
            const bool ok = found && SameText(found->text, expected);
            all = all && ok;
            exact[goal.field].add(ok);
            byLanguage[goal.field][shot.language].add(ok);
            // Judged on the command's text even when our reading failed, so it shows what the
            // engine could find at all.
            inText[goal.field].add(InText(shot.label, goal.field, text.value()));
            (isBig ? bigFields : smallFields).add(ok);
            (shot.quarterTurns ? turnedFields : uprightFields).add(ok);
            if (!ok)
                misses << QStringLiteral("%1: '%2' for '%3'%4")
                              .arg(QLatin1String(fieldInfo(goal.field).name), found ? found->text : QString(), expected,
                                   InText(shot.label, goal.field, text.value()) ? QString()
                                                                                : QStringLiteral(" (not in plain)"));
        }
        // A photo counts as right for its language only when all six goal fields were exact.
        photoByLanguage[shot.language].add(all);
        // A new card: every field is empty, so each sure proposal starts ticked.
        if (reading)
            for (const FieldProposal& proposal : reading.value().proposals) {
                // Only sure proposals are judged, since only they start ticked on a new card;
                // other certainties are skipped here.
                if (CertaintyOf(proposal) != ProposalCertainty::Sure)
                    continue;
                const QString expected = shot.label.expected.value(proposal.field);
                // With no expected value, the proposal can be judged neither right nor wrong, so
                // it is counted apart.
                if (expected.isEmpty()) {
                    ++tickedUnjudged;
                    continue;
                }
                const bool ok = SameText(proposal.text, expected);
                ticked.add(ok);
                if (!ok)
                    misses << QStringLiteral("ticked %1: '%2' for '%3'")
                                  .arg(QLatin1String(fieldInfo(proposal.field).name), proposal.text, expected);
            }
        // Only photos with a miss are told. Our recognised text goes on one line with line breaks
        // shown as " / ", followed by the command's text collapsed.
        if (verbose && !misses.isEmpty()) {
            std::printf("#%d %s %dx%d turned %d%s: %s\n   %s\n", i, qPrintable(shot.language), shot.canvas.width(),
                        shot.canvas.height(), shot.quarterTurns * 90, shot.tagged ? " (tag)" : "",
                        qPrintable(Describe(shot.label)), qPrintable(misses.join(QStringLiteral("; "))));
            std::printf(
                "   read: %s\n",
                reading ? qPrintable(reading.value().text.plainText().replace(QLatin1Char('\n'), QStringLiteral(" / ")))
                        : qPrintable(reading.error()));
            std::printf("   plain: %s\n", qPrintable(text.value().simplified()));
        }
    }

    // Returns the label for share >= goal; a bound that must not be exceeded is passed negated.
    auto verdict = [](double share, double goal) { return share >= goal ? "met" : "NOT MET"; };
    std::printf("\nPhone photos, %d: fields read exactly (as the card gets them)    in the plain command's text\n",
                count);
    std::printf("  %-13s %-17s %-20s %s\n", "field", "exact", "goal", "(tesseract -l ita+eng, upright photo)");
    for (const Goal& goal : kGoals) {
        const Tally& t = exact[goal.field];
        const Tally& p = inText[goal.field];
        // For each field: the exact count and share with its verdict, then how often the value
        // appears in the command's text.
        std::printf("  %-13s %3d of %3d %5.1f %%  >= %2.0f %% %-8s     %3d of %3d %5.1f %%\n",
                    fieldInfo(goal.field).name, t.right, t.asked, t.share(), goal.share, verdict(t.share(), goal.share),
                    p.right, p.asked, p.share());
    }
    std::printf("  ticked at the start (\"sicuro\", empty card): %d of %d exact, %.1f %%   >= %.0f %% %s\n",
                ticked.right, ticked.asked, ticked.share(), kTickedGoal, verdict(ticked.share(), kTickedGoal));
    std::printf("    (%d more ticked for fields the set holds no value for, not judged)\n", tickedUnjudged);

    std::printf("\nBy language, %% exact (photos)");
    std::printf("\n  %-13s", "field");
    for (const char* language : kLanguages)
        std::printf(" %10s", language);
    std::printf("\n  %-13s", "");
    for (const char* language : kLanguages)
        std::printf(" %10s", qPrintable(QStringLiteral("(%1)").arg(perLanguage[QString::fromLatin1(language)])));
    std::printf("\n");
    for (const Goal& goal : kGoals) {
        std::printf("  %-13s", fieldInfo(goal.field).name);
        for (const char* language : kLanguages) {
            const Tally& t = byLanguage[goal.field][QString::fromLatin1(language)];
            // A language with no photos shows "-" rather than 0 %.
            if (t.asked)
                std::printf(" %8.1f %%", t.share());
            else
                std::printf(" %10s", "-");
        }
        std::printf("\n");
    }
    std::printf("  %-13s", "all six");
    for (const char* language : kLanguages) {
        const Tally& t = photoByLanguage[QString::fromLatin1(language)];
        if (t.asked)
            std::printf(" %8.1f %%", t.share());
        else
            std::printf(" %10s", "-");
    }
    // Shares over the six goal fields of every photo, split by size and by whether the stored file
    // is turned.
    std::printf("\n  fields exact: 12 MP %.1f %%, 2 MP %.1f %%; upright %.1f %%, stored turned %.1f %%\n",
                bigFields.share(), smallFields.share(), uprightFields.share(), turnedFields.share());

    // Skipped when no 12 MP photo was read, for instance when -p names only 2 MP ones.
    if (!ratios.empty()) {
        const double ratio = Median(ratios);
        std::printf("\nTime per 12 MP phone photo, %d alternating pairs (ours from the stored JPEG, turns tried "
                    "included; the command on the upright JPEG)\n",
                    static_cast<int>(ratios.size()));
        std::printf("  ours: median %.0f ms; tesseract command: median %.0f ms\n", Median(ours), Median(theirs));
        // Negated so that the >= test in verdict reads as ratio <= goal: a ratio of 1.3 gives -1.3
        // >= -1.5, which is met.
        std::printf("  median ratio ours / command: %.2f   goal <= %.2f %s\n\n", ratio, kTimeGoal,
                    verdict(-ratio, -kTimeGoal));
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // With no platform set, the offscreen one lets the benchmark run without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    int count = 50;
    int pairs = 8;
    int phones = 64;
    bool verbose = false;
    bool keep = false;
    QList<int> only;
    int position = 0;
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        // -p takes the next argument as comma-separated photo numbers: "-p 3,7" reads only photos
        // 3 and 7.
        if (argument == "-p" && i + 1 < argc) {
            for (const QByteArray& number : QByteArray(argv[++i]).split(','))
                only << number.toInt();
        } else if (argument == "-v")
            verbose = true;
        else if (argument == "-k")
            keep = true;
        else if (position == 0 && ++position)
            count = std::max(0, argument.toInt());
        else if (position == 1 && ++position)
            pairs = std::max(0, argument.toInt());
        else
            phones = std::max(0, argument.toInt());
    }

    LabelReadOptions options;
    // The module folder comes from a build definition.
    options.moduleFolder = QStringLiteral(ENOVAREX_OCR_MODULE_DIR);
    options.currentYear = 2026;
    // Without the language data neither part can run, so the program stops with the message.
    const Result<QString> data = FindLanguageData();
    if (!data) {
        std::printf("%s\n", qPrintable(data.error()));
        return 1;
    }

    QTemporaryDir dir;
    // Turning off auto-removal keeps the temporary folder and every photo after exit.
    if (keep) {
        dir.setAutoRemove(false);
        std::printf("Photos kept in %s\n", qPrintable(dir.path()));
    }
    // The phone part runs first; if it fails, the program ends before the flat labels.
    if (phones > 0 && !ReadPhonePhotos(phones, options, data.value(), dir, verbose, keep, only))
        return 1;
    // A count of 0 skips the flat labels and their ratio.
    if (count == 0)
        return 0;
    const QList<DrawnLabel> labels = MakeDrawnLabels(count);
    // Seven fields are reported; only the first three are held to the 90 % goal below.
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
        // Each label is drawn to a 12 MP JPEG before it is read; failing to open, write or flush
        // ends the run with 1.
        if (!file.open(QIODevice::WriteOnly) || file.write(DrawLabelJpeg(label, kPhoto)) < 0 || !file.flush()) {
            std::printf("cannot write %s\n", qPrintable(path));
            return 1;
        }
        // Closed so the reader sees the whole file.
        file.close();
        photos << path;
        QElapsedTimer timer;
        timer.start();
        // The first read also loads the module and the languages, so it is timed but reported
        // apart.
        const Result<LabelReading> reading = ReadLabelFile(path, options);
        readMs.push_back(timer.nsecsElapsed() / 1e6);
        QStringList misses;
        for (Field field : fields) {
            const QString expected = label.expected.value(field);
            // Fields the label leaves empty are neither asked nor counted.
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
        // Only the year, the alcohol and the designation carry a goal.
        const bool goal = field == Field::Annata || field == Field::Grado || field == Field::Designazione;
        std::printf("  %-14s %3d of %3d                   %5.1f %%  %s\n", fieldInfo(field).name, right[field],
                    asked[field], share, goal ? (share >= 90 ? ">= 90 % (met)" : ">= 90 % (NOT MET)") : "(reported)");
    }
    // readMs holds count entries, at least one here. With a single label, the median of the rest
    // is taken over an empty list and prints 0.
    std::printf("  first read (loads the module and the languages): %.0f ms; median read afterwards: %.0f ms\n",
                readMs.front(), Median(std::vector<double>(readMs.begin() + 1, readMs.end())));

    // Without the command, the accuracy table stands and the program ends with 0.
    const QString command = QStandardPaths::findExecutable(QStringLiteral("tesseract"));
    if (command.isEmpty()) {
        std::printf("\nNo tesseract command (Debian tesseract-ocr): the time ratio is not measured.\n");
        return 0;
    }
    // The command reads the image our preparation makes, with the same languages and segmentation.
    pairs = std::min<int>(pairs, static_cast<int>(photos.size()));
    std::vector<double> ratios;
    std::vector<double> ours, theirs;
    // At most one pair per written photo, since pairs was cut to their count; the photos are
    // reused from the accuracy run.
    for (int i = 0; i < pairs; ++i) {
        const QString prepared = dir.filePath(QStringLiteral("prepared%1.png").arg(i));
        // The prepared image is made, untimed, from the decoded JPEG and saved as PNG for the
        // command.
        if (!PrepareForRecognition(QImage(photos[i])).image.save(prepared)) {
            std::printf("cannot write %s\n", qPrintable(prepared));
            return 1;
        }
        QElapsedTimer timer;
        timer.start();
        // Ours is timed from the JPEG file, so decoding and preparation are included; the engine
        // stays loaded from the reads above.
        const Result<LabelReading> reading = ReadLabelFile(photos[i], options);
        const double our = timer.nsecsElapsed() / 1e6;

        QProcess process;
        timer.restart();
        // Uses the same languages as ours with page segmentation mode 3, reading the prepared PNG.
        process.start(command,
                      { prepared, QStringLiteral("stdout"), QStringLiteral("-l"), QStringLiteral("ita+eng"),
                        QStringLiteral("--psm"), QStringLiteral("3"), QStringLiteral("--tessdata-dir"), data.value() });
        process.waitForFinished(-1);
        const double their = timer.nsecsElapsed() / 1e6;
        // A failure on either side ends the program with 1.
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
        // The ratio within the pair: 900 ms against 800 ms gives 1.125.
        ratios.push_back(our / their);
        if (verbose)
            std::printf("  pair %d: ours %.0f ms, command %.0f ms, ratio %.2f\n", i, our, their, our / their);
    }
    std::printf("\nTime per %.0f-megapixel photo, %d alternating pairs (ours from the JPEG file, then the command\n"
                "on the prepared PNG; engine kept loaded in ours, as in the program)\n",
                kPhoto.width() * kPhoto.height() / 1e6, pairs);
    std::printf("  ours: median %.0f ms; tesseract command: median %.0f ms\n", Median(ours), Median(theirs));
    const double ratio = Median(ratios);
    // This goal is fixed at 1.2, separate from kTimeGoal.
    std::printf("  median ratio ours / command: %.2f   goal <= 1.20 %s\n", ratio, ratio <= 1.2 ? "(met)" : "(NOT MET)");
    return 0;
}
