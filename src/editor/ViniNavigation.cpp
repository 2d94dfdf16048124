#include "base/Log.h"
#include "editor/Vini.h"
#include "storage/CatalogueCommand.h"
#include "ui/AppContext.h"
#include "ui/OffThread.h"

// Navigation: every read happens, and the file is closed, before any control changes,
// so a failing command leaves the card on screen as it was.

TfrmVini::Move TfrmVini::moveTo(const std::function<Target(int count)>& choose)
{
    WineRecord record;
    Target target { Target::StayHere };
    Status read;
    // Off the interface thread: a wait for another copy's lock does not freeze the window.
    RunWithoutFreezing([&, path = cataloguePath()] {
        read = OverCatalogue(path, CatalogueStore::Access::Read, [&](CatalogueStore& store) {
            target = choose(store.CardCount());
            // Any position, even one outside the catalogue, is read: the store refuses it.
            if (target.kind == Target::Card)
                record = store.ReadCard(target.position);
        });
    });
    // The store is closed by now, before any message; the message stands for the system's words.
    if (!read) {
        LogFailure("lettura di una scheda", read);
        accessFailed();
        return Move::Failed;
    }
    switch (target.kind) {
    case Target::StayHere:
        return Move::StayedHere;
    case Target::NoCards:
        return Move::NoCards;
    case Target::Card:
        break;
    }
    ShowCard(record, target.position);
    LoadCardPhoto();
    return Move::Shown;
}

void TfrmVini::cmdPrimoClick()
{
    const auto first = [](int count) -> Target {
        return count == 0 ? Target { Target::NoCards } : Target { Target::Card, 1 };
    };
    if (moveTo(first) == Move::NoCards)
        context_.message(this, EmptyCatalogueMessage, MsgKind::Information);
}

void TfrmVini::cmdUltimoClick()
{
    const auto last = [](int count) -> Target {
        return count == 0 ? Target { Target::NoCards } : Target { Target::Card, count };
    };
    if (moveTo(last) == Move::NoCards)
        context_.message(this, EmptyCatalogueMessage, MsgKind::Information);
}

void TfrmVini::cmdAvantiClick()
{
    // A new card stands before card 1.
    const auto next = [at = position()](int count) -> Target {
        if (count == 0)
            return Target { Target::NoCards };
        if (at >= count)
            return Target { Target::StayHere };
        return Target { Target::Card, at + 1 };
    };
    if (moveTo(next) == Move::NoCards) {
        clearPosition();
        context_.message(this, EmptyCatalogueMessage, MsgKind::Information);
    }
}

void TfrmVini::cmdIndietroClick()
{
    const auto previous = [at = position()](int count) -> Target {
        if (at == 1)
            return Target { Target::StayHere };
        if (count == 0)
            return Target { Target::NoCards };
        if (at == 0)
            return Target { Target::Card, 1 };
        return Target { Target::Card, at - 1 };
    };
    if (moveTo(previous) == Move::NoCards)
        context_.message(this, EmptyCatalogueMessage, MsgKind::Information);
}
