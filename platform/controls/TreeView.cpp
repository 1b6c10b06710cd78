// The tree view: items in a hierarchy with images and states, expanded and
// collapsed by mouse and keyboard, one caret selection, callback texts and
// children, in-place label editing, hit testing and scrolling, and the TVN_
// notifications. Every item knows how many rows its subtree shows, so the
// rows on screen are found from the top item without walking the rest of
// the tree: expanding, scrolling and painting cost what is visible.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "platform/base/Time.h"
#include "platform/controls/ControlsInternal.h"
#include "platform/gdi/ImageList.h"
#include "platform/gdi/StylePainter.h"
#include "platform/window/Wheel.h"

namespace controls {
namespace {

// Keeps linked Items under a hidden root and maps them to screen rows through `top`, the first row
// shown, and the row counts in childRows. Changes of structure go through Link, Unlink, Propagate
// and SetExpandedBit, which keep those counts right and mark topIndex stale; Changed then repairs
// the scroll position and repaints. Handle turns messages into calls such as Expand, Select,
// Insert and Delete. Those notify the parent, whose handler may delete items, so callers check
// `live` before they go on with a pointer. LayoutRow is the one source of row geometry for
// painting, hit testing and the label editor.
constexpr int kNoChildrenSet = -2;  // cChildren never given: the item has children when it has any
constexpr UINT_PTR kEditTimer = 42;
constexpr UINT kEditDelay = 500;    // ms after a click on the selected item before its label opens
constexpr DWORD kSearchPause = 1000;  // ms of no typing that starts a new type-ahead search
constexpr int kDefaultIndent = 19;
constexpr int kExpanderSize = 9;

// Items are allocated in Insert and freed in FreeSubtree. The hidden root is the one item whose
// parent is null, and several walks use that or its address to stop.
struct Item {
  Item* parent = nullptr;
  Item* first = nullptr;
  Item* last = nullptr;
  Item* prev = nullptr;
  Item* next = nullptr;
  CString text;
  bool textCallback = false;
  int image = 0;
  int selectedImage = 0;
  int children = kNoChildrenSet;
  UINT state = 0;
  LPARAM param = 0;
  int level = 0;       // 0 for root items
  // Kept up to date while the item is collapsed too, so expanding it needs no recount.
  int childRows = 0;   // rows shown by the children when this item is expanded
  // An age of 0 never matches, because the tree's age starts at 1 and counts up; code that changes
  // the text or the weight writes 0 to force a new measurement.
  int labelWidth = -1;      // measured label width, valid while labelWidthAge matches the tree's
  unsigned labelWidthAge = 0;
};

struct TreeState : ControlState {
  Item root;  // hidden; its children are the root items, always shown
  // Every item that exists, except the root. Handles are plain pointers, so this set is how a
  // stale one is recognised without reading through it.
  std::unordered_set<Item*> live;
  Item* caret = nullptr;
  Item* dropHilite = nullptr;
  Item* top = nullptr;   // first row shown
  int topIndex = 0;      // its row number, valid unless topIndexStale
  bool topIndexStale = false;
  int xOffset = 0;       // horizontal scroll position in pixels
  // In unscrolled pixels. It only grows until a reset, because measuring every row would cost the
  // whole tree.
  int contentWidth = 0;  // widest row met so far
  int indent = kDefaultIndent;
  unsigned widthAge = 1;  // a new font makes every measured label width stale
  int itemHeight = 0;    // set by TVM_SETITEMHEIGHT, 0 for the default
  HIMAGELIST images = nullptr;
  HIMAGELIST stateImages = nullptr;
  // When in use, stateImages points to the same list; Destroy frees it through this field, while
  // lists set by the program are left alone.
  HIMAGELIST checkImages = nullptr;  // the tree's own check boxes (TVS_CHECKBOXES), owned
  HFONT boldFont = nullptr;
  HFONT boldFrom = nullptr;  // the font boldFont was made from
  COLORREF bkColor = CLR_NONE;
  COLORREF textColor = CLR_NONE;
  COLORREF lineColor = CLR_DEFAULT;
  HWND toolTips = nullptr;
  bool focused = false;
  bool noRedraw = false;
  // Label editing.
  HWND edit = nullptr;
  Item* editItem = nullptr;
  WNDPROC editProc = nullptr;
  // Set while EndEdit runs, so that a focus loss or a call made from the parent's handler does not
  // end the edit a second time.
  bool ending = false;
  bool destroying = false;
  Item* pendingEdit = nullptr;  // waiting for the edit timer
  // Type-ahead search.
  CString search;
  DWORD searchTime = 0;
  // Set from the parent's answer to TVN_KEYDOWN; swallows the WM_CHAR that the same key press
  // produces.
  bool suppressChar = false;
};

// ---- The model ---------------------------------------------------------------

bool Expanded(const Item* i) {
  // The root never gets TVIS_EXPANDED, so it is recognised by its missing parent and counts as
  // expanded.
  return i->parent == nullptr || (i->state & TVIS_EXPANDED);
}
int Rows(const Item* i) {
  return 1 + ((i->state & TVIS_EXPANDED) ? i->childRows : 0);
}
// Tells the ancestors that an item's subtree shows d more rows.
void Propagate(Item* parent, int d) {
  // The count of the first collapsed ancestor still changes, but the walk stops there, since that
  // ancestor goes on showing a single row. Adding one child to a collapsed item raises its
  // childRows by 1 and leaves everything above it alone.
  for (Item* p = parent; p && d; p = p->parent) {
    p->childRows += d;
    if (!Expanded(p)) break;
  }
}
bool IsShown(const TreeState* s, const Item* i) {
  for (const Item* p = i->parent; p && p != &s->root; p = p->parent)
    if (!(p->state & TVIS_EXPANDED)) return false;
  return true;
}
// An item counts as its own ancestor here. Delete relies on that; callers that mean strict
// descendants compare the two first.
bool IsAncestor(const Item* ancestor, const Item* i) {
  for (const Item* p = i; p; p = p->parent)
    if (p == ancestor) return true;
  return false;
}

// Steps into an expanded item, otherwise climbs until some ancestor has a next sibling. Gives null
// after the last row.
Item* NextShown(const TreeState* s, const Item* i) {
  if ((i->state & TVIS_EXPANDED) && i->first) return i->first;
  while (i && i != &s->root && !i->next) i = i->parent;
  return (i && i != &s->root) ? i->next : nullptr;
}
// The row above is the deepest last row of the previous sibling, or the parent when there is no
// such sibling. Gives null for the first root item.
Item* PrevShown(const TreeState* s, const Item* i) {
  if (i->prev) {
    Item* p = i->prev;
    while ((p->state & TVIS_EXPANDED) && p->last) p = p->last;
    return p;
  }
  return i->parent == &s->root ? nullptr : i->parent;
}
Item* LastShown(const TreeState* s) {
  Item* p = s->root.last;
  while (p && (p->state & TVIS_EXPANDED) && p->last) p = p->last;
  return p;
}
// Row number of a shown item: the rows of the earlier siblings at each level.
int IndexOf(const TreeState* s, const Item* i) {
  // Take A expanded with two children, then B expanded with b1. For b1 there are no earlier
  // siblings, 1 is added for B's own row, and then Rows(A) = 3 for the level above, which makes 4.
  int index = 0;
  for (const Item* x = i; x != &s->root; x = x->parent) {
    for (const Item* p = x->prev; p; p = p->prev) index += Rows(p);
    if (x->parent != &s->root) ++index;
  }
  return index;
}
Item* ItemAt(const TreeState* s, int index) {
  if (index < 0) return nullptr;
  // The reverse of IndexOf: whole subtrees are skipped by their row count, and only the one
  // holding the index is entered. For index 4 in the same tree, A's 3 rows leave 1, B's own row
  // leaves 0, and b1 is the answer. An index past the end gives null.
  const Item* parent = &s->root;
  for (Item* c = parent->first; c;) {
    const int rows = Rows(c);
    if (index < rows) {
      if (index == 0) return c;
      --index;
      c = c->first;
    } else {
      index -= rows;
      c = c->next;
    }
  }
  return nullptr;
}
int TotalRows(const TreeState* s) {
  return s->root.childRows;
}
// The number is recomputed only when a change of the tree has made it stale, so code that alters
// rows sets the flag and leaves the counting to the next reader.
int TopIndex(TreeState* s) {
  if (s->topIndexStale) {
    s->topIndex = s->top ? IndexOf(s, s->top) : 0;
    s->topIndexStale = false;
  }
  return s->topIndex;
}

// Turns a handle from outside into an item, or null for anything not in the tree, which includes
// null and the special TVI_ values.
Item* FromHandle(const TreeState* s, HTREEITEM h) {
  auto* i = reinterpret_cast<Item*>(h);
  return (i && s->live.count(i)) ? i : nullptr;
}
HTREEITEM ToHandle(const Item* i) {
  return reinterpret_cast<HTREEITEM>(const_cast<Item*>(i));
}

// ---- Notifications -----------------------------------------------------------

void FillNotifyItem(TVITEM* out, const Item* i) {
  out->mask = TVIF_HANDLE | TVIF_PARAM | TVIF_STATE;
  if (!i) return;
  out->hItem = ToHandle(i);
  out->state = i->state;
  out->stateMask = 0xFFFF;
  out->lParam = i->param;
}
// The return value is the parent's answer; for TVN_ITEMEXPANDING and TVN_SELCHANGING a non-zero
// one forbids the change.
LRESULT NotifyTree(HWND hwnd, UINT code, UINT action, const Item* oldItem, const Item* newItem, POINT pt = {}) {
  NMTREEVIEW nm;
  nm.action = action;
  FillNotifyItem(&nm.itemOld, oldItem);
  FillNotifyItem(&nm.itemNew, newItem);
  nm.ptDrag = pt;
  return NotifyParent(hwnd, &nm.hdr, code);
}
LRESULT NotifySimple(HWND hwnd, UINT code) {
  NMHDR nm;
  return NotifyParent(hwnd, &nm, code);
}

// What the parent gives for the callback fields in `mask`.
struct DispInfo {
  CString text;
  int image = 0;
  int selectedImage = 0;
  int children = 0;
};
// Asks for the fields in `mask` with TVN_GETDISPINFO. The parent may write into the buffer or
// point pszText at a string of its own; either way the text is copied into the result before this
// function returns.
DispInfo AskParent(HWND hwnd, Item* i, UINT mask) {
  char buffer[260] = {};
  NMTVDISPINFO nm;
  nm.item.mask = mask;
  nm.item.hItem = ToHandle(i);
  nm.item.state = i->state;
  nm.item.stateMask = 0xFFFF;
  nm.item.lParam = i->param;
  nm.item.pszText = buffer;
  nm.item.cchTextMax = static_cast<int>(sizeof buffer);
  nm.item.iImage = i->image;
  nm.item.iSelectedImage = i->selectedImage;
  NotifyParent(hwnd, &nm.hdr, TVN_GETDISPINFO);
  DispInfo d;
  if (mask & TVIF_TEXT) {
    const char* t = nm.item.pszText && nm.item.pszText != LPSTR_TEXTCALLBACK ? nm.item.pszText : "";
    // The scan is bounded: 259 characters in the tree's buffer, 4096 in a string of the parent's.
    d.text = CString(t, static_cast<int>(strnlen(t, nm.item.pszText == buffer ? sizeof buffer - 1 : 4096)));
  }
  d.image = nm.item.iImage;
  d.selectedImage = nm.item.iSelectedImage;
  d.children = nm.item.cChildren;
  if (nm.item.mask & TVIF_DI_SETITEM) {
    // The parent asks the tree to keep what it gave.
    if (mask & TVIF_TEXT) {
      i->text = d.text;
      i->textCallback = false;
      i->labelWidthAge = 0;
    }
    // An answer that is itself the callback value is not stored, so the item's earlier setting
    // stays.
    if ((mask & TVIF_IMAGE) && d.image != I_IMAGECALLBACK) i->image = d.image;
    if ((mask & TVIF_SELECTEDIMAGE) && d.selectedImage != I_IMAGECALLBACK) i->selectedImage = d.selectedImage;
    if ((mask & TVIF_CHILDREN) && d.children != I_CHILDRENCALLBACK) i->children = d.children;
  }
  return d;
}

CString TextOf(HWND hwnd, Item* i) {
  return i->textCallback ? AskParent(hwnd, i, TVIF_TEXT).text : i->text;
}
// Real children decide first, then the parent for a callback item, then the count given with the
// item. kNoChildrenSet is negative and so means none.
bool HasChildren(HWND hwnd, Item* i) {
  if (i->first) return true;
  if (i->children == I_CHILDRENCALLBACK) return AskParent(hwnd, i, TVIF_CHILDREN).children != 0;
  return i->children > 0;
}
int ImageOf(HWND hwnd, Item* i, bool selected) {
  const int image = selected ? i->selectedImage : i->image;
  if (image != I_IMAGECALLBACK) return image;
  const DispInfo d = AskParent(hwnd, i, selected ? TVIF_SELECTEDIMAGE : TVIF_IMAGE);
  return selected ? d.selectedImage : d.image;
}

// ---- Geometry ----------------------------------------------------------------

HFONT BoldFont(TreeState* s) {
  // The bold variant is cached together with the font it was made from; when the tree's font is a
  // different one, the old variant is deleted and a new one made.
  HFONT f = FontOf(s);
  if (s->boldFont && s->boldFrom == f) return s->boldFont;
  if (s->boldFont) DeleteObject(s->boldFont);
  LOGFONT lf;
  GetObject(f, sizeof lf, &lf);
  lf.lfWeight = FW_BOLD;
  s->boldFont = CreateFontIndirect(&lf);
  s->boldFrom = f;
  return s->boldFont;
}

SIZE ImageSize(HIMAGELIST list) {
  int cx = 0, cy = 0;
  if (list) ImageList_GetIconSize(list, &cx, &cy);
  return SIZE{cx, cy};
}

// A check-box tree without state images of its own gets the classic boxes: 1 clear, 2 ticked.
void EnsureCheckImages(HWND hwnd, TreeState* s) {
  if (!(StyleOf(hwnd) & TVS_CHECKBOXES) || s->stateImages) return;
  constexpr int kBox = 13;
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP strip = CreateCompatibleBitmap(screen, 3 * kBox, kBox);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, strip);
  const COLORREF mask = RGB(255, 0, 255);
  // Image 0 is left in the mask colour and so stays transparent. State image index 0 means no
  // image, which lets the indices 1 and 2 be used as positions in the strip.
  FillSolidRect(dc, 0, 0, 3 * kBox, kBox, mask);
  for (int i = 1; i <= 2; ++i) {
    RECT box{i * kBox, 0, (i + 1) * kBox, kBox};
    StylePainter::FrameControl(dc, &box, DFC_BUTTON, DFCS_BUTTONCHECK | (i == 2 ? DFCS_CHECKED : 0));
  }
  // The bitmap must leave the device context before the image list can read it. The list takes a
  // copy, so the strip is deleted afterwards.
  SelectObject(dc, old);
  DeleteDC(dc);
  s->checkImages = ImageList_Create(kBox, kBox, ILC_COLOR24 | ILC_MASK, 3, 1);
  ImageList_AddMasked(s->checkImages, strip, mask);
  DeleteObject(strip);
  s->stateImages = s->checkImages;
}

int ItemHeight(const TreeState* s, HWND hwnd) {
  if (s->itemHeight > 0) return s->itemHeight;
  // The text line plus 3, or the tallest image if that is more, rounded up to even unless the
  // style allows odd heights: a line height of 14 gives 17 and then 18.
  int h = std::max(LineHeight(FontOf(s)) + 3, static_cast<int>(std::max(ImageSize(s->images).cy, ImageSize(s->stateImages).cy)));
  if ((h & 1) && !(StyleOf(hwnd) & TVS_NONEVENHEIGHT)) ++h;
  return h;
}
int PageRows(const TreeState* s, HWND hwnd) {
  RECT c;
  GetClientRect(hwnd, &c);
  // Whole rows only, and at least 1, so that paging still moves in a window lower than one row.
  return std::max(1, static_cast<int>(c.bottom) / std::max(1, ItemHeight(s, hwnd)));
}
// Whether root items have a column for their lines and buttons.
bool RootColumn(HWND hwnd) {
  const DWORD style = StyleOf(hwnd);
  return (style & TVS_LINESATROOT) && (style & (TVS_HASLINES | TVS_HASBUTTONS));
}

// The pieces of one row, in client coordinates.
struct RowLayout {
  RECT row{};
  int buttonCenter = -1;  // x of the expander column's centre, -1 without one
  RECT stateIcon{};
  RECT icon{};
  RECT label{};
};
int StateImageIndex(const Item* i) {
  return static_cast<int>((i->state & TVIS_STATEIMAGEMASK) >> 12);
}
// Computes where the parts of a row lie, from left to right. As a side effect it caches the label
// width and widens contentWidth. A caller that already has the text passes it in knownText, which
// saves asking the parent again for a callback item.
RowLayout LayoutRow(HWND hwnd, TreeState* s, Item* i, int row, const CString* knownText = nullptr) {
  RowLayout l;
  const int h = ItemHeight(s, hwnd);
  RECT c;
  GetClientRect(hwnd, &c);
  l.row = RECT{0, row * h, c.right, (row + 1) * h};
  const int column = i->level + (RootColumn(hwnd) ? 1 : 0);
  // With an indent of 19 and a root column, an item at level 1 is in column 2: its button centre
  // is 19 + 9 = 28 and its content starts at 38. Without a root column, root items start at 0 and
  // have no button.
  if (column > 0) l.buttonCenter = (column - 1) * s->indent + s->indent / 2 - s->xOffset;
  int x = column * s->indent - s->xOffset;
  const SIZE stateSize = ImageSize(s->stateImages);
  if (s->stateImages && StateImageIndex(i) > 0) {
    l.stateIcon = RECT{x, l.row.top + (h - stateSize.cy) / 2, x + stateSize.cx, l.row.top + (h - stateSize.cy) / 2 + stateSize.cy};
    x += stateSize.cx;
  } else {
    // An absent icon becomes an empty rectangle at x, so HitTest can compare edges in order
    // without special cases.
    l.stateIcon = RECT{x, l.row.top, x, l.row.top};
  }
  const SIZE imageSize = ImageSize(s->images);
  if (s->images) {
    l.icon = RECT{x, l.row.top + (h - imageSize.cy) / 2, x + imageSize.cx, l.row.top + (h - imageSize.cy) / 2 + imageSize.cy};
    x += imageSize.cx + 1;
  } else {
    l.icon = RECT{x, l.row.top, x, l.row.top};
  }
  int w = 0;
  // Callback texts are measured each time, since the parent may answer differently from one call
  // to the next.
  if (!i->textCallback && i->labelWidthAge == s->widthAge) {
    w = i->labelWidth;
  } else {
    const CString text = knownText ? *knownText : TextOf(hwnd, i);
    HFONT f = (i->state & TVIS_BOLD) ? BoldFont(s) : FontOf(s);
    w = TextWidth(f, text, text.GetLength()) + 4;
    i->labelWidth = w;
    i->labelWidthAge = s->widthAge;
  }
  l.label = RECT{x, l.row.top, x + w, l.row.bottom};
  // xOffset is added back because the label is in client coordinates, whereas contentWidth does
  // not depend on scrolling.
  s->contentWidth = std::max(s->contentWidth, static_cast<int>(l.label.right) + s->xOffset);
  return l;
}

// Row of an item on screen (may be outside the client area), or INT_MIN when it is not shown.
int RowOf(HWND hwnd, TreeState* s, const Item* i) {
  if (!i || !IsShown(s, i)) return INT32_MIN;
  const int page = PageRows(s, hwnd) + 1;
  int row = 0;
  // Items on or near the screen are found by walking down from the top row; the others fall
  // through to the count from the root, which gives a negative row for those above.
  for (Item* p = s->top; p && row <= page; p = NextShown(s, p), ++row)
    if (p == i) return row;
  return IndexOf(s, i) - TopIndex(s);
}

// ---- Scrolling ---------------------------------------------------------------

void Invalidate(HWND hwnd, const TreeState* s) {
  if (!s->noRedraw) InvalidateRect(hwnd, nullptr, TRUE);
}

void EndEdit(HWND hwnd, TreeState* s, bool cancel);

// Repairs the top row, measures the rows on screen and then sets both bars. To be called after a
// change of the rows, their height or the window's size; Changed does it together with a repaint.
void UpdateScroll(HWND hwnd, TreeState* s) {
  const DWORD style = StyleOf(hwnd);
  const int page = PageRows(s, hwnd);
  const int total = TotalRows(s);
  // No empty rows below the last one while there is more above.
  int topIndex = TopIndex(s);
  // With 10 rows and a page of 4 the last top row is 6, so rows 6 to 9 fill the window.
  const int maxTop = std::max(0, total - page);
  if (!s->top && total > 0) {
    s->top = s->root.first;
    topIndex = s->topIndex = 0;
  }
  if (topIndex > maxTop) {
    s->top = ItemAt(s, maxTop);
    s->topIndex = maxTop;
    s->topIndexStale = false;
  }
  if (total == 0) {
    s->top = nullptr;
    s->topIndex = 0;
  }
  // The widths of the rows on screen make the horizontal range grow.
  int row = 0;
  // This has to come before the horizontal bar is set, because LayoutRow is what makes
  // contentWidth grow.
  for (Item* i = s->top; i && row <= page; i = NextShown(s, i), ++row) LayoutRow(hwnd, s, i, row);
  if (style & TVS_NOSCROLL) return;
  SCROLLINFO si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMin = 0;
  // The range is inclusive. With nPage rows in the thumb, the bar's highest position is nMax -
  // nPage + 1, the same value as maxTop.
  si.nMax = std::max(0, total - 1);
  si.nPage = static_cast<UINT>(page);
  si.nPos = s->topIndex;
  SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
  if (!(style & TVS_NOHSCROLL)) {
    RECT c;
    // Read after the vertical bar is set, since showing or hiding that bar changes the client
    // width.
    GetClientRect(hwnd, &c);
    s->xOffset = std::clamp(s->xOffset, 0, std::max(0, s->contentWidth - static_cast<int>(c.right)));
    SCROLLINFO h;
    h.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    h.nMin = 0;
    h.nMax = std::max(0, s->contentWidth - 1);
    h.nPage = static_cast<UINT>(std::max(0, static_cast<int>(c.right)));
    h.nPos = s->xOffset;
    SetScrollInfo(hwnd, SB_HORZ, &h, TRUE);
  }
}

void Changed(HWND hwnd, TreeState* s) {
  UpdateScroll(hwnd, s);
  Invalidate(hwnd, s);
}

// Scrolls so that the row `index` is on top (clamped).
void ScrollToIndex(HWND hwnd, TreeState* s, int index) {
  const int maxTop = std::max(0, TotalRows(s) - PageRows(s, hwnd));
  index = std::clamp(index, 0, maxTop);
  const int now = TopIndex(s);
  if (index == now && s->top) return;
  // The edit box sits at fixed window coordinates and would stay behind when the rows move, so the
  // edit is finished and its text offered to the parent.
  if (s->edit) EndEdit(hwnd, s, false);
  // Near moves step from the top item; far ones search from the root.
  if (std::abs(index - now) <= 2 * PageRows(s, hwnd) && s->top) {
    Item* t = s->top;
    for (int k = now; k < index && t; ++k) t = NextShown(s, t);
    for (int k = now; k > index && t; --k) t = PrevShown(s, t);
    s->top = t;
  } else {
    s->top = ItemAt(s, index);
  }
  s->topIndex = index;
  s->topIndexStale = false;
  Changed(hwnd, s);
}

// Scrolls no further than needed: an item above becomes the top row, one below becomes the last
// whole row. With top row 10, page 5 and an item at screen row 7, the new top is 10 + 7 - 5 + 1 =
// 13, and rows 13 to 17 show. Hidden items are ignored.
void EnsureVisible(HWND hwnd, TreeState* s, Item* i) {
  if (!i || !IsShown(s, i)) return;
  const int row = RowOf(hwnd, s, i);
  const int page = PageRows(s, hwnd);
  if (row < 0)
    ScrollToIndex(hwnd, s, TopIndex(s) + row);
  else if (row >= page)
    ScrollToIndex(hwnd, s, TopIndex(s) + row - page + 1);
}

// ---- Changes of state --------------------------------------------------------

void SetExpandedBit(TreeState* s, Item* i, bool expanded) {
  // The one place where TVIS_EXPANDED changes on an item in the tree. Setting the bit elsewhere
  // would leave the ancestors' childRows wrong, and with them the row lookups and the scroll
  // range.
  const bool was = (i->state & TVIS_EXPANDED) != 0;
  if (was == expanded) return;
  // A top row inside the collapsing branch moves up to the branch.
  if (!expanded && s->top && s->top != i && IsAncestor(i, s->top) && IsShown(s, i)) s->top = i;
  const int before = Rows(i);
  i->state = expanded ? (i->state | TVIS_EXPANDED) : (i->state & ~TVIS_EXPANDED);
  // Only the difference is passed up: an item with 3 rows of children goes from 1 row to 4, so its
  // ancestors gain 3.
  Propagate(i->parent, Rows(i) - before);
  s->topIndexStale = true;
}

bool Select(HWND hwnd, TreeState* s, Item* i, UINT action);
void DeleteChildren(HWND hwnd, TreeState* s, Item* parent);

// Expands, collapses or toggles; `user` for the user's own actions, which are always announced.
bool Expand(HWND hwnd, TreeState* s, Item* i, WPARAM code, bool user) {
  if (!i) return false;
  // The low two bits hold the action, and TVE_COLLAPSERESET is a separate flag beside them. An
  // item already in the wanted state returns true without notifications, except that a collapse
  // with reset still removes its children.
  const WPARAM action = code & 0x3;
  bool expand = action == TVE_EXPAND || (action == TVE_TOGGLE && !(i->state & TVIS_EXPANDED));
  if (action == 0) return false;
  if (expand && (i->state & TVIS_EXPANDED)) return true;
  if (!expand && !(i->state & TVIS_EXPANDED) && !(code & TVE_COLLAPSERESET)) return true;
  // Messages announce only the first expansion; the user's own actions always.
  const bool announce = user || !(i->state & TVIS_EXPANDEDONCE);
  // An item with callback children passes even when the parent answers that it has none, because
  // the parent can still insert children while it handles TVN_ITEMEXPANDING.
  if (expand && !HasChildren(hwnd, i) && i->children != I_CHILDRENCALLBACK) return false;
  const WPARAM notifyCode = expand ? TVE_EXPAND : TVE_COLLAPSE;
  if (announce && NotifyTree(hwnd, TVN_ITEMEXPANDING, static_cast<UINT>(notifyCode), nullptr, i) != 0) return false;
  if (!s->live.count(i)) return false;  // the parent deleted it
  if (expand && !i->first && i->children == 0) return false;
  // The selection must not end up inside a closed branch, so it moves to the collapsing item,
  // while an edit in the branch is cancelled. Both happen before the rows disappear.
  if (!expand && s->caret && s->caret != i && IsAncestor(i, s->caret)) Select(hwnd, s, i, TVC_UNKNOWN);
  if (!expand && s->edit && s->editItem != i && IsAncestor(i, s->editItem)) EndEdit(hwnd, s, true);
  SetExpandedBit(s, i, expand);
  if (expand) i->state |= TVIS_EXPANDEDONCE;
  if (code & TVE_COLLAPSERESET) {
    DeleteChildren(hwnd, s, i);
    // Makes the next expansion count as the first again, so the parent is announced to and can
    // refill the branch.
    i->state &= ~TVIS_EXPANDEDONCE;
  }
  if (announce) NotifyTree(hwnd, TVN_ITEMEXPANDED, static_cast<UINT>(notifyCode), nullptr, i);
  if (s->live.count(i)) {
    Changed(hwnd, s);
    // Newly shown children come into view as far as they fit, the item staying on screen.
    if (expand && user && i->first && IsShown(s, i)) {
      const int row = RowOf(hwnd, s, i);
      const int page = PageRows(s, hwnd);
      // The number of rows by which the branch runs past the bottom. With page 10, the item at row
      // 6 and 8 rows in all, that is 4: the item moves to row 2 and its last child to row 9. For a
      // longer branch the scroll is limited to `row`, which puts the item at the top.
      const int needed = row + 1 + Rows(i) - 1 - page;
      if (row >= 0 && needed > 0) ScrollToIndex(hwnd, s, TopIndex(s) + std::min(needed, row));
    }
  }
  return true;
}

void ExpandAncestors(HWND hwnd, TreeState* s, Item* i) {
  std::vector<Item*> chain;
  for (Item* p = i->parent; p && p != &s->root; p = p->parent)
    if (!(p->state & TVIS_EXPANDED)) chain.push_back(p);
  // The chain was collected from the inside out and is walked backwards, so the outermost branch
  // opens first and each item is already shown when its turn comes.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) Expand(hwnd, s, *it, TVE_EXPAND, false);
}

void RedrawItem(HWND hwnd, TreeState* s, Item* i) {
  if (s->noRedraw || !i) return;
  const int row = RowOf(hwnd, s, i);
  // Row number PageRows is still included, as it may be partly visible at the bottom edge.
  if (row < 0 || row > PageRows(s, hwnd)) return;
  const int h = ItemHeight(s, hwnd);
  RECT c;
  GetClientRect(hwnd, &c);
  RECT r{0, row * h, c.right, (row + 1) * h};
  InvalidateRect(hwnd, &r, TRUE);
}

// Moves the caret (and the selection) to i, with TVN_SELCHANGING/TVN_SELCHANGED.
bool Select(HWND hwnd, TreeState* s, Item* i, UINT action) {
  if (i == s->caret) {
    // Selecting the caret again sends no notification, but still opens its branch and brings it
    // into view.
    if (i) {
      ExpandAncestors(hwnd, s, i);
      EnsureVisible(hwnd, s, i);
    }
    return true;
  }
  Item* old = s->caret;
  if (NotifyTree(hwnd, TVN_SELCHANGING, action, old, i) != 0) return false;
  // The parent may have deleted either item while it handled TVN_SELCHANGING. Without the new one
  // there is nothing to select; a lost old one is merely reported as null.
  if (i && !s->live.count(i)) return false;
  if (old && !s->live.count(old)) old = nullptr;
  if (s->edit) EndEdit(hwnd, s, false);
  if (old) {
    old->state &= ~TVIS_SELECTED;
    RedrawItem(hwnd, s, old);
  }
  s->caret = i;
  if (i) {
    i->state |= TVIS_SELECTED;
    ExpandAncestors(hwnd, s, i);
    EnsureVisible(hwnd, s, i);
    RedrawItem(hwnd, s, i);
  }
  NotifyTree(hwnd, TVN_SELCHANGED, action, old, i);
  return true;
}

// ---- Insertion and deletion --------------------------------------------------

void Link(Item* parent, Item* after, Item* i) {
  i->parent = parent;
  i->level = parent->parent ? parent->level + 1 : 0;
  if (!after) {
    i->next = parent->first;
    i->prev = nullptr;
    if (parent->first) parent->first->prev = i;
    parent->first = i;
    if (!parent->last) parent->last = i;
  } else {
    i->prev = after;
    i->next = after->next;
    if (after->next) after->next->prev = i;
    after->next = i;
    if (parent->last == after) parent->last = i;
  }
}
// Takes an item out of its parent's list and keeps i->parent. The caller must correct the row
// counts.
void Unlink(Item* i) {
  Item* parent = i->parent;
  if (i->prev) i->prev->next = i->next; else parent->first = i->next;
  if (i->next) i->next->prev = i->prev; else parent->last = i->prev;
  i->prev = i->next = nullptr;
}

// Copies the masked fields except the state, which Insert and SetItem each treat in their own way.
void ApplyItem(TreeState* s, Item* i, const TVITEM& item) {
  (void)s;
  if (item.mask & TVIF_TEXT) {
    i->labelWidthAge = 0;
    i->textCallback = item.pszText == LPSTR_TEXTCALLBACK;
    i->text = (item.pszText && !i->textCallback) ? CString(item.pszText) : CString();
  }
  if (item.mask & TVIF_IMAGE) i->image = item.iImage;
  if (item.mask & TVIF_SELECTEDIMAGE) i->selectedImage = item.iSelectedImage;
  if (item.mask & TVIF_PARAM) i->param = item.lParam;
  if (item.mask & TVIF_CHILDREN) i->children = item.cChildren;
}

Item* Insert(HWND hwnd, TreeState* s, const TVINSERTSTRUCT* is) {
  if (!is) return nullptr;
  Item* parent = (is->hParent == nullptr || is->hParent == TVI_ROOT) ? &s->root : FromHandle(s, is->hParent);
  if (!parent) return nullptr;
  auto* i = new Item;
  ApplyItem(s, i, is->item);
  if (is->item.mask & TVIF_STATE) {
    // Expansion is the tree's business: it follows from TVM_EXPAND.
    const UINT mask = is->item.stateMask & ~(TVIS_EXPANDED | TVIS_EXPANDEDONCE);
    i->state = is->item.state & mask;
  }
  // State image 1 is the clear box; a check-box item without one would show no box to click.
  if ((StyleOf(hwnd) & TVS_CHECKBOXES) && !(i->state & TVIS_STATEIMAGEMASK)) i->state |= INDEXTOSTATEIMAGEMASK(1);
  // The default position is the end, which also serves TVI_LAST and an insert-after handle that is
  // stale or belongs to another parent.
  Item* after = parent->last;
  if (is->hInsertAfter == TVI_FIRST) {
    after = nullptr;
  } else if (is->hInsertAfter == TVI_SORT) {
    after = nullptr;
    const CString text = i->textCallback ? CString() : i->text;
    for (Item* c = parent->first; c; c = c->next) {
      // Stops at the first greater text, so an equal text goes behind those already there: a new
      // "b" among a, b, c lands between b and c. Siblings with callback texts are passed over
      // without asking the parent.
      if (!c->textCallback && c->text.CompareNoCase(text) > 0) break;
      after = c;
    }
  } else if (is->hInsertAfter != TVI_LAST) {
    Item* a = FromHandle(s, is->hInsertAfter);
    if (a && a->parent == parent) after = a;
  }
  Link(parent, after, i);
  s->live.insert(i);
  Propagate(parent, 1);
  s->topIndexStale = true;
  if (!s->top) s->top = s->root.first;
  // While redrawing is off, a bulk insertion skips the scroll and paint work; WM_SETREDRAW with
  // TRUE makes up for it with one Changed.
  if (s->noRedraw) return i;
  if (IsShown(s, i))
    Changed(hwnd, s);
  else if (parent->first == i && parent->last == i)
    RedrawItem(hwnd, s, parent);  // its button appears
  return i;
}

// Frees the children before the item itself, reading each `next` before its owner is deleted.
// TVN_DELETEITEM goes out while the item still exists, so the parent can release what lParam
// stands for. The caller has already unlinked the topmost item.
void FreeSubtree(HWND hwnd, TreeState* s, Item* i, bool notify) {
  for (Item* c = i->first; c;) {
    Item* next = c->next;
    FreeSubtree(hwnd, s, c, notify);
    c = next;
  }
  if (notify) NotifyTree(hwnd, TVN_DELETEITEM, 0, i, nullptr);
  s->live.erase(i);
  delete i;
}

void Delete(HWND hwnd, TreeState* s, Item* i, bool notify = true) {
  // Everything in the state that points into the subtree is moved away or cleared before it is
  // freed: the edit, the pending edit, the drop target, the caret and the top row.
  if (s->edit && s->editItem && IsAncestor(i, s->editItem)) EndEdit(hwnd, s, true);
  if (s->pendingEdit && IsAncestor(i, s->pendingEdit)) s->pendingEdit = nullptr;
  if (s->dropHilite && IsAncestor(i, s->dropHilite)) s->dropHilite = nullptr;
  // The caret moves to a neighbour first, as the user would expect.
  if (s->caret && IsAncestor(i, s->caret)) {
    // Next sibling, else the previous one, else the parent; null when the last root item goes.
    Item* to = i->next ? i->next : i->prev ? i->prev : (i->parent != &s->root ? i->parent : nullptr);
    if (notify) {
      Select(hwnd, s, to, TVC_UNKNOWN);
    } else {
      s->caret = nullptr;
    }
    if (s->caret && IsAncestor(i, s->caret)) s->caret = nullptr;  // the parent vetoed: nothing is left to select
  }
  if (s->top && IsAncestor(i, s->top)) {
    // The top row passes to the first row after the subtree, found through the next sibling of the
    // item or of an ancestor. If nothing follows, it becomes the row before. This needs the links,
    // so it comes before Unlink.
    Item* t = i->next;
    if (!t) {
      for (Item* p = i; p != &s->root && !t; p = p->parent) t = p->next;
    }
    if (!t) t = PrevShown(s, i);
    s->top = t;
  }
  // Select has notified the parent, whose handler may already have deleted this item.
  if (!s->live.count(i)) return;
  Item* parent = i->parent;
  const int rows = Rows(i);
  // The item is out of the tree and the counts are right before FreeSubtree notifies, so a parent
  // that queries the tree from its handler no longer meets the item through the links.
  Unlink(i);
  Propagate(parent, -rows);
  s->topIndexStale = true;
  FreeSubtree(hwnd, s, i, notify);
}

void DeleteChildren(HWND hwnd, TreeState* s, Item* parent) {
  while (parent->first && s->live.count(parent)) Delete(hwnd, s, parent->first);
}

void DeleteAll(HWND hwnd, TreeState* s, bool notify) {
  if (s->edit) EndEdit(hwnd, s, true);
  // The pointers are simply cleared: emptying the tree sends TVN_DELETEITEM when `notify` is set,
  // but no selection change.
  s->caret = nullptr;
  s->dropHilite = nullptr;
  s->pendingEdit = nullptr;
  s->top = nullptr;
  while (Item* i = s->root.first) {
    Unlink(i);
    FreeSubtree(hwnd, s, i, notify);
  }
  s->root.childRows = 0;
  s->topIndex = 0;
  s->topIndexStale = false;
  s->contentWidth = 0;
  s->xOffset = 0;
}

// ---- Sorting -----------------------------------------------------------------

template <class Less>
void SortChildren(HWND hwnd, TreeState* s, Item* parent, bool recurse, Less less) {
  // The list is rebuilt from a sorted copy, and equal items keep their order. No childRows
  // changes, since a sum does not depend on the order; only the top item's row number may. With
  // `recurse` the levels below are sorted as well, collapsed ones included. The caller runs
  // Changed.
  std::vector<Item*> kids;
  for (Item* c = parent->first; c; c = c->next) kids.push_back(c);
  std::stable_sort(kids.begin(), kids.end(), less);
  parent->first = parent->last = nullptr;
  Item* after = nullptr;
  for (Item* c : kids) {
    c->prev = c->next = nullptr;
    if (!after) {
      parent->first = parent->last = c;
    } else {
      after->next = c;
      c->prev = after;
      parent->last = c;
    }
    after = c;
  }
  if (recurse)
    for (Item* c : kids) SortChildren(hwnd, s, c, true, less);
  s->topIndexStale = true;
}

// ---- Painting ----------------------------------------------------------------

COLORREF LineColor(const TreeState* s) {
  return s->lineColor == CLR_DEFAULT ? GetSysColor(COLOR_GRAYTEXT) : s->lineColor;
}

void PaintRow(HWND hwnd, TreeState* s, HDC dc, Item* i, int row, const RECT& client) {
  const DWORD style = StyleOf(hwnd);
  // Fetched once and used both for measuring and for drawing, so a callback item costs one
  // question for its text per painted row.
  const CString text = TextOf(hwnd, i);
  const RowLayout l = LayoutRow(hwnd, s, i, row, &text);
  const int h = ItemHeight(s, hwnd);
  const int midY = l.row.top + h / 2;
  const bool lines = style & TVS_HASLINES;
  const COLORREF lineColor = LineColor(s);
  // Lines: a vertical one in each ancestor's column that has more below it, and this item's own joint.
  if (lines) {
    for (Item* a = i->parent; a && a != &s->root; a = a->parent) {
      if (!a->next) continue;
      // The same column formula as in LayoutRow, so the line runs through the centre of that
      // ancestor's button. An ancestor without a next sibling has nothing below it to connect and
      // is skipped.
      const int col = a->level + (RootColumn(hwnd) ? 1 : 0) - 1;
      if (col < 0) continue;
      const int x = col * s->indent + s->indent / 2 - s->xOffset;
      StylePainter::TreeDottedLine(dc, x, l.row.top, h, true, lineColor);
    }
    if (l.buttonCenter >= 0) {
      const int x = l.buttonCenter;
      // The very first root item has nothing above it, so its line starts at the middle of the
      // row; a last sibling's line ends there.
      const bool above = i->prev || i->parent != &s->root;
      const int top = above ? l.row.top : midY;
      const int bottom = i->next ? l.row.bottom : midY + 1;
      StylePainter::TreeDottedLine(dc, x, top, bottom - top, true, lineColor);
      StylePainter::TreeDottedLine(dc, x, midY, s->indent / 2 + 1, false, lineColor);
    }
  }
  if ((style & TVS_HASBUTTONS) && l.buttonCenter >= 0 && HasChildren(hwnd, i)) {
    // Drawn after the lines so that the box covers their joint. Half of 9 is 4, which with the + 1
    // gives 9 pixels around the centre.
    RECT box{l.buttonCenter - kExpanderSize / 2, midY - kExpanderSize / 2, l.buttonCenter + kExpanderSize / 2 + 1,
             midY + kExpanderSize / 2 + 1};
    StylePainter::TreeExpander(dc, box, (i->state & TVIS_EXPANDED) != 0);
  }
  if (s->stateImages && StateImageIndex(i) > 0)
    ImageList_Draw(s->stateImages, StateImageIndex(i), dc, l.stateIcon.left, l.stateIcon.top, ILD_TRANSPARENT);
  const bool dropping = s->dropHilite != nullptr;
  // While there is a drop target it takes over the highlight, and the selected item is drawn as an
  // ordinary one.
  const bool highlighted = dropping ? i == s->dropHilite : (i->state & TVIS_SELECTED) != 0;
  if (s->images) {
    const int image = ImageOf(hwnd, i, highlighted && !dropping);
    ImageList_Draw(s->images, image, dc, l.icon.left, l.icon.top, ILD_TRANSPARENT);
  }
  StylePainter::TreeLabelLook look;
  look.text = text;
  look.font = (i->state & TVIS_BOLD) ? BoldFont(s) : FontOf(s);
  look.enabled = IsWindowEnabled(hwnd) != FALSE;
  look.textColor = s->textColor == CLR_NONE ? GetSysColor(COLOR_WINDOWTEXT) : s->textColor;
  if (highlighted && (s->focused || dropping))
    look.highlight = StylePainter::kTreeLabelSelected;
  else if (highlighted && (style & TVS_SHOWSELALWAYS))
    look.highlight = StylePainter::kTreeLabelInactive;
  look.focus = s->focused && i == s->caret && !dropping;
  RECT label = l.label;
  if (style & TVS_FULLROWSELECT) label.right = std::max(label.right, client.right);
  StylePainter::TreeLabel(dc, label, look);
}

void Paint(HWND hwnd, TreeState* s, HDC dc) {
  RECT client;
  GetClientRect(hwnd, &client);
  const COLORREF back = s->bkColor == CLR_NONE ? GetSysColor(COLOR_WINDOW) : s->bkColor;
  FillSolidRect(dc, &client, back);
  const int h = ItemHeight(s, hwnd);
  int row = 0;
  for (Item* i = s->top; i && row * h < client.bottom; i = NextShown(s, i), ++row) PaintRow(hwnd, s, dc, i, row, client);
}

// ---- Hit testing -------------------------------------------------------------

Item* HitTest(HWND hwnd, TreeState* s, POINT p, UINT* flags) {
  RECT c;
  GetClientRect(hwnd, &c);
  // Outside the client area several flags can be combined, such as above and to the left; inside
  // it exactly one is returned.
  UINT f = 0;
  if (p.y < 0) f |= TVHT_ABOVE;
  if (p.y >= c.bottom) f |= TVHT_BELOW;
  if (p.x < 0) f |= TVHT_TOLEFT;
  if (p.x >= c.right) f |= TVHT_TORIGHT;
  if (f) {
    *flags = f;
    return nullptr;
  }
  const int row = p.y / std::max(1, ItemHeight(s, hwnd));
  Item* i = s->top;
  for (int k = 0; k < row && i; ++k) i = NextShown(s, i);
  if (!i) {
    *flags = TVHT_NOWHERE;
    return nullptr;
  }
  // The tests below run from left to right and compare mostly right edges, so the order matters.
  // The pixel between image and label counts as label.
  const RowLayout l = LayoutRow(hwnd, s, i, row);
  const bool buttons = StyleOf(hwnd) & TVS_HASBUTTONS;
  if (l.buttonCenter >= 0 && buttons && HasChildren(hwnd, i) && std::abs(p.x - l.buttonCenter) <= s->indent / 2 &&
      p.x < l.stateIcon.left)
    f = TVHT_ONITEMBUTTON;
  else if (p.x < l.stateIcon.left)
    f = TVHT_ONITEMINDENT;
  else if (p.x < l.stateIcon.right)
    f = TVHT_ONITEMSTATEICON;
  else if (p.x < l.icon.right)
    f = TVHT_ONITEMICON;
  else if (p.x < l.label.right)
    f = TVHT_ONITEMLABEL;
  else
    f = TVHT_ONITEMRIGHT;
  *flags = f;
  return i;
}

// ---- Label editing -----------------------------------------------------------

constexpr const char* kEditOwnerProp = "Kestrune.TreeEditOwner";

LRESULT EditSubclassProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  // The window property leads from the edit box back to its tree. The special cases apply only
  // while the tree still regards this box as its editor; otherwise messages go straight to the
  // base procedure.
  HWND tree = static_cast<HWND>(GetProp(edit, kEditOwnerProp));
  TreeState* s = tree ? StateOf<TreeState>(tree) : nullptr;
  WNDPROC base = s && s->editProc ? s->editProc : DefWindowProc;
  if (s && s->edit == edit) {
    switch (message) {
      case WM_GETDLGCODE:
        // Asks a surrounding dialog for all keys, so that Enter and Escape reach the box and do
        // not press the dialog's buttons.
        return DLGC_WANTALLKEYS | CallWindowProc(base, edit, message, wParam, lParam);
      case WM_KEYDOWN:
        if (wParam == VK_RETURN || wParam == VK_ESCAPE) {
          // EndEdit destroys this window, so nothing after it may use the box.
          EndEdit(tree, s, wParam == VK_ESCAPE);
          return 0;
        }
        break;
      case WM_CHAR:
        // The characters that belong to the two keys are dropped, so the edit control does not act
        // on them.
        if (wParam == '\r' || wParam == 0x1B) return 0;
        break;
      case WM_KILLFOCUS:
        // The edit control handles the loss of focus first, because EndEdit destroys it.
        CallWindowProc(base, edit, message, wParam, lParam);
        if (!s->ending) EndEdit(tree, s, false);
        return 0;
      case WM_NCDESTROY:
        // Destroyed by someone else: the label is simply left as it was.
        s->edit = nullptr;
        s->editItem = nullptr;
        RemoveProp(edit, kEditOwnerProp);
        SetWindowLong(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(base));
        return CallWindowProc(base, edit, message, wParam, lParam);
      default:
        break;
    }
  }
  return CallWindowProc(base, edit, message, wParam, lParam);
}

HWND BeginEdit(HWND hwnd, TreeState* s, Item* i) {
  if (!i) return nullptr;
  if (s->edit) EndEdit(hwnd, s, false);
  s->pendingEdit = nullptr;
  KillTimer(hwnd, kEditTimer);
  // The row is scrolled into view and painted before the box is placed over it.
  EnsureVisible(hwnd, s, i);
  UpdateWindow(hwnd);
  const CString text = TextOf(hwnd, i);
  char buffer[260] = {};
  // The parent sees at most 259 characters in this notification; the edit box below receives the
  // whole text.
  std::strncpy(buffer, text, sizeof buffer - 1);
  NMTVDISPINFO nm;
  nm.item.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_STATE | TVIF_TEXT;
  nm.item.hItem = ToHandle(i);
  nm.item.state = i->state;
  nm.item.lParam = i->param;
  nm.item.pszText = buffer;
  nm.item.cchTextMax = static_cast<int>(sizeof buffer);
  if (NotifyParent(hwnd, &nm.hdr, TVN_BEGINLABELEDIT) != 0) return nullptr;
  // The parent's handler may have deleted the item or closed its branch; the row is looked up
  // after that, since it may have moved too.
  if (!s->live.count(i) || !IsShown(s, i)) return nullptr;
  const int row = RowOf(hwnd, s, i);
  const RowLayout l = LayoutRow(hwnd, s, i, row, &text);
  RECT c;
  GetClientRect(hwnd, &c);
  // Room to type: 16 pixels more than the label and at least 60, but cut at the client's right
  // edge and not below 20. A label from 100 to 140 in a client 150 wide asks for 60 and gets 50.
  const int width = std::max(static_cast<int>(l.label.right - l.label.left) + 16, 60);
  const int right = std::min(static_cast<int>(c.right), static_cast<int>(l.label.left) + width);
  const int h = ItemHeight(s, hwnd);
  HWND edit = CreateWindowEx(0, WC_EDIT, text, WS_CHILD | WS_BORDER | ES_AUTOHSCROLL | ES_LEFT,
                             l.label.left, l.row.top, std::max(right - static_cast<int>(l.label.left), 20), h, hwnd,
                             nullptr, nullptr, nullptr);
  if (!edit) return nullptr;
  SendMessage(edit, WM_SETFONT, reinterpret_cast<WPARAM>((i->state & TVIS_BOLD) ? BoldFont(s) : FontOf(s)), FALSE);
  SetProp(edit, kEditOwnerProp, hwnd);
  s->editProc = reinterpret_cast<WNDPROC>(SetWindowLong(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(EditSubclassProc)));
  // Set before the box is shown and focused, because EditSubclassProc compares against it.
  s->edit = edit;
  s->editItem = i;
  SendMessage(edit, EM_SETSEL, 0, -1);
  ShowWindow(edit, SW_SHOW);
  SetFocus(edit);
  return edit;
}

// Ends the edit and removes the box. The parent gets the typed text, or null when cancelled, and a
// non-zero answer stores it in the item. A callback item keeps asking the parent, so nothing is
// stored there.
void EndEdit(HWND hwnd, TreeState* s, bool cancel) {
  if (!s->edit || s->ending) return;
  s->ending = true;
  HWND edit = s->edit;
  Item* i = s->editItem;
  const CString typed = GetWindowTextString(edit);
  // The parent sees the whole text, however long.
  std::vector<char> buffer(static_cast<size_t>(typed.GetLength()) + 1, '\0');
  std::memcpy(buffer.data(), typed.GetString(), static_cast<size_t>(typed.GetLength()));
  if (i && s->live.count(i)) {
    NMTVDISPINFO nm;
    nm.item.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_STATE | TVIF_TEXT;
    nm.item.hItem = ToHandle(i);
    nm.item.state = i->state;
    nm.item.lParam = i->param;
    nm.item.pszText = cancel ? nullptr : buffer.data();
    nm.item.cchTextMax = static_cast<int>(buffer.size());
    const LRESULT keep = NotifyParent(hwnd, &nm.hdr, TVN_ENDLABELEDIT);
    if (!cancel && keep && s->live.count(i) && !i->textCallback) {
      i->text = typed;
      i->labelWidthAge = 0;
    }
  }
  // Must be read before the box is destroyed, since destruction takes the focus away from it.
  const bool hadFocus = GetFocus() == edit;
  s->edit = nullptr;
  s->editItem = nullptr;
  // The edit box gets its own procedure back, so that it cleans up after itself.
  SetWindowLong(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(s->editProc));
  RemoveProp(edit, kEditOwnerProp);
  DestroyWindow(edit);
  s->ending = false;
  // During WM_DESTROY the tree neither takes the focus nor lays itself out again.
  if (s->destroying) return;
  if (hadFocus) SetFocus(hwnd);
  Changed(hwnd, s);
}

// ---- Keyboard ----------------------------------------------------------------

void SelectByKey(HWND hwnd, TreeState* s, Item* i) {
  if (i) Select(hwnd, s, i, TVC_BYKEYBOARD);
}

void ExpandAll(HWND hwnd, TreeState* s, Item* i) {
  if (!s->live.count(i)) return;
  // Expanding comes before the walk, so children that the parent inserts in reply to
  // TVN_ITEMEXPANDING are expanded as well.
  Expand(hwnd, s, i, TVE_EXPAND, true);
  for (Item* c = i->first; c && s->live.count(i); c = c->next) ExpandAll(hwnd, s, c);
}

void OnKeyDown(HWND hwnd, TreeState* s, WPARAM vk) {
  NMTVKEYDOWN nm;
  nm.wVKey = static_cast<WORD>(vk);
  // A non-zero answer suppresses only the type-ahead character; the key itself is still carried
  // out below. The flag is written anew for each key.
  s->suppressChar = NotifyParent(hwnd, &nm.hdr, TVN_KEYDOWN) != 0;
  const bool ctrl = controls::KeyDown(VK_CONTROL);
  Item* c = s->caret;
  const int page = PageRows(s, hwnd);
  if (ctrl) {
    // Ctrl with the movement keys scrolls without moving the selection.
    switch (vk) {
      case VK_UP: ScrollToIndex(hwnd, s, TopIndex(s) - 1); return;
      case VK_DOWN: ScrollToIndex(hwnd, s, TopIndex(s) + 1); return;
      case VK_PRIOR: ScrollToIndex(hwnd, s, TopIndex(s) - page); return;
      case VK_NEXT: ScrollToIndex(hwnd, s, TopIndex(s) + page); return;
      case VK_HOME: ScrollToIndex(hwnd, s, 0); return;
      // One past the last row is enough, as ScrollToIndex clamps to the last full page.
      case VK_END: ScrollToIndex(hwnd, s, TotalRows(s)); return;
      default: break;
    }
  }
  if (!c && vk != VK_RETURN) {
    // Without a caret the first key selects the top row.
    if (vk == VK_UP || vk == VK_DOWN || vk == VK_HOME || vk == VK_END || vk == VK_PRIOR || vk == VK_NEXT)
      SelectByKey(hwnd, s, s->top ? s->top : s->root.first);
    return;
  }
  switch (vk) {
    case VK_UP:
      SelectByKey(hwnd, s, PrevShown(s, c));
      break;
    case VK_DOWN:
      SelectByKey(hwnd, s, NextShown(s, c));
      break;
    case VK_HOME:
      SelectByKey(hwnd, s, s->root.first);
      break;
    case VK_END:
      SelectByKey(hwnd, s, LastShown(s));
      break;
    case VK_PRIOR:
    case VK_NEXT: {
      Item* to = c;
      // One row less than a page, so the old row stays in view as context. At the ends of the tree
      // the walk stops on the first or last row.
      for (int k = 0; k < std::max(1, page - 1); ++k) {
        Item* n = vk == VK_NEXT ? NextShown(s, to) : PrevShown(s, to);
        if (!n) break;
        to = n;
      }
      SelectByKey(hwnd, s, to);
      break;
    }
    case VK_LEFT:
      // The first press closes an open branch; on a closed or childless item the key goes to the
      // parent. The right arrow mirrors this with the first child.
      if ((c->state & TVIS_EXPANDED) && HasChildren(hwnd, c))
        Expand(hwnd, s, c, TVE_COLLAPSE, true);
      else if (c->parent != &s->root)
        SelectByKey(hwnd, s, c->parent);
      break;
    case VK_RIGHT:
      if (!(c->state & TVIS_EXPANDED) && HasChildren(hwnd, c))
        Expand(hwnd, s, c, TVE_EXPAND, true);
      else if ((c->state & TVIS_EXPANDED) && c->first)
        SelectByKey(hwnd, s, c->first);
      break;
    case VK_BACK:
      if (c->parent != &s->root) SelectByKey(hwnd, s, c->parent);
      break;
    case VK_ADD:
      Expand(hwnd, s, c, TVE_EXPAND, true);
      break;
    case VK_SUBTRACT:
      Expand(hwnd, s, c, TVE_COLLAPSE, true);
      break;
    case VK_MULTIPLY: {
      ExpandAll(hwnd, s, c);
      break;
    }
    case VK_RETURN:
      NotifySimple(hwnd, NM_RETURN);
      break;
    case VK_F1 + 1:  // F2
      // The keyboard's way to the label editing a slow second click opens.
      if (StyleOf(hwnd) & TVS_EDITLABELS) BeginEdit(hwnd, s, c);
      break;
    case VK_SPACE:
      if ((StyleOf(hwnd) & TVS_CHECKBOXES) && c) {
        // Only image 2 is the ticked box; any other index becomes ticked.
        const UINT next = StateImageIndex(c) == 2 ? 1 : 2;
        c->state = (c->state & ~TVIS_STATEIMAGEMASK) | INDEXTOSTATEIMAGEMASK(next);
        RedrawItem(hwnd, s, c);
      }
      break;
    default:
      break;
  }
}

bool StartsWith(const CString& text, const CString& prefix) {
  return text.GetLength() >= prefix.GetLength() && text.Left(prefix.GetLength()).CompareNoCase(prefix) == 0;
}

// Type-ahead: the typed letters select the next shown item whose text begins with them.
void TypeAhead(HWND hwnd, TreeState* s, char ch) {
  const DWORD now = GetTickCount();
  // The difference is unsigned, so it stays right when the tick counter wraps around.
  const bool fresh = s->search.IsEmpty() || now - s->searchTime > kSearchPause;
  s->searchTime = now;
  if (fresh) s->search.Empty();
  // The same letter again steps through the items that begin with it.
  const bool repeat = s->search.GetLength() == 1 && s->search[0] == ch;
  if (!repeat) s->search += ch;
  Item* start = s->caret ? s->caret : s->root.first;
  if (!start) return;
  if (!IsShown(s, start)) start = s->root.first;
  // One letter starts behind the current item, so repeating it moves on. A longer search starts at
  // the item itself: after "r" has found "red", typing "e" stays there.
  Item* i = (s->search.GetLength() == 1) ? NextShown(s, start) : start;
  // One lap over the shown items, wrapping at the end.
  const int total = TotalRows(s);
  for (int k = 0; k <= total; ++k) {
    if (!i) i = s->root.first;
    if (StartsWith(TextOf(hwnd, i), s->search)) {
      SelectByKey(hwnd, s, i);
      return;
    }
    i = NextShown(s, i);
  }
  MessageBeep(0);
}

// ---- Mouse -------------------------------------------------------------------

bool ButtonHeld(int vk) {
  return GetKeyState(vk) < 0;
}

void LeftDown(HWND hwnd, TreeState* s, POINT p, bool dbl) {
  // Taken before the focus moves, so the click that brings the focus to the tree does not also
  // open the label.
  const bool hadFocus = GetFocus() == hwnd;
  if (s->edit) EndEdit(hwnd, s, false);
  if (GetFocus() != hwnd) SetFocus(hwnd);
  // Each new press cancels a waiting label edit, which is how a double click avoids opening the
  // editor.
  KillTimer(hwnd, kEditTimer);
  s->pendingEdit = nullptr;
  UINT flags = 0;
  Item* i = HitTest(hwnd, s, p, &flags);
  if (!i) return;
  if (flags & TVHT_ONITEMBUTTON) {
    Expand(hwnd, s, i, TVE_TOGGLE, true);
    return;
  }
  const DWORD style = StyleOf(hwnd);
  const bool onItem = (flags & TVHT_ONITEM) || (style & TVS_FULLROWSELECT);
  if (dbl) {
    if (NotifySimple(hwnd, NM_DBLCLK) == 0 && onItem && s->live.count(i)) Expand(hwnd, s, i, TVE_TOGGLE, true);
    return;
  }
  if (!onItem) return;
  POINT screen = p;
  ClientToScreen(hwnd, &screen);
  // DragDetect waits until the mouse moves away or the button is released, and is skipped when the
  // button is already up. A click therefore takes effect on release, and a drag is reported
  // without changing the selection.
  if (ButtonHeld(VK_LBUTTON) && DragDetect(hwnd, screen)) {
    if (!(style & TVS_DISABLEDRAGDROP) && s->live.count(i)) NotifyTree(hwnd, TVN_BEGINDRAG, 0, nullptr, i, p);
    return;
  }
  if (NotifySimple(hwnd, NM_CLICK) != 0 || !s->live.count(i)) return;
  // A click on the box changes the tick and leaves the selection where it is.
  if ((flags & TVHT_ONITEMSTATEICON) && (style & TVS_CHECKBOXES)) {
    const UINT next = StateImageIndex(i) == 2 ? 1 : 2;
    i->state = (i->state & ~TVIS_STATEIMAGEMASK) | INDEXTOSTATEIMAGEMASK(next);
    RedrawItem(hwnd, s, i);
    return;
  }
  if (i == s->caret && hadFocus && (style & TVS_EDITLABELS) && (flags & TVHT_ONITEMLABEL)) {
    // A second click on the selected label opens it, unless it becomes a double click.
    s->pendingEdit = i;
    SetTimer(hwnd, kEditTimer, kEditDelay, nullptr);
    return;
  }
  Select(hwnd, s, i, TVC_BYMOUSE);
}

void RightDown(HWND hwnd, TreeState* s, POINT p) {
  if (s->edit) EndEdit(hwnd, s, false);
  if (GetFocus() != hwnd) SetFocus(hwnd);
  UINT flags = 0;
  Item* i = HitTest(hwnd, s, p, &flags);
  POINT screen = p;
  ClientToScreen(hwnd, &screen);
  if (i && (flags & TVHT_ONITEM) && ButtonHeld(VK_RBUTTON) && DragDetect(hwnd, screen)) {
    if (!(StyleOf(hwnd) & TVS_DISABLEDRAGDROP) && s->live.count(i)) NotifyTree(hwnd, TVN_BEGINRDRAG, 0, nullptr, i, p);
    return;
  }
  // While the parent hears of the click, the item under it shows as the one meant.
  Item* before = s->dropHilite;
  const bool mark = i && (flags & TVHT_ONITEM);
  if (mark) {
    s->dropHilite = i;
    Invalidate(hwnd, s);
    // Painted at once, since the parent may run a menu inside its handler.
    UpdateWindow(hwnd);
  }
  const LRESULT handled = NotifySimple(hwnd, NM_RCLICK);
  // Restored only if the parent has not chosen another drop target meanwhile, and only to an item
  // that still exists.
  if (mark && s->dropHilite == i) {
    s->dropHilite = (before && s->live.count(before)) ? before : nullptr;
    Invalidate(hwnd, s);
  }
  // A parent that does not handle the click gets WM_CONTEXTMENU with the point in screen
  // coordinates.
  if (!handled && IsWindow(hwnd)) {
    HWND target = NotifyTarget(hwnd);
    if (target) SendMessage(target, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(screen.x, screen.y));
  }
}

// ---- Item access -------------------------------------------------------------

LRESULT GetItem(HWND hwnd, TreeState* s, TVITEM* out) {
  if (!out) return FALSE;
  Item* i = FromHandle(s, out->hItem);
  if (!i) return FALSE;
  if (out->mask & TVIF_TEXT) {
    if (out->pszText && out->cchTextMax > 0) {
      const CString t = TextOf(hwnd, i);
      // One place is kept for the terminator: a text of 10 characters in a buffer of 5 gives 4 and
      // the zero.
      const int n = std::min(t.GetLength(), out->cchTextMax - 1);
      std::memcpy(out->pszText, t.GetString(), static_cast<size_t>(n));
      out->pszText[n] = '\0';
    }
  }
  if (out->mask & TVIF_IMAGE) out->iImage = ImageOf(hwnd, i, false);
  if (out->mask & TVIF_SELECTEDIMAGE) out->iSelectedImage = ImageOf(hwnd, i, true);
  if (out->mask & TVIF_STATE) {
    UINT state = i->state;
    // The drop highlight lives in dropHilite and not in the item's state, so it is added when the
    // state is read; SetItem translates it the other way.
    if (s->dropHilite == i) state |= TVIS_DROPHILITED;
    out->state = state & out->stateMask;
  }
  if (out->mask & TVIF_PARAM) out->lParam = i->param;
  if (out->mask & TVIF_CHILDREN) out->cChildren = HasChildren(hwnd, i) ? 1 : 0;
  return TRUE;
}

LRESULT SetItem(HWND hwnd, TreeState* s, const TVITEM* in) {
  if (!in) return FALSE;
  Item* i = FromHandle(s, in->hItem);
  if (!i) return FALSE;
  ApplyItem(s, i, *in);
  if (in->mask & TVIF_STATE) {
    const UINT mask = in->stateMask;
    // Bits outside stateMask keep their value. The expanded bit goes through SetExpandedBit for
    // the row counts, and the final assignment takes it over from the item. A change to or from
    // bold makes the label width stale.
    const UINT wanted = (i->state & ~mask) | (in->state & mask);
    if ((wanted ^ i->state) & TVIS_EXPANDED) SetExpandedBit(s, i, (wanted & TVIS_EXPANDED) != 0);
    if ((wanted ^ i->state) & TVIS_BOLD) i->labelWidthAge = 0;
    i->state = (wanted & ~TVIS_EXPANDED) | (i->state & TVIS_EXPANDED);
    if (mask & TVIS_DROPHILITED) {
      if (in->state & TVIS_DROPHILITED)
        s->dropHilite = i;
      else if (s->dropHilite == i)
        s->dropHilite = nullptr;
    }
    i->state &= ~TVIS_DROPHILITED;
  }
  Changed(hwnd, s);
  return TRUE;
}

HTREEITEM NextItem(HWND hwnd, TreeState* s, WPARAM code, HTREEITEM h) {
  Item* i = FromHandle(s, h);
  switch (code) {
    case TVGN_ROOT: return ToHandle(s->root.first);
    case TVGN_CARET: return ToHandle(s->caret);
    case TVGN_DROPHILITE: return ToHandle(s->dropHilite);
    case TVGN_FIRSTVISIBLE: return ToHandle(s->top);
    // The last row that can be scrolled to, which need not be inside the window.
    case TVGN_LASTVISIBLE: return ToHandle(LastShown(s));
    case TVGN_CHILD:
      if (!h || h == TVI_ROOT) return ToHandle(s->root.first);
      // Asking gives the parent the chance to insert the children before `first` is read.
      if (i && i->children == I_CHILDRENCALLBACK && !i->first) (void)HasChildren(hwnd, i);
      return i ? ToHandle(i->first) : nullptr;
    default: break;
  }
  if (!i) return nullptr;
  switch (code) {
    case TVGN_NEXT: return ToHandle(i->next);
    case TVGN_PREVIOUS: return ToHandle(i->prev);
    // The hidden root is not handed out; a root item has no parent for the outside.
    case TVGN_PARENT: return i->parent == &s->root ? nullptr : ToHandle(i->parent);
    case TVGN_NEXTVISIBLE: return IsShown(s, i) ? ToHandle(NextShown(s, i)) : nullptr;
    case TVGN_PREVIOUSVISIBLE: return IsShown(s, i) ? ToHandle(PrevShown(s, i)) : nullptr;
    default: return nullptr;
  }
}

LRESULT ItemRect(HWND hwnd, TreeState* s, WPARAM textOnly, RECT* r) {
  if (!r) return FALSE;
  HTREEITEM h = nullptr;
  std::memcpy(&h, r, sizeof(void*));  // the item comes in where the rectangle goes out
  Item* i = FromHandle(s, h);
  if (!i || !IsShown(s, i)) return FALSE;
  const int row = RowOf(hwnd, s, i);
  const RowLayout l = LayoutRow(hwnd, s, i, row);
  *r = textOnly ? l.label : l.row;
  return TRUE;
}

void FontChanged(HWND hwnd, TreeState* s, BOOL redraw) {
  s->contentWidth = 0;
  // One step makes every cached label width stale without visiting the items; UpdateScroll then
  // measures those on screen again.
  ++s->widthAge;
  UpdateScroll(hwnd, s);
  if (redraw) Invalidate(hwnd, s);
}

void Destroy(HWND hwnd, TreeState* s) {
  // Silent, because WM_DESTROY has already emptied the tree with notifications.
  DeleteAll(hwnd, s, false);
  if (s->boldFont) DeleteObject(s->boldFont);
  s->boldFont = nullptr;
  if (s->checkImages) ImageList_Destroy(s->checkImages);
  s->checkImages = nullptr;
}

// The thumb's position: the message carries only its low 16 bits, the bar all of them.
int ThumbPosition(HWND hwnd, int bar, WORD low) {
  SCROLLINFO si;
  si.fMask = SIF_TRACKPOS;
  // The full position is used only if its low half agrees with the message: at row 70000 the
  // message carries 4464. Otherwise the message did not come from the current drag, and its own
  // value counts.
  if (GetScrollInfo(hwnd, bar, &si) && static_cast<WORD>(si.nTrackPos) == low) return si.nTrackPos;
  return low;
}

void Scroll(HWND hwnd, TreeState* s, WORD code, WORD thumb, bool vertical) {
  if (vertical) {
    const int page = PageRows(s, hwnd);
    int to = TopIndex(s);
    switch (code) {
      case SB_LINEUP: --to; break;
      case SB_LINEDOWN: ++to; break;
      case SB_PAGEUP: to -= page; break;
      case SB_PAGEDOWN: to += page; break;
      case SB_TOP: to = 0; break;
      case SB_BOTTOM: to = TotalRows(s); break;
      case SB_THUMBTRACK:
      case SB_THUMBPOSITION:
        to = ThumbPosition(hwnd, SB_VERT, thumb);
        break;
      default: return;
    }
    // The target may lie outside the rows, since ScrollToIndex clamps it.
    ScrollToIndex(hwnd, s, to);
    return;
  }
  RECT c;
  GetClientRect(hwnd, &c);
  int x = s->xOffset;
  switch (code) {
    case SB_LINELEFT: x -= s->indent; break;
    case SB_LINERIGHT: x += s->indent; break;
    case SB_PAGELEFT: x -= c.right; break;
    case SB_PAGERIGHT: x += c.right; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: x = ThumbPosition(hwnd, SB_HORZ, thumb); break;
    default: return;
  }
  x = std::clamp(x, 0, std::max(0, s->contentWidth - static_cast<int>(c.right)));
  if (x == s->xOffset) return;
  // As in ScrollToIndex, the edit box would not move with the rows; it is left open when the
  // offset does not change.
  if (s->edit) EndEdit(hwnd, s, false);
  s->xOffset = x;
  Changed(hwnd, s);
}

LRESULT Handle(HWND hwnd, TreeState* s, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      EnsureCheckImages(hwnd, s);
      UpdateScroll(hwnd, s);
      return 0;
    case WM_DESTROY:
      // Both flags are set first, so that the deletions neither repaint nor move the focus. The
      // items are deleted with notifications while the window still exists, giving the parent its
      // chance to free their data.
      s->destroying = true;
      s->noRedraw = true;
      if (s->edit) EndEdit(hwnd, s, true);
      DeleteAll(hwnd, s, true);
      return 0;
    case WM_SIZE:
      UpdateScroll(hwnd, s);
      return 0;
    case WM_STYLECHANGED:
      EnsureCheckImages(hwnd, s);
      s->contentWidth = 0;
      Changed(hwnd, s);
      return 0;
    case WM_SETREDRAW:
      s->noRedraw = !wParam;
      if (wParam) Changed(hwnd, s);
      return 0;
    case WM_ENABLE:
      Invalidate(hwnd, s);
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
      s->focused = true;
      Invalidate(hwnd, s);
      NotifySimple(hwnd, NM_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      s->focused = false;
      Invalidate(hwnd, s);
      NotifySimple(hwnd, NM_KILLFOCUS);
      return 0;
    case WM_LBUTTONDOWN:
      LeftDown(hwnd, s, PointOf(lParam), false);
      return 0;
    case WM_LBUTTONDBLCLK:
      LeftDown(hwnd, s, PointOf(lParam), true);
      return 0;
    case WM_RBUTTONDOWN:
      RightDown(hwnd, s, PointOf(lParam));
      return 0;
    case WM_RBUTTONDBLCLK:
      NotifySimple(hwnd, NM_RDBLCLK);
      return 0;
    case WM_TIMER:
      if (wParam == kEditTimer) {
        // Window timers repeat, so it is stopped on its first tick. The label opens only if its
        // item still exists, is still the caret, and the tree has the focus.
        KillTimer(hwnd, kEditTimer);
        Item* i = s->pendingEdit;
        s->pendingEdit = nullptr;
        if (i && s->live.count(i) && i == s->caret && GetFocus() == hwnd) BeginEdit(hwnd, s, i);
        return 0;
      }
      break;
    case WM_KEYDOWN:
      OnKeyDown(hwnd, s, wParam);
      return 0;
    case WM_CHAR:
      if (s->suppressChar) {
        s->suppressChar = false;
        return 0;
      }
      // A space may continue a search but not begin one, and with check boxes it belongs to the
      // tick.
      if (wParam > 0x20 || (wParam == 0x20 && !s->search.IsEmpty() && !(StyleOf(hwnd) & TVS_CHECKBOXES)))
        TypeAhead(hwnd, s, static_cast<char>(wParam));
      return 0;
    case WM_VSCROLL:
    case WM_HSCROLL:
      Scroll(hwnd, s, LOWORD(wParam), HIWORD(wParam), message == WM_VSCROLL);
      return 0;
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
      // A tree with nothing to scroll that way leaves the wheel to its parent.
      if (ScrollByWheel(hwnd, message, wParam)) return 0;
      break;

    case TVM_INSERTITEM:
      return reinterpret_cast<LRESULT>(ToHandle(Insert(hwnd, s, reinterpret_cast<const TVINSERTSTRUCT*>(lParam))));
    case TVM_DELETEITEM: {
      auto h = reinterpret_cast<HTREEITEM>(lParam);
      // No handle, or TVI_ROOT, means the whole tree; a handle that is not in the tree fails and
      // changes nothing.
      if (!h || h == TVI_ROOT) {
        DeleteAll(hwnd, s, true);
      } else {
        Item* i = FromHandle(s, h);
        if (!i) return FALSE;
        Delete(hwnd, s, i);
      }
      Changed(hwnd, s);
      return TRUE;
    }
    case TVM_EXPAND:
      return Expand(hwnd, s, FromHandle(s, reinterpret_cast<HTREEITEM>(lParam)), wParam, false) ? TRUE : FALSE;
    case TVM_GETITEMRECT:
      return ItemRect(hwnd, s, wParam, reinterpret_cast<RECT*>(lParam));
    case TVM_GETCOUNT:
      return static_cast<LRESULT>(s->live.size());
    case TVM_GETINDENT:
      return s->indent;
    case TVM_SETINDENT:
      s->indent = std::max(static_cast<int>(wParam), 8);
      Changed(hwnd, s);
      return 0;
    case TVM_GETIMAGELIST:
      return reinterpret_cast<LRESULT>(wParam == TVSIL_STATE ? s->stateImages : s->images);
    case TVM_SETIMAGELIST: {
      HIMAGELIST& slot = wParam == TVSIL_STATE ? s->stateImages : s->images;
      HIMAGELIST old = slot;
      slot = reinterpret_cast<HIMAGELIST>(lParam);
      s->contentWidth = 0;
      Changed(hwnd, s);
      return reinterpret_cast<LRESULT>(old);
    }
    case TVM_GETNEXTITEM:
      return reinterpret_cast<LRESULT>(NextItem(hwnd, s, wParam, reinterpret_cast<HTREEITEM>(lParam)));
    case TVM_SELECTITEM: {
      auto h = reinterpret_cast<HTREEITEM>(lParam);
      Item* i = FromHandle(s, h);
      // A null handle is valid and clears the caret or the drop target, whereas a stale one is
      // refused.
      if (h && !i) return FALSE;
      switch (wParam) {
        case TVGN_CARET:
          return Select(hwnd, s, i, TVC_UNKNOWN) ? TRUE : FALSE;
        case TVGN_DROPHILITE:
          s->dropHilite = i;
          Invalidate(hwnd, s);
          return TRUE;
        case TVGN_FIRSTVISIBLE:
          if (!i) return FALSE;
          // The ancestors come first, because IndexOf counts correctly only for a shown item.
          ExpandAncestors(hwnd, s, i);
          ScrollToIndex(hwnd, s, IndexOf(s, i));
          return TRUE;
        default:
          return FALSE;
      }
    }
    case TVM_GETITEM:
      return GetItem(hwnd, s, reinterpret_cast<TVITEM*>(lParam));
    case TVM_SETITEM:
      return SetItem(hwnd, s, reinterpret_cast<const TVITEM*>(lParam));
    case TVM_GETITEMSTATE: {
      Item* i = FromHandle(s, reinterpret_cast<HTREEITEM>(wParam));
      if (!i) return 0;
      return static_cast<LRESULT>((i->state | (s->dropHilite == i ? TVIS_DROPHILITED : 0)) & static_cast<UINT>(lParam));
    }
    case TVM_EDITLABEL:
      return reinterpret_cast<LRESULT>(BeginEdit(hwnd, s, FromHandle(s, reinterpret_cast<HTREEITEM>(lParam))));
    case TVM_GETEDITCONTROL:
      return reinterpret_cast<LRESULT>(s->edit);
    case TVM_ENDEDITLABELNOW:
      if (!s->edit) return FALSE;
      EndEdit(hwnd, s, wParam != 0);
      return TRUE;
    case TVM_GETVISIBLECOUNT: {
      RECT c;
      GetClientRect(hwnd, &c);
      // Unlike PageRows this may be 0, when not even one whole row fits.
      return c.bottom / std::max(1, ItemHeight(s, hwnd));
    }
    case TVM_HITTEST: {
      auto* info = reinterpret_cast<TVHITTESTINFO*>(lParam);
      if (!info) return 0;
      info->hItem = ToHandle(HitTest(hwnd, s, info->pt, &info->flags));
      return reinterpret_cast<LRESULT>(info->hItem);
    }
    case TVM_SORTCHILDREN: {
      auto h = reinterpret_cast<HTREEITEM>(lParam);
      Item* parent = (!h || h == TVI_ROOT) ? &s->root : FromHandle(s, h);
      if (!parent) return FALSE;
      // The order ignores case. Callback texts are fetched again for each comparison, which costs
      // a notification each.
      SortChildren(hwnd, s, parent, wParam != 0, [&](Item* a, Item* b) {
        return TextOf(hwnd, a).CompareNoCase(TextOf(hwnd, b)) < 0;
      });
      Changed(hwnd, s);
      return TRUE;
    }
    case TVM_SORTCHILDRENCB: {
      const auto* cb = reinterpret_cast<const TVSORTCB*>(lParam);
      if (!cb || !cb->lpfnCompare) return FALSE;
      Item* parent = (!cb->hParent || cb->hParent == TVI_ROOT) ? &s->root : FromHandle(s, cb->hParent);
      if (!parent) return FALSE;
      SortChildren(hwnd, s, parent, wParam != 0,
                   [&](Item* a, Item* b) { return cb->lpfnCompare(a->param, b->param, cb->lParam) < 0; });
      Changed(hwnd, s);
      return TRUE;
    }
    case TVM_ENSUREVISIBLE: {
      Item* i = FromHandle(s, reinterpret_cast<HTREEITEM>(lParam));
      if (!i) return FALSE;
      ExpandAncestors(hwnd, s, i);
      EnsureVisible(hwnd, s, i);
      return TRUE;
    }
    case TVM_GETISEARCHSTRING: {
      if (GetTickCount() - s->searchTime > kSearchPause) return 0;
      // Copies the terminator too, so the caller's buffer needs one place more than the length
      // returned.
      if (lParam) std::memcpy(reinterpret_cast<char*>(lParam), s->search.GetString(), static_cast<size_t>(s->search.GetLength()) + 1);
      return s->search.GetLength();
    }
    case TVM_SETTOOLTIPS: {
      HWND old = s->toolTips;
      s->toolTips = reinterpret_cast<HWND>(wParam);
      return reinterpret_cast<LRESULT>(old);
    }
    case TVM_GETTOOLTIPS:
      return reinterpret_cast<LRESULT>(s->toolTips);
    case TVM_SETITEMHEIGHT: {
      const int old = ItemHeight(s, hwnd);
      int h = static_cast<int>(static_cast<SHORT>(LOWORD(wParam)));
      // Odd heights are rounded down unless the style allows them: 17 becomes 16. Zero and
      // negative values, and a 1 rounded down to 0, bring back the computed default.
      if (h > 0 && (h & 1) && !(StyleOf(hwnd) & TVS_NONEVENHEIGHT)) --h;
      s->itemHeight = h > 0 ? h : 0;
      Changed(hwnd, s);
      return old;
    }
    case TVM_GETITEMHEIGHT:
      return ItemHeight(s, hwnd);
    case TVM_SETBKCOLOR:
    case TVM_SETTEXTCOLOR:
    case TVM_SETLINECOLOR: {
      COLORREF& slot = message == TVM_SETBKCOLOR ? s->bkColor : message == TVM_SETTEXTCOLOR ? s->textColor : s->lineColor;
      const COLORREF old = slot;
      slot = static_cast<COLORREF>(lParam);
      Invalidate(hwnd, s);
      // Through the signed type, so that CLR_NONE comes back as -1.
      return static_cast<LRESULT>(static_cast<LONG>(old));
    }
    case TVM_GETBKCOLOR:
      return static_cast<LRESULT>(static_cast<LONG>(s->bkColor));
    case TVM_GETTEXTCOLOR:
      return static_cast<LRESULT>(static_cast<LONG>(s->textColor));
    case TVM_GETLINECOLOR:
      return static_cast<LRESULT>(static_cast<LONG>(s->lineColor));
    default:
      break;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

constexpr ControlClass<TreeState> kTreeClass{.destroy = Destroy, .paint = Paint, .fontChanged = FontChanged, .handle = Handle};

}  // namespace

LRESULT TreeViewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return RunControl(kTreeClass, hwnd, message, wParam, lParam);
}

}  // namespace controls
