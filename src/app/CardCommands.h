#pragma once

class AppContext;
class TfrmVini;

// Gives the card window its commands carried out by other areas: search, export, print,
// preview, label reading and the cellar, each a dialog opened over the window as its card sheet.
void WireCardCommands(TfrmVini& vini, AppContext& context);
