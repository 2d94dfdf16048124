#pragma once

// Find in the hit list: the next line that contains a text, letter case aside.

#include <QString>
#include <QStringView>
#include <functional>

// Whether the lowered `needle` occurs in `haystack` lowered (a..z only), without copying either.
bool ContainsLowered(QStringView haystack, QStringView needle);

// Find in a list of `count` lines, `lineContains(index)` telling whether a line holds the
// text: `selected` is the selected index (the caller selects the first item when none is),
// `sameText` whether the text is the one of the previous find. A new text is looked for from
// the first line on; the same text again from the line after the selected one, wrapping
// round. Returns the index to select, or -1 when no line contains it.
int FindLine(int count, int selected, bool sameText, const std::function<bool(int)>& lineContains);
