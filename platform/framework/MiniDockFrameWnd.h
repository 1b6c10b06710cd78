// CMiniFrameWnd: a small frame with a tool window's caption, owned by a main
// frame. CMiniDockFrameWnd: the floating frame a bar floats in. It holds one
// floating dock bar (AFX_IDW_DOCKBAR_FLOAT) and is sized around its bars; its
// caption shows the bar's title, dragging the caption drags the bar (to dock
// it or float it elsewhere), a double click docks it again, and the close box
// hides the bar. The frame goes away when its last bar leaves.
#pragma once

#include "platform/framework/DockBar.h"
#include "platform/framework/FrameWnd.h"

class CMiniFrameWnd : public CFrameWnd {
  DECLARE_DYNCREATE(CMiniFrameWnd)
 public:
  // A popup tool window with a small caption and a close box, owned by parent.
  BOOL CreateMini(LPCSTR title, DWORD style, const RECT& rect, CWnd* parent);
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
};

class CMiniDockFrameWnd : public CMiniFrameWnd {
  DECLARE_DYNCREATE(CMiniDockFrameWnd)
 public:
  CMiniDockFrameWnd() : m_wndDockBar(TRUE) {}
  using CWnd::Create;
  // A floating frame for bars of the dock site parent; style holds the
  // alignment the bars take in it (CBRS_ALIGN_TOP or CBRS_ALIGN_LEFT) and
  // CBRS_SIZE_DYNAMIC when they size themselves.
  virtual BOOL Create(CWnd* parent, DWORD style);
  // The bar floating here (the first of the dock bar), or null.
  CControlBar* GetFloatingBar() const;
  // The caption shows the floating bar's window text.
  void UpdateTitle();

  CDockBar m_wndDockBar;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnClose();
  LRESULT OnIdleUpdateCmdUI(WPARAM, LPARAM);
  LRESULT OnDestroyIfEmpty(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()
};
