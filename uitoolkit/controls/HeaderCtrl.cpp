/*
 * Holds a list header's columns to the sizes it allows and shares out the width that is left. The
 * list of frozen columns steers everything: they are skipped when width is shared, get no sizing
 * cursor, and have their width changes refused in OnChildNotify. Widths are set by messages to the
 * parent list, not on the header itself. With auto fit on, a change of the header's width in
 * WindowProc starts the sharing.
 */
#include "uitoolkit/controls/HeaderCtrl.h"

#include <algorithm>

#include "platform/controls/ListView.h"
#include "platform/window/SystemMetrics.h"

IMPLEMENT_DYNAMIC(CKTHeaderCtrl, CWnd)  // the platform's header class has no run-time class

CKTHeaderCtrl::CKTHeaderCtrl() {
  HDC screen = GetDC(nullptr);
  m_bRTL = (GetTextAlign(screen) & TA_RTLREADING) != 0 ? TRUE : FALSE;
  ReleaseDC(nullptr, screen);
}

CKTHeaderCtrl::~CKTHeaderCtrl() = default;

void CKTHeaderCtrl::FreezeColumn(int column) { m_frozen.push_back(column); }

// Removes one entry only, so a column frozen twice stays frozen until it is thawed twice.
void CKTHeaderCtrl::ThawColumn(int column) {
  auto it = std::find(m_frozen.begin(), m_frozen.end(), column);
  if (it != m_frozen.end()) m_frozen.erase(it);
}

BOOL CKTHeaderCtrl::IsColumnFrozen(int column) const {
  return std::find(m_frozen.begin(), m_frozen.end(), column) != m_frozen.end() ? TRUE : FALSE;
}

BOOL CKTHeaderCtrl::IsRightToLeft() const { return m_bRTL; }

void CKTHeaderCtrl::DistributeColumnWidth(int width) {
  const int count = GetItemCount();
  int frozen = 0;
  for (int i = 0; i < count; ++i)
    if (IsColumnFrozen(i)) ++frozen;
  const int open = count - frozen;
  if (open <= 0) return;
  // The division drops the remainder: 400 pixels over 3 open columns gives 133 each and leaves 1
  // unused. A share not above the minimum changes no column at all.
  const int each = width / open;
  if (each <= m_nMinColWidth) return;
  for (int i = 0; i < count; ++i)
    if (!IsColumnFrozen(i))
      ::SendMessage(ParentList(), LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(i), MAKELPARAM(static_cast<WORD>(each), 0));
}

void CKTHeaderCtrl::FitColumnsToWidth(int width) {
  if (width == 0) {
    RECT r;
    GetWindowRect(&r);
    width = (r.right - r.left) - GetSystemMetrics(SM_CXVSCROLL) - GetFrozenColumnsWidth();
  }
  DistributeColumnWidth(width);
}

int CKTHeaderCtrl::GetFrozenColumnsWidth() const {
  int sum = 0;
  for (int column : m_frozen)
    sum += static_cast<int>(::SendMessage(ParentList(), LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0));
  return sum;
}

// Frozen columns show no sizing cursor: neither over themselves nor over the
// half of a neighbour whose edge is their divider.
BOOL CKTHeaderCtrl::OnHeaderSetCursor() {
  if (m_frozen.empty()) return FALSE;
  HDHITTESTINFO hit;
  GetCursorPos(&hit.pt);
  ::ScreenToClient(m_hWnd, &hit.pt);
  const int item = HitTest(&hit);
  if (item < 0) return FALSE;
  if (IsColumnFrozen(item)) return TRUE;
  RECT r;
  GetItemRect(item, &r);
  const int middle = (r.left + r.right) / 2;
  // The divider at an item's near edge sizes the column before it, so this half must answer for
  // that neighbour.
  const bool nearHalf = IsRightToLeft() ? hit.pt.x >= middle : hit.pt.x < middle;
  if (!nearHalf) return FALSE;
  const int count = GetItemCount();
  std::vector<int> order(static_cast<size_t>(std::max(count, 1)));
  if (!GetOrderArray(order.data(), count)) return FALSE;
  for (int pos = 0; pos < count; ++pos) {
    if (order[static_cast<size_t>(pos)] != item) continue;
    // Neighbours are found by display position, not index, because the two differ once columns are
    // reordered.
    const int neighbour = IsRightToLeft() ? pos + 1 : pos - 1;
    return neighbour >= 0 && neighbour < count && IsColumnFrozen(order[static_cast<size_t>(neighbour)]);
  }
  return FALSE;
}

LRESULT CKTHeaderCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_WINDOWPOSCHANGING:
      if (m_bAutoFit && GetItemCount() > 0) {
        auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
        RECT r;
        GetWindowRect(&r);
        // The window still has its old size here, so comparing with the proposed one skips pure
        // moves.
        if (!(pos->flags & SWP_NOSIZE) && pos->cx != r.right - r.left)
          FitColumnsToWidth(pos->cx - GetSystemMetrics(SM_CXVSCROLL) - GetFrozenColumnsWidth());
        return 0;
      }
      break;
    case WM_SETCURSOR:
      if (OnHeaderSetCursor()) return TRUE;
      break;
    default:
      break;
  }
  return CHeaderCtrl::WindowProc(message, wParam, lParam);
}

BOOL CKTHeaderCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_NOTIFY) {
    auto* nm = reinterpret_cast<NMHEADER*>(lParam);
    // TRUE as the result makes the header drop the change. Widths from DistributeColumnWidth pass,
    // being above the minimum and for open columns only.
    if (nm->hdr.code == HDN_ITEMCHANGING && nm->pitem && (nm->pitem->mask & HDI_WIDTH) &&
        (nm->pitem->cxy < m_nMinColWidth || IsColumnFrozen(nm->iItem))) {
      if (result) *result = TRUE;
      return TRUE;
    }
  }
  return CHeaderCtrl::OnChildNotify(message, wParam, lParam, result);
}
