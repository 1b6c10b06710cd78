// The toolkit status bar: panes that hold child controls, labels and icons.
//
// Declaration only: the issue that builds these fills them in.
#pragma once

#include "platform/framework/DC.h"
#include "platform/framework/StatusBar.h"

class CKTBasePane : public CWnd {
 public:
  CKTBasePane();
  ~CKTBasePane() override;
  virtual BOOL Create(CWnd* parent, UINT id);
  virtual void DrawPane(CDC* dc, const CRect& rect);
};

class CKTLabelPane : public CKTBasePane {
 public:
  void SetLabelText(LPCTSTR text);
  CString GetLabelText() const;
  void SetLabelFont(CFont* font);
  SIZE CalcTextExtent() const;
};

class CKTIconPane : public CKTBasePane {
 public:
  void SetIcon(HICON icon);
};

class CKTStatusBarPaneInfo {
 public:
  UINT m_nId = 0;
  UINT m_nStyle = 0;
  int m_cxWidth = 0;
};

class CKTStatusBarControl {
 public:
  HWND m_hWnd = nullptr;
  UINT m_nPaneId = 0;
  BOOL m_bAutoDestroy = FALSE;
};

class CKTStatusBar : public CStatusBar {
 public:
  CKTStatusBar();
  ~CKTStatusBar() override;
  BOOL AddPaneControl(CWnd* control, UINT paneId, BOOL autoDestroy);
  CKTStatusBarControl* FindPaneControl(UINT paneId);
  BOOL InsertIndicator(int index, UINT id, UINT style, int width);
  BOOL RemoveIndicator(UINT id);
  void PositionControls();
  void ResizePane(UINT id, int width);
};
