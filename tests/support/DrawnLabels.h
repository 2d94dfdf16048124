#pragma once

#include "storage/WineRecord.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QMap>
#include <QSize>
#include <QString>
#include <QStringList>

// Wine labels drawn from known values, photographed on a bottle: the label reader's test set.
// Every label is made from a seed, so a set is the same on every machine that has the
// same fonts (see tools/install-deps.sh).

struct DrawnLabel {
    // The printed lines from top to bottom, each with its size as a share of the label's
    // height, its font and whether it is bold.
    struct Line {
        QString text;
        double size = 0.03;
        QString family;
        bool bold = false;
        bool italic = false;
    };
    QList<Line> lines;

    // What a reader should find: the card's texts for Nome, Produttore, Designazione,
    // Nazione, Regione, Annata and Grado (Regione only where the denomination implies one).
    QMap<Field, QString> expected;

    // The look of the photo.
    QColor paper;
    QColor ink;
    QColor accent; // the name and the designation
    double rotation = 0; // degrees, clockwise
    int noise = 0; // standard deviation of the grain, in grey levels
    int jpegQuality = 85;
    quint32 seed = 0; // background, placement and grain
    bool frame = false;
};

// `count` labels, the same for the same seed.
QList<DrawnLabel> MakeDrawnLabels(int count, quint32 seed = 2024);

// The label as a photo of `canvas` pixels: a bottle before a textured background, the
// label on it, turned, with grain and passed through JPEG compression.
QImage DrawLabelPhoto(const DrawnLabel& label, QSize canvas);

// The same photo as the bytes of a JPEG file.
QByteArray DrawLabelJpeg(const DrawnLabel& label, QSize canvas);

// A JPEG file of `upright` as a phone stores a photo taken turned: the pixels lie turned back by
// `quarterTurns` quarters (clockwise, 1 to 3) and the file's orientation tag says to turn them
// clockwise by as much to show them. `quarterTurns` 0 gives a plain file.
QByteArray TaggedJpeg(const QImage& upright, int quarterTurns, int quality = 90);

// A short description for test and benchmark reports.
QString Describe(const DrawnLabel& label);

// A label photographed with a phone, as users do: the bottle's curve, a slant of up to 10°,
// blur, uneven light and a glare spot, the label at 30-50 % of the photo's height before
// a cluttered shelf, JPEG quality 70; some photos are stored turned.
struct PhoneLabel {
    DrawnLabel label;
    QString language; // "italiano", "francese", "spagnolo", "tedesco", "portoghese", "inglese"
    QSize canvas; // the upright photo
    int quarterTurns = 0; // how far the stored pixels lie turned back (clockwise quarters, 0 to 3)
    bool tagged = false; // the file's orientation tag turns them upright; otherwise nothing does
};

// `count` phone shots, two in five of labels from outside Italy (France, Spain, Germany,
// Austria, Portugal, the United States, Australia, New Zealand, Chile, Argentina, South
// Africa); half at 12 MP, half at 2 MP; one in four stored turned. The same for the same seed.
QList<PhoneLabel> MakePhoneLabels(int count, quint32 seed = 2026);

// The upright photo.
QImage DrawPhonePhoto(const PhoneLabel& shot);

// The file as the phone stores it, from the upright photo.
QByteArray PhoneJpeg(const PhoneLabel& shot, const QImage& upright);
