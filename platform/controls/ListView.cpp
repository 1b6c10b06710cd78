// List views in report mode: items in rows, their subitems in the columns of a
// header, small images and check boxes before the label, single and multiple
// selection with a focus item and a selection mark, sorting through the
// caller's comparison, in-place label editing and virtual lists whose items
// the parent keeps (LVS_OWNERDATA). Painting and hit testing cost what is
// visible: only the rows on screen are looked at.
#include <algorithm>
#include <cstring>
#include <memory>
#include <numeric>
#include <set>

#include "platform/controls/ControlsInternal.h"
#include "platform/controls/ListView.h"
#include "platform/controls/ListViewInternal.h"
#include "platform/gdi/StylePainter.h"
#include "platform/window/Wheel.h"

namespace controls {

// ---- Geometry without a window ---------------------------------------------

namespace listview {

namespace {
// The two layouts share one Geometry: a positive listColumnWidth means items flow down and then
// into the next column (LVS_LIST), and zero means a report with one item to a row. GeometryOf
// fills the field in list mode alone.
bool IsList(const Geometry& g) {
  return g.listColumnWidth > 0;
}
}  // namespace

// Counts whole rows: a height of 205 with a header of 20 and rows of 18 gives 185 / 18 = 10. The
// result is at least 1 even in a window too small for a row, so callers may divide by it.
int ItemsPerColumn(const Geometry& g) {
  return std::max(1, (g.clientHeight - g.headerHeight) / std::max(1, g.rowHeight));
}

// Counts whole columns, so 350 pixels with columns 100 wide give 3. A window narrower than one
// column still counts as showing one, which keeps the paging and clamping below above zero.
int VisibleColumns(const Geometry& g) {
  return IsList(g) ? std::max(1, g.clientWidth / g.listColumnWidth) : 1;
}

int RowsPerPage(const Geometry& g) {
  return ItemsPerColumn(g) * VisibleColumns(g);
}

// In a list the row depends on the item's place in its column and not on the scroll position,
// which moves it sideways instead. In a report an item above the top row gets a y above the
// header's lower edge, down to negative values.
int RowTop(const Geometry& g, int i) {
  if (IsList(g)) return (i % ItemsPerColumn(g)) * g.rowHeight;
  return g.headerHeight + (i - g.top) * g.rowHeight;
}

// Looks up by the data's subitem number, not by column index or display position, because the
// caller may give a column any subitem. Null means that no column shows it.
const ColumnSpan* SpanOf(const Geometry& g, int subItem) {
  for (const ColumnSpan& c : g.columns)
    if (c.subItem == subItem) return &c;
  return nullptr;
}

namespace {

// Starts from the scrolled origin, so without columns the left and right edges agree and a row's
// rectangle is empty. The minimum is taken over all columns rather than read from the first.
int ColumnsLeft(const Geometry& g) {
  int left = -g.scrollX;
  for (const ColumnSpan& c : g.columns) left = std::min(left, c.left);
  return left;
}
int ColumnsRight(const Geometry& g) {
  int right = -g.scrollX;
  for (const ColumnSpan& c : g.columns) right = std::max(right, c.left + c.width);
  return right;
}

// The pieces of the first column's cell: state image, small image, label.
struct FirstCell {
  // The three pieces lie side by side from left to right and may be empty, since FirstCellOf cuts
  // each one off at the column's right edge.
  RECT state{};
  RECT icon{};
  RECT label{};
};
// LVS_LIST: the left edge of the column that holds item i.
int ListLeft(const Geometry& g, int item) {
  // Here g.top counts columns, not items. With 10 items a column, top 1 and columns 120 wide, item
  // 25 is in column 2 and starts at (2 - 1) * 120 = 120.
  return (item / ItemsPerColumn(g) - g.top) * g.listColumnWidth;
}

// Each piece is clipped to the cell. A column from 0 to 30 with 17 pixels for the state image and
// 18 for the icon gives state 0..17, icon 17..30 and an empty label at 30, so a narrow column
// never spills into its neighbour.
FirstCell FirstCellOf(const Geometry& g, int item) {
  const int y = RowTop(g, item);
  const ColumnSpan* c = SpanOf(g, 0);
  // When no column shows subitem 0 the cell collapses to zero width at the scrolled origin, so
  // nothing of the label is drawn or hit.
  int left = c ? c->left : -g.scrollX;
  int right = c ? c->left + c->width : left;
  if (IsList(g)) {
    left = ListLeft(g, item);
    right = left + g.listColumnWidth;
  }
  FirstCell f;
  int x = left;
  f.state = RECT{x, y, std::min(right, x + g.stateWidth), y + g.rowHeight};
  x += g.stateWidth;
  f.icon = RECT{std::min(right, x), y, std::min(right, x + g.iconWidth), y + g.rowHeight};
  x += g.iconWidth;
  f.label = RECT{std::min(right, x), y, right, y + g.rowHeight};
  return f;
}

}  // namespace

// Codes other than the icon, the label and the select bounds get the full bounds. In a report
// these span all columns from the leftmost to the rightmost edge; in a list they span the item's
// own cell.
RECT ItemRect(const Geometry& g, int item, int code) {
  const int y = RowTop(g, item);
  const FirstCell f = FirstCellOf(g, item);
  switch (code) {
    case LVIR_ICON:
      return f.icon;
    case LVIR_LABEL:
      return f.label;
    case LVIR_SELECTBOUNDS:
      // The select bounds begin at the icon and leave the state image out. With full-row select
      // they run on to the right end of the last column.
      if (g.fullRowSelect && !IsList(g)) return RECT{f.icon.left, y, ColumnsRight(g), y + g.rowHeight};
      return RECT{f.icon.left, y, f.label.right, y + g.rowHeight};
    default:
      if (IsList(g)) return RECT{f.state.left, y, f.label.right, y + g.rowHeight};
      return RECT{ColumnsLeft(g), y, ColumnsRight(g), y + g.rowHeight};
  }
}

// Subitem 0 goes through ItemRect, where the label's bounds differ from the whole row. A list
// shows no subitems, and a subitem without a column has no place, so both give an empty rectangle.
RECT SubItemRect(const Geometry& g, int item, int subItem, int code) {
  if (subItem == 0) return ItemRect(g, item, code);
  if (IsList(g)) return RECT{0, 0, 0, 0};
  const int y = RowTop(g, item);
  const ColumnSpan* c = SpanOf(g, subItem);
  if (!c) return RECT{0, 0, 0, 0};
  if (code == LVIR_ICON) return RECT{c->left, y, c->left + g.iconWidth, y + g.rowHeight};
  return RECT{c->left, y, c->left + c->width, y + g.rowHeight};
}

// Works from the geometry alone. A point outside the window yields its direction flags, two of
// them at a corner, and no item; a point inside that meets nothing yields the Hit as it was
// constructed.
Hit HitTest(const Geometry& g, POINT p, bool subItems) {
  Hit h;
  UINT outside = 0;
  if (p.y < 0) outside |= LVHT_ABOVE;
  if (p.y >= g.clientHeight) outside |= LVHT_BELOW;
  if (p.x < 0) outside |= LVHT_TOLEFT;
  if (p.x >= g.clientWidth) outside |= LVHT_TORIGHT;
  if (outside) {
    h.flags = outside;
    return h;
  }
  if (p.y < g.headerHeight) return h;
  if (IsList(g)) {
    const int perColumn = ItemsPerColumn(g);
    const int rowInColumn = p.y / std::max(1, g.rowHeight);
    // Turns the point back into an index: with top 1, columns 120 wide and 10 items each, x 130
    // and row 3 give (1 + 1) * 10 + 3 = 23.
    const int i = (g.top + p.x / g.listColumnWidth) * perColumn + rowInColumn;
    // The strip below the last whole row belongs to no item; without the first test it would be
    // taken for the top of the next column.
    if (rowInColumn >= perColumn || i >= g.count) return h;
    const FirstCell f = FirstCellOf(g, i);
    // The pieces are tested from left to right, so comparing with each right edge is enough. An
    // absent state image or icon has zero width and is passed over.
    h.flags = p.x < f.state.right ? LVHT_ONITEMSTATEICON : p.x < f.icon.right ? LVHT_ONITEMICON : LVHT_ONITEMLABEL;
    h.item = i;
    return h;
  }
  const int row = g.top + (p.y - g.headerHeight) / std::max(1, g.rowHeight);
  if (row < 0 || row >= g.count) return h;
  const ColumnSpan* under = nullptr;
  for (const ColumnSpan& c : g.columns)
    if (p.x >= c.left && p.x < c.left + c.width) under = &c;
  // Right of the last column there is nothing to hit, even with full-row select.
  if (!under) return h;
  if (under->subItem == 0) {
    const FirstCell f = FirstCellOf(g, row);
    if (p.x < f.state.right)
      h.flags = LVHT_ONITEMSTATEICON;
    else if (p.x < f.icon.right)
      h.flags = LVHT_ONITEMICON;
    else
      h.flags = LVHT_ONITEMLABEL;
    h.item = row;
    return h;
  }
  // Without subItems and without full-row select, a point in another column misses the row. With
  // full-row select alone the row is hit but subItem is left untouched, which is how ButtonDown
  // asks; ButtonUp and DoubleClick ask for the subitem as well.
  if (subItems || g.fullRowSelect) {
    h.item = row;
    h.flags = LVHT_ONITEMLABEL;
    if (subItems) h.subItem = under->subItem;
  }
  return h;
}

// Gives the item a navigation key leads to, clamped to the items there are. It returns -1 for an
// empty list and the focus itself for a key it does not know; the caller moves focus and scrolls.
int KeyTarget(const Geometry& g, int focus, int vk) {
  if (g.count <= 0) return -1;
  const int last = g.count - 1;
  if (IsList(g)) {
    const int perColumn = ItemsPerColumn(g);
    const int columns = VisibleColumns(g);
    // With no focus item the sideways and page keys start from item 0.
    const int from = std::max(0, focus);
    switch (vk) {
      case VK_LEFT:
        // A move of one column keeps the row, and is dropped when there is no item there. With 10
        // items a column and 25 items, Right from 12 gives 22, while Right from 18 would need 28
        // and stays.
        return from >= perColumn ? from - perColumn : from;
      case VK_RIGHT:
        return from + perColumn <= last ? from + perColumn : from;
      case VK_PRIOR:
        // Pages by one column less than is visible so that one column stays in sight: with 3
        // columns of 10 the focus moves by 20. With one visible column it still moves by a whole
        // column.
        return std::max(0, from - std::max(1, columns - 1) * perColumn);
      case VK_NEXT:
        return std::min(last, from + std::max(1, columns - 1) * perColumn);
      default:
        break;
    }
  }
  const int page = RowsPerPage(g);
  // The last item that is wholly in view, or the last item of all when the list ends before the
  // page does.
  const int bottom = std::min(last, g.top + page - 1);
  switch (vk) {
    case VK_UP:
      return focus < 0 ? 0 : std::max(0, focus - 1);
    case VK_DOWN:
      return focus < 0 ? 0 : std::min(last, focus + 1);
    case VK_HOME:
      return 0;
    case VK_END:
      return last;
    case VK_PRIOR:
      // The first press goes to the top row in view and the next one turns the page.
      if (focus != g.top) return std::clamp(g.top, 0, last);
      return std::max(0, focus - (page - 1));
    case VK_NEXT:
      if (focus != bottom) return bottom;
      // With top 10 and 8 rows a page, Page Down goes from 12 to 17, then from 17 to 24. Scrolling
      // 24 into view makes 17 the top row, so one row carries over between pages.
      return std::min(last, focus + (page - 1));
    default:
      return focus;
  }
}

// Finds the smallest scroll that brings item i wholly into view, and returns the current top when
// it is there already. The result is in the unit of g.top: columns in a list, rows in a report.
int TopToShow(const Geometry& g, int i) {
  if (IsList(g)) {
    const int perColumn = ItemsPerColumn(g);
    const int column = i / perColumn, columns = VisibleColumns(g);
    // Rounded up, so 25 items at 10 a column make 3 columns and the last, partly filled one can be
    // reached.
    const int total = (g.count + perColumn - 1) / perColumn;
    int first = g.top;
    if (column < first) first = column;
    if (column >= first + columns) first = column - columns + 1;
    return std::clamp(first, 0, std::max(0, total - columns));
  }
  const int rows = RowsPerPage(g);
  int top = g.top;
  if (i < top) top = i;
  // With top 0 and 8 rows, item 10 gives 10 - 8 + 1 = 3, which shows rows 3 to 10. The clamp after
  // it keeps blank rows from opening up below the last item.
  if (i >= top + rows) top = i - rows + 1;
  return std::clamp(top, 0, std::max(0, g.count - rows));
}

// Decides what a click or key does to the selection without touching the list; ApplyStep carries
// it out. The mark is the fixed end of a Shift range, so gestures that extend a range, and Ctrl
// with the keyboard, hand the old mark on.
SelectionStep StepFor(Gesture gesture, bool singleSelect, bool keyboard, int item, int mark) {
  SelectionStep s;
  s.from = s.to = item;
  s.mark = item;
  if (singleSelect) {
    s.clearOthers = true;
    // In a single-selection list Ctrl with the keyboard moves the focus and leaves the selection
    // alone, and a Ctrl click toggles the item. Shift has no range to extend here and acts like a
    // plain gesture.
    if (gesture == Gesture::Ctrl || gesture == Gesture::CtrlShift) {
      if (keyboard) {
        s.clearOthers = false;
        s.select = false;
        s.mark = mark;
      } else {
        s.toggle = true;
      }
    }
    return s;
  }
  // Without a mark the item itself is the anchor, so the first Shift click selects one item and
  // sets the mark there.
  const int anchor = mark < 0 ? item : mark;
  switch (gesture) {
    case Gesture::Plain:
      s.clearOthers = true;
      break;
    case Gesture::Ctrl:
      if (keyboard) {
        s.select = false;
        s.mark = mark;
      } else {
        s.toggle = true;
      }
      break;
    case Gesture::Shift:
      s.clearOthers = true;
      // With the mark at 5, a Shift click on 2 selects 2 to 5 and leaves the mark at 5, so a later
      // one on 8 selects 5 to 8 and drops 2 to 4.
      s.from = std::min(anchor, item);
      s.to = std::max(anchor, item);
      s.mark = anchor;
      break;
    case Gesture::CtrlShift:
      // Like Shift, but clearOthers is not set, so the range is added to what is selected already.
      s.from = std::min(anchor, item);
      s.to = std::max(anchor, item);
      s.mark = anchor;
      break;
  }
  return s;
}

}  // namespace listview

// ---- The control -------------------------------------------------------------

namespace {

using listview::Geometry;

// Both timers run on the list window itself and are told apart by these ids in WM_TIMER.
constexpr UINT_PTR kEditTimer = 1;
constexpr UINT_PTR kSearchTimer = 2;
constexpr UINT kEditDelay = 500;  // ms a second click waits before the label opens for editing
// Milliseconds without typing after which the collected search prefix is thrown away.
constexpr UINT kSearchPause = 1000;
// MeasureColumn adds the same margins that PaintRow leaves around the text, so a change to either
// one must reach both or fitted columns will cut their text short.
constexpr int kLabelMargin = 2;
constexpr int kSubItemMargin = 6;
constexpr int kEditId = 1;
// Window properties on the edit control through which EditProc finds the list and the window
// procedure it replaced. They are set in BeginEdit and removed at WM_NCDESTROY.
constexpr const char* kEditOwnerProp = "Kestrune.ListViewEditOwner";
constexpr const char* kEditProcProp = "Kestrune.ListViewEditProc";

struct SubItem {
  CString text;
  // Set when the text was given as LPSTR_TEXTCALLBACK: the stored text is then empty and TextOf
  // asks the parent each time.
  bool callback = false;
  bool hasImage = false;  // a subitem shows an image only once it is given one
  int image = 0;
};

struct Item {
  SubItem label;
  int image = 0;
  LPARAM lParam = 0;
  // LVIS_SELECTED is kept out of here as well. It lives in ListViewState::selected, and
  // StateOfItem joins the two, so code that writes this field directly must strip both bits.
  UINT state = 0;  // without LVIS_FOCUSED, which the control keeps as an index
  int indent = 0;
  // Grows when a subitem is first set, so it may be shorter than the number of columns. Readers
  // must check the size and take a missing entry as empty.
  std::vector<SubItem> subs;  // subs[k] is subitem k + 1
};

struct Column {
  int fmt = LVCFMT_LEFT;
  int width = 0;
  CString text;
  // Which subitem of each item the column shows. It starts as the column's index but is separate
  // from it: deleting or inserting other columns leaves it as it is.
  int subItem = 0;
  int image = -1;
};

struct ListViewState : ControlState {
  std::vector<Item> items;
  int ownerCount = 0;              // LVS_OWNERDATA: the number of items the parent keeps
  // The selected items, by index, for both kinds of list: a click or a key then
  // costs what is selected, not what the list holds.
  std::set<int> selected;
  std::vector<Column> columns;
  // Holds each column index exactly once. Inserting and deleting columns renumbers the entries,
  // and LVM_SETCOLUMNORDERARRAY rejects anything that is not a permutation.
  std::vector<int> order;          // display position -> column index
  HWND header = nullptr;
  HIMAGELIST normalImages = nullptr;
  HIMAGELIST smallImages = nullptr;
  HIMAGELIST stateImages = nullptr;
  DWORD exStyle = 0;
  // The first row in view in a report, but the first column of items in a list. UpdateScrollBars
  // brings it back into range after the contents or the size change.
  int top = 0;
  // Pixels the columns of a report are scrolled to the left; UpdateScrollBars keeps it at 0 in a
  // list.
  int scrollX = 0;
  // Index of the item with the focus, or -1 for none. It is separate from `focused`, which tells
  // whether the window has the keyboard.
  int focus = -1;
  // The selection mark, the anchor from which Shift extends a range; -1 for none.
  int mark = -1;
  bool focused = false;
  bool noRedraw = false;
  int listColumnWidth = 0;  // LVS_LIST: set with LVM_SETCOLUMNWIDTH; 0 for the default
  COLORREF bkColor = CLR_DEFAULT;
  COLORREF textColor = CLR_DEFAULT;
  COLORREF textBkColor = CLR_DEFAULT;
  UINT callbackMask = 0;
  // A click in progress.
  int pressItem = -1;
  bool pressed = false;
  bool editPending = false;  // the click landed on the focused item's label: edit after a pause
  // The label being edited.
  HWND edit = nullptr;
  int editItem = -1;
  // True while EndEdit runs, because the focus change and the notification in it can lead back
  // into EndEdit.
  bool editEnding = false;
  CString search;
};

bool OwnerData(HWND hwnd) {
  return StyleOf(hwnd) & LVS_OWNERDATA;
}
// LVS_LIST: items in columns that scroll sideways. The icon views are shown as a report without its header.
bool ListMode(HWND hwnd) {
  return (StyleOf(hwnd) & LVS_TYPEMASK) == LVS_LIST;
}
bool SingleSel(HWND hwnd) {
  return StyleOf(hwnd) & LVS_SINGLESEL;
}
int Count(HWND hwnd, const ListViewState* s) {
  return OwnerData(hwnd) ? s->ownerCount : static_cast<int>(s->items.size());
}
bool ValidItem(HWND hwnd, const ListViewState* s, int i) {
  return i >= 0 && i < Count(hwnd, s);
}

// Whether the list is still there after a notification: its parent may close
// the window that holds it (a double click that ends a dialog).
bool Alive(HWND hwnd, const ListViewState* s) {
  // Compares the pointer without reading through it, so it may be called when s is already freed.
  // The second test covers a handle that is a window again but carries other state.
  return IsWindow(hwnd) && StateOf<ListViewState>(hwnd) == s;
}

// The tallest of the text line, the two kinds of image and the check box sets the height of all
// rows alike. Scrolling, hit testing and painting rely on that uniform height to turn pixels into
// indices by a division.
int RowHeight(const ListViewState* s) {
  int h = LineHeight(FontOf(s)) + 3;
  int cx = 0, cy = 0;
  if (s->smallImages && ImageList_GetIconSize(s->smallImages, &cx, &cy)) h = std::max(h, cy + 1);
  if (s->stateImages && ImageList_GetIconSize(s->stateImages, &cx, &cy)) h = std::max(h, cy + 1);
  if (s->exStyle & LVS_EX_CHECKBOXES) h = std::max(h, StylePainter::kListCheckBoxSize + 3);
  return h;
}

int HeaderHeight(HWND hwnd, const ListViewState* s) {
  if (!s->header || (StyleOf(hwnd) & LVS_NOCOLUMNHEADER)) return 0;
  RECT r;
  GetWindowRect(s->header, &r);
  // Reads the header's own WS_VISIBLE bit. IsWindowVisible would also say no while a parent is
  // still hidden, and the rows would then be laid out under the header until the window is shown.
  return (StyleOf(s->header) & WS_VISIBLE) ? r.bottom - r.top : 0;
}

// Check boxes win over a state image list when both are present, as they do in PaintRow. Zero
// means the cell has no room for a state image.
int StateWidth(const ListViewState* s) {
  if (s->exStyle & LVS_EX_CHECKBOXES) return StylePainter::kListCheckBoxSize + 4;
  int cx = 0, cy = 0;
  if (s->stateImages && ImageList_GetIconSize(s->stateImages, &cx, &cy)) return cx + 2;
  return 0;
}
int IconWidth(const ListViewState* s) {
  int cx = 0, cy = 0;
  if (s->smallImages && ImageList_GetIconSize(s->smallImages, &cx, &cy)) return cx + 2;
  return 0;
}

int TotalWidth(const ListViewState* s) {
  int w = 0;
  for (const Column& c : s->columns) w += std::max(0, c.width);
  return w;
}

// Takes a snapshot of everything the layout depends on. It does not follow later changes, so take
// a new one after a scroll, a column change or a notification in which the parent may have altered
// the list.
Geometry GeometryOf(HWND hwnd, const ListViewState* s) {
  Geometry g;
  RECT c;
  GetClientRect(hwnd, &c);
  g.clientWidth = c.right;
  g.clientHeight = c.bottom;
  g.headerHeight = HeaderHeight(hwnd, s);
  g.rowHeight = RowHeight(s);
  g.top = s->top;
  g.scrollX = s->scrollX;
  g.count = Count(hwnd, s);
  g.stateWidth = StateWidth(s);
  g.iconWidth = IconWidth(s);
  g.fullRowSelect = (s->exStyle & LVS_EX_FULLROWSELECT) != 0;
  if (ListMode(hwnd)) {
    g.headerHeight = 0;
    g.scrollX = 0;
    // The default column fits about sixteen average characters after the images.
    const int average = std::max(1, TextWidth(FontOf(s), "abcdefghijklmnopqrstuvwxyz", 26) / 26);
    // LVM_SETCOLUMNWIDTH overrides the default. The average comes from the width of the alphabet
    // divided by 26 and is at least 1, so the column width stays above zero, which is what marks
    // the geometry as a list.
    g.listColumnWidth = s->listColumnWidth > 0 ? s->listColumnWidth : g.stateWidth + g.iconWidth + 16 * average;
  }
  // Columns are laid out in display order: widths 100 and 50 with scrollX 30 give left edges -30
  // and 70. The spans therefore match s->order position by position, and PaintRow indexes both
  // with the same number.
  int x = -s->scrollX;
  for (int i : s->order) {
    const Column& col = s->columns[static_cast<size_t>(i)];
    g.columns.push_back(listview::ColumnSpan{col.subItem, x, std::max(0, col.width)});
    x += std::max(0, col.width);
  }
  if (g.columns.empty()) {
    // Without columns the first one is as wide as the window, so that items still show.
    g.columns.push_back(listview::ColumnSpan{0, -s->scrollX, c.right});
  }
  return g;
}

// ---- Item data ----

// Asks the parent for what the item leaves to it (LVN_GETDISPINFO).
void AskParent(HWND hwnd, LVITEM* item) {
  NMLVDISPINFO di;
  di.item = *item;
  NotifyParent(hwnd, &di.hdr, LVN_GETDISPINFO);
  *item = di.item;
}

// Returns a copy of the label (sub 0) or a subitem's text. Stored text is returned directly; a
// virtual list and callback text go to the parent, so a call here can run the parent's code. The
// index i must be valid.
CString TextOf(HWND hwnd, const ListViewState* s, int i, int sub) {
  bool callback = OwnerData(hwnd);
  LPARAM lParam = 0;
  if (!callback) {
    const Item& it = s->items[static_cast<size_t>(i)];
    lParam = it.lParam;
    if (sub == 0) {
      if (!it.label.callback) return it.label.text;
    } else {
      const size_t k = static_cast<size_t>(sub - 1);
      // A subitem that was never set reads as empty rather than being asked for.
      if (k >= it.subs.size()) return CString();
      if (!it.subs[k].callback) return it.subs[k].text;
    }
    callback = true;
  }
  // A parent that fills this buffer is limited to 259 characters and the terminator; one that
  // points pszText at its own string is not.
  char buffer[260] = {};
  LVITEM item;
  item.mask = LVIF_TEXT;
  item.iItem = i;
  item.iSubItem = sub;
  item.pszText = buffer;
  item.cchTextMax = static_cast<int>(sizeof buffer);
  item.lParam = lParam;
  AskParent(hwnd, &item);
  if (!item.pszText || item.pszText == LPSTR_TEXTCALLBACK) return CString();
  // The parent may point at its own text instead of filling the buffer.
  if (item.pszText == buffer) buffer[sizeof buffer - 1] = '\0';
  return CString(item.pszText);
}

// A stored image is returned as it is. For a virtual list or I_IMAGECALLBACK the parent is asked,
// starting from image 0, so a parent that leaves the field alone gets the first image.
int ImageOf(HWND hwnd, const ListViewState* s, int i) {
  if (!OwnerData(hwnd) && s->items[static_cast<size_t>(i)].image != I_IMAGECALLBACK)
    return s->items[static_cast<size_t>(i)].image;
  LVITEM item;
  item.mask = LVIF_IMAGE;
  item.iItem = i;
  item.iImage = 0;
  if (!OwnerData(hwnd)) item.lParam = s->items[static_cast<size_t>(i)].lParam;
  AskParent(hwnd, &item);
  return item.iImage;
}

// The image of a subitem (LVS_EX_SUBITEMIMAGES), or -1 for none.
int SubImageOf(HWND hwnd, const ListViewState* s, int i, int sub) {
  LVITEM item;
  if (!OwnerData(hwnd)) {
    const Item& it = s->items[static_cast<size_t>(i)];
    const size_t k = static_cast<size_t>(sub - 1);
    if (k >= it.subs.size() || !it.subs[k].hasImage) return -1;
    if (it.subs[k].image != I_IMAGECALLBACK) return it.subs[k].image;
    item.lParam = it.lParam;
  }
  item.mask = LVIF_IMAGE;
  item.iItem = i;
  item.iSubItem = sub;
  // Starting from -1 makes "no image" the result when the parent does not answer, unlike the
  // label's image, which starts from 0.
  item.iImage = -1;
  AskParent(hwnd, &item);
  return item.iImage;
}

// Puts the state together from three places: the item's stored bits, the selected set and the
// focus index. Bits in callbackMask are then replaced by the parent's answer, and the result holds
// no bits outside `mask`.
UINT StateOfItem(HWND hwnd, const ListViewState* s, int i, UINT mask) {
  UINT state = OwnerData(hwnd) ? 0 : s->items[static_cast<size_t>(i)].state;
  if (s->selected.count(i)) state |= LVIS_SELECTED;
  if (i == s->focus) state |= LVIS_FOCUSED;
  const UINT asked = mask & s->callbackMask;
  if (asked) {
    LVITEM item;
    item.mask = LVIF_STATE;
    item.iItem = i;
    item.stateMask = asked;
    AskParent(hwnd, &item);
    state = (state & ~asked) | (item.state & asked);
  }
  return state & mask;
}

// Gives 0 for an index outside the list, so a notification about a click that met no item can pass
// -1 through here.
LPARAM ParamOf(HWND hwnd, const ListViewState* s, int i) {
  return OwnerData(hwnd) || !ValidItem(hwnd, s, i) ? 0 : s->items[static_cast<size_t>(i)].lParam;
}

// ---- Scrolling and layout ----

void UpdateScrollBars(HWND hwnd, ListViewState* s) {
  // Clamps top and scrollX first, since the contents or the window may have shrunk, and then sets
  // the bars to match. Callers can store a wished position and let this bring it into range.
  const Geometry g = GeometryOf(hwnd, s);
  if (g.listColumnWidth > 0) {
    // A list scrolls by whole columns, sideways only.
    const int perColumn = listview::ItemsPerColumn(g), columns = listview::VisibleColumns(g);
    const int total = (g.count + perColumn - 1) / perColumn;
    s->top = std::clamp(s->top, 0, std::max(0, total - columns));
    s->scrollX = 0;
    // The clamping above has to happen for a list without scroll bars too, so this test comes
    // after it.
    if (StyleOf(hwnd) & LVS_NOSCROLL) return;
    SCROLLINFO none;
    none.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    // A list does not scroll down, so the vertical bar gets an empty range, which takes it away.
    SetScrollInfo(hwnd, SB_VERT, &none, TRUE);
    SCROLLINFO h;
    h.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    h.nMax = std::max(0, total - 1);
    h.nPage = static_cast<UINT>(columns);
    h.nPos = s->top;
    SetScrollInfo(hwnd, SB_HORZ, &h, TRUE);
    return;
  }
  const int rows = listview::RowsPerPage(g);
  s->top = std::clamp(s->top, 0, std::max(0, g.count - rows));
  const int total = TotalWidth(s);
  s->scrollX = std::clamp(s->scrollX, 0, std::max(0, total - g.clientWidth));
  if (StyleOf(hwnd) & LVS_NOSCROLL) return;
  SCROLLINFO v;
  v.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  v.nMin = 0;
  // The range is inclusive and the bar stops at nMax - nPage + 1. For 100 items and 8 rows that is
  // 99 - 8 + 1 = 92, the same limit as the clamp on top.
  v.nMax = std::max(0, g.count - 1);
  v.nPage = static_cast<UINT>(rows);
  v.nPos = s->top;
  SetScrollInfo(hwnd, SB_VERT, &v, TRUE);
  SCROLLINFO h;
  h.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  h.nMin = 0;
  h.nMax = std::max(0, total - 1);
  h.nPage = static_cast<UINT>(std::max(0, g.clientWidth));
  h.nPos = s->scrollX;
  SetScrollInfo(hwnd, SB_HORZ, &h, TRUE);
}

// Asks the header for its height through HDM_LAYOUT and shifts the whole window left by scrollX,
// so headings stay above their columns. Only the height of the answer is used; x and width are
// worked out here.
void PlaceHeader(HWND hwnd, ListViewState* s) {
  if (!s->header) return;
  RECT c;
  GetClientRect(hwnd, &c);
  // Icon views are drawn like a report but without the header, hence the test for LVS_REPORT
  // itself.
  const bool show = (StyleOf(hwnd) & LVS_TYPEMASK) == LVS_REPORT && !(StyleOf(hwnd) & LVS_NOCOLUMNHEADER);
  RECT area = c;
  WINDOWPOS pos{};
  HDLAYOUT layout;
  layout.prc = &area;
  layout.pwpos = &pos;
  SendMessage(s->header, HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&layout));
  // The header scrolls with the columns and always reaches the right edge.
  SetWindowPos(s->header, nullptr, -s->scrollX, 0, std::max<int>(c.right + s->scrollX, TotalWidth(s)), pos.cy,
               SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(s->header, show ? SW_SHOWNA : SW_HIDE);
}

void Relayout(HWND hwnd, ListViewState* s) {
  // The header goes first because UpdateScrollBars counts the rows below it, and HeaderHeight
  // reads its present size and visibility.
  PlaceHeader(hwnd, s);
  UpdateScrollBars(hwnd, s);
  PlaceHeader(hwnd, s);  // the scroll bars may have narrowed the client area
  if (!s->noRedraw) Redraw(hwnd);
}

// Every scroll of the view goes through here. The wished position may lie outside the range; it is
// stored, clamped by UpdateScrollBars and compared with the old one, so a scroll at the end of the
// range repaints nothing.
void ScrollTo(HWND hwnd, ListViewState* s, int top, int x) {
  const int oldTop = s->top, oldX = s->scrollX;
  s->top = top;
  s->scrollX = x;
  UpdateScrollBars(hwnd, s);
  if (s->top == oldTop && s->scrollX == oldX) return;
  if (s->scrollX != oldX) PlaceHeader(hwnd, s);
  // The edit box stands at a fixed place and would stay behind when its row moves. This message
  // makes EditProc end the edit and keep the text.
  if (s->edit) SendMessage(s->edit, WM_KILLFOCUS, 0, 0);
  if (!s->noRedraw) Redraw(hwnd);
}

void EnsureVisible(HWND hwnd, ListViewState* s, int i, bool partialOk) {
  if (!ValidItem(hwnd, s, i)) return;
  const Geometry g = GeometryOf(hwnd, s);
  // With partialOk a report row counts as visible as soon as its top edge is inside the window, so
  // a row cut off at the bottom does not cause a scroll.
  if (partialOk && g.listColumnWidth == 0 && i >= g.top && listview::RowTop(g, i) < g.clientHeight) return;
  ScrollTo(hwnd, s, listview::TopToShow(g, i), s->scrollX);
}

void RedrawItem(HWND hwnd, ListViewState* s, int i) {
  if (s->noRedraw || !ValidItem(hwnd, s, i)) return;
  const Geometry g = GeometryOf(hwnd, s);
  RECT r = listview::ItemRect(g, i, LVIR_BOUNDS);
  if (g.listColumnWidth == 0) {
    // In a report the whole width of the window is invalidated, which also covers the area beside
    // the columns.
    r.left = 0;
    r.right = g.clientWidth;
  }
  // Rows scrolled behind the header or below the window need no repaint.
  if (r.bottom <= g.headerHeight || r.top >= g.clientHeight) return;
  InvalidateRect(hwnd, &r, TRUE);
}

// ---- Notifications ----

LRESULT NotifyListView(HWND hwnd, UINT code, int item, int sub, UINT newState, UINT oldState, UINT changed,
                       LPARAM lParam, POINT at = POINT{}) {
  // The parent's answer is returned, and two notifications depend on it: nonzero refuses a change
  // for LVN_ITEMCHANGING, and for LVN_DELETEALLITEMS it turns off the separate notice for each
  // item.
  NMLISTVIEW nm;
  nm.iItem = item;
  nm.iSubItem = sub;
  nm.uNewState = newState;
  nm.uOldState = oldState;
  nm.uChanged = changed;
  nm.lParam = lParam;
  nm.ptAction = at;
  return NotifyParent(hwnd, &nm.hdr, code);
}

UINT KeyFlags() {
  return (KeyDown(VK_MENU) ? LVKF_ALT : 0) | (KeyDown(VK_CONTROL) ? LVKF_CONTROL : 0) |
         (KeyDown(VK_SHIFT) ? LVKF_SHIFT : 0);
}

// Sent for clicks, double clicks and activation, with the modifier keys as they are now. The item
// may be -1 for a click that met none; its lParam is then 0.
LRESULT NotifyActivate(HWND hwnd, const ListViewState* s, UINT code, int item, int sub, POINT at) {
  NMITEMACTIVATE nm;
  nm.iItem = item;
  nm.iSubItem = sub;
  nm.ptAction = at;
  nm.lParam = ParamOf(hwnd, s, item);
  nm.uKeyFlags = KeyFlags();
  return NotifyParent(hwnd, &nm.hdr, code);
}

// ---- State changes ----

// Changes the masked state bits of one item as LVM_SETITEMSTATE does, with
// LVN_ITEMCHANGING (which may refuse) and LVN_ITEMCHANGED. Returns false when
// refused, or when the parent destroyed the list meanwhile (see Alive).
bool SetState(HWND hwnd, ListViewState* s, int i, UINT state, UINT mask, bool notify = true) {
  if (!ValidItem(hwnd, s, i)) return false;
  // Bits in callbackMask belong to the parent, so they are left out of the comparison and of what
  // is reported as the old state.
  const UINT old = StateOfItem(hwnd, s, i, ~0U & ~s->callbackMask);
  const UINT now = (old & ~mask) | (state & mask);
  // Nothing is sent when nothing changes, and the result is true because the item already is as
  // asked.
  if (old == now) return true;
  const bool owner = OwnerData(hwnd);
  // LVN_ITEMCHANGING is not sent for virtual lists, so their parents cannot refuse a change here.
  if (notify && !owner &&
      NotifyListView(hwnd, LVN_ITEMCHANGING, i, 0, now, old, LVIF_STATE, ParamOf(hwnd, s, i)))
    return false;
  // The parent has just run its own code: it may have closed the list or removed the item, so both
  // are checked before s is used again.
  if (!Alive(hwnd, s) || !ValidItem(hwnd, s, i)) return false;
  const bool wasFocus = old & LVIS_FOCUSED;
  if ((mask & LVIS_FOCUSED) && (now & LVIS_FOCUSED) && s->focus != i) {
    const int before = s->focus;
    // The focus is cleared before the old holder is reported. StateOfItem then gives its new state
    // without LVIS_FOCUSED, and the old state is that with the bit added back.
    s->focus = -1;
    if (ValidItem(hwnd, s, before)) {
      RedrawItem(hwnd, s, before);
      if (notify) NotifyListView(hwnd, LVN_ITEMCHANGED, before, 0, StateOfItem(hwnd, s, before, ~0U & ~s->callbackMask),
                                 StateOfItem(hwnd, s, before, ~0U & ~s->callbackMask) | LVIS_FOCUSED, LVIF_STATE,
                                 ParamOf(hwnd, s, before));
      if (!Alive(hwnd, s) || !ValidItem(hwnd, s, i)) return false;
    }
    // Set after the old holder was told, so at no time do two items report the focus.
    s->focus = i;
  } else if ((mask & LVIS_FOCUSED) && !(now & LVIS_FOCUSED) && wasFocus) {
    s->focus = -1;
  }
  if (now & LVIS_SELECTED)
    s->selected.insert(i);
  else
    s->selected.erase(i);
  // The focus and the selection were stored just above, in s->focus and s->selected. Keeping them
  // in the item as well would let the copies drift apart when items are moved or deselected.
  if (!owner) s->items[static_cast<size_t>(i)].state = now & ~(LVIS_FOCUSED | LVIS_SELECTED);
  RedrawItem(hwnd, s, i);
  if (notify) NotifyListView(hwnd, LVN_ITEMCHANGED, i, 0, now, old, LVIF_STATE, ParamOf(hwnd, s, i));
  // Callers that go on to other items test `!SetState(...) && !Alive(...)`, which lets a refused
  // change pass and stops when the list is gone.
  return Alive(hwnd, s);
}

bool IsSelected(HWND, const ListViewState* s, int i) {
  return s->selected.count(i) > 0;
}

// The selected items, in order.
std::vector<int> Selected(HWND, const ListViewState* s) {
  // A copy, so callers can change the selection while they walk over it; SetState erases from the
  // set itself.
  return std::vector<int>(s->selected.begin(), s->selected.end());
}

// Items from `at` on moved by delta (an insertion, or a deletion of `at`).
void ShiftSelection(ListViewState* s, int at, int delta) {
  // The set is rebuilt because its keys cannot be changed in place. With 2, 5 and 7 selected,
  // inserting one item at 5 gives 2, 6, 8, and deleting item 5 gives 2, 6.
  std::set<int> moved;
  for (int k : s->selected) {
    if (delta > 0)
      moved.insert(k >= at ? k + delta : k);
    else if (k != at)
      moved.insert(k > at ? k - 1 : k);
  }
  s->selected = std::move(moved);
}

// Clears the selection outside keepFrom..keepTo, one item at a time, so the parent hears of each
// change. Passing -1 for both keeps nothing, since no item has that index.
void DeselectAllBut(HWND hwnd, ListViewState* s, int keepFrom, int keepTo) {
  for (int i : Selected(hwnd, s))
    if ((i < keepFrom || i > keepTo) && !SetState(hwnd, s, i, 0, LVIS_SELECTED) && !Alive(hwnd, s)) return;
}

// Selects items from..to of a virtual list at once, with one LVN_ODSTATECHANGED.
void SelectOwnerRange(HWND hwnd, ListViewState* s, int from, int to) {
  bool changed = false;
  // insert().second is true for an item that was not yet selected, so the notification below is
  // sent only when something really changed. An empty range, as from 0 to -1, does nothing.
  for (int i = from; i <= to; ++i) changed |= s->selected.insert(i).second;
  if (!changed) return;
  NMLVODSTATECHANGE nm;
  nm.iFrom = from;
  nm.iTo = to;
  nm.uNewState = LVIS_SELECTED;
  nm.uOldState = 0;
  NotifyParent(hwnd, &nm.hdr, LVN_ODSTATECHANGED);
  if (Alive(hwnd, s) && !s->noRedraw) Redraw(hwnd);
}

// Carries out what StepFor decided, in this order: clear the others, toggle or select, move the
// focus, set the mark. Each part notifies the parent, so each ends with a test that the list still
// exists.
void ApplyStep(HWND hwnd, ListViewState* s, const listview::SelectionStep& step, int item) {
  // A toggle spares the item itself, because clearing it first would make the toggle see an
  // unselected item and turn it on again.
  if (step.clearOthers) DeselectAllBut(hwnd, s, step.toggle ? item : step.from, step.toggle ? item : step.to);
  if (!Alive(hwnd, s)) return;
  if (step.toggle) {
    if (!SetState(hwnd, s, item, IsSelected(hwnd, s, item) ? 0 : LVIS_SELECTED, LVIS_SELECTED) && !Alive(hwnd, s))
      return;
  } else if (step.select && step.from >= 0) {
    // A range in a virtual list is reported with one message. Other lists go item by item so that
    // the parent can refuse single items.
    if (OwnerData(hwnd) && step.to > step.from)
      SelectOwnerRange(hwnd, s, step.from, step.to);
    else
      for (int i = step.from; i <= step.to; ++i)
        if (!SetState(hwnd, s, i, LVIS_SELECTED, LVIS_SELECTED) && !Alive(hwnd, s)) return;
    if (!Alive(hwnd, s)) return;
  }
  if (!SetState(hwnd, s, item, LVIS_FOCUSED, LVIS_FOCUSED) && !Alive(hwnd, s)) return;
  // The mark moves last and even when the parent refused the selection or the focus.
  s->mark = step.mark;
}

listview::Gesture GestureOf(bool ctrl, bool shift) {
  if (ctrl && shift) return listview::Gesture::CtrlShift;
  if (ctrl) return listview::Gesture::Ctrl;
  if (shift) return listview::Gesture::Shift;
  return listview::Gesture::Plain;
}

UINT CheckStateOf(HWND hwnd, const ListViewState* s, int i) {
  // The state image index sits in bits 12 to 15, so 0x2000 gives 2. For check boxes 0 is no box, 1
  // unchecked and 2 checked.
  return (StateOfItem(hwnd, s, i, LVIS_STATEIMAGEMASK) & LVIS_STATEIMAGEMASK) >> 12;
}
void ToggleCheck(HWND hwnd, ListViewState* s, int i) {
  // Anything but checked turns into checked, including an item that has no box yet. SetState lets
  // the parent refuse or hear of it like any other state change.
  const UINT now = CheckStateOf(hwnd, s, i) == 2 ? 1 : 2;
  SetState(hwnd, s, i, INDEXTOSTATEIMAGEMASK(now), LVIS_STATEIMAGEMASK);
}

// ---- Painting ----

COLORREF Resolve(COLORREF c, int sys) {
  return c == CLR_DEFAULT || c == CLR_NONE ? GetSysColor(sys) : c;
}

void DrawCellText(HDC dc, const CString& text, RECT r, int fmt) {
  // The margins of a very narrow column can leave a rectangle that is empty or turned inside out;
  // there is nothing to draw then.
  if (r.right <= r.left) return;
  UINT align = DT_LEFT;
  if ((fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT) align = DT_RIGHT;
  if ((fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_CENTER) align = DT_CENTER;
  // DT_NOPREFIX draws an ampersand in the text as it is, and text that does not fit ends in an
  // ellipsis.
  DrawText(dc, text, text.GetLength(), &r, align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
}

// What the parent asked for when it was told of a row or a cell (NM_CUSTOMDRAW).
struct CustomLook {
  LRESULT answer = CDRF_DODEFAULT;
  COLORREF text = CLR_DEFAULT;
  COLORREF back = CLR_DEFAULT;
  bool selected = true;  // false: the parent cleared CDIS_SELECTED, so the row draws unselected
};

CustomLook AskCustomDraw(HWND hwnd, HDC dc, DWORD stage, const RECT& r, int item, int subItem, UINT itemState,
                         LPARAM lParam) {
  NMLVCUSTOMDRAW cd;
  cd.nmcd.dwDrawStage = stage;
  cd.nmcd.hdc = dc;
  cd.nmcd.rc = r;
  cd.nmcd.dwItemSpec = static_cast<DWORD_PTR>(item);
  cd.nmcd.uItemState = itemState;
  cd.nmcd.lItemlParam = lParam;
  cd.iSubItem = subItem;
  CustomLook look;
  // The parent may change the colours and the state in the structure as well as return flags, so
  // all of them are read back only after the call.
  look.answer = NotifyParent(hwnd, &cd.nmcd.hdr, NM_CUSTOMDRAW);
  look.text = cd.clrText;
  look.back = cd.clrTextBk;
  look.selected = (cd.nmcd.uItemState & CDIS_SELECTED) != 0;
  return look;
}

// Paints row i. `itemDraw`: the parent asked to hear of each row (CDRF_NOTIFYITEMDRAW).
void PaintRow(HWND hwnd, ListViewState* s, HDC dc, const Geometry& g, int i, COLORREF textColor, bool itemDraw) {
  const UINT state = StateOfItem(hwnd, s, i, LVIS_SELECTED | LVIS_FOCUSED | LVIS_STATEIMAGEMASK | LVIS_DROPHILITED);
  const bool showSel = s->focused || (StyleOf(hwnd) & LVS_SHOWSELALWAYS);
  // Without the keyboard focus the selection shows only with LVS_SHOWSELALWAYS. A drop target is
  // highlighted in either case.
  bool selected = ((state & LVIS_SELECTED) && showSel) || (state & LVIS_DROPHILITED);
  CustomLook rowLook;
  if (itemDraw) {
    const UINT cdis = (selected ? CDIS_SELECTED : 0) | ((state & LVIS_FOCUSED) && s->focused ? CDIS_FOCUS : 0) |
                      (IsWindowEnabled(hwnd) ? 0 : CDIS_DISABLED);
    rowLook = AskCustomDraw(hwnd, dc, CDDS_ITEMPREPAINT, listview::ItemRect(g, i, LVIR_BOUNDS), i, 0, cdis,
                            ParamOf(hwnd, s, i));
    // The parent has drawn the row itself, so none of it is drawn here, neither the background nor
    // the subitems.
    if (rowLook.answer & CDRF_SKIPDEFAULT) return;
    if (selected && !rowLook.selected) selected = false;
    // A row that stays selected keeps the system's highlight text colour, because the parent's
    // colour may not be readable on the highlight.
    if (rowLook.text != CLR_DEFAULT && !selected) textColor = rowLook.text;
  }
  const bool active = s->focused || (state & LVIS_DROPHILITED);
  const RECT row = listview::ItemRect(g, i, LVIR_BOUNDS);
  const listview::ColumnSpan* first = listview::SpanOf(g, 0);
  const RECT label = listview::ItemRect(g, i, LVIR_LABEL);
  const CString text = TextOf(hwnd, s, i, 0);
  // The highlight: the whole row, or the label's text.
  RECT highlight = label;
  if (g.fullRowSelect) {
    highlight.right = row.right;
  } else {
    const int w = TextWidth(FontOf(s), text, text.GetLength()) + 2 * kLabelMargin;
    // Without full-row select the highlight is as wide as the text and its margins, but it stops
    // at the edge of the column.
    highlight.right = std::min<int>(label.right, label.left + w);
  }
  // A selection shown without the focus uses the grey face colour in place of the highlight
  // colour.
  const COLORREF selBack = GetSysColor(active ? COLOR_HIGHLIGHT : COLOR_3DFACE);
  const COLORREF selText = GetSysColor(active ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
  if (!selected && rowLook.back != CLR_DEFAULT && rowLook.back != CLR_NONE) {
    // The parent's background for the row: behind its text, or the whole row with full-row select.
    RECT back = g.fullRowSelect ? RECT{label.left, row.top, row.right, row.bottom} : label;
    FillSolidRect(dc, &back, rowLook.back);
  }
  if (selected && highlight.right > highlight.left) FillSolidRect(dc, &highlight, selBack);
  // State image or check box.
  if (g.stateWidth > 0 && first) {
    const UINT index = (state & LVIS_STATEIMAGEMASK) >> 12;
    const int y = row.top + (g.rowHeight - StylePainter::kListCheckBoxSize) / 2;
    const int x = first->left + 2;
    // A box that does not fit into the column is left out altogether; drawn, it would lie over the
    // next column.
    if (x + StylePainter::kListCheckBoxSize <= first->left + first->width) {
      if (s->exStyle & LVS_EX_CHECKBOXES) {
        if (index > 0) StylePainter::ListCheckBox(dc, x, y, index == 2, !IsWindowEnabled(hwnd));
      } else if (s->stateImages && index > 0) {
        int cx = 0, cy = 0;
        ImageList_GetIconSize(s->stateImages, &cx, &cy);
        // State image indices count from 1 because 0 means none, so index 1 is image 0 of the
        // list.
        ImageList_Draw(s->stateImages, static_cast<int>(index) - 1, dc, first->left + 1, row.top + (g.rowHeight - cy) / 2,
                       ILD_TRANSPARENT);
      }
    }
  }
  // Small image.
  if (g.iconWidth > 0 && first) {
    const RECT icon = listview::ItemRect(g, i, LVIR_ICON);
    int cx = 0, cy = 0;
    ImageList_GetIconSize(s->smallImages, &cx, &cy);
    const int image = ImageOf(hwnd, s, i);
    // ItemRect has clipped the icon to the column, so a rectangle narrower than the image means it
    // does not fit and is left out.
    if (image >= 0 && icon.right - icon.left >= cx)
      ImageList_Draw(s->smallImages, image, dc, icon.left + 1, row.top + (g.rowHeight - cy) / 2, ILD_TRANSPARENT);
  }
  // Label and subitems.
  SetTextColor(dc, selected ? selText : textColor);
  RECT tr{label.left + kLabelMargin, row.top, label.right - kLabelMargin, row.bottom};
  DrawCellText(dc, text, tr, LVCFMT_LEFT);
  // Walks the columns in display order. A list shows labels alone, and a report without columns
  // has an empty order, so in both cases the loop does not run.
  for (size_t pos = 0; pos < s->order.size() && g.listColumnWidth == 0; ++pos) {
    const Column& col = s->columns[static_cast<size_t>(s->order[pos])];
    // Subitem 0 was drawn above as the label.
    if (col.subItem == 0) continue;
    const listview::ColumnSpan& span = g.columns[pos];
    // Columns scrolled out of sight are passed over before their text is fetched, which for a
    // virtual list saves a question to the parent.
    if (span.left >= g.clientWidth || span.left + span.width <= 0 || span.width <= 0) continue;
    COLORREF cellText = selected && g.fullRowSelect ? selText : textColor;
    // The parent hears of single cells only if it asked for that in its answer for this row.
    if ((rowLook.answer & CDRF_NOTIFYSUBITEMDRAW) && itemDraw) {
      const RECT cellRect{span.left, row.top, span.left + span.width, row.bottom};
      const CustomLook cellLook = AskCustomDraw(hwnd, dc, CDDS_ITEMPREPAINT | CDDS_SUBITEM, cellRect, i, col.subItem,
                                                selected ? CDIS_SELECTED : 0, ParamOf(hwnd, s, i));
      if (cellLook.answer & CDRF_SKIPDEFAULT) continue;
      const bool cellSelected = selected && g.fullRowSelect;
      if (!cellSelected && cellLook.back != CLR_DEFAULT && cellLook.back != CLR_NONE)
        FillSolidRect(dc, &cellRect, cellLook.back);
      if (!cellSelected && cellLook.text != CLR_DEFAULT) cellText = cellLook.text;
    }
    SetTextColor(dc, cellText);
    RECT cell{span.left + kSubItemMargin, row.top, span.left + span.width - kSubItemMargin, row.bottom};
    if ((s->exStyle & LVS_EX_SUBITEMIMAGES) && s->smallImages) {
      const int image = SubImageOf(hwnd, s, i, col.subItem);
      int cx = 0, cy = 0;
      ImageList_GetIconSize(s->smallImages, &cx, &cy);
      if (image >= 0 && span.width >= cx + 2) {
        ImageList_Draw(s->smallImages, image, dc, span.left + 2, row.top + (g.rowHeight - cy) / 2, ILD_TRANSPARENT);
        // The text moves right to make room for the image. Without an image it keeps the ordinary
        // margin, so such cells line up with columns that have no images.
        cell.left = span.left + cx + 4;
      }
    }
    DrawCellText(dc, TextOf(hwnd, s, i, col.subItem), cell, col.fmt);
  }
  if (s->focused && (state & LVIS_FOCUSED) && highlight.right > highlight.left) DrawFocusRect(dc, &highlight);
  if (rowLook.answer & CDRF_NOTIFYPOSTPAINT)
    AskCustomDraw(hwnd, dc, CDDS_ITEMPOSTPAINT, row, i, 0, selected ? CDIS_SELECTED : 0, ParamOf(hwnd, s, i));
  // A font the parent chose for this row stays with this row.
  if (rowLook.answer & CDRF_NEWFONT) SelectObject(dc, FontOf(s));
}

void Paint(HWND hwnd, ListViewState* s, HDC dc) {
  // One snapshot serves the whole pass, so all the rows are drawn with the same layout.
  const Geometry g = GeometryOf(hwnd, s);
  RECT client{0, 0, g.clientWidth, g.clientHeight};
  const COLORREF back = Resolve(s->bkColor, COLOR_WINDOW);
  FillSolidRect(dc, &client, back);
  const COLORREF textColor =
      IsWindowEnabled(hwnd) ? Resolve(s->textColor, COLOR_WINDOWTEXT) : GetSysColor(COLOR_GRAYTEXT);
  HGDIOBJ oldFont = SelectObject(dc, FontOf(s));
  SetBkMode(dc, TRANSPARENT);
  const CustomLook whole = AskCustomDraw(hwnd, dc, CDDS_PREPAINT, client, 0, 0, 0, 0);
  if (!Alive(hwnd, s)) return;
  if (whole.answer & CDRF_SKIPDEFAULT) {
    SelectObject(dc, oldFont);
    return;
  }
  int first = s->top;
  // Rounded up so that a row cut off at the bottom is painted: 180 pixels below the header with
  // rows of 18 give 10, and 181 give 11.
  const int visible = (g.clientHeight - g.headerHeight + g.rowHeight - 1) / std::max(1, g.rowHeight);
  int last = std::min(g.count - 1, first + visible);
  if (g.listColumnWidth > 0) {
    // The visible columns, and the part of one more.
    const int perColumn = listview::ItemsPerColumn(g);
    first = s->top * perColumn;
    // With top 1, 3 whole columns and 10 items each, first is 10 and last is (1 + 3 + 1) * 10 - 1
    // = 49, which takes in the partly visible fourth column.
    last = std::min(g.count - 1, (s->top + listview::VisibleColumns(g) + 1) * perColumn - 1);
  }
  // Tells a virtual list's parent the range before any row is asked for, so it can fetch the items
  // together.
  if (OwnerData(hwnd) && last >= first) {
    NMLVCACHEHINT hint;
    hint.iFrom = first;
    hint.iTo = last;
    NotifyParent(hwnd, &hint.hdr, LVN_ODCACHEHINT);
  }
  const bool itemDraw = (whole.answer & CDRF_NOTIFYITEMDRAW) != 0;
  for (int i = first; i <= last; ++i) PaintRow(hwnd, s, dc, g, i, textColor, itemDraw);
  if ((s->exStyle & LVS_EX_GRIDLINES) && g.listColumnWidth == 0) {
    const COLORREF line = GetSysColor(COLOR_3DFACE);
    const int bottom = g.clientHeight;
    for (const listview::ColumnSpan& span : g.columns) {
      // The line takes the last pixel inside the column, where the next column's background does
      // not cover it.
      const int x = span.left + span.width - 1;
      if (x >= 0 && x < g.clientWidth) FillSolidRect(dc, x, g.headerHeight, 1, bottom - g.headerHeight, line);
    }
    // Item 0 serves to find the right end of the columns, which is the same for all rows. The
    // horizontal lines stop there but go on downwards past the last item.
    const int right = std::min(g.clientWidth, listview::ItemRect(g, 0, LVIR_BOUNDS).right);
    for (int y = g.headerHeight + g.rowHeight - 1; y < bottom; y += g.rowHeight)
      FillSolidRect(dc, 0, y, right, 1, line);
  }
  // An empty list has no focus item to mark, so the place of its first row shows that it has the
  // keyboard.
  if (s->focused && g.count == 0) {
    RECT r{0, g.headerHeight, g.clientWidth, g.headerHeight + g.rowHeight};
    DrawFocusRect(dc, &r);
  }
  if (whole.answer & CDRF_NOTIFYPOSTPAINT) AskCustomDraw(hwnd, dc, CDDS_POSTPAINT, client, 0, 0, 0, 0);
  SelectObject(dc, oldFont);
}

// ---- Columns ----

void SyncHeaderItem(ListViewState* s, int i, bool insert) {
  // Copies column i to the header item with the same index, either as a new item or over the
  // existing one. Header items are numbered like s->columns; the display order is sent separately.
  if (!s->header) return;
  const Column& c = s->columns[static_cast<size_t>(i)];
  HDITEM hdi;
  hdi.mask = HDI_TEXT | HDI_FORMAT | HDI_WIDTH;
  hdi.cxy = c.width;
  hdi.pszText = const_cast<LPSTR>(static_cast<LPCSTR>(c.text));
  int fmt = HDF_STRING | (c.fmt & LVCFMT_JUSTIFYMASK);
  if ((c.fmt & LVCFMT_IMAGE) && c.image >= 0) {
    fmt |= HDF_IMAGE;
    hdi.mask |= HDI_IMAGE;
    hdi.iImage = c.image;
  }
  if (c.fmt & LVCFMT_BITMAP_ON_RIGHT) fmt |= HDF_BITMAP_ON_RIGHT;
  if (!insert) {
    // Keep what the caller set on the header item itself (sort arrows).
    HDITEM old;
    old.mask = HDI_FORMAT;
    SendMessage(s->header, HDM_GETITEM, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&old));
    // HDM_SETITEM replaces the whole format, so these flags are read first and added back; without
    // that, a new caption would wipe out a sort arrow.
    fmt |= old.fmt & (HDF_SORTUP | HDF_SORTDOWN | HDF_OWNERDRAW);
  }
  hdi.fmt = fmt;
  SendMessage(s->header, insert ? HDM_INSERTITEM : HDM_SETITEM, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&hdi));
}

// Finds the width that fits the texts of a column, and with useHeader its heading as well. In a
// list that holds its items this reads the text of each one, so the cost grows with the number of
// items.
int MeasureColumn(HWND hwnd, ListViewState* s, int i, bool useHeader) {
  const Column& c = s->columns[static_cast<size_t>(i)];
  const Geometry g = GeometryOf(hwnd, s);
  int width = 0;
  // A virtual list measures what is on screen; a list that holds its items measures them all.
  int from = 0, to = Count(hwnd, s) - 1;
  if (OwnerData(hwnd)) {
    from = s->top;
    to = std::min(to, s->top + listview::RowsPerPage(g));
  }
  for (int k = from; k <= to; ++k) {
    const CString t = TextOf(hwnd, s, k, c.subItem);
    width = std::max(width, TextWidth(FontOf(s), t, t.GetLength()));
  }
  // Adds what surrounds the text when it is painted: the images and label margins for subitem 0,
  // the cell margins on both sides for the others.
  width += c.subItem == 0 ? g.stateWidth + g.iconWidth + 2 * kLabelMargin + 2 : 2 * kSubItemMargin;
  if (useHeader) {
    const int headerWidth = TextWidth(FontOf(s), c.text, c.text.GetLength()) + 12 + StylePainter::kHeaderSortArrowWidth;
    width = std::max(width, headerWidth);
    // The last column fills the rest of the window.
    if (!s->order.empty() && s->order.back() == i) {
      int others = 0;
      for (size_t k = 0; k + 1 < s->order.size(); ++k) others += s->columns[static_cast<size_t>(s->order[k])].width;
      // With a window 400 wide and the other columns taking 250, the last column becomes at least
      // 150 wide.
      width = std::max(width, g.clientWidth - others);
    }
  }
  return width;
}

void SetColumnWidth(HWND hwnd, ListViewState* s, int i, int width) {
  if (width == LVSCW_AUTOSIZE || width == LVSCW_AUTOSIZE_USEHEADER)
    width = MeasureColumn(hwnd, s, i, width == LVSCW_AUTOSIZE_USEHEADER);
  // The width is stored before the header is told, so if the header answers with HDN_ITEMCHANGED,
  // HeaderNotify writes the same value again.
  s->columns[static_cast<size_t>(i)].width = std::max(0, width);
  if (s->header) {
    HDITEM hdi;
    hdi.mask = HDI_WIDTH;
    hdi.cxy = s->columns[static_cast<size_t>(i)].width;
    SendMessage(s->header, HDM_SETITEM, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&hdi));
  }
  Relayout(hwnd, s);
}

// Takes over only the fields named in the mask, so it serves both a new column and a change to an
// existing one. Negative widths become 0, and a null text empties the caption.
void ApplyColumn(Column& c, const LVCOLUMN& in) {
  if (in.mask & LVCF_FMT) c.fmt = in.fmt;
  if (in.mask & LVCF_WIDTH) c.width = std::max(0, in.cx);
  if ((in.mask & LVCF_TEXT) && in.pszText != LPSTR_TEXTCALLBACK) c.text = in.pszText ? in.pszText : "";
  if (in.mask & LVCF_SUBITEM) c.subItem = in.iSubItem;
  if (in.mask & LVCF_IMAGE) c.image = in.iImage;
}

// Returns the index the column really got, which is the wished one clamped to the end of the
// columns, or -1 without a description.
int InsertColumn(HWND hwnd, ListViewState* s, int index, const LVCOLUMN* in) {
  if (!in) return -1;
  index = std::clamp(index, 0, static_cast<int>(s->columns.size()));
  Column c;
  // Set before ApplyColumn, so the column shows the subitem of its own index unless the caller
  // names another with LVCF_SUBITEM.
  c.subItem = index;
  ApplyColumn(c, *in);
  if (index == 0) c.fmt &= ~LVCFMT_JUSTIFYMASK;  // the first column is always left aligned
  s->columns.insert(s->columns.begin() + index, c);
  // The columns from index on have moved up by one, so their numbers in the order must follow: 0,
  // 1, 2 becomes 0, 2, 3 when a column goes in at 1. Only then is the new index free to be added.
  for (int& o : s->order)
    if (o >= index) ++o;
  int position = (in->mask & LVCF_ORDER) ? in->iOrder : static_cast<int>(s->order.size());
  position = std::clamp(position, 0, static_cast<int>(s->order.size()));
  s->order.insert(s->order.begin() + position, index);
  SyncHeaderItem(s, index, true);
  if (s->header && position != static_cast<int>(s->order.size()) - 1)
    SendMessage(s->header, HDM_SETORDERARRAY, s->order.size(), reinterpret_cast<LPARAM>(s->order.data()));
  Relayout(hwnd, s);
  return index;
}

bool DeleteColumn(HWND hwnd, ListViewState* s, int index) {
  if (index < 0 || index >= static_cast<int>(s->columns.size())) return false;
  s->columns.erase(s->columns.begin() + index);
  s->order.erase(std::find(s->order.begin(), s->order.end(), index));
  // Closes the gap in the numbering: deleting column 1 from the order 2, 0, 1 leaves 2, 0 and then
  // 1, 0. The items keep their subitem data, and the other columns go on showing the subitem they
  // had.
  for (int& o : s->order)
    if (o > index) --o;
  if (s->header) SendMessage(s->header, HDM_DELETEITEM, static_cast<WPARAM>(index), 0);
  Relayout(hwnd, s);
  return true;
}

// ---- Items ----

void StoreText(SubItem& sub, LPCSTR text) {
  // The callback marker is not a pointer to text and must not be copied, so it turns into a flag.
  // A null pointer stores an empty text.
  sub.callback = text == LPSTR_TEXTCALLBACK;
  sub.text = sub.callback || !text ? CString() : CString(text);
}

// Binary search for the place behind the last equal label, ignoring case, so equal labels stay in
// the order they were inserted. For a, b, b, c a new b goes to index 3. The labels must already be
// in the order of the style.
int SortedPosition(HWND hwnd, const ListViewState* s, const CString& text) {
  const DWORD style = StyleOf(hwnd);
  const bool descending = style & LVS_SORTDESCENDING;
  int lo = 0, hi = static_cast<int>(s->items.size());
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    const int cmp = s->items[static_cast<size_t>(mid)].label.text.CompareNoCase(text);
    if (descending ? cmp >= 0 : cmp <= 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

// Keeps the focus, the mark and the pressed item on the same items when one is inserted or deleted
// at `at`. An index behind it moves by delta, and the index of a deleted item becomes -1.
void ShiftIndices(ListViewState* s, int at, int delta) {
  auto shift = [&](int& v) {
    if (v < 0) return;
    if (delta > 0 && v >= at) v += delta;
    if (delta < 0 && v > at) v += delta;
    else if (delta < 0 && v == at) v = -1;
  };
  shift(s->focus);
  shift(s->mark);
  if (s->pressItem >= 0) shift(s->pressItem);
}

int InsertItem(HWND hwnd, ListViewState* s, const LVITEM* in) {
  // A virtual list holds no items to insert into, and an insertion creates a whole item, so
  // subitem texts have to be set afterwards.
  if (!in || in->iSubItem != 0 || OwnerData(hwnd)) return -1;
  Item it;
  if (in->mask & LVIF_TEXT) StoreText(it.label, in->pszText);
  if (in->mask & LVIF_IMAGE) it.image = in->iImage;
  if (in->mask & LVIF_PARAM) it.lParam = in->lParam;
  if (in->mask & LVIF_INDENT) it.indent = in->iIndent;
  const UINT given = (in->mask & LVIF_STATE) ? in->state & in->stateMask : 0;
  it.state = given & ~(LVIS_FOCUSED | LVIS_SELECTED);
  // With check boxes on, a new item starts with an unchecked box unless the caller gave it a state
  // image.
  if ((s->exStyle & LVS_EX_CHECKBOXES) && !(it.state & LVIS_STATEIMAGEMASK)) it.state |= INDEXTOSTATEIMAGEMASK(1);
  // The others are deselected before the new item goes in, so the indices reported to the parent
  // are still the old ones.
  if (SingleSel(hwnd) && (given & LVIS_SELECTED)) DeselectAllBut(hwnd, s, -1, -1);
  if (!Alive(hwnd, s)) return -1;
  int index = std::clamp(in->iItem, 0, static_cast<int>(s->items.size()));
  // A label that the parent supplies has no stored text to compare, so such an item stays at the
  // index the caller asked for.
  if ((StyleOf(hwnd) & (LVS_SORTASCENDING | LVS_SORTDESCENDING)) && !it.label.callback)
    index = SortedPosition(hwnd, s, it.label.text);
  s->items.insert(s->items.begin() + index, std::move(it));
  // The selection and the indices are moved before the new item's own state is entered; the other
  // way round, the shift would carry that state on to the next item.
  ShiftIndices(s, index, 1);
  ShiftSelection(s, index, 1);
  // The initial selection and focus are stored directly, without LVN_ITEMCHANGING or
  // LVN_ITEMCHANGED; LVN_INSERTITEM below is what the parent hears.
  if (given & LVIS_SELECTED) s->selected.insert(index);
  if (given & LVIS_FOCUSED) s->focus = index;
  NotifyListView(hwnd, LVN_INSERTITEM, index, 0, 0, 0, 0, s->items[static_cast<size_t>(index)].lParam);
  if (!Alive(hwnd, s)) return index;
  UpdateScrollBars(hwnd, s);
  if (!s->noRedraw) Redraw(hwnd);
  return index;
}

void EndEdit(HWND hwnd, ListViewState* s, bool save);

bool DeleteItem(HWND hwnd, ListViewState* s, int i) {
  if (!ValidItem(hwnd, s, i)) return false;
  // The edit is dropped without saving, because its item is about to go.
  if (s->edit && s->editItem == i) EndEdit(hwnd, s, false);
  // Sent while the item still exists, so the parent can read it and free what its lParam refers
  // to.
  NotifyListView(hwnd, LVN_DELETEITEM, i, 0, 0, 0, 0, ParamOf(hwnd, s, i));
  // The parent may have gone, or changed the list, while it heard of the deletion.
  if (!Alive(hwnd, s) || !ValidItem(hwnd, s, i)) return false;
  ShiftSelection(s, i, -1);
  if (OwnerData(hwnd)) {
    --s->ownerCount;
  } else {
    s->items.erase(s->items.begin() + i);
  }
  ShiftIndices(s, i, -1);
  // An edit on a later item goes on; its index moves up with the item.
  if (s->editItem > i) --s->editItem;
  UpdateScrollBars(hwnd, s);
  if (!s->noRedraw) Redraw(hwnd);
  return true;
}

void DeleteAll(HWND hwnd, ListViewState* s) {
  if (s->edit) EndEdit(hwnd, s, false);
  // A nonzero answer means the parent does not want one LVN_DELETEITEM for each item.
  const bool quiet = NotifyListView(hwnd, LVN_DELETEALLITEMS, -1, 0, 0, 0, 0, 0) != 0;
  if (!Alive(hwnd, s)) return;
  if (!quiet && !OwnerData(hwnd))
    for (size_t i = 0; i < s->items.size(); ++i) {
      NotifyListView(hwnd, LVN_DELETEITEM, static_cast<int>(i), 0, 0, 0, 0, s->items[i].lParam);
      if (!Alive(hwnd, s)) return;
    }
  // The items are cleared after the last notification, so the parent can still look at each one
  // while it hears of its deletion.
  s->items.clear();
  s->ownerCount = 0;
  s->selected.clear();
  s->focus = s->mark = -1;
  s->top = 0;
  UpdateScrollBars(hwnd, s);
  if (!s->noRedraw) Redraw(hwnd);
}

bool SetItem(HWND hwnd, ListViewState* s, const LVITEM* in) {
  if (!in || !ValidItem(hwnd, s, in->iItem)) return false;
  const int i = in->iItem;
  if (in->mask & LVIF_STATE) {
    // The state goes first because the parent may refuse it; the text, image and other fields are
    // then left unchanged too.
    if (!SetState(hwnd, s, i, in->state, in->stateMask)) return false;
  }
  // A virtual list stores nothing but state, so the other fields are accepted and ignored.
  if (OwnerData(hwnd)) return true;
  Item& it = s->items[static_cast<size_t>(i)];
  UINT changed = 0;
  if (in->iSubItem == 0) {
    if (in->mask & LVIF_TEXT) StoreText(it.label, in->pszText), changed |= LVIF_TEXT;
    if (in->mask & LVIF_IMAGE) it.image = in->iImage, changed |= LVIF_IMAGE;
    if (in->mask & LVIF_PARAM) it.lParam = in->lParam, changed |= LVIF_PARAM;
    if (in->mask & LVIF_INDENT) it.indent = in->iIndent;
  } else if (in->iSubItem > 0) {
    const size_t k = static_cast<size_t>(in->iSubItem - 1);
    // Makes room up to the wanted subitem: setting subitem 3 of a new item creates three entries,
    // and the first two read as empty text without an image.
    if (it.subs.size() <= k) it.subs.resize(k + 1);
    if (in->mask & LVIF_TEXT) StoreText(it.subs[k], in->pszText), changed |= LVIF_TEXT;
    if (in->mask & LVIF_IMAGE) {
      it.subs[k].image = in->iImage;
      it.subs[k].hasImage = true;
      changed |= LVIF_IMAGE;
    }
  } else {
    return false;
  }
  // One notification covers all the fields that were set, with their flags joined. A change of the
  // indent alone is not reported.
  if (changed) NotifyListView(hwnd, LVN_ITEMCHANGED, i, in->iSubItem, 0, 0, changed, it.lParam);
  if (!Alive(hwnd, s)) return false;
  RedrawItem(hwnd, s, i);
  return true;
}

// Copies as much as fits and always ends it with a zero: "Hello" into a size of 4 gives "Hel".
// Without a real buffer, or with a size of 0, nothing is written.
void CopyText(const CString& text, LPSTR out, int size) {
  if (!out || size <= 0 || out == LPSTR_TEXTCALLBACK) return;
  const size_t n = std::min(static_cast<size_t>(text.GetLength()), static_cast<size_t>(size - 1));
  std::memcpy(out, static_cast<LPCSTR>(text), n);
  out[n] = '\0';
}

// Fills only the fields named in the mask. The text goes into the caller's buffer, and pszText
// itself is not changed, even when the parent supplied the text.
bool GetItem(HWND hwnd, ListViewState* s, LVITEM* out) {
  if (!out || !ValidItem(hwnd, s, out->iItem)) return false;
  const int i = out->iItem;
  if (out->mask & LVIF_TEXT) CopyText(TextOf(hwnd, s, i, out->iSubItem), out->pszText, out->cchTextMax);
  if (out->mask & LVIF_IMAGE) out->iImage = out->iSubItem == 0 ? ImageOf(hwnd, s, i) : SubImageOf(hwnd, s, i, out->iSubItem);
  if (out->mask & LVIF_PARAM) out->lParam = ParamOf(hwnd, s, i);
  if (out->mask & LVIF_STATE) out->state = StateOfItem(hwnd, s, i, out->stateMask);
  if (out->mask & LVIF_INDENT) out->iIndent = OwnerData(hwnd) ? 0 : s->items[static_cast<size_t>(i)].indent;
  return true;
}

// Finds the next item after `start`, or the nearest one before it with LVNI_ABOVE, that has all
// the wanted states. A start of -1 begins before the first item; -1 comes back when there is none.
int NextItem(HWND hwnd, const ListViewState* s, int start, UINT flags) {
  const int n = Count(hwnd, s);
  const UINT want = flags & (LVNI_SELECTED | LVNI_FOCUSED | LVNI_CUT | LVNI_DROPHILITED);
  auto matches = [&](int i) {
    if (!want) return true;
    UINT st = StateOfItem(hwnd, s, i, LVIS_SELECTED | LVIS_FOCUSED | LVIS_CUT | LVIS_DROPHILITED);
    return (st & want) == want;
  };
  // The focus is kept as one index, so this question needs no walk through the items.
  if (want == LVNI_FOCUSED && !(flags & (LVNI_ABOVE | LVNI_BELOW | LVNI_TOLEFT | LVNI_TORIGHT))) {
    return s->focus > start ? s->focus : -1;
  }
  if (flags & LVNI_ABOVE) {
    for (int i = std::min(start, n) - 1; i >= 0; --i)
      if (matches(i)) return i;
    return -1;
  }
  // The ordered set gives the next selected item directly, which keeps a loop over the selection
  // cheap in a long list. With a callback mask the parent may decide about the state, so the items
  // have to be asked one by one.
  if (want == LVNI_SELECTED && s->callbackMask == 0) {
    auto it = s->selected.upper_bound(start);
    return it == s->selected.end() ? -1 : *it;
  }
  for (int i = std::max(-1, start) + 1; i < n; ++i)
    if (matches(i)) return i;
  return -1;
}

// Searches from the item after `start`, which itself is examined last when LVFI_WRAP is given. A
// virtual list hands the question to its parent, who knows the items.
int FindItem(HWND hwnd, ListViewState* s, int start, const LVFINDINFO* info) {
  if (!info) return -1;
  if (OwnerData(hwnd)) {
    NMLVFINDITEM nm;
    nm.iStart = start + 1;
    nm.lvfi = *info;
    return static_cast<int>(NotifyParent(hwnd, &nm.hdr, LVN_ODFINDITEM));
  }
  const int n = Count(hwnd, s);
  const CString wanted = info->psz ? info->psz : "";
  const int from = start < 0 ? 0 : start + 1;
  // Wrapping looks at each item once: with 5 items and start 3 the order is 4, 0, 1, 2, 3. Without
  // it the search ends at the last item.
  const int span = (info->flags & LVFI_WRAP) ? n : n - from;
  for (int k = 0; k < span; ++k) {
    const int i = (from + k) % std::max(1, n);
    const Item& it = s->items[static_cast<size_t>(i)];
    // A search by lParam takes precedence, and the string flags are then not looked at.
    if (info->flags & LVFI_PARAM) {
      if (it.lParam == info->lParam) return i;
    } else if (info->flags & (LVFI_STRING | LVFI_PARTIAL)) {
      const CString t = TextOf(hwnd, s, i, 0);
      // LVFI_PARTIAL compares just as many characters as were asked for; otherwise the whole label
      // must match. Case is ignored in both.
      if (info->flags & LVFI_PARTIAL ? t.Left(wanted.GetLength()).CompareNoCase(wanted) == 0
                                     : t.CompareNoCase(wanted) == 0)
        return i;
    }
  }
  return -1;
}

// Sorts with the caller's comparison. The items keep their state, and the
// focus and the mark follow their items. With `byIndex` (LVM_SORTITEMSEX) the
// comparison gets the items' indices before the sort; the list stays as it was
// until the order is known, so the caller may look items up by those indices.
bool Sort(HWND hwnd, ListViewState* s, PFNLVCOMPARE compare, LPARAM data, bool byIndex) {
  if (!compare || OwnerData(hwnd)) return false;
  if (s->edit) EndEdit(hwnd, s, false);
  std::vector<int> perm(s->items.size());
  std::iota(perm.begin(), perm.end(), 0);
  // Only indices are sorted, and the items stay in place while the caller's function runs. The
  // sort is stable, so items that compare equal keep their order, and sorting by one column after
  // another works as users expect.
  std::stable_sort(perm.begin(), perm.end(), [&](int a, int b) {
    const LPARAM x = byIndex ? a : s->items[static_cast<size_t>(a)].lParam;
    const LPARAM y = byIndex ? b : s->items[static_cast<size_t>(b)].lParam;
    return compare(x, y, data) < 0;
  });
  std::vector<Item> sorted;
  sorted.reserve(perm.size());
  // The inverse of perm, from old index to new. With perm 2, 0, 1 the old item 2 goes to 0, 0 to 1
  // and 1 to 2; the focus, the mark and the selection are translated through it.
  std::vector<int> where(perm.size());
  for (size_t k = 0; k < perm.size(); ++k) {
    sorted.push_back(std::move(s->items[static_cast<size_t>(perm[k])]));
    where[static_cast<size_t>(perm[k])] = static_cast<int>(k);
  }
  s->items = std::move(sorted);
  auto follow = [&](int& v) {
    if (v >= 0 && v < static_cast<int>(where.size())) v = where[static_cast<size_t>(v)];
  };
  follow(s->focus);
  follow(s->mark);
  std::set<int> selected;
  for (int k : s->selected) selected.insert(where[static_cast<size_t>(k)]);
  s->selected = std::move(selected);
  if (!s->noRedraw) Redraw(hwnd);
  return true;
}

// ---- Label editing ----

LRESULT EditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  // Both properties may be gone when late messages arrive, and the list may have been destroyed,
  // so `s` can be null and each use below tests it.
  auto original = reinterpret_cast<WNDPROC>(GetProp(edit, kEditProcProp));
  HWND list = static_cast<HWND>(GetProp(edit, kEditOwnerProp));
  auto* s = list && IsWindow(list) ? StateOf<ListViewState>(list) : nullptr;
  switch (message) {
    case WM_GETDLGCODE:
      // Asks for all keys, since a dialog would otherwise take Return and Escape for its default
      // and cancel buttons before they could end the edit.
      return DLGC_WANTALLKEYS | CallWindowProc(original, edit, message, wParam, lParam);
    case WM_KEYDOWN:
      if (s && (wParam == VK_RETURN || wParam == VK_ESCAPE)) {
        // Return keeps the text and Escape drops it. EndEdit destroys this very window, so nothing
        // of it may be used afterwards.
        EndEdit(list, s, wParam == VK_RETURN);
        return 0;
      }
      break;
    case WM_CHAR:
      // The character messages of Return and Escape (27) mean nothing to the edit control and are
      // swallowed.
      if (wParam == '\r' || wParam == 27) return 0;
      break;
    case WM_KILLFOCUS:
      // EndEdit clears s->edit before it hides the window, so a focus loss caused by EndEdit
      // itself fails this test and does not end the edit a second time.
      if (s && s->edit == edit) {
        // The control's own procedure has to see the message first, because EndEdit destroys the
        // window.
        CallWindowProc(original, edit, message, wParam, lParam);
        EndEdit(list, s, true);
        return 0;
      }
      break;
    case WM_NCDESTROY:
      RemoveProp(edit, kEditOwnerProp);
      RemoveProp(edit, kEditProcProp);
      // The original procedure is put back for the last messages; `original` was read before the
      // properties were removed, so the call below still has it.
      if (original) SetWindowLong(edit, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(original));
      break;
    default:
      break;
  }
  return CallWindowProc(original, edit, message, wParam, lParam);
}

// Opens an edit box over the label of item i and returns it, or null when the index is invalid,
// the parent refuses or the window cannot be created. An edit already open is saved first.
HWND BeginEdit(HWND hwnd, ListViewState* s, int i) {
  if (!ValidItem(hwnd, s, i)) return nullptr;
  if (s->edit) EndEdit(hwnd, s, true);
  if (GetFocus() != hwnd) SetFocus(hwnd);
  // Scrolls before the box exists, because a scroll ends an open edit and would also change the
  // rectangle computed below.
  EnsureVisible(hwnd, s, i, false);
  char buffer[260] = {};
  const CString text = TextOf(hwnd, s, i, 0);
  CopyText(text, buffer, static_cast<int>(sizeof buffer));
  NMLVDISPINFO di;
  di.item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_STATE;
  di.item.iItem = i;
  di.item.pszText = buffer;
  di.item.cchTextMax = static_cast<int>(sizeof buffer);
  di.item.lParam = ParamOf(hwnd, s, i);
  di.item.state = StateOfItem(hwnd, s, i, ~0U & ~s->callbackMask);
  // A nonzero answer refuses the edit. The parent may also have closed the list or removed the
  // item while it decided.
  if (NotifyParent(hwnd, &di.hdr, LVN_BEGINLABELEDIT) || !Alive(hwnd, s) || !ValidItem(hwnd, s, i)) return nullptr;
  const Geometry g = GeometryOf(hwnd, s);
  RECT r = listview::ItemRect(g, i, LVIR_LABEL);
  // A narrow column still gives a box 40 pixels wide to type in, as long as it does not reach past
  // the window's right edge.
  r.right = std::max<int>(r.right, r.left + 40);
  r.right = std::min(r.right, g.clientWidth);
  HWND edit = CreateWindowEx(0, WC_EDIT, text, WS_CHILD | WS_BORDER | ES_AUTOHSCROLL | ES_LEFT, r.left, r.top,
                             r.right - r.left, r.bottom - r.top, hwnd,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEditId)), nullptr, nullptr);
  if (!edit) return nullptr;
  SendMessage(edit, WM_SETFONT, reinterpret_cast<WPARAM>(FontOf(s)), FALSE);
  SetProp(edit, kEditOwnerProp, hwnd);
  SetProp(edit, kEditProcProp,
          reinterpret_cast<HANDLE>(SetWindowLong(edit, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&EditProc))));
  // EditProc and EndEdit recognise the edit by these fields, so they are set before the box is
  // shown and given the focus.
  s->edit = edit;
  s->editItem = i;
  s->editEnding = false;
  SendMessage(edit, EM_SETSEL, 0, -1);
  ShowWindow(edit, SW_SHOW);
  SetFocus(edit);
  return edit;
}

void EndEdit(HWND hwnd, ListViewState* s, bool save) {
  // Covers calls that come in while an edit is already ending, and calls when there is none.
  if (!s->edit || s->editEnding) return;
  s->editEnding = true;
  HWND edit = s->edit;
  const int i = s->editItem;
  const CString text = GetWindowTextString(edit);
  char buffer[260] = {};
  CopyText(text, buffer, static_cast<int>(sizeof buffer));
  // The focus returns to the list only if the box still has it. When the user clicked into another
  // window, taking it back would undo that click.
  const bool refocus = GetFocus() == edit;
  // Cleared before hiding and moving the focus, since both can send WM_KILLFOCUS to the box, and
  // EditProc must then no longer take it for the current edit.
  s->edit = nullptr;
  s->editItem = -1;
  ShowWindow(edit, SW_HIDE);
  if (refocus) SetFocus(hwnd);
  if (ValidItem(hwnd, s, i)) {
    NMLVDISPINFO di;
    di.item.mask = LVIF_TEXT | LVIF_PARAM;
    di.item.iItem = i;
    // A null text tells the parent that the edit was cancelled.
    di.item.pszText = save ? buffer : nullptr;
    di.item.cchTextMax = static_cast<int>(sizeof buffer);
    di.item.lParam = ParamOf(hwnd, s, i);
    const LRESULT keep = NotifyParent(hwnd, &di.hdr, LVN_ENDLABELEDIT);
    if (!Alive(hwnd, s)) return;
    // The label changes only if the edit is saved and the parent accepts it with a nonzero answer.
    // A virtual list's parent has to store the text itself.
    if (save && keep && ValidItem(hwnd, s, i) && !OwnerData(hwnd) && di.item.pszText) {
      // Uses the pointer as the parent left it, so the parent can put a corrected text in its
      // place.
      StoreText(s->items[static_cast<size_t>(i)].label, di.item.pszText);
      RedrawItem(hwnd, s, i);
    }
  }
  // Destroyed last, after the parent was told, so LVN_ENDLABELEDIT handlers still find the window.
  DestroyWindow(edit);
  s->editEnding = false;
}

// ---- Input ----

void UserMoveFocus(HWND hwnd, ListViewState* s, int target, bool ctrl, bool shift) {
  if (!ValidItem(hwnd, s, target)) return;
  // The current mark goes in, so moving with Shift held extends from the same anchor with each
  // key.
  const listview::SelectionStep step = listview::StepFor(GestureOf(ctrl, shift), SingleSel(hwnd), true, target, s->mark);
  ApplyStep(hwnd, s, step, target);
  // Scrolls after the selection has changed, and only if the notifications left the list alive.
  if (Alive(hwnd, s)) EnsureVisible(hwnd, s, target, false);
}

bool NotifyKey(HWND hwnd, WPARAM vk) {
  NMLVKEYDOWN nm;
  nm.wVKey = static_cast<WORD>(vk);
  return NotifyParent(hwnd, &nm.hdr, LVN_KEYDOWN) != 0;
}

// Returns false for keys the list leaves to the default procedure.
bool KeyDownMessage(HWND hwnd, ListViewState* s, WPARAM vk) {
  // Escape while a heading's divider is dragged cancels the drag.
  if (vk == VK_ESCAPE && s->header && GetCapture() == s->header) {
    // The list keeps the keyboard focus during such a drag, so the header would not get the key by
    // itself.
    SendMessage(s->header, WM_KEYDOWN, vk, 0);
    return true;
  }
  NotifyKey(hwnd, vk);
  // A parent may close its window in answer to the key; returning true keeps the caller from using
  // the list any further.
  if (!Alive(hwnd, s)) return true;
  const bool ctrl = KeyDown(VK_CONTROL), shift = KeyDown(VK_SHIFT);
  // Taken after the notification, because the parent may have changed the list there.
  const Geometry g = GeometryOf(hwnd, s);
  switch (vk) {
    case VK_UP:
    case VK_DOWN:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT: {
      if (g.count == 0) return true;
      UserMoveFocus(hwnd, s, listview::KeyTarget(g, s->focus, static_cast<int>(vk)), ctrl, shift);
      return true;
    }
    case VK_LEFT:
    case VK_RIGHT: {
      if (g.listColumnWidth > 0) {
        if (g.count > 0) UserMoveFocus(hwnd, s, listview::KeyTarget(g, s->focus, static_cast<int>(vk)), ctrl, shift);
        return true;
      }
      // A report scrolls sideways by the height of a text line, and by 8 pixels at the least.
      const int step = std::max(8, LineHeight(FontOf(s)));
      ScrollTo(hwnd, s, s->top, s->scrollX + (vk == VK_LEFT ? -step : step));
      return true;
    }
    case VK_SPACE:
      if (!ValidItem(hwnd, s, s->focus)) return true;
      if (ctrl) {
        // Ctrl+Space toggles the focus item without touching the others. The mark follows only
        // when the change went through.
        if (SetState(hwnd, s, s->focus, IsSelected(hwnd, s, s->focus) ? 0 : LVIS_SELECTED, LVIS_SELECTED))
          s->mark = s->focus;
      } else if (s->exStyle & LVS_EX_CHECKBOXES) {
        // With check boxes a plain space changes the box, not the selection.
        ToggleCheck(hwnd, s, s->focus);
      } else if (!IsSelected(hwnd, s, s->focus)) {
        UserMoveFocus(hwnd, s, s->focus, false, shift);
      }
      return true;
    case VK_RETURN: {
      NMHDR nm;
      NotifyParent(hwnd, &nm, NM_RETURN);
      // The parent may close the list or delete the item on NM_RETURN, so both are tested again
      // before the activation is sent.
      if (Alive(hwnd, s) && ValidItem(hwnd, s, s->focus)) NotifyActivate(hwnd, s, LVN_ITEMACTIVATE, s->focus, 0, POINT{});
      return true;
    }
    default:
      // VK_F1 + 1 is F2, which opens the focus item's label when the style allows editing.
      if (vk == static_cast<WPARAM>(VK_F1) + 1 && (StyleOf(hwnd) & LVS_EDITLABELS) && ValidItem(hwnd, s, s->focus)) {
        BeginEdit(hwnd, s, s->focus);
        return true;
      }
      return false;
  }
}

// Typing selects the next item whose label starts with what was typed.
void CharMessage(HWND hwnd, ListViewState* s, WPARAM ch) {
  // Control characters such as Return, Tab and Backspace do not take part in a search.
  if (ch < ' ' || Count(hwnd, s) == 0) return;
  const bool fresh = s->search.IsEmpty();
  // A space only goes on with a search ("Lobby p"): alone it checks the focus item.
  if (ch == ' ' && fresh) return;
  s->search += static_cast<char>(ch);
  // Setting the same timer again starts its time over, so the pause counts from the last character
  // typed.
  SetTimer(hwnd, kSearchTimer, kSearchPause, nullptr);
  LVFINDINFO find;
  find.flags = LVFI_PARTIAL | LVFI_WRAP | LVFI_STRING;
  find.psz = s->search;
  // A new search starts after the focus item; a longer prefix may still match it.
  const int start = fresh ? s->focus : s->focus - 1;
  const int i = FindItem(hwnd, s, start, &find);
  if (i >= 0) UserMoveFocus(hwnd, s, i, false, false);
}

void ButtonDown(HWND hwnd, ListViewState* s, WPARAM keys, POINT p, bool right) {
  // A click anywhere in the list ends an open edit and keeps its text.
  if (s->edit) EndEdit(hwnd, s, true);
  // Noted before the focus is taken: a click that only brings the list to the front must not open
  // the label for editing.
  const bool hadFocus = GetFocus() == hwnd;
  if (!hadFocus) SetFocus(hwnd);
  if (!Alive(hwnd, s)) return;
  const Geometry g = GeometryOf(hwnd, s);
  // Without subItems a press beside the first column counts as empty space, unless the list
  // selects full rows.
  const listview::Hit hit = listview::HitTest(g, p, false);
  const bool ctrl = keys & MK_CONTROL, shift = keys & MK_SHIFT;
  s->editPending = false;
  s->pressItem = hit.item;
  s->pressed = true;
  if (hit.item < 0) {
    // A plain press on empty space clears the selection. With Ctrl or Shift held it stays, so a
    // slip does not lose a selection being built up.
    if (!ctrl && !shift) DeselectAllBut(hwnd, s, -1, -1);
    return;
  }
  if (!right && (hit.flags & LVHT_ONITEMSTATEICON) && (s->exStyle & LVS_EX_CHECKBOXES)) {
    // A press on a check box changes the box and the focus but leaves the selection as it is.
    ToggleCheck(hwnd, s, hit.item);
    if (Alive(hwnd, s)) SetState(hwnd, s, hit.item, LVIS_FOCUSED, LVIS_FOCUSED);
    return;
  }
  if (right) {
    // A right click keeps a selection it lands in, for the context menu.
    if (!IsSelected(hwnd, s, hit.item))
      ApplyStep(hwnd, s, listview::StepFor(listview::Gesture::Plain, SingleSel(hwnd), false, hit.item, s->mark),
                hit.item);
    else
      SetState(hwnd, s, hit.item, LVIS_FOCUSED, LVIS_FOCUSED);
    return;
  }
  // Has to be worked out before ApplyStep, after which the item would be the only selection in any
  // case. The two NextItem calls show that it is both the first and the last selected item.
  const bool wasOnlySelection = hadFocus && s->focus == hit.item && IsSelected(hwnd, s, hit.item) &&
                                NextItem(hwnd, s, -1, LVNI_SELECTED) == hit.item &&
                                NextItem(hwnd, s, hit.item, LVNI_SELECTED) < 0;
  ApplyStep(hwnd, s, listview::StepFor(GestureOf(ctrl, shift), SingleSel(hwnd), false, hit.item, s->mark), hit.item);
  if (!Alive(hwnd, s)) return;
  if ((StyleOf(hwnd) & LVS_EDITLABELS) && wasOnlySelection && !ctrl && !shift && (hit.flags & LVHT_ONITEMLABEL)) {
    // Only notes the wish. The label opens when the timer fires, so a double click in the meantime
    // can still cancel it.
    s->editPending = true;
    SetTimer(hwnd, kEditTimer, kEditDelay, nullptr);
  }
}

void ButtonUp(HWND hwnd, ListViewState* s, POINT p, bool right) {
  // A release without a press in this list, as after a drag that began elsewhere, is not a click.
  if (!s->pressed) return;
  s->pressed = false;
  const Geometry g = GeometryOf(hwnd, s);
  const listview::Hit hit = listview::HitTest(g, p, true);
  // Decided before NM_CLICK is sent, since the parent may change the list in answer. The release
  // must be on the item that was pressed.
  const bool activate = !right && hit.item >= 0 && hit.item == s->pressItem && (s->exStyle & LVS_EX_ONECLICKACTIVATE);
  // Sent even when no item was hit, with item -1, so the parent also hears of clicks on empty
  // space.
  const LRESULT taken = NotifyActivate(hwnd, s, right ? NM_RCLICK : NM_CLICK, hit.item, hit.subItem, p);
  if (!Alive(hwnd, s)) return;
  if (activate) NotifyActivate(hwnd, s, LVN_ITEMACTIVATE, hit.item, hit.subItem, p);
  // A right click that the parent did not take asks for a context menu, whose message carries
  // screen coordinates.
  if (right && !taken && Alive(hwnd, s)) {
    POINT screen = p;
    ClientToScreen(hwnd, &screen);
    SendMessage(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(screen.x, screen.y));
  }
}

void DoubleClick(HWND hwnd, ListViewState* s, POINT p, bool right) {
  // The first click of the pair may have started the wait for a label edit; a double click
  // activates the item instead.
  KillTimer(hwnd, kEditTimer);
  s->editPending = false;
  const Geometry g = GeometryOf(hwnd, s);
  const listview::Hit hit = listview::HitTest(g, p, true);
  if (!right && hit.item >= 0 && (hit.flags & LVHT_ONITEMSTATEICON) && (s->exStyle & LVS_EX_CHECKBOXES)) {
    // Each click on a check box toggles it, the second of a double click too.
    ToggleCheck(hwnd, s, hit.item);
    return;
  }
  NotifyActivate(hwnd, s, right ? NM_RDBLCLK : NM_DBLCLK, hit.item, hit.subItem, p);
  if (!right && hit.item >= 0 && Alive(hwnd, s)) NotifyActivate(hwnd, s, LVN_ITEMACTIVATE, hit.item, hit.subItem, p);
}

void ScrollMessage(HWND hwnd, ListViewState* s, bool vertical, WORD code) {
  // The unit of a position depends on the layout: rows for a vertical scroll, columns of items for
  // a list, pixels for a report going sideways. `byItems` separates the first two from the last.
  const Geometry g = GeometryOf(hwnd, s);
  const int page = listview::RowsPerPage(g);
  SCROLLINFO si;
  si.fMask = SIF_ALL;
  GetScrollInfo(hwnd, vertical ? SB_VERT : SB_HORZ, &si);
  // A list (LVS_LIST) scrolls sideways by columns, as a report scrolls down by rows.
  const bool byItems = vertical || g.listColumnWidth > 0;
  if (vertical && g.listColumnWidth > 0) return;
  int pos = byItems ? s->top : s->scrollX;
  const int line = byItems ? 1 : std::max(8, LineHeight(FontOf(s)));
  const int bigStep = g.listColumnWidth > 0 ? listview::VisibleColumns(g)
                      : vertical            ? std::max(1, page)
                                            : std::max(1, g.clientWidth);
  switch (code) {
    case SB_LINEUP:
      pos -= line;
      break;
    case SB_LINEDOWN:
      pos += line;
      break;
    case SB_PAGEUP:
      pos -= bigStep;
      break;
    case SB_PAGEDOWN:
      pos += bigStep;
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      // Read from the scroll bar and not from the message, where a position has just 16 bits and
      // fails beyond 65535 rows.
      pos = si.nTrackPos;
      break;
    case SB_TOP:
      pos = 0;
      break;
    case SB_BOTTOM:
      // Lies past the last valid position on purpose; ScrollTo clamps it to the end.
      pos = byItems ? g.count : TotalWidth(s);
      break;
    default:
      return;
  }
  if (byItems)
    ScrollTo(hwnd, s, pos, s->scrollX);
  else
    ScrollTo(hwnd, s, s->top, pos);
}

// What the header tells its parent, the list view: widths follow the header,
// clicks become LVN_COLUMNCLICK, and the list's parent hears it all too.
LRESULT HeaderNotify(HWND hwnd, ListViewState* s, NMHDR* nm) {
  HWND parent = NotifyTarget(hwnd);
  // The list's parent hears the header's message first and unchanged, so its answer can veto a
  // drag or the automatic width. The answer goes back to the header.
  const LRESULT answer =
      parent ? SendMessage(parent, WM_NOTIFY, nm->idFrom, reinterpret_cast<LPARAM>(nm)) : 0;
  if (!Alive(hwnd, s)) return answer;
  auto* h = reinterpret_cast<NMHEADER*>(nm);
  const int column = h->iItem;
  const bool valid = column >= 0 && column < static_cast<int>(s->columns.size());
  switch (nm->code) {
    case HDN_ITEMCHANGING:
    case HDN_BEGINTRACK:
      // The edit box would not follow a column whose width changes, so it is closed and its text
      // kept.
      if (s->edit) EndEdit(hwnd, s, true);
      return answer;
    case HDN_ITEMCHANGED:
      if (valid && h->pitem && (h->pitem->mask & HDI_WIDTH)) {
        // While the user drags a divider the width comes from the header. It is copied here
        // because the layout reads s->columns.
        s->columns[static_cast<size_t>(column)].width = h->pitem->cxy;
        Relayout(hwnd, s);
      }
      return answer;
    case HDN_ITEMCLICK:
      if (valid && !(StyleOf(hwnd) & LVS_NOSORTHEADER))
        NotifyListView(hwnd, LVN_COLUMNCLICK, -1, column, 0, 0, 0, 0);
      return answer;
    case HDN_DIVIDERDBLCLICK:
      // A double click on a divider fits the column to its contents and heading, unless the parent
      // gave a nonzero answer.
      if (valid && !answer) SetColumnWidth(hwnd, s, column, LVSCW_AUTOSIZE_USEHEADER);
      return answer;
    default:
      return answer;
  }
}

void CreateHeader(HWND hwnd, ListViewState* s) {
  // Created hidden and without a size; the Relayout that follows in WM_CREATE gives it its place
  // and shows it in a report.
  DWORD style = WS_CHILD | HDS_HORZ | HDS_FULLDRAG;
  // With LVS_NOSORTHEADER the headings are not buttons, and HeaderNotify sends no LVN_COLUMNCLICK
  // either.
  if (!(StyleOf(hwnd) & LVS_NOSORTHEADER)) style |= HDS_BUTTONS;
  s->header = CreateWindowEx(0, WC_HEADER, "", style, 0, 0, 0, 0, hwnd, nullptr, nullptr, nullptr);
  if (s->header) SendMessage(s->header, WM_SETFONT, reinterpret_cast<WPARAM>(FontOf(s)), FALSE);
}

void Destroy(HWND hwnd, ListViewState* s) {
  // The list owns its image lists and destroys them unless LVS_SHAREIMAGELISTS says they belong to
  // the caller. A list shared between views needs that style, or the first view to go would take
  // it from the others.
  if (!(StyleOf(hwnd) & LVS_SHAREIMAGELISTS)) {
    if (s->normalImages) ImageList_Destroy(s->normalImages);
    if (s->smallImages) ImageList_Destroy(s->smallImages);
    if (s->stateImages) ImageList_Destroy(s->stateImages);
  }
  s->normalImages = s->smallImages = s->stateImages = nullptr;
}

void FontChanged(HWND hwnd, ListViewState* s, BOOL redraw) {
  if (s->header) SendMessage(s->header, WM_SETFONT, reinterpret_cast<WPARAM>(s->font), redraw);
  // The row height follows from the font, so the number of rows in view and the scroll range
  // change with it.
  Relayout(hwnd, s);
}

// One of four handlers that Handle tries in turn. Each returns -2 for a message that is not its
// own, so no answer here may use that value; -1 is free to mean "none".
LRESULT ItemMessage(HWND hwnd, ListViewState* s, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case LVM_GETITEMCOUNT:
      return Count(hwnd, s);
    case LVM_SETITEMCOUNT:
      if (OwnerData(hwnd)) {
        // A shorter virtual list must not keep a selection, focus or mark beyond its end, so all
        // three are cut back to the new count.
        s->ownerCount = std::max(0, static_cast<int>(wParam));
        std::set<int> kept;
        for (int i : s->selected)
          if (i < s->ownerCount) kept.insert(i);
        s->selected = std::move(kept);
        if (s->focus >= s->ownerCount) s->focus = -1;
        if (s->mark >= s->ownerCount) s->mark = -1;
        UpdateScrollBars(hwnd, s);
        if (!s->noRedraw) Redraw(hwnd);
      } else {
        // For a list that holds its items the count is just a hint that saves memory moves while
        // they are inserted; the number of items does not change.
        s->items.reserve(wParam);
      }
      return TRUE;
    case LVM_INSERTITEM:
      return InsertItem(hwnd, s, reinterpret_cast<const LVITEM*>(lParam));
    case LVM_DELETEITEM:
      return DeleteItem(hwnd, s, static_cast<int>(wParam));
    case LVM_DELETEALLITEMS:
      DeleteAll(hwnd, s);
      return TRUE;
    case LVM_GETITEM:
      return GetItem(hwnd, s, reinterpret_cast<LVITEM*>(lParam));
    case LVM_SETITEM:
      return SetItem(hwnd, s, reinterpret_cast<const LVITEM*>(lParam));
    case LVM_GETITEMTEXT: {
      auto* item = reinterpret_cast<LVITEM*>(lParam);
      const int i = static_cast<int>(wParam);
      if (!item || !ValidItem(hwnd, s, i)) return 0;
      const CString t = TextOf(hwnd, s, i, item->iSubItem);
      CopyText(t, item->pszText, item->cchTextMax);
      return item->pszText && item->cchTextMax > 0 ? static_cast<LRESULT>(std::strlen(item->pszText)) : 0;
    }
    case LVM_SETITEMTEXT: {
      const auto* item = reinterpret_cast<const LVITEM*>(lParam);
      if (!item) return FALSE;
      LVITEM set;
      set.mask = LVIF_TEXT;
      set.iItem = static_cast<int>(wParam);
      set.iSubItem = item->iSubItem;
      set.pszText = item->pszText;
      return SetItem(hwnd, s, &set);
    }
    case LVM_GETITEMSTATE:
      return ValidItem(hwnd, s, static_cast<int>(wParam)) ? StateOfItem(hwnd, s, static_cast<int>(wParam), static_cast<UINT>(lParam)) : 0;
    case LVM_SETITEMSTATE: {
      const auto* item = reinterpret_cast<const LVITEM*>(lParam);
      if (!item) return FALSE;
      const int i = static_cast<int>(wParam);
      // Index -1 addresses all items.
      if (i == -1) {
        if (OwnerData(hwnd) && (item->stateMask & LVIS_SELECTED)) {
          // All items of a virtual list at once: one notification for the lot.
          const bool select = item->state & LVIS_SELECTED;
          if (select && !SingleSel(hwnd)) {
            SelectOwnerRange(hwnd, s, 0, s->ownerCount - 1);
          } else if (!select && !s->selected.empty()) {
            s->selected.clear();
            // Clearing a virtual selection is reported once, with item -1 for all, rather than
            // once for each item.
            NotifyListView(hwnd, LVN_ITEMCHANGED, -1, 0, 0, LVIS_SELECTED, LVIF_STATE, 0);
            if (!s->noRedraw) Redraw(hwnd);
          }
          // The selection was dealt with above as a whole; the remaining bits still go through
          // SetState item by item.
          if (item->stateMask & ~LVIS_SELECTED)
            for (int k = 0; k < Count(hwnd, s); ++k)
              if (!SetState(hwnd, s, k, item->state, item->stateMask & ~LVIS_SELECTED) && !Alive(hwnd, s)) return FALSE;
          return TRUE;
        }
        for (int k = 0; k < Count(hwnd, s); ++k)
          if (!SetState(hwnd, s, k, item->state, item->stateMask) && !Alive(hwnd, s)) return FALSE;
        return TRUE;
      }
      // A single-selection list loses its old selection before another item gains it. Item i
      // itself is spared, so selecting it again does not flicker through an unselected state.
      if (SingleSel(hwnd) && (item->stateMask & item->state & LVIS_SELECTED)) DeselectAllBut(hwnd, s, i, i);
      if (!Alive(hwnd, s)) return FALSE;
      return SetState(hwnd, s, i, item->state, item->stateMask);
    }
    case LVM_GETSELECTEDCOUNT:
      return static_cast<LRESULT>(s->selected.size());
    case LVM_GETSELECTIONMARK:
      return s->mark;
    case LVM_SETSELECTIONMARK: {
      const int old = s->mark;
      s->mark = static_cast<int>(lParam);
      return old;
    }
    case LVM_GETNEXTITEM:
      return NextItem(hwnd, s, static_cast<int>(wParam), static_cast<UINT>(LOWORD(lParam)));
    case LVM_FINDITEM:
      return FindItem(hwnd, s, static_cast<int>(wParam), reinterpret_cast<const LVFINDINFO*>(lParam));
    case LVM_SORTITEMS:
      return Sort(hwnd, s, reinterpret_cast<PFNLVCOMPARE>(lParam), static_cast<LPARAM>(wParam), false);
    case LVM_SORTITEMSEX:
      return Sort(hwnd, s, reinterpret_cast<PFNLVCOMPARE>(lParam), static_cast<LPARAM>(wParam), true);
    case LVM_GETCALLBACKMASK:
      return s->callbackMask;
    case LVM_SETCALLBACKMASK:
      s->callbackMask = static_cast<UINT>(wParam);
      return TRUE;
    case LVM_REDRAWITEMS:
      for (int i = static_cast<int>(wParam); i <= static_cast<int>(lParam); ++i) RedrawItem(hwnd, s, i);
      return TRUE;
    case LVM_UPDATE:
      RedrawItem(hwnd, s, static_cast<int>(wParam));
      return TRUE;
    case LVM_EDITLABEL:
      if (static_cast<int>(wParam) < 0) {
        if (s->edit) EndEdit(hwnd, s, false);
        return 0;
      }
      return reinterpret_cast<LRESULT>(BeginEdit(hwnd, s, static_cast<int>(wParam)));
    case LVM_GETEDITCONTROL:
      return reinterpret_cast<LRESULT>(s->edit);
    default:
      return -2;
  }
}

LRESULT GeometryMessage(HWND hwnd, ListViewState* s, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case LVM_GETITEMRECT: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      const int i = static_cast<int>(wParam);
      // On entry r->left carries the LVIR_ code for the part that is wanted; the rectangle then
      // overwrites it.
      if (!r || !ValidItem(hwnd, s, i)) return FALSE;
      *r = listview::ItemRect(GeometryOf(hwnd, s), i, r->left);
      return TRUE;
    }
    case LVM_GETSUBITEMRECT: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      const int i = static_cast<int>(wParam);
      if (!r || !ValidItem(hwnd, s, i)) return FALSE;
      const Geometry g = GeometryOf(hwnd, s);
      // On entry r->top names the subitem and r->left the part. A subitem without a column is
      // refused; subitem 0 passes even then.
      if (r->top != 0 && !listview::SpanOf(g, r->top)) return FALSE;
      *r = listview::SubItemRect(g, i, r->top, r->left);
      return TRUE;
    }
    case LVM_HITTEST:
    case LVM_SUBITEMHITTEST: {
      auto* info = reinterpret_cast<LVHITTESTINFO*>(lParam);
      if (!info) return -1;
      const listview::Hit h = listview::HitTest(GeometryOf(hwnd, s), info->pt, message == LVM_SUBITEMHITTEST);
      info->flags = h.flags;
      info->iItem = h.item;
      info->iSubItem = h.subItem;
      return h.item;
    }
    case LVM_ENSUREVISIBLE:
      EnsureVisible(hwnd, s, static_cast<int>(wParam), lParam != 0);
      // The answer tells whether the index was valid, not whether the list had to scroll.
      return ValidItem(hwnd, s, static_cast<int>(wParam));
    case LVM_SCROLL: {
      const Geometry g = GeometryOf(hwnd, s);
      if (g.listColumnWidth > 0) {
        // Sideways by whole columns, rounded away from zero.
        const int dx = static_cast<int>(static_cast<INT_PTR>(wParam));
        // With columns 100 wide, dx 1 gives (1 + 99) / 100 = 1 and dx -101 gives (-101 - 99) / 100
        // = -2, so a small distance still moves by a column.
        const int columns = (dx + (dx > 0 ? g.listColumnWidth - 1 : dx < 0 ? -(g.listColumnWidth - 1) : 0)) / g.listColumnWidth;
        ScrollTo(hwnd, s, s->top + columns, 0);
        return TRUE;
      }
      const int rows = static_cast<int>(lParam) / std::max(1, RowHeight(s));
      // Pixels become whole rows, rounded away from zero: with rows of 16, 20 gives 1 + 1 = 2 and
      // -20 gives -1 - 1 = -2. The sideways distance stays in pixels.
      const int extra = static_cast<int>(lParam) % std::max(1, RowHeight(s)) != 0 ? (lParam > 0 ? 1 : -1) : 0;
      ScrollTo(hwnd, s, s->top + rows + extra, s->scrollX + static_cast<int>(wParam));
      return TRUE;
    }
    case LVM_GETTOPINDEX: {
      // A list's first visible item heads its first visible column.
      const Geometry g = GeometryOf(hwnd, s);
      return g.listColumnWidth > 0 ? s->top * listview::ItemsPerColumn(g) : s->top;
    }
    case LVM_GETCOUNTPERPAGE:
      return listview::RowsPerPage(GeometryOf(hwnd, s));
    case LVM_GETORIGIN: {
      if (auto* p = reinterpret_cast<POINT*>(lParam)) *p = POINT{0, 0};
      return FALSE;  // reports have no origin
    }
    case LVM_SETWORKAREAS:
      // Reports and lists lay out in the whole client area; setting the areas only redraws.
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case LVM_GETVIEWRECT: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      if (!r) return FALSE;
      const Geometry g = GeometryOf(hwnd, s);
      *r = RECT{-s->scrollX, g.headerHeight - s->top * g.rowHeight, -s->scrollX + TotalWidth(s),
                g.headerHeight + (g.count - s->top) * g.rowHeight};
      return TRUE;
    }
    case LVM_GETSTRINGWIDTH: {
      const auto* text = reinterpret_cast<LPCSTR>(lParam);
      return text ? TextWidth(FontOf(s), text, static_cast<int>(std::strlen(text))) : 0;
    }
    default:
      return -2;
  }
}

LRESULT ColumnMessage(HWND hwnd, ListViewState* s, UINT message, WPARAM wParam, LPARAM lParam) {
  const int i = static_cast<int>(wParam);
  const bool valid = i >= 0 && i < static_cast<int>(s->columns.size());
  switch (message) {
    case LVM_INSERTCOLUMN:
      return InsertColumn(hwnd, s, i, reinterpret_cast<const LVCOLUMN*>(lParam));
    case LVM_DELETECOLUMN:
      return DeleteColumn(hwnd, s, i);
    case LVM_GETCOLUMN: {
      auto* out = reinterpret_cast<LVCOLUMN*>(lParam);
      if (!out || !valid) return FALSE;
      const Column& c = s->columns[static_cast<size_t>(i)];
      if (out->mask & LVCF_FMT) out->fmt = c.fmt;
      if (out->mask & LVCF_WIDTH) out->cx = c.width;
      if (out->mask & LVCF_TEXT) CopyText(c.text, out->pszText, out->cchTextMax);
      if (out->mask & LVCF_SUBITEM) out->iSubItem = c.subItem;
      if (out->mask & LVCF_IMAGE) out->iImage = c.image;
      if (out->mask & LVCF_ORDER)
        out->iOrder = static_cast<int>(std::find(s->order.begin(), s->order.end(), i) - s->order.begin());
      return TRUE;
    }
    case LVM_SETCOLUMN: {
      const auto* in = reinterpret_cast<const LVCOLUMN*>(lParam);
      if (!in || !valid) return FALSE;
      ApplyColumn(s->columns[static_cast<size_t>(i)], *in);
      // The first column stays left aligned whatever format the caller gives, as in InsertColumn.
      if (i == 0) s->columns[0].fmt &= ~LVCFMT_JUSTIFYMASK;
      SyncHeaderItem(s, i, false);
      Relayout(hwnd, s);
      return TRUE;
    }
    case LVM_GETCOLUMNWIDTH:
      if (ListMode(hwnd)) return GeometryOf(hwnd, s).listColumnWidth;
      return valid ? s->columns[static_cast<size_t>(i)].width : 0;
    case LVM_SETCOLUMNWIDTH:
      if (ListMode(hwnd)) {
        // A list has one width for all its columns of items.
        if (i != 0) return FALSE;
        const int width = static_cast<SHORT>(LOWORD(lParam));
        s->listColumnWidth = width > 0 ? width : 0;  // the automatic widths give the default back
        Relayout(hwnd, s);
        return TRUE;
      }
      if (!valid) return FALSE;
      // The width is the signed low word. Without the cast to SHORT the negative LVSCW_ codes
      // would arrive as large positive widths.
      SetColumnWidth(hwnd, s, i, static_cast<int>(static_cast<SHORT>(LOWORD(lParam))));
      return TRUE;
    case LVM_GETHEADER:
      return reinterpret_cast<LRESULT>(s->header);
    case LVM_GETCOLUMNORDERARRAY: {
      auto* out = reinterpret_cast<int*>(lParam);
      // The caller's count must match exactly; it is the size of the array behind the pointer.
      if (!out || wParam != s->order.size()) return FALSE;
      std::copy(s->order.begin(), s->order.end(), out);
      return TRUE;
    }
    case LVM_SETCOLUMNORDERARRAY: {
      const auto* in = reinterpret_cast<const int*>(lParam);
      if (!in || wParam != s->order.size()) return FALSE;
      // Sorted, a valid order reads 0, 1, 2 and so on. Something like 0, 2, 2 fails at the second
      // place and is refused, since a doubled or missing index would break the layout.
      std::vector<int> order(in, in + wParam), check = order;
      std::sort(check.begin(), check.end());
      for (size_t k = 0; k < check.size(); ++k)
        if (check[k] != static_cast<int>(k)) return FALSE;
      s->order = order;
      if (s->header) SendMessage(s->header, HDM_SETORDERARRAY, wParam, lParam);
      Relayout(hwnd, s);
      return TRUE;
    }
    default:
      return -2;
  }
}

LRESULT LookMessage(HWND hwnd, ListViewState* s, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case LVM_SETIMAGELIST: {
      HIMAGELIST* slot = wParam == LVSIL_SMALL ? &s->smallImages : wParam == LVSIL_STATE ? &s->stateImages : &s->normalImages;
      // The old image list is handed back and not destroyed; it belongs to the caller from here
      // on.
      HIMAGELIST old = *slot;
      *slot = reinterpret_cast<HIMAGELIST>(lParam);
      // Column images (LVCFMT_IMAGE) come from the small images.
      if (wParam == LVSIL_SMALL && s->header) SendMessage(s->header, HDM_SETIMAGELIST, 0, lParam);
      Relayout(hwnd, s);
      return reinterpret_cast<LRESULT>(old);
    }
    case LVM_GETIMAGELIST:
      return reinterpret_cast<LRESULT>(wParam == LVSIL_SMALL ? s->smallImages
                                       : wParam == LVSIL_STATE ? s->stateImages
                                                               : s->normalImages);
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
      const DWORD old = s->exStyle;
      // A mask of 0 means that all the styles are replaced. Otherwise only the bits in the mask
      // change and the rest keep their value.
      const DWORD mask = wParam ? static_cast<DWORD>(wParam) : ~0U;
      s->exStyle = (s->exStyle & ~mask) | (static_cast<DWORD>(lParam) & mask);
      // Check boxes start unchecked on every item that has no state image yet.
      if ((s->exStyle & LVS_EX_CHECKBOXES) && !(old & LVS_EX_CHECKBOXES))
        for (Item& it : s->items)
          if (!(it.state & LVIS_STATEIMAGEMASK)) it.state |= INDEXTOSTATEIMAGEMASK(1);
      // Check boxes change the width before the label and may change the row height, so the layout
      // is done anew and not just the painting.
      Relayout(hwnd, s);
      return old;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
      return s->exStyle;
    case LVM_GETBKCOLOR:
      return Resolve(s->bkColor, COLOR_WINDOW);
    case LVM_SETBKCOLOR:
      s->bkColor = static_cast<COLORREF>(lParam);
      Redraw(hwnd);
      return TRUE;
    case LVM_GETTEXTCOLOR:
      return Resolve(s->textColor, COLOR_WINDOWTEXT);
    case LVM_SETTEXTCOLOR:
      s->textColor = static_cast<COLORREF>(lParam);
      Redraw(hwnd);
      return TRUE;
    case LVM_GETTEXTBKCOLOR:
      return s->textBkColor == CLR_DEFAULT ? CLR_NONE : s->textBkColor;
    case LVM_SETTEXTBKCOLOR:
      s->textBkColor = static_cast<COLORREF>(lParam);
      Redraw(hwnd);
      return TRUE;
    default:
      return -2;
  }
}

LRESULT Handle(HWND hwnd, ListViewState* s, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message >= LVM_FIRST && message < LVM_FIRST + 0x100) {
    // The first handler whose answer is not -2 settles the message. Messages in the list view's
    // range that none of them knows end with 0 and do not reach DefWindowProc.
    for (auto group : {ItemMessage, GeometryMessage, ColumnMessage, LookMessage}) {
      const LRESULT r = group(hwnd, s, message, wParam, lParam);
      if (r != -2) return r;
    }
    return 0;
  }
  switch (message) {
    case WM_CREATE:
      CreateHeader(hwnd, s);
      Relayout(hwnd, s);
      return 0;
    case WM_SIZE:
    case WM_STYLECHANGED:
      Relayout(hwnd, s);
      return 0;
    case WM_ENABLE:
      Redraw(hwnd);
      return 0;
    case WM_SETREDRAW:
      s->noRedraw = !wParam;
      if (wParam) {
        // Items may have come and gone while drawing was off, so turning it on again brings the
        // scroll bars and the picture up to date at once.
        UpdateScrollBars(hwnd, s);
        Redraw(hwnd);
      }
      return 0;
    case WM_GETDLGCODE:
      // In a dialog this makes the arrow keys and typed characters come to the list instead of
      // moving between controls.
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
      s->focused = true;
      Redraw(hwnd);
      {
        NMHDR nm;
        NotifyParent(hwnd, &nm, NM_SETFOCUS);
      }
      return 0;
    case WM_KILLFOCUS:
      s->focused = false;
      Redraw(hwnd);
      {
        NMHDR nm;
        NotifyParent(hwnd, &nm, NM_KILLFOCUS);
      }
      return 0;
    case WM_NOTIFY: {
      auto* nm = reinterpret_cast<NMHDR*>(lParam);
      // Messages from the header come here because the list is its parent; HeaderNotify passes
      // them on.
      if (nm && s->header && nm->hwndFrom == s->header) return HeaderNotify(hwnd, s, nm);
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      ButtonDown(hwnd, s, wParam, PointOf(lParam), message == WM_RBUTTONDOWN);
      return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
      ButtonUp(hwnd, s, PointOf(lParam), message == WM_RBUTTONUP);
      return 0;
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
      DoubleClick(hwnd, s, PointOf(lParam), message == WM_RBUTTONDBLCLK);
      return 0;
    case WM_TIMER:
      if (wParam == kEditTimer) {
        // Windows timers repeat, so both are stopped at their first tick.
        KillTimer(hwnd, kEditTimer);
        // The edit opens on the item that has the focus now, and only if no later press or double
        // click has withdrawn the wish.
        if (s->editPending && ValidItem(hwnd, s, s->focus)) {
          s->editPending = false;
          BeginEdit(hwnd, s, s->focus);
        }
        return 0;
      }
      if (wParam == kSearchTimer) {
        KillTimer(hwnd, kSearchTimer);
        s->search.Empty();
        return 0;
      }
      break;
    case WM_KEYDOWN:
      if (KeyDownMessage(hwnd, s, wParam)) return 0;
      break;
    case WM_CHAR:
      CharMessage(hwnd, s, wParam);
      return 0;
    case WM_VSCROLL:
    case WM_HSCROLL:
      ScrollMessage(hwnd, s, message == WM_VSCROLL, LOWORD(wParam));
      return 0;
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
      // A list (LVS_LIST) goes sideways a column a notch.
      if (ListMode(hwnd)) {
        SendWheelScroll(hwnd, SB_HORZ, TakeWheelSteps(hwnd, SB_HORZ, message, wParam, 1));
        return 0;
      }
      // When the wheel moved nothing here, the message goes on to DefWindowProc, which passes it
      // to the parent window.
      if (ScrollByWheel(hwnd, message, wParam)) return 0;
      break;
    case WM_COMMAND:
      // The label edit's notifications go no further.
      if (s->edit && reinterpret_cast<HWND>(lParam) == s->edit) return 0;
      break;
    default:
      break;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

// Ties the functions above to the shared control code: RunControl is handed this table with each
// message and gets at the list's cleanup, painting, font change and message handling through it.
const ControlClass<ListViewState> kListViewClass{nullptr, Destroy, Paint, true, FontChanged, Handle};

}  // namespace

LRESULT ListViewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return RunControl(kListViewClass, hwnd, message, wParam, lParam);
}

}  // namespace controls
