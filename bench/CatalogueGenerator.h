#pragma once

#include <QString>

// Writes a realistic catalogue of `cards` cards to `path` (Italian-like names, producers,
// regions and notes, varied lengths, accented letters, the euro sign, stray bytes after
// some texts). The same seed gives the same file.
void GenerateCatalogue(const QString& path, int cards, unsigned seed = 1);
