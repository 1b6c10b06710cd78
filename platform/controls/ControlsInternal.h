// Shared plumbing of the control window procedures: per-window state,
// notifications to the parent, fonts and colours.
#pragma once

#include <memory>

#include "platform/controls/ControlSkeleton.h"
#include "platform/controls/Controls.h"
#include "platform/gdi/SystemTables.h"
#include "platform/window/ScrollBar.h"

namespace controls {

inline int ControlId(HWND hwnd) {
  return GetDlgCtrlID(hwnd);
}
// The window that hears a control's notifications.
inline HWND NotifyTarget(HWND hwnd) {
  HWND p = GetParent(hwnd);
  return p ? p : GetWindow(hwnd, GW_OWNER);
}
inline void NotifyCommand(HWND hwnd, WORD code) {
  if (HWND p = NotifyTarget(hwnd))
    SendMessage(p, WM_COMMAND, MAKEWPARAM(static_cast<unsigned>(ControlId(hwnd)), code),
                reinterpret_cast<LPARAM>(hwnd));
}
inline LRESULT NotifyParent(HWND hwnd, NMHDR* header, UINT code) {
  header->hwndFrom = hwnd;
  header->idFrom = static_cast<UINT_PTR>(ControlId(hwnd));
  header->code = code;
  HWND p = NotifyTarget(hwnd);
  return p ? SendMessage(p, WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header)) : 0;
}

inline HFONT FontOf(const ControlState* s) {
  return s && s->font ? s->font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// Asks the parent for the background brush (WM_CTLCOLOR...); the parent may
// also set the DC's colours. Without an answer: the given system colour.
inline HBRUSH ParentBrush(HWND hwnd, HDC dc, UINT message, int defaultColor) {
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  SetBkColor(dc, GetSysColor(defaultColor));
  HWND p = NotifyTarget(hwnd);
  LRESULT r = p ? SendMessage(p, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd)) : 0;
  return r ? reinterpret_cast<HBRUSH>(r) : GetSysColorBrush(defaultColor);
}

inline DWORD StyleOf(HWND hwnd) {
  return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
}
inline POINT PointOf(LPARAM lParam) {
  return POINT{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
}
inline bool KeyDown(int vk) {
  return GetKeyState(vk) < 0;
}
inline void Redraw(HWND hwnd) {
  InvalidateRect(hwnd, nullptr, TRUE);
}

// Height of a text line in the font (ascent plus descent).
int LineHeight(HFONT font);
// Width of text in the font.
int TextWidth(HFONT font, LPCSTR text, int count);

// Class procedures.
LRESULT ButtonProc(HWND, UINT, WPARAM, LPARAM);
LRESULT StaticProc(HWND, UINT, WPARAM, LPARAM);
LRESULT EditProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ListBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ComboBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ComboListProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ScrollBarCtlProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ProgressProc(HWND, UINT, WPARAM, LPARAM);
LRESULT UpDownProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ToolTipProc(HWND, UINT, WPARAM, LPARAM);
// List view, header and trackbar.
LRESULT ListViewProc(HWND, UINT, WPARAM, LPARAM);
LRESULT HeaderProc(HWND, UINT, WPARAM, LPARAM);
LRESULT TrackbarProc(HWND, UINT, WPARAM, LPARAM);

}  // namespace controls
