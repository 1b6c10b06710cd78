/*
 * Runs a tree control in which several items can be selected at once, and paints chosen items in
 * their own colour and font. In multiple-selection mode the mouse, key and range code changes the
 * selected bit and the caret through SetItemState, which asks the parent before a selection change
 * and tells it afterwards. A left press passes through OnButtonDown to DoPreSelection and
 * DoAction, or to the rubber band; DoAction and the band each run a message loop under mouse
 * capture. Selection walks follow expanded items, so OnItemExpanding deselects a branch before it
 * closes. m_hAnchor keeps the fixed end of a Shift range between events.
 */
#include "uitoolkit/controls/TreeView.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "platform/window/ScrollBar.h"
#include "uitoolkit/core/GlobalData.h"
#include "uitoolkit/core/MemDC.h"

IMPLEMENT_DYNCREATE(CKTTreeView, CTreeView)

BEGIN_MESSAGE_MAP(CKTTreeView, CTreeView)
  ON_WM_LBUTTONDOWN()
  ON_WM_RBUTTONDOWN()
  ON_WM_SETFOCUS()
  ON_WM_KILLFOCUS()
  ON_WM_KEYDOWN()
  ON_NOTIFY_REFLECT(TVN_ITEMEXPANDING, &CKTTreeView::OnItemExpanding)
  ON_NOTIFY_REFLECT_EX(TVN_DELETEITEM, &CKTTreeView::OnDeleteItem)
  ON_WM_ERASEBKGND()
  ON_WM_PAINT()
END_MESSAGE_MAP()

namespace {

constexpr UINT_PTR kBandTimer = 1;
// With the mouse resting outside the window, each tick scrolls one line, so 75 ms gives about 13
// lines a second.
constexpr UINT kBandTimerMs = 75;

// GetKeyState sets the high bit of a SHORT for a key that is down, which makes the value negative.
bool KeyHeld(int vk) { return GetKeyState(vk) < 0; }

// The cast matters because isalpha is undefined for negative values, which a plain char above 127
// can give. Digits do not count as word characters, so a whole-word search for "item" does match
// "item2".
bool IsWordChar(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_'; }

// Whether `needle` occurs in `text`; for a whole word, bounded on both sides
// by a non-letter (other than '_') or the ends of the text.
bool Matches(const CString& text, const CString& needle, bool wholeWord) {
  const char* t = text.GetString();
  const size_t n = static_cast<size_t>(needle.GetLength());
  // Resuming one character after a rejected hit lets a later one count: in "concat cat" the whole
  // word "cat" fails at offset 3, where 'n' precedes it, and succeeds at offset 7. An empty needle
  // would match at once, but FindItem turns it away first.
  for (const char* p = std::strstr(t, needle.GetString()); p; p = std::strstr(p + 1, needle.GetString())) {
    if (!wholeWord) return true;
    const bool before = p == t || !IsWordChar(p[-1]);
    const bool after = p[n] == '\0' || !IsWordChar(p[n]);
    if (before && after) return true;
  }
  return false;
}

// Orders the corners so that a drag up or to the left still gives a rectangle that IntersectRect
// can use: (40,30) and (10,50) become left 10, top 30, right 40, bottom 50.
CRect NormalRect(POINT a, POINT b) {
  return CRect(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
}

}  // namespace

CKTTreeView::CKTTreeView() = default;

CKTTreeView::~CKTTreeView() { m_styles.clear(); }

// ---- Navigation and search -----------------------------------------------------

HTREEITEM CKTTreeView::GetNextItem(HTREEITEM item, UINT code) { return GetTreeCtrl().GetNextItem(item, code); }

// Steps in pre-order: the first child if there is one, otherwise the next sibling of the item or
// of its nearest ancestor that has one. Children of collapsed items are visited too. Null comes
// back after the last item of the tree.
HTREEITEM CKTTreeView::GetNextTreeItem(HTREEITEM item) {
  if (!item) return nullptr;
  if (HTREEITEM child = GetNextItem(item, TVGN_CHILD)) return child;
  for (HTREEITEM i = item; i; i = GetNextItem(i, TVGN_PARENT))
    if (HTREEITEM next = GetNextItem(i, TVGN_NEXT)) return next;
  return nullptr;
}

// The exact reverse of GetNextTreeItem: the item before this one is the deepest last descendant of
// its previous sibling, or its parent when it is a first child.
HTREEITEM CKTTreeView::GetPrevTreeItem(HTREEITEM item) {
  if (!item) return nullptr;
  if (HTREEITEM prev = GetNextItem(item, TVGN_PREVIOUS)) return GetLastTreeItem(prev);
  return GetNextItem(item, TVGN_PARENT);
}

HTREEITEM CKTTreeView::GetLastTreeItem(HTREEITEM item) {
  HTREEITEM i = item;
  if (!i) {
    // The last root item.
    for (HTREEITEM r = GetNextItem(nullptr, TVGN_ROOT); r; r = GetNextItem(r, TVGN_NEXT)) i = r;
    if (!i) return nullptr;
  }
  // Each round goes down one level and then along to the last sibling there, until an item without
  // children is reached.
  for (HTREEITEM child = GetNextItem(i, TVGN_CHILD); child; child = GetNextItem(i, TVGN_CHILD)) {
    i = child;
    while (HTREEITEM next = GetNextItem(i, TVGN_NEXT)) i = next;
  }
  return i;
}

// Tests the starting item first, then walks the whole tree once, wrapping at the end. Since the
// start itself can match, a caller looking for the next hit has to pass the item after the last
// one. A null start means the caret, or the first or last item when there is no caret.
HTREEITEM CKTTreeView::FindItem(const CString& text, BOOL caseSensitive, BOOL downwards, BOOL wholeWord,
                                HTREEITEM start) {
  if (text.IsEmpty()) return nullptr;
  HTREEITEM first = start ? start : Caret();
  if (!first) first = downwards ? GetNextItem(nullptr, TVGN_ROOT) : GetLastTreeItem(nullptr);
  if (!first) return nullptr;
  CString needle = text;
  // Both sides are lowered for a search that ignores case; the needle once here, each label as it
  // is read.
  if (!caseSensitive) needle.MakeLower();
  HTREEITEM i = first;
  do {
    CString label = GetTreeCtrl().GetItemText(i);
    if (!caseSensitive) label.MakeLower();
    // IsFindValid is asked about items whose text already matches, so an override costs nothing
    // for the rest.
    if (Matches(label, needle, wholeWord != FALSE) && IsFindValid(i)) return i;
    HTREEITEM next = downwards ? GetNextTreeItem(i) : GetPrevTreeItem(i);
    // Wraps to the opposite end. The loop stops on coming back to the first item, so a search
    // without a hit ends after one full round.
    if (!next) next = downwards ? GetNextItem(nullptr, TVGN_ROOT) : GetLastTreeItem(nullptr);
    i = next;
  } while (i && i != first);
  return nullptr;
}

BOOL CKTTreeView::IsFindValid(HTREEITEM) { return TRUE; }

// ---- Item looks ----------------------------------------------------------------

void CKTTreeView::SetItemFont(HTREEITEM item, const LOGFONT& font) {
  // Starts from the existing style, so a colour set earlier survives a change of font. A new entry
  // gets the default colour of -1.
  auto it = m_styles.find(item);
  ItemStyle style = it == m_styles.end() ? ItemStyle{} : it->second;
  style.font = font;
  m_styles[item] = style;
  if (m_hWnd) Invalidate();
}

// An item that has a colour but no font of its own also gives FALSE, because its face name is
// empty. Pass null for font just to ask whether there is one.
BOOL CKTTreeView::GetItemFont(HTREEITEM item, LOGFONT* font) {
  auto it = m_styles.find(item);
  if (it == m_styles.end() || it->second.font.lfFaceName[0] == '\0') return FALSE;
  if (font) *font = it->second.font;
  return TRUE;
}

// Bold is a state bit held by the control, not an entry in m_styles, so an item that is merely
// bold is still drawn by the control itself.
void CKTTreeView::SetItemBold(HTREEITEM item, BOOL bold) {
  SetItemState(item, bold ? TVIS_BOLD : 0, TVIS_BOLD);
  if (m_hWnd) Invalidate();
}

BOOL CKTTreeView::GetItemBold(HTREEITEM item) { return (GetItemState(item, TVIS_BOLD) & TVIS_BOLD) ? TRUE : FALSE; }

void CKTTreeView::SetItemColor(HTREEITEM item, COLORREF color) {
  auto it = m_styles.find(item);
  ItemStyle style = it == m_styles.end() ? ItemStyle{} : it->second;
  style.color = color;
  m_styles[item] = style;
  if (m_hWnd) Invalidate();
}

// Gives -1 both for an item without a style and for one that has just a font.
COLORREF CKTTreeView::GetItemColor(HTREEITEM item) {
  auto it = m_styles.find(item);
  return it == m_styles.end() ? static_cast<COLORREF>(-1) : it->second.color;
}

// ---- Item state ----------------------------------------------------------------

HTREEITEM CKTTreeView::Caret() const { return GetTreeCtrl().GetNextItem(nullptr, TVGN_CARET); }

UINT CKTTreeView::ControlState(HTREEITEM item, UINT mask) const { return GetTreeCtrl().GetItemState(item, mask); }

BOOL CKTTreeView::SetControlState(HTREEITEM item, UINT state, UINT mask) {
  return GetTreeCtrl().SetItemState(item, state, mask);
}

// The control is not asked for TVIS_FOCUSED; that bit is worked out by comparing the item with the
// caret.
UINT CKTTreeView::GetItemState(HTREEITEM item, UINT mask) const {
  UINT state = ControlState(item, mask & ~TVIS_FOCUSED);
  if ((mask & TVIS_FOCUSED) && item && item == Caret()) state |= TVIS_FOCUSED;
  return state;
}

BOOL CKTTreeView::IsSelected(HTREEITEM item) const { return (ControlState(item, TVIS_SELECTED) & TVIS_SELECTED) != 0; }

// Builds the notification by hand, because changing the state bit directly bypasses the control's
// own caret change. The item goes into itemNew when it is being selected and into itemOld when it
// is being deselected. TRUE means that the parent answered non-zero, which SetItemState takes as a
// refusal of TVN_SELCHANGING.
BOOL CKTTreeView::NotifySelection(UINT code, HTREEITEM item, BOOL selecting) {
  NMTREEVIEW nm{};
  nm.hdr.hwndFrom = m_hWnd;
  nm.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
  nm.hdr.code = code;
  nm.action = 0;
  TVITEM& it = selecting ? nm.itemNew : nm.itemOld;
  it.mask = TVIF_HANDLE | TVIF_PARAM;
  it.hItem = item;
  it.lParam = static_cast<LPARAM>(GetTreeCtrl().GetItemData(item));
  return SendNotify(&nm.hdr) != 0;
}

// Separates the caret from the selected bit, which the control ties together. The caret is moved
// first with Select, then the selected bit is corrected and announced, and the remaining bits are
// written last. In single-selection mode the call goes straight to the control.
BOOL CKTTreeView::SetItemState(HTREEITEM item, UINT state, UINT mask) {
  if (!m_bMulti) return SetControlState(item, state, mask);
  // These are read before any change, since the Select calls below alter both the caret and the
  // selected bits.
  const HTREEITEM caret = Caret();
  const bool isCaret = item && item == caret;
  const bool caretSelected = caret && IsSelected(caret);
  const bool selected = item && IsSelected(item);
  UINT workState = state & ~TVIS_FOCUSED;
  UINT workMask = mask & ~TVIS_FOCUSED;

  if ((mask & TVIS_FOCUSED) && (state & TVIS_FOCUSED)) {
    if (!isCaret && caretSelected) {
      // Moving the caret deselects its item in the control; in this mode the selection stays.
      GetTreeCtrl().Select(nullptr, TVGN_CARET);
      SetControlState(caret, TVIS_SELECTED, TVIS_SELECTED);
      UpdateWindow();
    }
    if (!GetTreeCtrl().Select(item, TVGN_CARET)) return FALSE;
    if ((mask & TVIS_SELECTED) && (state & TVIS_SELECTED)) {
      // Select has already selected the new caret item, so the bit needs no further work. The
      // exception is an item that was the caret without being selected: there the bit still has to
      // be set below.
      if (!(isCaret && !caretSelected)) workMask &= ~TVIS_SELECTED;
    } else if (!(mask & TVIS_SELECTED) && !selected) {
      // The caller asked for the caret alone, yet Select also selected the item. Adding the bit to
      // the work mask with a zero state clears it again, as when a Ctrl arrow moves to an
      // unselected item.
      workMask |= TVIS_SELECTED;
      workState &= ~TVIS_SELECTED;
    }
  } else if ((mask & TVIS_FOCUSED) && !(state & TVIS_FOCUSED) && isCaret) {
    // Taking the caret away also deselects the item, so the branches below put the bit back on an
    // item that had it.
    GetTreeCtrl().Select(nullptr, TVGN_CARET);
    if (!(mask & TVIS_SELECTED)) {
      if (selected) SetControlState(item, TVIS_SELECTED, TVIS_SELECTED);
    } else if (state & TVIS_SELECTED) {
      if (selected) SetControlState(item, TVIS_SELECTED, TVIS_SELECTED);
      workMask &= ~TVIS_SELECTED;
    }
  }
  if (!workMask) return TRUE;
  if (workMask & TVIS_SELECTED) {
    const bool becomes = (workState & TVIS_SELECTED) != 0;
    // A refusal by the parent ends the call with FALSE, and other bits asked for in the same mask
    // are then not applied.
    if (NotifySelection(TVN_SELCHANGING, item, becomes)) return FALSE;
    SetControlState(item, workState & TVIS_SELECTED, TVIS_SELECTED);
    NotifySelection(TVN_SELCHANGED, item, becomes);
    workMask &= ~TVIS_SELECTED;
  }
  if (!workMask) return TRUE;
  return SetControlState(item, workState & workMask, workMask);
}

// Moves the caret and leaves the selection as it was in multiple-selection mode. Null with no
// current caret has nothing to do and counts as success.
BOOL CKTTreeView::FocusItem(HTREEITEM item) {
  if (item) return SetItemState(item, TVIS_FOCUSED, TVIS_FOCUSED);
  HTREEITEM caret = Caret();
  return caret ? SetItemState(caret, 0, TVIS_FOCUSED) : TRUE;
}

// ---- Selected items --------------------------------------------------------------

HTREEITEM CKTTreeView::GetFirstSelectedItem() const {
  // GetNextVisibleItem walks the expanded rows from the root down, so a selected item inside a
  // collapsed branch would not be found.
  CTreeCtrl& tree = GetTreeCtrl();
  for (HTREEITEM i = tree.GetRootItem(); i; i = tree.GetNextVisibleItem(i))
    if (IsSelected(i)) return i;
  return nullptr;
}

HTREEITEM CKTTreeView::GetNextSelectedItem(HTREEITEM item) const {
  CTreeCtrl& tree = GetTreeCtrl();
  for (HTREEITEM i = tree.GetNextVisibleItem(item); i; i = tree.GetNextVisibleItem(i))
    if (IsSelected(i)) return i;
  return nullptr;
}

HTREEITEM CKTTreeView::GetPrevSelectedItem(HTREEITEM item) {
  CTreeCtrl& tree = GetTreeCtrl();
  for (HTREEITEM i = tree.GetPrevVisibleItem(item); i; i = tree.GetPrevVisibleItem(i))
    if (IsSelected(i)) return i;
  return nullptr;
}

// Counts by walking the rows on each call; no count is stored, so a loop should not call it
// repeatedly.
UINT CKTTreeView::GetSelectedCount() const {
  UINT n = 0;
  for (HTREEITEM i = GetFirstSelectedItem(); i; i = GetNextSelectedItem(i)) ++n;
  return n;
}

void CKTTreeView::GetSelectedList(std::vector<HTREEITEM>& list) const {
  list.clear();
  for (HTREEITEM i = GetFirstSelectedItem(); i; i = GetNextSelectedItem(i)) list.push_back(i);
}

void CKTTreeView::SelectAll(BOOL select) {
  SetFocus();
  SelectAllExcept(select, nullptr);
}

// Items already in the wanted state are skipped, which spares the parent needless notifications.
// The excepted item keeps whatever state it has.
void CKTTreeView::SelectAllExcept(BOOL select, HTREEITEM except) {
  CTreeCtrl& tree = GetTreeCtrl();
  for (HTREEITEM i = tree.GetRootItem(); i; i = tree.GetNextVisibleItem(i)) {
    if (i == except || (IsSelected(i) != FALSE) == (select != FALSE)) continue;
    SetItemState(i, select ? TVIS_SELECTED : 0, TVIS_SELECTED);
  }
}

// The ends may come in either order. With rows A, B, C, D and a range from D to B, the walk enters
// at B, notes D as the last row and selects B, C and D. Equal ends select one row. With only set,
// rows outside the range are deselected; otherwise they are left alone.
void CKTTreeView::SelectRange(HTREEITEM from, HTREEITEM to, BOOL only) {
  CTreeCtrl& tree = GetTreeCtrl();
  enum { kBefore, kInside, kAfter } where = kBefore;
  HTREEITEM last = nullptr;
  for (HTREEITEM i = tree.GetRootItem(); i; i = tree.GetNextVisibleItem(i)) {
    if (where == kBefore && (i == from || i == to)) {
      where = kInside;
      last = i == from ? to : from;
    }
    if (where == kInside) {
      if (!IsSelected(i)) SetItemState(i, TVIS_SELECTED, TVIS_SELECTED);
      // The switch to kAfter comes after the row has been selected, so the last row belongs to the
      // range.
      if (i == last) where = kAfter;
    } else if (only && IsSelected(i)) {
      SetItemState(i, 0, TVIS_SELECTED);
    }
  }
}

// Recursion enters expanded children, whose items are the ones the selection walks can reach. The
// result is passed up through the levels so that OnItemExpanding learns of a caret at any depth
// visited.
BOOL CKTTreeView::SelectChildren(HTREEITEM parent, BOOL select, BOOL recurse) {
  BOOL caretVisited = FALSE;
  const HTREEITEM caret = Caret();
  for (HTREEITEM child = GetNextItem(parent, TVGN_CHILD); child; child = GetNextItem(child, TVGN_NEXT)) {
    if (child == caret) caretVisited = TRUE;
    SetItemState(child, select ? TVIS_SELECTED : 0, TVIS_SELECTED);
    if (recurse && (ControlState(child, TVIS_EXPANDED) & TVIS_EXPANDED))
      if (SelectChildren(child, select, recurse)) caretVisited = TRUE;
  }
  return caretVisited;
}

BOOL CKTTreeView::EnableMultiSelect(BOOL enable) {
  const BOOL was = m_bMulti;
  // The mode is switched before the clean-up, so the SetItemState calls below go straight to the
  // control and send none of this class's own selection notifications.
  m_bMulti = enable;
  if (was && !enable) {
    const HTREEITEM caret = Caret();
    const bool caretSelected = caret && IsSelected(caret);
    SelectAllExcept(FALSE, caret);
    if (caret && caretSelected) SetItemState(caret, TVIS_SELECTED, TVIS_SELECTED);
    m_hAnchor = nullptr;
  }
  return was;
}

// Without a parent the answer is 0, which NotifySelection reads as consent.
LRESULT CKTTreeView::SendNotify(NMHDR* header) {
  CWnd* parent = GetParent();
  if (!parent || !header) return 0;
  return parent->SendMessage(WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header));
}

LRESULT CKTTreeView::NotifyParentSimple(UINT code, HWND target) {
  NMHDR hdr{};
  hdr.hwndFrom = m_hWnd;
  hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
  hdr.code = code;
  if (!target) return 0;
  return ::SendMessage(target, WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&hdr));
}

// ---- The mouse in multiple-selection mode ------------------------------------------

BOOL CKTTreeView::OnButtonDown(BOOL left, UINT keyFlags, POINT point) {
  if (!m_bMulti) return TRUE;
  UINT flags = 0;
  const HTREEITEM item = GetTreeCtrl().HitTest(point, &flags);
  // Expand buttons, and check boxes under the left button, are left to the control, which toggles
  // them in its default handling.
  if (item && ((flags & TVHT_ONITEMBUTTON) || (left && (flags & TVHT_ONITEMSTATEICON) &&
                                                 (GetStyle() & TVS_CHECKBOXES))))
    return TRUE;
  if (item && !(flags & (TVHT_ONITEMINDENT | TVHT_ONITEMRIGHT | TVHT_NOWHERE))) {
    DoPreSelection(item, left, keyFlags);
    DoAction(item, left, keyFlags, point);
    // The press has been dealt with in full. Letting the control handle it as well would apply its
    // single-selection click on top.
    return FALSE;
  }
  SelectByRubberBand(keyFlags, point);
  return TRUE;
}

// Does the part of a click that must show at the press. A plain left press on an item already
// selected changes nothing but the anchor, because it may start a drag of the whole selection;
// DoAction narrows the selection if the button comes up without a drag.
void CKTTreeView::DoPreSelection(HTREEITEM item, BOOL left, UINT keyFlags) {
  const bool shift = keyFlags & MK_SHIFT;
  const bool ctrl = keyFlags & MK_CONTROL;
  if (left) {
    if (shift) {
      // The anchor starts at the caret and then stays, so successive Shift clicks pivot around the
      // same row. With Ctrl held too, the range is added to the selection.
      if (!m_hAnchor) m_hAnchor = Caret();
      SelectRange(m_hAnchor, item, !ctrl);
      SetItemState(item, TVIS_FOCUSED, TVIS_FOCUSED);
    } else {
      if (!ctrl && !IsSelected(item)) {
        SelectAllExcept(FALSE, item);
        SetItemState(item, TVIS_SELECTED | TVIS_FOCUSED, TVIS_SELECTED | TVIS_FOCUSED);
      }
      m_hAnchor = nullptr;
    }
  } else if (ctrl || shift) {
    if (!shift) m_hAnchor = item;
  } else if (!IsSelected(item)) {
    SelectAllExcept(FALSE, item);
    SetItemState(item, TVIS_SELECTED | TVIS_FOCUSED, TVIS_SELECTED | TVIS_FOCUSED);
  }
}

// Waits under capture until the press proves to be a click or a drag, or until the capture is
// lost, in which case neither branch below runs.
void CKTTreeView::DoAction(HTREEITEM item, BOOL left, UINT keyFlags, POINT point) {
  const HWND self = m_hWnd;
  ::SetCapture(self);
  const int cxDrag = GetSystemMetrics(SM_CXDRAG);
  const int cyDrag = GetSystemMetrics(SM_CYDRAG);
  bool drag = false;
  bool click = false;
  MSG msg;
  while (::GetCapture() == self) {
    // GetMessage returned 0 for WM_QUIT. It is posted again so that the outer message loop sees it
    // and ends as well.
    if (!::GetMessage(&msg, nullptr, 0, 0)) {
      ::PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (msg.message == WM_MOUSEMOVE && msg.hwnd == self) {
      // The coordinates are signed: with the mouse captured they go negative to the left of the
      // window or above it.
      const POINT p{static_cast<SHORT>(LOWORD(msg.lParam)), static_cast<SHORT>(HIWORD(msg.lParam))};
      if (std::abs(p.x - point.x) > cxDrag || std::abs(p.y - point.y) > cyDrag) {
        drag = true;
        break;
      }
      continue;
    }
    if (msg.message == WM_LBUTTONUP || msg.message == WM_RBUTTONUP) {
      click = true;
      break;
    }
    ::TranslateMessage(&msg);
    ::DispatchMessage(&msg);
  }
  if (::GetCapture() == self) ::ReleaseCapture();
  // Messages dispatched in the loop may have destroyed the window, so no member is touched after
  // that.
  if (!::IsWindow(self)) return;
  if (click) {
    if (left && !(keyFlags & MK_SHIFT)) {
      if (keyFlags & MK_CONTROL) {
        // Ctrl toggles at the release, not at the press, so that a Ctrl drag does not drop the
        // item first.
        SetItemState(item, IsSelected(item) ? 0 : TVIS_SELECTED, TVIS_SELECTED);
      } else {
        SelectAllExcept(FALSE, item);
        SetItemState(item, TVIS_SELECTED, TVIS_SELECTED);
      }
      // Moving the caret alone keeps the bit just set, so an item toggled off by Ctrl becomes the
      // caret and stays unselected.
      SetItemState(item, TVIS_FOCUSED, TVIS_FOCUSED);
    }
    SetFocus();
    CWnd* parent = GetParent();
    NotifyParentSimple(left ? NM_CLICK : NM_RCLICK, parent ? parent->m_hWnd : nullptr);
  } else if (drag) {
    // The dragged item joins the selection even when a Ctrl press began on an unselected one.
    SetItemState(item, TVIS_SELECTED | TVIS_FOCUSED, TVIS_SELECTED | TVIS_FOCUSED);
    if (!(GetStyle() & TVS_DISABLEDRAGDROP)) {
      NMTREEVIEW nm{};
      nm.hdr.hwndFrom = m_hWnd;
      nm.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
      nm.hdr.code = left ? TVN_BEGINDRAG : TVN_BEGINRDRAG;
      nm.itemNew.mask = TVIF_HANDLE | TVIF_PARAM;
      nm.itemNew.hItem = item;
      nm.itemNew.lParam = static_cast<LPARAM>(GetTreeCtrl().GetItemData(item));
      nm.ptDrag = point;
      SendNotify(&nm.hdr);
    }
  }
}

// Tracks a selection rectangle in its own message loop until a button comes up, Escape is pressed
// or the capture is lost. With Ctrl or Shift held, the selection at the press is kept in before
// and combined with the band.
void CKTTreeView::SelectByRubberBand(UINT keyFlags, POINT point) {
  const HWND self = m_hWnd;
  SetFocus();
  ::SetCapture(self);
  const bool keep = (keyFlags & (MK_CONTROL | MK_SHIFT)) != 0;
  std::vector<HTREEITEM> before;
  if (keep) GetSelectedList(before);
  SetTimer(kBandTimer, kBandTimerMs);

  // The anchor in content coordinates, so that it stays on the items while the tree scrolls.
  const auto scroll = [&] {
    const HTREEITEM root = GetTreeCtrl().GetRootItem();
    CRect r;
    const int rowHeight = root && GetTreeCtrl().GetItemRect(root, &r, FALSE) ? r.Height() : GetTreeCtrl().GetItemHeight();
    // The vertical position counts rows and is turned into pixels, while the horizontal one is
    // used as it is: position 3 with rows of 18 pixels gives 54.
    return POINT{::GetScrollPos(self, SB_HORZ), ::GetScrollPos(self, SB_VERT) * rowHeight};
  };
  const POINT origin = scroll();
  const POINT anchor{point.x + origin.x, point.y + origin.y};
  const int cxDrag = GetSystemMetrics(SM_CXDRAG);
  const int cyDrag = GetSystemMetrics(SM_CYDRAG);
  bool started = false;
  CRect band;
  const SIZE edge{1, 1};

  const auto track = [&](POINT p) {
    if (!started) {
      if (std::abs(p.x - point.x) <= cxDrag && std::abs(p.y - point.y) <= cyDrag) return;
      started = true;
      if (!keep) SelectAll(FALSE);
      UpdateWindow();
    } else {
      CClientDC dc(this);
      // The band is drawn by inverting pixels, so drawing it again at the same place removes it.
      // That has to happen before scrolling or repainting changes what lies beneath it.
      dc.DrawDragRect(&band, edge, nullptr, edge);
    }
    CRect client;
    GetClientRect(&client);
    if (p.y < client.top) SendMessage(WM_VSCROLL, SB_LINEUP);
    if (p.y >= client.bottom) SendMessage(WM_VSCROLL, SB_LINEDOWN);
    if (p.x < client.left) SendMessage(WM_HSCROLL, SB_LINELEFT);
    if (p.x >= client.right) SendMessage(WM_HSCROLL, SB_LINERIGHT);
    UpdateWindow();
    const POINT now = scroll();
    // A press at y 40 with 54 pixels scrolled gives an anchor of 94. Once 90 pixels are scrolled,
    // the band starts at 4 and still touches the same row.
    band = NormalRect(POINT{anchor.x - now.x, anchor.y - now.y}, p);
    SelectItemsInRect(band, keyFlags, &before);
    CClientDC dc(this);
    dc.DrawDragRect(&band, edge, nullptr, edge);
  };

  MSG msg;
  bool cleared = false;
  while (::GetCapture() == self) {
    if (!::GetMessage(&msg, nullptr, 0, 0)) {
      ::PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
      SelectAll(FALSE);
      cleared = true;
      break;
    }
    if (msg.message == WM_LBUTTONUP || msg.message == WM_RBUTTONUP) break;
    // No mouse moves arrive while the pointer rests outside the window, so the timer keeps the
    // scrolling and the band going.
    if (msg.message == WM_TIMER && msg.hwnd == self && msg.wParam == kBandTimer) {
      POINT p;
      ::GetCursorPos(&p);
      ::ScreenToClient(self, &p);
      CRect client;
      GetClientRect(&client);
      if (!client.PtInRect(p)) {
        track(p);
        continue;
      }
    } else if (msg.message == WM_MOUSEMOVE && msg.hwnd == self) {
      track(POINT{static_cast<SHORT>(LOWORD(msg.lParam)), static_cast<SHORT>(HIWORD(msg.lParam))});
      continue;
    }
    ::TranslateMessage(&msg);
    ::DispatchMessage(&msg);
  }
  if (!::IsWindow(self)) return;
  KillTimer(kBandTimer);
  if (::GetCapture() == self) ::ReleaseCapture();
  // Removes the last band by inverting it once more. A press that never became a band clears the
  // selection, unless Ctrl or Shift was held or Escape has done so already.
  if (started) {
    CClientDC dc(this);
    dc.DrawDragRect(&band, edge, nullptr, edge);
  } else if (!keep && !cleared) {
    SelectAll(FALSE);
  }
}

// Works out each row afresh from the band and the list of rows selected at the press. Inside the
// band, Ctrl deselects listed rows and unlisted rows become selected; outside it, rows return to
// the state in the list. That lets a band shrink again without leaving marks behind.
void CKTTreeView::SelectItemsInRect(CRect rect, UINT keyFlags, std::vector<HTREEITEM>* before) {
  CTreeCtrl& tree = GetTreeCtrl();
  const auto inList = [&](HTREEITEM i) { return before && std::find(before->begin(), before->end(), i) != before->end(); };
  for (HTREEITEM i = tree.GetRootItem(); i; i = tree.GetNextVisibleItem(i)) {
    CRect r;
    if (!tree.GetItemRect(i, &r, m_bTextOnly)) continue;
    const bool listed = inList(i);
    const bool selected = IsSelected(i);
    CRect common;
    if (::IntersectRect(&common, &r, &rect)) {
      if (selected || listed) {
        if ((keyFlags & MK_CONTROL) && listed) {
          SetItemState(i, 0, TVIS_SELECTED);
        } else if ((keyFlags & MK_SHIFT) && listed) {
          // With Shift the row leaves the list once the band has touched it, so it is deselected
          // if the band later moves off it.
          before->erase(std::find(before->begin(), before->end(), i));
        }
      } else {
        SetItemState(i, TVIS_SELECTED, TVIS_SELECTED);
      }
    } else if (selected && !listed) {
      SetItemState(i, 0, TVIS_SELECTED);
    } else if (listed && !selected) {
      SetItemState(i, TVIS_SELECTED, TVIS_SELECTED);
    }
  }
  // Repaints at once, so that the band is inverted over finished pixels.
  UpdateWindow();
}

void CKTTreeView::OnLButtonDown(UINT flags, POINT point) {
  if (!m_bMulti || OnButtonDown(TRUE, flags, point)) Default();
}

// A right click on a selected item keeps the whole selection, so that a command can apply to all
// of it. Elsewhere the selection is cleared, and an unselected item under the mouse becomes the
// selected one.
void CKTTreeView::OnRButtonDown(UINT, POINT point) {
  UINT flags = 0;
  const HTREEITEM item = GetTreeCtrl().HitTest(point, &flags);
  if (!item || !(flags & TVHT_ONITEM)) {
    SelectAll(FALSE);
  } else if (!IsSelected(item)) {
    SelectAll(FALSE);
    SetItemState(item, TVIS_SELECTED | TVIS_FOCUSED, TVIS_SELECTED | TVIS_FOCUSED);
  }
  const HWND self = m_hWnd;
  SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(point.x, point.y));
  // Handlers of the message just sent ran to the end before it returned and may have destroyed the
  // tree.
  if (!::IsWindow(self)) return;
  CWnd* target = GetOwner();
  if (!target) target = GetParent();
  NotifyParentSimple(NM_RCLICK, target ? target->m_hWnd : nullptr);
}

void CKTTreeView::InvalidateSelected() {
  CTreeCtrl& tree = GetTreeCtrl();
  for (HTREEITEM i = GetFirstSelectedItem(); i; i = GetNextSelectedItem(i)) {
    CRect r;
    if (tree.GetItemRect(i, &r, TRUE)) ::InvalidateRect(m_hWnd, &r, FALSE);
  }
}

void CKTTreeView::OnSetFocus(CWnd*) {
  if (m_bMulti) InvalidateSelected();
  Default();
}

void CKTTreeView::OnKillFocus(CWnd*) {
  Default();
  if (m_bMulti) InvalidateSelected();
}

// ---- Keys --------------------------------------------------------------------------

void CKTTreeView::OnKeyDown(UINT key, UINT, UINT) {
  if (!m_bMulti) {
    Default();
    return;
  }
  const bool ctrl = KeyHeld(VK_CONTROL);
  const bool shift = KeyHeld(VK_SHIFT);
  const bool arrow = key == VK_UP || key == VK_DOWN;
  // Read before Default, which may move the caret. The target row below is counted from this item,
  // wherever the control went.
  const HTREEITEM oldCaret = Caret();
  if (arrow) {
    if (!m_hAnchor) m_hAnchor = oldCaret;
    if (!ctrl && !shift) {
      m_hAnchor = nullptr;
      // A plain arrow ends a multiple selection. With at most one item selected, the caret item is
      // selected first, so the control moves on from a normal state.
      if (GetSelectedCount() < 2) {
        if (oldCaret) SetItemState(oldCaret, TVIS_SELECTED | TVIS_FOCUSED, TVIS_SELECTED | TVIS_FOCUSED);
      } else {
        SelectAll(FALSE);
      }
    }
  }
  Default();
  if (arrow && (ctrl || shift) && oldCaret) {
    CTreeCtrl& tree = GetTreeCtrl();
    HTREEITEM target = key == VK_UP ? tree.GetPrevVisibleItem(oldCaret) : tree.GetNextVisibleItem(oldCaret);
    // On the first or last row there is nowhere to go, so the caret stays.
    if (!target) target = oldCaret;
    if (shift) {
      // With the anchor on B, two Shift+Down presses select B to D; Shift+Up then moves the caret
      // from D to C and deselects D.
      SelectRange(m_hAnchor, target, TRUE);
      SetItemState(target, TVIS_FOCUSED, TVIS_FOCUSED);
    } else {
      SetItemState(target, TVIS_FOCUSED, TVIS_FOCUSED);
    }
  }
}

void CKTTreeView::OnItemExpanding(NMHDR* header, LRESULT* result) {
  *result = 0;
  if (!m_bMulti) return;
  const auto* nm = reinterpret_cast<NMTREEVIEW*>(header);
  // The mask keeps the two action bits, so a collapse that carries further flags such as
  // TVE_COLLAPSERESET is recognised too.
  if ((nm->action & TVE_TOGGLE) != TVE_COLLAPSE) return;
  const HTREEITEM item = nm->itemNew.hItem;
  const BOOL caretInside = SelectChildren(item, FALSE, TRUE);
  // The caret would otherwise sit in a branch that is about to be hidden. It is dropped unless the
  // collapsing item is itself selected.
  if (caretInside && !IsSelected(item)) GetTreeCtrl().Select(nullptr, TVGN_CARET);
}

BOOL CKTTreeView::OnDeleteItem(NMHDR* header, LRESULT* result) {
  const auto* nm = reinterpret_cast<NMTREEVIEW*>(header);
  m_styles.erase(nm->itemOld.hItem);
  // The handle is no longer valid, so a later Shift range must start from the caret instead.
  if (nm->itemOld.hItem == m_hAnchor) m_hAnchor = nullptr;
  *result = 0;
  return FALSE;  // the parent hears of it too
}

// ---- Painting ------------------------------------------------------------------------

void CKTTreeView::PaintStyledItem(CDC* dc, HTREEITEM item, const ItemStyle& style, CRect* highlight) {
  // Paints over the label that the control has just drawn. If the item has no rectangle, highlight
  // stays empty and OnPaint draws no focus rectangle.
  CTreeCtrl& tree = GetTreeCtrl();
  CRect r;
  if (!tree.GetItemRect(item, &r, m_bTextOnly)) return;
  // The text moves 2 pixels right and the highlight is later widened by 2 on each side, so the
  // highlight begins at the label's original left edge.
  r.OffsetRect(2, 0);
  // Wipes the control's text first, as the item's own font may cover less room.
  dc->FillSolidRect(&r, ktAfxData->m_clrWindow);
  LOGFONT lf = style.font;
  if (lf.lfFaceName[0] == '\0') {
    HFONT own = GetFont();
    if (!own) own = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    ::GetObject(own, sizeof lf, &lf);
  }
  if (ControlState(item, TVIS_BOLD) & TVIS_BOLD) lf.lfWeight = FW_BOLD;
  CFont font;
  font.CreateFontIndirect(&lf);
  CFont* oldFont = dc->SelectObject(&font);
  const CString text = tree.GetItemText(item);
  const SIZE extent = dc->GetTextExtent(text);
  const int midY = (r.top + r.bottom) / 2;
  // Shrinks the rectangle to the text, centred on the row: a row from 100 to 118 with text 13 high
  // has its middle at 109 and gives 103 to 116.
  r.right = r.left + extent.cx;
  r.top = midY - extent.cy / 2;
  r.bottom = r.top + extent.cy;
  *highlight = r;
  ::InflateRect(highlight, 2, 0);
  const bool selected = IsSelected(item) != FALSE;
  COLORREF back = ktAfxData->m_clrWindow;
  COLORREF fore = style.color == static_cast<COLORREF>(-1) ? ktAfxData->m_clrWindowText : style.color;
  // The selection colours win over the item's own colour.
  if (selected) {
    back = ktAfxData->m_clrHighlight;
    fore = ktAfxData->m_clrHighlightText;
  }
  dc->FillSolidRect(highlight, back);
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(fore);
  dc->DrawText(text, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  // The font must leave the DC before the local CFont is destroyed.
  dc->SelectObject(oldFont);
}

void CKTTreeView::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  // Declared after paint and therefore destroyed before it, while the window's DC is still open.
  CKTMemDC dc(&paint, client, ktAfxData->m_clrWindow);
  // The control draws into the DC passed in wParam, so its picture and the styled labels are built
  // up in memory.
  DefWindowProc(WM_PAINT, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
  if (m_styles.empty()) return;
  CTreeCtrl& tree = GetTreeCtrl();
  const HTREEITEM caret = Caret();
  const bool focused = ::GetFocus() == m_hWnd;
  // GetVisibleCount counts fully visible rows; one more covers a row cut off at the bottom.
  const UINT count = tree.GetVisibleCount() + 1;
  HTREEITEM item = tree.GetFirstVisibleItem();
  for (UINT n = 0; item && n < count; ++n, item = tree.GetNextVisibleItem(item)) {
    auto it = m_styles.find(item);
    if (it == m_styles.end()) continue;
    CRect highlight;
    PaintStyledItem(&dc, item, it->second, &highlight);
    // The item's own background covered the focus rectangle the control drew. Drawn again
    // only there and only while the tree has the keyboard: over a plain item it would invert
    // the control's own rectangle away, and without the focus it would show the keyboard
    // where it is not.
    if (item == caret && focused && !highlight.IsRectEmpty()) dc.DrawFocusRect(&highlight);
  }
}
