// The toolkit tab control: a tab control whose tabs each own a window (a view
// or any child window), drawn flat in the toolkit's flat look, with labels
// shortened to fit, a tooltip per tab, Ctrl+Tab and F6 to cycle the tabs and
// an optional context menu.
#pragma once

#include "platform/framework/TabCtrl.h"
#include "uitoolkit/bars/TabBehavior.h"

class CKTTabCtrl : public CTabCtrl, public CKTTabBehavior {
  DECLARE_DYNAMIC(CKTTabCtrl)
 public:
  CKTTabCtrl();
  ~CKTTabCtrl() override;

  // Passes on to the behaviour's tooltip switch.
  BOOL EnableToolTips(BOOL enable = TRUE) override;

  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void PreSubclassWindow() override;
  // Answers the tabs' tooltip with each tab's own tip text.
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  CToolTipCtrl* GetToolTips() override { return CKTTabBehavior::GetToolTips(); }
  using CKTTabBehavior::SetToolTips;
  using CTabCtrl::SetToolTips;
  using CKTTabBehavior::HitTest;
  using CTabCtrl::HitTest;

 protected:
  void OnPaint();
  BOOL OnEraseBkgnd(HDC) { return TRUE; }
  LRESULT OnSettingChange(WPARAM, LPARAM);
  LRESULT OnSysColorChange(WPARAM, LPARAM);
  void OnRButtonDown(UINT flags, POINT point);
  int OnCreate(LPCREATESTRUCT cs);
  void OnDestroy();
  void OnSelChangeReflect(NMHDR* header, LRESULT* result);
  void OnSelChangingReflect(NMHDR* header, LRESULT* result);
  LRESULT OnWindowPosChanged(WPARAM, LPARAM);
  LRESULT OnDeferredInitMessage(WPARAM, LPARAM);
  LRESULT OnInitialUpdateMessage(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()
};
