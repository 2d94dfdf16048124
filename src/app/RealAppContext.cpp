/*
 * Carries out the context's services with real Qt dialogs and the system: message boxes, file
 * choosers, the print dialog and preview, modal runs, shell opening, the camera and today's date.
 * Each method forwards to one call, except the camera, which logs a failure before returning null.
 */
#include "app/RealAppContext.h"

#include "app/SystemCamera.h"
#include "base/Log.h"
#include "startup/OpenURL.h"
#include "ui/PrintPreview.h"

#include <QDialog>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>

MsgAnswer RealAppContext::message(QWidget* parent, const QString& text, MsgKind kind)
{
    return ShowRealMessageBox(parent, text, kind);
}

QString RealAppContext::openFileName(QWidget* parent, const QString& title, const QString& folder,
                                     const QString& filter)
{
    return QFileDialog::getOpenFileName(parent, title, folder, filter);
}

QString RealAppContext::saveFileName(QWidget* parent, const QString& title, const QString& proposedPath,
                                     const QString& filter)
{
    // The overwrite question is asked by the windows themselves, in their own words.
    return QFileDialog::getSaveFileName(parent, title, proposedPath, filter, nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

bool RealAppContext::printDialog(QWidget* parent, QPrinter& printer)
{
    QPrintDialog dialog(&printer, parent);
    // True only when the user accepts; the settings chosen are written into `printer`.
    return dialog.exec() == QDialog::Accepted;
}

void RealAppContext::printPreview(QWidget* parent, QPrinter& printer, const std::function<void(QPrinter*)>& paint)
{
    PrintPreviewDialog dialog(printer, paint, parent);
    dialog.exec();
}

int RealAppContext::execDialog(QDialog& dialog)
{
    return dialog.exec();
}

void RealAppContext::shellOpen(const QString& target)
{
    TMisc::Open(target);
}

std::unique_ptr<CameraSource> RealAppContext::createCamera()
{
    Result<std::unique_ptr<CameraSource>> camera = OpenSystemCamera();
    if (!camera) {
        // The webcam window offers no camera either way; the log tells a missing module apart.
        LogFailure("apertura della webcam", camera.status());
        // The caller gets null, the same answer OpenSystemCamera gives for a system with no
        // camera.
        return nullptr;
    }
    // Moves the camera out of the result, leaving it empty.
    return std::move(camera).value();
}

QDate RealAppContext::today() const
{
    // Taken from the system clock, in local time.
    return QDate::currentDate();
}
