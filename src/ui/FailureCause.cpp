/*
 * Puts the file and the reason after a colon when the reason already begins with that file's name,
 * and on a new line otherwise.
 */
#include "ui/FailureCause.h"

#include <QDir>
#include <QFileInfo>

QString FailureCause(const QString& file, const Status& failure)
{
    const QString shown = QDir::toNativeSeparators(file);
    const QString description = failure.error();
    // Separators told either way, so the positions found here hold in `description` too.
    const QString plain = QDir::fromNativeSeparators(description);
    const QString named = QDir::fromNativeSeparators(file);
    // The name is matched both as given and as an absolute path, whichever form the core used.
    for (const QString& prefix : { named, QFileInfo(named).absoluteFilePath() }) {
        if (plain.startsWith(prefix + QStringLiteral(": ")))
            return shown + QStringLiteral(": ") + description.mid(prefix.size() + 2);
    }
    return shown + QStringLiteral("\n\r") + description;
}
