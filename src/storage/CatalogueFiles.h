#pragma once

#include "base/Result.h"

#include <QString>
#include <QStringList>

// Whole catalogue files in the program folder: create, list, delete.
namespace CatalogueFiles
{

// A catalogue name must be a plain file name: no path separator, no NUL, not "." or "..".
bool IsPlainName(const QString& name);

// Creates `path` empty (0 bytes) and closes it. Never replaces an existing file.
Status CreateEmpty(const QString& path);

// File names (with extension) of the files directly in `folder` that match "*.vin",
// letters compared without regard to case; sorted likewise (ASCII letters folded). A folder
// that is missing or cannot be read is a failure, not an empty list.
Result<QStringList> List(const QString& folder);

// The full path of a catalogue file listed in `folder` (its name with its extension).
QString PathOf(const QString& folder, const QString& fileName);

// The cellar book kept beside a catalogue: "Vini.vin" has "Vini.cantina"; "Vini.VIN", a
// different file where case counts, has its own.
QString CellarBookPath(const QString& cataloguePath);

// Deletes `path`, and the files of our own beside it: the roll-back journal of an append to
// it if one was left, and its cellar book.
Status Remove(const QString& path);

// Orders two names as the catalogue list does.
bool LessIgnoringCase(const QString& a, const QString& b);

} // namespace CatalogueFiles
