#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// Whole catalogue files in the program folder: create, list, delete.
namespace CatalogueFiles
{

// A catalogue name must be a plain file name: no path separator, no NUL, not "." or "..".
bool IsPlainName(const QString& name);

// Creates `path` empty (0 bytes) and closes it. Returns an empty string on success,
// otherwise the system's description of why the file could not be made. Never replaces
// an existing file.
QString CreateEmpty(const QString& path);

// File names (with extension) of the files directly in `folder` that match "*.vin",
// letters compared without regard to case; sorted likewise (ASCII letters folded).
QStringList List(const QString& folder);

// Deletes `path`. Returns an empty string on success, otherwise the system's description.
QString Remove(const QString& path);

// Orders two names as the catalogue list does.
bool LessIgnoringCase(const QString& a, const QString& b);

// Test seam: a path for which this returns true refuses to be deleted.
extern std::function<bool(const QString& path)> removeFailureForTesting;

} // namespace CatalogueFiles
