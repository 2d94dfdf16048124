/*
 * Implements the application context for tests: every question the code would put to the user is
 * answered from a queue that the test fills, and every call is recorded so the test can check it.
 * A question with no scripted answer is never blocked on. It gets a cancel-like answer (No, an
 * empty path, false or Rejected), and its text goes into `failures`. A registry of live contexts,
 * plus the failures left by destroyed ones, lets `TakeUnscripted` collect every unanswered
 * question since its last call.
 */
#include "support/TestContext.h"

#include "ui/CameraSource.h"

#include <QCoreApplication>
#include <QPrinter>

namespace
{

// Every context alive, and what the ones gone left unchecked.
QList<TestContext*>& liveContexts()
{
    // A function-local static, so the list exists before the first context registers itself; the
    // constructor adds to it and the destructor removes from it.
    static QList<TestContext*> live;
    return live;
}
QStringList& uncheckedFailures()
{
    static QStringList left;
    return left;
}

} // namespace

TestContext::TestContext(const QString& programFolder)
    : AppContext(programFolder)
{
    liveContexts().append(this);
}

TestContext::~TestContext()
{
    liveContexts().removeOne(this);
    // A destroyed context hands its failures to the shared list, so questions it left unanswered
    // are still reported by the next TakeUnscripted.
    uncheckedFailures() += failures;
}

QStringList TestContext::TakeUnscripted()
{
    // std::exchange empties each source as it is read, so each failure is returned once: first
    // those of destroyed contexts, then those of live ones in registration order.
    QStringList all = std::exchange(uncheckedFailures(), {});
    for (TestContext* context : liveContexts())
        all += std::exchange(context->failures, {});
    return all;
}

MsgAnswer TestContext::message(QWidget*, const QString& text, MsgKind kind)
{
    messages.append({ text, kind });
    // The callback runs after the append, so it sees the new box as `messages.last()` and the list
    // already includes it.
    if (onMessage)
        onMessage(messages.last());
    // Non-confirmation boxes take no item from `confirmations`, so the queue holds only the
    // answers to Yes/No questions.
    if (!IsConfirmation(kind))
        return MsgAnswer::Ok;
    if (confirmations.isEmpty()) {
        failures.append(QStringLiteral("unscripted confirmation: ") + text);
        return MsgAnswer::No;
    }
    return confirmations.dequeue();
}

QString TestContext::openFileName(QWidget*, const QString& title, const QString& folder, const QString& filter)
{
    openCalls.append({ title, folder, filter });
    if (openAnswers.isEmpty()) {
        failures.append(QStringLiteral("unscripted open dialog: ") + title);
        return {};
    }
    return openAnswers.dequeue();
}

QString TestContext::saveFileName(QWidget*, const QString& title, const QString& proposedPath, const QString& filter)
{
    saveCalls.append({ title, proposedPath, filter });
    if (saveAnswers.isEmpty()) {
        failures.append(QStringLiteral("unscripted save dialog: ") + title);
        return {};
    }
    return saveAnswers.dequeue();
}

bool TestContext::printDialog(QWidget*, QPrinter& printer)
{
    ++printDialogs;
    // The hook runs before the answer is taken, so it sees the printer exactly as the code under
    // test set it up.
    if (onPrintDialog)
        onPrintDialog(printer);
    if (printAnswers.isEmpty()) {
        failures.append(QStringLiteral("unscripted print dialog"));
        return false;
    }
    const bool accept = printAnswers.dequeue();
    if (accept) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printPdfPath);
    }
    return accept;
}

void TestContext::printPreview(QWidget*, QPrinter& printer, const std::function<void(QPrinter*)>& paint)
{
    ++previews;
    // Without a target path the preview is only counted and `paint` is never called.
    if (previewPdfPath.isEmpty())
        return;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(previewPdfPath);
    paint(&printer);
}

int TestContext::execDialog(QDialog& dialog)
{
    dialogsShown.append(dialog.objectName());
    if (dialogHandlers.isEmpty()) {
        failures.append(QStringLiteral("unscripted dialog: ") + dialog.objectName());
        return QDialog::Rejected;
    }
    auto handler = dialogHandlers.dequeue();
    // The result is reset before the handler runs, so a handler that never accepts makes this
    // return Rejected.
    dialog.setResult(QDialog::Rejected);
    dialog.show();
    // Lets the show take effect before the handler drives the dialog.
    QCoreApplication::processEvents();
    handler(dialog);
    // Hides a dialog the handler left open, so none stays on screen into the next step.
    if (dialog.isVisible())
        dialog.hide();
    return dialog.result();
}

void TestContext::shellOpen(const QString& target)
{
    opened.append(target);
}

std::unique_ptr<CameraSource> TestContext::createCamera()
{
    return cameraFactory ? cameraFactory() : nullptr;
}

void ProcessEvents()
{
    // Several turns, because events handled in one turn can post further events.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}
