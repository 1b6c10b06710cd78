// CToolTipCtrl: the tooltip control ("tooltips_class32") as a CWnd. A tool
// is a whole window (no rectangle, id 0) or a rectangle of a window with an
// id; the control hears the tool's mouse by subclassing it, or through
// RelayEvent.
#pragma once

#include "platform/controls/Controls.h"
#include "platform/framework/Wnd.h"

class CToolTipCtrl : public CWnd {
 public:
  CToolTipCtrl() = default;

  virtual BOOL Create(CWnd* parent, DWORD style = 0);

  BOOL AddTool(CWnd* wnd, LPCSTR text, LPCRECT toolRect = nullptr, UINT_PTR toolId = 0);
  void DelTool(CWnd* wnd, UINT_PTR toolId = 0);
  void UpdateTipText(LPCSTR text, CWnd* wnd, UINT_PTR toolId = 0);
  void GetText(CString& out, CWnd* wnd, UINT_PTR toolId = 0) const;
  void Activate(BOOL activate);
  BOOL IsActive() const { return m_active; }
  void RelayEvent(MSG* msg);
  int SetMaxTipWidth(int width);
  void SetDelayTime(DWORD which, int milliseconds);
  void Pop();
  int GetToolCount() const;

 private:
  static void FillToolInfo(TOOLINFO* ti, CWnd* wnd, UINT_PTR toolId);
  bool m_active = true;
};
