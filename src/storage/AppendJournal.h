#pragma once

#include "base/PlatformFile.h"
#include "base/Result.h"

#include <QByteArray>
#include <QString>

// The roll-back journal of an append. Before the first appended byte, where the catalogue
// ended and the bytes of its trailing fragment are put on the disk in a small file of our own
// beside the catalogue; the journal goes once the append is on the disk. A journal still there
// (the program was killed, the power went, the roll-back itself failed) is applied by the next
// command on that catalogue, of any copy, before it reads: the catalogue gets its old bytes back.
// The catalogue's own format does not change.
namespace AppendJournal
{

QString PathFor(const QString& cataloguePath);

// Puts the journal on the disk (written whole, synced, its folder synced). `anchor` is the
// last whole card before the append, so that a journal is never applied to another file of
// the same name.
Status Write(const QString& cataloguePath, qint64 size, const QByteArray& fragment, const QByteArray& anchor);

// Removes the journal and makes the removal last through a power cut.
Status Remove(const QString& cataloguePath);

// Puts `file` (the catalogue, open and locked exclusively) back as its journal says, then
// removes the journal. Nothing to do when there is none; a damaged journal, or one that does
// not belong to this file, is removed without touching the file.
Status Apply(NativeFile& file, const QString& cataloguePath);

// Puts the catalogue back to `size` bytes with `fragment` at its end, and syncs it.
Status Restore(NativeFile& file, qint64 size, const QByteArray& fragment);

} // namespace AppendJournal
