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

// Measures the text of a grey (Format_Grayscale8) image.
TextMeasure MeasureText(const QImage& grey);

struct PreparedImage {
    QImage image; // Format_Grayscale8, 300 dots per inch
    double scale = 1; // prepared pixels per photo pixel
    TextMeasure measure;
};

PreparedImage PrepareForRecognition(const QImage& photo);

// `grey` scaled by `scale` and turned by `degrees` (clockwise positive) about its centre,
// on a canvas that holds all of it; the corners are filled from the nearest edge.
QImage ScaleAndRotate(const QImage& grey, double scale, double degrees);
