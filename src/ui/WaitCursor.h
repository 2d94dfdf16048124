#pragma once

// The wait cursor, shown while the interface thread is busy with one command.
class WaitCursor
{
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// From now on, a command that waits more than a moment for another copy of the program to
// release a catalogue shows the wait cursor until the wait ends.
void ShowWaitCursorDuringLockWaits();
