#include "mainwindow/ViewDefault.h"

#include "platform/gdi/Gdi.h"
#include "project/DeviceTypeName.h"
#include "project/document/KestruneDoc.h"

IMPLEMENT_DYNCREATE(CViewDefault, CView)

BEGIN_MESSAGE_MAP(CViewDefault, CView)
  ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

CKestruneDoc* CViewDefault::GetDocument() const { return dynamic_cast<CKestruneDoc*>(m_pDocument); }

std::vector<CString> CViewDefault::Lines() const {
  std::vector<CString> lines;
  CKestruneDoc* doc = GetDocument();
  if (!doc) return lines;
  CString selected = doc->GetSelection()->GetNameString();
  lines.push_back(selected.IsEmpty() ? CString("No item selected") : CString("Selected: ") + selected);
  for (int i = 0; i < doc->GetDeviceCount(); ++i) {
    CDeviceData* device = doc->GetDevice(i);
    int code = 0, box = 0;
    device->GetDevice(&code, &box);
    CString name = device->GetName();
    if (name.IsEmpty()) name = GetDeviceTypeNameString(code, 0, box);
    CString line;
    line.Format("%s (%d:%d)", name, code, box);
    lines.push_back(line);
  }
  return lines;
}

void CViewDefault::OnDraw(HDC dc) {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  ::FillRect(dc, &client, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  HGDIOBJ old = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
  ::SetBkMode(dc, TRANSPARENT);
  int y = 8;
  for (const CString& line : Lines()) {
    ::TextOut(dc, 8, y, line, line.GetLength());
    y += 18;
  }
  ::SelectObject(dc, old);
}

void CViewDefault::OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) {
  m_lastHint = hint;
  ++m_updates;
  // Hint 64 comes before the flag changes and 32 asks for a page, which only
  // the page editor makes: neither changes what this view shows.
  if (hint == kHintModified || hint == kHintNewPage) return;
  CView::OnUpdate(sender, hint, hintObject);
}

void CViewDefault::OnMouseMove(UINT, POINT point) {
  if (CKestruneDoc* doc = GetDocument()) doc->SetMousePosition(point.x, point.y);
}
