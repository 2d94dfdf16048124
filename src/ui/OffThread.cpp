/*
 * Runs a function on a Job and spins a local event loop until the job's finished signal. Meanwhile
 * InputHold, installed on the whole application for that time, drops input events and spontaneous
 * close requests.
 */
#include "ui/OffThread.h"

#include "base/Job.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <exception>

namespace
{

// Eats what the user does while a command waits; the windows still repaint and move.
class InputHold : public QObject
{
public:
    InputHold() { QCoreApplication::instance()->installEventFilter(this); }
    ~InputHold() override { QCoreApplication::instance()->removeEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::ContextMenu:
            return true;
        case QEvent::Close:
            // The window manager's close button: the window stays until the command ends.
            if (event->spontaneous()) {
                event->ignore();
                return true;
            }
            return false;
        default:
            return false;
        }
    }
};

} // namespace

void RunWithoutFreezing(const std::function<void()>& work)
{
    std::exception_ptr thrown;
    // The exception is caught on the job's side and kept, then thrown again on this thread once
    // the loop has ended.
    Job job([&work, &thrown](JobControl&) {
        try {
            work();
        } catch (...) {
            thrown = std::current_exception();
        }
    });
    InputHold hold;
    QEventLoop loop;
    // Connected before start(), so a job that ends at once still stops the loop.
    QObject::connect(&job, &Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec();
    if (thrown)
        std::rethrow_exception(thrown);
}
