#pragma once

// The line of a search hit, as the hit list and the printed summary show it, and the
// compact form a hit is kept in until its line is shown. No widgets here.

#include "storage/WineRecord.h"

#include <QString>
#include <QStringView>
#include <array>

// The text of one hit in the list and on the printed summary.
QString HitLine(const WineRecord& record);

// Whether two hit lines are the same once leading and trailing blanks are left out.
bool SameHitLine(QStringView a, QStringView b);

// A hit as the bytes its line is made of, in one slot of fixed size: name, producer,
// supplier and telephone fitted to the width they take in the line (cut, or filled with
// blanks), then the price with its length byte in front. Its text is made only when shown.
namespace HitSlot
{
inline constexpr int Nome = 0;
inline constexpr int Produttore = 30;
inline constexpr int Fornitore = 60;
inline constexpr int Tel = 90;
inline constexpr int Fixed = 108; // bytes laid out as the line lays them out
inline constexpr int PriceLength = Fixed;
inline constexpr int Price = Fixed + 1;

qsizetype size();
void fill(char* slot, const WineRecord& record);
// Appends the text of the hit line a slot holds.
void appendLine(QString& line, const char* slot);
QString line(const char* slot);
// The character of each byte of a slot, as the code page of the catalogue files has it.
const std::array<char16_t, 256>& codePage();
} // namespace HitSlot
