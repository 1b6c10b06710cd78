// Channel level (0..255) to the percentage shown to the user, and back.
#pragma once

// min(100, ceil(2 * level / 5)); below 0 gives 0, 255 and above give 100.
int LevelToPercent(int level);
// The highest level 0..254 that shows the percentage; above 100 gives 254, below 0 gives 0.
int PercentToLevel(int percent);
