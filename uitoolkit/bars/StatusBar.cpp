/*
 * Keeps child windows sitting on status bar panes and adds flat frames to the standard drawing.
 * Control records name their pane by id, not index, so they still find it after panes shift.
 * Inserting or removing a pane takes a snapshot of the panes, sets the new list of ids and writes
 * the snapshot back. Adding a control, resizing the bar or a pane, and rebuilding end in
 * PositionControls, which takes its rectangles from PaneRect, as the flat frames do.
 */
#include "uitoolkit/bars/StatusBar.h"

#include "uitoolkit/core/GlobalData.h"
#include "uitoolkit/core/MemDC.h"

IMPLEMENT_DYNAMIC(CKTStatusBar, CStatusBar)

BEGIN_MESSAGE_MAP(CKTStatusBar, CStatusBar)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CKTStatusBar::CKTStatusBar() = default;

CKTStatusBar::~CKTStatusBar() {
  for (CKTStatusBarControl* record : m_arrPaneControls) {
    if (record->m_bAutoDelete) delete record->m_pWnd;
    delete record;
  }
  m_arrPaneControls.clear();
}

// Destroys the window even without auto-delete; the flag decides only whether the window object is
// deleted too. The record is freed here, so the caller must take it out of m_arrPaneControls
// first.
void CKTStatusBar::DropControl(CKTStatusBarControl* record) {
  if (record->m_pWnd && ::IsWindow(record->m_pWnd->m_hWnd)) record->m_pWnd->DestroyWindow();
  if (record->m_bAutoDelete) delete record->m_pWnd;
  delete record;
}

int CKTStatusBar::OnCreate(LPCREATESTRUCT cs) {
  if (CStatusBar::OnCreate(cs) == -1) return -1;
  SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(ktAfxData->m_fontHorz.GetSafeHandle()), TRUE);
  return 0;
}

void CKTStatusBar::OnSize(UINT, int, int) {
  // The control handles the new size first, so the pane rectangles read by PositionControls are
  // the new ones.
  Default();
  PositionControls();
}

BOOL CKTStatusBar::AddPaneControl(CWnd* wnd, UINT id, BOOL autoDelete) {
  // On this refusal nothing is recorded, so the window stays with the caller even when autoDelete
  // is set.
  if (CommandToIndex(id) < 0) return FALSE;
  m_arrPaneControls.push_back(new CKTStatusBarControl{wnd, id, autoDelete});
  PositionControls();
  return TRUE;
}

CKTStatusBarControl* CKTStatusBar::FindPaneControl(UINT id) {
  for (CKTStatusBarControl* record : m_arrPaneControls)
    if (record->m_nPaneID == id) return record;
  return nullptr;
}

BOOL CKTStatusBar::ReadPaneInfo(int index, CKTStatusBarPaneInfo* info) {
  if (!info || index < 0 || index >= GetCount()) return FALSE;
  GetPaneInfo(index, info->m_nID, info->m_nStyle, info->m_cxText);
  info->m_nFlags = 0;
  info->m_strText = GetPaneText(index);
  return TRUE;
}

BOOL CKTStatusBar::WritePaneInfo(int index, CKTStatusBarPaneInfo* info) {
  if (!info || index < 0 || index >= GetCount()) return FALSE;
  SetPaneInfo(index, info->m_nID, info->m_nStyle, info->m_cxText);
  SetPaneText(index, info->m_strText, TRUE);
  return TRUE;
}

void CKTStatusBar::RebuildPanes(const std::vector<CKTStatusBarPaneInfo>& panes) {
  std::vector<UINT> ids;
  ids.reserve(panes.size());
  for (const CKTStatusBarPaneInfo& p : panes) ids.push_back(p.m_nID);
  // Setting the indicators resets the panes, so the loop below has to restore style, width and
  // text from the snapshot.
  SetIndicators(ids.data(), static_cast<int>(ids.size()));
  for (size_t i = 0; i < panes.size(); ++i) {
    CKTStatusBarPaneInfo p = panes[i];
    WritePaneInfo(static_cast<int>(i), &p);
  }
  PositionControls();
}

BOOL CKTStatusBar::InsertIndicator(UINT id, int index) {
  const int count = GetCount();
  // Ids must stay unique because CommandToIndex is how a control finds its pane.
  if (index < 0 || index > count || CommandToIndex(id) >= 0) return FALSE;
  std::vector<CKTStatusBarPaneInfo> panes;
  for (int i = 0; i < count; ++i) {
    if (i == index) panes.push_back(CKTStatusBarPaneInfo{id, 0, 0, 0, CString()});
    CKTStatusBarPaneInfo p;
    ReadPaneInfo(i, &p);
    panes.push_back(p);
  }
  // The loop stops before i reaches count, so appending needs its own step: with two panes, index
  // 2 lands here.
  if (index == count) panes.push_back(CKTStatusBarPaneInfo{id, 0, 0, 0, CString()});
  RebuildPanes(panes);
  return TRUE;
}

BOOL CKTStatusBar::RemoveIndicator(UINT id) {
  const int removed = CommandToIndex(id);
  if (removed < 0) return FALSE;
  std::vector<CKTStatusBarPaneInfo> panes;
  for (int i = 0; i < GetCount(); ++i) {
    if (i == removed) continue;
    CKTStatusBarPaneInfo p;
    ReadPaneInfo(i, &p);
    panes.push_back(p);
  }
  for (auto it = m_arrPaneControls.begin(); it != m_arrPaneControls.end(); ++it) {
    if ((*it)->m_nPaneID != id) continue;
    CKTStatusBarControl* record = *it;
    // The record leaves the list before its window is destroyed, so no message sent meanwhile can
    // meet a freed record through the list. The erase also invalidates the iterator, hence the
    // break.
    m_arrPaneControls.erase(it);
    DropControl(record);
    break;
  }
  RebuildPanes(panes);
  return TRUE;
}

void CKTStatusBar::ResizePane(int index, int width) {
  if (index < 0 || index >= GetCount()) return;
  UINT id = 0, style = 0;
  int old = 0;
  GetPaneInfo(index, id, style, old);
  SetPaneInfo(index, id, style, width);
  PositionControls();
}

CRect CKTStatusBar::PaneRect(int index) const {
  CRect r;
  GetItemRect(index, &r);
  // Only the last pane is corrected. With an edge of 2, a fixed pane of width 50 ends 56 pixels
  // right of its left side. A stretching one ends at the client edge, less the edge and m_cxSmIcon
  // when there is a size grip: 400 - (2 + 16) = 382.
  if (index >= 0 && index == GetCount() - 1) {
    UINT id = 0, style = 0;
    int width = 0;
    GetPaneInfo(index, id, style, width);
    const int e = GetSystemMetrics(SM_CXEDGE);
    if (style & SBPS_STRETCH) {
      CRect client;
      GetClientRect(&client);
      r.right = client.right;
      if (GetStyle() & SBARS_SIZEGRIP) r.right -= e + ktAfxData->m_cxSmIcon;
    } else {
      r.right = r.left + width + 3 * e;
    }
  }
  return r;
}

void CKTStatusBar::PositionControls() {
  if (!m_hWnd) return;
  const int e = GetSystemMetrics(SM_CXEDGE);
  for (CKTStatusBarControl* record : m_arrPaneControls) {
    const int index = CommandToIndex(record->m_nPaneID);
    // A second control of a removed pane has nowhere to go.
    if (index < 0) continue;
    CRect r = PaneRect(index);
    UINT id = 0, style = 0;
    int width = 0;
    GetPaneInfo(index, id, style, width);
    // The inset keeps the control off the pane's border; a borderless pane is filled completely.
    if (!(style & SBPS_NOBORDERS)) ::InflateRect(&r, -e, -e);
    if (record->m_pWnd && ::IsWindow(record->m_pWnd->m_hWnd)) record->m_pWnd->MoveWindow(r, TRUE);
  }
}

void CKTStatusBar::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  CKTMemDC dc(&paint, client, ktAfxData->m_clrBtnFace);
  // Passing a device context in WPARAM makes the control draw itself into dc, so the flat frames
  // below go on top of the standard picture.
  DefWindowProc(WM_PAINT, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
  if (!ktAfxData->m_bFlatLook) return;
  for (int i = 0; i < GetCount(); ++i) {
    UINT id = 0, style = 0;
    int width = 0;
    GetPaneInfo(i, id, style, width);
    if (style & SBPS_NOBORDERS) continue;
    const CRect r = PaneRect(i);
    dc.Draw3dRect(&r, ktAfxData->m_clrBtnShadow, ktAfxData->m_clrBtnShadow);
  }
}
