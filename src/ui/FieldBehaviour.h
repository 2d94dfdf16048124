#pragma once

#include <QList>

class QLabel;
class QLineEdit;
class QWidget;

// How the fields of the windows behave: named by their label, highlighted while they have
// the focus, and walked with Enter.

// Ties a field to the label beside it: the label is its buddy, and the field's accessible
// name is the label's text, as a screen reader should announce it.
void LabelField(QLabel* label, QLineEdit* field);

// The alice-blue field that turns yellow while it has the focus, with a sky-blue border.
void ApplyFieldHighlight(QLineEdit* field);

// Shows `rectangle` exactly while `field` has the keyboard focus.
void BindFocusRectangle(QWidget* field, QWidget* rectangle);

// Enter in a field of `chain` moves the focus to the next one (the last goes to the
// first) and does nothing else. The Tab order follows the same chain.
void InstallEnterChain(const QList<QWidget*>& chain);
