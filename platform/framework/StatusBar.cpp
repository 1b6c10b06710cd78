/*
 * Keeps a list of panes and lays them out, paints them and updates them as one row. SetIndicators
 * fills the list, and the pane setters, WM_SETTEXT and the command update pass change it
 * afterwards. Pane positions are not stored: GetItemRect works them out from the pane widths and
 * the client width on each call, and both painting and the partial repaint of SetPaneText use it,
 * so the two agree. OnPaint and DefWindowProc share DrawBar.
 */
#include "platform/framework/StatusBar.h"

#include <algorithm>

#include "platform/framework/FrameWnd.h"
#include "platform/framework/FrameworkStrings.h"
#include "platform/gdi/StylePainter.h"
#include "platform/gdi/SystemTables.h"

IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)

// ---- CStatusBar ----------------------------------------------------------------

BEGIN_MESSAGE_MAP(CStatusBar, CControlBar)
  ON_WM_PAINT()
  ON_MESSAGE(WM_SETTEXT, &CStatusBar::OnSetText)
  ON_MESSAGE(WM_SETFONT, &CStatusBar::OnSetFont)
  ON_MESSAGE(WM_GETFONT, &CStatusBar::OnGetFont)
END_MESSAGE_MAP()

BOOL CStatusBar::Create(CWnd* parent, DWORD style, UINT id) {
  // A status bar without a side sits at the bottom.
  if (!(style & CBRS_ALIGN_ANY)) style |= CBRS_ALIGN_BOTTOM;
  return CreateBar(parent, style, id);
}

BOOL CStatusBar::CreateEx(CWnd* parent, DWORD ctrlStyle, DWORD style, UINT id) {
  // The window has to exist first, since ModifyStyle changes a live window. Just the low 16 bits
  // of ctrlStyle are merged in, so it cannot disturb the general window style bits.
  if (!Create(parent, style, id)) return FALSE;
  if (ctrlStyle & 0xFFFF) ModifyStyle(0, ctrlStyle & 0xFFFF);
  return TRUE;
}

HFONT CStatusBar::Font() const {
  // The handle is borrowed: the bar never deletes it, so whoever sent WM_SETFONT must keep the
  // font alive while the bar uses it.
  return m_hFont ? m_hFont : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

LRESULT CStatusBar::OnSetFont(WPARAM wParam, LPARAM lParam) {
  // A null handle brings back the stock GUI font. The low word of lParam is the sender's redraw
  // flag.
  m_hFont = reinterpret_cast<HFONT>(wParam);
  if (LOWORD(lParam) && m_hWnd) Invalidate(TRUE);
  return 0;
}

LRESULT CStatusBar::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT && wParam) {
    // The caller supplied the DC, so there is no BeginPaint or EndPaint here.
    DrawBar(reinterpret_cast<HDC>(wParam));
    return 0;
  }
  return CControlBar::DefWindowProc(message, wParam, lParam);
}

BOOL CStatusBar::SetIndicators(const UINT* ids, int count) {
  // Replaces the whole row, so earlier texts, styles and widths are lost; a count of 0 leaves the
  // bar empty.
  m_panes.clear();
  HDC dc = CreateCompatibleDC(nullptr);
  // Widths are measured here with the font in force now. OnSetFont and SetPaneText leave them
  // alone, so set the font before the indicators.
  HGDIOBJ old = SelectObject(dc, Font());
  for (int i = 0; i < count; ++i) {
    Pane p;
    p.id = ids[i];
    if (p.id != ID_SEPARATOR) {
      p.text = AfxFrameworkString(p.id);
      SIZE size;
      GetTextExtentPoint32(dc, p.text, p.text.GetLength(), &size);
      p.width = size.cx;
    } else {
      // A separator becomes a borderless stretchy pane; its width of 1 is just the minimum
      // GetItemRect may give it.
      p.style = SBPS_NOBORDERS | SBPS_STRETCH;
      p.width = 1;
    }
    m_panes.push_back(p);
  }
  // The old object goes back before the DC is deleted, so that the font is no longer selected in
  // it.
  SelectObject(dc, old);
  DeleteDC(dc);
  if (m_hWnd) Invalidate(TRUE);
  return TRUE;
}

int CStatusBar::CommandToIndex(UINT id) const {
  // With duplicate ids the leftmost pane wins.
  for (size_t i = 0; i < m_panes.size(); ++i)
    if (m_panes[i].id == id) return static_cast<int>(i);
  return -1;
}

UINT CStatusBar::GetItemID(int index) const {
  return index >= 0 && index < GetCount() ? m_panes[static_cast<size_t>(index)].id : 0;
}

BOOL CStatusBar::SetPaneText(int index, const char* text, BOOL update) {
  if (index < 0 || index >= GetCount()) return FALSE;
  Pane& p = m_panes[static_cast<size_t>(index)];
  // Equal text returns before any repaint, so update passes that set the same text again do not
  // make the bar flicker. Null counts as empty text.
  if (p.text == (text ? text : "")) return TRUE;
  p.text = text ? text : "";
  // Repainting one pane is enough: its width does not depend on the new text, so its neighbours
  // stay where they are.
  if (update && m_hWnd) {
    RECT r;
    GetItemRect(index, &r);
    InvalidateRect(m_hWnd, &r, TRUE);
  }
  return TRUE;
}

CString CStatusBar::GetPaneText(int index) const {
  return index >= 0 && index < GetCount() ? m_panes[static_cast<size_t>(index)].text : CString();
}

void CStatusBar::SetPaneInfo(int index, UINT id, UINT style, int width) {
  if (index < 0 || index >= GetCount()) return;
  Pane& p = m_panes[static_cast<size_t>(index)];
  p.id = id;
  p.style = style;
  p.width = width;
  if (m_hWnd) Invalidate(TRUE);
}

void CStatusBar::GetPaneInfo(int index, UINT& id, UINT& style, int& width) const {
  // A bad index leaves the three outputs untouched, so the caller must check the index or set them
  // beforehand.
  if (index < 0 || index >= GetCount()) return;
  const Pane& p = m_panes[static_cast<size_t>(index)];
  id = p.id;
  style = p.style;
  width = p.width;
}

// Panes lie left to right with 2-pixel gaps and 2-pixel borders each side;
// a stretchy pane takes the room the others leave. A pane is its text's
// width and three edges wide: its sunken edge and the text's margin on each
// side (the toolkit's flat frames assume as much of the last pane).
void CStatusBar::GetItemRect(int index, RECT* rect) const {
  *rect = RECT{};
  if (index < 0 || index >= GetCount()) return;
  RECT client;
  GetClientRect(&client);
  const int border = 2, gap = 2, pad = 3 * GetSystemMetrics(SM_CXEDGE);
  int fixed = 0, stretch = -1;
  for (int i = 0; i < GetCount(); ++i) {
    const Pane& p = m_panes[static_cast<size_t>(i)];
    // Just the first stretchy pane stretches; a later one counts as fixed, with its own width and
    // padding.
    if ((p.style & SBPS_STRETCH) && stretch < 0)
      stretch = i;
    else
      fixed += p.width + pad;
  }
  // For example, with an edge of 2 (pad 6), a client width of 300 and panes of width 1 (stretchy),
  // 30 and 30: avail is 300 - 4 - 4 = 292 and fixed is 72, so the first pane gets 220. The panes
  // then span 2-222, 224-260 and 262-298.
  const int avail = std::max(0, static_cast<int>(client.right) - 2 * border - gap * (GetCount() - 1));
  int x = border;
  for (int i = 0; i < GetCount(); ++i) {
    const Pane& p = m_panes[static_cast<size_t>(i)];
    // In a bar too narrow for its fixed panes the stretchy one keeps its own width, and the panes
    // after it run past the right edge.
    int w = i == stretch ? std::max(p.width, avail - fixed) : p.width + pad;
    if (i == index) {
      *rect = RECT{x, border, x + w, client.bottom - 1};
      return;
    }
    x += w + gap;
  }
}

SIZE CStatusBar::CalcFixedLayout(BOOL, BOOL) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, Font());
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  DeleteDC(dc);
  // The height follows the font: a text height of 13 gives a bar of 21. The width is a constant
  // and does not depend on the panes.
  return SIZE{32767, tm.tmHeight + 8};
}

void CStatusBar::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(m_hWnd, &ps);
  DrawBar(dc);
  EndPaint(m_hWnd, &ps);
}

void CStatusBar::DrawBar(HDC dc) {
  RECT client;
  GetClientRect(&client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
  HGDIOBJ old = SelectObject(dc, Font());
  SetBkMode(dc, TRANSPARENT);
  for (int i = 0; i < GetCount(); ++i) {
    const Pane& p = m_panes[static_cast<size_t>(i)];
    RECT r;
    GetItemRect(i, &r);
    if (!(p.style & SBPS_NOBORDERS)) {
      RECT edge = r;
      DrawEdge(dc, &edge, BDR_SUNKENOUTER, BF_RECT);
    }
    SetTextColor(dc, GetSysColor((p.style & SBPS_DISABLED) ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
    RECT text = r;
    // With an edge of 2 this undoes the padding of GetItemRect: a text measured at 30 has a pane
    // of 36 and gets its 30 back. Longer text ends in an ellipsis.
    InflateRect(&text, -3, 0);
    DrawText(dc, p.text, p.text.GetLength(), &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  }
  SelectObject(dc, old);
  // Drawn last, so the grip lies over the last pane.
  if (GetStyle() & SBARS_SIZEGRIP) StylePainter::SizeGrip(dc, client);
}

LRESULT CStatusBar::OnSetText(WPARAM, LPARAM lParam) {
  // The window text is the first pane's (the message pane).
  int index = CommandToIndex(ID_SEPARATOR);
  // Without a separator the text goes to pane 0; with no panes at all SetPaneText turns it down.
  if (index < 0) index = 0;
  SetPaneText(index, reinterpret_cast<const char*>(lParam));
  return TRUE;
}

void CStatusBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) {
  class CPaneCmdUI : public CCmdUI {
   public:
    CStatusBar* bar = nullptr;
    void Enable(BOOL on) override {
      // Set even when the style stays the same: it records that the state was given, not that it
      // changed.
      m_bEnableChanged = TRUE;
      UINT id, style;
      int width;
      // id, style and width start unset, so this relies on m_nIndex being a valid pane, which the
      // loop below provides.
      bar->GetPaneInfo(static_cast<int>(m_nIndex), id, style, width);
      UINT next = on ? (style & ~SBPS_DISABLED) : (style | SBPS_DISABLED);
      // SetPaneInfo repaints the whole bar, so it is called just for a real change.
      if (next != style) bar->SetPaneInfo(static_cast<int>(m_nIndex), id, next, width);
    }
    void SetCheck(int check) override {
      UINT id, style;
      int width;
      bar->GetPaneInfo(static_cast<int>(m_nIndex), id, style, width);
      UINT next = check ? (style | SBPS_POPOUT) : (style & ~SBPS_POPOUT);
      if (next != style) bar->SetPaneInfo(static_cast<int>(m_nIndex), id, next, width);
    }
    void SetText(const char* text) override { bar->SetPaneText(static_cast<int>(m_nIndex), text); }
  } ui;
  ui.bar = this;
  ui.m_pOther = this;
  ui.m_nIndexMax = static_cast<UINT>(GetCount());
  for (int i = 0; i < GetCount(); ++i) {
    ui.m_nID = m_panes[static_cast<size_t>(i)].id;
    ui.m_nIndex = static_cast<UINT>(i);
    // Separator panes hold the message text and have no command to ask, so they keep their text
    // and state.
    if (ui.m_nID == ID_SEPARATOR) continue;
    // Indicator panes are disabled when nothing updates them.
    ui.DoUpdate(target, disableIfNoHandler);
  }
}
