#pragma once

#include "base/Result.h"

#include <QString>

// What a message shows after its own words when a file could not be written: the user's
// file, with native separators, and the system's reason. The core tells failures of the file
// being replaced with that file's name; a failure of another file (the source of a copy, a
// folder) names that file itself, on a line of its own.
QString FailureCause(const QString& file, const Status& failure);
