#pragma once

class AppContext;
class QWidget;

// The information and splash dialogs of the start window.
void OpenInfo(AppContext& context, QWidget* owner);
void OpenSplash(AppContext& context, QWidget* owner);
