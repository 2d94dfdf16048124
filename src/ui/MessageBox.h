#pragma once

#include <QString>

class QWidget;

// The kinds of the one message box. Warning, error and information boxes carry OK and
// Cancel, confirmations Yes and No, the plain box OK alone.
// A confirmation's default button is No, so Enter never confirms by accident; the few
// questions meant to be answered Yes with Enter use ConfirmationDefaultYes.
enum class MsgKind { Warning, Error, Information, Confirmation, ConfirmationDefaultYes, Plain };
enum class MsgAnswer { Ok, Cancel, Yes, No };

inline bool IsConfirmation(MsgKind kind)
{
    return kind == MsgKind::Confirmation || kind == MsgKind::ConfirmationDefaultYes;
}

// Texts keep CR LF and LF CR as written; the box shows either pair as one line break, and
// changes nothing else.
QString MessageDisplayText(const QString& text);

// The real modal box, with Italian buttons. A long run without blanks (a path, say) wraps
// inside the box instead of being cut.
MsgAnswer ShowRealMessageBox(QWidget* parent, const QString& text, MsgKind kind);
