#pragma once

#include "editor/CardSheet.h"
#include "ui/AppContext.h"

#include <type_traits>

// A dialog of the card window, made afresh for each use, shown modally and gone when it
// closes. Dialogs that hand a result back are told the card window is their caller.
template <typename Dialog> void OpenCardDialog(AppContext& context, CardSheet& sheet)
{
    Dialog dialog(context, sheet);
    if constexpr (std::is_base_of_v<CallerAware, Dialog>)
        dialog.setCaller(DialogCaller::CardWindow);
    context.execDialog(dialog);
}
