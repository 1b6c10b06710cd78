// The rules of the toolkit's drag tracker that need no window: which drag
// moves the bar itself, where a docking window would land, how a dropped bar
// floats, and which remembered places survive a drag.
#pragma once

#include "platform/base/Rect.h"

namespace ktdrag {

// Toolbars move live (the bar itself) when the toolkit allows it; other bars
// by an outline.
bool FullWindowDrag(BOOL fullWindowSetting, BOOL barWantsIt);

// A docking window always fills a row: until the drag rectangle's centre is
// inside the dock bar it would join, its drop rectangle runs the dock bar's
// whole length (left to right on a top or bottom dock bar, top to bottom on
// a left or right one).
RECT DockWindowDropRect(const RECT& drag, const RECT& dockBar, bool horizontalDockBar);

// The rectangle over which a dock bar takes a drop: an empty dock bar is
// widened to 8 pixels into the frame, then clipped to the frame's client
// area. `side` is the dock bar's CBRS_ALIGN_ bit.
RECT DockBarCatchRect(const RECT& dockBar, DWORD side, const RECT& frameClient);
// The dock bar takes the drop: its catch rectangle holds the cursor, or,
// when it can hold none (clipped away), meets the drag rectangle.
bool DockBarTakesDrop(const RECT& catchRect, const RECT& unclipped, POINT cursor, const RECT& drag);
// Whether a dock bar of this side and kind may take the bar at all.
bool DockBarQualifies(BOOL visible, DWORD dockBarSide, BOOL floatingDockBar, DWORD barDockStyle, DWORD barStyle);

// The style a bar dropped away from every dock bar floats with.
DWORD FloatStyle(bool wasHorizontal, bool flipped, DWORD barStyle);

// The bar's remembered places.
struct Places {
  UINT dockId = 0;
  RECT dockRect{0, 0, 0, 0};
  DWORD floatStyle = 0;
  POINT floatPos{-1, -1};
};
// After a completed drag: a bar that ends floating keeps the docked place it
// had when the drag began, and one that ends docked keeps its floating place
// from before the drag (a live drag floats the bar on its way, which must
// not count as a place it floated at).
Places AfterDrag(const Places& before, const Places& now, bool isFloating);

// Where a double click floats a docked bar: its last floating place, or,
// when that has a negative coordinate (it never floated), the top-left of
// its last docked place on the screen.
POINT ToggleFloatPoint(POINT mruFloatPos, const RECT& mruDockRectOnScreen);

}  // namespace ktdrag
