// Tooltips: tools are rectangles of a window or whole windows; the tooltip
// hears the mouse through TTM_RELAYEVENT (or by subclassing the tool window
// with TTF_SUBCLASS), waits the initial delay, asks for callback text with
// TTN_GETDISPINFO and shows the text in a small pop-up below the pointer
// until the pointer leaves the tool, a button is pressed or the pop-up
// delay ends. A tip that shows watches the pointer itself as well: it goes
// when the pointer is no longer over its tool's window (the tool's window
// relays no moves made elsewhere) or a menu opens. Tracking tools are shown
// where TTM_TRACKPOSITION puts them.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/resources/Resources.h"
// Resources.h before the rest: it declares MAKEINTRESOURCE as a function.
#include "platform/base/Time.h"
#include "platform/controls/ControlsInternal.h"
#include "platform/controls/Menu.h"
#include "platform/window/WindowHost.h"

namespace controls {
namespace {

constexpr UINT_PTR kShowTimer = 1;
constexpr UINT_PTR kPopTimer = 2;
constexpr UINT_PTR kWatchTimer = 3;
constexpr UINT kWatchMs = 100;
constexpr const char* kRelayProcProp = "Kestrune.ToolTipRelayProc";
constexpr const char* kRelayTipProp = "Kestrune.ToolTipOfTool";

// A text pointer below 0x10000 is a string resource id.
bool IsResourceId(const char* p) {
  return (reinterpret_cast<ULONG_PTR>(p) >> 16) == 0;
}

CString StringResource(HINSTANCE module, const char* id) {
  char buffer[512] = {};
  LoadString(module, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(id)), buffer, sizeof buffer);
  return CString(buffer);
}

struct Tool {
  UINT flags = 0;
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  RECT rect;
  bool callback = false;
  CString text;
  HINSTANCE hinst = nullptr;
  LPARAM lParam = 0;
};

struct TipState : ControlState {
  std::vector<Tool> tools;
  bool active = true;
  int initial = 500;
  int autopop = 5000;
  int reshow = 100;
  int maxWidth = -1;
  COLORREF back = CLR_DEFAULT;
  COLORREF fore = CLR_DEFAULT;
  int current = -1;  // the tool under the pointer
  bool shown = false;
  DWORD lastPop = 0;
  CString shownText;
  POINT trackAt;
  bool tracking = false;
};

HWND ToolWindow(const Tool& t) {
  return (t.flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(t.id) : t.hwnd;
}

int FindTool(const TipState* s, HWND hwnd, UINT_PTR id) {
  for (size_t i = 0; i < s->tools.size(); ++i)
    if (s->tools[i].hwnd == hwnd && s->tools[i].id == id) return static_cast<int>(i);
  return -1;
}

// The tool under a screen point: a rectangle of a window before a whole
// window, so that a window's parts keep their own tips.
int ToolAt(const TipState* s, POINT screen) {
  int window = -1;
  for (size_t i = 0; i < s->tools.size(); ++i) {
    const Tool& t = s->tools[i];
    if (t.flags & TTF_TRACK) continue;
    if (t.flags & TTF_IDISHWND) {
      RECT wr;
      HWND w = reinterpret_cast<HWND>(t.id);
      if (window < 0 && IsWindow(w) && IsWindowVisible(w) && GetWindowRect(w, &wr) && PtInRect(&wr, screen))
        window = static_cast<int>(i);
    } else if (IsWindow(t.hwnd)) {
      POINT p = screen;
      ScreenToClient(t.hwnd, &p);
      if (PtInRect(&t.rect, p)) return static_cast<int>(i);
    }
  }
  return window;
}

void Fill(const Tool& t, TOOLINFO* ti, bool withText) {
  ti->uFlags = t.flags;
  ti->hwnd = t.hwnd;
  ti->uId = t.id;
  ti->rect = t.rect;
  ti->hinst = t.hinst;
  ti->lParam = t.lParam;
  if (t.callback) {
    ti->lpszText = LPSTR_TEXTCALLBACK;
  } else if (withText && ti->lpszText && ti->lpszText != LPSTR_TEXTCALLBACK) {
    std::memcpy(ti->lpszText, t.text.GetString(), static_cast<size_t>(t.text.GetLength()) + 1);
  }
}

Tool FromInfo(const TOOLINFO* ti) {
  Tool t;
  t.flags = ti->uFlags;
  t.hwnd = ti->hwnd;
  t.id = ti->uId;
  t.rect = ti->rect;
  t.hinst = ti->hinst;
  t.lParam = ti->lParam;
  t.callback = ti->lpszText == LPSTR_TEXTCALLBACK;
  if (!t.callback && ti->lpszText && !IsResourceId(ti->lpszText)) t.text = ti->lpszText;
  if (ti->lpszText && IsResourceId(ti->lpszText)) t.text = StringResource(ti->hinst, ti->lpszText);
  return t;
}

CString TextOf(HWND tip, TipState* s, int index) {
  Tool& t = s->tools[static_cast<size_t>(index)];
  if (!t.callback) return t.text;
  NMTTDISPINFO info;
  info.hdr.hwndFrom = tip;
  info.hdr.idFrom = t.id;
  info.hdr.code = TTN_GETDISPINFO;
  info.uFlags = t.flags;
  info.lParam = t.lParam;
  info.hinst = t.hinst;
  if (IsWindow(t.hwnd)) SendMessage(t.hwnd, WM_NOTIFY, t.id, reinterpret_cast<LPARAM>(&info));
  // The tool may be gone after the callback.
  if (index >= static_cast<int>(s->tools.size())) return CString();
  CString text;
  if (info.lpszText && info.lpszText != LPSTR_TEXTCALLBACK && !IsResourceId(info.lpszText))
    text = info.lpszText;
  else if (info.lpszText && IsResourceId(info.lpszText))
    text = StringResource(info.hinst, info.lpszText);
  else
    text = CString(info.szText, static_cast<int>(strnlen(info.szText, sizeof info.szText)));
  if (info.uFlags & TTF_DI_SETITEM) {
    s->tools[static_cast<size_t>(index)].callback = false;
    s->tools[static_cast<size_t>(index)].text = text;
  }
  return text;
}

void Pop(HWND hwnd, TipState* s) {
  KillTimer(hwnd, kShowTimer);
  KillTimer(hwnd, kPopTimer);
  KillTimer(hwnd, kWatchTimer);
  if (!s->shown) return;
  s->shown = false;
  s->lastPop = GetTickCount();
  ShowWindow(hwnd, SW_HIDE);
  NMHDR hdr;
  if (s->current >= 0 && s->current < static_cast<int>(s->tools.size())) {
    const Tool& t = s->tools[static_cast<size_t>(s->current)];
    hdr.hwndFrom = hwnd;
    hdr.idFrom = t.id;
    hdr.code = TTN_POP;
    if (IsWindow(t.hwnd)) SendMessage(t.hwnd, WM_NOTIFY, t.id, reinterpret_cast<LPARAM>(&hdr));
  }
}

SIZE Measure(HWND hwnd, TipState* s, const CString& text) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, FontOf(s));
  RECT r{0, 0, s->maxWidth > 0 ? s->maxWidth : 10000, 0};
  const UINT format = DT_CALCRECT | DT_EXPANDTABS | ((StyleOf(hwnd) & TTS_NOPREFIX) ? DT_NOPREFIX : 0) |
                      (s->maxWidth > 0 ? DT_WORDBREAK : DT_SINGLELINE);
  DrawText(dc, text, text.GetLength(), &r, format);
  SelectObject(dc, old);
  DeleteDC(dc);
  return SIZE{RectWidth(r) + 8, RectHeight(r) + 6};
}

void Show(HWND hwnd, TipState* s, POINT at) {
  if (s->current < 0) return;
  // No tip comes over an open menu, whatever brought the pointer onto the tool while the menu
  // opened or was open: the next move over the tool after the menu closed brings it.
  if (!s->tracking && GetOpenMenuWindow()) {
    s->current = -1;
    return;
  }
  const CString text = TextOf(hwnd, s, s->current);
  if (text.IsEmpty() || s->current < 0) return;
  s->shownText = text;
  const SIZE size = Measure(hwnd, s, text);
  RECT screen;
  GetWindowRect(GetDesktopWindow(), &screen);
  int x = std::clamp<int>(at.x, screen.left, std::max<int>(screen.left, screen.right - size.cx));
  int y = at.y;
  if (y + size.cy > screen.bottom) y = std::max<int>(screen.top, at.y - 20 - size.cy);
  SetWindowPos(hwnd, HWND_TOPMOST, x, y, size.cx, size.cy, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  s->shown = true;
  Redraw(hwnd);
  const Tool& t = s->tools[static_cast<size_t>(s->current)];
  NMHDR hdr;
  hdr.hwndFrom = hwnd;
  hdr.idFrom = t.id;
  hdr.code = TTN_SHOW;
  if (IsWindow(t.hwnd)) SendMessage(t.hwnd, WM_NOTIFY, t.id, reinterpret_cast<LPARAM>(&hdr));
  if (!s->tracking && s->autopop > 0) SetTimer(hwnd, kPopTimer, static_cast<UINT>(s->autopop), nullptr);
  if (!s->tracking) SetTimer(hwnd, kWatchTimer, kWatchMs, nullptr);
}

// Whether the tip that shows still belongs where the pointer is: over its
// tool, in its tool's window (not a window in front of it, not another
// program's), with no menu open.
bool StillWanted(HWND hwnd, TipState* s) {
  if (s->current < 0 || s->current >= static_cast<int>(s->tools.size())) return false;
  if (GetOpenMenuWindow() || !IsPointerOverProgram()) return false;
  POINT p;
  GetCursorPos(&p);
  if (ToolAt(s, p) != s->current) return false;
  const HWND tool = ToolWindow(s->tools[static_cast<size_t>(s->current)]);
  const HWND under = WindowFromPoint(p);
  return under == hwnd || under == tool || (under && IsChild(tool, under));
}

POINT BelowPointer() {
  POINT p;
  GetCursorPos(&p);
  p.y += 20;  // below a standard pointer
  return p;
}

void Relay(HWND hwnd, TipState* s, const MSG* m) {
  if (!m || !s->active || s->tracking) return;
  switch (m->message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
    case WM_NCLBUTTONDOWN:
      Pop(hwnd, s);
      s->current = -1;
      return;
    case WM_MOUSEMOVE:
    case WM_NCMOUSEMOVE: {
      POINT screen = m->pt;
      if (m->message == WM_MOUSEMOVE && m->hwnd) {
        screen = PointOf(m->lParam);
        ClientToScreen(m->hwnd, &screen);
      }
      NoteCursorPos(screen);
      const int tool = ToolAt(s, screen);
      if (tool == s->current) return;
      const bool wasShown = s->shown;
      Pop(hwnd, s);
      s->current = tool;
      if (tool < 0) return;
      // Moving from one tool to the next shows the next one after the short reshow delay.
      const int delay = wasShown ? s->reshow : s->initial;
      if (delay <= 0) {
        POINT at = screen;
        at.y += 20;
        Show(hwnd, s, at);
      } else {
        SetTimer(hwnd, kShowTimer, static_cast<UINT>(delay), nullptr);
      }
      return;
    }
    default:
      return;
  }
}

// TTF_SUBCLASS: the tool window's mouse messages go to the tooltip first.
LRESULT RelayProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
  auto original = reinterpret_cast<WNDPROC>(GetProp(w, kRelayProcProp));
  HWND tip = static_cast<HWND>(GetProp(w, kRelayTipProp));
  if (tip && IsWindow(tip) &&
      ((message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) || message == WM_NCMOUSEMOVE)) {
    MSG m;
    m.hwnd = w;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    DWORD pos = GetMessagePos();
    m.pt = POINT{static_cast<SHORT>(LOWORD(pos)), static_cast<SHORT>(HIWORD(pos))};
    SendMessage(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));
  }
  if (message == WM_NCDESTROY) {
    RemoveProp(w, kRelayProcProp);
    RemoveProp(w, kRelayTipProp);
    if (original) SetWindowLong(w, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(original));
  }
  return CallWindowProc(original, w, message, wParam, lParam);
}

void Subclass(HWND tip, HWND w) {
  if (!w || !IsWindow(w)) return;
  if (!GetProp(w, kRelayProcProp)) {
    SetProp(w, kRelayProcProp, reinterpret_cast<HANDLE>(GetWindowLong(w, GWL_WNDPROC)));
    SetWindowLong(w, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&RelayProc));
  }
  SetProp(w, kRelayTipProp, tip);
}

void Paint(HWND hwnd, TipState* s, HDC dc) {
  RECT c;
  GetClientRect(hwnd, &c);
  FillSolidRect(dc, &c, s->back == CLR_DEFAULT ? GetSysColor(COLOR_INFOBK) : s->back);
  FrameRect(dc, &c, GetSysColorBrush(COLOR_WINDOWFRAME));
  HGDIOBJ old = SelectObject(dc, FontOf(s));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, s->fore == CLR_DEFAULT ? GetSysColor(COLOR_INFOTEXT) : s->fore);
  RECT r = c;
  InflateRect(&r, -4, -3);
  DrawText(dc, s->shownText, s->shownText.GetLength(), &r,
           DT_EXPANDTABS | ((StyleOf(hwnd) & TTS_NOPREFIX) ? DT_NOPREFIX : 0) |
               (s->maxWidth > 0 ? DT_WORDBREAK : DT_SINGLELINE));
  SelectObject(dc, old);
}

// The tools' windows stop relaying to a tip that is gone.
void Destroy(HWND hwnd, TipState* s) {
  for (const Tool& t : s->tools)
    if ((t.flags & TTF_SUBCLASS) && IsWindow(ToolWindow(t)) && GetProp(ToolWindow(t), kRelayTipProp) == hwnd)
      SetProp(ToolWindow(t), kRelayTipProp, nullptr);
}

LRESULT Handle(HWND hwnd, TipState* s, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* ti = reinterpret_cast<TOOLINFO*>(lParam);
  switch (message) {
    case WM_NCHITTEST:
      return HTTRANSPARENT;
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case WM_TIMER:
      if (wParam == kShowTimer) {
        KillTimer(hwnd, kShowTimer);
        POINT p;
        GetCursorPos(&p);
        if (ToolAt(s, p) == s->current)
          Show(hwnd, s, BelowPointer());
        else
          s->current = -1;
      } else if (wParam == kPopTimer) {
        Pop(hwnd, s);
      } else if (wParam == kWatchTimer && s->shown && !StillWanted(hwnd, s)) {
        // Moved on, the next move over the tool brings the tip after the delay again.
        Pop(hwnd, s);
        s->current = -1;
      }
      return 0;
    case TTM_ACTIVATE:
      s->active = wParam != 0;
      // Switched off, the tip forgets the tool it was over: switched on
      // again, the next move over a tool brings its tip after the delay.
      if (!s->active) {
        Pop(hwnd, s);
        s->current = -1;
      }
      return 0;
    case TTM_ADDTOOL: {
      if (!ti || ti->cbSize < offsetof(TOOLINFO, lParam)) return FALSE;
      Tool t = FromInfo(ti);
      const int existing = FindTool(s, t.hwnd, t.id);
      if (existing >= 0)
        s->tools[static_cast<size_t>(existing)] = t;
      else
        s->tools.push_back(t);
      if (t.flags & TTF_SUBCLASS) Subclass(hwnd, ToolWindow(t));
      return TRUE;
    }
    case TTM_DELTOOL: {
      if (!ti) return 0;
      const int i = FindTool(s, ti->hwnd, ti->uId);
      if (i < 0) return 0;
      if (i == s->current) {
        Pop(hwnd, s);
        s->current = -1;
      } else if (i < s->current) {
        --s->current;
      }
      s->tools.erase(s->tools.begin() + i);
      return 0;
    }
    case TTM_NEWTOOLRECT: {
      if (!ti) return 0;
      const int i = FindTool(s, ti->hwnd, ti->uId);
      if (i >= 0) s->tools[static_cast<size_t>(i)].rect = ti->rect;
      return 0;
    }
    case TTM_UPDATETIPTEXT: {
      if (!ti) return 0;
      const int i = FindTool(s, ti->hwnd, ti->uId);
      if (i < 0) return 0;
      Tool& t = s->tools[static_cast<size_t>(i)];
      t.callback = ti->lpszText == LPSTR_TEXTCALLBACK;
      t.text =
          (!t.callback && ti->lpszText && !IsResourceId(ti->lpszText)) ? CString(ti->lpszText) : CString();
      if (s->shown && i == s->current) {
        POINT at;
        RECT wr;
        GetWindowRect(hwnd, &wr);
        at = POINT{wr.left, wr.top};
        s->shown = false;
        Show(hwnd, s, at);
        // A tool whose text became empty shows no tip: the old one goes.
        if (!s->shown) {
          s->shown = true;
          Pop(hwnd, s);
        }
      }
      return 0;
    }
    case TTM_SETTOOLINFO: {
      if (!ti) return 0;
      const int i = FindTool(s, ti->hwnd, ti->uId);
      if (i >= 0) s->tools[static_cast<size_t>(i)] = FromInfo(ti);
      return 0;
    }
    case TTM_GETTOOLINFO: {
      if (!ti) return FALSE;
      const int i = FindTool(s, ti->hwnd, ti->uId);
      if (i < 0) return FALSE;
      Fill(s->tools[static_cast<size_t>(i)], ti, true);
      return TRUE;
    }
    case TTM_ENUMTOOLS:
      if (!ti || wParam >= s->tools.size()) return FALSE;
      Fill(s->tools[wParam], ti, true);
      return TRUE;
    case TTM_GETCURRENTTOOL:
      if (s->current < 0 || !s->shown) return FALSE;
      if (ti) Fill(s->tools[static_cast<size_t>(s->current)], ti, true);
      return TRUE;
    case TTM_GETTOOLCOUNT:
      return static_cast<LRESULT>(s->tools.size());
    case TTM_GETTEXT: {
      if (!ti || !ti->lpszText) return 0;
      const int i = FindTool(s, ti->hwnd, ti->uId);
      if (i < 0) {
        ti->lpszText[0] = 0;
        return 0;
      }
      // wParam, when given, is the buffer's size: the text is cut to fit.
      const CString& text = s->tools[static_cast<size_t>(i)].text;
      size_t length = static_cast<size_t>(text.GetLength());
      if (wParam > 0) length = std::min(length, static_cast<size_t>(wParam) - 1);
      std::memcpy(ti->lpszText, text.GetString(), length);
      ti->lpszText[length] = 0;
      return 0;
    }
    case TTM_HITTEST: {
      auto* hit = reinterpret_cast<TTHITTESTINFO*>(lParam);
      if (!hit || !hit->hwnd) return FALSE;
      POINT screen = hit->pt;
      ClientToScreen(hit->hwnd, &screen);
      const int i = ToolAt(s, screen);
      if (i < 0 || (s->tools[static_cast<size_t>(i)].hwnd != hit->hwnd &&
                    ToolWindow(s->tools[static_cast<size_t>(i)]) != hit->hwnd))
        return FALSE;
      Fill(s->tools[static_cast<size_t>(i)], &hit->ti, false);
      return TRUE;
    }
    case TTM_RELAYEVENT:
      Relay(hwnd, s, reinterpret_cast<const MSG*>(lParam));
      return 0;
    case TTM_POP:
      Pop(hwnd, s);
      return 0;
    case TTM_UPDATE:
      Redraw(hwnd);
      return 0;
    case TTM_SETDELAYTIME: {
      const int ms = static_cast<SHORT>(LOWORD(lParam));
      switch (wParam) {
        case TTDT_AUTOMATIC:
          s->initial = ms < 0 ? 500 : ms;
          s->autopop = ms < 0 ? 5000 : ms * 10;
          s->reshow = ms < 0 ? 100 : ms / 5;
          break;
        case TTDT_INITIAL:
          s->initial = ms < 0 ? 500 : ms;
          break;
        case TTDT_AUTOPOP:
          s->autopop = ms < 0 ? 5000 : ms;
          break;
        case TTDT_RESHOW:
          s->reshow = ms < 0 ? 100 : ms;
          break;
        default:
          break;
      }
      return 0;
    }
    case TTM_GETDELAYTIME:
      return wParam == TTDT_AUTOPOP ? s->autopop : wParam == TTDT_RESHOW ? s->reshow : s->initial;
    case TTM_SETMAXTIPWIDTH: {
      const int old = s->maxWidth;
      s->maxWidth = static_cast<int>(lParam);
      return old;
    }
    case TTM_GETMAXTIPWIDTH:
      return s->maxWidth;
    case TTM_SETTIPBKCOLOR:
      s->back = static_cast<COLORREF>(wParam);
      Redraw(hwnd);
      return 0;
    case TTM_SETTIPTEXTCOLOR:
      s->fore = static_cast<COLORREF>(wParam);
      Redraw(hwnd);
      return 0;
    case TTM_GETTIPBKCOLOR:
      return s->back == CLR_DEFAULT ? GetSysColor(COLOR_INFOBK) : s->back;
    case TTM_GETTIPTEXTCOLOR:
      return s->fore == CLR_DEFAULT ? GetSysColor(COLOR_INFOTEXT) : s->fore;
    case TTM_TRACKPOSITION:
      s->trackAt = POINT{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
      if (s->shown && s->tracking)
        SetWindowPos(hwnd, HWND_TOPMOST, s->trackAt.x, s->trackAt.y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
      return 0;
    case TTM_TRACKACTIVATE: {
      if (!wParam) {
        Pop(hwnd, s);
        s->tracking = false;
        return 0;
      }
      if (!ti) return 0;
      const int i = FindTool(s, ti->hwnd, ti->uId);
      if (i < 0) return 0;
      Pop(hwnd, s);
      s->current = i;
      s->tracking = true;
      Show(hwnd, s, s->trackAt);
      return 0;
    }
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

constexpr ControlClass<TipState> kToolTipClass{.destroy = Destroy, .paint = Paint, .handle = Handle};

}  // namespace

LRESULT ToolTipProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return RunControl(kToolTipClass, hwnd, message, wParam, lParam);
}

}  // namespace controls
