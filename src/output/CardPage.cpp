/*
 * Builds the printed wine card as a flat list of named page objects and draws it. Template lays
 * out the header, the photo area and eleven rows of titled cells from the kRows table. Fill then
 * looks objects up by name and sets their texts and picture. PaintCardPage walks the list in order
 * and turns millimetres into device pixels, so later objects paint over earlier ones and the order
 * of appending is also the stacking order.
 */
#include "output/CardPage.h"

#include "base/Look.h"

#include <QFontMetricsF>
#include <QPainter>

namespace
{

const QColor kRoyalBlue(0x41, 0x69, 0xE1);
// The template's line width: one report unit of 1/96 inch.
constexpr qreal kOneUnitMm = 25.4 / 96.0;

// One titled cell: the title text, then the names of its value object, title bar, title object and
// value box, as addCell places them.
struct CellLayout {
    const char* title;
    const char* value;
    bool tight; // title and value a little higher in their boxes
    const char* bar;
    const char* titleObject;
    const char* box;
};

struct RowLayout {
    qreal top;
    CellLayout left;
    CellLayout right; // title null: the left cell spans the row
};

// Rows are 14 mm apart, and each cell is 11 mm high (a 4.8 mm bar, then a 6 mm box from top+5),
// which leaves 3 mm between rows. The last row, at 265, ends at 276, inside the 277 mm that the A4
// page keeps between its 10 mm margins.
const RowLayout kRows[] = {
    { 125,
      { "PRODUTTORE", "txtProduttore", true, "Shape39", "Memo28", "Shape40" },
      { "DESIGNAZIONE", "txtDesignazione", true, "Shape41", "Memo30", "Shape42" } },
    { 139,
      { "NAZIONE", "txtNazione", false, "Shape37", "Memo26", "Shape38" },
      { "REGIONE", "txtRegione", false, "Shape35", "Memo24", "Shape36" } },
    { 153,
      { "ZONA", "txtZona", false, "Shape33", "Memo22", "Shape34" },
      { "CANTINA", "txtCantina", false, "Shape31", "Memo20", "Shape32" } },
    { 167,
      { "ANNATA", "txtAnnata", false, "Shape29", "Memo18", "Shape30" },
      { "INVECCHIAMENTO", "txtInvecchiamento", false, "Shape27", "Memo16", "Shape28" } },
    { 181,
      { "MATURAZIONE", "txtMaturazione", false, "Shape25", "Memo14", "Shape26" },
      { "COLORE", "txtColore", false, "Shape23", "Memo12", "Shape24" } },
    { 195,
      { "PROFUMO", "txtProfumo", true, "Shape19", "Memo8", "Shape20" },
      { "GUSTO", "txtGusto", true, "Shape21", "Memo10", "Shape22" } },
    { 209,
      { "RETROGUSTO", "txtRetrogusto", false, "Shape17", "Memo9", "Shape18" },
      { "GRADO ALCOLICO", "txtGrado", false, "Shape13", "Memo6", "Shape14" } },
    { 223,
      { "ACIDITA'", "txtAcidita", false, "Shape11", "Memo7", "Shape12" },
      { "CONTENITORE PER CONSERVAZIONE", "txtConservazione", false, "Shape9", "Memo4", "Shape10" } },
    { 237,
      { "FORNITORE", "txtFornitore", false, "Shape5", "Memo3", "Shape6" },
      { "TEL.", "txtTel", false, "Shape3", "Memo2", "Shape4" } },
    { 251,
      { "TEMPERATURA DI SERVIZIO", "txtTemperatura", false, "Shape1", "Memo1", "Shape2" },
      { "PREZZO", "txtPrezzo", false, "Shape43", "Memo11", "Shape44" } },
    { 265, { "NOTE", "txtNote", true, "Shape15", "titRaccomandazioni", "Shape16" }, {} },
};

// Builds a one-line Text object in the shared Arial family. The name is read as Latin-1 because
// every name in this file is plain ASCII.
PageObject text(const char* name, QRectF rect, const QString& value, qreal pointSize, bool bold, QColor colour)
{
    PageObject o;
    o.name = QString::fromLatin1(name);
    o.kind = PageObject::Kind::Text;
    o.rect = rect;
    o.text = value;
    o.fontFamily = Look::ArialFamily();
    o.pointSize = pointSize;
    o.bold = bold;
    o.textColor = colour;
    return o;
}

// Builds a Rectangle with a one-unit outline. An invalid fill or outline colour means that part is
// not drawn.
PageObject rectangle(const char* name, QRectF rect, QColor fill, QColor outline)
{
    PageObject o;
    o.name = QString::fromLatin1(name);
    o.kind = PageObject::Kind::Rectangle;
    o.rect = rect;
    o.fill = fill;
    o.outline = outline;
    o.outlineWidth = kOneUnitMm;
    return o;
}

// Appends four objects in drawing order: bar, title, box, value. The title text lands on its bar
// and the value text lands in its box. tight centres the text exactly: the title rect, 3.6 high at
// y+0.6, is centred on the 4.8 mm bar at y+2.4, and the value rect, 4 high at y+6.0, is centred on
// the box at y+8. Otherwise both sit 0.4 mm lower. The value starts empty.
void addCell(QList<PageObject>& objects, const CellLayout& cell, qreal x, qreal y, qreal width, qreal titleWidth,
             qreal valueWidth)
{
    const qreal d1 = cell.tight ? 0.6 : 1.0;
    const qreal d2 = cell.tight ? 6.0 : 6.4;
    objects.append(rectangle(cell.bar, QRectF(x, y, width, 4.8), kRoyalBlue, kRoyalBlue));
    objects.append(text(cell.titleObject, QRectF(x + 1, y + d1, titleWidth, 3.6), QString::fromLatin1(cell.title), 8,
                        true, Qt::white));
    objects.append(rectangle(cell.box, QRectF(x, y + 5, width, 6), QColor(), Qt::black));
    objects.append(text(cell.value, QRectF(x + 1, y + d2, valueWidth, 4), QString(), 8, false, Qt::black));
}

// The widest prefix of `text` that starts inside `width`: the last character may run
// over the edge and is cut there by the clip.
qsizetype visibleLength(const QFontMetricsF& metrics, const QString& text, qreal width)
{
    // Fast path: the whole text fits, so no search is needed.
    if (metrics.horizontalAdvance(text) <= width)
        return text.size();
    qsizetype low = 0;
    qsizetype high = text.size();
    // Binary search over prefix lengths. It relies on the advance growing with the length. For
    // example, if "ABC" fits but "ABCD" does not, it returns 4, so D is drawn and cut by the clip.
    while (low < high) { // first length whose advance exceeds the width
        const qsizetype mid = (low + high) / 2;
        if (metrics.horizontalAdvance(text.left(mid)) > width)
            high = mid;
        else
            low = mid + 1;
    }
    return low;
}

} // namespace

// Objects are appended header first, then the photo, then the cells row by row. Only txtNome and
// txtVino start with text.
CardPage CardPage::Template()
{
    CardPage page;
    QList<PageObject>& o = page.objects_;
    o.append(text("txtNome", QRectF(1, 0.5, 188, 4), QStringLiteral("NOME ARCHIVIO"), 7, false, Qt::black));
    o.append(rectangle("shpTitolo", QRectF(1, 5, 188, 8), kRoyalBlue, kRoyalBlue));
    PageObject wine = text("txtVino", QRectF(2, 6.2, 186, 6), QStringLiteral("NOME VINO"), 12, false, Qt::white);
    wine.centred = true;
    o.append(wine);
    PageObject picture;
    picture.name = QStringLiteral("imgLogo");
    picture.kind = PageObject::Kind::Picture;
    // 188 by 106 mm under the title band, with y running from 16 to 122, just above the first row
    // at 125.
    picture.rect = QRectF(1, 16, 188, 106);
    picture.fill = Qt::white;
    o.append(picture);

    for (const RowLayout& row : kRows) {
        if (!row.right.title) {
            // The NOTE row has no right cell, so one cell spans the full 188 mm.
            addCell(o, row.left, 1, row.top, 188, 185.8, 185.9);
            continue;
        }
        // Two 93 mm cells at x 1 and 96 leave a 2 mm gap and end at 189, the same right edge as
        // the header.
        addCell(o, row.left, 1, row.top, 93, 91, 91);
        addCell(o, row.right, 96, row.top, 93, 91, 91);
    }
    return page;
}

QPageLayout CardPage::Layout()
{
    // The A4 page is 210 by 297 mm, so the 10 mm margins leave a 190 by 277 mm area, which is the
    // area every object rectangle is measured in.
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                       QPageLayout::Millimeter);
}

const std::array<CardPage::FieldCell, 21>& CardPage::FieldCells()
{
    // Nome is not in this table: Fill puts it into txtVino separately. With Nome, Fill reads 22 of
    // the 26 stored fields, and the rest are not printed.
    static const std::array<FieldCell, 21> cells = { {
        { "txtProduttore", Field::Produttore },
        { "txtDesignazione", Field::Designazione },
        { "txtNazione", Field::Nazione },
        { "txtRegione", Field::Regione },
        { "txtZona", Field::Zona },
        { "txtCantina", Field::Cantina },
        { "txtAnnata", Field::Annata },
        { "txtInvecchiamento", Field::Invecchiamento },
        { "txtMaturazione", Field::Maturazione },
        { "txtColore", Field::Colore },
        { "txtProfumo", Field::Profumo },
        { "txtGusto", Field::Gusto },
        { "txtRetrogusto", Field::Retrogusto },
        { "txtGrado", Field::Grado },
        { "txtAcidita", Field::Acidita },
        { "txtTemperatura", Field::Temperatura },
        { "txtFornitore", Field::Fornitore },
        { "txtTel", Field::Tel },
        { "txtPrezzo", Field::Prezzo },
        { "txtConservazione", Field::Conservazione },
        { "txtNote", Field::Note },
    } };
    return cells;
}

// Linear scan that returns the first object with that name, or nullptr. The pointer points into
// objects_.
const PageObject* CardPage::find(const QString& name) const
{
    for (const PageObject& o : objects_) {
        if (o.name == name)
            return &o;
    }
    return nullptr;
}

PageObject* CardPage::findMutable(const QString& name)
{
    for (PageObject& o : objects_) {
        if (o.name == name)
            return &o;
    }
    return nullptr;
}

void CardPage::setText(const QString& name, const QString& text)
{
    // An unknown name is ignored silently, as it is in setPicture.
    if (PageObject* o = findMutable(name))
        o->text = text;
}

void CardPage::setPicture(const QString& name, const QImage& picture)
{
    if (PageObject* o = findMutable(name))
        o->picture = picture;
}

// Every text is trimmed before it is stored. A null photo leaves the picture empty, and
// PaintCardPage then leaves that area plain.
void CardPage::Fill(const CardPageData& data)
{
    setPicture(QStringLiteral("imgLogo"), data.photo);
    // The template's txtNome is the catalogue; the wine's name goes into txtVino.
    setText(QStringLiteral("txtNome"), TrimBlanks(data.catalogueName));
    setText(QStringLiteral("txtVino"), TrimBlanks(data.fields[static_cast<size_t>(Field::Nome)]));
    for (const FieldCell& cell : FieldCells())
        setText(QString::fromLatin1(cell.object), TrimBlanks(data.fields[static_cast<size_t>(cell.field)]));
}

void PaintCardPage(QPainter& painter, const CardPage& page, qreal dotsPerMm)
{
    // Converts millimetres to device pixels. At 1200 dpi dotsPerMm is about 47.24, so the title
    // band (1, 5, 188, 8) becomes about (47, 236, 8881, 378).
    const auto device = [dotsPerMm](const QRectF& mm) {
        return QRectF(mm.x() * dotsPerMm, mm.y() * dotsPerMm, mm.width() * dotsPerMm, mm.height() * dotsPerMm);
    };
    // The outer save and restore give the caller its painter back, with its render hints, pen,
    // brush and font unchanged.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const PageObject& o : page.objects()) {
        const QRectF rect = device(o.rect);
        switch (o.kind) {
        case PageObject::Kind::Rectangle: {
            // The pen width goes from millimetres to pixels as well: 0.2646 mm is about 12.5
            // pixels at 1200 dpi. The miter join keeps the box corners square.
            QPen pen(o.outline, o.outlineWidth * dotsPerMm);
            pen.setJoinStyle(Qt::MiterJoin);
            // The value boxes have an invalid fill, so they get no brush and show only their
            // outline.
            painter.setPen(o.outline.isValid() ? pen : QPen(Qt::NoPen));
            painter.setBrush(o.fill.isValid() ? QBrush(o.fill) : QBrush(Qt::NoBrush));
            painter.drawRect(rect);
            break;
        }
        case PageObject::Kind::Picture: {
            // The area is filled even with no picture, so an empty photo prints as a plain white
            // block.
            painter.fillRect(rect, o.fill.isValid() ? o.fill : QColor(Qt::white));
            if (o.picture.isNull())
                break;
            // Fit inside the rect with the proportions kept. A 4:3 photo in the 188 by 106 mm area
            // becomes 141.3 by 106 mm, with 23.3 mm left on each side.
            QSizeF size = QSizeF(o.picture.size()).scaled(rect.size(), Qt::KeepAspectRatio);
            const QRectF target(rect.center() - QPointF(size.width() / 2, size.height() / 2), size);
            painter.drawImage(target, o.picture);
            break;
        }
        case PageObject::Kind::Text: {
            // Empty texts, such as value cells of blank fields, draw nothing.
            if (o.text.isEmpty())
                break;
            QFont font(o.fontFamily);
            font.setPointSizeF(o.pointSize);
            font.setBold(o.bold);
            painter.setFont(font);
            painter.setPen(o.textColor);
            // Metrics are taken on the painter's device, so the measured widths match the
            // printer's resolution rather than the screen's.
            const QFontMetricsF metrics(font, painter.device());
            const QString shown = o.text.left(visibleLength(metrics, o.text, rect.width()));
            // The inner save and restore keep the clip to this one object.
            painter.save();
            painter.setClipRect(rect);
            // Drawn as plain text: no mnemonics, no tabs expanded, nothing interpreted.
            // A centred text that does not fit starts at the left edge and is cut at the right one.
            const bool centred = o.centred && shown.size() == o.text.size();
            const int flags = Qt::TextSingleLine | Qt::AlignVCenter | (centred ? Qt::AlignHCenter : Qt::AlignLeft);
            painter.drawText(rect, flags, shown);
            painter.restore();
            break;
        }
        }
    }
    painter.restore();
}
