#include "uitoolkit/controls/ColorDialog.h"

#include <cstring>

#include "platform/framework/DC.h"
#include "platform/resources/Resources.h"
#include "platform/window/Clipboard.h"
#include "uitoolkit/controls/ColorMath.h"
#include "uitoolkit/controls/ColorResources.h"
#include "uitoolkit/core/DrawRoutines.h"
#include "uitoolkit/core/GlobalData.h"

IMPLEMENT_DYNAMIC(CKTColorDialog, CPropertySheet)

BEGIN_MESSAGE_MAP(CKTColorDialog, CPropertySheet)
  ON_WM_CREATE()
  ON_WM_PAINT()
END_MESSAGE_MAP()

namespace {
constexpr int kHexFieldId = 101;
CString LoadText(UINT id, const char* fallback) {
  CString text;
  return AfxLoadString(id, text) ? text : CString(fallback);
}
}  // namespace

CKTColorDialog::CKTColorDialog(COLORREF newColor, COLORREF currentColor, DWORD flags, CWnd* parent)
    : CPropertySheet(nullptr, parent), m_dwColorFlags(flags), m_clrNew(newColor), m_clrCurrent(currentColor) {
  EnsureColorResources();
  m_strCaption = LoadText(IDS_KT_COLORS, "Colors");
  m_dwFlags = (m_dwFlags | PSH_NOAPPLYNOW) & ~PSH_HASHELP;
  m_pStandard = new CKTColorPageStandard(this);
  m_pCustom = new CKTColorPageCustom(this);
  AddPage(m_pStandard);
  AddPage(m_pCustom);
}

CKTColorDialog::~CKTColorDialog() {
  if (m_hWnd) DestroyWindow();
  delete m_pStandard;
  delete m_pCustom;
}

CString CKTColorDialog::FormatColorHex(COLORREF color) {
  return ::FormatColorHex(color);
}

int CKTColorDialog::OnCreate(LPCREATESTRUCT) {
  if (Default() == -1) return -1;
  if (m_dwColorFlags & KT_CD_HEXEDIT) {
    if (!m_hexEdit.CreateEx(WS_EX_STATICEDGE, "edit", FormatColorHex(m_clrNew), WS_CHILD | WS_VISIBLE | ES_READONLY,
                            CRect(243, 170, 317, 188), this, kHexFieldId))
      return -1;
    m_hexEdit.SetFont(ktAfxData->m_font, FALSE);
  }
  m_pStandard->m_hexCtrl.SelectColor(m_clrNew);
  return 0;
}

// The sheet's own layout in the toolkit's font: the tabs and the buttons beside them, the
// swatch and the hex field under the buttons.
BOOL CKTColorDialog::OnInitDialog() {
  CPropertySheet::OnInitDialog();
  ApplyDialogFont(this, &ktAfxData->m_font);
  SetWindowPos(nullptr, 0, 0, 329, 341, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (CWnd* tabs = GetTabControl(); tabs && tabs->m_hWnd) {
    tabs->SetWindowPos(nullptr, 0, 0, 226, 280, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    FitPagesToTabs();
  }
  if (CWnd* ok = GetDlgItem(IDOK)) ok->SetWindowPos(nullptr, 243, 29, 75, 22, SWP_NOZORDER | SWP_NOACTIVATE);
  if (CWnd* cancel = GetDlgItem(IDCANCEL))
    cancel->SetWindowPos(nullptr, 243, 58, 75, 22, SWP_NOZORDER | SWP_NOACTIVATE);
  // The hex field keeps its place beside the pages too, whatever the font scaled it to.
  if (m_hexEdit.m_hWnd) m_hexEdit.SetWindowPos(nullptr, 243, 170, 74, 18, SWP_NOZORDER | SWP_NOACTIVATE);
  SetActivePage(0);
  return TRUE;
}

CRect CKTColorDialog::SwatchRect() const {
  CRect c;
  GetClientRect(&c);
  return CRect(c.right - 77, c.bottom - 98, c.right - 9, c.bottom - 32);
}

void CKTColorDialog::FillSwatch() {
  if (!m_hWnd || !IsWindowVisible()) return;
  CClientDC dc(this);
  if (!m_rcNew.IsRectEmpty()) dc.FillSolidRect(&m_rcNew, m_clrNew);
  if (!m_rcCurrent.IsRectEmpty()) dc.FillSolidRect(&m_rcCurrent, m_clrCurrent);
}

void CKTColorDialog::SetNewColor(COLORREF color, BOOL notifyPages) {
  m_clrNew = color;
  if (m_hWnd && IsWindowVisible()) {
    FillSwatch();
    if ((m_dwColorFlags & KT_CD_HEXEDIT) && m_hexEdit.m_hWnd) m_hexEdit.SetWindowText(FormatColorHex(color));
    // The honeycomb's outline follows whether its colour is still the new one.
    if (m_pStandard->m_hexCtrl.m_hWnd) m_pStandard->m_hexCtrl.Invalidate(FALSE);
  }
  if (notifyPages && GetTabControl())
    for (int i = 0; i < GetPageCount(); ++i)
      if (CPropertyPage* page = GetPage(i); page && page->m_hWnd) page->SendMessage(WM_KTCOLOR_UPDATE, color, 0);
}

void CKTColorDialog::SetCurrentColor(COLORREF color) {
  m_clrCurrent = color;
  FillSwatch();
}

void CKTColorDialog::OnPaint() {
  CPaintDC dc(this);
  CRect r = SwatchRect();
  if (m_dwColorFlags & KT_CD_SUNKENSWATCH) {
    CRect outer = r;
    ::InflateRect(&outer, 3, 3);
    dc.Draw3dRect(&outer, ktAfxData->m_clrBtnHilite, ktAfxData->m_clr3DDkShadow);
    dc.Draw3dRect(&r, ktAfxData->m_clrBtnShadow, ktAfxData->m_clrBtnHilite);
  } else {
    dc.Draw3dRect(&r, ktAfxData->m_clrWindowFrame, ktAfxData->m_clrWindowFrame);
  }
  CFont* oldFont = dc.SelectObject(&ktAfxData->m_font);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(ktAfxData->m_clrWindowText);
  CRect above(r.left, r.top - 22, r.right, r.top);
  CRect below(r.left, r.bottom, r.right, r.bottom + 22);
  const CString newText = LoadText(IDS_KT_COLOR_NEW, "New");
  const CString currentText = LoadText(IDS_KT_COLOR_CURRENT, "Current");
  dc.DrawText(newText, &above, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  dc.DrawText(currentText, &below, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  dc.SelectObject(oldFont);
  ::InflateRect(&r, -1, -1);
  m_rcNew = CRect(r.left, r.top, r.right, r.top + r.Height() / 2);
  m_rcCurrent = CRect(r.left, m_rcNew.bottom, r.right, r.bottom);
  dc.FillSolidRect(&m_rcNew, m_clrNew);
  dc.FillSolidRect(&m_rcCurrent, m_clrCurrent);
}

BOOL CKTColorDialog::CopyTextToClipboard(const CString& text) {
  if (!OpenClipboard(m_hWnd)) return FALSE;
  EmptyClipboard();
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(text.GetLength()) + 1);
  if (!block) {
    CloseClipboard();
    return FALSE;
  }
  std::memcpy(GlobalLock(block), text.GetString(), static_cast<size_t>(text.GetLength()) + 1);
  GlobalUnlock(block);
  const bool set = SetClipboardData(CF_TEXT, block) != nullptr;
  CloseClipboard();
  return set ? TRUE : FALSE;
}
