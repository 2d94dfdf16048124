#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

class QWidget;

// A numbered marker on a grab, over the control the manual's text names.
struct Callout {
    // Where the marker sits: over an edge or corner of the control, or just outside it.
    enum class Place { TopLeft, Top, TopRight, Left, Right, Centre, OutsideLeft, OutsideRight, Above };
    int number = 0;
    QString control; // object name of the control, found inside the grabbed widget
    Place place = Place::TopLeft;
};

// The pictures of the manual's windows, by the file name the manual's text uses, and
// whatever went wrong while they were made.
class FigureBook
{
public:
    // Grabs `widget` as it is on screen and marks the controls of `callouts` on it.
    // `crop`, in the widget's coordinates, keeps only that part.
    void grab(const QString& file, QWidget* widget, const QList<Callout>& callouts = {}, const QRect& crop = {});
    // A picture made otherwise (e.g. two grabs side by side).
    void add(const QString& file, const QImage& image);

    const QHash<QString, QImage>& images() const { return images_; }
    QStringList problems;

private:
    QHash<QString, QImage> images_;
};

// Why `image` cannot be the picture of a window (empty, or nearly one colour); an empty
// text when it can.
QString BlankReason(const QImage& image);

// Draws marker `number` centred at `centre`, kept inside the image.
void DrawMarker(QImage& image, QPoint centre, int number);
