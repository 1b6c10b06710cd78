// Progress bars: a range, a position and a step, drawn as classic blocks (or
// a smooth bar) in the highlight colour inside a sunken frame.
#include <algorithm>

#include "platform/controls/ControlsInternal.h"

namespace controls {
namespace {

// Limits and position are plain ints, and each range change clamps pos again. CLR_DEFAULT is
// resolved to a system colour only when painting.
struct ProgressState : ControlState {
  int low = 0;
  int high = 100;
  int pos = 0;
  int step = 10;
  COLORREF bar = CLR_DEFAULT;
  COLORREF back = CLR_DEFAULT;
};

// std::clamp needs its bounds in order, so a range set backwards (low above high) is sorted first.
int Clamp(const ProgressState* s, int v) {
  return std::clamp(v, std::min(s->low, s->high), std::max(s->low, s->high));
}

// Returns the position before the change, which is the answer of PBM_SETPOS and PBM_DELTAPOS. An
// unchanged position causes no repaint.
LRESULT SetPos(HWND hwnd, ProgressState* s, int pos) {
  const int old = s->pos;
  s->pos = Clamp(s, pos);
  if (s->pos != old) Redraw(hwnd);
  return old;
}

void Paint(HWND hwnd, ProgressState* s, HDC dc) {
  RECT r;
  GetClientRect(hwnd, &r);
  // BF_ADJUST shrinks r to the inside of the frame, so the fill that follows leaves the edge
  // visible.
  DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  FillSolidRect(dc, &r, s->back == CLR_DEFAULT ? GetSysColor(COLOR_3DFACE) : s->back);
  InflateRect(&r, -1, -1);
  const int span = s->high - s->low;
  // An empty or backwards range shows only the background; this also keeps the division below from
  // dividing by zero.
  if (span <= 0 || IsRectEmpty(&r)) return;
  const bool vertical = StyleOf(hwnd) & PBS_VERTICAL;
  const int length = vertical ? RectHeight(r) : RectWidth(r);
  // Multiplied as long long so that a wide range cannot overflow. With range 0 to 100, position 25
  // and a length of 200, 50 pixels are filled.
  const int filled = static_cast<int>(static_cast<long long>(s->pos - s->low) * length / span);
  const COLORREF color = s->bar == CLR_DEFAULT ? GetSysColor(COLOR_HIGHLIGHT) : s->bar;
  if (StyleOf(hwnd) & PBS_SMOOTH) {
    RECT f = r;
    if (vertical)
      f.top = f.bottom - filled;
    else
      f.right = f.left + filled;
    FillSolidRect(dc, &f, color);
    return;
  }
  // Blocks two thirds of the bar's thickness wide, with a two-pixel gap.
  const int thickness = vertical ? RectWidth(r) : RectHeight(r);
  // The minimum of 2 keeps blocks visible on a very thin bar. A thickness of 15 gives blocks of
  // 10, starting every 12 pixels.
  const int block = std::max(2, thickness * 2 / 3);
  for (int at = 0; at < filled; at += block + 2) {
    // A block is drawn whole once the filled length passes its start, and only the bar's end
    // shortens it. With 50 filled and blocks of 10, the fifth runs from 48 to 58.
    const int len = std::min(block, length - at);
    if (len <= 0) break;
    RECT b = r;
    if (vertical) {
      b.bottom = r.bottom - at;
      b.top = b.bottom - len;
    } else {
      b.left = r.left + at;
      b.right = b.left + len;
    }
    FillSolidRect(dc, &b, color);
  }
}

LRESULT Handle(HWND hwnd, ProgressState* s, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      Redraw(hwnd);
      return 0;
    case PBM_SETRANGE: {
      // The answer holds 16 bits of each limit, so a high of 100000 set by PBM_SETRANGE32 reads
      // back here as 34464.
      const LRESULT old = MAKELONG(static_cast<unsigned>(s->low), static_cast<unsigned>(s->high));
      s->low = LOWORD(lParam);
      s->high = HIWORD(lParam);
      s->pos = Clamp(s, s->pos);
      Redraw(hwnd);
      return old;
    }
    case PBM_SETRANGE32: {
      const LRESULT old = MAKELONG(static_cast<unsigned>(s->low), static_cast<unsigned>(s->high));
      s->low = static_cast<int>(static_cast<INT_PTR>(wParam));
      s->high = static_cast<int>(lParam);
      s->pos = Clamp(s, s->pos);
      Redraw(hwnd);
      return old;
    }
    case PBM_GETRANGE: {
      if (auto* range = reinterpret_cast<PBRANGE*>(lParam)) {
        range->iLow = s->low;
        range->iHigh = s->high;
      }
      // wParam picks which limit is returned; the record in lParam is optional and gets both.
      return wParam ? s->low : s->high;
    }
    case PBM_SETPOS:
      return SetPos(hwnd, s, static_cast<int>(static_cast<INT_PTR>(wParam)));
    case PBM_DELTAPOS:
      return SetPos(hwnd, s, s->pos + static_cast<int>(static_cast<INT_PTR>(wParam)));
    case PBM_GETPOS:
      return s->pos;
    case PBM_SETSTEP: {
      const int old = s->step;
      s->step = static_cast<int>(static_cast<INT_PTR>(wParam));
      return old;
    }
    case PBM_STEPIT: {
      // Past the end the bar starts over from the beginning.
      const int old = s->pos;
      int next = s->pos + s->step;
      // With range 0 to 100 and step 10, 95 goes to 105 and wraps to 5; a step of -10 takes 3 to
      // -7 and then 93. The clamp below catches steps longer than the range.
      if (next > s->high) next = s->low + (next - s->high);
      if (next < s->low) next = s->high - (s->low - next);
      s->pos = Clamp(s, next);
      Redraw(hwnd);
      return old;
    }
    case PBM_SETBARCOLOR: {
      const COLORREF old = s->bar;
      s->bar = static_cast<COLORREF>(lParam);
      Redraw(hwnd);
      return old;
    }
    case PBM_SETBKCOLOR: {
      const COLORREF old = s->back;
      s->back = static_cast<COLORREF>(lParam);
      Redraw(hwnd);
      return old;
    }
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

constexpr ControlClass<ProgressState> kProgress{.paint = Paint, .handle = Handle};

}  // namespace

LRESULT ProgressProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return RunControl(kProgress, hwnd, message, wParam, lParam);
}

}  // namespace controls
