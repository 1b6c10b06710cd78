/*
 * Keeps the range, page and position of each window's two built-in scroll bars, works out where
 * their parts lie, and runs the mouse while one is held down. The setters funnel into
 * SetScrollInfo, which limits the values, shows, hides or disables the bar and redraws the frame.
 * GetScrollBarLayout turns those numbers into rectangles, and TrackWindowScrollBar uses the same
 * rectangles for hit testing and turns mouse movement back into positions. Tracking only sends
 * scroll messages: the window has to set its new position itself. SB_CTL calls are forwarded as
 * messages to the control.
 */
#include "platform/window/ScrollBar.h"

#include <algorithm>
#include <map>

#include "platform/window/SystemMetrics.h"
#include "platform/window/TrackLoop.h"
#include "platform/window/WindowHost.h"

namespace {

struct Bar {
  SCROLLINFO info;
  // The ESB_DISABLE_ bits; ESB_DISABLE_BOTH turns off the whole bar, thumb included.
  UINT disabled = 0;
  // The part held by the mouse: 1 the left or top arrow, 2 the right or bottom one, 3 the thumb, 0
  // none of these.
  int pressed = 0;
};
struct Bars {
  Bar bars[2];
};
std::map<HWND, Bars> g_bars;

// Null for a dead window or a bar other than SB_HORZ and SB_VERT, and, without create, for a
// window with no state yet. The pointer survives later insertions, as map nodes do not move, but
// not the removal of its window's entry.
Bar* Get(HWND hwnd, int bar, bool create) {
  if (!IsWindow(hwnd) || (bar != SB_HORZ && bar != SB_VERT)) return nullptr;
  auto it = g_bars.find(hwnd);
  if (it == g_bars.end()) {
    if (!create) return nullptr;
    // Entries of destroyed windows are swept out only here, when a new one is needed and more than
    // 64 exist.
    if (g_bars.size() > 64)
      for (auto i = g_bars.begin(); i != g_bars.end();) i = IsWindow(i->first) ? std::next(i) : g_bars.erase(i);
    it = g_bars.emplace(hwnd, Bars{}).first;
  }
  return &it->second.bars[bar];
}

DWORD StyleBit(int bar) { return bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL; }

bool Shown(HWND hwnd, int bar) { return (GetWindowLong(hwnd, GWL_STYLE) & StyleBit(bar)) != 0; }

// The position may go no further than the last full page.
int MaxPos(const SCROLLINFO& s) {
  // The range includes both ends, hence the minus one: 0 to 99 with a page of 10 ends at 90, which
  // shows 90 to 99. A page of 0 lets the position reach nMax.
  int page = s.nPage ? static_cast<int>(s.nPage) - 1 : 0;
  return std::max(s.nMin, s.nMax - page);
}

bool Scrolls(const SCROLLINFO& s) {
  // A page that covers the whole range leaves nothing to scroll: with 0 to 99, a page of 99
  // scrolls and a page of 100 does not.
  return s.nMax > s.nMin && (s.nPage == 0 || static_cast<long long>(s.nPage) <= static_cast<long long>(s.nMax) - s.nMin);
}

void Redraw(HWND hwnd) { RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE); }

void SetShown(HWND hwnd, int bar, bool show) {
  DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
  DWORD want = show ? (style | StyleBit(bar)) : (style & ~StyleBit(bar));
  // Stops here when the style already matches, which spares a frame change on every scroll update.
  if (want == style) return;
  SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG>(want));
  // A bar takes its room from the client area, so the frame must be worked out again after the
  // style changes.
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

// A scroll bar control keeps its own state: SB_CTL calls go to it as messages.
constexpr UINT kSetControlScrollInfo = 0x00E9;  // SBM_SETSCROLLINFO
constexpr UINT kGetControlScrollInfo = 0x00EA;  // SBM_GETSCROLLINFO

}  // namespace

int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* info, BOOL redraw) {
  if (bar == SB_CTL) {
    if (!info || !IsWindow(hwnd)) return 0;
    return static_cast<int>(SendMessage(hwnd, kSetControlScrollInfo, redraw, reinterpret_cast<LPARAM>(info)));
  }
  Bar* b = Get(hwnd, bar, true);
  if (!b || !info) return 0;
  SCROLLINFO& s = b->info;
  if (info->fMask & SIF_RANGE) {
    s.nMin = info->nMin;
    s.nMax = info->nMax;
  }
  if (info->fMask & SIF_PAGE) s.nPage = info->nPage;
  // The page never exceeds the range.
  const long long range = static_cast<long long>(s.nMax) - s.nMin + 1;
  // Counted in 64 bits, so that extreme limits do not overflow. For 0 to 99 the range is 100, and
  // a page of 150 is cut to 100; a reversed range leaves no page.
  if (range <= 0)
    s.nPage = 0;
  else if (static_cast<long long>(s.nPage) > range)
    s.nPage = static_cast<UINT>(range);
  if (info->fMask & SIF_POS) s.nPos = info->nPos;
  // Done after range and page are settled, and even when no position was given: at 90 with a page
  // of 10, lowering nMax from 99 to 49 pulls the position to 40. MaxPos is never below nMin, which
  // std::clamp needs.
  s.nPos = std::clamp(s.nPos, s.nMin, MaxPos(s));
  // A call that sets only the position leaves the bar's visibility and disabled arrows alone.
  if (info->fMask & (SIF_RANGE | SIF_PAGE)) {
    const bool scrolls = Scrolls(s);
    // With SIF_DISABLENOSCROLL a bar with nothing to scroll stays in view but disabled; otherwise
    // it is hidden.
    if (info->fMask & SIF_DISABLENOSCROLL) {
      b->disabled = scrolls ? 0 : ESB_DISABLE_BOTH;
      if (!scrolls) SetShown(hwnd, bar, true);
    } else {
      b->disabled = 0;
      SetShown(hwnd, bar, scrolls);
    }
  }
  if (redraw && Shown(hwnd, bar)) Redraw(hwnd);
  // The position after limiting, which may differ from the one asked for.
  return s.nPos;
}

BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* info) {
  if (!info || !IsWindow(hwnd)) return FALSE;
  if (bar == SB_CTL) return SendMessage(hwnd, kGetControlScrollInfo, 0, reinterpret_cast<LPARAM>(info)) != 0;
  Bar* b = Get(hwnd, bar, false);
  SCROLLINFO s = b ? b->info : SCROLLINFO{};
  // A bar that is shown but was never set up answers with default values; only one with neither
  // state nor style fails.
  if (!b && !Shown(hwnd, bar)) return FALSE;
  if (info->fMask & SIF_RANGE) {
    info->nMin = s.nMin;
    info->nMax = s.nMax;
  }
  if (info->fMask & SIF_PAGE) info->nPage = s.nPage;
  if (info->fMask & SIF_POS) info->nPos = s.nPos;
  if (info->fMask & SIF_TRACKPOS) info->nTrackPos = s.nTrackPos;
  return TRUE;
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
  if (bar == SB_CTL) {
    const int old = GetScrollPos(hwnd, bar);
    SCROLLINFO si;
    si.fMask = SIF_POS;
    si.nPos = pos;
    SetScrollInfo(hwnd, bar, &si, redraw);
    return old;
  }
  Bar* b = Get(hwnd, bar, true);
  if (!b) return 0;
  // Read before the change, since SetScrollInfo returns the new position and this function the old
  // one.
  const int old = b->info.nPos;
  SCROLLINFO si;
  si.fMask = SIF_POS;
  si.nPos = pos;
  SetScrollInfo(hwnd, bar, &si, redraw);
  return old;
}

int GetScrollPos(HWND hwnd, int bar) {
  if (bar == SB_CTL) {
    SCROLLINFO si;
    si.fMask = SIF_POS;
    return GetScrollInfo(hwnd, bar, &si) ? si.nPos : 0;
  }
  Bar* b = Get(hwnd, bar, false);
  return b ? b->info.nPos : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw) {
  // Creates the state if needed, so here a failure means a bad window or bar.
  if (bar != SB_CTL && !Get(hwnd, bar, true)) return FALSE;
  SCROLLINFO si;
  si.fMask = SIF_RANGE;
  si.nMin = minPos;
  si.nMax = maxPos;
  SetScrollInfo(hwnd, bar, &si, redraw);
  return TRUE;
}

BOOL GetScrollRange(HWND hwnd, int bar, int* minPos, int* maxPos) {
  if (bar == SB_CTL) {
    SCROLLINFO si;
    si.fMask = SIF_RANGE;
    // A control that does not answer reports an empty range of 0 to 0.
    if (!GetScrollInfo(hwnd, bar, &si)) si.nMin = si.nMax = 0;
    if (minPos) *minPos = si.nMin;
    if (maxPos) *maxPos = si.nMax;
    return IsWindow(hwnd);
  }
  Bar* b = Get(hwnd, bar, false);
  if (minPos) *minPos = b ? b->info.nMin : 0;
  if (maxPos) *maxPos = b ? b->info.nMax : 0;
  return IsWindow(hwnd);
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show) {
  if (!IsWindow(hwnd)) return FALSE;
  // Changes the style alone. The next SetScrollInfo with a range or page may show or hide the bar
  // again.
  if (bar == SB_BOTH || bar == SB_HORZ) SetShown(hwnd, SB_HORZ, show);
  if (bar == SB_BOTH || bar == SB_VERT) SetShown(hwnd, SB_VERT, show);
  return TRUE;
}

BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows) {
  bool changed = false;
  for (int b : {SB_HORZ, SB_VERT}) {
    if (bar != SB_BOTH && static_cast<int>(bar) != b) continue;
    Bar* s = Get(hwnd, b, true);
    if (!s) return FALSE;
    // Tells whether any bar's setting differed. FALSE therefore also means that the arrows were
    // already in the requested state.
    changed = changed || s->disabled != arrows;
    s->disabled = arrows;
  }
  if (changed) Redraw(hwnd);
  return changed;
}

bool ScrollBarScrolls(HWND hwnd, int bar) {
  if (!IsWindow(hwnd) || (bar != SB_HORZ && bar != SB_VERT) || !Shown(hwnd, bar)) return false;
  const Bar* b = Get(hwnd, bar, false);
  // A shown bar without stored state has nothing to scroll.
  return b && b->disabled != ESB_DISABLE_BOTH && Scrolls(b->info);
}

ScrollBarLayout GetScrollBarLayout(HWND hwnd, int bar) {
  ScrollBarLayout l;
  if (!IsWindow(hwnd) || !Shown(hwnd, bar)) return l;
  l.visible = true;
  Bar* b = Get(hwnd, bar, true);
  // The bar lies along the client area's right or bottom edge.
  RECT c = GetClientOffsetRect(hwnd);
  const int size = GetSystemMetrics(bar == SB_VERT ? SM_CXVSCROLL : SM_CYHSCROLL);
  const bool vert = bar == SB_VERT;
  if (vert)
    l.bar = RECT{c.right, c.top, c.right + size, c.bottom};
  else
    l.bar = RECT{c.left, c.bottom, c.right, c.bottom + size};
  const int length = vert ? RectHeight(l.bar) : RectWidth(l.bar);
  // On a bar too short for two full arrows each gets half, so they never overlap.
  const int arrow = std::min(size, length / 2);
  if (vert) {
    l.arrow1 = RECT{l.bar.left, l.bar.top, l.bar.right, l.bar.top + arrow};
    l.arrow2 = RECT{l.bar.left, l.bar.bottom - arrow, l.bar.right, l.bar.bottom};
  } else {
    l.arrow1 = RECT{l.bar.left, l.bar.top, l.bar.left + arrow, l.bar.bottom};
    l.arrow2 = RECT{l.bar.right - arrow, l.bar.top, l.bar.right, l.bar.bottom};
  }
  l.disabledArrows = b->disabled;
  l.enabled = b->disabled != ESB_DISABLE_BOTH && IsWindowEnabled(hwnd);
  l.pressedPart = b->pressed;
  const SCROLLINFO& s = b->info;
  const int track = length - 2 * arrow;
  // The thumb stays empty when it cannot move or the track is under 8 pixels. That minimum also
  // keeps the clamp below valid, its lower bound being 8.
  if (Scrolls(s) && l.enabled && track >= 8) {
    const long long range = static_cast<long long>(s.nMax) - s.nMin + 1;
    // The thumb takes the page's share of the track. With a length of 200 and arrows of 16 the
    // track is 168, and a page of 25 in 0 to 99 gives 168 * 25 / 100 = 42.
    int thumb = s.nPage ? static_cast<int>(track * static_cast<long long>(s.nPage) / range) : size;
    thumb = std::clamp(thumb, 8, track);
    const int span = MaxPos(s) - s.nMin;
    // A dragged thumb follows the mouse through nTrackPos, even if the window has not taken over
    // the position.
    const int pos = b->pressed == 3 ? s.nTrackPos : s.nPos;
    // The free track is spread over the reachable positions: in that example the span is 75, so
    // position 30 lies 126 * 30 / 75 = 50 pixels past the first arrow.
    const int offset = span > 0 ? static_cast<int>(static_cast<long long>(track - thumb) * (pos - s.nMin) / span) : 0;
    if (vert)
      l.thumb = RECT{l.bar.left, l.arrow1.bottom + offset, l.bar.right, l.arrow1.bottom + offset + thumb};
    else
      l.thumb = RECT{l.arrow1.right + offset, l.bar.top, l.arrow1.right + offset + thumb, l.bar.bottom};
  }
  return l;
}

void TrackWindowScrollBar(HWND hwnd, int bar, POINT screen) {
  Bar* b = Get(hwnd, bar, true);
  if (!b) return;
  ScrollBarLayout l = GetScrollBarLayout(hwnd, bar);
  if (!l.visible || !l.enabled) return;
  RECT wr;
  GetWindowRect(hwnd, &wr);
  const bool vert = bar == SB_VERT;
  const UINT message = vert ? WM_VSCROLL : WM_HSCROLL;
  // The layout is in window coordinates, so screen points are shifted by the window's corner as it
  // stood when tracking began.
  auto local = [&](POINT p) { return POINT{p.x - wr.left, p.y - wr.top}; };
  POINT at = local(screen);
  // 0xFFFF means that no step message belongs to the part, as for the thumb.
  WORD code = 0xFFFF;
  int part = 0;
  if (PtInRect(&l.arrow1, at) && !(l.disabledArrows & ESB_DISABLE_LTUP)) {
    code = SB_LINEUP;
    part = 1;
  } else if (PtInRect(&l.arrow2, at) && !(l.disabledArrows & ESB_DISABLE_RTDN)) {
    code = SB_LINEDOWN;
    part = 2;
  } else if (PtInRect(&l.thumb, at)) {
    part = 3;
  } else if (!IsRectEmpty(&l.thumb)) {
    const bool before = vert ? at.y < l.thumb.top : at.x < l.thumb.left;
    code = before ? SB_PAGEUP : SB_PAGEDOWN;
  }
  // Nothing to track, for example on a disabled arrow of a bar without a thumb.
  if (code == 0xFFFF && part != 3) return;
  // How far into the thumb the press was. Subtracting it while dragging keeps the thumb from
  // jumping to the cursor.
  const int grab = vert ? at.y - l.thumb.top : at.x - l.thumb.left;
  b->pressed = part;
  b->info.nTrackPos = b->info.nPos;
  Redraw(hwnd);
  // The first step goes out at once, before any repeat.
  if (code != 0xFFFF) SendMessage(hwnd, message, MAKEWPARAM(code, 0), 0);
  // Held arrows and page areas repeat, first after a pause.
  const UINT_PTR timer = 0xFFF0;
  // 350 ms before the first repeat, then every 50 ms, as the handler sets the same timer again.
  SetTimer(hwnd, timer, 350, nullptr);
  TrackHandlers handlers;
  handlers.timer = [&](UINT_PTR id) {
    if (id != timer) return false;
    SetTimer(hwnd, timer, 50, nullptr);
    if (code == 0xFFFF) return true;
    // Read again each time, since the window's answer to the last message may have moved the
    // thumb.
    l = GetScrollBarLayout(hwnd, bar);
    POINT cur;
    GetCursorPos(&cur);
    cur = local(cur);
    // Page repeats stop once the thumb reaches the cursor.
    bool go = part != 0 || (code == SB_PAGEUP ? (vert ? cur.y < l.thumb.top : cur.x < l.thumb.left)
                                              : (vert ? cur.y >= l.thumb.bottom : cur.x >= l.thumb.right));
    if (go) SendMessage(hwnd, message, MAKEWPARAM(code, 0), 0);
    return true;
  };
  handlers.move = [&](const MSG& m) {
    if (m.message != WM_MOUSEMOVE || m.hwnd != hwnd || part != 3) return true;
    l = GetScrollBarLayout(hwnd, bar);
    const int track = vert ? RectHeight(l.bar) - RectHeight(l.arrow1) - RectHeight(l.arrow2)
                           : RectWidth(l.bar) - RectWidth(l.arrow1) - RectWidth(l.arrow2);
    const int thumb = vert ? RectHeight(l.thumb) : RectWidth(l.thumb);
    // Signed, because the mouse may be left of or above the client area during the drag, where
    // coordinates are negative.
    POINT c{static_cast<SHORT>(LOWORD(m.lParam)), static_cast<SHORT>(HIWORD(m.lParam))};
    ClientToScreen(hwnd, &c);
    c = local(c);
    const int offset = (vert ? c.y - l.arrow1.bottom : c.x - l.arrow1.right) - grab;
    const SCROLLINFO& s = b->info;
    const int span = MaxPos(s) - s.nMin;
    // The reverse of the layout's formula: with 126 free pixels and a span of 75, an offset of 63
    // gives 63 * 75 / 126 = 37. The clamp below handles a cursor dragged past either end.
    int pos = track > thumb ? s.nMin + static_cast<int>(static_cast<long long>(offset) * span / (track - thumb)) : s.nMin;
    pos = std::clamp(pos, s.nMin, MaxPos(s));
    if (pos != s.nTrackPos) {
      // Stored before the message goes out, so that a handler can read the full value with
      // SIF_TRACKPOS; the message itself carries only 16 bits of it.
      b->info.nTrackPos = pos;
      Redraw(hwnd);
      SendMessage(hwnd, message, MAKEWPARAM(SB_THUMBTRACK, static_cast<unsigned>(pos)), 0);
    }
    return true;
  };
  // Escape is the window's, as a key like any other.
  TrackOptions options;
  options.escapeCancels = false;
  RunTrackLoop(hwnd, options, handlers);
  KillTimer(hwnd, timer);
  // A scroll handler may have destroyed the window during the loop.
  if (!IsWindow(hwnd)) return;
  if (part == 3)
    SendMessage(hwnd, message, MAKEWPARAM(SB_THUMBPOSITION, static_cast<unsigned>(b->info.nTrackPos)), 0);
  // From here the layout uses nPos again, so the thumb returns to its old place unless the window
  // has set a new position.
  b->pressed = 0;
  SendMessage(hwnd, message, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
  Redraw(hwnd);
}
