// List boxes: strings with item data, single or multiple selection, sorting,
// owner-drawn items, and LBN_ notifications. The combo box's dropped list
// ("ComboLBox") is the same control working for its combo box.
#include <algorithm>
#include <cstring>

#include "platform/controls/ControlsInternal.h"
#include "platform/controls/ListBoxInternal.h"
#include "platform/controls/OwnerDraw.h"
#include "platform/window/ScrollBar.h"
#include "platform/window/Wheel.h"

namespace controls {
namespace {

// Keeps rows of text or plain values, draws them and tracks which are selected. ListBoxProc and
// ComboListProc both lead to RunControl, which uses Create, Paint, FontChanged and Handle from
// kListBoxClass. Clicks and selecting keys in an ordinary list go through UserSelect, which
// updates the selection, scrolls the row into view and notifies; LB_ messages change the same
// ListState without LBN_SELCHANGE. Adding, deleting or resizing rows ends in Changed, which brings
// top back into range before repainting. When combo is set, the list reports to that combo box and
// its mouse handling takes separate branches.
struct ListItem {
  CString text;
  ULONG_PTR data = 0;
  bool selected = false;
};

struct ListState : ControlState {
  std::vector<ListItem> items;
  // -1 when nothing is selected; with a multiple-selection style the selected flags of the items
  // count instead.
  int cursel = -1;  // single selection
  int caret = 0;    // focus item
  // Fixed end of a range: a Shift click selects from here to the clicked item, and a click without
  // Shift moves it.
  int anchor = 0;   // extended selection anchor
  int top = 0;
  // Zero means that the height follows the font; see ItemHeight.
  int itemHeight = 0;
  bool focused = false;
  bool tracking = false;
  HWND combo = nullptr;  // the combo box this list drops down for
  bool noRedraw = false;
  // Created with WS_VSCROLL: the bar shows while there are more items than
  // rows (its style bit goes with it, so the wish is kept here).
  bool vscroll = false;
};

bool Multiple(HWND hwnd) {
  return StyleOf(hwnd) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL);
}
bool OwnerDraw(HWND hwnd) {
  return StyleOf(hwnd) & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE);
}
// Decides what lParam means in LB_ADDSTRING and LB_INSERTSTRING: a string to copy or, for an
// owner-drawn list without LBS_HASSTRINGS, a bare value kept in data.
bool HasStrings(HWND hwnd) {
  return !OwnerDraw(hwnd) || (StyleOf(hwnd) & LBS_HASSTRINGS);
}
// A dropped list's items belong to its combo box: the combo box's owner
// draws them under the combo box's id.
OwnerDrawItem OwnerItemOf(HWND hwnd, const ListState* s, UINT index, ULONG_PTR data) {
  OwnerDrawItem item = ControlOwnerItem(s->combo ? s->combo : hwnd, s->combo ? ODT_COMBOBOX : ODT_LISTBOX, index, data);
  item.item = hwnd;
  return item;
}
int Count(const ListState* s) {
  return static_cast<int>(s->items.size());
}

int ItemHeight(const ListState* s) {
  return s->itemHeight > 0 ? s->itemHeight : LineHeight(FontOf(s));
}
int VisibleRows(HWND hwnd, const ListState* s) {
  RECT c;
  GetClientRect(hwnd, &c);
  // Counts whole rows: 50 pixels with 16-pixel rows give 3. The result is at least 1, so the
  // scroll range stays usable in a window lower than one row.
  return std::max(1, static_cast<int>(c.bottom) / std::max(1, ItemHeight(s)));
}

void Notify(HWND hwnd, const ListState* s, WORD code) {
  // A combo box hears of each event whether or not LBS_NOTIFY is set; the code travels in wParam.
  if (s->combo) {
    SendMessage(s->combo, kComboListNotify, code, 0);
    return;
  }
  if (StyleOf(hwnd) & LBS_NOTIFY) NotifyCommand(hwnd, code);
}

void UpdateScroll(HWND hwnd, ListState* s) {
  const int rows = VisibleRows(hwnd, s);
  // Ten items in four rows allow a top of 0 to 6; a list shorter than its window stays at 0. This
  // runs even without a scroll bar, so callers may set top out of range and leave the correction
  // to this line.
  s->top = std::clamp(s->top, 0, std::max(0, Count(s) - rows));
  if (!s->vscroll) return;
  SCROLLINFO si;
  si.fMask =
      SIF_RANGE | SIF_PAGE | SIF_POS | ((StyleOf(hwnd) & LBS_DISABLENOSCROLL) ? SIF_DISABLENOSCROLL : 0);
  si.nMin = 0;
  // The last index and not the count: the bar stops at nMax - nPage + 1, so ten items and four
  // rows end at 9 - 4 + 1 = 6, the same limit as for top.
  si.nMax = std::max(0, Count(s) - 1);
  si.nPage = static_cast<UINT>(rows);
  si.nPos = s->top;
  SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
}

void Changed(HWND hwnd, ListState* s) {
  UpdateScroll(hwnd, s);
  if (!s->noRedraw) Redraw(hwnd);
}

// Scrolls by as little as needed: with four rows and top 0, item 6 gives top 3 and becomes the
// last row, while an item above the window becomes the first.
void EnsureVisible(HWND hwnd, ListState* s, int index) {
  const int rows = VisibleRows(hwnd, s);
  if (index < s->top) s->top = index;
  if (index >= s->top + rows) s->top = index - rows + 1;
  Changed(hwnd, s);
}

// Classic comparison of list strings: without regard to case.
int Compare(const CString& a, const CString& b) {
  return a.CompareNoCase(b);
}

// Shared by LB_ADDSTRING and LB_INSERTSTRING. Sorting applies to added strings; an insertion takes
// the given position even in a sorted list. A negative index appends, and an index above the count
// is refused with LB_ERR.
int Insert(HWND hwnd, ListState* s, int index, LPARAM lParam, bool add) {
  ListItem item;
  if (HasStrings(hwnd))
    item.text = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
  else
    item.data = static_cast<ULONG_PTR>(lParam);
  const bool sorted = (StyleOf(hwnd) & LBS_SORT) && HasStrings(hwnd);
  if (add && sorted) {
    // Steps past equal strings too, so a duplicate lands after those already there: adding "B" to
    // A, b, C gives index 2.
    index = 0;
    while (index < Count(s) && Compare(s->items[static_cast<size_t>(index)].text, item.text) <= 0) ++index;
  } else if (index < 0 || index > Count(s) || add) {
    if (index > Count(s) && !add) return LB_ERR;
    index = Count(s);
  }
  s->items.insert(s->items.begin() + index, item);
  // The selection and focus stay on the same items as these move down. The count test keeps the
  // caret at 0 when the first item goes into an empty list.
  if (s->cursel >= index) ++s->cursel;
  if (s->caret >= index && Count(s) > 1) ++s->caret;
  Changed(hwnd, s);
  return index;
}

bool Valid(const ListState* s, WPARAM index) {
  // The signed cast turns a WPARAM of -1 into a negative number that fails the first test, so
  // handlers can index items after this check.
  return static_cast<INT_PTR>(index) >= 0 && static_cast<INT_PTR>(index) < Count(s);
}

// Starts with the item after start and wraps round, so start itself is tried last; -1 or an index
// out of range starts at item 0. In five items with start 3 the order is 4, 0, 1, 2, 3. A null
// text or an empty list gives LB_ERR.
int Find(const ListState* s, int start, LPCSTR text, bool exact) {
  if (!text || Count(s) == 0) return LB_ERR;
  const CString wanted(text);
  const int n = Count(s);
  const int first = (start < 0 || start >= n) ? 0 : start + 1;
  for (int k = 0; k < n; ++k) {
    const int i = (first + k) % n;
    const CString& t = s->items[static_cast<size_t>(i)].text;
    if (exact ? t.CompareNoCase(wanted) == 0 : t.Left(wanted.GetLength()).CompareNoCase(wanted) == 0)
      return i;
  }
  return LB_ERR;
}

void SetCurSel(HWND hwnd, ListState* s, int index) {
  s->cursel = index;
  if (index >= 0) {
    s->caret = index;
    EnsureVisible(hwnd, s, index);
  }
  Redraw(hwnd);
}

// Moves the selection as the user does, with notification.
void UserSelect(HWND hwnd, ListState* s, int index, bool extend, bool toggle) {
  // The empty test must come first, as the clamp below would otherwise have an upper bound of -1.
  if (Count(s) == 0 || (StyleOf(hwnd) & LBS_NOSEL)) return;
  index = std::clamp(index, 0, Count(s) - 1);
  const DWORD style = StyleOf(hwnd);
  if (style & LBS_MULTIPLESEL) {
    s->caret = index;
    if (toggle)
      s->items[static_cast<size_t>(index)].selected = !s->items[static_cast<size_t>(index)].selected;
  } else if (style & LBS_EXTENDEDSEL) {
    // Without Shift the anchor moves to the clicked item, so the range below is that one item.
    // With the anchor at 2, a Shift click on 5 selects 2 to 5.
    if (!extend) s->anchor = index;
    // Ctrl keeps the items selected elsewhere and flips those in the range; otherwise the range
    // replaces the old selection.
    if (!toggle)
      for (auto& it : s->items) it.selected = false;
    const int a = std::min(s->anchor, index), b = std::max(s->anchor, index);
    for (int i = a; i <= b; ++i)
      s->items[static_cast<size_t>(i)].selected = toggle ? !s->items[static_cast<size_t>(i)].selected : true;
    s->caret = index;
  } else {
    // Choosing the item already selected sends no LBN_SELCHANGE, which also keeps a drag within
    // one row from repeating it.
    if (s->cursel == index) {
      EnsureVisible(hwnd, s, index);
      return;
    }
    s->cursel = index;
    s->caret = index;
  }
  EnsureVisible(hwnd, s, index);
  Redraw(hwnd);
  Notify(hwnd, s, LBN_SELCHANGE);
}

bool IsSelected(HWND hwnd, const ListState* s, int i) {
  return Multiple(hwnd) ? s->items[static_cast<size_t>(i)].selected : i == s->cursel;
}

void Paint(HWND hwnd, ListState* s, HDC dc) {
  RECT client;
  GetClientRect(hwnd, &client);
  HBRUSH back = ParentBrush(hwnd, dc, WM_CTLCOLORLISTBOX, COLOR_WINDOW);
  // Read after ParentBrush, because a parent answering WM_CTLCOLORLISTBOX can set the text color
  // in dc.
  const COLORREF textColor = IsWindowEnabled(hwnd) ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
  FillRect(dc, &client, back);
  HGDIOBJ oldFont = SelectObject(dc, FontOf(s));
  SetBkMode(dc, TRANSPARENT);
  const int h = ItemHeight(s);
  for (int i = s->top; i < Count(s); ++i) {
    RECT r{0, (i - s->top) * h, client.right, (i - s->top + 1) * h};
    if (r.top >= client.bottom) break;
    const bool sel = IsSelected(hwnd, s, i);
    const bool focus = s->focused && i == s->caret && !s->combo;
    if (OwnerDraw(hwnd)) {
      OwnerDrawItem item = OwnerItemOf(hwnd, s, static_cast<UINT>(i), s->items[static_cast<size_t>(i)].data);
      SendDrawItem(item, dc, r,
                   (sel ? ODS_SELECTED : 0) | (focus ? ODS_FOCUS : 0) | (IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED));
      continue;
    }
    if (sel) FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(dc, sel ? GetSysColor(COLOR_HIGHLIGHTTEXT) : textColor);
    const CString& t = s->items[static_cast<size_t>(i)].text;
    RECT tr = r;
    tr.left += 2;
    DrawText(dc, t, t.GetLength(), &tr,
             DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX |
                 ((StyleOf(hwnd) & LBS_USETABSTOPS) ? DT_EXPANDTABS : 0));
    if (focus) DrawFocusRect(dc, &r);
  }
  if (s->focused && Count(s) == 0 && !s->combo) {
    RECT r{0, 0, client.right, h};
    DrawFocusRect(dc, &r);
  }
  SelectObject(dc, oldFont);
}

int ItemFromPoint(HWND hwnd, const ListState* s, POINT p) {
  const int i = s->top + p.y / std::max(1, ItemHeight(s));
  // Division rounds toward zero, so y = -3 would give the top row; a point above the window yields
  // the row before it instead, which is -1 at top 0. The result can also lie past the last item,
  // so callers check it.
  return p.y < 0 ? s->top - 1 : i;
}

// A dropped list learns its combo box from the creation parameters.
void Create(HWND, ListState* s, const CREATESTRUCT* cs) {
  // WS_POPUP tells a dropped list from an ordinary child, whose creation parameter must not be
  // taken for a window handle.
  if (cs && cs->lpCreateParams && (cs->style & WS_POPUP)) s->combo = static_cast<HWND>(cs->lpCreateParams);
  s->vscroll = cs && (cs->style & WS_VSCROLL);
}

void FontChanged(HWND hwnd, ListState* s, BOOL) {
  Changed(hwnd, s);
}

LRESULT Handle(HWND hwnd, ListState* s, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      if (StyleOf(hwnd) & LBS_OWNERDRAWFIXED) {
        const MEASUREITEMSTRUCT mis = SendMeasureItem(OwnerItemOf(hwnd, s, 0, 0), 0, static_cast<UINT>(ItemHeight(s)));
        if (mis.itemHeight > 0) s->itemHeight = static_cast<int>(mis.itemHeight);
      }
      UpdateScroll(hwnd, s);
      return 0;
    case WM_SIZE:
      Changed(hwnd, s);
      return 0;
    case WM_SETREDRAW:
      s->noRedraw = !wParam;
      if (wParam) Redraw(hwnd);
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
      s->focused = true;
      Redraw(hwnd);
      Notify(hwnd, s, LBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      s->focused = false;
      Redraw(hwnd);
      Notify(hwnd, s, LBN_KILLFOCUS);
      return 0;
    case WM_MOUSEACTIVATE:
      // A dropped list never takes the activation from the window its combo box is in.
      if (s->combo) return MA_NOACTIVATE;
      break;
    case WM_LBUTTONDOWN: {
      POINT p = PointOf(lParam);
      if (s->combo) {
        RECT c;
        GetClientRect(hwnd, &c);
        if (PtInRect(&c, p)) return 0;  // the release on an item chooses it
        // The list holds the mouse: a press on its own scroll bar scrolls it,
        // a press anywhere else closes it.
        POINT screen = p;
        ClientToScreen(hwnd, &screen);
        // Masking packs negative coordinates, as on a monitor left of or above the main one, into
        // 16 bits: -5 becomes 0xFFFB.
        if (SendMessage(hwnd, WM_NCHITTEST, 0, MAKELPARAM(static_cast<unsigned>(screen.x) & 0xFFFF,
                                                          static_cast<unsigned>(screen.y) & 0xFFFF)) == HTVSCROLL) {
          TrackWindowScrollBar(hwnd, SB_VERT, screen);
          // A dropped list needs the capture to see presses outside it, so it is taken again after
          // tracking, unless the list was destroyed or hidden meanwhile.
          if (IsWindow(hwnd) && IsWindowVisible(hwnd)) SetCapture(hwnd);
          return 0;
        }
        SendMessage(s->combo, kComboListCancel, 0, 0);
        return 0;
      }
      if (GetFocus() != hwnd) SetFocus(hwnd);
      const int i = ItemFromPoint(hwnd, s, p);
      if (i >= 0 && i < Count(s)) {
        const bool ctrl = wParam & MK_CONTROL, shift = wParam & MK_SHIFT;
        UserSelect(hwnd, s, i, shift, (StyleOf(hwnd) & LBS_MULTIPLESEL) || ctrl);
      }
      // Capture keeps the moves coming once the pointer leaves the window, so in lists that select
      // by dragging, a drag past an edge scrolls to further rows.
      SetCapture(hwnd);
      s->tracking = true;
      return 0;
    }
    case WM_MOUSEMOVE: {
      POINT p = PointOf(lParam);
      const int i = ItemFromPoint(hwnd, s, p);
      if (s->combo) {
        // The item under the pointer is lit where it is: scrolling it into
        // view would move another item under a pointer that stands still.
        RECT c;
        GetClientRect(hwnd, &c);
        if (PtInRect(&c, p) && i < Count(s) && i != s->cursel) {
          s->cursel = s->caret = i;
          Redraw(hwnd);
        }
        return 0;
      }
      if (s->tracking && !(StyleOf(hwnd) & LBS_MULTIPLESEL) && i >= 0 && i < Count(s))
        UserSelect(hwnd, s, i, StyleOf(hwnd) & LBS_EXTENDEDSEL, false);
      return 0;
    }
    case WM_LBUTTONUP: {
      if (s->combo) {
        RECT c;
        GetClientRect(hwnd, &c);
        POINT p = PointOf(lParam);
        const int i = ItemFromPoint(hwnd, s, p);
        if (PtInRect(&c, p) && i < Count(s))
          SendMessage(s->combo, kComboListPicked, static_cast<WPARAM>(i), 0);
        return 0;
      }
      if (s->tracking) {
        // Cleared first, since ReleaseCapture sends WM_CAPTURECHANGED back to this handler.
        s->tracking = false;
        ReleaseCapture();
      }
      return 0;
    }
    case WM_LBUTTONDBLCLK:
      if (s->combo) return 0;
      // The second press of a double click arrives as this message in place of WM_LBUTTONDOWN, so
      // it is replayed to select the item before LBN_DBLCLK goes out.
      SendMessage(hwnd, WM_LBUTTONDOWN, wParam, lParam);
      Notify(hwnd, s, LBN_DBLCLK);
      return 0;
    case WM_CAPTURECHANGED:
      s->tracking = false;
      return 0;
    case WM_KEYDOWN: {
      if (StyleOf(hwnd) & LBS_WANTKEYBOARDINPUT) {
        HWND p = NotifyTarget(hwnd);
        LRESULT r =
            p ? SendMessage(p, WM_VKEYTOITEM,
                            MAKEWPARAM(static_cast<unsigned>(wParam), static_cast<unsigned>(s->caret)),
                            reinterpret_cast<LPARAM>(hwnd))
              : -1;
        // The parent answers -2 when it has dealt with the key, an index to select that item, and
        // -1 to ask for the default action below.
        if (r == -2) return 0;
        if (r >= 0) {
          UserSelect(hwnd, s, static_cast<int>(r), false, false);
          return 0;
        }
      }
      const int rows = VisibleRows(hwnd, s);
      int to = -1;
      const int from = Multiple(hwnd) ? s->caret : (s->cursel < 0 ? -1 : s->cursel);
      switch (wParam) {
        case VK_UP:
          to = from < 0 ? 0 : from - 1;
          break;
        case VK_DOWN:
          to = from + 1;
          break;
        case VK_PRIOR:
          // A page keeps one row in common: with five rows, Page Up from item 10 goes to 6.
          // Results outside the list are clamped further down.
          to = from - rows + 1;
          break;
        case VK_NEXT:
          to = from + rows - 1;
          break;
        case VK_HOME:
          to = 0;
          break;
        case VK_END:
          to = Count(s) - 1;
          break;
        case VK_SPACE:
          if (StyleOf(hwnd) & LBS_MULTIPLESEL) UserSelect(hwnd, s, s->caret, false, true);
          return 0;
        default:
          return 0;
      }
      if (Count(s) == 0) return 0;
      to = std::clamp(to, 0, Count(s) - 1);
      if (StyleOf(hwnd) & LBS_MULTIPLESEL) {
        s->caret = to;
        EnsureVisible(hwnd, s, to);
        Redraw(hwnd);
      } else {
        UserSelect(hwnd, s, to, KeyDown(VK_SHIFT) && (StyleOf(hwnd) & LBS_EXTENDEDSEL), false);
      }
      return 0;
    }
    case WM_CHAR: {
      if (wParam < 0x20 || !HasStrings(hwnd)) return 0;
      char text[2] = {static_cast<char>(wParam), 0};
      // Searching from the item after the current one lets repeated presses of a letter step
      // through the items that begin with it.
      const int i = Find(s, Multiple(hwnd) ? s->caret : s->cursel, text, false);
      if (i >= 0) UserSelect(hwnd, s, i, false, false);
      return 0;
    }
    case WM_VSCROLL: {
      const int rows = VisibleRows(hwnd, s);
      switch (LOWORD(wParam)) {
        case SB_LINEUP:
          s->top -= 1;
          break;
        case SB_LINEDOWN:
          s->top += 1;
          break;
        case SB_PAGEUP:
          s->top -= rows;
          break;
        case SB_PAGEDOWN:
          s->top += rows;
          break;
        case SB_TOP:
          s->top = 0;
          break;
        case SB_BOTTOM:
          s->top = Count(s);
          break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
          s->top = static_cast<SHORT>(HIWORD(wParam));
          break;
        default:
          return 0;
      }
      Changed(hwnd, s);
      return 0;
    }
    case WM_MOUSEWHEEL:
      SendWheelScroll(hwnd, SB_VERT, TakeWheelSteps(hwnd, SB_VERT, message, wParam));
      return 0;

    case LB_ADDSTRING:
      return Insert(hwnd, s, -1, lParam, true);
    case LB_INSERTSTRING:
      return Insert(hwnd, s, static_cast<int>(static_cast<INT_PTR>(wParam)), lParam, false);
    case LB_DELETESTRING: {
      if (!Valid(s, wParam)) return LB_ERR;
      const int i = static_cast<int>(wParam);
      if (OwnerDraw(hwnd) || (StyleOf(hwnd) & LBS_HASSTRINGS) == 0) {
        DELETEITEMSTRUCT dis;
        dis.CtlType = s->combo ? ODT_COMBOBOX : ODT_LISTBOX;
        dis.CtlID = static_cast<UINT>(ControlId(hwnd));
        dis.itemID = static_cast<UINT>(i);
        dis.hwndItem = hwnd;
        dis.itemData = s->items[static_cast<size_t>(i)].data;
        if (OwnerDraw(hwnd))
          if (HWND p = NotifyTarget(hwnd))
            SendMessage(p, WM_DELETEITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
      }
      s->items.erase(s->items.begin() + i);
      if (s->cursel == i)
        s->cursel = -1;
      else if (s->cursel > i)
        --s->cursel;
      if (s->caret >= Count(s)) s->caret = std::max(0, Count(s) - 1);
      Changed(hwnd, s);
      return Count(s);
    }
    case LB_RESETCONTENT:
      s->items.clear();
      s->cursel = -1;
      s->caret = s->anchor = s->top = 0;
      Changed(hwnd, s);
      return 0;
    case LB_GETCOUNT:
      return Count(s);
    case LB_GETTEXT: {
      if (!Valid(s, wParam)) return LB_ERR;
      const ListItem& it = s->items[wParam];
      if (!HasStrings(hwnd)) {
        if (lParam) std::memcpy(reinterpret_cast<void*>(lParam), &it.data, sizeof it.data);
        return sizeof it.data;
      }
      // Copies the terminator as well, so the buffer needs LB_GETTEXTLEN + 1 characters, while the
      // length returned leaves it out.
      if (lParam)
        std::memcpy(reinterpret_cast<char*>(lParam), it.text.GetString(),
                    static_cast<size_t>(it.text.GetLength()) + 1);
      return it.text.GetLength();
    }
    case LB_GETTEXTLEN:
      if (!Valid(s, wParam)) return LB_ERR;
      return HasStrings(hwnd) ? s->items[wParam].text.GetLength() : static_cast<LRESULT>(sizeof(ULONG_PTR));
    case LB_GETITEMDATA:
      if (!Valid(s, wParam)) return LB_ERR;
      return static_cast<LRESULT>(s->items[wParam].data);
    case LB_SETITEMDATA:
      if (!Valid(s, wParam)) return LB_ERR;
      s->items[wParam].data = static_cast<ULONG_PTR>(lParam);
      return LB_OKAY;
    case LB_GETCURSEL:
      if (Multiple(hwnd)) return Count(s) ? s->caret : LB_ERR;
      return s->cursel;
    case LB_SETCURSEL: {
      if (Multiple(hwnd)) return LB_ERR;
      const int i = static_cast<int>(static_cast<INT_PTR>(wParam));
      if (i < 0 || i >= Count(s)) {
        SetCurSel(hwnd, s, -1);
        return LB_ERR;  // -1 clears the selection and still answers LB_ERR
      }
      SetCurSel(hwnd, s, i);
      return i;
    }
    case LB_SETSEL: {
      if (!Multiple(hwnd)) return LB_ERR;
      const int i = static_cast<int>(static_cast<LONG>(lParam));
      // -1 sets or clears the whole list and leaves the caret alone.
      if (i == -1) {
        for (auto& it : s->items) it.selected = wParam != 0;
      } else if (i >= 0 && i < Count(s)) {
        s->items[static_cast<size_t>(i)].selected = wParam != 0;
        s->caret = i;
      } else {
        return LB_ERR;
      }
      Redraw(hwnd);
      return LB_OKAY;
    }
    case LB_GETSEL:
      if (!Valid(s, wParam)) return LB_ERR;
      return IsSelected(hwnd, s, static_cast<int>(wParam)) ? 1 : 0;
    case LB_GETSELCOUNT: {
      if (!Multiple(hwnd)) return LB_ERR;
      return std::count_if(s->items.begin(), s->items.end(), [](const ListItem& it) { return it.selected; });
    }
    case LB_GETSELITEMS: {
      if (!Multiple(hwnd)) return LB_ERR;
      auto* out = reinterpret_cast<int*>(lParam);
      int n = 0;
      // wParam is the capacity of the caller's array and bounds the writes; a null array yields
      // just the count, up to that limit.
      for (int i = 0; i < Count(s) && n < static_cast<int>(wParam); ++i)
        if (s->items[static_cast<size_t>(i)].selected) {
          if (out) out[n] = i;
          ++n;
        }
      return n;
    }
    case LB_SELITEMRANGE: {
      if (!Multiple(hwnd)) return LB_ERR;
      // Both ends are inclusive and cut to the list: 8 to 20 in ten items touches 8 and 9. A first
      // index above the last changes nothing.
      const int a = std::max(0, static_cast<int>(LOWORD(lParam))),
                b = std::min(Count(s) - 1, static_cast<int>(HIWORD(lParam)));
      for (int i = a; i <= b; ++i) s->items[static_cast<size_t>(i)].selected = wParam != 0;
      Redraw(hwnd);
      return LB_OKAY;
    }
    case LB_FINDSTRING:
      return Find(s, static_cast<int>(static_cast<INT_PTR>(wParam)), reinterpret_cast<LPCSTR>(lParam), false);
    case LB_FINDSTRINGEXACT:
      return Find(s, static_cast<int>(static_cast<INT_PTR>(wParam)), reinterpret_cast<LPCSTR>(lParam), true);
    case LB_SELECTSTRING: {
      const int i =
          Find(s, static_cast<int>(static_cast<INT_PTR>(wParam)), reinterpret_cast<LPCSTR>(lParam), false);
      if (i >= 0 && !Multiple(hwnd)) SetCurSel(hwnd, s, i);
      return i;
    }
    case LB_GETTOPINDEX:
      return s->top;
    case LB_SETTOPINDEX:
      if (!Valid(s, wParam) && !(wParam == 0 && Count(s) == 0)) return LB_ERR;
      s->top = static_cast<int>(wParam);
      Changed(hwnd, s);
      return LB_OKAY;
    case LB_GETCARETINDEX:
      return s->caret;
    case LB_SETCARETINDEX:
      if (!Valid(s, wParam)) return LB_ERR;
      s->caret = static_cast<int>(wParam);
      EnsureVisible(hwnd, s, s->caret);
      return LB_OKAY;
    case LB_GETITEMHEIGHT:
      return ItemHeight(s);
    case LB_SETITEMHEIGHT:
      if (LOWORD(lParam) == 0 || LOWORD(lParam) > 255) return LB_ERR;
      s->itemHeight = LOWORD(lParam);
      Changed(hwnd, s);
      return LB_OKAY;
    case LB_GETITEMRECT: {
      if (!Valid(s, wParam) || !lParam) return LB_ERR;
      RECT c;
      GetClientRect(hwnd, &c);
      // Items scrolled out above the window get negative coordinates: with top 5 and 16-pixel
      // rows, item 3 has row -2 and spans -32 to -16.
      const int h = ItemHeight(s), row = static_cast<int>(wParam) - s->top;
      *reinterpret_cast<RECT*>(lParam) = RECT{0, row * h, c.right, (row + 1) * h};
      return LB_OKAY;
    }
    case LB_ITEMFROMPOINT: {
      POINT p = PointOf(lParam);
      RECT c;
      GetClientRect(hwnd, &c);
      int i = std::clamp(ItemFromPoint(hwnd, s, p), 0, std::max(0, Count(s) - 1));
      const bool outside = !PtInRect(&c, p) || ItemFromPoint(hwnd, s, p) >= Count(s);
      // The nearest item goes in the low word, and the high word is 1 for a point outside the
      // client area or below the last item. An empty list gives index 0 with 1.
      return MAKELONG(static_cast<unsigned>(i), outside ? 1u : 0u);
    }
    case LB_INITSTORAGE:
      // The request is capped at 100000 items so that a huge number does not reserve memory to
      // match; the list can still grow beyond it.
      s->items.reserve(std::min<size_t>(wParam, 100000));
      return Count(s);
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

constexpr ControlClass<ListState> kListBoxClass{.create = Create, .paint = Paint, .fontChanged = FontChanged, .handle = Handle};

}  // namespace

LRESULT ListBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return RunControl(kListBoxClass, hwnd, message, wParam, lParam);
}

// Entry for dropped lists; the behavior differs through ListState::combo, not through a procedure
// of its own.
LRESULT ComboListProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return ListBoxProc(hwnd, message, wParam, lParam);
}

}  // namespace controls
