// The program as users start it, with the start-up probe on its password window: a build
// of its own for the start-up benchmark.
#include "StartupProbe.h"
#include "app/Program.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    return RunEnovarex(app, [](QWidget* firstWindow) { StartupProbe::Watch(firstWindow); });
}
