// The toolkit header: a list's column header with frozen columns that the
// user cannot size, a minimum column width and fitting of the columns to the
// header's width.
#pragma once

#include <vector>

#include "platform/framework/HeaderCtrl.h"

class CKTHeaderCtrl : public CHeaderCtrl {
  DECLARE_DYNAMIC(CKTHeaderCtrl)
 public:
  CKTHeaderCtrl();
  ~CKTHeaderCtrl() override;

  void FreezeColumn(int column);
  void ThawColumn(int column);
  BOOL IsColumnFrozen(int column) const;
  void SetMinColumnWidth(int width) { m_nMinColWidth = width; }
  int GetMinColumnWidth() const { return m_nMinColWidth; }
  void EnableAutoFit(BOOL on = TRUE) { m_bAutoFit = on; }

  virtual BOOL IsRightToLeft() const;
  // Shares `width` equally among the columns that are not frozen.
  virtual void DistributeColumnWidth(int width);
  // 0: the header's width less a scroll bar and the frozen columns.
  virtual void FitColumnsToWidth(int width = 0);
  virtual int GetFrozenColumnsWidth() const;

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 protected:
  HWND ParentList() const { return ::GetParent(m_hWnd); }
  BOOL OnHeaderSetCursor();

  int m_nMinColWidth = 0;
  BOOL m_bRTL = FALSE;
  BOOL m_bAutoFit = FALSE;
  std::vector<int> m_frozen;
};
