#pragma once

#include "ui/AppContext.h"

// The program's own context: real message boxes, file and printer dialogs, the desktop's
// shell and the system's camera.
class RealAppContext : public AppContext
{
public:
    using AppContext::AppContext;

    MsgAnswer message(QWidget* parent, const QString& text, MsgKind kind) override;
    QString openFileName(QWidget* parent, const QString& title, const QString& folder, const QString& filter) override;
    QString saveFileName(QWidget* parent, const QString& title, const QString& proposedPath,
                         const QString& filter) override;
    bool printDialog(QWidget* parent, QPrinter& printer) override;
    void printPreview(QWidget* parent, QPrinter& printer, const std::function<void(QPrinter*)>& paint) override;
    int execDialog(QDialog& dialog) override;
    void shellOpen(const QString& target) override;
    std::unique_ptr<CameraSource> createCamera() override;
    QDate today() const override;
};
