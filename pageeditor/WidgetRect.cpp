/*
 * Fits a rectangle into the panel: position and size are clamped first, then an overrun of the
 * right or bottom edge is resolved by shrinking or moving. The result reports only such an
 * overrun, not the clamping.
 */
#include "pageeditor/WidgetRect.h"

#include <algorithm>

#include "pageeditor/TPPageOb.h"

bool MakeWidgetRect(CRect* out, int x, int y, int width, int height, int kind) {
  const int minWidth = kind == kKindSlider ? 8 : 5;
  const int minHeight = kind == kKindSlider ? 30 : 5;
  bool changed = false;

  int left = std::clamp(x, 0, kPanelWidth);
  width = std::clamp(width, minWidth, kPanelWidth);
  if (left + width > kPanelWidth) {
    changed = true;
    // Shrinking may go below the minimum width; only a start in the last column or beyond moves
    // left instead.
    if (left < kPanelWidth - 1)
      width = kPanelWidth - left;
    else
      left -= width;
  }
  int top = std::clamp(y, 0, kPanelHeight);
  height = std::clamp(height, minHeight, kPanelHeight);
  int bottom = 0;
  if (top + height > kPanelHeight) {
    changed = true;
    if (top == kPanelHeight) {
      top = kPanelHeight - height;
      bottom = kPanelHeight;
    } else {
      height = kPanelHeight - top;
      bottom = top + height;
    }
  } else {
    bottom = top + height;
  }
  if (out) out->SetRect(left, top, left + width, bottom);
  return changed;
}

bool ClampWidgetRect(CRect* rect, int kind) {
  if (!rect) return false;
  // The coordinates are passed by value, so the same rectangle can be input and output.
  return MakeWidgetRect(rect, rect->left, rect->top, rect->Width(), rect->Height(), kind);
}
