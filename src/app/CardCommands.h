#pragma once

class AppContext;
class TfrmVini;

// Gives the card window its commands carried out by other areas: search, export, print,
// preview and label reading, each a dialog opened over the window as its card sheet.
void WireCardCommands(TfrmVini& vini, AppContext& context);
