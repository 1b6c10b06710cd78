// CViewDefault: the main view. Until the page editor takes it over it lists
// the project's devices and shows the selected item's name, and it reports
// the mouse position to the document.
#pragma once

#include <vector>

#include "platform/framework/View.h"

class CKestruneDoc;

class CViewDefault : public CView {
  DECLARE_DYNCREATE(CViewDefault)
 public:
  CKestruneDoc* GetDocument() const;
  void OnDraw(HDC dc) override;
  void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) override;

  // The lines the view shows: the selection, then one per device.
  std::vector<CString> Lines() const;
  LPARAM LastHint() const { return m_lastHint; }
  int UpdateCount() const { return m_updates; }

 protected:
  void OnMouseMove(UINT flags, POINT point);
  LPARAM m_lastHint = -1;
  int m_updates = 0;

  DECLARE_MESSAGE_MAP()
};
