// The skeleton every standard and common control is built on: its state hung
// on the window from WM_NCCREATE to WM_NCDESTROY, painting, the background
// (a control paints its whole client area, so nothing is erased) and the font.
// A control names what differs in a ControlClass and hands its window
// procedure to RunControl; its own switch sees only the rest.
#pragma once

#include "platform/controls/Controls.h"

namespace controls {

// Every control keeps its state in one object hung on the window.
struct ControlState {
  virtual ~ControlState() = default;
  HFONT font = nullptr;
};

inline constexpr const char* kStateProp = "Kestrune.ControlState";

template <class T>
T* StateOf(HWND hwnd) {
  return dynamic_cast<T*>(static_cast<ControlState*>(GetProp(hwnd, kStateProp)));
}

// WM_NCCREATE and WM_NCDESTROY bookkeeping; returns the state (new on NCCREATE).
template <class T>
T* AttachState(HWND hwnd) {
  auto* s = new T;
  SetProp(hwnd, kStateProp, static_cast<ControlState*>(s));
  return s;
}
inline void DetachState(HWND hwnd) {
  delete static_cast<ControlState*>(RemoveProp(hwnd, kStateProp));
}

// WM_PAINT and WM_PRINTCLIENT alike: paints into the DC given in wParam, or
// into the window's own paint DC.
template <class PaintFn>
LRESULT PaintMessage(HWND hwnd, WPARAM wParam, PaintFn paint) {
  PAINTSTRUCT ps;
  HDC dc = wParam ? reinterpret_cast<HDC>(wParam) : BeginPaint(hwnd, &ps);
  paint(dc);
  if (!wParam) EndPaint(hwnd, &ps);
  return 0;
}

// What a control class tells the skeleton. Only `paint` and `handle` are
// required.
template <class State>
struct ControlClass {
  // WM_NCCREATE, once the state is attached (the create structure may be null).
  void (*create)(HWND, State*, const CREATESTRUCT*) = nullptr;
  // WM_NCDESTROY, before the state is deleted.
  void (*destroy)(HWND, State*) = nullptr;
  // WM_PAINT: draws the whole client area into the DC.
  void (*paint)(HWND, State*, HDC) = nullptr;
  // Whether the control keeps a font (WM_SETFONT, WM_GETFONT); one that does
  // not leaves both messages to the default procedure.
  bool keepsFont = true;
  // WM_SETFONT, after the font is stored; lParam's redraw flag is passed on.
  // Without one, the control repaints when asked to.
  void (*fontChanged)(HWND, State*, BOOL redraw) = nullptr;
  // Every other message; answers with DefWindowProc what it does not take.
  LRESULT (*handle)(HWND, State*, UINT, WPARAM, LPARAM) = nullptr;
};

template <class State>
LRESULT RunControl(const ControlClass<State>& cls, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* s = AttachState<State>(hwnd);
    if (cls.create) cls.create(hwnd, s, reinterpret_cast<const CREATESTRUCT*>(lParam));
    return DefWindowProc(hwnd, message, wParam, lParam);
  }
  auto* s = StateOf<State>(hwnd);
  // Before WM_NCCREATE and after WM_NCDESTROY the window is a plain one.
  if (!s) return DefWindowProc(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_NCDESTROY:
      if (cls.destroy) cls.destroy(hwnd, s);
      DetachState(hwnd);
      return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_PAINT:
      return PaintMessage(hwnd, wParam, [&](HDC dc) { cls.paint(hwnd, s, dc); });
    case WM_ERASEBKGND:
      return 1;
    case WM_SETFONT:
      if (!cls.keepsFont) break;
      s->font = reinterpret_cast<HFONT>(wParam);
      if (cls.fontChanged)
        cls.fontChanged(hwnd, s, LOWORD(lParam));
      else if (LOWORD(lParam))
        InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      if (!cls.keepsFont) break;
      return reinterpret_cast<LRESULT>(s->font);
    default:
      break;
  }
  return cls.handle(hwnd, s, message, wParam, lParam);
}

}  // namespace controls
