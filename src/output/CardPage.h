#pragma once

#include "storage/WineRecord.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPageLayout>
#include <QRectF>
#include <QString>
#include <array>

class QPainter;

// One object of the printed card page. Rectangles are in millimetres from the top-left
// corner of the area inside the page margins.
struct PageObject {
    enum class Kind { Text, Rectangle, Picture };

    QString name;
    Kind kind = Kind::Text;
    QRectF rect;

    // Text objects: one line, vertically centred, cut at the right edge.
    QString text;
    QString fontFamily;
    qreal pointSize = 0;
    bool bold = false;
    QColor textColor;
    bool centred = false;

    // Rectangles: fill (invalid for none) and outline (width in millimetres).
    QColor fill;
    QColor outline;
    qreal outlineWidth = 0;

    // Picture objects: drawn on white, scaled to fit with its proportions kept, centred.
    QImage picture;
};

// What the card window shows, as the page takes it.
struct CardPageData {
    QString catalogueName;
    std::array<QString, 26> fields; // in stored order, Nome .. Note
    QImage photo;
};

// The page template "Scheda Vino": A4 portrait, 10 mm margins, objects placed directly on
// the page. Objects are listed in drawing order (each text after the rectangle it lies on).
class CardPage
{
public:
    // The template as designed: catalogue and wine names hold their design texts.
    static CardPage Template();

    static QPageLayout Layout();

    const QList<PageObject>& objects() const { return objects_; }
    const PageObject* find(const QString& name) const;

    void setText(const QString& name, const QString& text);
    void setPicture(const QString& name, const QImage& picture);

    // Fills the template's texts (trimmed) and picture from the card on screen.
    void Fill(const CardPageData& data);

    // The value objects of the field cells and the card fields they print.
    struct FieldCell {
        const char* object;
        Field field;
    };
    static const std::array<FieldCell, 21>& FieldCells();

private:
    PageObject* findMutable(const QString& name);

    QList<PageObject> objects_;
};

// Draws `page` with the painter's origin at the top-left of the area inside the margins,
// `dotsPerMm` device pixels to the millimetre. Fonts follow the painter's device.
void PaintCardPage(QPainter& painter, const CardPage& page, qreal dotsPerMm);
