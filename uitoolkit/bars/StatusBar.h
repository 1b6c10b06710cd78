// The toolkit status bar: the framework's status bar with child windows kept
// inside their panes, panes inserted and removed at run time with every other
// pane kept as it was, and a flat look (one-pixel grey frames).
#pragma once

#include <vector>

#include "platform/framework/StatusBar.h"
#include "uitoolkit/bars/BasePane.h"
#include "uitoolkit/bars/IconPane.h"
#include "uitoolkit/bars/LabelPane.h"

// A child window in a pane. With auto-delete the status bar deletes the
// window object when the record goes.
struct CKTStatusBarControl {
  CWnd* m_pWnd = nullptr;
  UINT m_nPaneID = 0;
  BOOL m_bAutoDelete = FALSE;
};

// One pane as carried across a rebuild of the panes.
struct CKTStatusBarPaneInfo {
  UINT m_nID = 0;
  int m_cxText = 0;
  UINT m_nStyle = 0;
  UINT m_nFlags = 0;  // carried, never written back
  CString m_strText;
};

class CKTStatusBar : public CStatusBar {
  DECLARE_DYNAMIC(CKTStatusBar)
 public:
  CKTStatusBar();
  ~CKTStatusBar() override;

  // FALSE when no pane has the id; a second control for one id is not refused.
  BOOL AddPaneControl(CWnd* wnd, UINT id, BOOL autoDelete);
  // A new empty pane of width 0 at index (the pane count appends); FALSE for a
  // bad index or an id some pane has already.
  BOOL InsertIndicator(UINT id, int index);
  BOOL RemoveIndicator(UINT id);
  void ResizePane(int index, int width);
  BOOL ReadPaneInfo(int index, CKTStatusBarPaneInfo* info);
  BOOL WritePaneInfo(int index, CKTStatusBarPaneInfo* info);
  CKTStatusBarControl* FindPaneControl(UINT id);
  // Moves every pane control onto its pane.
  void PositionControls();
  // The pane's rectangle as the controls and the flat frames use it: the last
  // pane ends at its width (or, stretching, at the size grip or the edge).
  CRect PaneRect(int index) const;

 protected:
  int OnCreate(LPCREATESTRUCT cs);
  void OnSize(UINT type, int cx, int cy);
  void OnPaint();
  BOOL OnEraseBkgnd(HDC) { return TRUE; }
  DECLARE_MESSAGE_MAP()

 protected:
  std::vector<CKTStatusBarControl*> m_arrPaneControls;

 private:
  void RebuildPanes(const std::vector<CKTStatusBarPaneInfo>& panes);
  static void DropControl(CKTStatusBarControl* record);
};
