// CMiniFrameWnd: a small frame with a tool window's caption, owned by a main
// frame. CMiniDockFrameWnd: the floating frame a bar floats in. It holds one
// floating dock bar (AFX_IDW_DOCKBAR_FLOAT) and is sized around its bars; its
// caption shows the bar's title, dragging the caption drags the bar (to dock
// it or float it elsewhere), a double click docks it again, and the close box
// hides the bar. The frame goes away when its last bar leaves.
#pragma once

#include "platform/framework/DockBar.h"
#include "platform/framework/FrameWnd.h"

// Miniframe styles (the frame's own style bits).
constexpr DWORD MFS_SYNCACTIVE = 0x0100;    // the caption looks active with its owner
constexpr DWORD MFS_4THICKFRAME = 0x0200;   // sized at the edges only, not at the corners
constexpr DWORD MFS_THICKFRAME = 0x0400;    // sizable
constexpr DWORD MFS_MOVEFRAME = 0x0800;     // moved by its edges too
constexpr DWORD MFS_BLOCKSYSMENU = 0x8000;  // no system menu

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
  // The caption looks active while the frame or the frame it belongs to is active.
  bool CaptionActive() const;
  void PaintCaption();

  CDockBar m_wndDockBar;
  // Where Create puts the window (screen): made where it will show, the
  // frame never lies anywhere else for the window manager to see.
  POINT m_ptInitial{0, 0};

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // The frame that owns this floating frame, when it is one of ours.
  CWnd* OwnerFrame() const;
  // Keeps the owner frame looking active (WF_STAYACTIVE) while this frame is
  // active, and lets it go when the activation leaves the frame's windows.
  void SyncOwnerActivation(bool active, HWND other);
  void OnClose();
  LRESULT OnIdleUpdateCmdUI(WPARAM, LPARAM);
  LRESULT OnDestroyIfEmpty(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()
};
