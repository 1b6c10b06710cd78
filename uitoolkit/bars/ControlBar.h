// The base of every toolkit bar: a control bar with a second style word, its
// own borders, gripper and non-client painting, fonts derived from the
// toolkit's, a bars menu on right clicks and the messages the dock bars,
// rebar and drag tracker exchange with it.
#pragma once

#include "platform/framework/ControlBar.h"
#include "platform/framework/DC.h"
#include "platform/framework/DockBar.h"  // the dock bars' ids, by which a bar tells where it is docked
#include "platform/framework/FrameWnd.h"
#include "uitoolkit/core/ToolkitMessages.h"
#include "uitoolkit/core/WndHook.h"

struct REBARBANDINFO;
class CKTControlBar;

// The toolkit bar style bit that asks for a gripper of two ridges.
constexpr DWORD KTCBRS_DOUBLEGRIPPER = 0x0004;

// True when the object's class, or one of its bases, has the run-time class
// name given. The bars menu sorts bars of classes it does not link against
// (docking windows, menu bar, rebars) by their names.
bool KTIsKindOfName(const CObject* object, const char* className);

// Follows the bar's frame while the bar may be docked into other frames:
// when a frame the bar was dropped into goes, the bar goes home.
class CKTDockContextWndHook : public CKTWndHook {
  DECLARE_DYNAMIC(CKTDockContextWndHook)
 public:
  explicit CKTDockContextWndHook(CKTControlBar* bar) : m_pBar(bar) {}
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  CKTControlBar* m_pBar;
};

class CKTControlBar : public CControlBar {
  DECLARE_DYNAMIC(CKTControlBar)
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

  // The bars menu of the frame as TrackBarsMenu shows it: the frame's bars
  // grouped (docking windows, toolbars, other bars, status bars), checked
  // when visible, and "Customize..." when this bar is a customizable
  // toolbar. The caller owns the menu; null when the frame has no such bars.
  HMENU CreateBarsMenu(CFrameWnd* frame);
  // The same groups for any window of the frame; for a dock bar (forDockBar)
  // only toolkit bars that take context menus, no separator removed and no
  // "Customize...".
  static HMENU CreateFrameBarsMenu(CFrameWnd* frame, BOOL forDockBar);
  // Whether this bar offers "Customize..." in the bars menu.
  virtual BOOL OffersCustomize() const { return FALSE; }

  CFrameWnd* GetHomeFrame() const { return m_pHomeFrame; }
  BOOL IsInReBar() const { return m_bInReBar != 0; }
  void EnableContextMenu(BOOL enable) { m_bContextMenu = enable ? 1 : 0; }
  CFont* GetBarFont() { return &m_font; }
  CFont* GetBarFontVert() { return &m_fontVert; }
  CFont* GetBarFontBold() { return &m_fontBold; }

 protected:
  int OnCreate(LPCREATESTRUCT cs);
  void OnDestroy();
  void OnPaint();
  BOOL OnEraseBkgnd(HDC) { return FALSE; }
  BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
  void OnRButtonDown(UINT flags, POINT point);
  LRESULT OnBandInfo(WPARAM wParam, LPARAM lParam);
  LRESULT OnBandLayoutMessage(WPARAM wParam, LPARAM lParam);
  LRESULT OnDragQuery(WPARAM wParam, LPARAM lParam);
  LRESULT OnStartDragMessage(WPARAM wParam, LPARAM lParam);
  LRESULT OnRehookFrame(WPARAM wParam, LPARAM lParam);
  // After the default processing, the border strips at the old and new far
  // edges are invalidated when the size changes.
  void OnWindowPosChanging(WINDOWPOS* pos);

  friend class CKTDockContextWndHook;

  SIZE m_sizeHorz{200, 100};  // docked left or right
  SIZE m_sizeVert{200, 100};  // docked top or bottom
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

  DECLARE_MESSAGE_MAP()
};
