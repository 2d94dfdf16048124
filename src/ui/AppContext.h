#pragma once

#include "ui/CameraSource.h"
#include "ui/MessageBox.h"

#include <QDate>
#include <QString>
#include <functional>
#include <memory>

class QDialog;
class QPrinter;
class QWidget;

// Everything a window needs from the outside world. The program builds the real one;
// tests build one with scripted answers, so no test ever waits on a modal window.
class AppContext
{
public:
    explicit AppContext(QString programFolder);
    virtual ~AppContext();

    // The folder of the executable (or a test folder), with a trailing separator.
    const QString& programFolder() const { return programFolder_; }

    // The one message box: text, kind; the buttons follow from the kind.
    virtual MsgAnswer message(QWidget* parent, const QString& text, MsgKind kind) = 0;

    // File dialogs; an empty string means the user cancelled.
    virtual QString openFileName(QWidget* parent, const QString& title, const QString& folder, const QString& filter)
        = 0;
    virtual QString saveFileName(QWidget* parent, const QString& title, const QString& proposedPath,
                                 const QString& filter)
        = 0;

    // The printer dialog; false when the user cancelled.
    virtual bool printDialog(QWidget* parent, QPrinter& printer) = 0;
    // The print preview window, drawing pages with `paint`.
    virtual void printPreview(QWidget* parent, QPrinter& printer, const std::function<void(QPrinter*)>& paint) = 0;

    // Shows a dialog modally and returns its result code.
    virtual int execDialog(QDialog& dialog) = 0;

    // Hands a path, web address or mail link to the desktop, as TMisc::Open does; the
    // outcome is not examined.
    virtual void shellOpen(const QString& target) = 0;

    // A capture source for the first camera, or null when the system has none.
    virtual std::unique_ptr<CameraSource> createCamera() = 0;

    virtual QDate today() const = 0;

private:
    QString programFolder_;
};

// Asks nothing and opens nothing: every question is cancelled. For tools and benchmarks
// that build windows without a user in front of them.
class QuietAppContext : public AppContext
{
public:
    using AppContext::AppContext;

    MsgAnswer message(QWidget*, const QString&, MsgKind) override { return MsgAnswer::Ok; }
    QString openFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    bool printDialog(QWidget*, QPrinter&) override { return false; }
    void printPreview(QWidget*, QPrinter&, const std::function<void(QPrinter*)>&) override { }
    int execDialog(QDialog&) override { return 0; }
    void shellOpen(const QString&) override { }
    std::unique_ptr<CameraSource> createCamera() override { return nullptr; }
    QDate today() const override { return QDate::currentDate(); }
};
