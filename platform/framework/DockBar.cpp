/*
 * Keeps docked control bars in rows along one side of a frame or inside a floating frame, and
 * computes where each one lies. Docking and removing edit one array in which nulls separate the
 * rows, and Compact restores its shape after each edit. A layout turns the visible bars into plain
 * items, has PlaceRows compute their places, and then moves the windows. OnSizeParent stores the
 * available rectangle and whether the layout is only a query; CalcFixedLayout reads both. The
 * windows' own positions carry a bar's place from one layout to the next.
 */
#include "platform/framework/DockBar.h"

#include <algorithm>

#include "platform/framework/FrameWnd.h"

IMPLEMENT_DYNAMIC(CDockBar, CControlBar)

const DockBarSide kDockBarSides[4] = {
    {AFX_IDW_DOCKBAR_TOP, CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM},
    {AFX_IDW_DOCKBAR_BOTTOM, CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP},
    {AFX_IDW_DOCKBAR_LEFT, CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT},
    {AFX_IDW_DOCKBAR_RIGHT, CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT},
};

namespace docklayout {

// With length 100 and one row of items at 0, 30 and 90 that are 40, 40 and 30 long, the places are
// 0, 40 and 80: the second is pushed past the first, the third is pulled back from 90 but not over
// its neighbour. It then ends at 110, so an overfull row runs past the length.
int PlaceRows(const std::vector<Item>& items, int length, bool horizontal, std::vector<Placed>* placed) {
  placed->assign(items.size(), Placed{});
  int across = 0, rowThickness = 0, offset = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    const Item& item = items[i];
    const int len = horizontal ? item.size.cx : item.size.cy;
    const int thick = horizontal ? item.size.cy : item.size.cx;
    int at = std::max(item.along, offset);
    if (at + len > length) at = std::max(offset, length - len);
    (*placed)[i] = Placed{at, across};
    offset = at + len;
    rowThickness = std::max(rowThickness, thick);
    // The last item closes its row even without rowEnd; otherwise that row's thickness would be
    // missing from the total.
    if (item.rowEnd || i + 1 == items.size()) {
      across += rowThickness;
      rowThickness = 0;
      offset = 0;
    }
  }
  return across;
}

}  // namespace docklayout

BEGIN_MESSAGE_MAP(CDockBar, CControlBar)
  ON_MESSAGE(WM_SIZEPARENT, &CDockBar::OnSizeParent)
END_MESSAGE_MAP()

CDockBar::CDockBar(BOOL floating) : m_bFloating(floating) { SetBorders(0, 0, 0, 0); }

BOOL CDockBar::Create(CWnd* parent, DWORD style, UINT id, CFrameWnd* dockSite) {
  if (!CreateBar(parent, style | WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, id)) return FALSE;
  // A site set earlier is left first, so the bar does not stay in the old frame's list; the same
  // site is not joined twice.
  if (dockSite && dockSite != m_pDockSite) {
    if (m_pDockSite) m_pDockSite->RemoveControlBar(this);
    m_pDockSite = dockSite;
    dockSite->AddControlBar(this);
  }
  return TRUE;
}

void CDockBar::OnUpdateCmdUI(CFrameWnd*, BOOL) {}

// Slot 0 is the leading null, so a docked bar is found at 1 or higher.
int CDockBar::FindBar(const CControlBar* bar) const {
  for (size_t i = 0; i < m_arrBars.size(); ++i)
    if (m_arrBars[i] == bar) return static_cast<int>(i);
  return -1;
}

int CDockBar::GetDockedCount() const {
  return static_cast<int>(std::count_if(m_arrBars.begin(), m_arrBars.end(), [](CControlBar* b) { return b; }));
}

int CDockBar::GetDockedVisibleCount() const {
  return static_cast<int>(std::count_if(m_arrBars.begin(), m_arrBars.end(),
                                        [](CControlBar* b) { return b && b->m_hWnd && b->IsVisible(); }));
}

// Keeps the array's shape: a null first, one null between rows, a null last.
void CDockBar::Compact() {
  // The leading null is put in first and swallows those at the front of the old array: {null, A,
  // null, null, B} becomes {null, A, null, B, null}.
  std::vector<CControlBar*> out{nullptr};
  for (CControlBar* b : m_arrBars)
    if (b || out.back()) out.push_back(b);
  if (out.size() > 1 && out.back()) out.push_back(nullptr);
  m_arrBars = std::move(out);
}

// The row is chosen by the rectangle's centre across the bar, the slot by its start along the row.
// With rows at 0 to 26 and 26 to 52, a rectangle from 30 to 56 has its centre at 43 and falls in
// the second row. A centre before a row opens a new one there, and one past the last row opens a
// new one at the end.
CDockBar::InsertPlace CDockBar::FindInsertPlace(const RECT& rect) const {
  const bool horizontal = (m_dwStyle & CBRS_ORIENT_HORZ) != 0;
  const LONG centre = horizontal ? (rect.top + rect.bottom) / 2 : (rect.left + rect.right) / 2;
  const LONG start = horizontal ? rect.left : rect.top;
  size_t rowStart = 1;
  while (rowStart < m_arrBars.size()) {
    size_t rowEnd = rowStart;
    while (rowEnd < m_arrBars.size() && m_arrBars[rowEnd]) ++rowEnd;
    // The row's extent across, from the bars showing in it.
    LONG lo = 0, hi = 0;
    bool any = false;
    for (size_t i = rowStart; i < rowEnd; ++i) {
      CControlBar* b = m_arrBars[i];
      // Hidden bars give no extent, so a row with none showing cannot be hit.
      if (!b->m_hWnd || !b->IsVisible()) continue;
      CRect r;
      b->GetWindowRect(&r);
      ScreenToClient(&r);
      const LONG a = horizontal ? r.top : r.left, z = horizontal ? r.bottom : r.right;
      lo = any ? std::min(lo, a) : a;
      hi = any ? std::max(hi, z) : z;
      any = true;
    }
    if (any) {
      if (centre < lo) return {rowStart, true};
      if (centre < hi) {
        for (size_t i = rowStart; i < rowEnd; ++i) {
          CRect r;
          m_arrBars[i]->GetWindowRect(&r);
          ScreenToClient(&r);
          // A bar with the same start stays ahead of the new one.
          if ((horizontal ? r.left : r.top) > start) return {i, false};
        }
        // This is the slot of the null that ends the row, so inserting there appends to the row.
        return {rowEnd, false};
      }
    }
    rowStart = rowEnd + 1;
  }
  return {m_arrBars.size(), true};
}

void CDockBar::DockControlBar(CControlBar* bar, const RECT* rect) {
  CRect place{0, 0, 0, 0};
  if (rect) {
    place = *rect;
    ScreenToClient(&place);
  }
  // The bar leaves its old place before the slot is looked up: if it was docked here, its removal
  // shifts the slots and may close its row.
  if (bar->m_pDockBar) bar->m_pDockBar->RemoveControlBar(bar);
  // The bar takes this side's alignment, and floats when this dock bar does.
  DWORD style = (bar->GetBarStyle() & ~(CBRS_ALIGN_ANY | CBRS_FLOATING)) | (m_dwStyle & CBRS_ALIGN_ANY);
  if (m_bFloating) style |= CBRS_FLOATING;
  bar->SetBarStyle(style);
  const InsertPlace at = rect ? FindInsertPlace(place) : InsertPlace{m_arrBars.size(), true};
  const auto pos = m_arrBars.begin() + static_cast<std::ptrdiff_t>(std::min(at.slot, m_arrBars.size()));
  // A new row brings its own ending null: B put at slot 1 of {null, A, null} gives {null, B, null,
  // A, null}. Without it B would join A's row.
  if (at.newRow)
    m_arrBars.insert(pos, {bar, nullptr});
  else
    m_arrBars.insert(pos, bar);
  Compact();
  if (::GetParent(bar->m_hWnd) != m_hWnd) {
    // Commands and notifications keep going where they went (the frame).
    bar->SetOwner(bar->GetOwner());
    ::SetParent(bar->m_hWnd, m_hWnd);
  }
  bar->m_pDockBar = this;
  // Only the position is set. The next layout reads it back as the bar's place along the row and
  // gives the bar its size.
  if (rect)
    bar->SetWindowPos(nullptr, place.left, place.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  else
    // A bar docked without a place starts its row at the beginning.
    bar->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CDockBar::RemoveControlBar(CControlBar* bar) {
  const int at = FindBar(bar);
  if (at < 0) return FALSE;
  m_arrBars.erase(m_arrBars.begin() + at);
  Compact();
  // The link is cleared only while it still points here.
  if (bar->m_pDockBar == this) bar->m_pDockBar = nullptr;
  if (m_bFloating && GetDockedCount() == 0 && m_hWnd) {
    // The floating frame goes once the current message is done: the drag
    // that emptied it may still be running in its handler.
    HWND frame = ::GetParent(m_hWnd);
    ::ShowWindow(frame, SW_HIDE);
    ::PostMessage(frame, WM_DESTROYIFEMPTY, 0, 0);
  }
  return TRUE;
}

SIZE CDockBar::CalcDynamicLayout(int, DWORD mode) {
  // The length is not used; only the stretch and orientation flags count.
  return CalcFixedLayout((mode & LM_STRETCH) != 0, (mode & LM_HORZ) != 0);
}

// Measures the visible bars, places them in rows and, unless this is a query, moves them; returns
// the size the dock bar needs.
SIZE CDockBar::CalcFixedLayout(BOOL stretch, BOOL horizontal) {
  CRect inside{0, 0, 0, 0};
  CalcInsideRect(inside, horizontal);
  // What the borders take across the bar and along it.
  const LONG acrossBorders = horizontal ? inside.top - inside.bottom : inside.left - inside.right;
  const LONG alongBorders = horizontal ? inside.left - inside.right : inside.top - inside.bottom;
  const LONG alongStart = horizontal ? inside.left : inside.top;
  const LONG acrossStart = horizontal ? inside.top : inside.left;
  // A floating dock bar has no side to fit into, so its rows get a length that is practically
  // unlimited.
  LONG length = 32767;
  if (!m_bFloating) length = (horizontal ? m_rectLayout.Width() : m_rectLayout.Height()) - alongBorders;

  std::vector<docklayout::Item> items;
  std::vector<CControlBar*> shown;
  for (CControlBar* bar : m_arrBars) {
    if (!bar) {
      // A row whose bars are all hidden adds no item, so its null only marks the previous item
      // again and no empty row appears.
      if (!items.empty()) items.back().rowEnd = true;
      continue;
    }
    if (!bar->m_hWnd || !bar->IsVisible()) continue;
    DWORD mode = 0;
    if (m_bFloating && (bar->GetBarStyle() & CBRS_SIZE_DYNAMIC))
      mode = LM_HORZ | LM_MRUWIDTH;
    else
      mode = horizontal ? (LM_HORZ | LM_HORZDOCK) : LM_VERTDOCK;
    docklayout::Item item;
    item.size = bar->CalcDynamicLayout(-1, mode);
    CRect r;
    bar->GetWindowRect(&r);
    ScreenToClient(&r);
    // The present position, less the border, is what lets a bar keep its gap.
    item.along = (horizontal ? r.left : r.top) - alongStart;
    items.push_back(item);
    shown.push_back(bar);
  }
  std::vector<docklayout::Placed> placed;
  const int thickness = docklayout::PlaceRows(items, length, horizontal, &placed);
  LONG longest = 0;
  for (size_t i = 0; i < shown.size(); ++i) {
    CControlBar* bar = shown[i];
    const SIZE size = items[i].size;
    const LONG x = horizontal ? alongStart + placed[i].along : acrossStart + placed[i].across;
    const LONG y = horizontal ? acrossStart + placed[i].across : alongStart + placed[i].along;
    longest = std::max<LONG>(longest, placed[i].along + (horizontal ? size.cx : size.cy));
    // A query still needs the longest row, so it leaves the loop body only after that is updated.
    if (m_bLayoutQuery) continue;
    CRect now;
    bar->GetWindowRect(&now);
    ScreenToClient(&now);
    const RECT want{x, y, x + size.cx, y + size.cy};
    // A bar already in place is not moved or sized again.
    if (!EqualRect(&now, &want))
      bar->SetWindowPos(nullptr, x, y, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    // A show or hide that waited for this layout is carried out now.
    if (bar->m_nStateFlags & (CControlBar::delayShow | CControlBar::delayHide)) {
      bar->ShowWindow((bar->m_nStateFlags & CControlBar::delayShow) ? SW_SHOWNA : SW_HIDE);
      bar->m_nStateFlags &= ~(CControlBar::delayShow | CControlBar::delayHide);
    }
  }
  if (!m_bLayoutQuery) {
    // Bars hidden by a delayed hide leave now as well.
    for (CControlBar* bar : m_arrBars)
      if (bar && bar->m_hWnd && (bar->m_nStateFlags & CControlBar::delayHide)) {
        bar->ShowWindow(SW_HIDE);
        bar->m_nStateFlags &= ~CControlBar::delayHide;
      }
  }
  // An empty dock bar takes no room, not even its border.
  const LONG across = shown.empty() ? 0 : thickness + acrossBorders;
  // Stretched, the length is 32767 even with no bars showing; only the thickness drops to 0.
  const LONG along = stretch ? 32767 : (shown.empty() ? 0 : longest + alongBorders);
  return horizontal ? SIZE{along, across} : SIZE{across, along};
}

LRESULT CDockBar::OnSizeParent(WPARAM wParam, LPARAM lParam) {
  auto* layout = reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam);
  // Without a deferred-positioning handle the parent is only asking for the size. The flag and
  // rectangle must be set before the base handler, since a layout calculated inside it reads them.
  m_bLayoutQuery = layout->hDWP == nullptr;
  m_rectLayout = layout->rect;
  const LRESULT result = CControlBar::OnSizeParent(wParam, lParam);
  // Cleared again so that a later direct call of CalcFixedLayout does move the bars; the rectangle
  // stays as last given.
  m_bLayoutQuery = FALSE;
  return result;
}
