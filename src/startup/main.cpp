/*
 * Starts the application with a context on the executable's folder (native separators, ending in a
 * separator), shows a titled main window and runs the event loop.
 */
#include "ui/AppContext.h"

#include <QApplication>
#include <QDir>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    RealAppContext context(QDir::toNativeSeparators(QCoreApplication::applicationDirPath()) + QDir::separator());
    QMainWindow window;
    window.setWindowTitle(QStringLiteral(" Enovarex 3.0"));
    window.show();
    return app.exec();
}
