/*
 * Warns, under lcFailure, with the action and error of a failed Status.
 */
#include "base/Log.h"

Q_LOGGING_CATEGORY(lcFailure, "enovarex.failure", QtWarningMsg)

void LogFailure(const char* doing, const Status& status)
{
    if (!status)
        qCWarning(lcFailure, "%s: %s", doing, qUtf8Printable(status.error()));
}
