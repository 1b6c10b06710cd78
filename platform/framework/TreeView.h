// CTreeView: a view that is a tree view control. The tree paints itself and
// tells the frame of its changes, which reflects them back to the view
// (ON_NOTIFY_REFLECT); GetTreeCtrl gives the tree's operations.
#pragma once

#include "platform/framework/TreeCtrl.h"
#include "platform/framework/View.h"

class CTreeView : public CCtrlView {
  DECLARE_DYNCREATE(CTreeView)
 public:
  CTreeView();
  ~CTreeView() override;
  CTreeCtrl& GetTreeCtrl() const;

 private:
  // Speaks to this view's own window; it never owns it.
  mutable CTreeCtrl m_tree;
};
