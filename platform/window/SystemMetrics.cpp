/*
 * Answers a metric query from an override slot first and, when that slot is empty, from a fixed
 * table. The table is a switch whose screen sizes come from the desktop window's rectangle at the
 * time of the call; the rest are constants. Setting and resetting touch only the override slots,
 * which all callers share.
 */
#include "platform/window/SystemMetrics.h"

#include <atomic>

#include "platform/window/Window.h"

namespace {

// Overrides are test hooks, kept as value + 1 so that zero (the start) means
// none. Atomic because worker threads may read metrics while a test sets one.
std::atomic<int> g_metricOverride[kSystemMetricCount];

int TableMetric(int index) {
  RECT screen;
  GetWindowRect(GetDesktopWindow(), &screen);
  const int cx = screen.right - screen.left, cy = screen.bottom - screen.top;
  switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
    case SM_CXMAXIMIZED:
    case SM_CXVIRTUALSCREEN:
      return cx;
    case SM_CYSCREEN:
    case SM_CYMAXIMIZED:
    case SM_CYVIRTUALSCREEN:
      return cy;
    case SM_CYFULLSCREEN:
      // A desktop 1080 high gives 1062. The 18 is written out, so overriding SM_CYCAPTION does not
      // move it.
      return cy - 18;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CXSMICON:
    case SM_CYSMICON:
      return 16;
    case SM_CYCAPTION:
    case SM_CXSIZE:
    case SM_CYSIZE:
    case SM_CXMENUSIZE:
    case SM_CYMENUSIZE:
      return 18;
    case SM_CYMENU:
      return 19;
    case SM_CXBORDER:
    case SM_CYBORDER:
    case SM_CMONITORS:
    case SM_MOUSEWHEELPRESENT:
      return 1;
    // Also answers SM_CXFIXEDFRAME and SM_CYFIXEDFRAME, which share these values; cases of their
    // own would not compile.
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
      return 3;
    case SM_CXFRAME:
    case SM_CYFRAME:
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
    case SM_CXDRAG:
    case SM_CYDRAG:
      return 4;
    case SM_CXEDGE:
    case SM_CYEDGE:
      return 2;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
      return 32;
    case SM_CYSMCAPTION:
      return 15;
    case SM_CXSMSIZE:
      return 12;
    case SM_CYSMSIZE:
      return 14;
    case SM_CXMIN:
      return 112;
    case SM_CYMIN:
      return 27;
    case SM_CXMENUCHECK:
    case SM_CYMENUCHECK:
      return 13;
    case SM_CMOUSEBUTTONS:
      return 3;
  }
  return 0;
}

}  // namespace

int GetSystemMetrics(int index) {
  if (index >= 0 && index < kSystemMetricCount) {
    // Relaxed order is enough because each slot stands alone and guards no other data.
    const int v = g_metricOverride[index].load(std::memory_order_relaxed);
    if (v != 0) return v - 1;
  }
  return TableMetric(index);
}

void SetSystemMetricOverride(int index, int value) {
  // A value of 5 is stored as 6 and 0 as 1, while -1 becomes 0, which clears the override.
  if (index >= 0 && index < kSystemMetricCount) g_metricOverride[index].store(value + 1, std::memory_order_relaxed);
}

void ResetSystemMetrics() {
  for (auto& m : g_metricOverride) m.store(0, std::memory_order_relaxed);
}
