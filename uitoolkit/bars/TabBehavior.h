// What a toolkit tab control does beyond drawing: each tab owns a child
// window (normally a view) that shows over the page while its tab is
// selected; the frame's active view follows the selection; labels shorten
// with "..." when the tabs do not fit; every tab keeps a tooltip.
//
// The behaviour works on the control through its window (m_pTabWnd) with the
// control's messages, so any tab control class can carry it.
#pragma once

#include <vector>

#include "platform/framework/ToolTipCtrl.h"
#include "platform/framework/View.h"
#include "uitoolkit/bars/TabDrawer.h"

class CDocument;
class CFrameWnd;

// One tab: its window, full label, tooltip and the label as shown (possibly shortened).
struct CKTTabItem {
  CWnd* m_pWnd = nullptr;
  CString m_strLabel;
  CString m_strTip;
  UINT m_nToolId = 0;
  CString m_strShown;
};

class CKTTabBehavior : public CKTTabDrawer {
 public:
  CKTTabBehavior();
  ~CKTTabBehavior() override;

  virtual void UpdateTabFont();
  virtual CToolTipCtrl* GetToolTips();
  virtual void SetToolTips(CToolTipCtrl* tips);
  // Tool 0 is the whole control; any other id an empty rectangle of it.
  virtual void AddToolTip(UINT toolId, LPCTSTR text);
  virtual void UpdateTabTip(const CRuntimeClass* viewClass, LPCTSTR text);
  virtual void UpdateTabTip(int index, LPCTSTR text);
  virtual void ResetToolTipIds();
  virtual BOOL EnableToolTips(BOOL enable);
  virtual BOOL AddView(LPCTSTR label, CView* view, int index = -1, int icon = -1);
  virtual BOOL AddView(LPCTSTR label, const CRuntimeClass* viewClass, CDocument* doc = nullptr,
                       CCreateContext* context = nullptr, int index = -1, int icon = -1);
  // A tab for an existing window; icon -1 gives the tab the image of its index.
  virtual BOOL AddControl(LPCTSTR label, CWnd* wnd, int index = -1, int icon = -1);
  virtual CWnd* GetView(int index);
  virtual CWnd* GetView(const CRuntimeClass* viewClass);
  virtual CWnd* GetActiveView();
  virtual void ActivateView(CWnd* wnd);
  virtual void SetActiveView(int index);
  virtual void SetActiveView(CWnd* wnd);
  virtual void SetActiveView(const CRuntimeClass* viewClass);
  virtual void DeleteView(const CRuntimeClass* viewClass, BOOL destroy = TRUE);
  virtual void DeleteView(CWnd* wnd, BOOL destroy = TRUE);
  virtual void DeleteView(int index, BOOL destroy = TRUE);
  virtual LPCTSTR GetViewName(const CRuntimeClass* viewClass);
  virtual LPCTSTR GetViewName(int index);
  virtual void ResizeView(CWnd* wnd);
  virtual void RemoveListItem(size_t pos, BOOL destroy);
  virtual BOOL DeleteAllViews();
  // The tab at the point; (0, 0) means where the cursor is.
  virtual int HitTest(POINT point);
  virtual BOOL IsChildView(CWnd* wnd);
  virtual BOOL ModifyTabStyle(DWORD remove, DWORD add, UINT flags);
  virtual void SetTabMenu(UINT menuId, int popupIndex = 0);
  virtual UINT GetTabMenu();
  virtual void SendInitialUpdate(BOOL send);
  virtual void OnSelChanging();
  virtual void OnSelChange();
  virtual CWnd* CreateTabView(const CRuntimeClass* viewClass, CDocument* doc, CCreateContext* context);

  void SetAutoCondense(BOOL condense);
  void CondenseLabels();
  void Initialize();

  int GetTabCount() const { return static_cast<int>(m_items.size()); }
  const CKTTabItem* GetTabItem(int index) const;
  CFrameWnd* GetFrame() const { return m_pFrame; }
  // The view that gets the frame's activation back when a tab window loses it.
  CWnd* GetEarlierView() const;
  // Gives the frame's activation back to the earlier view (or to none).
  void GiveActivationBack();

 protected:
  // Posts the deferred initialisation; only the newest posting acts.
  void PostDeferredInit();
  void OnDeferredInit(LPARAM counter);
  // The frame's active view when it is one of the tab windows.
  bool TabWindowIsActiveView() const;
  void SendSelMessage(UINT message);
  int IndexOf(CWnd* wnd) const;
  int IndexOf(const CRuntimeClass* viewClass) const;

  CWnd* m_pEarlierView = nullptr;
  HWND m_hEarlierView = nullptr;
  CWnd* m_pNotifyWnd = nullptr;
  CFrameWnd* m_pFrame = nullptr;
  UINT m_nMenuId = 0;
  int m_nMenuPopup = 0;
  BOOL m_bSendInitialUpdate = FALSE;
  BOOL m_bAutoCondense = FALSE;
  std::vector<CKTTabItem*> m_items;
  int m_nInitCounter = 1;
  BOOL m_bInitPending = FALSE;
  int m_nPrevSel = -1;
  // Speaks to the control's tooltip window; never owns it.
  CToolTipCtrl m_tips;
};
