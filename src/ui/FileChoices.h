#pragma once

#include <QString>

class AppContext;
class QWidget;

// Asks where to save a JPEG copy of a photo: the save dialog with the one type
// "File Jpeg (*.jpg)" and "Foto.jpg" proposed; ".jpg" is added to a name typed without an
// extension; a file that exists is only replaced after the overwrite question, and No goes
// back to the choice of a name. Returns an empty string when the user cancels.
QString ChooseJpegFile(AppContext& context, QWidget* parent);

// The overwrite question, the same wherever a JPEG copy is saved.
QString OverwriteQuestion(const QString& fileName);
