/*
 * Prints the cellar's rows on any paged device as one of two A4 lists. DrawCellarList sets the
 * page layout, starts a QPainter and gives a ListPainter to DrawStock or DrawWineList. The
 * ListPainter turns millimetres into device units and counts pages. Both drawers walk the rows top
 * to bottom and call room before each block; when a block does not fit, room asks the device for a
 * new page and startPage draws its title, page number and footer again. The painter is ended even
 * when drawing stopped early, and the result is false when either step failed.
 */
#include "cellar/CellarPage.h"

#include "base/Look.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>

namespace
{

// Height in millimetres of each table row and of the stock list's blue heading band.
constexpr double kRowHeight = 6.0;

// `width` is a fraction of the printable width, not millimetres; the stock columns add up to
// exactly 1.00.
struct Column {
    QString heading;
    double width;
    Qt::Alignment align;
};

// Paints in millimetres from the top-left corner of the printable area, page after page.
class ListPainter
{
public:
    // scale_ is device dots per millimetre, so at 1200 dpi one millimetre is about 47.2 dots. With
    // the A4 portrait layout and 15 mm margins that DrawCellarList sets first, the paint rect is
    // 180 × 267 mm.
    ListPainter(QPagedPaintDevice& device, QPainter& painter, QString title, QString footer)
        : device_(device)
        , painter_(painter)
        , scale_(device.logicalDpiY() / 25.4)
        , title_(std::move(title))
        , footer_(std::move(footer))
    {
        const QRectF area = device.pageLayout().paintRect(QPageLayout::Millimeter);
        width_ = area.width();
        height_ = area.height();
    }

    // Plain scaling with no offset, so millimetre 0,0 is the painter's origin.
    QRectF rect(double x, double y, double w, double h) const
    {
        return QRectF(x * scale_, y * scale_, w * scale_, h * scale_);
    }

    // Draws `text` in one line, cut with an ellipsis where it does not fit.
    void text(double x, double y, double w, double h, const QString& text, const QFont& font,
              Qt::Alignment align = Qt::AlignLeft, const QColor& colour = Qt::black)
    {
        painter_.setFont(font);
        painter_.setPen(colour);
        // A millimetre of air each side, so neighbouring cells never run together.
        const QRectF area = rect(x + 1, y, w - 2, h);
        // The metrics are taken for the device, so the cut is measured at the printer's resolution
        // and not the screen's.
        const QString shown = QFontMetricsF(font, &device_).elidedText(text, Qt::ElideRight, area.width());
        painter_.drawText(area, int(align | Qt::AlignVCenter | Qt::TextSingleLine), shown);
    }

    void rule(double y)
    {
        // A 0.2 mm hairline across the full printable width.
        painter_.setPen(QPen(Look::CardArea, 0.2 * scale_));
        painter_.drawLine(QPointF(0, y * scale_), QPointF(width_ * scale_, y * scale_));
    }

    void fill(double x, double y, double w, double h, const QColor& colour)
    {
        painter_.fillRect(rect(x, y, w, h), colour);
    }

    // The title and the page's number on top, the date at the bottom; returns where rows start.
    double startPage()
    {
        // The count goes up before drawing, so the first page reads "Pagina 1". The title takes
        // the left three quarters of the width, the number the right quarter, and the footer the
        // bottom 6 mm. Rows begin at 14 mm, 4 mm under the 10 mm title band.
        ++page_;
        text(0, 0, width_ * 0.75, 10, title_, Look::Verdana(15, true), Qt::AlignLeft, Look::PageBlue);
        text(width_ * 0.75, 0, width_ * 0.25, 10, QStringLiteral("Pagina %1").arg(page_), Look::Verdana(8),
             Qt::AlignRight);
        text(0, height_ - 6, width_, 6, footer_, Look::Verdana(7), Qt::AlignLeft, Qt::darkGray);
        return 14;
    }

    // Room for `h` more millimetres at `y`, or a new page; false when no page could be added.
    bool room(double& y, double h)
    {
        // The last 8 mm are kept free for the 6 mm footer plus a gap. On a 267 mm page the limit
        // is 259, so a 6 mm row at y = 254 does not fit.
        if (y + h <= height_ - 8)
            return true;
        if (!device_.newPage())
            return false;
        // Callers see that a page was added because y drops back to 14.
        y = startPage();
        return true;
    }

    double width() const { return width_; }

private:
    QPagedPaintDevice& device_;
    QPainter& painter_;
    double scale_;
    QString title_;
    QString footer_;
    double width_ = 0;
    double height_ = 0;
    int page_ = 0;
};

bool DrawStock(ListPainter& list, const QList<CellarRow>& rows)
{
    const QList<Column> columns {
        { QStringLiteral("Vino"), 0.25, Qt::AlignLeft },      { QStringLiteral("Produttore"), 0.19, Qt::AlignLeft },
        { QStringLiteral("Annata"), 0.07, Qt::AlignLeft },    { QStringLiteral("Bott."), 0.06, Qt::AlignRight },
        { QStringLiteral("Posizioni"), 0.22, Qt::AlignLeft }, { QStringLiteral("Da bere"), 0.10, Qt::AlignLeft },
        { QStringLiteral("Valore €"), 0.11, Qt::AlignRight },
    };
    const auto header = [&](double y) {
        list.fill(0, y, list.width(), kRowHeight, Look::PageBlue);
        double x = 0;
        for (const Column& c : columns) {
            list.text(x, y, c.width * list.width(), kRowHeight, c.heading, Look::Verdana(8, true), c.align, Qt::white);
            x += c.width * list.width();
        }
        return y + kRowHeight;
    };
    // The first page gets the heading band right under the title.
    double y = header(list.startPage());
    int bottles = 0;
    qint64 value = 0;
    for (const CellarRow& row : rows) {
        // If room started a new page, y is now lower than before, and the heading band is drawn
        // again at the top of that page.
        const double before = y;
        if (!list.room(y, kRowHeight))
            return false;
        if (y < before)
            y = header(y);
        // The cells follow the order of `columns`. A wine with zero value gets an empty cell
        // rather than "0,00".
        const QStringList cells { row.name,
                                  row.producer,
                                  row.vintage,
                                  QString::number(row.cellar.bottles),
                                  row.cellar.locationText(),
                                  row.cellar.windowText(),
                                  row.cellar.valueCents() ? CellarBook::PriceText(row.cellar.valueCents())
                                                          : QString() };
        double x = 0;
        for (int i = 0; i < columns.size(); ++i) {
            list.text(x, y, columns[i].width * list.width(), kRowHeight, cells[i], Look::Verdana(8), columns[i].align);
            x += columns[i].width * list.width();
        }
        y += kRowHeight;
        list.rule(y);
        bottles += row.cellar.bottles;
        value += row.cellar.valueCents();
    }
    // The total needs a 2 mm gap plus one row, so it never lands on the footer.
    if (!list.room(y, kRowHeight * 2))
        return false;
    y += 2;
    list.text(0, y, list.width(), kRowHeight,
              QStringLiteral("Totale: %1 vini, %2 bottiglie, valore %3 €")
                  .arg(rows.size())
                  .arg(bottles)
                  .arg(CellarBook::PriceText(value)),
              Look::Verdana(9, true), Qt::AlignRight);
    return true;
}

bool DrawWineList(ListPainter& list, const QList<CellarRow>& rows)
{
    // The wine list has no column headings, only colour and region headings over indented lines.
    double y = list.startPage();
    QString colour, region;
    bool first = true;
    // Sorted by colour, then region, then name, so each heading is written once per group.
    for (const CellarRow& row : CellarOverview::ByColourAndRegion(rows)) {
        // Wines without a colour go together under "Altri vini". The comparison ignores case, so
        // "Rosso" and "rosso" share one heading.
        const QString rowColour = row.colour.isEmpty() ? QStringLiteral("Altri vini") : row.colour;
        if (first || QString::compare(rowColour, colour, Qt::CaseInsensitive) != 0) {
            // 22 mm holds the colour heading (9), a region heading (7) and one row (6), so a
            // heading is never left alone at the foot of a page.
            if (!list.room(y, 22))
                return false;
            y += first ? 0 : 3;
            list.text(0, y, list.width(), 9, rowColour.toUpper(), Look::Verdana(12, true), Qt::AlignLeft,
                      Look::PageBlue);
            y += 9;
            colour = rowColour;
            // No real region, not even an empty one, equals a lone NUL character, so the region
            // test below always fires after a colour heading.
            region = QString(QChar(0)); // the region heading comes again under a new colour
        }
        // Wines without a region are headed "Altre regioni".
        if (QString::compare(row.region, region, Qt::CaseInsensitive) != 0) {
            // A region heading moves to the next page unless there is room for it and at least its
            // first wine.
            if (!list.room(y, 14))
                return false;
            list.text(4, y, list.width() - 4, 7, row.region.isEmpty() ? QStringLiteral("Altre regioni") : row.region,
                      Look::Verdana(9, true));
            y += 7;
            region = row.region;
        }
        if (!list.room(y, kRowHeight))
            return false;
        // The line reads "name - producer vintage", leaving out the parts that are empty.
        QString wine = row.name;
        if (!row.producer.isEmpty())
            wine += QStringLiteral(" - ") + row.producer;
        if (!row.vintage.isEmpty())
            wine += QStringLiteral(" ") + row.vintage;
        // The wine is indented 8 mm. Its width stops 30 mm short of the right edge, where the
        // price is right-aligned in a 30 mm box.
        list.text(8, y, list.width() - 38, kRowHeight, wine, Look::Verdana(9));
        list.text(list.width() - 30, y, 30, kRowHeight, row.price, Look::Verdana(9), Qt::AlignRight);
        y += kRowHeight;
        first = false;
    }
    return true;
}

} // namespace

// The layout is set here, so every device gets the same A4 page whatever it had before. If begin
// fails, nothing is drawn.
bool DrawCellarList(QPagedPaintDevice& device, const QList<CellarRow>& rows, CellarListKind kind,
                    const QString& catalogueName, const QDate& date)
{
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15),
                                     QPageLayout::Millimeter));
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    const QString title = (kind == CellarListKind::Stock ? CellarStockTitle : CellarWineListTitle)
        + QStringLiteral(" - ") + catalogueName;
    ListPainter list(device, painter, title,
                     QStringLiteral("Stampato il ") + date.toString(QStringLiteral("dd/MM/yyyy")));
    const bool drawn = kind == CellarListKind::Stock ? DrawStock(list, rows) : DrawWineList(list, rows);
    // end() is evaluated first, so the painter is always ended even when a drawer returned false
    // partway.
    return painter.end() && drawn;
}
