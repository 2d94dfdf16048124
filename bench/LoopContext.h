#pragma once

#include "ui/AppContext.h"

#include <QDialog>
#include <functional>

// Runs a dialog's loop as the real context does, with `inside` called once it shows; answers
// every question with `answer` (Sì for a user who exports, say).
class LoopContext : public QuietAppContext
{
public:
    using QuietAppContext::QuietAppContext;
    std::function<void(QDialog&)> inside;
    MsgAnswer answer = MsgAnswer::Ok;
    MsgAnswer message(QWidget*, const QString&, MsgKind) override { return answer; }
    int execDialog(QDialog& dialog) override
    {
        dialog.show();
        if (inside)
            inside(dialog);
        return dialog.result();
    }
};
