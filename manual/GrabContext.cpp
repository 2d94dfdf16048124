/*
 * Carries out GrabContext's script: each prompt either takes the next queued answer or step, or is
 * noted in unexpected and gets a cancelling result. Settle gives windows a few event passes to lay
 * out and paint before they are looked at.
 */
#include "GrabContext.h"

#include "ui/PrintPreview.h"

#include <QCoreApplication>
#include <QPrinter>

void Settle()
{
    for (int i = 0; i < 8; ++i)
        QCoreApplication::processEvents();
}

MsgAnswer GrabContext::message(QWidget*, const QString& text, MsgKind)
{
    unexpected << QStringLiteral("messaggio: ") + text;
    return MsgAnswer::Ok;
}

QString GrabContext::openFileName(QWidget*, const QString& title, const QString&, const QString&)
{
    // With no answer left, the empty name acts as a cancel.
    if (openAnswers.isEmpty()) {
        unexpected << QStringLiteral("scelta del file senza risposta: ") + title;
        return {};
    }
    return openAnswers.dequeue();
}

QString GrabContext::saveFileName(QWidget*, const QString& title, const QString&, const QString&)
{
    unexpected << QStringLiteral("salvataggio non previsto: ") + title;
    return {};
}

void GrabContext::printPreview(QWidget* parent, QPrinter& printer, const std::function<void(QPrinter*)>& paint)
{
    PrintPreviewDialog dialog(printer, paint, parent);
    // Without a step, the dialog is built and destroyed without ever being shown.
    if (!previewStep) {
        unexpected << QStringLiteral("anteprima di stampa non prevista");
        return;
    }
    dialog.show();
    Settle();
    previewStep(dialog);
    dialog.hide();
}

int GrabContext::execDialog(QDialog& dialog)
{
    dialog.show();
    Settle();
    if (dialogSteps.isEmpty())
        unexpected << QStringLiteral("finestra non prevista: ") + dialog.objectName();
    else
        dialogSteps.dequeue()(dialog);
    // Lets a close done by the step take effect before visibility is checked.
    Settle();
    // A step that did not close the dialog leaves it as Annulla would.
    if (dialog.isVisible())
        dialog.reject();
    return dialog.result();
}
