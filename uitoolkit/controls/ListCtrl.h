// The toolkit list control: a report-view list with the toolkit's flat
// header (after SubclassHeader), colours of its own, flicker-free painting
// and scrolling, and column widths kept in the profile.
#pragma once

#include "uitoolkit/controls/FlatHeaderCtrl.h"
#include "uitoolkit/controls/HeaderCtrl.h"
#include "uitoolkit/controls/ListBehavior.h"

class CKTListCtrl : public CListCtrl, public CKTListBehavior {
  DECLARE_DYNAMIC(CKTListCtrl)
 public:
  CKTListCtrl();
  ~CKTListCtrl() override;

  // The behaviour's forms (adding styles), not the list view's (replacing them).
  void SetExtendedStyle(DWORD styles) override { CKTListBehavior::SetExtendedStyle(styles); }
  DWORD GetExtendedStyle() override { return CKTListBehavior::GetExtendedStyle(); }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 protected:
  void PreSubclassWindow() override;
  void OnListPaint();
  void OnListScroll(UINT message, WPARAM wParam, LPARAM lParam);

  BOOL m_bDeferredInit = TRUE;
};
