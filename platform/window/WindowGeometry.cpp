/*
 * Works out where windows lie on screen, which one is under a point, and how they are shown,
 * hidden, moved, sized and stacked. SetWindowPos is the centre: ShowWindow, MoveWindow,
 * SetWindowPlacement and the deferred batches turn their request into a call to it. It asks the
 * window procedure about the change, commits rectangles and style under g_mutex, then tells the
 * host and the procedure what came of it. Messages go out with the lock released, and a handler
 * may destroy the window, so the code checks IsWindow again before relying on the handle. The
 * coordinate functions add or subtract the screen origins that the window tree supplies.
 */
#include "platform/window/WindowCore.h"

#include <algorithm>
#include <vector>

namespace wincore {

// Read and advanced under g_mutex, so two threads that begin a batch at once get different
// handles.
std::uintptr_t g_nextDefer = 0x30000;

// The point is relative to the window's top-left corner, not to the client area. A window without
// a shape contains every point asked about; one with a shape of no rectangles contains none.
bool InShape(const Wnd& w, POINT windowPoint) {
  if (!w.hasShape) return true;
  for (auto& r : w.shape)
    if (PtInRect(&r, windowPoint)) return true;
  return false;
}

// The list runs from top to bottom of the z-order, so the first window that passes the tests wins.
// Children are searched only once the point is inside their parent, which clips them to it. When
// no child takes the point, the parent itself is the answer.
HWND ChildFromScreenPoint(const std::vector<HWND>& list, POINT screen, bool topLevel, const std::vector<HWND>* skip) {
  for (HWND h : list) {
    // Skipping comes before the descent, so the children of a skipped window are passed over with
    // it.
    if (skip && std::find(skip->begin(), skip->end(), h) != skip->end()) continue;
    auto w = Find(h);
    if (!w || !(w->style & WS_VISIBLE)) continue;
    POINT o = WindowScreenOrigin(*w);
    // Only the size comes from rect, because a child's rect is in parent coordinates. With the
    // origin at (300, 200) and a rect of {10, 10, 110, 60}, the area tested is {300, 200, 400,
    // 250}.
    RECT wr{o.x, o.y, o.x + w->rect.right - w->rect.left, o.y + w->rect.bottom - w->rect.top};
    if (!PtInRect(&wr, screen) || !InShape(*w, POINT{screen.x - o.x, screen.y - o.y})) continue;
    // A disabled child lets the point through to a sibling below it or to its parent. A disabled
    // top-level window is still returned, so the point does not fall through to the window behind
    // it.
    if (!topLevel && (w->style & WS_DISABLED)) continue;
    std::vector<HWND> kids;
    {
      // The child list is copied so that the recursion walks a list that no other thread can
      // change.
      LockGuard lock(g_mutex);
      kids = w->children;
    }
    if (HWND c = ChildFromScreenPoint(kids, screen, false, skip)) return c;
    return h;
  }
  return nullptr;
}

struct DeferredPos {
  HWND hwnd, after;
  int x, y, cx, cy;
  UINT flags;
};
// Open batches by handle, guarded by g_mutex: an entry lives from BeginDeferWindowPos to
// EndDeferWindowPos.
std::map<std::uintptr_t, std::vector<DeferredPos>> g_deferred;

}  // namespace wincore

using namespace wincore;

// An unknown window gives a zero rectangle and, unlike GetClientRect, does not set the last error.
RECT GetClientOffsetRect(HWND hwnd) {
  auto w = Find(hwnd);
  return w ? w->client : RECT{};
}

bool IsDecoratedTopLevel(HWND hwnd) {
  auto w = Find(hwnd);
  return w && DecoratedTopLevel(*w);
}

// False means an unknown window or one without a shape. A shape of no rectangles returns true
// without a call to visit.
bool GetWindowShape(HWND hwnd, const std::function<void(const RECT&)>& visit) {
  auto w = Find(hwnd);
  if (!w || !w->hasShape) return false;
  for (auto& r : w->shape) visit(r);
  return true;
}

void SetWindowShape(HWND hwnd, const RECT* rects, int count, bool hasShape, BOOL redraw) {
  auto w = Find(hwnd);
  if (!w) return;
  {
    LockGuard lock(g_mutex);
    w->hasShape = hasShape;
    // Without a shape the length is zero, which empties the list whatever count says.
    w->shape.assign(rects, rects + (hasShape ? count : 0));
  }
  NotifyHost(hwnd, kChangeRegion);
  if (redraw) RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
}

// The result holds four widths, not a rectangle in space. The frame styles exclude one another,
// the thickest kind first, while edges, caption and scroll bars add to it. WS_CAPTION with
// WS_VSCROLL, for example, gives the dialog frame on all sides, plus the caption height on top and
// the scroll bar width on the right.
RECT NonClientInsets(DWORD style, DWORD exStyle, bool decoratedTopLevel) {
  RECT r{};  // left, top, right, bottom widths
  if (decoratedTopLevel) return r;
  int b = 0;
  if (style & WS_THICKFRAME)
    b = GetSystemMetrics(SM_CXFRAME);
  else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
    b = GetSystemMetrics(SM_CXDLGFRAME);
  else if (style & WS_BORDER)
    b = GetSystemMetrics(SM_CXBORDER);
  if (exStyle & WS_EX_CLIENTEDGE) b += GetSystemMetrics(SM_CXEDGE);
  if (exStyle & WS_EX_STATICEDGE) b += GetSystemMetrics(SM_CXBORDER);
  r = RECT{b, b, b, b};
  // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME, so both must be present; a plain
  // test would take a mere border for a caption.
  if ((style & WS_CAPTION) == WS_CAPTION)
    r.top += GetSystemMetrics((exStyle & WS_EX_TOOLWINDOW) ? SM_CYSMCAPTION : SM_CYCAPTION);
  if (style & WS_VSCROLL) r.right += GetSystemMetrics(SM_CXVSCROLL);
  if (style & WS_HSCROLL) r.bottom += GetSystemMetrics(SM_CYHSCROLL);
  return r;
}

// ---- Visibility, position and order ----------------------------------------

BOOL ShowWindow(HWND hwnd, int command) {
  auto w = FindOrFail(hwnd);
  if (!w) return FALSE;
  // This is the window's own style bit, so a child of a hidden parent can count as visible here.
  const bool wasVisible = w->style & WS_VISIBLE;
  const bool show = command != SW_HIDE;
  UINT flags = SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE;
  if (command == SW_SHOWNA || command == SW_SHOWNOACTIVATE || command == SW_SHOWMINNOACTIVE || command == SW_HIDE ||
      IsChildStyle(*w))
    flags |= SWP_NOACTIVATE;
  RECT target;
  bool resize = false;
  // Style and placement change under the table lock: other threads read them.
  auto change = [&](DWORD set, DWORD clear, bool keepNormal, bool toNormal) {
    LockGuard lock(g_mutex);
    target = w->rect;
    // The restored position is saved before the style changes, and only from a window that is
    // neither maximized nor minimized. Maximizing and then minimizing therefore keeps the
    // rectangle from before the first step.
    if (keepNormal && !(w->style & (WS_MAXIMIZE | WS_MINIMIZE))) w->normal = w->rect;
    w->style = (w->style | set) & ~clear;
    if (toNormal) target = w->normal;
  };
  {
    LockGuard lock(g_mutex);
    target = w->rect;
  }
  if (command == SW_SHOWMAXIMIZED) {
    change(WS_MAXIMIZE, WS_MINIMIZE, true, false);
    if (IsChildStyle(*w)) {
      // The parent's client rectangle starts at (0, 0), and a child's position is in those same
      // coordinates, so it serves directly as the target.
      GetClientRect(w->parent, &target);
    } else {
      target = g_screen;
    }
    resize = true;
  } else if (command == SW_MINIMIZE || command == SW_SHOWMINIMIZED || command == SW_SHOWMINNOACTIVE) {
    change(WS_MINIMIZE, WS_MAXIMIZE, true, false);
    NotifyHost(hwnd, kChangeVisibility);
    // Minimizing leaves the rectangle as it is and asks for no resize below, so WM_SIZE is sent
    // from here.
    SendMessage(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
  } else if ((command == SW_RESTORE || command == SW_SHOWNORMAL) && (w->style & (WS_MAXIMIZE | WS_MINIMIZE))) {
    change(0, WS_MAXIMIZE | WS_MINIMIZE, false, true);
    resize = true;
    NotifyHost(hwnd, kChangeVisibility);
  }
  if (show != wasVisible) SendMessage(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
  if (resize) {
    flags &= ~(SWP_NOMOVE | SWP_NOSIZE);
    flags |= SWP_FRAMECHANGED;
  }
  if (show != wasVisible) flags |= show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW;
  if (resize || show != wasVisible)
    SetWindowPos(hwnd, nullptr, target.left, target.top, target.right - target.left, target.bottom - target.top,
                 flags);
  // The messages sent above may have destroyed the window; w keeps only its record alive.
  if (show && !(flags & SWP_NOACTIVATE) && !IsChildStyle(*w) && IsWindow(hwnd)) SetActiveWindow(hwnd);
  return wasVisible;
}

BOOL IsWindowVisible(HWND hwnd) { return IsVisibleChain(hwnd) && Find(hwnd) != nullptr; }

BOOL IsIconic(HWND hwnd) {
  auto w = Find(hwnd);
  return w && (w->style & WS_MINIMIZE);
}

BOOL IsZoomed(HWND hwnd) {
  auto w = Find(hwnd);
  return w && (w->style & WS_MAXIMIZE);
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  auto w = FindOrFail(hwnd);
  if (!w) return FALSE;
  WINDOWPOS wp;
  wp.hwnd = hwnd;
  wp.hwndInsertAfter = insertAfter;
  // The handler sees real values even for parts that are not to change, so it can clear SWP_NOMOVE
  // or SWP_NOSIZE and adjust from there.
  wp.x = (flags & SWP_NOMOVE) ? w->rect.left : x;
  wp.y = (flags & SWP_NOMOVE) ? w->rect.top : y;
  wp.cx = (flags & SWP_NOSIZE) ? w->rect.right - w->rect.left : cx;
  wp.cy = (flags & SWP_NOSIZE) ? w->rect.bottom - w->rect.top : cy;
  wp.flags = flags;
  // Showing a visible window or hiding a hidden one is no change; with the flag dropped, the steps
  // below react only to a real transition.
  if ((w->style & WS_VISIBLE) && (flags & SWP_SHOWWINDOW)) wp.flags &= ~SWP_SHOWWINDOW;
  if (!(w->style & WS_VISIBLE) && (flags & SWP_HIDEWINDOW)) wp.flags &= ~SWP_HIDEWINDOW;
  if (!(wp.flags & SWP_NOSENDCHANGING)) SendMessage(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
  if (!IsWindow(hwnd)) return FALSE;
  // The procedure may have rewritten the request, so from here on wp is used and the arguments are
  // not.
  flags = wp.flags;
  RECT old = w->rect, oldClient = w->client;
  RECT nr = old;
  if (!(flags & SWP_NOMOVE)) OffsetRect(&nr, wp.x - old.left, wp.y - old.top);
  if (!(flags & SWP_NOSIZE)) {
    // Negative sizes become zero, so the rectangle is never turned inside out.
    nr.right = nr.left + std::max(0, wp.cx);
    nr.bottom = nr.top + std::max(0, wp.cy);
  }
  const bool moved = nr.left != old.left || nr.top != old.top;
  const bool sized = RectWidth(nr) != RectWidth(old) || RectHeight(nr) != RectHeight(old);
  RECT client = oldClient;
  if (sized || moved || (flags & SWP_FRAMECHANGED)) {
    NCCALCSIZE_PARAMS p;
    // The procedure receives the new window rectangle in rgrc[0] and replaces it with the client
    // area in the same coordinates. Subtracting the window's corner makes it relative: a window at
    // (100, 50) whose client area comes back starting at (104, 80) gets a client left of 4 and top
    // of 30.
    p.rgrc[0] = nr;
    p.rgrc[1] = old;
    p.rgrc[2] = oldClient;
    OffsetRect(&p.rgrc[2], old.left, old.top);
    p.lppos = &wp;
    SendMessage(hwnd, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&p));
    client = RECT{p.rgrc[0].left - nr.left, p.rgrc[0].top - nr.top, p.rgrc[0].right - nr.left,
                  p.rgrc[0].bottom - nr.top};
    if (client.right < client.left) client.right = client.left;
    if (client.bottom < client.top) client.bottom = client.top;
  }
  const bool clientSized = RectWidth(client) != RectWidth(oldClient) || RectHeight(client) != RectHeight(oldClient);
  // Compared by absolute position: a border that grows by as much as the window moves outward
  // leaves the client area where it was.
  const bool clientMoved =
      nr.left + client.left != old.left + oldClient.left || nr.top + client.top != old.top + oldClient.top;
  unsigned changes = 0;
  bool becameVisible = false;
  {
    LockGuard lock(g_mutex);
    w->rect = nr;
    w->client = client;
    // A maximized or minimized window keeps its earlier restored position, to which ShowWindow
    // returns it.
    if (!(w->style & (WS_MAXIMIZE | WS_MINIMIZE))) w->normal = nr;
    if (moved || sized || (flags & SWP_FRAMECHANGED)) changes |= kChangeGeometry;
    if (flags & SWP_FRAMECHANGED) changes |= kChangeFrame;
    if (!(flags & SWP_NOZORDER)) {
      InsertZ(*w, insertAfter);
      changes |= kChangeZOrder;
    }
    if (flags & SWP_SHOWWINDOW) {
      w->style |= WS_VISIBLE;
      becameVisible = true;
      changes |= kChangeVisibility;
      if ((flags & SWP_NOACTIVATE) && !IsChildStyle(*w)) changes |= kChangeShownInactive;
    }
    if (flags & SWP_HIDEWINDOW) {
      w->style &= ~WS_VISIBLE;
      // A hidden window has nothing to paint, so its pending update is dropped.
      w->hasUpdate = false;
      changes |= kChangeVisibility;
    }
  }
  // A plain move invalidates nothing; only coming into view, a new size or a changed frame does.
  if (IsWindowVisible(hwnd) && !(flags & SWP_NOREDRAW) && (becameVisible || sized || (flags & SWP_FRAMECHANGED))) {
    // The owner's queue is told after the window table is released (queue locks come first).
    struct Hint {
      DWORD thread;
      // Locals are destroyed in reverse order, so hint, declared before the lock, runs this after
      // the lock is released.
      ~Hint() { HintPaint(thread); }
    } hint{w->threadId};
    LockGuard lock(g_mutex);
    Invalidate(*w, nullptr, true);
    w->ncPending = true;
    if (becameVisible) {
      // Children that are visible come into view with their parent.
      std::vector<HWND> order;
      // Used here only to list the window and its descendants. Those hidden by their own style or
      // by a parent's are left out below.
      DestroyTree(hwnd, order);
      for (HWND h : order) {
        auto c = g_windows.find(reinterpret_cast<std::uintptr_t>(h));
        if (c != g_windows.end() && IsVisibleChain(h)) {
          Invalidate(*c->second, nullptr, true);
          c->second->ncPending = true;
        }
      }
    }
  }
  if (changes) NotifyHost(hwnd, changes);
  if ((flags & SWP_HIDEWINDOW) && (g_focus == hwnd || IsChild(hwnd, g_focus))) {
    // A hidden child hands the keyboard to its parent; a hidden top-level window leaves no focus.
    HWND p = IsChildStyle(*w) ? w->parent : nullptr;
    SetFocus(p);
  }
  if ((flags & SWP_HIDEWINDOW) && !IsChildStyle(*w)) PassActivationOn(hwnd);
  // The procedure is told what really happened: final position and size, with the flags marking
  // each part that stayed the same even if the caller asked for a change.
  wp.x = nr.left;
  wp.y = nr.top;
  wp.cx = RectWidth(nr);
  wp.cy = RectHeight(nr);
  wp.flags = flags;
  if (!moved) wp.flags |= SWP_NOMOVE;
  if (!sized) wp.flags |= SWP_NOSIZE;
  if (!clientSized) wp.flags |= SWP_NOCLIENTSIZE;
  if (!clientMoved) wp.flags |= SWP_NOCLIENTMOVE;
  SendMessage(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
  // A shown top-level window placed without SWP_NOACTIVATE becomes the
  // active one, as on the desktop the program was written for: a pop-up that
  // closes when it loses the activation must have had it.
  if (!(flags & SWP_NOACTIVATE) && IsWindow(hwnd) && !IsChildStyle(*w) && !(w->style & WS_MINIMIZE) &&
      IsWindowVisible(hwnd) && IsWindowEnabled(hwnd) && GetActiveWindow() != hwnd)
    SetActiveWindow(hwnd);
  return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(hwnd, nullptr, x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

// SWP_NOACTIVATE is not given, so a visible, enabled top-level window is activated as well as
// raised.
BOOL BringWindowToTop(HWND hwnd) { return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

HDWP BeginDeferWindowPos(int) {
  LockGuard lock(g_mutex);
  auto h = g_nextDefer++;
  // The lookup creates the empty list, without which DeferWindowPos and EndDeferWindowPos would
  // reject the handle.
  g_deferred[h];
  return reinterpret_cast<HDWP>(h);
}

// Only records the request; nothing moves until EndDeferWindowPos. An unknown batch or window
// gives null and adds nothing.
HDWP DeferWindowPos(HDWP info, HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  LockGuard lock(g_mutex);
  auto it = g_deferred.find(reinterpret_cast<std::uintptr_t>(info));
  if (it == g_deferred.end() || !g_windows.count(reinterpret_cast<std::uintptr_t>(hwnd))) return nullptr;
  it->second.push_back(DeferredPos{hwnd, insertAfter, x, y, cx, cy, flags});
  return info;
}

BOOL EndDeferWindowPos(HDWP info) {
  std::vector<DeferredPos> list;
  {
    LockGuard lock(g_mutex);
    auto it = g_deferred.find(reinterpret_cast<std::uintptr_t>(info));
    if (it == g_deferred.end()) return FALSE;
    // The batch is taken out before any window moves, so the lock is free while SetWindowPos sends
    // messages, and a second call with the same handle returns FALSE.
    list = std::move(it->second);
    g_deferred.erase(it);
  }
  // The requests run in the order they were added. One whose window has gone by now fails alone,
  // and the rest still run.
  for (auto& d : list) SetWindowPos(d.hwnd, d.after, d.x, d.y, d.cx, d.cy, d.flags);
  return TRUE;
}

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
  if (!rect) return FALSE;
  if (hwnd == g_desktop) {
    *rect = g_screen;
    return TRUE;
  }
  auto w = FindOrFail(hwnd);
  if (!w) return FALSE;
  POINT o = WindowScreenOrigin(*w);
  *rect = RECT{o.x, o.y, o.x + RectWidth(w->rect), o.y + RectHeight(w->rect)};
  return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* rect) {
  if (!rect) return FALSE;
  if (hwnd == g_desktop) {
    *rect = RECT{0, 0, RectWidth(g_screen), RectHeight(g_screen)};
    return TRUE;
  }
  auto w = FindOrFail(hwnd);
  if (!w) return FALSE;
  *rect = RECT{0, 0, RectWidth(w->client), RectHeight(w->client)};
  return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* pt) {
  if (!pt) return FALSE;
  // The desktop's client coordinates are screen coordinates already, so the point stays as it is.
  if (hwnd == g_desktop) return TRUE;
  if (!Find(hwnd)) return FALSE;
  POINT o = ClientScreenOrigin(hwnd);
  pt->x += o.x;
  pt->y += o.y;
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* pt) {
  if (!pt) return FALSE;
  if (hwnd == g_desktop) return TRUE;
  if (!Find(hwnd)) return FALSE;
  POINT o = ClientScreenOrigin(hwnd);
  pt->x -= o.x;
  pt->y -= o.y;
  return TRUE;
}

// A null handle or the desktop stands for screen coordinates. From a client origin of (100, 50) to
// one of (30, 20), each point gains (70, 30). The return value packs the horizontal shift into the
// low word and the vertical one into the high word, 16 bits each.
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
  POINT a = from && from != g_desktop ? ClientScreenOrigin(from) : POINT{};
  POINT b = to && to != g_desktop ? ClientScreenOrigin(to) : POINT{};
  int dx = a.x - b.x, dy = a.y - b.y;
  for (UINT i = 0; points && i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  return MAKELONG(static_cast<unsigned>(dx), static_cast<unsigned>(dy));
}

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement) {
  auto w = FindOrFail(hwnd);
  if (!w || !placement) return FALSE;
  placement->length = sizeof(WINDOWPLACEMENT);
  placement->flags = 0;
  // Minimized is tested before maximized, and the restored rectangle is reported in either state.
  placement->showCmd = (w->style & WS_MINIMIZE) ? SW_SHOWMINIMIZED
                       : (w->style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED
                                                  : SW_SHOWNORMAL;
  placement->ptMinPosition = POINT{-1, -1};
  placement->ptMaxPosition = POINT{-1, -1};
  LockGuard lock(g_mutex);
  placement->rcNormalPosition = w->normal;
  return TRUE;
}

BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* placement) {
  auto w = FindOrFail(hwnd);
  if (!w || !placement) return FALSE;
  RECT r = placement->rcNormalPosition;
  if (RectWidth(r) <= 0 || RectHeight(r) <= 0) return FALSE;
  // A placement stored on a larger screen still lands where it can be seen.
  if (!IsChildStyle(*w)) {
    RECT vis;
    // At least 32 by 16 pixels must show, or the window moves to the screen's corner with its size
    // kept. On a screen of {0, 0, 1920, 1080}, {2500, 100, 3300, 700} becomes {0, 0, 800, 600}.
    if (!IntersectRect(&vis, &r, &g_screen) || RectWidth(vis) < 32 || RectHeight(vis) < 16)
      OffsetRect(&r, g_screen.left - r.left, g_screen.top - r.top);
  }
  {
    LockGuard lock(g_mutex);
    w->normal = r;
  }
  // Placing comes before showing, because ShowWindow saves the current rectangle as the restored
  // one when it maximizes or minimizes, and would otherwise overwrite the new position with the
  // old.
  if (!(w->style & (WS_MAXIMIZE | WS_MINIMIZE)))
    SetWindowPos(hwnd, nullptr, r.left, r.top, RectWidth(r), RectHeight(r), SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(hwnd, static_cast<int>(placement->showCmd));
  return TRUE;
}

// Grows a client rectangle to the window rectangle around it. A non-child style with
// WS_EX_APPWINDOW counts as decorated, so its insets are zero and the rectangle comes back
// unchanged. The menu argument has no effect.
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL, DWORD exStyle) {
  if (!rect) return FALSE;
  RECT ins = NonClientInsets(style, exStyle, !(style & WS_CHILD) && (exStyle & WS_EX_APPWINDOW));
  rect->left -= ins.left;
  rect->top -= ins.top;
  rect->right += ins.right;
  rect->bottom += ins.bottom;
  return TRUE;
}
