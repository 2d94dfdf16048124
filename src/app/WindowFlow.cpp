/*
 * Builds the program's journey windows on demand and turns their signals into hand-overs: password
 * to start or to password change, start to create or to the catalogue list, list to the card
 * window, and each of these back. Every getter creates and connects its window at the first call
 * and returns the same one afterwards. finish() records the end and emits finished(), which
 * RunEnovarex ties to quitting.
 */
#include "app/WindowFlow.h"

#include "app/CardCommands.h"
#include "cellar/CellarCommands.h"
#include "editor/Vini.h"
#include "startup/Avvio.h"
#include "startup/CambiaPassword.h"
#include "startup/Password.h"
#include "storage/ApriVini.h"
#include "storage/CreaVini.h"
#include "ui/Widgets.h"

#include <QLineEdit>

WindowFlow::WindowFlow(AppContext& context, QObject* parent)
    : QObject(parent)
    , context_(context)
{
}

WindowFlow::~WindowFlow()
{
    // The card window goes first: dialogs it may still own refer to it.
    vini_.reset();
    // The rest go in the reverse of the journey, the password window last.
    list_.reset();
    create_.reset();
    start_.reset();
    changePassword_.reset();
    password_.reset();
}

void WindowFlow::start()
{
    // password() builds and wires the window on the first call, so start() works even when nothing
    // has asked for it yet.
    TfrmPassword* window = password();
    window->show();
    window->activateWindow();
}

QList<QWidget*> WindowFlow::windows() const
{
    QList<QWidget*> list;
    for (QWidget* w : std::initializer_list<QWidget*> { password_.get(), changePassword_.get(), start_.get(),
                                                        create_.get(), list_.get(), vini_.get() }) {
        if (w)
            list.append(w);
    }
    return list;
}

void WindowFlow::handOver(QWidget* from, QWidget* to)
{
    // The password windows keep their own size; every other window fills the screen.
    if (!qobject_cast<TfrmPassword*>(to) && !qobject_cast<TfrmCambiaPassword*>(to))
        MakeMaximised(to);
    // Showing before hiding means some journey window is always on screen during the switch.
    to->show();
    to->raise();
    to->activateWindow();
    from->hide();
}

void WindowFlow::finish()
{
    // Set before the signal, so a slot reading isFinished() already sees true.
    finished_ = true;
    Q_EMIT finished();
}

TfrmPassword* WindowFlow::password()
{
    if (!password_) {
        password_ = std::make_unique<TfrmPassword>(context_);
        TfrmPassword* w = password_.get();
        // The sender is captured so each hand-over hides the window that asked for it.
        connect(w, &TfrmPassword::signedIn, this, [this, w] { handOver(w, startWindow()); });
        connect(w, &TfrmPassword::changePasswordRequested, this, [this, w] { handOver(w, changePassword()); });
        connect(w, &TfrmPassword::exitRequested, this, &WindowFlow::finish);
    }
    return password_.get();
}

TfrmCambiaPassword* WindowFlow::changePassword()
{
    if (!changePassword_) {
        changePassword_ = std::make_unique<TfrmCambiaPassword>(context_);
        TfrmCambiaPassword* w = changePassword_.get();
        connect(w, &TfrmCambiaPassword::leaveToPassword, this, [this, w] {
            TfrmPassword* back = password();
            // The entry is cleared before the window is shown and focused after, so the user types
            // a fresh password at once.
            back->clearEntry();
            handOver(w, back);
            back->focusEntry();
        });
    }
    return changePassword_.get();
}

TfrmAvvio* WindowFlow::startWindow()
{
    if (!start_) {
        start_ = std::make_unique<TfrmAvvio>(context_);
        TfrmAvvio* w = start_.get();
        connect(w, &TfrmAvvio::createRequested, this, [this, w] { handOver(w, createWindow()); });
        connect(w, &TfrmAvvio::openRequested, this, [this, w] { handOver(w, listWindow()); });
        connect(w, &TfrmAvvio::exitRequested, this, &WindowFlow::finish);
    }
    return start_.get();
}

TfrmCreaVini* WindowFlow::createWindow()
{
    if (!create_) {
        create_ = std::make_unique<TfrmCreaVini>(context_);
        TfrmCreaVini* w = create_.get();
        connect(w, &TfrmCreaVini::leaveToStart, this, [this, w] { handOver(w, startWindow()); });
    }
    return create_.get();
}

TfrmApriVini* WindowFlow::listWindow()
{
    if (!list_) {
        list_ = std::make_unique<TfrmApriVini>(context_);
        TfrmApriVini* w = list_.get();
        connect(w, &TfrmApriVini::leaveToStart, this, [this, w] { handOver(w, startWindow()); });
        connect(w, &TfrmApriVini::handOver, this, [this, w](const QString& path, const QString& name) {
            TfrmVini* card = cardWindow();
            // The catalogue is opened before the card window is shown.
            card->openCatalogue(path, name);
            handOver(w, card);
        });
        // A wine double clicked in the cellar overview opens its catalogue at its card.
        w->openCellar = [this, w](const QString& path, const QString& name) {
            const int position = ChooseFromCellarOverview(context_, w, path, name);
            // Zero or less means no wine was chosen, and the list window stays.
            if (position <= 0)
                return;
            TfrmVini* card = cardWindow();
            card->openCatalogue(path, name);
            handOver(w, card);
            // The stored card is shown only once the card window is on screen with its catalogue
            // open.
            ShowStoredCard(context_, *card, position);
        };
    }
    return list_.get();
}

TfrmVini* WindowFlow::cardWindow()
{
    if (!vini_) {
        vini_ = std::make_unique<TfrmVini>(context_);
        TfrmVini* w = vini_.get();
        // Commands are wired once, at creation; they capture this window and the context.
        WireCardCommands(*w, context_);
        connect(w, &TfrmVini::leaveToStart, this, [this, w] { handOver(w, startWindow()); });
    }
    return vini_.get();
}
