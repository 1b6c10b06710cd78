// The tabbed docking window: a docking window whose one child is a toolkit
// tab control with its tabs at the bottom. Each tab holds a view or another
// window; the docking window passes the tab operations on, keeps the frame's
// active view right when the focus leaves it, and tells its owner when the
// selected tab changes.
#pragma once

#include "uitoolkit/bars/DockWindow.h"
#include "uitoolkit/bars/TabCtrl.h"

class CDocument;
class CImageList;

class CKTTabCtrlBar : public CKTDockWindow {
  DECLARE_DYNAMIC(CKTTabCtrlBar)
 public:
  // The tab control's id inside the docking window.
  static constexpr UINT kTabCtrlId = 0x3020;

  CKTTabCtrlBar();
  ~CKTTabCtrlBar() override;

  void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;
  // With the flat look the tabs reach 5 pixels further down than a plain docking window's child.
  void GetInsideRect(CRect& rect) override;

  virtual CKTTabCtrl* GetTabCtrl();
  // Returns the list the tabs had before (null removes it).
  virtual CImageList* SetTabImageList(CImageList* images);
  virtual void SetTabMenu(UINT menuId, int popupIndex = 0);
  virtual UINT GetTabMenu();
  virtual void GetChildRect(CRect* rect);
  virtual void ResizeView(CWnd* wnd);
  virtual void UpdateTabFont();
  virtual BOOL ModifyTabStyle(DWORD remove, DWORD add, UINT flags);
  virtual CToolTipCtrl* GetToolTips();
  virtual void SetToolTips(CToolTipCtrl* tips);
  virtual void AddToolTip(UINT toolId, LPCTSTR text);
  virtual void UpdateTabTip(const CRuntimeClass* viewClass, LPCTSTR text);
  virtual void UpdateTabTip(int index, LPCTSTR text);
  virtual void ResetToolTipIds();
  virtual BOOL EnableToolTips(BOOL enable);  // NOLINT(bugprone-virtual-near-miss)
  virtual BOOL AddView(LPCTSTR label, CView* view, int index, int icon);
  // A tab whose image is its own index in the tab image list.
  virtual BOOL AddView(LPCTSTR label, const CRuntimeClass* viewClass, CDocument* doc = nullptr,
                       CCreateContext* context = nullptr, int index = -1);
  virtual BOOL AddControl(LPCTSTR label, CWnd* wnd, int index = -1);
  virtual CWnd* GetView(int index);
  virtual CWnd* GetView(const CRuntimeClass* viewClass);
  virtual CWnd* GetActiveView();
  virtual void SetActiveView(int index);
  virtual void SetActiveView(CWnd* wnd);
  virtual void SetActiveView(const CRuntimeClass* viewClass);
  virtual void DeleteView(const CRuntimeClass* viewClass, BOOL destroy = TRUE);
  virtual void DeleteView(CWnd* wnd, BOOL destroy = TRUE);
  virtual void DeleteView(int index, BOOL destroy = TRUE);
  virtual LPCTSTR GetViewName(const CRuntimeClass* viewClass);
  virtual LPCTSTR GetViewName(int index);
  virtual BOOL DeleteAllViews();
  virtual int HitTest(POINT point);
  virtual BOOL IsChildView(CWnd* wnd);
  // The tab control's selection messages: passed on to this window's owner
  // (or parent) with this window's id.
  virtual LRESULT OnTabSelChange(WPARAM wParam, LPARAM lParam);
  virtual LRESULT OnTabSelChanging(WPARAM wParam, LPARAM lParam);

 protected:
  // WM_CREATE makes the tab control, WM_WINDOWPOSCHANGING keeps its clipping
  // right, and the tab control's selection messages arrive here.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT PassToOwner(UINT message, LPARAM lParam);

  CKTTabCtrl m_tabCtrl;
  CImageList* m_pTabImages = nullptr;  // the list last given to SetTabImageList
};
