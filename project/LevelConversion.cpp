/*
 * Converts channel levels to shown percentages through a table built at compile time, searches
 * that same table for the way back, and parses typed percentages without changing the output on
 * failure.
 */
#include "project/LevelConversion.h"

#include <array>
#include <cstddef>

namespace {

// T[l] = min(100, ceil(2l/5)) for l = 0..254; T[255] = 101 is never returned.
constexpr std::array<int, 256> MakeTable() {
  std::array<int, 256> t{};
  for (int l = 0; l < 255; ++l) {
    // Adding 4 before the division rounds up: level 3 gives 10 / 5 = 2, and 248 already gives 100.
    int p = (2 * l + 4) / 5;
    t[static_cast<size_t>(l)] = p > 100 ? 100 : p;
  }
  t[255] = 101;
  return t;
}
constexpr std::array<int, 256> kLevelTable = MakeTable();

}  // namespace

int LevelToPercent(int level) {
  if (level >= 255) return 100;
  if (level < 0) return 0;
  return kLevelTable[static_cast<size_t>(level)];
}

int PercentToLevel(int percent) {
  if (percent > 100) return 254;
  if (percent < 0) return 0;
  // Searching downward finds the highest match: 40 gives level 100, since 101 shows 41.
  for (int l = 254; l >= 0; --l) {
    if (kLevelTable[static_cast<size_t>(l)] == percent) return l;
  }
  return 0;  // unreachable: every percentage occurs
}

int LevelKeepingPercent(int level, int percent) {
  // Levels 3 to 5 all show 2, so PercentToLevel alone would turn 3 into 5.
  if (level >= 0 && level <= 255 && LevelToPercent(level) == percent) return level;
  return PercentToLevel(percent);
}

bool ReadPercentText(const char* text, int* percent) {
  if (text == nullptr) return false;
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  int value = 0;
  int digits = 0;
  for (; *p >= '0' && *p <= '9'; ++p, ++digits) {
    if (value <= 100) value = value * 10 + (*p - '0');  // past 100 it is refused anyway
  }
  if (digits == 0) return false;
  while (*p == ' ' || *p == '\t') ++p;
  if (*p == '%') ++p;
  while (*p == ' ' || *p == '\t') ++p;
  if (*p != '\0' || value > 100) return false;
  if (percent) *percent = value;
  return true;
}
