// The mouse wheel for the windows that scroll: how far a turn goes (the
// desktop's lines a notch, or a page), which way, and which of a window's
// bars it turns. Views and controls all take their steps from here, so that
// every one scrolls alike.
#pragma once

#include "platform/window/Window.h"

// SPI_GETWHEELSCROLLLINES gives this for "a page a notch".
constexpr UINT WHEEL_PAGESCROLL = 0xFFFFFFFFu;

// Lines a notch scrolls, as the desktop sets it, or WHEEL_PAGESCROLL.
UINT GetWheelScrollLines();

// A turn of the wheel in whole steps.
struct WheelSteps {
  int count = 0;       // > 0 towards the end (down or right), < 0 towards the start
  bool pages = false;  // whole pages rather than lines
};

// The steps of a wheel message (WM_MOUSEWHEEL or WM_MOUSEHWHEEL) on one bar
// of a window, at so many lines a notch (WHEEL_PAGESCROLL: a page a notch).
// A high-resolution wheel sends parts of a notch: they are kept until they
// make a whole step, while the same window and bar turn the same way.
WheelSteps TakeWheelSteps(HWND hwnd, int bar, UINT message, WPARAM wParam, UINT linesPerNotch);
WheelSteps TakeWheelSteps(HWND hwnd, int bar, UINT message, WPARAM wParam);

// The bar a wheel message turns on a window with standard scroll bars: the
// wheel turns the vertical bar, or the horizontal one when only that
// scrolls; Shift with the wheel, and the horizontal wheel, turn the
// horizontal bar (Shift falls back to the vertical one). -1 when the window
// scrolls neither way: the wheel is for its parent.
int WheelBar(HWND hwnd, UINT message, WPARAM wParam);

// Sends a window the scroll requests (WM_VSCROLL or WM_HSCROLL) of the
// steps, one line or page each, then SB_ENDSCROLL.
void SendWheelScroll(HWND hwnd, int bar, WheelSteps steps);

// The wheel for a window that its own WM_VSCROLL and WM_HSCROLL scroll: it
// is sent the line (or page) requests of the turn, then SB_ENDSCROLL. False
// when it has nothing to scroll that way, so that the caller passes the
// message on (the default window procedure gives it to the parent).
bool ScrollByWheel(HWND hwnd, UINT message, WPARAM wParam);
