#pragma once

#include "base/Result.h"

#include <QLoggingCategory>

// Failures the user is not told in words of their own: a clean-up after a failure that is
// already reported, or a fixed message that stands for the system's description. They still
// leave that description here ("enovarex.failure", warnings, on by default).
Q_DECLARE_LOGGING_CATEGORY(lcFailure)

// Logs `status` when it is a failure, saying what was being done.
void LogFailure(const char* doing, const Status& status);
