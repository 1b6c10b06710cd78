// The toolkit tab control: tabs on any side in the flat or classic look, drawn by one drawer and driven by one
// behaviour.
//
// Declaration only: the issue that builds these fills them in.
#pragma once

#include "platform/framework/Wnd.h"

class CKTTabItem {
 public:
  CString m_strText;
  int m_nImage = -1;
  CWnd* m_pWnd = nullptr;
};

class CKTTabDrawer {
 public:
  virtual ~CKTTabDrawer() = default;
};

class CKTTabBehavior {
 public:
  virtual ~CKTTabBehavior() = default;
  void Initialize();
  void SetAutoCondense(BOOL condense);
  void CondenseLabels();
};

// Meant to derive from the platform's tab control class (not there yet).
class CKTTabCtrl : public CWnd {
 public:
  CKTTabCtrl();
  ~CKTTabCtrl() override;
  BOOL EnableToolTips(BOOL enable = TRUE);
};
