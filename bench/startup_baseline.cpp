// The baseline of the start-up benchmark: a minimal Qt Widgets program with one empty window.
#include "StartupProbe.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(388, 405);
    StartupProbe::Watch(&window);
    window.show();
    return app.exec();
}
