/*
 * Registers tools with a tooltip control and changes or reads their texts by message. Each call
 * builds a fresh TOOLINFO, and the control finds the tool by its window and id, so later calls
 * must pass the same pair as AddTool did.
 */
#include "platform/framework/ToolTipCtrl.h"

BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style) {
  RegisterStandardControls();
  return CreateEx(0, TOOLTIPS_CLASS, nullptr, WS_POPUP | style, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                  CW_USEDEFAULT, parent ? parent->m_hWnd : nullptr, nullptr);
}

void CToolTipCtrl::FillToolInfo(TOOLINFO* ti, CWnd* wnd, UINT_PTR toolId) {
  ti->hwnd = wnd ? wnd->m_hWnd : nullptr;
  if (toolId == 0) {
    // A whole window is its own id.
    ti->uFlags |= TTF_IDISHWND;
    ti->uId = reinterpret_cast<UINT_PTR>(ti->hwnd);
  } else {
    ti->uId = toolId;
  }
}

BOOL CToolTipCtrl::AddTool(CWnd* wnd, LPCSTR text, LPCRECT toolRect, UINT_PTR toolId) {
  if (!wnd) return FALSE;
  TOOLINFO ti;
  ti.uFlags = TTF_SUBCLASS;
  // A rectangle's id is stored as given. It should not be 0, because FillToolInfo takes 0 to mean
  // the whole window and the later calls would look for another tool.
  if (toolRect) {
    ti.hwnd = wnd->m_hWnd;
    ti.uId = toolId;
    ti.rect = *toolRect;
  } else {
    FillToolInfo(&ti, wnd, toolId);
  }
  ti.lpszText = const_cast<LPSTR>(text ? text : "");
  return static_cast<BOOL>(SendMessage(TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti)));
}

void CToolTipCtrl::DelTool(CWnd* wnd, UINT_PTR toolId) {
  TOOLINFO ti;
  FillToolInfo(&ti, wnd, toolId);
  SendMessage(TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&ti));
}

void CToolTipCtrl::UpdateTipText(LPCSTR text, CWnd* wnd, UINT_PTR toolId) {
  TOOLINFO ti;
  FillToolInfo(&ti, wnd, toolId);
  ti.lpszText = const_cast<LPSTR>(text ? text : "");
  SendMessage(TTM_UPDATETIPTEXT, 0, reinterpret_cast<LPARAM>(&ti));
}

void CToolTipCtrl::GetText(CString& out, CWnd* wnd, UINT_PTR toolId) const {
  TOOLINFO ti;
  FillToolInfo(&ti, wnd, toolId);
  // Starts zeroed, so out becomes empty when the control writes nothing.
  char buffer[1024] = {};
  ti.lpszText = buffer;
  SendMessage(TTM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(&ti));
  out = buffer;
}

void CToolTipCtrl::Activate(BOOL activate) {
  // A local copy for IsActive; a TTM_ACTIVATE sent directly to the window does not update it.
  m_active = activate != FALSE;
  SendMessage(TTM_ACTIVATE, activate);
}

void CToolTipCtrl::RelayEvent(MSG* msg) {
  if (msg) SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(msg));
}

int CToolTipCtrl::SetMaxTipWidth(int width) { return static_cast<int>(SendMessage(TTM_SETMAXTIPWIDTH, 0, width)); }

void CToolTipCtrl::SetDelayTime(DWORD which, int milliseconds) {
  // The delay is cut to 16 bits: 70000 would arrive as 4464.
  SendMessage(TTM_SETDELAYTIME, which, MAKELPARAM(static_cast<WORD>(milliseconds), 0));
}

void CToolTipCtrl::Pop() { SendMessage(TTM_POP); }

int CToolTipCtrl::GetToolCount() const { return static_cast<int>(SendMessage(TTM_GETTOOLCOUNT)); }
