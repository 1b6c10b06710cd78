// The arithmetic of the toolkit's dock bars, apart from any window: how a row
// of docking windows shares the side's length, where sashes go, how far a
// sash may be dragged and what dragging it does to the windows beside it.
// CKTDockBar gathers its rows into these records, asks, and applies.
#pragma once

#include <vector>

#include "platform/base/Types.h"

namespace ktdock {

// Sashes are this thick; across a left or right dock bar a row sash moves the
// running offset one pixel further than across a top or bottom one.
constexpr int kSashSize = 6;

enum class Side { Top, Bottom, Left, Right };

// One visible bar of a row, in row order, measured along the row.
struct RowEntry {
  bool dockWindow = false;  // a docking window (takes a share of the row)
  int length = 0;           // current length along the row
  int caption = 0;          // a docking window's caption size: it never gets shorter
  int docked = 0;           // a docking window's docked length for this side
  bool newcomer = false;    // just docked or shown: keeps its docked length, the others make room
};

// What a dock bar adds to (or takes from) the thickness of its rows: the
// closing row sash of a top or left dock bar whose last row holds docking
// windows, and the edge a dock bar leaves towards the client area.
int EdgeAllowance(Side side, bool lastRowHasWindows);

// Whether a sash stands before entry i: the entry or the one before it is a
// docking window and docking windows lie on both sides of the place.
bool SashBefore(const std::vector<RowEntry>& row, size_t i);
// What the bars that are not docking windows take of the row, with a sash
// per place between docking windows.
int LengthUsedByOthers(const std::vector<RowEntry>& row);
// The row fills the side exactly and holds no newcomer.
bool RowFits(const std::vector<RowEntry>& row, int available);

// The lengths a row's docking windows take so that the row fills the side
// (entries that are not docking windows keep theirs). The docking windows are
// taken at their docked lengths; room that is left or missing is shared out
// in equal integer shares in row order, none going below its caption; a
// newcomer keeps its docked length and takes what the sharing leaves over.
// A lone docking window takes all the room the others leave.
std::vector<int> FitRow(const std::vector<RowEntry>& row, int available);

// A sash's limits and its value as it is dragged. Row sashes measure the
// row's thickness, window sashes their position along the row.
struct SashRange {
  int start = 0;
  int minimum = 0;
  int maximum = 0;
};
// The value after the mouse moved `movement` pixels (right or down) from where
// tracking began; `reversed` for row sashes of right and bottom dock bars,
// whose rows grow as the mouse moves left or up.
int TrackSash(const SashRange& range, int movement, bool reversed);

// A row sash: the row may shrink to the thickness its other bars need and
// grow by all the room the side has left.
SashRange RowSashRange(int rowThickness, int minimumThickness, int roomOnSide);

// A window sash at `position` with the row's docking windows (lengths and
// captions, row order) of which `firstAfter` is the first after the sash.
SashRange WindowSashRange(int position, const std::vector<int>& lengths, const std::vector<int>& captions,
                          size_t firstAfter);
// The windows' lengths after the sash moved by diff: the windows before it,
// nearest first, take diff and the windows after it -diff, none below its
// caption, what one cannot take passing on to the next.
std::vector<int> ApplyWindowSash(const std::vector<int>& lengths, const std::vector<int>& captions,
                                 size_t firstAfter, int diff);

}  // namespace ktdock
