// Scroll bar controls (class "ScrollBar"): a range, a page and a position
// with the documented clamping, drawn with arrow buttons, a dotted track and
// a raised thumb. Clicks are reported to the parent as WM_HSCROLL or
// WM_VSCROLL with the control's handle; as with the classic control, the
// parent moves the position.
#include <algorithm>
#include <memory>

#include "platform/controls/ControlsInternal.h"
#include "platform/gdi/StylePainter.h"

namespace controls {
namespace {

// Lets the user scroll by mouse or keyboard while the position itself stays under the parent's
// control. RunControl hands paint calls to Paint and messages to Handle, with one BarState per
// window. LayoutOf turns range, page and position into offsets along the bar, and both HitTest and
// Paint go through it and PartRect, so what is drawn is also what is clicked. A press stores the
// part in the state and starts a MouseTracker, whose handlers send scroll codes until the press
// ends. The thumb only stays at a new place if the parent answers with SBM_SETPOS or
// SBM_SETSCROLLINFO.
constexpr UINT_PTR kRepeatTimer = 1;

// The 1 parts lie towards the top or left end and the 2 parts towards the bottom or right, so the
// same values serve both directions.
enum BarPart { kNone, kArrow1, kArrow2, kPage1, kPage2, kThumb };

struct BarState : ControlState {
  int min = 0;
  int max = 100;
  // Zero means that no page is set; LayoutOf then makes the thumb as long as the bar is thick.
  UINT page = 0;
  // Kept between min and MaxPos by every message that changes the range, page or position.
  int pos = 0;
  // The position under a dragged thumb. It is separate from pos, which a drag leaves alone until
  // the parent sets it.
  int trackPos = 0;
  // ESB_DISABLE_* bits; they grey single arrows and make them ignore clicks while the rest of the
  // bar works.
  UINT disabledArrows = 0;
  BarPart pressed = kNone;
  bool inside = false;  // the pointer is over the pressed part
  int grabOffset = 0;   // where in the thumb it was grabbed
  int dragThumbStart = -1;
  std::unique_ptr<MouseTracker> tracker;  // while a part is held down
};

bool Vertical(HWND hwnd) {
  return StyleOf(hwnd) & SBS_VERT;
}
// The last page must still fit in the range, so with 0 to 100 and a page of 10 the highest
// position is 100 - 9 = 91. A page of 0 or 1 leaves it at max. The result is never below min,
// which keeps every clamp to [min, MaxPos] valid even for an inverted range.
int MaxPos(const BarState* s) {
  return std::max(s->min, s->max - std::max<int>(static_cast<int>(s->page) - 1, 0));
}

// Offsets along one axis only, so the arithmetic is shared by both directions; PartRect adds the
// other axis.
struct BarLayout {
  int length = 0;      // along the bar
  int arrow = 0;       // size of each arrow button
  int thumbStart = 0;  // offset from the bar's start
  int thumbSize = 0;   // 0: no thumb
};

// A bar 200 long and 16 thick has arrows of 16 and a track of 168. With 0 to 100 and a page of 10
// the thumb is 168 * 10 / 101 = 16 long; at position 91 its offset is 168 - 16 = 152, so it runs
// from 168 to 184 and touches the second arrow.
BarLayout LayoutOf(HWND hwnd, const BarState* s) {
  RECT c;
  GetClientRect(hwnd, &c);
  BarLayout l;
  const bool v = Vertical(hwnd);
  l.length = v ? c.bottom : c.right;
  const int thickness = v ? c.right : c.bottom;
  // On a very short bar the two arrows share the length instead of overlapping.
  l.arrow = std::min(thickness, l.length / 2);
  const int track = l.length - 2 * l.arrow;
  const int range = s->max - s->min;
  // No thumb when there is nothing to scroll, no room or the control is disabled. The test for 8
  // also keeps the lower bound of the clamp below from exceeding its upper one.
  if (range <= 0 || track < 8 || !IsWindowEnabled(hwnd)) return l;
  int size = s->page
                 ? static_cast<int>(static_cast<long long>(track) * static_cast<int>(s->page) / (range + 1))
                 : thickness;
  size = std::clamp(size, 8, track);
  const int span = MaxPos(s) - s->min;
  // During a drag the thumb follows the mouse, even if the parent has not moved pos.
  const int shown = s->pressed == kThumb ? s->trackPos : s->pos;
  const int offset =
      span > 0 ? static_cast<int>(static_cast<long long>(track - size) * (shown - s->min) / span) : 0;
  l.thumbStart = l.arrow + offset;
  l.thumbSize = size;
  return l;
}

// Without a thumb kPage1 is empty and kPage2 covers the whole track. An empty rectangle never
// passes PtInRect, so HitTest cannot return a part that has no size.
RECT PartRect(HWND hwnd, const BarLayout& l, BarPart part) {
  RECT c;
  GetClientRect(hwnd, &c);
  int a = 0, b = 0;
  switch (part) {
    case kArrow1:
      a = 0, b = l.arrow;
      break;
    case kArrow2:
      a = l.length - l.arrow, b = l.length;
      break;
    case kPage1:
      a = l.arrow, b = l.thumbSize ? l.thumbStart : l.arrow;
      break;
    case kPage2:
      a = l.thumbSize ? l.thumbStart + l.thumbSize : l.length - l.arrow, b = l.length - l.arrow;
      break;
    case kThumb:
      a = l.thumbStart, b = l.thumbStart + l.thumbSize;
      break;
    default:
      break;
  }
  return Vertical(hwnd) ? RECT{0, a, c.right, b} : RECT{a, 0, b, c.bottom};
}

BarPart HitTest(HWND hwnd, const BarState* s, POINT p) {
  const BarLayout l = LayoutOf(hwnd, s);
  for (BarPart part : {kArrow1, kArrow2, kThumb, kPage1, kPage2}) {
    RECT r = PartRect(hwnd, l, part);
    if (PtInRect(&r, p)) return part;
  }
  return kNone;
}

// Only the low 16 bits of pos fit in the message: 70000 arrives as 4464. During a drag the parent
// can read the full value as nTrackPos through SBM_GETSCROLLINFO.
void Send(HWND hwnd, WORD code, int pos = 0) {
  if (HWND p = NotifyTarget(hwnd))
    SendMessage(p, Vertical(hwnd) ? WM_VSCROLL : WM_HSCROLL,
                MAKEWPARAM(code, static_cast<unsigned>(pos) & 0xFFFF), reinterpret_cast<LPARAM>(hwnd));
}

// Sends one step for the held arrow or page area. With the pointer off the part nothing is sent,
// but the timer keeps running, so scrolling resumes when the pointer returns.
void Act(HWND hwnd, BarState* s) {
  if (!s->inside) return;
  switch (s->pressed) {
    case kArrow1:
      Send(hwnd, SB_LINEUP);
      break;
    case kArrow2:
      Send(hwnd, SB_LINEDOWN);
      break;
    case kPage1:
      Send(hwnd, SB_PAGEUP);
      break;
    case kPage2:
      Send(hwnd, SB_PAGEDOWN);
      break;
    default:
      break;
  }
}

// Inverse of the offset computed in LayoutOf, rounded to the nearest position. With 152 pixels of
// travel and a span of 91, pixel 76 gives (76 * 91 + 76) / 152 = 46. Parts other than the thumb
// only update inside.
void MouseMoved(HWND hwnd, BarState* s, POINT p) {
  if (s->pressed == kThumb) {
    const BarLayout l = LayoutOf(hwnd, s);
    const int track = l.length - 2 * l.arrow - l.thumbSize;
    const int at = std::clamp((Vertical(hwnd) ? p.y : p.x) - s->grabOffset - l.arrow, 0, std::max(0, track));
    const int span = MaxPos(s) - s->min;
    const int next =
        track > 0 ? s->min + static_cast<int>((static_cast<long long>(at) * span + track / 2) / track) : s->min;
    // Several pixels can map to one position; the parent hears only of real changes.
    if (next != s->trackPos) {
      s->trackPos = next;
      Send(hwnd, SB_THUMBTRACK, next);
      Redraw(hwnd);
    }
    return;
  }
  const bool inside = HitTest(hwnd, s, p) == s->pressed;
  if (inside != s->inside) {
    s->inside = inside;
    Redraw(hwnd);
  }
}

// Holding a part down: the tracker takes the capture; its end (button up, or
// the capture lost) reports the final position and the end of the scroll.
void StartTracking(HWND hwnd, BarState* s) {
  // Replacing the tracker here would destroy one that is still in use.
  if (s->tracker && s->tracker->Tracking()) return;
  TrackHandlers h;
  h.move = [hwnd, s](const MSG& m) {
    if (m.message == WM_MOUSEMOVE) MouseMoved(hwnd, s, PointOf(m.lParam));
    return true;
  };
  h.timer = [hwnd, s](UINT_PTR id) {
    if (id != kRepeatTimer) return false;
    if (s->pressed != kNone && s->pressed != kThumb) {
      // Replaces the first, longer delay with the repeat rate. It is set before Act because the
      // parent runs inside that call, and if the press ends there, the KillTimer in the end
      // handler still comes last.
      SetTimer(hwnd, kRepeatTimer, 50, nullptr);
      Act(hwnd, s);
    }
    return true;
  };
  h.end = [hwnd, s](TrackEnd) {
    const BarPart was = s->pressed;
    // Cleared before the parent is told, so that layouts made during its handler show pos again
    // and not trackPos. If the parent leaves pos alone, the thumb jumps back.
    s->pressed = kNone;
    KillTimer(hwnd, kRepeatTimer);
    if (was == kThumb) Send(hwnd, SB_THUMBPOSITION, s->trackPos);
    Send(hwnd, SB_ENDSCROLL);
    Redraw(hwnd);
  };
  TrackOptions o;
  o.escapeCancels = false;
  s->tracker = std::make_unique<MouseTracker>(hwnd, o, h);
  s->tracker->Begin();
}

void Paint(HWND hwnd, BarState* s, HDC dc) {
  const BarLayout l = LayoutOf(hwnd, s);
  const bool enabled = IsWindowEnabled(hwnd);
  RECT c;
  GetClientRect(hwnd, &c);
  StylePainter::ScrollBarLook look;
  look.vertical = Vertical(hwnd);
  look.track = look.vertical ? RECT{0, l.arrow, c.right, l.length - l.arrow}
                             : RECT{l.arrow, 0, l.length - l.arrow, c.bottom};
  look.arrow1 = PartRect(hwnd, l, kArrow1);
  look.arrow2 = PartRect(hwnd, l, kArrow2);
  look.page1 = PartRect(hwnd, l, kPage1);
  look.page2 = PartRect(hwnd, l, kPage2);
  if (l.thumbSize) look.thumb = PartRect(hwnd, l, kThumb);
  look.arrow1Inactive = !enabled || (s->disabledArrows & ESB_DISABLE_LTUP);
  look.arrow2Inactive = !enabled || (s->disabledArrows & ESB_DISABLE_RTDN);
  // inside keeps its value after a release, but pressed is then kNone and falls to the default
  // case.
  if (s->inside) {
    switch (s->pressed) {
      case kArrow1:
        look.pressed = StylePainter::kScrollArrow1;
        break;
      case kArrow2:
        look.pressed = StylePainter::kScrollArrow2;
        break;
      case kPage1:
        look.pressed = StylePainter::kScrollPage1;
        break;
      case kPage2:
        look.pressed = StylePainter::kScrollPage2;
        break;
      case kThumb:
        look.pressed = StylePainter::kScrollThumb;
        break;
      default:
        break;
    }
  }
  StylePainter::ScrollBar(dc, look);
}

// Returns the position before the change, which SBM_SETPOS passes on as its result.
int SetPos(HWND hwnd, BarState* s, int pos, bool redraw) {
  const int old = s->pos;
  s->pos = std::clamp(pos, s->min, MaxPos(s));
  if (redraw) Redraw(hwnd);
  return old;
}

LRESULT Handle(HWND hwnd, BarState* s, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
    case WM_ENABLE:
      Redraw(hwnd);
      return 0;
    case WM_LBUTTONDOWN: {
      if (!IsWindowEnabled(hwnd)) return 0;
      POINT p = PointOf(lParam);
      const BarPart part = HitTest(hwnd, s, p);
      if (part == kNone) return 0;
      // A disabled arrow swallows the click: no press starts and the parent hears nothing.
      if ((part == kArrow1 && (s->disabledArrows & ESB_DISABLE_LTUP)) ||
          (part == kArrow2 && (s->disabledArrows & ESB_DISABLE_RTDN)))
        return 0;
      s->pressed = part;
      // Must be set before Act, which otherwise sends nothing for the first step.
      s->inside = true;
      StartTracking(hwnd, s);
      if (part == kThumb) {
        const BarLayout l = LayoutOf(hwnd, s);
        s->trackPos = s->pos;
        s->grabOffset = (Vertical(hwnd) ? p.y : p.x) - l.thumbStart;
      } else {
        // One step at once, a pause of 400 ms, then a step every 50 ms from the timer handler.
        Act(hwnd, s);
        SetTimer(hwnd, kRepeatTimer, 400, nullptr);
      }
      Redraw(hwnd);
      return 0;
    }
    case WM_MOUSEMOVE:
    case WM_TIMER:
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED: {
      // A held part follows the mouse through the tracker, which ends on button up or lost capture.
      if (!s->tracker) return 0;
      MSG m{};
      m.hwnd = hwnd;
      m.message = message;
      m.wParam = wParam;
      m.lParam = lParam;
      s->tracker->Handle(m);
      return 0;
    }
    case WM_KEYDOWN: {
      WORD code;
      switch (wParam) {
        case VK_UP:
        case VK_LEFT:
          code = SB_LINEUP;
          break;
        case VK_DOWN:
        case VK_RIGHT:
          code = SB_LINEDOWN;
          break;
        case VK_PRIOR:
          code = SB_PAGEUP;
          break;
        case VK_NEXT:
          code = SB_PAGEDOWN;
          break;
        case VK_HOME:
          code = SB_TOP;
          break;
        case VK_END:
          code = SB_BOTTOM;
          break;
        default:
          return 0;
      }
      // A key only reports; like a click, it leaves pos to the parent. Each key press is a
      // complete scroll with its own end code.
      Send(hwnd, code);
      Send(hwnd, SB_ENDSCROLL);
      return 0;
    }
    case WM_GETDLGCODE:
      // Without this a dialog would use the arrow keys to move the focus.
      return DLGC_WANTARROWS;
    case SBM_SETPOS:
      return SetPos(hwnd, s, static_cast<int>(static_cast<INT_PTR>(wParam)), lParam != 0);
    case SBM_GETPOS:
      return s->pos;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
      s->min = static_cast<int>(static_cast<INT_PTR>(wParam));
      s->max = static_cast<int>(lParam);
      const int old = s->pos;
      SetPos(hwnd, s, s->pos, message == SBM_SETRANGEREDRAW);
      // Tells whether the new range forced the position: from 80, a range of 0 to 50 without a
      // page moves it to 50 and returns 80. If it still fits, the result is 0.
      return s->pos != old ? old : 0;
    }
    case SBM_GETRANGE:
      if (wParam) *reinterpret_cast<int*>(wParam) = s->min;
      if (lParam) *reinterpret_cast<int*>(lParam) = s->max;
      return 0;
    case SBM_ENABLE_ARROWS:
      s->disabledArrows = static_cast<UINT>(wParam) & ESB_DISABLE_BOTH;
      Redraw(hwnd);
      return TRUE;
    case SBM_SETSCROLLINFO: {
      const auto* si = reinterpret_cast<const SCROLLINFO*>(lParam);
      if (!si) return s->pos;
      // The range comes first because the limits of page and position depend on it. With 0 to 100
      // a page of 500 is cut to 101, which leaves 0 as the only position.
      if (si->fMask & SIF_RANGE) {
        s->min = si->nMin;
        s->max = si->nMax;
      }
      if (si->fMask & SIF_PAGE)
        s->page = std::min<UINT>(si->nPage, static_cast<UINT>(std::max(0, s->max - s->min + 1)));
      if (si->fMask & SIF_POS) s->pos = si->nPos;
      // Runs whatever the mask says, since a new range or page alone can put the old position out
      // of bounds.
      s->pos = std::clamp(s->pos, s->min, MaxPos(s));
      if (wParam) Redraw(hwnd);
      return s->pos;
    }
    case SBM_GETSCROLLINFO: {
      auto* si = reinterpret_cast<SCROLLINFO*>(lParam);
      if (!si) return FALSE;
      if (si->fMask & SIF_RANGE) {
        si->nMin = s->min;
        si->nMax = s->max;
      }
      if (si->fMask & SIF_PAGE) si->nPage = s->page;
      if (si->fMask & SIF_POS) si->nPos = s->pos;
      if (si->fMask & SIF_TRACKPOS) si->nTrackPos = s->pressed == kThumb ? s->trackPos : s->pos;
      return TRUE;
    }
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

constexpr ControlClass<BarState> kScrollBarClass{.paint = Paint, .keepsFont = false, .handle = Handle};

}  // namespace

LRESULT ScrollBarCtlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return RunControl(kScrollBarClass, hwnd, message, wParam, lParam);
}

}  // namespace controls
