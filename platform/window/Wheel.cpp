#include "platform/window/Wheel.h"

#include <cstdlib>

#include "platform/window/ScrollBar.h"
#include "platform/window/WindowHost.h"

namespace {

// What is left of the last turns: a wheel turns one window at a time, so
// one remainder is enough; another window, bar, unit or way starts afresh.
struct Remainder {
  HWND hwnd = nullptr;
  int bar = -1;
  bool pages = false;
  int rest = 0;  // in WHEEL_DELTA units of a step, towards the end
};
thread_local Remainder g_remainder;

// The turn towards the end: the wheel turned away from the user scrolls up
// (or left), the horizontal wheel tilted right scrolls right.
int Forward(UINT message, WPARAM wParam) {
  const int delta = static_cast<SHORT>(HIWORD(wParam));
  return message == WM_MOUSEHWHEEL ? delta : -delta;
}

}  // namespace

UINT GetWheelScrollLines() {
  IWindowHost* host = GetWindowHost();
  const int lines = host ? host->WheelScrollLines() : 3;
  return lines < 0 ? WHEEL_PAGESCROLL : static_cast<UINT>(lines);
}

WheelSteps TakeWheelSteps(HWND hwnd, int bar, UINT message, WPARAM wParam, UINT linesPerNotch) {
  WheelSteps steps;
  steps.pages = linesPerNotch == WHEEL_PAGESCROLL;
  const int forward = Forward(message, wParam);
  if (forward == 0) return steps;
  Remainder& r = g_remainder;
  if (r.hwnd != hwnd || r.bar != bar || r.pages != steps.pages || (r.rest < 0) != (forward < 0))
    r = Remainder{};
  r.hwnd = hwnd;
  r.bar = bar;
  r.pages = steps.pages;
  // More lines a notch than a desktop offers would only flood the window
  // with requests.
  const int perNotch = steps.pages ? 1 : static_cast<int>(linesPerNotch > 100 ? 100 : linesPerNotch);
  r.rest += forward * perNotch;
  steps.count = r.rest / WHEEL_DELTA;
  r.rest -= steps.count * WHEEL_DELTA;
  return steps;
}

WheelSteps TakeWheelSteps(HWND hwnd, int bar, UINT message, WPARAM wParam) {
  return TakeWheelSteps(hwnd, bar, message, wParam, GetWheelScrollLines());
}

int WheelBar(HWND hwnd, UINT message, WPARAM wParam) {
  const bool vertical = ScrollBarScrolls(hwnd, SB_VERT);
  const bool horizontal = ScrollBarScrolls(hwnd, SB_HORZ);
  if (message == WM_MOUSEHWHEEL) return horizontal ? SB_HORZ : -1;
  if (message != WM_MOUSEWHEEL) return -1;
  if ((wParam & MK_SHIFT) && horizontal) return SB_HORZ;
  if (vertical) return SB_VERT;
  return horizontal ? SB_HORZ : -1;
}

void SendWheelScroll(HWND hwnd, int bar, WheelSteps steps) {
  if (steps.count == 0) return;
  const UINT scroll = bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
  const WORD code =
      steps.pages ? (steps.count > 0 ? SB_PAGEDOWN : SB_PAGEUP) : (steps.count > 0 ? SB_LINEDOWN : SB_LINEUP);
  for (int i = std::abs(steps.count); i > 0 && IsWindow(hwnd); --i) SendMessage(hwnd, scroll, code, 0);
  if (IsWindow(hwnd)) SendMessage(hwnd, scroll, SB_ENDSCROLL, 0);
}

bool ScrollByWheel(HWND hwnd, UINT message, WPARAM wParam) {
  const int bar = WheelBar(hwnd, message, wParam);
  if (bar < 0) return false;
  SendWheelScroll(hwnd, bar, TakeWheelSteps(hwnd, bar, message, wParam));
  return true;
}
