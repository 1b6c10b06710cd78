// Widget rectangles kept inside the 320 x 240 panel screen.
#pragma once

#include "platform/base/Rect.h"

constexpr int kPanelWidth = 320;
constexpr int kPanelHeight = 240;

// Fills out from x, y, width and height, moved and sized to stay on the
// screen with at least the kind's minimum size (5 x 5; 8 x 30 for a slider).
// True when the rectangle had to be moved or shrunk to fit the screen.
bool MakeWidgetRect(CRect* out, int x, int y, int width, int height, int kind);
// The same applied to an existing rectangle.
bool ClampWidgetRect(CRect* rect, int kind);
