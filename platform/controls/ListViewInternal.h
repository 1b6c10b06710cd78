// The parts of the list view that need no window: where rows and columns lie,
// what a point hits, where the keyboard moves the focus and what a click does
// to the selection. The control uses them; tests check them alone.
#pragma once

#include <vector>

#include "platform/controls/ListView.h"

namespace controls::listview {

// One column as it lies on screen (display order), in client coordinates.
struct ColumnSpan {
  int subItem = 0;
  int left = 0;
  int width = 0;
};

// Where the rows of a report lie.
struct Geometry {
  int headerHeight = 0;  // the rows start below it
  int rowHeight = 16;
  int top = 0;      // the first row shown
  int scrollX = 0;  // pixels scrolled to the left
  int clientWidth = 0;
  int clientHeight = 0;
  int count = 0;
  std::vector<ColumnSpan> columns;  // display order, left already less scrollX
  int stateWidth = 0;               // check box or state image before the icon, 0 for none
  int iconWidth = 0;                // the small image before the label, 0 for none
  bool fullRowSelect = false;
};

// Rows wholly visible, at least one.
int RowsPerPage(const Geometry& g);
// The top of row i in client coordinates.
int RowTop(const Geometry& g, int i);
// The column span of a subitem, or null.
const ColumnSpan* SpanOf(const Geometry& g, int subItem);
// Rectangles of an item (LVIR_ codes) and of a subitem's cell.
RECT ItemRect(const Geometry& g, int item, int code);
RECT SubItemRect(const Geometry& g, int item, int subItem, int code);

struct Hit {
  int item = -1;
  int subItem = 0;
  UINT flags = LVHT_NOWHERE;
};
// What a point hits: LVM_HITTEST (subItems false) or LVM_SUBITEMHITTEST.
Hit HitTest(const Geometry& g, POINT p, bool subItems);

// The focus item after a navigation key (VK_UP, VK_DOWN, VK_HOME, VK_END,
// VK_PRIOR, VK_NEXT), or the same index for other keys.
int KeyTarget(const Geometry& g, int focus, int vk);
// The top row that shows item i (whole rows), given the current top.
int TopToShow(const Geometry& g, int i);

// What a click or a navigation does to the selection.
enum class Gesture { Plain, Ctrl, Shift, CtrlShift };
struct SelectionStep {
  bool clearOthers = false;  // deselect everything else first
  bool toggle = false;       // flip the item instead of selecting it
  bool select = true;        // select [from, to] (when not toggling)
  int from = -1;             // the range the step selects, inclusive
  int to = -1;
  int mark = -1;             // the selection mark (anchor) afterwards
};
// `keyboard`: a navigation key rather than a click (Ctrl then only moves the focus).
SelectionStep StepFor(Gesture gesture, bool singleSelect, bool keyboard, int item, int mark);

}  // namespace controls::listview
