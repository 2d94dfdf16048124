#pragma once

#include "ui/AppContext.h"

#include <QDialog>
#include <QList>
#include <QQueue>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>

// A context with scripted answers. Nothing blocks: a question nobody scripted is written
// into `failures` and answered as a cancel, so the test can fail on it.
class TestContext : public AppContext
{
public:
    explicit TestContext(const QString& programFolder);
    ~TestContext() override;

    // The unscripted questions and dialogs of every context since the last call, those
    // alive and those gone: the shared test fixture fails a test that left any.
    static QStringList TakeUnscripted();

    struct Message {
        QString text;
        MsgKind kind;
    };
    // Every box shown, in order.
    QList<Message> messages;
    // Called as each box is shown, to look at the world at that moment.
    std::function<void(const Message&)> onMessage;
    // Answers for confirmation boxes (Yes or No). Other boxes are closed with OK, since
    // their answer is never examined.
    QQueue<MsgAnswer> confirmations;

    struct FileDialogCall {
        QString title;
        QString path;
        QString filter;
    };
    QList<FileDialogCall> openCalls;
    QList<FileDialogCall> saveCalls;
    QQueue<QString> openAnswers; // an empty string is a cancel
    QQueue<QString> saveAnswers;

    // Printer dialog: true prints to `printPdfPath` as a PDF file, false cancels.
    QQueue<bool> printAnswers;
    QString printPdfPath;
    int printDialogs = 0;
    // Called with the printer as the print dialog receives it.
    std::function<void(QPrinter&)> onPrintDialog;

    // Preview: the pages are drawn into `previewPdfPath` when it is set.
    QString previewPdfPath;
    int previews = 0;

    // Modal dialogs: each handler gets the dialog while it is shown and drives it
    // (closing it, or leaving it to be closed). The dialog's result is returned.
    QQueue<std::function<void(QDialog&)>> dialogHandlers;
    QStringList dialogsShown; // object names

    QStringList opened; // targets handed to the shell
    std::function<std::unique_ptr<CameraSource>()> cameraFactory;
    QDate fixedToday { 2026, 12, 14 };

    QStringList failures;

    MsgAnswer message(QWidget* parent, const QString& text, MsgKind kind) override;
    QString openFileName(QWidget* parent, const QString& title, const QString& folder, const QString& filter) override;
    QString saveFileName(QWidget* parent, const QString& title, const QString& proposedPath,
                         const QString& filter) override;
    bool printDialog(QWidget* parent, QPrinter& printer) override;
    void printPreview(QWidget* parent, QPrinter& printer, const std::function<void(QPrinter*)>& paint) override;
    int execDialog(QDialog& dialog) override;
    void shellOpen(const QString& target) override;
    std::unique_ptr<CameraSource> createCamera() override;
    QDate today() const override { return fixedToday; }

    // The last message's text, or an empty string.
    QString lastMessage() const { return messages.isEmpty() ? QString() : messages.last().text; }
};

// A temporary program folder (with its trailing separator) and a context over it.
struct TestFolder {
    QTemporaryDir dir;
    QString path() const { return dir.path() + QLatin1Char('/'); }
    QString file(const QString& name) const { return path() + name; }
};

// Lets queued events run: a few turns of the event loop.
void ProcessEvents();
