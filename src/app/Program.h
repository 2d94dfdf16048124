#pragma once

#include <functional>

class QApplication;
class QWidget;

// From now on, a command that waits more than a moment for another copy of the program to
// release a catalogue shows the wait cursor until the wait ends.
void ShowWaitCursorDuringLockWaits();

class QString;

// Removes the temporary files that writes killed half-way left in the program folder, the
// photo folder and the attachments folder; those of a copy still writing stay.
void RemoveStaleTemporaryFiles(const QString& programFolder);

// Puts the program together and runs it: Italian texts for Qt's own dialogs, the real
// context over the program folder, the window flow from the password window on.
// `firstWindow` is told of the password window just before it is first shown.
int RunEnovarex(QApplication& app, const std::function<void(QWidget* firstWindow)>& firstWindow = {});
