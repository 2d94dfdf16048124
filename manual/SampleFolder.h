#pragma once

#include "label/LabelText.h"
#include "storage/WineRecord.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QString>

// The program folder the manual's windows are shown on: a small catalogue of invented
// wines with photos of their bottles, an attached file, a second catalogue, an empty one
// to import into, a CSV file to import and two label photos to read.
class SampleFolder
{
public:
    // `folder` ends with a separator, and so does `documents`, where the CSV file to import
    // lies, as in a user's own folder of documents.
    SampleFolder(QString folder, QString documents);

    // Writes everything; false, with the reason in `error`, when something could not be written.
    bool write(QString& error) const;

    const QString& folder() const { return folder_; }
    static QString CatalogueName() { return QStringLiteral("Cantina di prova"); }
    static QString ImportCatalogueName() { return QStringLiteral("Vini importati"); }
    QString cataloguePath() const;
    QString importCataloguePath() const;
    QString csvPath() const;
    // The photos of two labels, to be read; `index` is 0 or 1.
    QString labelPhotoPath(int index) const;
    // What a perfect reading of label `index` gives: its lines with their places in the photo.
    RecognisedText labelReading(int index) const;

private:
    QString folder_;
    QString documents_;
};
