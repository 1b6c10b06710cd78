// CControlBar: the base of every bar a frame lays out around its view
// (status bar, toolbars, menu bar, docking windows). A bar takes a strip
// along the side its CBRS_ALIGN_ style names when the frame sends it
// WM_SIZEPARENT, sized by CalcDynamicLayout; a floating bar sizes its
// floating frame instead. Showing and hiding may wait for the next layout
// (DelayShow), so that several changes cost one layout.
#pragma once

#include "platform/base/Rect.h"
#include "platform/framework/Wnd.h"

class CFrameWnd;
class CDockBar;
class CDockContext;
class CControlBarInfo;

// Bar styles (the bar's own style word, m_dwStyle).
constexpr DWORD CBRS_FLOATING = 0x0001;
constexpr DWORD CBRS_SIZE_FIXED = 0x0002;
constexpr DWORD CBRS_SIZE_DYNAMIC = 0x0004;
constexpr DWORD CBRS_HIDE_INPLACE = 0x0008;
constexpr DWORD CBRS_TOOLTIPS = 0x0010;
constexpr DWORD CBRS_FLYBY = 0x0020;
constexpr DWORD CBRS_FLOAT_MULTI = 0x0040;
constexpr DWORD CBRS_BORDER_3D = 0x0080;
constexpr DWORD CBRS_BORDER_LEFT = 0x0100;
constexpr DWORD CBRS_BORDER_TOP = 0x0200;
constexpr DWORD CBRS_BORDER_RIGHT = 0x0400;
constexpr DWORD CBRS_BORDER_BOTTOM = 0x0800;
constexpr DWORD CBRS_BORDER_ANY = 0x0F00;
constexpr DWORD CBRS_ALIGN_LEFT = 0x1000;
constexpr DWORD CBRS_ALIGN_TOP = 0x2000;
constexpr DWORD CBRS_ALIGN_RIGHT = 0x4000;
constexpr DWORD CBRS_ALIGN_BOTTOM = 0x8000;
constexpr DWORD CBRS_ALIGN_ANY = 0xF000;
constexpr DWORD CBRS_ORIENT_HORZ = CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM;
constexpr DWORD CBRS_ORIENT_VERT = CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT;
constexpr DWORD CBRS_ORIENT_ANY = CBRS_ORIENT_HORZ | CBRS_ORIENT_VERT;
constexpr DWORD CBRS_GRIPPER = 0x00400000;
constexpr DWORD CBRS_ALL = 0x0040FFFF;
constexpr DWORD CBRS_NOALIGN = 0x00000000;
constexpr DWORD CBRS_LEFT = CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT;
constexpr DWORD CBRS_TOP = CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM;
constexpr DWORD CBRS_RIGHT = CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT;
constexpr DWORD CBRS_BOTTOM = CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP;

// Layout modes of CalcDynamicLayout.
constexpr DWORD LM_STRETCH = 0x01;   // stretch to the frame's length
constexpr DWORD LM_HORZ = 0x02;      // horizontal
constexpr DWORD LM_MRUWIDTH = 0x04;  // the most recently used floating width
constexpr DWORD LM_HORZDOCK = 0x08;  // docked at the top or bottom
constexpr DWORD LM_VERTDOCK = 0x10;  // docked at the left or right
constexpr DWORD LM_LENGTHY = 0x20;   // the length given is a height
constexpr DWORD LM_COMMIT = 0x40;    // remember the floating width

// What WM_SIZEPARENT carries: the rectangle still free, the size the bars
// took so far, and the deferred moves (null when the layout is only asked).
struct AFX_SIZEPARENTPARAMS {
  HDWP hDWP = nullptr;
  RECT rect{};
  SIZE sizeTotal{};
  BOOL bStretch = TRUE;
};

// Moves a bar (or the view) as part of a layout: deferred with the others,
// or nothing when the layout is only asked.
void AfxRepositionWindow(AFX_SIZEPARENTPARAMS* layout, HWND hwnd, const RECT* rect);

class CControlBar : public CWnd {
  DECLARE_DYNAMIC(CControlBar)
 public:
  CControlBar() = default;
  // A bar that goes before its window leaves its frame's bar list.
  ~CControlBar() override;

  // Sizes: fixed ones for bars that do not wrap, dynamic ones for bars that
  // do (the default asks the fixed size). A length of -1 asks the bar's own.
  virtual SIZE CalcFixedLayout(BOOL stretch, BOOL horizontal);
  virtual SIZE CalcDynamicLayout(int length, DWORD mode);
  virtual void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) = 0;
  // The rectangle left inside the borders (and gripper) of a bar.
  virtual void CalcInsideRect(CRect& rect, BOOL horizontal) const;
  virtual void DoPaint(HDC dc);
  virtual void DrawBorders(HDC dc, CRect& rect);
  virtual void DrawGripper(HDC dc, const CRect& rect);
  // Shows or hides the bar at the frame's next layout.
  virtual void DelayShow(BOOL show);
  // Visible now, or about to be shown by a pending DelayShow.
  virtual BOOL IsVisible() const;
  // The style the bar has for this layout (WS_VISIBLE after a pending
  // DelayShow); a layout that moves windows also carries the show or hide out.
  virtual DWORD RecalcDelayShow(AFX_SIZEPARENTPARAMS* layout);
  virtual BOOL IsDockBar() const { return FALSE; }
  virtual void OnBarStyleChange(DWORD oldStyle, DWORD newStyle);
  // The prompt of the command under the mouse (-1: the idle prompt) in the
  // frame's message pane; FALSE when there is no frame to show it.
  virtual BOOL SetStatusText(int hit);
  // The bar's place for the frame's saved state, and taking a saved place back.
  virtual void GetBarInfo(CControlBarInfo* info);
  virtual void SetBarInfo(CControlBarInfo* info, CFrameWnd* frame);

  // What the bar's children report (commands, notifications, owner drawing)
  // goes to the bar's own message map first, then to its owner.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // Tool tips (CBRS_TOOLTIPS, once EnableToolTips) and, with CBRS_FLYBY,
  // the prompt of the tool under the mouse in the frame's message pane
  // while the mouse is over the bar; the idle prompt once it leaves.
  BOOL PreTranslateMessage(MSG* msg) override;
  // A bar made by the framework (m_bAutoDelete) goes with its window.
  void PostNcDestroy() override {
    if (m_bAutoDelete) delete this;
  }

  DWORD GetBarStyle() const { return m_dwStyle; }
  void SetBarStyle(DWORD style);
  void SetBorders(int left = 0, int top = 0, int right = 0, int bottom = 0);
  // The sides (CBRS_ALIGN_ bits) the bar may dock on; a bar that may dock
  // gets a dock context, which drags it by the mouse and toggles it between
  // docked and floating.
  void EnableDocking(DWORD dockStyle);
  CFrameWnd* GetDockingFrame() const;
  BOOL IsFloating() const { return (m_dwStyle & CBRS_FLOATING) != 0; }
  BOOL IsDocked() const { return m_pDockBar != nullptr; }
  int GetCount() const { return m_nCount; }

  enum StateFlags { delayHide = 1, delayShow = 2, tempHide = 4, statusSet = 8 };

  int m_cxLeftBorder = 6;
  int m_cxRightBorder = 6;
  int m_cyTopBorder = 1;
  int m_cyBottomBorder = 1;
  int m_cxDefaultGap = 2;
  UINT m_nMRUWidth = 32767;
  int m_nCount = 0;
  UINT m_nStateFlags = 0;
  DWORD m_dwStyle = 0;
  DWORD m_dwDockStyle = 0;
  CFrameWnd* m_pDockSite = nullptr;  // the frame whose bar list holds the bar
  CDockBar* m_pDockBar = nullptr;    // the dock bar (or floating frame's dock bar) the bar sits in
  CDockContext* m_pDockContext = nullptr;  // owned; made by EnableDocking
  BOOL m_bAutoDelete = FALSE;

 protected:
  // Takes the window's style bits and the bar's own (CBRS_) bits apart and
  // joins the frame's bar list.
  BOOL CreateBar(CWnd* parent, DWORD style, UINT id);
  // The bar's face, then DoPaint while it is visible.
  void OnPaint();
  LRESULT OnSizeParent(WPARAM, LPARAM lParam);
  LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM);
  void OnDestroy();
  // A press on the bar (not on a child that takes it) starts a drag; a
  // double click switches between docked and floating.
  void OnLButtonDown(UINT flags, POINT point);
  void OnLButtonDblClk(UINT flags, POINT point);
  int m_nLastStatus = -1;  // the prompt SetStatusText showed last
  // The fly-by prompt for the point (client coordinates; the mouse is off
  // the bar when outside is set).
  void UpdateFlyBy(POINT point, bool outside);
  DECLARE_MESSAGE_MAP()
};
