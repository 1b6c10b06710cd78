// The toolbar's chevron button and the popup that shows the buttons that do
// not fit (and "Customize..." for a customizable toolbar).
#pragma once

#include "uitoolkit/bars/ToolBar.h"
#include "uitoolkit/core/Button.h"
#include "uitoolkit/core/WndHook.h"

class CKTExpMenuWnd;

class CKTExpButton : public CKTButton {
  DECLARE_DYNAMIC(CKTExpButton)
 public:
  CKTExpButton();
  ~CKTExpButton() override;

  // A hidden owner-drawn button in the toolbar with the id.
  BOOL Create(CKTToolBar* toolBar, UINT id);
  COLORREF GetFaceColor() override;
  UINT GetDrawStyle() override;
  void DrawButtonBitmap(CDC* dc, UINT state, CRect* rect) override;
  void PostNcDestroy() override { delete this; }

  CKTExpMenuWnd* GetPopup() const { return m_pPopup; }
  CKTToolBar* GetToolBar() const { return m_pToolBar; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  void OpenPopup();
  void PaintOpen();

  CKTToolBar* m_pToolBar = nullptr;
  CKTExpMenuWnd* m_pPopup = nullptr;
  // The popup lets go of itself here when it is deleted.
  friend class CKTExpMenuWnd;
};

class CKTHiddenButtonsToolbar : public CKTToolBar {
  DECLARE_DYNAMIC(CKTHiddenButtonsToolbar)
 public:
  CKTHiddenButtonsToolbar() = default;
  ~CKTHiddenButtonsToolbar() override = default;
  COLORREF GetBackColor() const override;
  BOOL UseFlatBackground() override { return TRUE; }
  // The picker also tells the toolbar whose buttons the popup shows.
  CKTColorCellPopup* CreateColorPopup(CKTToolBarDropDown* entry, CRect screenRect) override;

  CKTExpMenuWnd* m_pPopup = nullptr;
};

class CKTHiddenButtonsWndHook : public CKTWndHook {
  DECLARE_DYNAMIC(CKTHiddenButtonsWndHook)
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  CKTExpMenuWnd* m_pPopup = nullptr;
};

class CKTExpMenuWnd : public CWnd {
  DECLARE_DYNAMIC(CKTExpMenuWnd)
 public:
  CKTExpMenuWnd(CWnd* notifyTarget, UINT closeMessage);
  ~CKTExpMenuWnd() override;

  // Opens below (or beside) the screen rectangle of the button that asked.
  virtual BOOL Create(int left, int top, int right, int bottom, CKTToolBar* source);
  BOOL DestroyWindow() override;
  void PostNcDestroy() override { delete this; }

  CKTHiddenButtonsToolbar* GetHiddenButtonsToolbar() { return &m_wndHidden; }
  CKTHiddenButtonsToolbar* GetCustomizeToolbar() { return &m_wndCustomize; }
  CKTToolBar* GetSource() const { return m_pSource; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  int OnCreate();
  void OnWindowPosChanged();
  void OnDestroy();
  SIZE NonClientSize();

  CKTHiddenButtonsToolbar m_wndHidden;
  CKTHiddenButtonsToolbar m_wndCustomize;
  CKTHiddenButtonsWndHook m_hook;
  CKTToolBar* m_pSource = nullptr;
  UINT m_nCloseMessage = 0;
  CWnd* m_pNotifyTarget = nullptr;
  BOOL m_bDestroying = FALSE;
  CRect m_rectButton{0, 0, 0, 0};
};

// Leaves the popup's frame open where it touches the button that opened it.
void DrawAttachJoint(CDC* dc, COLORREF colour, const RECT* button, const RECT* window);
