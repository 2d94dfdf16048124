#pragma once

#include "base/Result.h"

#include <QString>

// Where a card's attached files live and how they get there. All attachments of all
// catalogues share one folder, found by file name.
namespace Attachments
{

// The attachments folder, "Documenti_Allegati" in the program folder, with a trailing separator.
QString Folder(const QString& programFolder);

// The file-name part of a stored attachment name, or an empty string when nothing usable
// is left ("", ".", "..", a name with NUL). A card written by other means may hold a path;
// this keeps every open and copy inside the attachments folder.
QString SafeName(const QString& storedName);

// The file in the attachments folder that `storedName` designates, or an empty string
// when the name designates none.
QString PathFor(const QString& programFolder, const QString& storedName);

// Creates the attachments folder with any missing parents.
Status MakeFolder(const QString& programFolder);

} // namespace Attachments
