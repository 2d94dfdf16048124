#pragma once

#include "ui/AppContext.h"

#include <QDialog>
#include <QImage>
#include <QQueue>
#include <QStringList>
#include <functional>

// The context the manual's windows run in: nobody answers, so every modal dialog is shown
// without a loop of its own and handed to the next scripted step, which looks at it (and
// grabs it) while it is on screen. A message box nobody expected is noted, since it means
// the window is not in the state the manual describes.
class GrabContext : public AppContext
{
public:
    using AppContext::AppContext;

    // One per modal dialog expected, in order; a dialog with no step is closed at once
    // and noted.
    QQueue<std::function<void(QDialog&)>> dialogSteps;
    // Answers for the file dialogs, in order; none means a cancel.
    QQueue<QString> openAnswers;
    // Called with the print preview window while it is on screen.
    std::function<void(QDialog&)> previewStep;

    // What went differently from the script.
    QStringList unexpected;

    MsgAnswer message(QWidget*, const QString& text, MsgKind) override;
    QString openFileName(QWidget*, const QString& title, const QString&, const QString&) override;
    QString saveFileName(QWidget*, const QString& title, const QString&, const QString&) override;
    bool printDialog(QWidget*, QPrinter&) override { return false; }
    void printPreview(QWidget* parent, QPrinter& printer, const std::function<void(QPrinter*)>& paint) override;
    int execDialog(QDialog& dialog) override;
    void shellOpen(const QString&) override { }
    std::unique_ptr<CameraSource> createCamera() override { return nullptr; }
    QDate today() const override { return QDate::currentDate(); }
};

// Lets the windows lay out and paint: a few turns of the event loop.
void Settle();
