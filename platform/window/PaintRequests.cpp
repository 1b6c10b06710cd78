/*
 * Keeps track of which windows owe a repaint and what part of each. Invalidation grows one
 * bounding rectangle per window under g_mutex and then hints the window's thread. FindPaintWindow
 * picks the next window due, and TakePendingPaint hands over its pending state and clears it.
 * UpdateWindow skips that wait and sends WM_PAINT directly, with the mutex released, because a
 * window procedure may call back into these functions. The last part holds back drawing under a
 * locked window and turns it into ordinary paint requests when the lock ends.
 */
#include "platform/window/WindowCore.h"

namespace wincore {

// Any of the three pending kinds is enough, but a window with redraw off or one being destroyed
// does not qualify, whatever is still recorded for it.
bool NeedsPaint(const Wnd& w) {
  return (w.hasUpdate || w.internalPaint || w.ncPending) && !w.redrawOff && !w.destroying;
}

// Parents before children, top of the z-order first.
HWND FindPaintWindow(const std::vector<HWND>& list, DWORD threadId, HWND filter) {
  // Takes no lock of its own while it walks g_windows and the child lists.
  for (HWND h : list) {
    auto it = g_windows.find(reinterpret_cast<std::uintptr_t>(h));
    if (it == g_windows.end()) continue;
    Wnd& w = *it->second;
    // A hidden window is skipped with its whole subtree, since its children cannot be seen either.
    if (!(w.style & WS_VISIBLE)) continue;
    // The thread and filter tests reject only this window, not its children: the search still
    // descends, so a filter deep in the tree is found through ancestors that do not match it.
    if (w.threadId == threadId && NeedsPaint(w) && (!filter || filter == h || IsChild(filter, h))) return h;
    if (HWND c = FindPaintWindow(w.children, threadId, filter)) return c;
  }
  return nullptr;
}

// Expects the caller to hold g_mutex, as the callers here do. rect is in client coordinates; null
// means the whole client area.
void Invalidate(Wnd& w, const RECT* rect, bool erase) {
  if (w.destroying || w.redrawOff) return;
  RECT r{0, 0, w.client.right - w.client.left, w.client.bottom - w.client.top};
  if (rect) IntersectRect(&r, &r, rect);
  if (IsRectEmpty(&r)) return;
  // Only one rectangle is kept, so separate areas merge into their bounds: (0,0,10,10) and
  // (90,90,100,100) give (0,0,100,100).
  if (w.hasUpdate)
    UnionRect(&w.update, &w.update, &r);
  else
    w.update = r;
  w.hasUpdate = true;
  // An erase request is only ever added here. A later call with erase false does not cancel one
  // still pending.
  if (erase) w.erase = true;
}

// On the calling thread the host is woken, if it runs on that thread; for another thread a flag is
// left in its queue.
void HintPaint(DWORD threadId) {
  if (threadId == GetCurrentThreadId()) {
    if (g_host && g_host->HostThreadId() == threadId) g_host->Wake();
    return;
  }
  if (auto q = QueueOf(threadId)) {
    {
      MutexLock lock(q->m);
      q->paintHint = true;
    }
    // Woken after q->m is released, so the other thread does not wake only to wait for that mutex.
    WakeQueue(q.get());
  }
}

}  // namespace wincore

using namespace wincore;

// ---- Painting requests ------------------------------------------------------

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  if (!hwnd) {
    // Null stands for every top-level window, each invalidated whole. The list is copied so that
    // g_mutex is not held while the calls below take it themselves.
    std::vector<HWND> list;
    {
      LockGuard lock(g_mutex);
      list = g_topLevel;
    }
    for (HWND h : list) InvalidateRect(h, nullptr, erase);
    return TRUE;
  }
  auto w = FindOrFail(hwnd);
  if (!w) return FALSE;
  // Nothing is recorded for a window that is not visible, yet the call counts as a success.
  if (!IsWindowVisible(hwnd)) return TRUE;
  {
    LockGuard lock(g_mutex);
    Invalidate(*w, rect, erase);
  }
  HintPaint(w->threadId);
  return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
  auto w = FindOrFail(hwnd);
  if (!w) return FALSE;
  LockGuard lock(g_mutex);
  // Without a rectangle everything pending goes, frame and internal paint included; with one, only
  // the update area and its erase flag can change.
  if (!rect) {
    w->hasUpdate = false;
    w->erase = false;
    w->internalPaint = false;
    w->ncPending = false;
    return TRUE;
  }
  if (w->hasUpdate) {
    // A bounding rectangle can only shrink when a whole side is covered.
    RECT u = w->update;
    // With an update of (0,0,100,100), validating (0,0,100,40) leaves (0,40,100,100). Validating
    // (10,10,50,50) covers no whole side and leaves it as it was.
    if (rect->left <= u.left && rect->right >= u.right) {
      if (rect->top <= u.top) u.top = std::max(u.top, rect->bottom);
      if (rect->bottom >= u.bottom) u.bottom = std::min(u.bottom, rect->top);
    }
    if (rect->top <= u.top && rect->bottom >= u.bottom) {
      if (rect->left <= u.left) u.left = std::max(u.left, rect->right);
      if (rect->right >= u.right) u.right = std::min(u.right, rect->left);
    }
    w->update = u;
    if (IsRectEmpty(&u)) {
      w->hasUpdate = false;
      w->erase = false;
    }
  }
  return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL) {
  auto w = Find(hwnd);
  if (!w) return FALSE;
  LockGuard lock(g_mutex);
  // Only looks: the update stays pending, unlike in TakePendingPaint. The third parameter is
  // ignored.
  if (rect) *rect = w->hasUpdate ? w->update : RECT{};
  return w->hasUpdate;
}

// Reading and clearing happen under one lock, so an invalidation that arrives afterwards is kept
// for the next paint instead of being wiped. An unknown window yields a default PendingPaint.
PendingPaint TakePendingPaint(HWND hwnd) {
  PendingPaint p;
  auto w = Find(hwnd);
  if (!w) return p;
  LockGuard lock(g_mutex);
  p.update = w->hasUpdate ? w->update : RECT{};
  p.erase = w->hasUpdate && w->erase;
  p.nonClient = w->ncPending;
  w->hasUpdate = false;
  w->erase = false;
  w->internalPaint = false;
  w->ncPending = false;
  return p;
}

BOOL UpdateWindow(HWND hwnd) {
  auto w = FindOrFail(hwnd);
  if (!w) return FALSE;
  bool needsPaint;
  {
    LockGuard lock(g_mutex);
    needsPaint = NeedsPaint(*w);
  }
  // Sent outside the lock, and synchronously: the window has handled WM_PAINT before this returns.
  if (needsPaint && IsWindowVisible(hwnd)) SendMessage(hwnd, WM_PAINT, 0, 0);
  // A procedure that does not validate is not asked twice here.
  return TRUE;
}

BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN, UINT flags) {
  if (!hwnd) hwnd = GetDesktopWindow();
  // The desktop stands for all top-level windows. The rectangle is dropped, and children are
  // always included.
  if (hwnd == g_desktop) {
    std::vector<HWND> list;
    {
      LockGuard lock(g_mutex);
      list = g_topLevel;
    }
    for (HWND h : list) RedrawWindow(h, nullptr, nullptr, flags | RDW_ALLCHILDREN);
    return TRUE;
  }
  auto w = FindOrFail(hwnd);
  if (!w) return FALSE;
  if (IsWindowVisible(hwnd)) {
    LockGuard lock(g_mutex);
    if (flags & RDW_INVALIDATE) Invalidate(*w, rect, flags & RDW_ERASE);
    if (flags & RDW_INTERNALPAINT) w->internalPaint = true;
    if (flags & RDW_FRAME) w->ncPending = true;
    // Comes after the invalidation, so RDW_NOERASE also cancels the erase that the same call asked
    // for.
    if (flags & RDW_NOERASE) w->erase = false;
    if (flags & RDW_VALIDATE) {
      if (!rect) {
        w->hasUpdate = false;
        w->erase = false;
      }
      if (flags & RDW_NOINTERNALPAINT) w->internalPaint = false;
      if (flags & RDW_NOFRAME) w->ncPending = false;
    }
  }
  // Partial validation is left to ValidateRect, which takes g_mutex itself and so runs after the
  // block above has released it.
  if ((flags & RDW_VALIDATE) && rect) ValidateRect(hwnd, rect);
  if (flags & RDW_ALLCHILDREN) {
    std::vector<HWND> kids;
    {
      LockGuard lock(g_mutex);
      kids = w->children;
    }
    // Children are marked whole and without RDW_UPDATENOW, so that nothing is painted until the
    // entire tree is marked.
    for (HWND c : kids) RedrawWindow(c, nullptr, nullptr, flags & ~RDW_UPDATENOW);
  }
  HintPaint(w->threadId);
  if (flags & RDW_UPDATENOW) {
    UpdateWindow(hwnd);
    if (flags & RDW_ALLCHILDREN) {
      std::vector<HWND> all;
      DestroyTree(hwnd, all);
      for (size_t i = 1; i < all.size(); ++i) UpdateWindow(all[i]);
    }
  } else if ((flags & RDW_ERASENOW) && g_painters.eraseBackground) {
    bool erase;
    {
      LockGuard lock(g_mutex);
      erase = w->erase;
    }
    if (erase) UpdateWindow(hwnd);
  }
  return TRUE;
}

namespace {

// The drawing the lock held back: per window that drew, one rectangle in
// window coordinates (no more entries than windows under the lock).
struct HeldDrawing {
  HWND hwnd;
  RECT area;
};
// Filled by NoteDrawingHeldBack while a lock stands, emptied when one starts or ends.
std::vector<HeldDrawing> g_heldBack;

// Each window whose drawing was held back is painted again where it drew:
// its client part invalidated, its frame redrawn. Nothing else is touched.
void RedrawHeldBack(const std::vector<HeldDrawing>& held) {
  for (const HeldDrawing& h : held) {
    if (!IsWindow(h.hwnd) || !IsWindowVisible(h.hwnd)) continue;
    // The client area in window coordinates, the same system as the held area. With a client of
    // (4,24,204,124), a held (0,0,104,74) meets it in (4,24,104,74), which is (0,0,100,50) in
    // client coordinates.
    const RECT client = GetClientOffsetRect(h.hwnd);
    RECT inside;
    const bool inClient = IntersectRect(&inside, &h.area, &client) != FALSE;
    if (inClient) {
      OffsetRect(&inside, -client.left, -client.top);
      InvalidateRect(h.hwnd, &inside, TRUE);
    }
    RECT all = inside;
    if (inClient) OffsetRect(&all, client.left, client.top);
    // If the client part, moved back, is not the whole held area, some of the drawing fell on the
    // frame. In the example above it does not match, so the frame is redrawn too.
    if (!inClient || !EqualRect(&all, &h.area)) RedrawWindow(h.hwnd, nullptr, nullptr, RDW_FRAME);
  }
}

}  // namespace

BOOL LockWindowUpdate(HWND hwnd) {
  if (hwnd) {
    // One window can be locked at a time. A locked window that has since been destroyed does not
    // block a new lock.
    if (g_locked && IsWindow(g_locked)) return FALSE;
    if (!IsWindow(hwnd)) return FALSE;
    g_locked = hwnd;
    g_heldBack.clear();
    return TRUE;
  }
  // The lock is lifted before the repaint, so that the repaint is not held back in turn. The list
  // is swapped out first, so a note added meanwhile cannot disturb the loop over it.
  g_locked = nullptr;
  std::vector<HeldDrawing> held;
  held.swap(g_heldBack);
  RedrawHeldBack(held);
  return TRUE;
}

void NoteDrawingHeldBack(HWND hwnd, const RECT& area) {
  if (!hwnd || IsRectEmpty(&area)) return;
  for (HeldDrawing& h : g_heldBack)
    if (h.hwnd == hwnd) {
      // One entry per window, grown to the bounds of all it drew.
      UnionRect(&h.area, &h.area, &area);
      return;
    }
  g_heldBack.push_back(HeldDrawing{hwnd, area});
}

bool IsWindowUpdateLocked(HWND hwnd) {
  if (!g_locked) return false;
  // A lock whose window is gone is dropped here, so a query can end it.
  if (!IsWindow(g_locked)) {
    g_locked = nullptr;
    return false;
  }
  return hwnd == g_locked || IsChild(g_locked, hwnd);
}
