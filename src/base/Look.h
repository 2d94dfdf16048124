#pragma once

#include <QColor>
#include <QFont>
#include <QString>

// The program's look: the colours more than one window or page shares and the fonts they ask
// for by name (fontconfig stands in for a family the system lacks). It sits on the ground
// floor because printed pages, drawn without widgets, wear the same look as the windows.
namespace Look
{

// The top of the pages' gradient; the printed lists' headings and title.
inline constexpr QColor PageBlue(0x42, 0x7A, 0xA8);
// The top of the password windows, the zoom and the slide show; the card window's separator.
inline constexpr QColor SteelBlue(0x46, 0x82, 0xB4);
// The frame of a white page laid on a blue one.
inline constexpr QColor FrameBlue(0xB0, 0xC4, 0xDE);
// The card window's card area; the rules between the rows of a printed list.
inline constexpr QColor CardArea(0xC8, 0xD6, 0xE3);
// Titles and warnings that must catch the eye.
inline constexpr QColor Crimson(0xDC, 0x14, 0x3C);

inline QString VerdanaFamily()
{
    return QStringLiteral("Verdana");
}
inline QString TahomaFamily()
{
    return QStringLiteral("Tahoma");
}
inline QString ArialFamily()
{
    return QStringLiteral("Arial");
}
inline QString CourierFamily()
{
    return QStringLiteral("Courier New");
}

// The windows' and pages' Verdana, in points (fractions for printed pages) or in pixels.
inline QFont Verdana(qreal points, bool bold = false)
{
    QFont font(VerdanaFamily());
    font.setStyleHint(QFont::SansSerif);
    font.setBold(bold);
    font.setPointSizeF(points);
    return font;
}
inline QFont VerdanaPixels(int pixels, bool bold = false)
{
    QFont font = Verdana(12, bold);
    font.setPixelSize(pixels);
    return font;
}

// The status bars' and links' Tahoma.
inline QFont Tahoma(qreal points)
{
    QFont font(TahomaFamily());
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    return font;
}
inline QFont TahomaPixels(int pixels)
{
    QFont font = Tahoma(12);
    font.setPixelSize(pixels);
    return font;
}

inline QFont Arial(qreal points, bool bold = false)
{
    QFont font(ArialFamily());
    font.setStyleHint(QFont::SansSerif);
    font.setBold(bold);
    font.setPointSizeF(points);
    return font;
}

// Fixed pitch, so the columns of a hit line stand one under the other.
inline QFont Courier(qreal points)
{
    QFont font(CourierFamily());
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPointSizeF(points);
    return font;
}
inline QFont CourierPixels(int pixels)
{
    QFont font = Courier(9);
    font.setPixelSize(pixels);
    return font;
}

} // namespace Look
