/*
 * Prepares a label photo for the text engine. The photo is turned grey, turned by quarter turns
 * and measured on a copy reduced to at most 1600 px a side. Measuring runs BoxReduce, then a
 * local-mean Binarise, then FindBlobs (8-connected flood fill), then Glyphs (shape filter and
 * neighbour pairing), yielding the median glyph height, light-on-dark print and the skew from
 * FindSkew. PrepareForRecognition then scales so glyphs reach kPreparedGlyphHeight, turns the
 * lines level and inverts light print. TextRunsVertically uses the same chain to compare glyph
 * counts across and after a quarter turn.
 */
#include "label/LabelImage.h"

#include <QTransform>
#include <QtMath>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace
{

// The side the measuring copy is reduced to: small type still has glyphs of several pixels.
constexpr int kMeasureSide = 1600;

// Each output pixel is the rounded mean of a factor × factor block; leftover rows and columns at
// the right and bottom are dropped. The input is read as one byte per pixel, so it must be
// Grayscale8. With factor 2, the block 10, 20, 30, 40 gives (100 + 2) / 4 = 25.
QImage BoxReduce(const QImage& grey, int factor)
{
    if (factor <= 1)
        return grey;
    const int w = grey.width() / factor;
    const int h = grey.height() / factor;
    QImage out(w, h, QImage::Format_Grayscale8);
    // Running column sums for one output row, reset for each row.
    std::vector<std::uint32_t> sums(static_cast<size_t>(w));
    const std::uint32_t area = static_cast<std::uint32_t>(factor * factor);
    for (int y = 0; y < h; ++y) {
        std::fill(sums.begin(), sums.end(), 0);
        for (int dy = 0; dy < factor; ++dy) {
            const uchar* row = grey.constScanLine(y * factor + dy);
            for (int x = 0; x < w; ++x) {
                const uchar* p = row + x * factor;
                std::uint32_t s = 0;
                for (int dx = 0; dx < factor; ++dx)
                    s += p[dx];
                sums[static_cast<size_t>(x)] += s;
            }
        }
        uchar* target = out.scanLine(y);
        for (int x = 0; x < w; ++x)
            target[x] = static_cast<uchar>((sums[static_cast<size_t>(x)] + area / 2) / area);
    }
    return out;
}

// Ink against its neighbourhood: a pixel clearly darker (or, for light print on a dark
// label, lighter) than the mean around it.
std::vector<std::uint8_t> Binarise(const QImage& grey, int radius, bool lightInk)
{
    const int w = grey.width();
    const int h = grey.height();
    // Integral image with an extra zero row and column: at(x, y) is the sum of all pixels above
    // and left of (x, y). For a copy of at most 1600 × 1600, the largest sum is 255 × 2.56M, about
    // 653M, which fits 32 bits.
    std::vector<std::uint32_t> integral(static_cast<size_t>(w + 1) * static_cast<size_t>(h + 1), 0);
    auto at = [&](int x, int y) -> std::uint32_t& { return integral[static_cast<size_t>(y) * (w + 1) + x]; };
    for (int y = 0; y < h; ++y) {
        const uchar* row = grey.constScanLine(y);
        std::uint32_t rowSum = 0;
        for (int x = 0; x < w; ++x) {
            rowSum += row[x];
            at(x + 1, y + 1) = at(x + 1, y) + rowSum;
        }
    }
    std::vector<std::uint8_t> ink(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    for (int y = 0; y < h; ++y) {
        // The window is clipped at the edges; with radius 15 it is 31 × 31 inside the image.
        const int y0 = std::max(0, y - radius), y1 = std::min(h, y + radius + 1);
        const uchar* row = grey.constScanLine(y);
        for (int x = 0; x < w; ++x) {
            const int x0 = std::max(0, x - radius), x1 = std::min(w, x + radius + 1);
            const std::uint32_t sum = at(x1, y1) - at(x0, y1) - at(x1, y0) + at(x0, y0);
            const int count = (x1 - x0) * (y1 - y0);
            const int mean = static_cast<int>(sum / static_cast<std::uint32_t>(count));
            const int value = row[x];
            const bool marked
                = lightInk ? value - mean > std::max(12, (255 - mean) / 8) : mean - value > std::max(12, mean / 8);
            ink[static_cast<size_t>(y) * w + x] = marked ? 1 : 0;
        }
    }
    return ink;
}

// Bounding box and pixel count of one connected group of ink.
struct Blob {
    int left, top, right, bottom; // inclusive
    int pixels;
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
};

// The ink map is overwritten: visited pixels become 2, so each pixel joins exactly one blob. An
// explicit stack avoids deep recursion on large blobs.
std::vector<Blob> FindBlobs(std::vector<std::uint8_t>& ink, int w, int h)
{
    std::vector<Blob> blobs;
    std::vector<int> stack;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (ink[static_cast<size_t>(y) * w + x] != 1)
                continue;
            Blob blob { x, y, x, y, 0 };
            stack.push_back(y * w + x);
            ink[static_cast<size_t>(y) * w + x] = 2;
            while (!stack.empty()) {
                const int index = stack.back();
                stack.pop_back();
                // Stack entries are y * w + x.
                const int px = index % w, py = index / w;
                ++blob.pixels;
                blob.left = std::min(blob.left, px);
                blob.right = std::max(blob.right, px);
                blob.top = std::min(blob.top, py);
                blob.bottom = std::max(blob.bottom, py);
                for (int ny = std::max(0, py - 1); ny <= std::min(h - 1, py + 1); ++ny)
                    for (int nx = std::max(0, px - 1); nx <= std::min(w - 1, px + 1); ++nx) {
                        std::uint8_t& v = ink[static_cast<size_t>(ny) * w + nx];
                        if (v == 1) {
                            v = 2;
                            stack.push_back(ny * w + nx);
                        }
                    }
            }
            blobs.push_back(blob);
        }
    }
    return blobs;
}

// Glyphs: blobs of a glyph's proportions with a neighbour of about their height beside them,
// which leaves out specks, rules, pictures and grain.
std::vector<Blob> Glyphs(const std::vector<Blob>& blobs, int imageHeight)
{
    std::vector<Blob> shaped;
    for (const Blob& b : blobs) {
        const int bw = b.width(), bh = b.height();
        // The size limits are glyph proportions: at height 10, the width may run from 2 to 33.
        // Anything taller than a quarter of the image is excluded.
        if (bh < 4 || bh > imageHeight / 4 || bw > 3 * bh + 3 || bw * 8 < bh)
            continue;
        const double fill = double(b.pixels) / (double(bw) * bh);
        // Nearly empty boxes (thin outlines) and nearly full ones (solid blocks) are dropped.
        if (fill < 0.08 || fill > 0.95)
            continue;
        shaped.push_back(b);
    }
    // Sorted by left edge, so the inner loop can stop once a blob starts more than a glyph height
    // past a's right edge.
    std::sort(shaped.begin(), shaped.end(), [](const Blob& a, const Blob& b) { return a.left < b.left; });
    std::vector<bool> paired(shaped.size(), false);
    for (size_t i = 0; i < shaped.size(); ++i) {
        const Blob& a = shaped[i];
        for (size_t j = i + 1; j < shaped.size(); ++j) {
            const Blob& b = shaped[j];
            const int reach = std::max(a.height(), b.height());
            if (b.left > a.right + reach)
                break;
            const double ratio = double(a.height()) / b.height();
            // Heights must be within a ratio of 0.6 of each other, and the blobs must overlap
            // vertically by at least half the smaller height.
            if (ratio < 0.6 || ratio > 1.0 / 0.6)
                continue;
            const int overlap = std::min(a.bottom, b.bottom) - std::max(a.top, b.top) + 1;
            if (overlap * 2 < std::min(a.height(), b.height()))
                continue;
            paired[i] = paired[j] = true;
        }
    }
    std::vector<Blob> glyphs;
    for (size_t i = 0; i < shaped.size(); ++i)
        if (paired[i])
            glyphs.push_back(shaped[i]);
    return glyphs;
}

// The slope at which the glyphs' bottoms line up best, searched over a few degrees.
double FindSkew(const std::vector<Blob>& glyphs, int width)
{
    // Fewer than 8 glyphs give no reliable slope, so no skew is reported.
    if (glyphs.size() < 8)
        return 0;
    const double centreX = width / 2.0;
    auto sharpness = [&](double degrees) {
        const double slope = std::tan(qDegreesToRadians(degrees));
        std::vector<double> rows;
        rows.reserve(glyphs.size());
        for (const Blob& g : glyphs)
            rows.push_back(g.bottom + 0.5 - ((g.left + g.right) / 2.0 - centreX) * slope);
        const auto [low, high] = std::minmax_element(rows.begin(), rows.end());
        // Two spare bins make room for index + 1 at the highest row.
        std::vector<double> bins(static_cast<size_t>(*high - *low) + 3, 0.0);
        for (double r : rows) {
            // Split between the two nearest rows, so the score changes smoothly with the angle.
            const double position = r - *low;
            const size_t index = static_cast<size_t>(position);
            const double part = position - index;
            // A row at 3.25 adds 0.75 to bin 3 and 0.25 to bin 4.
            bins[index] += 1 - part;
            bins[index + 1] += part;
        }
        double score = 0;
        for (double b : bins)
            score += b * b;
        return score;
    };
    double best = 0, bestScore = -1;
    // 51 angles from −5° to 5° in 0.2° steps; the small excess keeps 5° despite floating-point
    // drift. Strict > keeps the first of equal scores.
    for (double degrees = -5; degrees <= 5.0001; degrees += 0.2) {
        const double score = sharpness(degrees);
        if (score > bestScore) {
            bestScore = score;
            best = degrees;
        }
    }
    const double coarse = best;
    // Refinement within ±0.2° of the coarse best, in 0.05° steps; bestScore carries over, so the
    // coarse best stays unless beaten.
    for (double degrees = coarse - 0.2; degrees <= coarse + 0.2001; degrees += 0.05) {
        const double score = sharpness(degrees);
        if (score > bestScore) {
            bestScore = score;
            best = degrees;
        }
    }
    return best;
}

} // namespace

// Grayscale8 input is returned as it is.
QImage ToGrey(const QImage& photo)
{
    if (photo.format() == QImage::Format_Grayscale8)
        return photo;
    // Qt's own conversion manages colour spaces and is several times slower than this.
    const QImage rgb = photo.format() == QImage::Format_RGB32 || photo.format() == QImage::Format_ARGB32
        ? photo
        : photo.convertToFormat(QImage::Format_RGB32);
    QImage grey(rgb.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        uchar* out = grey.scanLine(y);
        for (int x = 0; x < rgb.width(); ++x)
            out[x] = static_cast<uchar>((qRed(in[x]) * 77 + qGreen(in[x]) * 150 + qBlue(in[x]) * 29 + 128) >> 8);
    }
    return grey;
}

// A null image gives a default measure.
TextMeasure MeasureText(const QImage& grey, InkChoice ink)
{
    TextMeasure measure;
    if (grey.isNull())
        return measure;
    const int longSide = std::max(grey.width(), grey.height());
    const int factor = std::max(1, (longSide + kMeasureSide - 1) / kMeasureSide);
    const QImage small = BoxReduce(grey, factor);
    auto glyphsOf = [&](bool lightInk) {
        std::vector<std::uint8_t> ink = Binarise(small, 15, lightInk);
        return Glyphs(FindBlobs(ink, small.width(), small.height()), small.height());
    };
    std::vector<Blob> glyphs = glyphsOf(false);
    // Dark print also yields light "glyphs": the holes of its letters. Light print must
    // clearly outnumber it to count as the label's text.
    if (ink == InkChoice::Measured) {
        std::vector<Blob> light = glyphsOf(true);
        // Light print is taken only when it gives more than 1.3 times as many glyphs: against 100
        // dark glyphs it needs 131.
        if (light.size() * 10 > glyphs.size() * 13) {
            glyphs = std::move(light);
            measure.lightOnDark = true;
        }
    }
    measure.glyphs = static_cast<int>(glyphs.size());
    if (glyphs.empty())
        return measure;
    std::vector<int> heights;
    heights.reserve(glyphs.size());
    for (const Blob& g : glyphs)
        heights.push_back(g.height());
    // Median height (the upper one for an even count), scaled back to full-image pixels by the
    // reduction factor.
    std::nth_element(heights.begin(), heights.begin() + heights.size() / 2, heights.end());
    measure.glyphHeight = heights[heights.size() / 2] * double(factor);
    measure.skewDegrees = FindSkew(glyphs, small.width());
    return measure;
}

// The output is the bounding box of the scaled and rotated source, with the centres aligned.
QImage ScaleAndRotate(const QImage& grey, double scale, double degrees)
{
    QImage source = grey;
    // Bilinear sampling only looks at four pixels: shrink by whole factors with a box first.
    const int factor = scale < 0.75 ? static_cast<int>(std::floor(1.0 / scale)) : 1;
    if (factor > 1) {
        source = BoxReduce(grey, factor);
        scale *= factor;
    }
    const bool level = std::abs(degrees) < 0.05;
    // A deep copy is returned when neither scaling nor turning is needed.
    if (level && std::abs(scale - 1) < 1e-3)
        return source.copy();

    const double radians = qDegreesToRadians(degrees);
    const double c = std::cos(radians), s = std::sin(radians);
    const int sw = source.width(), sh = source.height();
    const double w = sw * scale, h = sh * scale;
    const int outW = std::max(1, static_cast<int>(std::ceil(std::abs(w * c) + std::abs(h * s))));
    const int outH = std::max(1, static_cast<int>(std::ceil(std::abs(w * s) + std::abs(h * c))));
    QImage out(outW, outH, QImage::Format_Grayscale8);

    // Each target pixel centre, turned back and unscaled, lands at (sx, sy) in the source;
    // positions in 1/65536 of a pixel, weights in 1/256.
    const double inv = 1.0 / scale;
    const double ocx = outW / 2.0, ocy = outH / 2.0, scx = sw / 2.0, scy = sh / 2.0;
    const double stepX = c * inv, stepY = -s * inv;
    const std::int64_t maxX = std::int64_t(sw - 1) << 16, maxY = std::int64_t(sh - 1) << 16;
    for (int y = 0; y < outH; ++y) {
        uchar* target = out.scanLine(y);
        const double dy = y + 0.5 - ocy;
        // Source position of the row's first pixel centre. Each step right then adds (c, −s) /
        // scale.
        const double sx = ((-ocx + 0.5) * c + dy * s) * inv + scx - 0.5;
        const double sy = (-(-ocx + 0.5) * s + dy * c) * inv + scy - 0.5;
        std::int64_t fxPos = std::llround(sx * 65536), fyPos = std::llround(sy * 65536);
        const std::int64_t dxStep = std::llround(stepX * 65536), dyStep = std::llround(stepY * 65536);
        for (int x = 0; x < outW; ++x, fxPos += dxStep, fyPos += dyStep) {
            // Positions outside the source are clamped, so the corners repeat the border pixels.
            const std::int64_t px = std::clamp<std::int64_t>(fxPos, 0, maxX);
            const std::int64_t py = std::clamp<std::int64_t>(fyPos, 0, maxY);
            const int x0 = static_cast<int>(px >> 16), y0 = static_cast<int>(py >> 16);
            // The top 8 bits of each 16-bit fraction serve as interpolation weights.
            const int wx = static_cast<int>((px >> 8) & 0xFF), wy = static_cast<int>((py >> 8) & 0xFF);
            const int x1 = x0 + (x0 < sw - 1 ? 1 : 0);
            const uchar* r0 = source.constScanLine(y0);
            const uchar* r1 = source.constScanLine(y0 + (y0 < sh - 1 ? 1 : 0));
            const int top = r0[x0] * (256 - wx) + r0[x1] * wx;
            const int bottom = r1[x0] * (256 - wx) + r1[x1] * wx;
            // The four weights total 65536; adding 32768 rounds the result.
            target[x] = static_cast<uchar>((top * (256 - wy) + bottom * wy + 32768) >> 16);
        }
    }
    return out;
}

QImage TurnQuarters(const QImage& image, int quarterTurns)
{
    // Any count is reduced to 0–3, so −1 becomes 3.
    const int turns = ((quarterTurns % 4) + 4) % 4;
    if (turns == 0)
        return image;
    return image.transformed(QTransform().rotate(90.0 * turns));
}

// Both ink polarities are tried and the larger glyph count is kept, in both the given orientation
// and after a quarter turn.
bool TextRunsVertically(const QImage& grey)
{
    if (grey.isNull())
        return false;
    const int longSide = std::max(grey.width(), grey.height());
    const int factor = std::max(1, (longSide + kMeasureSide - 1) / kMeasureSide);
    const QImage small = BoxReduce(grey, factor);
    auto glyphCount = [](const QImage& image) {
        size_t most = 0;
        for (bool lightInk : { false, true }) {
            std::vector<std::uint8_t> ink = Binarise(image, 15, lightInk);
            most = std::max(most, Glyphs(FindBlobs(ink, image.width(), image.height()), image.height()).size());
        }
        return most;
    };
    const size_t across = glyphCount(small);
    const size_t down = glyphCount(TurnQuarters(small, 1));
    // Letters of one line pair up much more often than letters of neighbouring lines.
    return down > across + across / 4 + 4;
}

// A null photo gives a default result. Quarter turns are applied before measuring, so the measure
// describes the turned image.
PreparedImage PrepareForRecognition(const QImage& photo, int quarterTurns, InkChoice ink)
{
    PreparedImage prepared;
    if (photo.isNull())
        return prepared;
    const QImage grey = TurnQuarters(ToGrey(photo), quarterTurns);
    prepared.measure = MeasureText(grey, ink);
    const int longSide = std::max(grey.width(), grey.height());
    // Scaling is limited to 0.2–3. Without glyphs the image is only shrunk, until its long side is
    // at most 2000.
    if (prepared.measure.glyphHeight > 0)
        prepared.scale = std::clamp(kPreparedGlyphHeight / prepared.measure.glyphHeight, 0.2, 3.0);
    else
        prepared.scale = std::min(1.0, 2000.0 / longSide);
    // Turning the lines level: the engine copes with a little slope, less well with a few degrees.
    const double turn = std::abs(prepared.measure.skewDegrees) >= 0.2 ? -prepared.measure.skewDegrees : 0.0;
    prepared.image = ScaleAndRotate(grey, prepared.scale, turn);
    // The engine reads dark print on a light ground best.
    if (prepared.measure.lightOnDark)
        prepared.image.invertPixels();
    // The resolution is stored in the image's metadata only; the pixels are not changed.
    constexpr int dotsPerMetre = 11811; // 300 dots per inch
    prepared.image.setDotsPerMeterX(dotsPerMetre);
    prepared.image.setDotsPerMeterY(dotsPerMetre);
    return prepared;
}
