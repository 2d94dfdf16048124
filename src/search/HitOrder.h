#pragma once

// The order of the hit list: by code after turning a..z into A..Z.

#include <QStringView>
#include <QtGlobal>
#include <vector>

// Ascending order of hit lines, by code after turning a..z into A..Z.
bool HitLineLess(QStringView a, QStringView b);

// The order of `count` hit slots (see HitSlot) lying back to back from `slots`: the index of
// each slot, in HitLineLess order of their lines; slots with equal lines keep their order.
std::vector<quint32> HitSlotOrder(const char* slots, qsizetype count);
