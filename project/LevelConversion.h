// Channel level (0..255) to the percentage shown to the user, and back.
#pragma once

// min(100, ceil(2 * level / 5)); below 0 gives 0, 255 and above give 100.
int LevelToPercent(int level);
// The highest level 0..254 that shows the percentage; above 100 gives 254, below 0 gives 0.
int PercentToLevel(int percent);

// The level for a percent left as shown or typed over a level: the level itself
// when it already shows that percent, so that a level read and not edited goes
// back byte for byte; otherwise PercentToLevel(percent).
int LevelKeepingPercent(int level, int percent);

// A level typed as a percent: digits with an optional "%" and spaces around
// ("40%", "40", " 40 % "). False for anything else and outside 0..100.
bool ReadPercentText(const char* text, int* percent);
