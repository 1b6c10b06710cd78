/*
 * Makes the platform's list view paint through a memory DC, redraw whole on a scroll and colour
 * its rows itself. WindowProc takes painting, scrolling and set-up; header notifications go to the
 * behaviour base through OnNotify, and the list's own custom-draw notifications come back through
 * OnChildNotify while the default paint runs. The base holds the colours that both paths use.
 */
#include "uitoolkit/controls/ListCtrl.h"

#include "platform/controls/CustomDraw.h"
#include "platform/framework/DC.h"
#include "platform/window/SystemMetrics.h"
#include "uitoolkit/core/GlobalData.h"
#include "uitoolkit/core/MemDC.h"
#include "uitoolkit/core/ToolkitMessages.h"

IMPLEMENT_DYNAMIC(CKTListCtrl, CWnd)  // the platform's list class has no run-time class

CKTListCtrl::CKTListCtrl() : CKTListBehavior(this) {}

CKTListCtrl::~CKTListCtrl() = default;

void CKTListCtrl::PreSubclassWindow() {
  CListCtrl::PreSubclassWindow();
  // Posted, so that the font is set only after subclassing is done. A created window also gets
  // this message from WM_CREATE; m_bDeferredInit lets just the first one act.
  PostMessage(WM_KT_DEFERREDINIT);
}

void CKTListCtrl::OnListPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  CKTMemDC mem(&paint, client, m_clrBack);
  if ((GetStyle() & LVS_TYPEMASK) == LVS_REPORT) {
    HWND header = reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER));
    if (header && ::IsWindowVisible(header)) {
      RECT r;
      ::GetWindowRect(header, &r);
      ScreenToClient(&r);
      mem.ExcludeClipRect(&r);
    }
  }
  // The list fills what no row covers with its own background: make it ours.
  if (GetBkColor() != m_clrBack) SendMessage(LVM_SETBKCOLOR, 0, static_cast<LPARAM>(m_clrBack));
  // The list view draws into the DC given in wParam, here the memory one; going through
  // DefWindowProc skips this class's own WM_PAINT case.
  DefWindowProc(WM_PAINT, reinterpret_cast<WPARAM>(mem.GetSafeHdc()), 0);
}

// Scrolling repaints the whole list at once instead of the uncovered strip.
void CKTListCtrl::OnListScroll(UINT message, WPARAM wParam, LPARAM lParam) {
  // Without this the list would shift its pixels on screen before the full repaint.
  SendMessage(WM_SETREDRAW, FALSE);
  DefWindowProc(message, wParam, lParam);
  SendMessage(WM_SETREDRAW, TRUE);
  Invalidate(TRUE);
  UpdateWindow();
  SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED);
}

LRESULT CKTListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      // A DC in wParam means the caller wants the list drawn there, so no paint is begun and no
      // buffer is made.
      if (wParam) break;
      OnListPaint();
      return 0;
    case WM_ERASEBKGND:
      return TRUE;
    case WM_HSCROLL:
    case WM_VSCROLL:
      OnListScroll(message, wParam, lParam);
      return 0;
    case WM_CREATE: {
      const LRESULT r = CListCtrl::WindowProc(message, wParam, lParam);
      SendMessage(WM_KT_DEFERREDINIT);
      return r;
    }
    case WM_KT_DEFERREDINIT:
      if (m_bDeferredInit) {
        m_bDeferredInit = FALSE;
        if (m_bUseToolkitFont) SetFont(static_cast<HFONT>(ktAfxData->m_font), TRUE);
      }
      return 0;
    case WM_SETTINGCHANGE: {
      const LRESULT r = CListCtrl::WindowProc(message, wParam, lParam);
      m_nMaxColWidth = GetSystemMetrics(SM_CXFULLSCREEN);
      return r;
    }
    case WM_DESTROY:
      // Done before the base handles the message, while the columns are still there to be
      // measured.
      if (m_bSaveWidthsOnDestroy) SaveColumnWidths();
      break;
    default:
      break;
  }
  return CListCtrl::WindowProc(message, wParam, lParam);
}

BOOL CKTListCtrl::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  auto* nm = reinterpret_cast<NMHDR*>(lParam);
  if (nm && OnHeaderNotify(nm, result)) return TRUE;
  return CListCtrl::OnNotify(wParam, lParam, result);
}

// The parent hands the list its own custom-draw notifications back: rows that
// are not selected take the list's colours.
BOOL CKTListCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_NOTIFY) {
    auto* nm = reinterpret_cast<NMHDR*>(lParam);
    if (nm->code == NM_CUSTOMDRAW && nm->hwndFrom == m_hWnd) {
      auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(lParam);
      LRESULT answer = CDRF_DODEFAULT;
      if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) {
        // Without this answer to the first stage the list would send no stage for single rows, and
        // the colours below would not be set.
        answer = CDRF_NOTIFYITEMDRAW;
      } else if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
        const int row = static_cast<int>(cd->nmcd.dwItemSpec);
        if (IsWindowEnabled() && !(GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED)) {
          cd->clrText = m_clrText;
          cd->clrTextBk = m_clrBack;
        }
      }
      if (result) *result = answer;
      return TRUE;
    }
  }
  return CListCtrl::OnChildNotify(message, wParam, lParam, result);
}
