/*
 * Lays out the bars docked on one side of a frame in rows, puts sashes between them and runs the
 * dragging of those sashes. The rows live in m_arrBars, where a null entry ends a row and the
 * first row starts at slot 1. CalcFixedLayout walks the rows, lets FitRow share out the length
 * among docking windows, places the bars and rebuilds m_arrSashes. Painting and hit testing then
 * use those sash rectangles, and m_nSash is the index of the sash under the mouse. While
 * m_bTracking is set the layout stands still, because rebuilding would destroy the sash being
 * dragged.
 */
#include "uitoolkit/bars/DockBar.h"

#include <algorithm>
#include <typeinfo>

#include "platform/base/MessageBox.h"
#include "platform/framework/FrameWnd.h"
#include "platform/window/SystemMetrics.h"
#include "uitoolkit/bars/DockWindow.h"
#include "uitoolkit/bars/ToolBar.h"
#include "uitoolkit/core/GlobalData.h"
#include "uitoolkit/core/MemDC.h"
#include "uitoolkit/menus/PopupMenu.h"

IMPLEMENT_DYNAMIC(CKTDockBar, CDockBar)

namespace {

// The border bits of a bar facing a sash go; with bit 0x80 of the dock bar's
// style only docking windows lose them, other bars keep their lines.
void ClearBorders(const CKTDockBar* dock, CControlBar* bar, DWORD bits) {
  // Bits are only taken away here; nothing in the layout gives a border back when the sash beside
  // it is gone.
  if (!bar || !(bar->GetBarStyle() & bits)) return;
  if ((dock->m_dwStyleEx & 0x80) && !DynamicDowncast<CKTDockWindow>(bar)) return;
  bar->SetBarStyle(bar->GetBarStyle() & ~bits);
}

// A plain toolkit toolbar that can show a chevron: the dock bar gives it the
// room its row has left. Toolbars derived from it (the user toolbar, with
// buttons of its own making) are left as they are.
CKTToolBar* FittingToolBar(CControlBar* bar) {
  // The exact type is compared, not the base class, because a derived toolbar must not have its
  // buttons hidden.
  if (!bar || typeid(*bar) != typeid(CKTToolBar)) return nullptr;
  auto* toolbar = static_cast<CKTToolBar*>(bar);
  return toolbar->HasExpandButton() ? toolbar : nullptr;
}

}  // namespace

CKTDockBar::CKTDockBar(BOOL floating) : CDockBar(floating) {}

CKTDockBar::~CKTDockBar() = default;

// The top is the answer when none of the other three alignment bits is set.
ktdock::Side CKTDockBar::GetSide() const {
  if (m_dwStyle & CBRS_ALIGN_BOTTOM) return ktdock::Side::Bottom;
  if (m_dwStyle & CBRS_ALIGN_LEFT) return ktdock::Side::Left;
  if (m_dwStyle & CBRS_ALIGN_RIGHT) return ktdock::Side::Right;
  return ktdock::Side::Top;
}

bool CKTDockBar::IsVisibleBar(const CControlBar* bar) { return bar && bar->m_hWnd && bar->IsVisible(); }

CKTDockWindow* CKTDockBar::VisibleDockWindow(CControlBar* bar) {
  return IsVisibleBar(bar) ? DynamicDowncast<CKTDockWindow>(bar) : nullptr;
}

// Walks back to the entry after the nearest null. With the slots null, A, B, null, C, slot 2 gives
// 1 and slot 4 gives 4; the separator in slot 3 counts with the row before it and gives 1. An
// index past the end is taken as the last slot, and the answer is at least 1 even when there are
// no bars.
int CKTDockBar::RowStartOf(int slot) const {
  slot = std::min(slot, static_cast<int>(m_arrBars.size()) - 1);
  while (slot > 0 && m_arrBars[static_cast<size_t>(slot) - 1]) --slot;
  return std::max(slot, 1);
}

// Hidden windows and other kinds of bars are skipped, so positions in the result are not slots of
// m_arrBars.
std::vector<CKTDockWindow*> CKTDockBar::RowWindows(int rowStart) const {
  std::vector<CKTDockWindow*> windows;
  for (size_t i = static_cast<size_t>(std::max(rowStart, 1)); i < m_arrBars.size() && m_arrBars[i]; ++i)
    if (CKTDockWindow* w = VisibleDockWindow(m_arrBars[i])) windows.push_back(w);
  return windows;
}

// The thickness of a row is that of its thickest visible bar, measured across the dock bar: the
// height on the top and bottom, the width on the left and right.
int CKTDockBar::RowThickness(int rowStart) const {
  int thickness = 0;
  for (size_t i = static_cast<size_t>(std::max(rowStart, 1)); i < m_arrBars.size() && m_arrBars[i]; ++i) {
    CControlBar* bar = m_arrBars[i];
    if (!IsVisibleBar(bar)) continue;
    const SIZE s = IsHorzDock() ? bar->CalcDynamicLayout(-1, LM_HORZ | LM_HORZDOCK) : bar->CalcDynamicLayout(-1, LM_VERTDOCK);
    thickness = std::max<int>(thickness, IsHorzDock() ? s.cy : s.cx);
  }
  return thickness;
}

// The limit for thinning a row. Docking windows are left out because they can be resized, while
// the other bars need what they measure; a row of docking windows alone can go down to 2.
int CKTDockBar::MinimumRowThickness(int rowStart) const {
  int thickness = 2;
  for (size_t i = static_cast<size_t>(std::max(rowStart, 1)); i < m_arrBars.size() && m_arrBars[i]; ++i) {
    CControlBar* bar = m_arrBars[i];
    if (!IsVisibleBar(bar) || DynamicDowncast<CKTDockWindow>(bar)) continue;
    const SIZE s = IsHorzDock() ? bar->CalcDynamicLayout(-1, LM_HORZ | LM_HORZDOCK) : bar->CalcDynamicLayout(-1, LM_VERTDOCK);
    thickness = std::max<int>(thickness, IsHorzDock() ? s.cy : s.cx);
  }
  return thickness;
}

// What remains of the frame's client area between the two facing dock bars, this one included.
// With a client height of 600, dock bars of 50 and 100 and a status bar of 20, the room is 430.
// The status bar counts only for the height, and a missing or hidden bar takes nothing.
int CKTDockBar::RoomOnSide() const {
  CFrameWnd* frame = GetDockingFrame();
  if (!frame || !frame->m_hWnd) return 0;
  CRect client;
  frame->GetClientRect(&client);
  auto extent = [&](UINT id, bool height) {
    CControlBar* bar = frame->GetControlBar(id);
    if (!bar || !bar->m_hWnd || !(bar->GetStyle() & WS_VISIBLE)) return LONG{0};
    CRect r;
    bar->GetWindowRect(&r);
    return height ? r.Height() : r.Width();
  };
  if (IsHorzDock())
    return std::max(0, static_cast<int>(client.Height() - extent(AFX_IDW_DOCKBAR_TOP, true) -
                                         extent(AFX_IDW_DOCKBAR_BOTTOM, true) - extent(AFX_IDW_STATUS_BAR, true)));
  return std::max(0, static_cast<int>(client.Width() - extent(AFX_IDW_DOCKBAR_LEFT, false) -
                                       extent(AFX_IDW_DOCKBAR_RIGHT, false)));
}

void CKTDockBar::DockControlBar(CControlBar* bar, const RECT* rect) {
  // The mark stays on the window until FitRow finds it in the next layout, gives the window its
  // share of the row and clears it.
  if (auto* window = DynamicDowncast<CKTDockWindow>(bar)) window->ModifyBarStyleEx(0, KTDW_NEWCOMER, FALSE);
  CDockBar::DockControlBar(bar, rect);
}

// The window grows by what its neighbours give up: a docked length of 200 and two neighbours that
// contract by 150 and 80 make 430. Without neighbours nothing moves between windows, so no layout
// is asked for.
void CKTDockBar::ExpandInRow(CKTDockWindow* window, BOOL recalc) {
  const int slot = FindBar(window);
  if (slot < 0) return;
  int length = window->Sizes().DockedLength(Place());
  bool any = false;
  for (CKTDockWindow* other : RowWindows(RowStartOf(slot))) {
    if (other == window) continue;
    length += other->Contract();
    any = true;
  }
  window->Expand(length);
  if (recalc && any)
    if (CFrameWnd* frame = GetDockingFrame()) frame->RecalcLayout(TRUE);
}

// The window given only serves to find the row; each visible docking window in it goes back to its
// docked size.
void CKTDockBar::ContractRow(CKTDockWindow* window, BOOL recalc) {
  const int slot = FindBar(window);
  if (slot < 0) return;
  for (CKTDockWindow* w : RowWindows(RowStartOf(slot))) w->RestoreDockedSize();
  if (recalc)
    if (CFrameWnd* frame = GetDockingFrame()) frame->RecalcLayout(TRUE);
}

void CKTDockBar::SetRowThickness(int rowStart, int thickness) {
  for (CKTDockWindow* w : RowWindows(rowStart)) {
    // The length along the row is kept and only the size across it changes. The bars are not moved
    // here; their places come from the next layout.
    const int length = w->Sizes().DockedLength(Place());
    const SIZE size = IsHorzDock() ? SIZE{length, thickness} : SIZE{thickness, length};
    w->SetDockedSize(size);
    w->SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

// Shares out the available length among the visible bars of a row. The vectors bars and row are
// filled side by side, so lengths[i] belongs to bars[i]; bars that are no docking windows enter
// with their measured length and are not resized.
void CKTDockBar::FitRow(int rowStart, int available) {
  std::vector<CControlBar*> bars;
  std::vector<ktdock::RowEntry> row;
  CKTDockWindow* newcomer = nullptr;
  for (size_t i = static_cast<size_t>(rowStart); i < m_arrBars.size() && m_arrBars[i]; ++i) {
    CControlBar* bar = m_arrBars[i];
    if (!IsVisibleBar(bar)) continue;
    ktdock::RowEntry e;
    if (auto* w = DynamicDowncast<CKTDockWindow>(bar)) {
      e.dockWindow = true;
      e.length = w->Sizes().CurrentLength(Place());
      e.docked = w->Sizes().DockedLength(Place());
      e.caption = w->GetCaptionSize();
      // Only the first window marked as a newcomer is treated as one; its mark is cleared below so
      // that the next layout takes it as an ordinary member of the row.
      if (!newcomer && (w->GetBarStyleEx() & KTDW_NEWCOMER)) {
        newcomer = w;
        e.newcomer = true;
      }
    } else {
      const SIZE s = IsHorzDock() ? bar->CalcDynamicLayout(-1, LM_HORZ | LM_HORZDOCK) : bar->CalcDynamicLayout(-1, LM_VERTDOCK);
      e.length = IsHorzDock() ? s.cx : s.cy;
    }
    bars.push_back(bar);
    row.push_back(e);
  }
  if (newcomer) newcomer->ModifyBarStyleEx(KTDW_NEWCOMER, 0, FALSE);
  // The row's expanded window (or its first docking window) is expanded again afterwards.
  CKTDockWindow* expanded = nullptr;
  // Looked up before the loop below, which restores the docked sizes and so ends the expansion. A
  // window alone in its row does not count, since it is expanded merely to fill the row.
  for (CControlBar* bar : bars)
    if (auto* w = DynamicDowncast<CKTDockWindow>(bar); w && w->IsExpanded() && !w->IsAloneInRow()) {
      expanded = w;
      break;
    }
  // Read before any window is resized, so that all of them get the same thickness.
  const int thickness = RowThickness(rowStart);
  const std::vector<int> lengths = ktdock::FitRow(row, available);
  const size_t windows = RowWindows(rowStart).size();
  for (size_t i = 0; i < bars.size(); ++i) {
    auto* w = DynamicDowncast<CKTDockWindow>(bars[i]);
    if (!w) continue;
    if (windows == 1) {
      // Alone, the window keeps its docked length and is expanded over the row.
      const int docked = w->Sizes().DockedLength(Place());
      w->SetDockedSize(IsHorzDock() ? SIZE{docked, thickness} : SIZE{thickness, docked});
      w->Expand(lengths[i]);
    } else {
      w->SetDockedSize(IsHorzDock() ? SIZE{lengths[i], thickness} : SIZE{thickness, lengths[i]});
      w->RestoreDockedSize();
    }
    w->SetWindowPos(nullptr, 0, 0, w->GetCurrentWidth(), w->GetCurrentHeight(),
                    SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // A newcomer takes over the expansion from the window that had it. No layout is requested,
  // because this runs inside CalcFixedLayout, which goes on to place the bars itself.
  if (expanded) ExpandInRow(newcomer ? newcomer : expanded, FALSE);
}

// For a row sash the slot is the start of the row it sizes; for a window sash it is the slot of
// the bar right after it.
void CKTDockBar::AddSash(bool rowSash, int kind, const CRect& rect, int slot) {
  if (rowSash)
    m_arrSashes.push_back(std::make_unique<CKTRowSash>(this, kind, rect, slot));
  else
    m_arrSashes.push_back(std::make_unique<CKTWindowSash>(this, kind, rect, slot));
}

// Goes through the rows with two running positions: offset across the dock bar, from row to row,
// and along within a row. The answer is the summed thickness of the rows and sashes, with 32767 as
// the length when stretched.
SIZE CKTDockBar::CalcFixedLayout(BOOL stretch, BOOL horizontal) {
  if (m_bFloating) return CDockBar::CalcFixedLayout(stretch, horizontal);
  const bool horz = IsHorzDock();
  if (m_bTracking && m_hWnd) {
    // A layout while a sash is dragged (an idle pass) leaves the dock bar as it is.
    CRect now;
    GetWindowRect(&now);
    return horz ? SIZE{stretch ? 32767 : now.Width(), now.Height()} : SIZE{now.Width(), stretch ? 32767 : now.Height()};
  }
  const ktdock::Side side = GetSide();
  // A sash belongs on the side of its row that faces the frame's client area: before the row on
  // the bottom and right, after it on the top and left.
  const bool sashBeforeRow = side == ktdock::Side::Bottom || side == ktdock::Side::Right;
  const int rowSashKind = horz ? CKTSashTracker::kMovesVertically : CKTSashTracker::kMovesHorizontally;
  const int windowSashKind = horz ? CKTSashTracker::kMovesHorizontally : CKTSashTracker::kMovesVertically;
  const int rowSashStep = horz ? ktdock::kSashSize : ktdock::kSashSize + 1;
  int length = 0;
  // The length comes from the rectangle of the layout under way, or from the frame's client area
  // when that is empty; with neither it stays 0.
  if (!m_rectLayout.IsRectEmpty()) {
    length = horz ? m_rectLayout.Width() : m_rectLayout.Height();
  } else if (CFrameWnd* frame = GetDockingFrame(); frame && frame->m_hWnd) {
    CRect client;
    frame->GetClientRect(&client);
    length = horz ? client.Width() : client.Height();
  }
  m_arrSashes.clear();
  // The index would otherwise point into the list just emptied.
  m_nSash = -1;
  const LONG overlap = 2 * GetSystemMetrics(SM_CYBORDER);

  int offset = 0;
  bool anyRow = false, prevHasWindows = false;
  int prevRowStart = 0;
  std::vector<CControlBar*> prevRow;
  size_t slot = 1;
  while (slot < m_arrBars.size()) {
    const size_t rowStart = slot;
    size_t rowEnd = slot;
    while (rowEnd < m_arrBars.size() && m_arrBars[rowEnd]) ++rowEnd;
    std::vector<CControlBar*> shown;
    for (size_t i = rowStart; i < rowEnd; ++i)
      if (IsVisibleBar(m_arrBars[i])) shown.push_back(m_arrBars[i]);
    // A row of hidden bars takes no room and gets no sash; the row before it stays the previous
    // one for the next visible row.
    if (shown.empty()) {
      slot = rowEnd + 1;
      continue;
    }
    // A menu bar keeps a row of its own: with a bar beside it, it gets one
    // and the frame lays its bars out again on its next idle pass.
    if (shown.size() > 1) {
      const auto menu = std::find_if(shown.begin(), shown.end(),
                                     [](CControlBar* bar) { return KTIsKindOfName(bar, "CKTMenuBar"); });
      if (menu != shown.end()) {
        // The separator after the menu bar goes in first, so that the index of the menu bar still
        // holds for the one before it. The slots null, A, M, B with M the menu bar become null, A,
        // null, M, null, B. The break leaves the loop over the rows, so this row and those after
        // it wait for the delayed layout.
        const auto at = static_cast<size_t>(FindBar(*menu));
        if (at + 1 < m_arrBars.size() && m_arrBars[at + 1])
          m_arrBars.insert(m_arrBars.begin() + static_cast<std::ptrdiff_t>(at) + 1, nullptr);
        if (m_arrBars[at - 1]) m_arrBars.insert(m_arrBars.begin() + static_cast<std::ptrdiff_t>(at), nullptr);
        if (CFrameWnd* frame = GetDockingFrame()) frame->DelayRecalcLayout();
        break;
      }
    }
    anyRow = true;
    int windows = 0;
    for (CControlBar* bar : shown) windows += DynamicDowncast<CKTDockWindow>(bar) ? 1 : 0;
    const bool hasWindows = windows > 0;

    // A row sash before the row: on the bottom and right dock bars it sizes
    // this row, on the top and left ones the row before.
    if ((sashBeforeRow && hasWindows) || (!sashBeforeRow && prevHasWindows)) {
      const CRect r = horz ? CRect(0, offset, length, offset + ktdock::kSashSize)
                           : CRect(offset, 0, offset + ktdock::kSashSize, length);
      AddSash(true, rowSashKind, r, sashBeforeRow ? static_cast<int>(rowStart) : prevRowStart);
      for (CControlBar* bar : prevRow) ClearBorders(this, bar, horz ? CBRS_BORDER_BOTTOM : CBRS_BORDER_RIGHT);
      for (CControlBar* bar : shown) ClearBorders(this, bar, horz ? CBRS_BORDER_TOP : CBRS_BORDER_LEFT);
      offset += rowSashStep;
    }

    // Fit the docking windows to the side.
    std::vector<ktdock::RowEntry> entries;
    bool newcomer = false;
    for (CControlBar* bar : shown) {
      ktdock::RowEntry e;
      if (auto* w = DynamicDowncast<CKTDockWindow>(bar)) {
        e.dockWindow = true;
        e.length = w->Sizes().CurrentLength(Place());
        e.newcomer = (w->GetBarStyleEx() & KTDW_NEWCOMER) != 0;
        newcomer = newcomer || e.newcomer;
      } else {
        const SIZE s = horz ? bar->CalcDynamicLayout(-1, LM_HORZ | LM_HORZDOCK) : bar->CalcDynamicLayout(-1, LM_VERTDOCK);
        e.length = horz ? s.cx : s.cy;
      }
      entries.push_back(e);
    }
    // FitRow runs only for a newcomer or a row that does not fit, so sizes set by dragging survive
    // other layouts. The entries are then read again, because the placing below works from them.
    if (hasWindows && (newcomer || !ktdock::RowFits(entries, length))) {
      FitRow(static_cast<int>(rowStart), length);
      for (size_t i = 0; i < shown.size(); ++i)
        if (auto* w = DynamicDowncast<CKTDockWindow>(shown[i])) entries[i].length = w->Sizes().CurrentLength(Place());
    }
    const int thickness = RowThickness(static_cast<int>(rowStart));

    // Place the bars along the row.
    int along = 0;
    for (size_t i = 0; i < shown.size(); ++i) {
      CControlBar* bar = shown[i];
      auto* window = DynamicDowncast<CKTDockWindow>(bar);
      // The bar before this one is used here, so the test must not hold for the first bar of a
      // row.
      if (ktdock::SashBefore(entries, i)) {
        const CRect r = horz ? CRect(along, offset, along + ktdock::kSashSize, offset + thickness)
                             : CRect(offset, along, offset + thickness, along + ktdock::kSashSize);
        AddSash(false, windowSashKind, r, FindBar(bar));
        ClearBorders(this, shown[i - 1], horz ? CBRS_BORDER_RIGHT : CBRS_BORDER_BOTTOM);
        ClearBorders(this, bar, horz ? CBRS_BORDER_LEFT : CBRS_BORDER_TOP);
        along += ktdock::kSashSize;
      }
      SIZE size{};
      if (window) {
        if (horz) ClearBorders(this, bar, CBRS_BORDER_LEFT);
        // FitRow reads this at a later layout to tell a window that merely fills its row from one
        // expanded among others.
        window->SetAloneInRow(windows == 1);
        size = SIZE{window->GetCurrentWidth(), window->GetCurrentHeight()};
        if (horz)
          size.cy = thickness;
        else
          size.cx = thickness;
      } else {
        size = horz ? bar->CalcDynamicLayout(-1, LM_HORZ | LM_HORZDOCK) : bar->CalcDynamicLayout(-1, LM_VERTDOCK);
      }
      int len = horz ? size.cx : size.cy;
      int pos = along;
      CRect now;
      bar->GetWindowRect(&now);
      ScreenToClient(&now);
      // Without docking windows a bar may keep a gap before it; a row with docking windows is
      // packed. A bar of length 200 now at 700, in a row of 800 used up to 100, would end at 900
      // and is moved back to 600.
      if (!hasWindows) pos = std::max<int>(along, horz ? now.left : now.top);
      if (pos + len > length) pos = std::max(along, length - len);
      // The first bar of a row is never sent on. It would start the next row under the same
      // conditions, and the loop would not end.
      if (i > 0 && pos >= length - overlap) {
        // No room left in this row: the bar starts the next one.
        m_arrBars.insert(m_arrBars.begin() + FindBar(bar), nullptr);
        // The row now ends at the new separator, so this same pass continues with the bar as the
        // first of the next row.
        rowEnd = static_cast<size_t>(FindBar(bar)) - 1;
        if (CFrameWnd* frame = GetDockingFrame()) frame->DelayRecalcLayout();
        break;
      }
      if (CKTToolBar* toolbar = FittingToolBar(bar)) {
        // The last toolbar of a row, on any side, gives up buttons from its
        // end to the chevron until it fits the room left, or takes them back
        // while they fit; across the top or bottom one with bars after it
        // shows all of them.
        const BOOL across = horz ? TRUE : FALSE;
        int fitted = len;
        if (i + 1 < shown.size()) {
          if (horz) fitted = toolbar->ShowHiddenButtons(len, 32767, TRUE);
        } else if (const int room = length - pos; len > room) {
          toolbar->HideOverflowButtons(len, room, across);
          // Measured again because hiding buttons changes the toolbar's length. With a room of 300
          // and 280 left after hiding, the bar is made 300 long; if no button was hidden, it keeps
          // what it measures.
          const SIZE measuredSize = toolbar->CalcDynamicLayout(-1, horz ? LM_HORZ | LM_HORZDOCK : LM_VERTDOCK);
          const int measured = horz ? measuredSize.cx : measuredSize.cy;
          // With buttons behind it, the bar reaches to the row's end, where its chevron is.
          fitted = toolbar->HasHiddenButtons() ? std::max(room, measured) : measured;
        } else {
          fitted = toolbar->ShowHiddenButtons(len, room, across);
        }
        (horz ? size.cx : size.cy) = fitted;
        // Must follow the toolbar's new length, since the next bar starts where this one ends.
        len = fitted;
      }
      const CRect want = horz ? CRect(pos, offset, pos + size.cx, offset + size.cy)
                              : CRect(offset, pos, offset + size.cx, pos + size.cy);
      // A layout query only asks for the size, so bars are not moved, shown or hidden. Otherwise
      // the bar is moved before a delayed show, so that it appears in its place and not where it
      // was.
      if (!m_bLayoutQuery) {
        if (!EqualRect(&now, &want))
          bar->SetWindowPos(nullptr, want.left, want.top, want.Width(), want.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
        if (bar->m_nStateFlags & (CControlBar::delayShow | CControlBar::delayHide)) {
          bar->ShowWindow((bar->m_nStateFlags & CControlBar::delayShow) ? SW_SHOWNA : SW_HIDE);
          bar->m_nStateFlags &= ~(CControlBar::delayShow | CControlBar::delayHide);
        }
      }
      along = pos + len;
      // A bar that is not a toolkit bar is overlapped by the next one by two border widths, so
      // that their edges do not add up to a double line.
      if (!DynamicDowncast<CKTControlBar>(bar)) along -= overlap;
    }
    prevHasWindows = hasWindows;
    prevRowStart = static_cast<int>(rowStart);
    // The next row needs these bars to clear the borders that face the sash between the two rows.
    prevRow = shown;
    offset += thickness;
    slot = rowEnd + 1;
  }
  if (!m_bLayoutQuery) {
    // Bars hidden by a delayed hide leave now.
    for (CControlBar* bar : m_arrBars)
      if (bar && bar->m_hWnd && (bar->m_nStateFlags & CControlBar::delayHide)) {
        bar->ShowWindow(SW_HIDE);
        bar->m_nStateFlags &= ~CControlBar::delayHide;
      }
  }
  // The sash after the last row has no following row to add it. offset is not advanced for it; the
  // extra thickness at the edge is what EdgeAllowance returns below.
  if (anyRow && prevHasWindows) {
    if (!sashBeforeRow) {
      // Between the last row and the frame's client area.
      const CRect r = horz ? CRect(0, offset, length, offset + ktdock::kSashSize)
                           : CRect(offset, 0, offset + ktdock::kSashSize, length);
      AddSash(true, rowSashKind, r, prevRowStart);
    }
    for (CControlBar* bar : prevRow) ClearBorders(this, bar, horz ? CBRS_BORDER_BOTTOM : CBRS_BORDER_RIGHT);
  }
  // Without a visible row the thickness is 0, and the dock bar takes no room in the frame.
  const int thickness = anyRow ? offset + ktdock::EdgeAllowance(side, prevHasWindows) : 0;
  // The sashes are no windows of their own but painted on the dock bar, so new rectangles need a
  // repaint.
  if (!m_bLayoutQuery) Invalidate(FALSE);
  const LONG along = stretch ? 32767 : length;
  return horz ? SIZE{along, thickness} : SIZE{thickness, along};
}

// ---- Painting ---------------------------------------------------------------------

void CKTDockBar::DrawSash(CDC* dc, const CKTSashTracker& sash) const {
  const CRect& r = sash.m_rect;
  dc->FillSolidRect(&r, ktAfxData->m_clrBtnFace);
  // With the flat look or style bit 0x80 the plain face colour is all a sash gets.
  if ((m_dwStyleEx & 0x80) || ktAfxData->m_bFlatLook) return;
  const COLORREF light = ktAfxData->m_clrBtnHilite, shadow = ktAfxData->m_clrBtnShadow;
  // Unless bit 0x100 is set, a frame-coloured line takes the last pixel row and the shadow moves
  // in by one: for a bottom of 16, the shadow is at 14 and the frame line at 15. Without it the
  // shadow is at 15.
  const bool outer = !(m_dwStyleEx & 0x100);
  if (sash.m_nKind == CKTSashTracker::kMovesVertically) {
    // A horizontal strip: light along its top and left end, shadow along its bottom and right end.
    dc->FillSolidRect(r.left, r.top, r.Width(), 1, light);
    dc->FillSolidRect(r.left, r.top, 1, r.Height(), light);
    dc->FillSolidRect(r.left, r.bottom - (outer ? 2 : 1), r.Width(), 1, shadow);
    dc->FillSolidRect(r.right - 1, r.top, 1, r.Height(), shadow);
    if (outer) dc->FillSolidRect(r.left, r.bottom - 1, r.Width(), 1, ktAfxData->m_clrWindowFrame);
  } else {
    dc->FillSolidRect(r.left, r.top, 1, r.Height(), light);
    dc->FillSolidRect(r.left, r.top, r.Width(), 1, light);
    dc->FillSolidRect(r.right - (outer ? 2 : 1), r.top, 1, r.Height(), shadow);
    dc->FillSolidRect(r.left, r.bottom - 1, r.Width(), 1, shadow);
    if (outer) dc->FillSolidRect(r.right - 1, r.top, 1, r.Height(), ktAfxData->m_clrWindowFrame);
  }
}

void CKTDockBar::DoPaint(HDC hdc) {
  // The base paints first, so that the sashes end up on top.
  CDockBar::DoPaint(hdc);
  CDC dc;
  dc.Attach(hdc);
  for (const auto& sash : m_arrSashes) DrawSash(&dc, *sash);
  // The DC belongs to the caller; left attached, it would be deleted along with the local object.
  dc.Detach();
}

// ---- Messages ---------------------------------------------------------------------

void CKTDockBar::SetSashCursor(POINT screenPoint) {
  ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
  // While the mouse is captured m_nSash is left alone, which keeps a drag tied to the sash it
  // began with.
  if (::GetCapture()) return;
  POINT p = screenPoint;
  ::ScreenToClient(m_hWnd, &p);
  m_nSash = -1;
  for (size_t i = 0; i < m_arrSashes.size(); ++i) {
    if (!m_arrSashes[i]->m_rect.PtInRect(p)) continue;
    m_nSash = static_cast<int>(i);
    const HCURSOR cursor = m_arrSashes[i]->m_nKind == CKTSashTracker::kMovesVertically ? ktAfxData->m_hcurSplitVert
                                                                                      : ktAfxData->m_hcurSplitHorz;
    if (cursor) ::SetCursor(cursor);
    break;
  }
}

void CKTDockBar::EndSashTracking(POINT point, bool apply) {
  if (!m_bTracking) return;
  // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED at once: with the flag still set,
  // that handler would cancel the drag being applied. It also lets a layout that follows the drag
  // take effect, since CalcFixedLayout keeps the present size while the flag is set.
  m_bTracking = FALSE;
  CKTSashTracker* sash =
      m_nSash >= 0 && m_nSash < static_cast<int>(m_arrSashes.size()) ? m_arrSashes[static_cast<size_t>(m_nSash)].get() : nullptr;
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  if (m_hwndPrevFocus && ::IsWindow(m_hwndPrevFocus)) ::SetFocus(m_hwndPrevFocus);
  m_hwndPrevFocus = nullptr;
  if (!sash) return;
  if (apply)
    sash->EndTracking(point.x, point.y);
  else
    sash->CancelTracking();
}

LRESULT CKTDockBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCHITTEST: {
      if (m_bFloating) break;
      // The casts to SHORT keep the sign of screen coordinates, which can be negative on a monitor
      // left of or above the main one: 0xFFF6 is -10, not 65526.
      SetSashCursor(POINT{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))});
      // Calling the sash a border makes a press arrive as WM_NCLBUTTONDOWN, where the drag starts.
      // During a drag the normal answer is given.
      if (m_nSash >= 0 && !m_bTracking) return HTBORDER;
      break;
    }
    case WM_SETCURSOR:
      // Stops the default handling from replacing the cursor that the hit test has just set over a
      // sash.
      if (LOWORD(lParam) != HTCLIENT) return FALSE;
      break;
    case WM_NCLBUTTONDOWN: {
      if (m_nSash < 0 || m_nSash >= static_cast<int>(m_arrSashes.size())) break;
      POINT p{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
      ::ScreenToClient(m_hWnd, &p);
      m_arrSashes[static_cast<size_t>(m_nSash)]->StartTracking(p.x, p.y);
      ::SetCapture(m_hWnd);
      // The focus moves here so that Escape reaches this window during the drag; the window that
      // had it is remembered and gets it back at the end.
      m_hwndPrevFocus = ::SetFocus(m_hWnd);
      // Set last, so that messages sent by the calls above are not yet taken as part of a drag.
      m_bTracking = TRUE;
      return 0;
    }
    case WM_MOUSEMOVE:
      if (m_bTracking && m_nSash >= 0 && m_nSash < static_cast<int>(m_arrSashes.size())) {
        m_arrSashes[static_cast<size_t>(m_nSash)]->Track(static_cast<SHORT>(LOWORD(lParam)),
                                                       static_cast<SHORT>(HIWORD(lParam)));
        return 0;
      }
      break;
    case WM_LBUTTONUP:
      if (m_bTracking) {
        EndSashTracking(POINT{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))}, true);
        return 0;
      }
      break;
    case WM_KEYDOWN:
      if (m_bTracking && wParam == VK_ESCAPE) {
        EndSashTracking(POINT{0, 0}, false);
        return 0;
      }
      break;
    case WM_CAPTURECHANGED:
      // Another window took the mouse: the drag ends where it began.
      if (m_bTracking && reinterpret_cast<HWND>(lParam) != m_hWnd) EndSashTracking(POINT{0, 0}, false);
      break;
    case WM_COMMAND:
      // Escape can also arrive as the cancel command, when dialog keyboard handling has translated
      // the key.
      if (LOWORD(wParam) == IDCANCEL && m_bTracking) {
        EndSashTracking(POINT{0, 0}, false);
        return 0;
      }
      break;
    case WM_RBUTTONDOWN: {
      // The bars menu, from the free room of the dock bar.
      if (!ktAfxData->m_bDockBarMenus) break;
      POINT p{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
      ::ClientToScreen(m_hWnd, &p);
      CFrameWnd* frame = GetParentFrame();
      // The frame is the menu's owner and so receives the chosen command. Without a menu to show,
      // the click is still used up.
      if (HMENU menu = CKTControlBar::CreateFrameBarsMenu(frame, TRUE)) {
        CKTPopupMenu popup;
        popup.Attach(menu);
        popup.TrackPopupMenu(0, p.x, p.y, frame);
      }
      return 0;
    }
    case WM_ERASEBKGND:
      // Nothing is erased here; the paint below starts from the face colour in a memory DC, which
      // avoids flicker.
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = ::BeginPaint(m_hWnd, &ps);
      CDC target;
      target.Attach(hdc);
      CRect r;
      GetClientRect(&r);
      {
        // The inner block ends the memory DC's life while the paint DC is still attached and
        // before EndPaint releases it. With no visible docked bar only the background is painted.
        CKTMemDC mem(&target, r, ktAfxData->m_clrBtnFace);
        if ((GetStyle() & WS_VISIBLE) && GetDockedVisibleCount() > 0) DoPaint(mem.GetSafeHdc());
      }
      target.Detach();
      ::EndPaint(m_hWnd, &ps);
      return 0;
    }
    case WM_DESTROY:
      // The sashes refer to this dock bar and go with its window; the base still handles the
      // message afterwards.
      m_arrSashes.clear();
      break;
    default:
      break;
  }
  return CDockBar::WindowProc(message, wParam, lParam);
}
