// Resizable property sheets and pages: their controls follow the window's
// size through the toolkit's anchoring engine; a sheet gets a size grip, a
// minimum size equal to its first size, flicker-free tabs, and can keep its
// placement in the profile ("WindowPlacement" of a section it names).
#pragma once

#include "platform/framework/PropertySheet.h"
#include "uitoolkit/controls/SizeGripWnd.h"
#include "uitoolkit/controls/SizeLayout.h"
#include "uitoolkit/core/WndHook.h"

// Paints the sheet's tab control through a memory DC on the toolkit's face colour.
class CKTTabCtrlPainter : public CKTWndHook {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class CKTResizePropertyPage : public CPropertyPage {
  DECLARE_DYNCREATE(CKTResizePropertyPage)
 public:
  explicit CKTResizePropertyPage(UINT templateId = 0, UINT captionId = 0, DWORD layoutFlags = 0);
  ~CKTResizePropertyPage() override;

  CKTSizeLayout& GetLayout() { return m_layout; }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  BOOL OnInitDialog() override;

  CKTSizeLayout m_layout;
};

class CKTResizePropertySheet : public CPropertySheet {
  DECLARE_DYNCREATE(CKTResizePropertySheet)
 public:
  CKTResizePropertySheet() : CKTResizePropertySheet(static_cast<UINT>(0), nullptr, 0, 0) {}
  CKTResizePropertySheet(UINT captionId, CWnd* parent, UINT selectPage, DWORD layoutFlags);
  CKTResizePropertySheet(LPCTSTR caption, CWnd* parent, UINT selectPage, DWORD layoutFlags);
  ~CKTResizePropertySheet() override;

  CKTSizeLayout& GetLayout() { return m_layout; }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnInitDialog() override;

 protected:
  CKTSizeLayout m_layout;
  CKTTabCtrlPainter m_tabPainter;
};
