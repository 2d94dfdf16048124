#pragma once

#include <functional>

// Runs `work` off the interface thread and returns once it is done, without freezing: the
// windows keep painting, and the user's input is held back meanwhile, so that no other command
// can start in the middle of this one. An exception thrown by `work` is thrown again here.
// For commands that are short as a rule but may have to wait, such as for another copy's lock.
void RunWithoutFreezing(const std::function<void()>& work);
