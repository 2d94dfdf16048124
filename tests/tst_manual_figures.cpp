// The manual's pictures of windows: each one the text shows was grabbed, shows a window
// (not an empty or one-colour image) and is in the PDF as it was grabbed.

#include <QDir>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace
{

// The grabbed windows the text shows: the PNG images of its <img> tags.
QStringList WindowPictures()
{
    QFile source(QStringLiteral(MANUAL_SOURCE));
    if (!source.open(QIODevice::ReadOnly))
        return {};
    const QString html = QString::fromUtf8(source.readAll());
    QStringList files;
    static const QRegularExpression img(QStringLiteral("<img\\s[^>]*src=\"([^\"]+\\.png)\""));
    for (auto it = img.globalMatch(html); it.hasNext();) {
        const QString file = it.next().captured(1);
        if (!files.contains(file))
            files << file;
    }
    return files;
}

// What makes an image nothing like a window: too few colours, or one colour nearly
// everywhere (pixels within a small distance of it count as that colour, so a blank grab
// that went through JPEG is still blank). Empty when the image can show a window.
QString Blankness(const QImage& picture)
{
    if (picture.isNull())
        return QStringLiteral("not an image");
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            ++counts[line[x] & 0xFFFFFF];
    }
    if (counts.size() < 32)
        return QStringLiteral("%1 colours").arg(counts.size());
    QRgb common = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            common = it.key();
        }
    }
    qint64 different = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const QRgb c = it.key();
        if (qAbs(qRed(c) - qRed(common)) > 24 || qAbs(qGreen(c) - qGreen(common)) > 24
            || qAbs(qBlue(c) - qBlue(common)) > 24)
            different += it.value();
    }
    const qint64 pixels = qint64(image.width()) * image.height();
    if (different * 100 < pixels * 3)
        return QStringLiteral("only %1 of %2 pixels differ from the background").arg(different).arg(pixels);
    return {};
}

// Mean difference per channel of two images of one size, 0..255.
double MeanDifference(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    qint64 sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            sum += qAbs(qRed(p[col]) - qRed(q[col])) + qAbs(qGreen(p[col]) - qGreen(q[col]))
                + qAbs(qBlue(p[col]) - qBlue(q[col]));
    }
    return double(sum) / (3.0 * x.width() * x.height());
}

} // namespace

class TestManualFigures : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(WindowPictures().size() >= 10, "the manual shows the program's windows");
        QProcess extract;
        extract.start(
            QStringLiteral("pdfimages"),
            { QStringLiteral("-all"), QStringLiteral(MANUAL_PDF), pdfImages.filePath(QStringLiteral("img")) });
        QVERIFY2(extract.waitForFinished(60000) && extract.exitCode() == 0, "pdfimages reads the manual");
        for (const QString& file : QDir(pdfImages.path()).entryList(QDir::Files)) {
            const QImage image(pdfImages.filePath(file));
            QVERIFY2(!image.isNull(), qPrintable(QStringLiteral("cannot read the PDF's image ") + file));
            inPdf << image;
        }
    }

    void grabShowsAWindow_data()
    {
        QTest::addColumn<QString>("file");
        for (const QString& file : WindowPictures())
            QTest::newRow(qPrintable(file)) << file;
    }
    void grabShowsAWindow()
    {
        QFETCH(QString, file);
        const QString path = QDir(QStringLiteral(MANUAL_GRABS)).filePath(file);
        QVERIFY2(QFile::exists(path), qPrintable(QStringLiteral("no grab of ") + file));
        const QString blank = Blankness(QImage(path));
        QVERIFY2(blank.isEmpty(), qPrintable(file + QStringLiteral(" looks blank: ") + blank));
    }

    // The PDF holds each grab at its own size, looking as grabbed (the PDF may compress it).
    void pdfHoldsTheGrab_data() { grabShowsAWindow_data(); }
    void pdfHoldsTheGrab()
    {
        QFETCH(QString, file);
        const QImage grab(QDir(QStringLiteral(MANUAL_GRABS)).filePath(file));
        QVERIFY2(!grab.isNull(), qPrintable(QStringLiteral("no grab of ") + file));
        double closest = 256;
        const QImage* best = nullptr;
        for (const QImage& image : std::as_const(inPdf)) {
            if (image.size() != grab.size())
                continue;
            const double difference = MeanDifference(image, grab);
            if (difference < closest) {
                closest = difference;
                best = &image;
            }
        }
        QVERIFY2(best, qPrintable(file + QStringLiteral(" is not in the PDF")));
        QVERIFY2(closest < 6, qPrintable(QStringLiteral("%1 differs in the PDF by %2").arg(file).arg(closest)));
        const QString blank = Blankness(*best);
        QVERIFY2(blank.isEmpty(), qPrintable(file + QStringLiteral(" looks blank in the PDF: ") + blank));
    }

private:
    QTemporaryDir pdfImages;
    QList<QImage> inPdf;
};

QTEST_GUILESS_MAIN(TestManualFigures)
#include "tst_manual_figures.moc"
