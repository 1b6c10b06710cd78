/*
 * Keeps the controls of property pages and sheets anchored while the window resizes, by passing
 * two messages to a layout object: WM_SIZE after the base has handled it, WM_GETMINMAXINFO in
 * place of the base. Each window starts its layout in OnInitDialog, once its controls exist, and
 * the sheet then adds its buttons, tab control and pages. The sheet also hooks the tab control so
 * that it paints through a memory DC.
 */
#include "uitoolkit/controls/ResizeSheet.h"

#include "platform/framework/DC.h"
#include "platform/framework/FrameworkIds.h"
#include "platform/resources/Resources.h"
#include "uitoolkit/core/GlobalData.h"
#include "uitoolkit/core/MemDC.h"

IMPLEMENT_DYNCREATE(CKTResizePropertyPage, CPropertyPage)
IMPLEMENT_DYNCREATE(CKTResizePropertySheet, CPropertySheet)

LRESULT CKTTabCtrlPainter::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      if (wParam) break;
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(m_hWnd, &ps);
      RECT client;
      GetClientRect(m_hWnd, &client);
      {
        // The inner block ends the memory DC before EndPaint takes back the DC it was made on.
        CKTMemDC mem(CDC::FromHandle(dc), CRect(client), ktAfxData->m_clrBtnFace);
        // With the memory DC in wParam the tab control draws into it and begins no paint of its
        // own.
        CKTWndHook::WindowProc(WM_PAINT, reinterpret_cast<WPARAM>(mem.GetSafeHdc()), 0);
      }
      EndPaint(m_hWnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      return TRUE;
    default:
      break;
  }
  return CKTWndHook::WindowProc(message, wParam, lParam);
}

// ---- Page ------------------------------------------------------------------------

CKTResizePropertyPage::CKTResizePropertyPage(UINT templateId, UINT captionId, DWORD layoutFlags)
    : CPropertyPage(templateId, captionId), m_layout(this, layoutFlags | LAYOUT_NOGRIP) {}

CKTResizePropertyPage::~CKTResizePropertyPage() = default;

BOOL CKTResizePropertyPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  m_layout.InitLayout();
  EnableToolTips(TRUE);
  return TRUE;
}

LRESULT CKTResizePropertyPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE: {
      const LRESULT r = CPropertyPage::WindowProc(message, wParam, lParam);
      m_layout.ResizeChildren();
      return r;
    }
    case WM_GETMINMAXINFO:
      m_layout.GetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam));
      return 0;
    default:
      return CPropertyPage::WindowProc(message, wParam, lParam);
  }
}

// ---- Sheet -----------------------------------------------------------------------

CKTResizePropertySheet::CKTResizePropertySheet(UINT captionId, CWnd* parent, UINT selectPage, DWORD layoutFlags)
    : CPropertySheet(captionId ? AfxLoadString(captionId).GetString() : nullptr, parent, selectPage),
      m_layout(this, layoutFlags) {}

CKTResizePropertySheet::CKTResizePropertySheet(LPCTSTR caption, CWnd* parent, UINT selectPage, DWORD layoutFlags)
    : CPropertySheet(caption, parent, selectPage), m_layout(this, layoutFlags) {}

CKTResizePropertySheet::~CKTResizePropertySheet() = default;

BOOL CKTResizePropertySheet::OnInitDialog() {
  EnableToolTips(TRUE);
  CPropertySheet::OnInitDialog();
  HWND tabs = reinterpret_cast<HWND>(SendMessage(PSM_GETTABCONTROL));
  if (tabs) m_tabPainter.HookWindow(tabs);
  if (!m_layout.HasLayoutFlag(LAYOUT_NOGRIP)) {
    // With a grip the window grows by one pixel on each side: a sheet from x 100 to 400 becomes 99
    // to 401. This comes before InitLayout, so the layout starts with the enlarged window.
    RECT r;
    GetWindowRect(&r);
    ::MoveWindow(m_hWnd, r.left - 1, r.top - 1, (r.right - r.left) + 2, (r.bottom - r.top) + 2, TRUE);
  }
  // The platform's windows have no system menu, so there are no sizing entries to add to it.
  if (!(GetStyle() & WS_THICKFRAME)) m_layout.SetLayoutFlag(LAYOUT_NOGRIP);
  m_layout.InitLayout();
  // All four proportions are 1 for these buttons, so they move with the bottom right corner and
  // keep their size. Buttons the sheet does not have are skipped.
  const UINT corner[] = {IDOK, IDCANCEL, static_cast<UINT>(IDHELP), ID_APPLY_NOW};
  for (UINT id : corner)
    if (::GetDlgItem(m_hWnd, static_cast<int>(id))) m_layout.AddControl(id, 1.0F, 1.0F, 1.0F, 1.0F);
  // Proportions 0, 0, 1, 1 hold the top left corner and let the bottom right one follow, so the
  // tab control stretches with the sheet.
  if (tabs) m_layout.AddControl(AFX_IDC_TAB_CONTROL, tabs, KTLayoutProportions{0, 0, 1, 1});
  // Pages fill the tab control's display area; those not made yet take it when they are.
  RECT display{};
  if (CPropertyPage* shown = GetActivePage(); shown && shown->m_hWnd) {
    // The active page's rectangle, in the sheet's client coordinates, is passed for each page;
    // while no active page has a window it stays all zero.
    shown->GetWindowRect(&display);
    ScreenToClient(&display);
  }
  for (int i = 0; i < GetPageCount(); ++i) m_layout.AddWindow(GetPage(i), KTLayoutProportions{0, 0, 1, 1}, display);
  return TRUE;
}

LRESULT CKTResizePropertySheet::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE: {
      const LRESULT r = CPropertySheet::WindowProc(message, wParam, lParam);
      m_layout.ResizeChildren();
      return r;
    }
    case WM_GETMINMAXINFO:
      m_layout.GetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam));
      return 0;
    default:
      return CPropertySheet::WindowProc(message, wParam, lParam);
  }
}
