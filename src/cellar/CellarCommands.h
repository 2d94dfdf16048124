#pragma once

#include <QString>

class AppContext;
class CardSheet;
class QWidget;

// The card window's "Cantina": the cellar window of the card on screen, once it is stored.
void OpenCardCellar(AppContext& context, CardSheet& sheet);
// The cellar overview of the catalogue open in the card window; a double click on a wine
// shows its card there.
void OpenCellarOverview(AppContext& context, CardSheet& sheet);
// The cellar overview of a catalogue chosen in the list; the position of the wine double
// clicked, or 0 when the window was closed without one.
// Reads the card at `position` and shows it, with its photo, in the card window.
void ShowStoredCard(AppContext& context, CardSheet& sheet, int position);
int ChooseFromCellarOverview(AppContext& context, QWidget* owner, const QString& cataloguePath,
                             const QString& catalogueName);
