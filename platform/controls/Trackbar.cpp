// Trackbars: a thumb slid along a channel between a minimum and a maximum,
// by dragging it, clicking the channel (a page towards the click, repeated
// while held) or with the arrow, page, Home and End keys. Every move is
// reported to the parent as WM_HSCROLL or WM_VSCROLL with its TB_ code, and
// TB_ENDTRACK when the key or button is let go.
#include <algorithm>
#include <memory>

#include "platform/controls/ControlsInternal.h"
#include "platform/controls/Trackbar.h"
#include "platform/gdi/StylePainter.h"
#include "platform/window/Wheel.h"

namespace controls {
namespace {

// Keeps a position between two bounds and turns input and TBM_ messages into changes of it. The
// layout is worked out from the client size and style at each use, and drawing, hit testing and
// dragging share LayoutOf and UOf, so they agree on where a position lies. User moves go through
// UserMove, which sets and then reports; the program's messages go through SetPos or FixRange,
// which tell the parent nothing. A press on the thumb starts a MouseTracker drag, and one beside
// it starts paging on a timer with pageDir as its flag. Handle offers messages to a running drag
// before its own cases.
constexpr UINT_PTR kTrackRepeatTimer = 1;
constexpr UINT kRepeatFirst = 400;
constexpr UINT kRepeatNext = 100;
constexpr int kThumbWidth = 11;  // along the channel
constexpr int kDefaultThumbLength = 21;
constexpr int kChannelThickness = 4;
constexpr int kTicLength = 3;
constexpr int kEdgeMargin = 8;  // from the window's ends to the channel's

// FixRange and SetPos keep min <= pos <= max, which the clamps and the channel arithmetic rely on.
// A new value for min or max must therefore be followed by FixRange.
struct TrackbarState : ControlState {
  int min = 0;
  int max = 100;
  int pos = 0;
  int line = 1;
  int page = 20;
  // Set by TBM_SETPAGESIZE; from then on FixRange stops deriving the page from the range.
  bool pageSet = false;
  int ticFreq = 1;
  std::vector<int> tics;  // set with TBM_SETTIC
  int selStart = -1;
  int selEnd = -1;
  int thumbLength = kDefaultThumbLength;
  bool focused = false;
  bool dragging = false;
  // Distance from the thumb's centre to the press, subtracted during the drag so that the thumb
  // does not jump to the pointer.
  int dragOffset = 0;
  int pageDir = 0;  // channel held down: -1 towards the minimum, +1 towards the maximum
  POINT pagePoint{};
  std::unique_ptr<MouseTracker> tracker;
};

bool VerticalTrack(HWND hwnd) {
  return StyleOf(hwnd) & TBS_VERT;
}

// TrackLayout along (u) and across (v) the channel; mapped to x/y by orientation.
struct TrackLayout {
  int channelStart = 0;  // u of the minimum
  int channelEnd = 0;    // u of the maximum
  int thumbTop = 0;      // v of the thumb's near side
  int thumbLength = kDefaultThumbLength;
  int channelTop = 0;
  UINT pointing = 0;     // the thumb's point (BF_ side), 0 for a plain block
};

// The layout is written once for a horizontal bar; a vertical one swaps the two axes here, so u
// becomes y and v becomes x.
RECT Mapped(HWND hwnd, int u0, int v0, int u1, int v1) {
  return VerticalTrack(hwnd) ? RECT{v0, u0, v1, u1} : RECT{u0, v0, u1, v1};
}

// For a horizontal 200 x 30 client with tics below, the channel runs from 8 to 191 and the thumb
// is min(21, 30 - 8) = 21 long. With 5 pixels of tic room the block needs 26, so it starts at (30
// - 26) / 2 = 2.
TrackLayout LayoutOf(HWND hwnd, const TrackbarState* s) {
  RECT c;
  GetClientRect(hwnd, &c);
  const DWORD style = StyleOf(hwnd);
  const bool vertical = VerticalTrack(hwnd);
  const int along = vertical ? c.bottom : c.right;
  const int across = vertical ? c.right : c.bottom;
  TrackLayout l;
  l.channelStart = kEdgeMargin;
  l.channelEnd = std::max(l.channelStart, along - kEdgeMargin - 1);
  l.thumbLength = (style & TBS_FIXEDLENGTH) ? s->thumbLength : std::min(kDefaultThumbLength, std::max(8, across - 8));
  const bool ticsBefore = (style & (TBS_TOP | TBS_BOTH)) && !(style & TBS_NOTICKS);
  const bool ticsAfter = (!(style & TBS_TOP) || (style & TBS_BOTH)) && !(style & TBS_NOTICKS);
  const int ticRoom = kTicLength + 2;
  const int need = l.thumbLength + (ticsBefore ? ticRoom : 0) + (ticsAfter ? ticRoom : 0);
  l.thumbTop = std::max(0, (across - need) / 2) + (ticsBefore ? ticRoom : 0);
  if (style & TBS_BOTH)
    l.pointing = 0;
  else if (style & TBS_TOP)
    l.pointing = vertical ? BF_LEFT : BF_TOP;
  else
    l.pointing = vertical ? BF_RIGHT : BF_BOTTOM;
  // The channel runs through the middle of the thumb's block.
  const int tip = l.pointing ? kThumbWidth / 2 : 0;
  // The pointed end takes `tip` pixels off the block. A point at the top or left pushes the block
  // down by that much; one at the other side leaves its start alone. Continuing the example: (21 -
  // 5 - 4) / 2 = 6 puts the channel at 8.
  const int blockTop = (l.pointing == BF_TOP || l.pointing == BF_LEFT) ? l.thumbTop + tip : l.thumbTop;
  l.channelTop = blockTop + (l.thumbLength - tip - kChannelThickness) / 2;
  return l;
}

int Range(const TrackbarState* s) {
  return std::max(0, s->max - s->min);
}

// An empty range would divide by zero, so it puts the thumb at the start. The product is 64 bits
// wide because a large range times the pixel span can exceed an int. With the channel 8..191 and
// the range 0..100, position 50 gives 8 + 183 * 50 / 100 = 99.
int UOf(const TrackLayout& l, const TrackbarState* s, int pos) {
  if (Range(s) == 0) return l.channelStart;
  const long long span = l.channelEnd - l.channelStart;
  return l.channelStart + static_cast<int>(span * (pos - s->min) / Range(s));
}

// The inverse of UOf, rounded to the nearest position: half the span is added, or subtracted left
// of the channel, before dividing. On the same channel u = 99 gives (9100 + 91) / 183 = 50. Points
// beyond the ends clamp to min or max.
int PosOfU(const TrackLayout& l, const TrackbarState* s, int u) {
  const int span = std::max(1, l.channelEnd - l.channelStart);
  const long long offset = static_cast<long long>(u - l.channelStart) * Range(s);
  const int pos = s->min + static_cast<int>((offset + (offset >= 0 ? span / 2 : -span / 2)) / span);
  return std::clamp(pos, s->min, s->max);
}

// The width is odd, so the rectangle reaches 5 pixels to each side of the centre pixel; BeginDrag
// gets that pixel back by halving the sum of the edges.
RECT ThumbRect(HWND hwnd, const TrackbarState* s) {
  const TrackLayout l = LayoutOf(hwnd, s);
  const int u = UOf(l, s, s->pos);
  return Mapped(hwnd, u - kThumbWidth / 2, l.thumbTop, u - kThumbWidth / 2 + kThumbWidth, l.thumbTop + l.thumbLength);
}

// Reaches two pixels past both end positions; the + 3 is an exclusive right edge.
RECT ChannelRect(HWND hwnd, const TrackbarState* s) {
  const TrackLayout l = LayoutOf(hwnd, s);
  return Mapped(hwnd, l.channelStart - 2, l.channelTop, l.channelEnd + 3, l.channelTop + kChannelThickness);
}

// The interior tics: those set one by one, or every ticFreq with TBS_AUTOTICKS.
std::vector<int> Tics(HWND hwnd, const TrackbarState* s) {
  std::vector<int> out = s->tics;
  if ((StyleOf(hwnd) & TBS_AUTOTICKS) && s->ticFreq > 0) {
    // Not more tics than the channel has pixels.
    const TrackLayout l = LayoutOf(hwnd, s);
    const int pixels = std::max(1, l.channelEnd - l.channelStart);
    // The step doubles until the tics lie at least about two pixels apart. With a range of 1000, a
    // frequency of 1 and 183 pixels it goes 1, 2, 4, 8, 16, since 1000 / 16 = 62 is the first
    // result not above 91.
    int step = s->ticFreq;
    while (Range(s) / step > pixels / 2) step *= 2;
    for (int p = s->min + step; p < s->max; p += step) out.push_back(p);
  }
  // A tic set by hand may coincide with an automatic one. Sorting and dropping duplicates gives
  // TBM_GETTIC and TBM_GETTICPOS a stable, ascending index.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// Only the two thumb codes carry a position, cut to 16 bits; for the other codes the parent reads
// TBM_GETPOS, which returns the full value.
void Notify(HWND hwnd, const TrackbarState* s, WORD code) {
  const WORD pos = (code == TB_THUMBTRACK || code == TB_THUMBPOSITION) ? static_cast<WORD>(s->pos) : 0;
  if (HWND p = NotifyTarget(hwnd))
    SendMessage(p, VerticalTrack(hwnd) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, pos), reinterpret_cast<LPARAM>(hwnd));
}

// Clamps first and returns false when nothing changed, which also saves the repaint.
bool SetPos(HWND hwnd, TrackbarState* s, int pos) {
  pos = std::clamp(pos, s->min, std::max(s->min, s->max));
  if (pos == s->pos) return false;
  s->pos = pos;
  Redraw(hwnd);
  return true;
}

// Moves as the user does, telling the parent with `code`.
void UserMove(HWND hwnd, TrackbarState* s, int pos, WORD code) {
  // The parent is told even when the clamp left the position as it was, for example for an arrow
  // key at the end of the range.
  SetPos(hwnd, s, pos);
  Notify(hwnd, s, code);
}

void FixRange(HWND hwnd, TrackbarState* s) {
  if (s->max < s->min) s->max = s->min;
  if (!s->pageSet) s->page = std::max(1, Range(s) / 5);
  s->pos = std::clamp(s->pos, s->min, s->max);
  (void)hwnd;
}

void Paint(HWND hwnd, TrackbarState* s, HDC dc) {
  RECT c;
  GetClientRect(hwnd, &c);
  HBRUSH back = ParentBrush(hwnd, dc, WM_CTLCOLORSTATIC, COLOR_3DFACE);
  FillRect(dc, &c, back);
  const DWORD style = StyleOf(hwnd);
  const bool vertical = VerticalTrack(hwnd);
  const TrackLayout l = LayoutOf(hwnd, s);
  RECT selection{};
  // The defaults of -1 and -1 fail the second test, so nothing is selected until both ends are
  // given. An end beyond max is cut to it, and b + 1 makes the last pixel part of the selection.
  if ((style & TBS_ENABLESELRANGE) && s->selStart >= s->min && s->selEnd > s->selStart) {
    const int a = UOf(l, s, s->selStart), b = UOf(l, s, std::min(s->selEnd, s->max));
    selection = Mapped(hwnd, a, l.channelTop + 1, b + 1, l.channelTop + kChannelThickness - 1);
  }
  StylePainter::TrackbarChannel(dc, ChannelRect(hwnd, s), selection);
  if (!(style & TBS_NOTICKS)) {
    std::vector<int> tics = Tics(hwnd, s);
    // Tics leaves the two ends out; they are added first and last so that the loop can tell them
    // by index and draw them one pixel longer.
    tics.insert(tics.begin(), s->min);
    tics.push_back(s->max);
    const bool before = style & (TBS_TOP | TBS_BOTH);
    const bool after = !(style & TBS_TOP) || (style & TBS_BOTH);
    for (size_t k = 0; k < tics.size(); ++k) {
      const int u = UOf(l, s, tics[k]);
      const int len = (k == 0 || k + 1 == tics.size()) ? kTicLength + 1 : kTicLength;
      if (after) {
        const int v = l.thumbTop + l.thumbLength + 2;
        if (vertical)
          StylePainter::TrackbarTic(dc, v, u, len, true);
        else
          StylePainter::TrackbarTic(dc, u, v, len, false);
      }
      if (before) {
        // Measured back from the thumb, so the longer end tics grow outwards and leave the same
        // gap of two pixels.
        const int v = l.thumbTop - 2 - len;
        if (vertical)
          StylePainter::TrackbarTic(dc, v, u, len, true);
        else
          StylePainter::TrackbarTic(dc, u, v, len, false);
      }
    }
  }
  if (!(style & TBS_NOTHUMB))
    StylePainter::TrackbarThumb(dc, ThumbRect(hwnd, s), l.pointing, s->dragging, !IsWindowEnabled(hwnd));
  if (s->focused) {
    RECT f = c;
    DrawFocusRect(dc, &f);
  }
}

void StopPaging(HWND hwnd, TrackbarState* s) {
  if (!s->pageDir) return;
  s->pageDir = 0;
  KillTimer(hwnd, kTrackRepeatTimer);
}

// One page towards the held point; stops once the thumb is under it.
void PageStep(HWND hwnd, TrackbarState* s) {
  const RECT thumb = ThumbRect(hwnd, s);
  const int u = VerticalTrack(hwnd) ? s->pagePoint.y : s->pagePoint.x;
  const int lo = VerticalTrack(hwnd) ? thumb.top : thumb.left, hi = VerticalTrack(hwnd) ? thumb.bottom : thumb.right;
  // Returning here does not end the paging: pageDir stays set, so moving the held pointer further
  // lets the next timer tick go on. On the channel 8..191 with range 0..100 and page 20, a press
  // at 100 steps to 20, 40 and 60, where the thumb covers 112..122 and has passed the point.
  if ((s->pageDir < 0 && u >= lo) || (s->pageDir > 0 && u < hi)) return;
  UserMove(hwnd, s, s->pos + s->pageDir * s->page, s->pageDir < 0 ? TB_PAGEUP : TB_PAGEDOWN);
}

// Starts a drag that the tracker then drives through the two handlers. They capture only the
// window and look the state up again on each call, so they do nothing once the state is gone.
void BeginDrag(HWND hwnd, TrackbarState* s, POINT p) {
  const RECT thumb = ThumbRect(hwnd, s);
  const int center = VerticalTrack(hwnd) ? (thumb.top + thumb.bottom) / 2 : (thumb.left + thumb.right) / 2;
  s->dragOffset = (VerticalTrack(hwnd) ? p.y : p.x) - center;
  s->dragging = true;
  Redraw(hwnd);
  TrackHandlers h;
  h.move = [hwnd](const MSG& m) {
    auto* st = StateOf<TrackbarState>(hwnd);
    if (!st || m.hwnd != hwnd) return true;
    const POINT at = PointOf(m.lParam);
    const TrackLayout l = LayoutOf(hwnd, st);
    const int pos = PosOfU(l, st, (VerticalTrack(hwnd) ? at.y : at.x) - st->dragOffset);
    // Pointer movement within one position sends nothing, so the parent hears TB_THUMBTRACK only
    // for real changes.
    if (pos != st->pos) UserMove(hwnd, st, pos, TB_THUMBTRACK);
    return true;
  };
  h.end = [hwnd](TrackEnd) {
    auto* st = StateOf<TrackbarState>(hwnd);
    if (!st) return;
    // Cleared before the parent is told, so the thumb is no longer drawn pressed when its handler
    // repaints.
    st->dragging = false;
    Redraw(hwnd);
    Notify(hwnd, st, TB_THUMBPOSITION);
    Notify(hwnd, st, TB_ENDTRACK);
  };
  TrackOptions o;
  o.endButtons = MK_LBUTTON;
  o.escapeCancels = false;
  // A finished tracker stays here until the next drag or Destroy replaces it; Handle asks
  // Tracking() before using it.
  s->tracker = std::make_unique<MouseTracker>(hwnd, o, h);
  s->tracker->Begin();
}

void Destroy(HWND hwnd, TrackbarState* s) {
  s->tracker.reset();
  KillTimer(hwnd, kTrackRepeatTimer);
}

LRESULT Handle(HWND hwnd, TrackbarState* s, UINT message, WPARAM wParam, LPARAM lParam) {
  if (s->tracker && s->tracker->Tracking()) {
    MSG m{};
    m.hwnd = hwnd;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    if (s->tracker->Handle(m)) return 0;
  }
  switch (message) {
    case TBM_GETPOS:
      return s->pos;
    case TBM_GETRANGEMIN:
      return s->min;
    case TBM_GETRANGEMAX:
      return s->max;
    case TBM_SETPOS:
      SetPos(hwnd, s, static_cast<int>(lParam));
      return 0;
    case TBM_SETRANGE:
      // Both ends are signed 16-bit halves of lParam. A wider range has to be set with
      // TBM_SETRANGEMIN and TBM_SETRANGEMAX.
      s->min = static_cast<SHORT>(LOWORD(lParam));
      s->max = static_cast<SHORT>(HIWORD(lParam));
      FixRange(hwnd, s);
      if (wParam) Redraw(hwnd);
      return 0;
    case TBM_SETRANGEMIN:
      s->min = static_cast<int>(lParam);
      FixRange(hwnd, s);
      if (wParam) Redraw(hwnd);
      return 0;
    case TBM_SETRANGEMAX:
      s->max = static_cast<int>(lParam);
      FixRange(hwnd, s);
      if (wParam) Redraw(hwnd);
      return 0;
    case TBM_SETTIC:
      // The ends are refused because they have tics of their own, which TBM_GETNUMTICS counts with
      // its + 2.
      if (static_cast<int>(lParam) <= s->min || static_cast<int>(lParam) >= s->max) return FALSE;
      s->tics.push_back(static_cast<int>(lParam));
      Redraw(hwnd);
      return TRUE;
    case TBM_CLEARTICS:
      s->tics.clear();
      if (wParam) Redraw(hwnd);
      return 0;
    case TBM_GETNUMTICS:
      return (StyleOf(hwnd) & TBS_NOTICKS) ? 0 : static_cast<LRESULT>(Tics(hwnd, s).size() + 2);
    case TBM_GETTIC: {
      const std::vector<int> tics = Tics(hwnd, s);
      return wParam < tics.size() ? tics[wParam] : -1;
    }
    case TBM_GETTICPOS: {
      const std::vector<int> tics = Tics(hwnd, s);
      if (wParam >= tics.size()) return -1;
      return UOf(LayoutOf(hwnd, s), s, tics[wParam]);
    }
    case TBM_SETTICFREQ:
      s->ticFreq = std::max(1, static_cast<int>(wParam));
      Redraw(hwnd);
      return 0;
    case TBM_SETSEL:
      s->selStart = static_cast<SHORT>(LOWORD(lParam));
      s->selEnd = static_cast<SHORT>(HIWORD(lParam));
      if (wParam) Redraw(hwnd);
      return 0;
    case TBM_SETSELSTART:
      s->selStart = static_cast<int>(lParam);
      if (wParam) Redraw(hwnd);
      return 0;
    case TBM_SETSELEND:
      s->selEnd = static_cast<int>(lParam);
      if (wParam) Redraw(hwnd);
      return 0;
    case TBM_GETSELSTART:
      return s->selStart;
    case TBM_GETSELEND:
      return s->selEnd;
    case TBM_CLEARSEL:
      s->selStart = s->selEnd = -1;
      if (wParam) Redraw(hwnd);
      return 0;
    case TBM_SETPAGESIZE: {
      const int old = s->page;
      s->page = std::max(1, static_cast<int>(lParam));
      s->pageSet = true;
      return old;
    }
    case TBM_GETPAGESIZE:
      return s->page;
    case TBM_SETLINESIZE: {
      const int old = s->line;
      s->line = std::max(1, static_cast<int>(lParam));
      return old;
    }
    case TBM_GETLINESIZE:
      return s->line;
    case TBM_GETTHUMBRECT:
      if (auto* r = reinterpret_cast<RECT*>(lParam)) *r = ThumbRect(hwnd, s);
      return 0;
    case TBM_GETCHANNELRECT:
      if (auto* r = reinterpret_cast<RECT*>(lParam)) *r = ChannelRect(hwnd, s);
      return 0;
    case TBM_SETTHUMBLENGTH:
      // Stored whatever the style, but LayoutOf uses it only with TBS_FIXEDLENGTH;
      // TBM_GETTHUMBLENGTH returns the length actually drawn.
      s->thumbLength = std::max(4, static_cast<int>(wParam));
      Redraw(hwnd);
      return 0;
    case TBM_GETTHUMBLENGTH:
      return LayoutOf(hwnd, s).thumbLength;
    case WM_GETDLGCODE:
      // Without this a dialog would take the arrow keys to move the focus.
      return DLGC_WANTARROWS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      s->focused = message == WM_SETFOCUS;
      Redraw(hwnd);
      return 0;
    case WM_SIZE:
    case WM_ENABLE:
      Redraw(hwnd);
      return 0;
    case WM_LBUTTONDOWN: {
      if (GetFocus() != hwnd) SetFocus(hwnd);
      const POINT p = PointOf(lParam);
      const RECT thumb = ThumbRect(hwnd, s);
      if (!(StyleOf(hwnd) & TBS_NOTHUMB) && PtInRect(&thumb, p)) {
        BeginDrag(hwnd, s, p);
        return 0;
      }
      const int u = VerticalTrack(hwnd) ? p.y : p.x;
      const int lo = VerticalTrack(hwnd) ? thumb.top : thumb.left;
      s->pageDir = u < lo ? -1 : 1;
      s->pagePoint = p;
      // The capture keeps the button's release coming here even when it happens outside the
      // window.
      SetCapture(hwnd);
      PageStep(hwnd, s);
      SetTimer(hwnd, kTrackRepeatTimer, kRepeatFirst, nullptr);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (s->pageDir) s->pagePoint = PointOf(lParam);
      return 0;
    case WM_TIMER:
      if (wParam == kTrackRepeatTimer) {
        if (!s->pageDir) {
          KillTimer(hwnd, kTrackRepeatTimer);
          return 0;
        }
        PageStep(hwnd, s);
        // Setting the same timer id again replaces the first, longer delay with the short repeat.
        SetTimer(hwnd, kTrackRepeatTimer, kRepeatNext, nullptr);
        return 0;
      }
      break;
    case WM_LBUTTONUP:
      if (s->pageDir) {
        // pageDir must be cleared before ReleaseCapture, which sends WM_CAPTURECHANGED; that case
        // would otherwise report TB_ENDTRACK a second time.
        StopPaging(hwnd, s);
        ReleaseCapture();
        Notify(hwnd, s, TB_ENDTRACK);
      }
      return 0;
    case WM_CAPTURECHANGED:
      // The capture was taken away while the button was held; the paging ends here as it would on
      // release.
      if (s->pageDir) {
        StopPaging(hwnd, s);
        Notify(hwnd, s, TB_ENDTRACK);
      }
      return 0;
    case WM_KEYDOWN: {
      switch (wParam) {
        case VK_LEFT:
        case VK_UP:
          UserMove(hwnd, s, s->pos - s->line, TB_LINEUP);
          return 0;
        case VK_RIGHT:
        case VK_DOWN:
          UserMove(hwnd, s, s->pos + s->line, TB_LINEDOWN);
          return 0;
        case VK_PRIOR:
          UserMove(hwnd, s, s->pos - s->page, TB_PAGEUP);
          return 0;
        case VK_NEXT:
          UserMove(hwnd, s, s->pos + s->page, TB_PAGEDOWN);
          return 0;
        case VK_HOME:
          UserMove(hwnd, s, s->min, TB_TOP);
          return 0;
        case VK_END:
          UserMove(hwnd, s, s->max, TB_BOTTOM);
          return 0;
        default:
          break;
      }
      break;
    }
    case WM_MOUSEWHEEL: {
      // A notch up moves a line towards the minimum, as the Up key does.
      const WheelSteps steps = TakeWheelSteps(hwnd, SB_VERT, message, wParam, 1);
      if (steps.count == 0) return 0;
      UserMove(hwnd, s, s->pos + steps.count * s->line, steps.count < 0 ? TB_LINEUP : TB_LINEDOWN);
      // The wheel has no key-up to follow, so the end of the move is reported at once.
      Notify(hwnd, s, TB_ENDTRACK);
      return 0;
    }
    case WM_KEYUP:
      switch (wParam) {
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
        case VK_PRIOR:
        case VK_NEXT:
        case VK_HOME:
        case VK_END:
          Notify(hwnd, s, TB_ENDTRACK);
          return 0;
        default:
          break;
      }
      break;
    default:
      break;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

// The members are given by position, so this line depends on the order in which ControlClass
// declares them.
const ControlClass<TrackbarState> kTrackbarClass{nullptr, Destroy, Paint, true, nullptr, Handle};

}  // namespace

LRESULT TrackbarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return RunControl(kTrackbarClass, hwnd, message, wParam, lParam);
}

}  // namespace controls
