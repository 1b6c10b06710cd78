/*
 * Keeps a text, a font and the text's measured extent, and draws the text without leaving changes
 * in the caller's DC.
 */
#include "uitoolkit/bars/LabelPane.h"

#include <cstring>

#include "uitoolkit/core/GlobalData.h"

CKTLabelPane::CKTLabelPane() {
  LOGFONT lf{};
  // Without a usable bold font m_font stays empty, and measuring and drawing use the DC's current
  // font.
  if (ktAfxData->m_fontBold.GetSafeHandle() && ktAfxData->m_fontBold.GetLogFont(&lf)) m_font.CreateFontIndirect(&lf);
  CalcTextExtent();
}

CKTLabelPane::~CKTLabelPane() { m_font.DeleteObject(); }

void CKTLabelPane::SetLabelText(LPCTSTR text) { m_strText = text ? text : ""; }

CString CKTLabelPane::GetLabelText() { return m_strText; }

void CKTLabelPane::SetLabelFont(LOGFONT* font) {
  // The old font must go before a new one is created in the same object. A null font leaves it
  // empty.
  m_font.DeleteObject();
  if (font) m_font.CreateFontIndirect(font);
  CalcTextExtent();
}

void CKTLabelPane::SetLabelFont(LPCTSTR face, int height, int weight, BOOL italic, BOOL underline) {
  m_font.DeleteObject();
  m_font.CreateFont(height, 0, 0, 0, weight, static_cast<BYTE>(italic), static_cast<BYTE>(underline), 0, 0, 0, 0, 0, 0,
                    face);
  CalcTextExtent();
}

void CKTLabelPane::CalcTextExtent() {
  // A memory DC is enough for measuring, so no window is needed yet.
  HDC screen = CreateCompatibleDC(nullptr);
  HGDIOBJ old = m_font.GetSafeHandle() ? SelectObject(screen, m_font.GetSafeHandle()) : nullptr;
  SIZE size{0, 0};
  GetTextExtentPoint32(screen, m_strText, m_strText.GetLength(), &size);
  if (old) SelectObject(screen, old);
  DeleteDC(screen);
  m_sizeText = size;
}

void CKTLabelPane::DrawPane(CDC* dc, CRect* client) {
  const int saved = dc->SaveDC();
  dc->SetTextColor(ktAfxData->m_clrBtnShadow);
  dc->SetBkMode(TRANSPARENT);
  if (m_font.GetSafeHandle()) dc->SelectObject(&m_font);
  // A copy, so DrawText cannot change the caller's rectangle.
  CRect r = *client;
  dc->DrawText(m_strText, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
  dc->RestoreDC(saved);
}
