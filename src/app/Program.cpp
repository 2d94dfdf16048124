#include "app/Program.h"

#include "app/RealAppContext.h"
#include "app/WindowFlow.h"
#include "base/FileIo.h"
#include "editor/Attachments.h"
#include "startup/Password.h"
#include "storage/CatalogueStore.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QMetaObject>
#include <QTranslator>

void ShowWaitCursorDuringLockWaits()
{
    // Lock waits happen off the interface thread as well; the cursor is only ever changed on
    // it, in the order the waits began and ended.
    CatalogueStore::SetLockWaitObserver([](bool waiting) {
        if (!qApp)
            return; // a wait given up on, ending as the program closes
        QMetaObject::invokeMethod(
            qApp,
            [waiting] {
                if (waiting)
                    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
                else
                    QGuiApplication::restoreOverrideCursor();
            },
            Qt::AutoConnection);
    });
}

void RemoveStaleTemporaryFiles(const QString& programFolder)
{
    // Writes killed half-way leave hidden temporary files; on a USB stick they add up.
    for (const QString& folder :
         { programFolder, CatalogueStore::PhotoFolder(programFolder), Attachments::Folder(programFolder) })
        FileIo::RemoveStaleTemporaryFiles(folder);
}

int RunEnovarex(QApplication& app, const std::function<void(QWidget*)>& firstWindow)
{
    // Qt's own buttons and dialogs (file, print, message boxes) speak Italian.
    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(QLocale::Italian, QLocale::Italy), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslator);
    // The window flow decides when the program ends, never the last hidden window.
    QApplication::setQuitOnLastWindowClosed(false);
    ShowWaitCursorDuringLockWaits();

    RealAppContext context(QDir::toNativeSeparators(QCoreApplication::applicationDirPath()) + QDir::separator());
    RemoveStaleTemporaryFiles(context.programFolder());
    WindowFlow flow(context);
    QObject::connect(&flow, &WindowFlow::finished, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    if (firstWindow)
        firstWindow(flow.password());
    flow.start();
    return app.exec();
}
