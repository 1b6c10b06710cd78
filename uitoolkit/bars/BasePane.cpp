/*
 * Creates a child window with no size and paints it through a memory DC, leaving the content to
 * DrawPane, which draws nothing here.
 */
#include "uitoolkit/bars/BasePane.h"

#include "uitoolkit/core/GlobalData.h"
#include "uitoolkit/core/MemDC.h"

IMPLEMENT_DYNCREATE(CKTBasePane, CWnd)

BEGIN_MESSAGE_MAP(CKTBasePane, CWnd)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CKTBasePane::CKTBasePane() = default;

CKTBasePane::~CKTBasePane() = default;

BOOL CKTBasePane::Create(LPCTSTR text, CWnd* parent, DWORD style, UINT id) {
  LPCSTR cls = AfxRegisterWndClass(CS_BYTEALIGNCLIENT);
  if (!CWnd::Create(cls, text, style, CRect(0, 0, 0, 0), parent, id)) return FALSE;
  // Set only once the window exists; a null text is kept as an empty string.
  m_strText = text ? text : "";
  return TRUE;
}

void CKTBasePane::DrawPane(CDC*, CRect*) {}

void CKTBasePane::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  CKTMemDC dc(&paint, client, ktAfxData->m_clrBtnFace);
  DrawPane(&dc, &client);
}
