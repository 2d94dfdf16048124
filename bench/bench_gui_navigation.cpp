// Browsing the card window.
//  (a) Next/Previous between cards whose photos are 4000 x 3000 JPEGs, from the click to the
//      card and its photo painted, against a QImageReader decode of that file scaled to the
//      photo area in the same run. Goal: at most 1.2 times the scaled decode.
//  (b) Next through a catalogue of 10,000 cards without photos. Goal: at most 5 ms per card.
//   bench_gui_navigation [runs=21] [cards=10000]
#include "CatalogueGenerator.h"
#include "editor/CardPhoto.h"
#include "editor/Vini.h"
#include "storage/CatalogueStore.h"
#include "ui/AppContext.h"
#include "ui/Widgets.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Counts paints of the photo, so a run only ends once the photo is on screen.
class PaintCounter : public QObject
{
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// A camera-like picture: smooth shapes with sensor noise, so it compresses like a photo.
QImage CameraPicture(const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(40, 60, 110));
    sky.setColorAt(1, QColor(200, 140, 80));
    painter.fillRect(image.rect(), sky);
    painter.setBrush(QColor(60, 10, 20));
    painter.drawRoundedRect(QRect(size.width() * 2 / 5, size.height() / 6, size.width() / 5, size.height() * 4 / 5), 80,
                            80);
    painter.end();
    QRandomGenerator rng(7);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int n = int(rng.bounded(17u)) - 8;
            const QRgb p = line[x];
            line[x] = qRgb(std::clamp(qRed(p) + n, 0, 255), std::clamp(qGreen(p) + n, 0, 255),
                           std::clamp(qBlue(p) + n, 0, 255));
        }
    }
    return image;
}

class QuietContext : public QuietAppContext
{
public:
    using QuietAppContext::QuietAppContext;
    int messages = 0;
    MsgAnswer message(QWidget*, const QString& text, MsgKind) override
    {
        ++messages;
        std::fprintf(stderr, "unexpected message: %s\n", qPrintable(text));
        return MsgAnswer::Ok;
    }
};

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int runs = args.size() > 1 ? args[1].toInt() : 21;
    const int cards = args.size() > 2 ? args[2].toInt() : 10000;

    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    QuietContext context(folder);
    TfrmVini vini(context);
    vini.show();
    // The window's widgets are its own: found by name.
    auto* const photo = vini.findChild<CardPhoto*>(QStringLiteral("imgFoto"));
    auto* const next = vini.findChild<QAbstractButton*>(QStringLiteral("cmdAvanti"));
    auto* const previous = vini.findChild<QAbstractButton*>(QStringLiteral("cmdIndietro"));
    if (!photo || !next || !previous) {
        std::fprintf(stderr, "the card window has no imgFoto, cmdAvanti or cmdIndietro\n");
        return 1;
    }
    PaintCounter counter;
    photo->installEventFilter(&counter);

    // (a) Two cards, each with a 4000 x 3000 photo.
    GenerateCatalogue(folder + QStringLiteral("Foto.vin"), 2, 3);
    const QImage picture = CameraPicture(QSize(4000, 3000));
    for (int position : { 1, 2 })
        if (!CatalogueStore::SavePhoto(picture, folder, QStringLiteral("Foto"), position))
            std::fprintf(stderr, "photo %d not written\n", position);
    const QString photoFile = CatalogueStore::PhotoPath(folder, QStringLiteral("Foto"), 1);
    vini.openCatalogue(CatalogueStore::CatalogueFile(folder, QStringLiteral("Foto")), QStringLiteral("Foto"));
    next->click();
    app.processEvents();

    const QSize area = photo->size();
    std::vector<double> navigation, decode;
    bool painted = true;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        QImageReader reader(photoFile);
        reader.setScaledSize(reader.size().scaled(area, Qt::KeepAspectRatio));
        const QImage scaled = reader.read();
        decode.push_back(timer.nsecsElapsed() / 1e6);
        if (scaled.isNull())
            painted = false;

        const int before = counter.paints;
        timer.restart();
        (i % 2 == 0 ? next : previous)->click();
        app.processEvents();
        navigation.push_back(timer.nsecsElapsed() / 1e6);
        if (counter.paints == before || photo->imageSize() != QSize(4000, 3000))
            painted = false;
    }
    // For reference: what browsing would cost decoding the whole picture and scaling it down.
    std::vector<double> fullDecode;
    for (int i = 0; i < std::max(3, runs / 3); ++i) {
        QElapsedTimer timer;
        timer.start();
        const QImage full(photoFile);
        const QImage shown = full.scaled(area, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        fullDecode.push_back(timer.nsecsElapsed() / 1e6);
        if (shown.isNull())
            painted = false;
    }
    const double nav = median(navigation), base = median(decode);
    std::printf("(a) photo 4000x3000: navigation %.2f ms, scaled decode %.2f ms, ratio %.2f (goal <= 1.20)%s\n", nav,
                base, nav / base, painted ? "" : "  [photo NOT painted]");
    std::printf("    reference: full decode and smooth scaling %.2f ms, ratio %.2f\n", median(fullDecode),
                median(fullDecode) / base);

    // (b) Next through many cards without photos.
    GenerateCatalogue(folder + QStringLiteral("Grande.vin"), cards, 5);
    vini.openCatalogue(CatalogueStore::CatalogueFile(folder, QStringLiteral("Grande")), QStringLiteral("Grande"));
    vini.ClearCard();
    std::vector<double> perCard;
    perCard.reserve(static_cast<size_t>(cards));
    for (int i = 0; i < cards; ++i) {
        QElapsedTimer timer;
        timer.start();
        next->click();
        app.processEvents();
        perCard.push_back(timer.nsecsElapsed() / 1e6);
    }
    const bool reachedEnd = vini.position() == cards;
    std::printf("(b) Next through %d cards: median %.3f ms per card (goal <= 5 ms)%s\n", cards, median(perCard),
                reachedEnd ? "" : "  [did NOT reach the last card]");
    return painted && reachedEnd && context.messages == 0 ? 0 : 1;
}
