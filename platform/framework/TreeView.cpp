/*
 * Lends the view's window handle to an embedded tree object on request, and clears it before that
 * object dies.
 */
#include "platform/framework/TreeView.h"

IMPLEMENT_DYNCREATE(CTreeView, CCtrlView)

CTreeView::CTreeView() : CCtrlView(WC_TREEVIEW, WS_CHILD | WS_VISIBLE | WS_BORDER) {
  RegisterStandardControls();
}

CTreeView::~CTreeView() {
  m_tree.m_hWnd = nullptr;  // the window is the view's
}

CTreeCtrl& CTreeView::GetTreeCtrl() const {
  m_tree.m_hWnd = m_hWnd;
  return m_tree;
}
