#pragma once

#include <QImage>

// Turns a photo into the image the text recogniser reads best: grey, dark print on a light
// ground, scaled so that the usual glyph is kPreparedGlyphHeight pixels tall, and turned so
// that text lines are level.
// Everything is measured on the photo itself; nothing is assumed about its size.

inline constexpr double kPreparedGlyphHeight = 30.0;

struct TextMeasure {
    double glyphHeight = 0; // median height of the glyphs found, in photo pixels; 0 when none
    double skewDegrees = 0; // slope of the text lines, clockwise positive
    int glyphs = 0; // how many glyphs the measure rests on
    bool lightOnDark = false; // light print on a dark label
};

// The photo in grey levels (Format_Grayscale8).
QImage ToGrey(const QImage& photo);

// Which print the measure looks for: whichever the image holds more of, or dark print only,
// for a second try when light print was taken for the text and nothing was read.
enum class InkChoice { Measured, Dark };

// Measures the text of a grey (Format_Grayscale8) image.
TextMeasure MeasureText(const QImage& grey, InkChoice ink = InkChoice::Measured);

struct PreparedImage {
    QImage image; // Format_Grayscale8, 300 dots per inch
    double scale = 1; // prepared pixels per photo pixel
    TextMeasure measure;
};

// `quarterTurns` turns the photo clockwise by that many quarters first, for a photo whose
// text does not stand upright.
PreparedImage PrepareForRecognition(const QImage& photo, int quarterTurns = 0, InkChoice ink = InkChoice::Measured);

// The photo turned clockwise by `quarterTurns` quarters.
QImage TurnQuarters(const QImage& image, int quarterTurns);

// Whether the text of a grey image runs up or down the picture rather than across it, as in
// a photo taken sideways: glyphs side by side are counted both ways.
bool TextRunsVertically(const QImage& grey);

// `grey` scaled by `scale` and turned by `degrees` (clockwise positive) about its centre,
// on a canvas that holds all of it; the corners are filled from the nearest edge.
QImage ScaleAndRotate(const QImage& grey, double scale, double degrees);
