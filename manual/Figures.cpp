/*
 * Turns screenshots of live widgets into numbered figures and rejects pictures that look blank.
 * FigureBook::grab lets pending events run, grabs the widget and crops it if asked. For each
 * callout it finds the one visible child with that object name, moves its rectangle into the
 * picture's coordinates and draws a numbered disc there through MarkerCentre and DrawMarker. Every
 * picture then passes through add, which checks it with BlankReason and stores it by file name. A
 * failure never stops the work: it is appended as text to problems, which the caller reads once
 * every picture is made.
 */
#include "Figures.h"

#include "GrabContext.h"

#include <QFont>
#include <QPainter>
#include <QWidget>
#include <algorithm>

namespace
{

// Markers grow with the picture, which the page shows smaller the wider it is.
int MarkerRadius(const QImage& image)
{
    // The width divided by 66, kept between 13 and 15: a 660 px picture gets 13, 950 px gets 14,
    // and anything from 990 px up gets 15.
    return std::clamp(image.width() / 66, 13, 15);
}

// With radius 14 (inset 7) and a control spanning x 100-179, y 50-69: TopRight gives (172, 57),
// Right gives (163, 59) and OutsideLeft gives (83, 59). Places outside the control may fall beyond
// the picture, and DrawMarker pulls them back in.
QPoint MarkerCentre(const QRect& control, Callout::Place place, int radius)
{
    // Over the control's edge rather than its middle, so the control stays recognisable.
    const int inset = radius / 2;
    switch (place) {
    case Callout::Place::Top:
        return { control.center().x(), control.top() };
    case Callout::Place::TopRight:
        return { control.right() - inset, control.top() + inset };
    case Callout::Place::Left:
        return { control.left() + inset, control.center().y() };
    case Callout::Place::Right:
        return { control.right() - radius - 2, control.center().y() };
    case Callout::Place::OutsideLeft:
        return { control.left() - radius - 3, control.center().y() };
    case Callout::Place::Above:
        return { control.center().x(), control.top() - radius - 2 };
    case Callout::Place::OutsideRight:
        return { control.right() + radius + 4, control.center().y() };
    case Callout::Place::Centre:
        return control.center();
    case Callout::Place::TopLeft:
        // TopLeft shares the final return, which also answers any value not listed in the switch.
        break;
    }
    return control.topLeft() + QPoint(inset, inset);
}

} // namespace

void DrawMarker(QImage& image, QPoint centre, int number)
{
    const int r = MarkerRadius(image);
    // Too small a picture gets no marker. The check also keeps the clamp ranges below non-empty,
    // since 4r exceeds 2r + 3 for every radius MarkerRadius gives.
    if (image.width() < 4 * r || image.height() < 4 * r)
        return;
    // Keeps the disc and its pen inside the picture: for a width of 400 and r of 15, x stays
    // between 16 and 383.
    centre.setX(std::clamp(centre.x(), r + 1, image.width() - r - 2));
    centre.setY(std::clamp(centre.y(), r + 1, image.height() - r - 2));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 2.5));
    painter.setBrush(QColor(0xC8, 0x10, 0x2E));
    painter.drawEllipse(centre, r, r);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(number < 10 ? r + 3 : r);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(centre.x() - r, centre.y() - r, 2 * r, 2 * r), Qt::AlignCenter, QString::number(number));
}

void FigureBook::grab(const QString& file, QWidget* widget, const QList<Callout>& callouts, const QRect& crop)
{
    Settle();
    QImage image = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    image.setDevicePixelRatio(1);
    // A null crop keeps the whole grab. Otherwise the crop is clipped to the grab, and its
    // top-left corner is later subtracted from each control's position.
    const QRect kept = crop.isNull() ? image.rect() : crop.intersected(image.rect());
    if (!crop.isNull())
        image = image.copy(kept);
    for (const Callout& callout : callouts) {
        QWidget* control = nullptr;
        int found = 0;
        // Zero or several visible matches are reported and the callout is skipped, so a marker
        // never lands on a guessed control.
        for (QWidget* candidate : widget->findChildren<QWidget*>(callout.control)) {
            if (candidate->isVisibleTo(widget)) {
                control = candidate;
                ++found;
            }
        }
        if (found != 1) {
            problems
                << QStringLiteral("%1: %2 controlli visibili di nome %3").arg(file).arg(found).arg(callout.control);
            continue;
        }
        // Converts the control's position in the widget into the cropped picture: with a crop
        // starting at (50, 20), a control at (130, 80) lands at (80, 60).
        const QRect where = QRect(control->mapTo(widget, QPoint(0, 0)), control->size()).translated(-kept.topLeft());
        // Only a control wholly outside the picture is refused. One that is partly cut off is
        // still marked.
        if (!image.rect().intersects(where)) {
            problems << QStringLiteral("%1: %2 è fuori dall'immagine").arg(file, callout.control);
            continue;
        }
        DrawMarker(image, MarkerCentre(where, callout.place, MarkerRadius(image)), callout.number);
    }
    add(file, image);
}

void FigureBook::add(const QString& file, const QImage& image)
{
    const QString blank = BlankReason(image);
    if (!blank.isEmpty())
        problems << file + QStringLiteral(": ") + blank;
    images_.insert(file, image);
}

QString BlankReason(const QImage& image)
{
    // A picture must be at least 40 px on each side, have at least 16 distinct colours, and have
    // no colour on more than 97% of its pixels. For 100 x 100 pixels, a colour covering 9701 of
    // them is rejected (970100 > 970000), while one covering 9700 passes.
    if (image.isNull() || image.width() < 40 || image.height() < 40)
        return QStringLiteral("immagine vuota");
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, qint64> counts;
    // The alpha byte is masked off, so only RGB values are counted.
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            ++counts[line[x] & 0xFFFFFF];
    }
    qint64 most = 0;
    for (qint64 n : std::as_const(counts))
        most = std::max(most, n);
    const qint64 pixels = qint64(rgb.width()) * rgb.height();
    // A window has text, frames and pictures: many colours, and no colour nearly everywhere.
    if (counts.size() < 16)
        return QStringLiteral("quasi uniforme: %1 colori").arg(counts.size());
    if (most * 100 > pixels * 97)
        return QStringLiteral("quasi uniforme: un colore copre il %1% dell'immagine").arg(most * 100 / pixels);
    return {};
}
