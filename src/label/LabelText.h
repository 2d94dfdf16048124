#pragma once

#include <QList>
#include <QRect>
#include <QString>

// Text read from a label photo, one entry per printed line, in reading order.
struct RecognisedLine {
    QString text;
    // Where the line stands in the image that was read; its height tells large type from small.
    QRect box;
    // The engine's confidence in the line's words, 0..1; negative when unknown.
    double confidence = -1;

    int height() const { return box.height(); }
};

struct RecognisedText {
    QList<RecognisedLine> lines;

    // The lines joined with line breaks, as the user reads them.
    QString plainText() const
    {
        QString all;
        for (const RecognisedLine& line : lines) {
            if (!all.isEmpty())
                all += QLatin1Char('\n');
            all += line.text;
        }
        return all;
    }
};
