// The toolkit tree view: multiple selection (Ctrl, Shift, rubber band), item colours, fonts and bold state.
//
// Declaration only: the issue that builds these fills them in.
#pragma once

#include "platform/framework/View.h"

// Meant to derive from the framework's CTreeView (not there yet).
class CKTTreeView : public CCtrlView {
 public:
  CKTTreeView();
  ~CKTTreeView() override;
  void EnableMultiSelect(BOOL enable);
  UINT GetSelectedCount() const;
  HANDLE GetFirstSelectedItem() const;
  HANDLE GetNextSelectedItem(HANDLE item) const;
  BOOL IsSelected(HANDLE item) const;
};
