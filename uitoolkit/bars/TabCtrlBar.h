// The tabbed docking window: a docking window whose child is a tab control with one view or control per tab.
//
// Declaration only: the issue that builds these fills them in.
#pragma once

#include "uitoolkit/bars/DockWindow.h"
#include "uitoolkit/bars/TabCtrl.h"

struct CRuntimeClass;
class CDocument;
class CImageList;

class CKTTabCtrlBar : public CKTDockWindow {
 public:
  CKTTabCtrlBar();
  ~CKTTabCtrlBar() override;
  BOOL AddView(LPCTSTR label, CRuntimeClass* viewClass, CDocument* document = nullptr, UINT index = static_cast<UINT>(-1));
  BOOL AddControl(LPCTSTR label, CWnd* control, UINT index = static_cast<UINT>(-1));
  CKTTabCtrl* GetTabCtrl();
  void SetTabImageList(CImageList* images);
  virtual void OnTabSelChange(int tab);
  virtual BOOL OnTabSelChanging(int tab);
};
