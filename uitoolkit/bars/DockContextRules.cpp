/*
 * Works out, from rectangles, points and style bits alone, where a dragged control bar may land
 * and which style and places it keeps. No function touches a window or holds state, so a result
 * depends on the arguments only. DockBarCatchRect and DockBarTakesDrop belong together: the first
 * reports a catch area that was clipped away as an empty rectangle, and the second takes that as
 * the sign to test overlap with the drag rectangle instead of the cursor.
 */
#include "uitoolkit/bars/DockContextRules.h"

#include <algorithm>

#include "platform/framework/ControlBar.h"

namespace ktdrag {

namespace {
constexpr LONG kEmptyDepth = 8;

// The right and bottom edges lie outside, so two rectangles that share an edge cannot both hold a
// point.
bool Contains(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }
bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
}  // namespace

bool FullWindowDrag(BOOL fullWindowSetting, BOOL barWantsIt) { return fullWindowSetting && barWantsIt; }

RECT DockWindowDropRect(const RECT& drag, const RECT& dockBar, bool horizontalDockBar) {
  const POINT centre{(drag.left + drag.right) / 2, (drag.top + drag.bottom) / 2};
  if (Contains(dockBar, centre)) return drag;
  RECT out = drag;
  if (horizontalDockBar) {
    out.left = dockBar.left;
    out.right = dockBar.right;
  } else {
    out.top = dockBar.top;
    out.bottom = dockBar.bottom;
  }
  return out;
}

RECT DockBarCatchRect(const RECT& dockBar, DWORD side, const RECT& frameClient) {
  RECT r = dockBar;
  if (side & CBRS_ORIENT_HORZ) {
    // An empty top dock bar with top and bottom at 50 catches from 50 to 58; a bottom one at 600
    // grows upwards, from 592 to 600.
    if (r.bottom <= r.top) {
      if (side & CBRS_ALIGN_TOP)
        r.bottom = r.top + kEmptyDepth;
      else
        r.top = r.bottom - kEmptyDepth;
    }
  } else if (r.right <= r.left) {
    if (side & CBRS_ALIGN_LEFT)
      r.right = r.left + kEmptyDepth;
    else
      r.left = r.right - kEmptyDepth;
  }
  RECT clipped{std::max(r.left, frameClient.left), std::max(r.top, frameClient.top),
               std::min(r.right, frameClient.right), std::min(r.bottom, frameClient.bottom)};
  if (IsEmpty(clipped)) return RECT{0, 0, 0, 0};
  return clipped;
}

bool DockBarTakesDrop(const RECT& catchRect, const RECT& unclipped, POINT cursor, const RECT& drag) {
  if (!IsEmpty(catchRect)) return Contains(catchRect, cursor);
  const RECT meet{std::max(unclipped.left, drag.left), std::max(unclipped.top, drag.top),
                  std::min(unclipped.right, drag.right), std::min(unclipped.bottom, drag.bottom)};
  return !IsEmpty(meet);
}

bool DockBarQualifies(BOOL visible, DWORD dockBarSide, BOOL floatingDockBar, DWORD barDockStyle, DWORD barStyle) {
  if (!visible || !(dockBarSide & barDockStyle & CBRS_ALIGN_ANY)) return false;
  return !floatingDockBar || (barStyle & CBRS_FLOAT_MULTI);
}

DWORD FloatStyle(bool wasHorizontal, bool flipped, DWORD barStyle) {
  // A horizontal bar that was flipped stands upright, so true and true give CBRS_ALIGN_LEFT.
  const bool lying = wasHorizontal != flipped;
  return (lying ? CBRS_ALIGN_TOP : CBRS_ALIGN_LEFT) | (barStyle & CBRS_FLOAT_MULTI);
}

Places AfterDrag(const Places& before, const Places& now, bool isFloating) {
  Places out = now;
  if (isFloating) {
    out.dockId = before.dockId;
    out.dockRect = before.dockRect;
  } else {
    out.floatStyle = before.floatStyle;
    out.floatPos = before.floatPos;
  }
  return out;
}

POINT ToggleFloatPoint(POINT mruFloatPos, const RECT& mruDockRectOnScreen) {
  if (mruFloatPos.x < 0 || mruFloatPos.y < 0) return POINT{mruDockRectOnScreen.left, mruDockRectOnScreen.top};
  return mruFloatPos;
}

}  // namespace ktdrag
