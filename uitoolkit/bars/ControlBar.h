// The base of every toolkit bar: a control bar with a second style word, its
// own borders, gripper and non-client painting, fonts derived from the
// toolkit's, a bars menu on right clicks and the messages the dock bars,
// rebar and drag tracker exchange with it.
//
// Declaration only: the bar base is built by the issue that builds it; what
// the frames, dock bars and docking windows call of it is declared here.
#pragma once

#include "platform/framework/ControlBar.h"
#include "platform/framework/DC.h"
#include "platform/framework/FrameWnd.h"
#include "uitoolkit/core/ToolkitMessages.h"
#include "uitoolkit/core/WndHook.h"

struct REBARBANDINFO;
class CKTControlBar;

// Frame ids of the dock bars, as the bars test where they are docked.
constexpr UINT AFX_IDW_DOCKBAR_TOP = 59419;
constexpr UINT AFX_IDW_DOCKBAR_LEFT = 59420;
constexpr UINT AFX_IDW_DOCKBAR_RIGHT = 59421;
constexpr UINT AFX_IDW_DOCKBAR_BOTTOM = 59422;
constexpr UINT AFX_IDW_DOCKBAR_FLOAT = 59423;

// Follows the bar's frame while the bar may be docked into other frames.
class CKTDockContextWndHook : public CKTWndHook {
 public:
  explicit CKTDockContextWndHook(CKTControlBar* bar) : m_pBar(bar) {}
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  CKTControlBar* m_pBar;
};

class CKTControlBar : public CControlBar {
 public:
  CKTControlBar();
  ~CKTControlBar() override;

  // Overrides of the control bar.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void CalcInsideRect(CRect& rect, BOOL horizontal) const override;
  void DoPaint(HDC dc) override;
  void DrawBorders(HDC dc, CRect& rect) override;
  void DrawGripper(HDC dc, const CRect& rect) override;
  BOOL SetStatusText(int hit) override;

  virtual void SetBorders(int cxLeft, int cyTop, int cxRight, int cyBottom);
  virtual void SetBorders(const CRect& borders);
  virtual CRect GetBorders() const;
  virtual DWORD GetBarStyleEx() const;
  virtual void SetBarStyleEx(DWORD style);
  virtual BOOL ModifyBarStyleEx(DWORD remove, DWORD add, BOOL redraw);
  virtual void SetMenuID(UINT menuId, int popupIndex);
  virtual UINT GetMenuID() const;
  virtual BOOL IsDockedLeft() const;
  virtual BOOL IsDockedRight() const;
  virtual BOOL IsDockedTop() const;
  virtual BOOL IsDockedBottom() const;
  virtual BOOL IsDockedHorizontal() const;
  virtual BOOL IsDockedVertical() const;
  virtual BOOL IsFloating() const;
  virtual COLORREF GetBackColor() const;
  virtual BOOL CanDockInFrame(CFrameWnd* frame) const;
  virtual BOOL GetBandInfo(REBARBANDINFO* info, BOOL horz);
  virtual void OnBandLayout(WPARAM horz, LPARAM data);
  virtual BOOL WantsFullWindowDrag();
  virtual BOOL OnStartDrag(LPARAM size);
  virtual void RehookParentFrame();
  virtual void UpdateBarFonts();
  virtual BOOL TrackBarsMenu(POINT screenPoint, CFrameWnd* frame);
  virtual void PaintNonClient();

  void EnableDocking(DWORD dockStyle);
  void EnableDocking(DWORD dockStyle, DWORD styleEx);
  void EnableDockInOtherFrames(BOOL enable);

 protected:
  SIZE m_sizeHorz{200, 100};   // docked left or right
  SIZE m_sizeVert{200, 100};   // docked top or bottom
  SIZE m_sizeFloat{200, 100};
  SIZE m_sizeCurrent{200, 100};
  BOOL m_bAloneInRow = FALSE;
  BOOL m_bExpanded = FALSE;
  DWORD m_dwStyleEx = 0x23;
  CKTDockContextWndHook* m_pParentFrameHook = nullptr;
  CKTDockContextWndHook* m_pHomeFrameHook = nullptr;
  CFrameWnd* m_pHomeFrame = nullptr;
  int m_nMenuPopup = 0;
  UINT m_nMenuId = 0;
  BYTE m_bInReBar = 0;
  BYTE m_bContextMenu = 1;
  CFont m_font;
  CFont m_fontVert;
  CFont m_fontBold;
  BYTE m_bDockInOtherFrames = 0;
};
