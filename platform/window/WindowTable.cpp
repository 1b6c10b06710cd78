/*
 * Keeps the table of windows and window classes and builds creation, destruction, lookup and tree
 * walking on it. A handle is the key of its Wnd in g_windows, and the order of windows in a
 * parent's children or in g_topLevel is their z-order, front first. Calls look a window up, change
 * the shared state under g_mutex, and leave their own lock scope before they send messages, run
 * hooks or tell the host, since handlers may come back in here. After such a call a window may be
 * gone, so its handle is tested again.
 */
#include "platform/window/Screen.h"
#include "platform/window/WindowCore.h"

namespace wincore {

// Recursive because code that holds it calls code that takes it again, as AfxRegisterWndClass does
// with RegisterClass.
RecursiveMutex g_mutex;
// Shared ownership lets a function go on reading a Wnd it has looked up after DestroyWindow has
// erased the entry.
std::unordered_map<std::uintptr_t, std::shared_ptr<Wnd>> g_windows;
std::map<std::string, std::shared_ptr<ClassEntry>> g_classes;
std::vector<HWND> g_topLevel;
// A reference to a heap object has no destructor run at exit, so code that still runs then finds
// the map whole.
std::unordered_map<DWORD, std::weak_ptr<ThreadQueue>>& g_queues = *new std::unordered_map<DWORD, std::weak_ptr<ThreadQueue>>;
// Starts above g_desktop and goes up by 4, so windows get 0x10020, 0x10024 and so on, and none
// gets the desktop's handle.
std::uintptr_t g_nextHandle = 0x10020;
std::uintptr_t g_nextHook = 0x20000;
IWindowHost* g_host = nullptr;
HWND g_locked = nullptr;
DefaultPainters g_painters;
HWND g_focus = nullptr;
HWND g_active = nullptr;
HWND g_capture = nullptr;
HCURSOR g_cursor = nullptr;
std::atomic<BYTE> g_asyncKeys[256] = {};

namespace {
// Both coordinates in one word, so a reader never sees half of a move.
std::atomic<std::uint64_t> g_cursorPos{0};
// The pointer went on to a window of another program (or the desktop).
std::atomic<bool> g_pointerAway{false};
}  // namespace

// Relaxed order is enough, as the flag guards no other data. StoreCursorPos takes it back.
void NotePointerAway() { g_pointerAway.store(true, std::memory_order_relaxed); }

bool PointerAway() { return g_pointerAway.load(std::memory_order_relaxed); }

// The high half is x and the low half y. Going through int32_t brings the sign back: 0xFFFFFFFB
// reads as -5, as happens on a screen left of the main one.
POINT CursorPos() {
  const std::uint64_t v = g_cursorPos.load(std::memory_order_relaxed);
  return POINT{static_cast<LONG>(static_cast<std::int32_t>(v >> 32)),
               static_cast<LONG>(static_cast<std::int32_t>(v & 0xFFFFFFFFu))};
}

// Each coordinate is made unsigned before it is widened. Otherwise a y of -1 would extend its sign
// over the upper half and wipe out x.
void StoreCursorPos(POINT p) {
  g_pointerAway.store(false, std::memory_order_relaxed);
  g_cursorPos.store((static_cast<std::uint64_t>(static_cast<std::uint32_t>(p.x)) << 32) |
                        static_cast<std::uint32_t>(p.y),
                    std::memory_order_relaxed);
}
const Clock::time_point g_start = Clock::now();
// A fixed handle that the code compares against before it looks in the table, for parents as well
// as for windows.
const HWND g_desktop = reinterpret_cast<HWND>(std::uintptr_t{0x10010});
RECT g_screen{0, 0, 1280, 1024};

// Makes the key of g_classes, so class names match without regard to case. A null name becomes an
// empty one.
std::string LowerName(LPCSTR s) {
  std::string r = s ? s : "";
  for (char& c : r) c = Cp1252ToLower(c);
  return r;
}


// Gives null for a window of another thread than the host's, so callers skip the host for it.
IWindowHost* HostFor(const Wnd& w) { return g_host && g_host->HostThreadId() == w.threadId ? g_host : nullptr; }

// A child's rect counts from its parent's client area, so this and ClientScreenOrigin call each
// other up the parent chain. A child at x 10, in a parent at screen x 100 whose client area starts
// 4 in, lies at 114.
POINT WindowScreenOrigin(const Wnd& w) {
  POINT p{w.rect.left, w.rect.top};
  if (w.parent && w.parent != g_desktop) {
    POINT o = ClientScreenOrigin(w.parent);
    p.x += o.x;
    p.y += o.y;
  }
  return p;
}

// The client rect counts from the window's own corner, not from the screen. A handle that is gone
// gives 0, 0.
POINT ClientScreenOrigin(HWND hwnd) {
  auto w = Find(hwnd);
  if (!w) return POINT{};
  POINT p = WindowScreenOrigin(*w);
  return POINT{p.x + w->client.left, p.y + w->client.top};
}

// The result points into the parent's Wnd, so it holds only while g_mutex is held and the parent
// stays in the table. It is null when the parent is already gone.
std::vector<HWND>* SiblingList(Wnd& w) {
  if (w.parent && w.parent != g_desktop) {
    auto p = Find(w.parent);
    return p ? &p->children : nullptr;
  }
  return &g_topLevel;
}

// Takes the window out of the list its present parent selects, so it must run before the parent
// field changes. The entry in g_windows stays.
void Unlink(Wnd& w) {
  if (auto* list = SiblingList(w)) list->erase(std::remove(list->begin(), list->end(), w.hwnd), list->end());
}

// The style bit alone is not enough: a WS_CHILD window without a parent is treated as top-level
// throughout.
bool IsChildStyle(const Wnd& w) { return (w.style & WS_CHILD) && w.parent; }

bool DecoratedTopLevel(const Wnd& w) { return !(w.style & WS_CHILD) && (w.exStyle & WS_EX_APPWINDOW); }

// Every window up to the top-level one must have WS_VISIBLE. Owners do not count, and null or the
// desktop passes as visible.
bool IsVisibleChain(HWND hwnd) {
  while (hwnd && hwnd != g_desktop) {
    auto w = Find(hwnd);
    if (!w || !(w->style & WS_VISIBLE)) return false;
    hwnd = IsChildStyle(*w) ? w->parent : nullptr;
  }
  return true;
}

void NotifyHost(HWND hwnd, unsigned changes) {
  auto w = Find(hwnd);
  if (!w) return;
  if (auto* host = HostFor(*w)) host->WindowChanged(hwnd, changes);
}

// Moves a window within its sibling list and keeps the topmost bit in step. An unknown sibling in
// after puts the window at the top of its band. The caller holds g_mutex.
void InsertZ(Wnd& w, HWND after) {
  auto* list = SiblingList(w);
  if (!list) return;
  // Removed first, so that the window is listed once and the iterators taken below stay valid.
  list->erase(std::remove(list->begin(), list->end(), w.hwnd), list->end());
  // The bit is set or cleared before firstNonTopmost reads it, so the window lands in its new
  // band.
  if (after == HWND_TOPMOST) w.exStyle |= WS_EX_TOPMOST;
  if (after == HWND_NOTOPMOST) w.exStyle &= ~WS_EX_TOPMOST;
  // Finds the top of the window's band. A topmost window goes to the very front, another one
  // behind the leading topmost ones: B put into T1, T2, A gives T1, T2, B, A.
  auto firstNonTopmost = [&]() REQUIRES(g_mutex) {
    auto it = list->begin();
    if (w.exStyle & WS_EX_TOPMOST) return it;
    while (it != list->end()) {
      auto o = g_windows.find(reinterpret_cast<std::uintptr_t>(*it));
      if (o == g_windows.end() || !(o->second->exStyle & WS_EX_TOPMOST)) break;
      ++it;
    }
    return it;
  };
  if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
    list->insert(firstNonTopmost(), w.hwnd);
  } else if (after == HWND_BOTTOM) {
    list->push_back(w.hwnd);
  } else {
    auto it = std::find(list->begin(), list->end(), after);
    if (it == list->end())
      list->insert(firstNonTopmost(), w.hwnd);
    else
      list->insert(it + 1, w.hwnd);
  }
}

// Destroys nothing: it appends the window and then each child's subtree to order, so a parent
// stands before its descendants. EnumChildWindows uses it too.
void DestroyTree(HWND hwnd, std::vector<HWND>& order) {
  auto w = Find(hwnd);
  if (!w) return;
  order.push_back(hwnd);
  std::vector<HWND> kids;
  {
    LockGuard lock(g_mutex);
    // A copy, because the recursion runs without this lock and the list may change meanwhile.
    kids = w->children;
  }
  for (HWND c : kids) DestroyTree(c, order);
}

}  // namespace wincore

void SetScreenRect(const RECT& screen) {
  // Nothing sensible is smaller than the smallest screen the program fits on.
  if (screen.right - screen.left < 320 || screen.bottom - screen.top < 200) return;
  LockGuard lock(wincore::g_mutex);
  wincore::g_screen = screen;
}

using namespace wincore;

void SetWindowHost(IWindowHost* host) { g_host = host; }

IWindowHost* GetWindowHost() { return g_host; }
void SetDefaultPainters(const DefaultPainters& painters) { g_painters = painters; }

// ---- Classes ---------------------------------------------------------------

ATOM RegisterClass(const WNDCLASS* wc) {
  if (!wc || !wc->lpszClassName || !*wc->lpszClassName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  LockGuard lock(g_mutex);
  // The key is lower case while the entry keeps the spelling given, so "Panel" and "PANEL" clash
  // but GetClassName returns the original.
  std::string key = LowerName(wc->lpszClassName);
  if (g_classes.count(key)) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  auto c = std::make_shared<ClassEntry>();
  c->name = wc->lpszClassName;
  c->style = wc->style;
  c->proc = wc->lpfnWndProc;
  // A negative size would become a huge one when CreateWindowEx casts it to size_t.
  c->wndExtra = std::max(0, wc->cbWndExtra);
  c->instance = wc->hInstance;
  c->icon = wc->hIcon;
  c->cursor = wc->hCursor;
  c->background = wc->hbrBackground;
  g_classes[key] = c;
  return static_cast<ATOM>(0xC000 + g_classes.size());
}

BOOL UnregisterClass(LPCSTR className, HINSTANCE) {
  LockGuard lock(g_mutex);
  auto it = g_classes.find(LowerName(className));
  if (it == g_classes.end()) return FALSE;
  for (auto& [h, w] : g_windows)
    if (w->cls == it->second) return FALSE;  // still in use
  g_classes.erase(it);
  return TRUE;
}

BOOL GetClassInfo(HINSTANCE, LPCSTR className, WNDCLASS* out) {
  LockGuard lock(g_mutex);
  auto it = g_classes.find(LowerName(className));
  if (it == g_classes.end() || !out) return FALSE;
  const ClassEntry& c = *it->second;
  out->style = c.style;
  out->lpfnWndProc = c.proc;
  out->cbWndExtra = c.wndExtra;
  out->hInstance = c.instance;
  out->hIcon = c.icon;
  out->hCursor = c.cursor;
  out->hbrBackground = c.background;
  out->lpszClassName = c.name;
  return TRUE;
}

int GetClassName(HWND hwnd, LPSTR buffer, int maxCount) {
  auto w = FindOrFail(hwnd);
  if (!w || !buffer || maxCount <= 0) return 0;
  // Leaves room for the closing zero: with maxCount 5, "Button" is cut to "Butt" and 4 is
  // returned.
  int n = std::min(maxCount - 1, w->cls->name.GetLength());
  std::memcpy(buffer, w->cls->name.GetString(), static_cast<size_t>(n));
  buffer[n] = 0;
  return n;
}

DWORD GetClassLong(HWND hwnd, int index) {
  auto w = FindOrFail(hwnd);
  if (!w) return 0;
  LockGuard lock(g_mutex);
  switch (index) {
    case GCL_STYLE:
      return w->cls->style;
    case GCL_HBRBACKGROUND:
      return static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(w->cls->background));
    case GCL_HCURSOR:
      return static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(w->cls->cursor));
  }
  return 0;
}

// Writes to the ClassEntry that all windows of the class share, so the change reaches every one of
// them, not just hwnd.
DWORD SetClassLong(HWND hwnd, int index, LONG value) {
  auto w = FindOrFail(hwnd);
  if (!w) return 0;
  LockGuard lock(g_mutex);
  DWORD old = 0;
  switch (index) {
    case GCL_STYLE:
      old = w->cls->style;
      w->cls->style = static_cast<UINT>(value);
      break;
    case GCL_HBRBACKGROUND:
      old = static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(w->cls->background));
      // The step through DWORD keeps a value with its top bit set from being sign-extended when it
      // is widened to a pointer.
      w->cls->background = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(static_cast<DWORD>(value)));
      break;
    case GCL_HCURSOR:
      old = static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(w->cls->cursor));
      w->cls->cursor = reinterpret_cast<HCURSOR>(static_cast<std::uintptr_t>(static_cast<DWORD>(value)));
      break;
  }
  return old;
}

LPCSTR AfxRegisterWndClass(UINT classStyle, HCURSOR cursor, HBRUSH background, HICON icon) {
  // The name spells out all four arguments, so equal arguments lead to the same class and a second
  // call finds the first one's entry.
  CString name = CString::Formatted("Afx:%x:%llx:%llx:%llx", classStyle,
                                    static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(cursor)),
                                    static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(background)),
                                    static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(icon)));
  // Held over both the lookup and the registration, so two threads cannot both find the class
  // missing.
  LockGuard lock(g_mutex);
  auto it = g_classes.find(LowerName(name));
  // The pointer leads into the entry's own name and is good only while that entry lives.
  if (it != g_classes.end()) return it->second->name;
  WNDCLASS wc;
  wc.style = classStyle;
  wc.lpfnWndProc = DefWindowProc;
  wc.hCursor = cursor;
  wc.hbrBackground = background;
  wc.hIcon = icon;
  wc.lpszClassName = name;
  RegisterClass(&wc);
  return g_classes[LowerName(name)]->name;
}

// ---- Creation and destruction ----------------------------------------------

HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU menuOrId, HINSTANCE instance, LPVOID param) {
  ThreadQueue* q = CurrentQueue();
  auto w = std::make_shared<Wnd>();
  {
    LockGuard lock(g_mutex);
    auto it = g_classes.find(LowerName(className));
    if (it == g_classes.end()) {
      SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
      return nullptr;
    }
    if (parent && parent != g_desktop && !g_windows.count(reinterpret_cast<std::uintptr_t>(parent))) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    // A child needs a real parent, since its position and its place in the z-order depend on one.
    if ((style & WS_CHILD) && (!parent || parent == g_desktop)) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    w->cls = it->second;
    // Each window has its own copy, so replacing it through SetWindowLong leaves other windows of
    // the class alone.
    w->proc = w->cls->proc;
    w->extra.assign(static_cast<size_t>(w->cls->wndExtra), 0);
    w->hwnd = reinterpret_cast<HWND>(g_nextHandle);
    g_nextHandle += 4;  // never reused
    // Visibility is held back until ShowWindow at the end, after WM_CREATE and the first WM_SIZE.
    // The CREATESTRUCT still carries the style as asked for.
    w->style = style & ~WS_VISIBLE;
    w->exStyle = exStyle;
    w->instance = instance;
    w->text = windowName ? windowName : "";
    w->threadId = q->threadId;
    if (style & WS_CHILD) {
      w->parent = parent;
      w->id = reinterpret_cast<LONG_PTR>(menuOrId);
    } else if (parent && parent != g_desktop) {
      // The owner is a top-level window: given a button as parent, a dialog is owned by the window
      // the button sits in.
      HWND root = GetAncestor(parent, GA_ROOT);
      w->owner = root ? root : parent;
    }
    if (width == CW_USEDEFAULT) {
      // A default width replaces the height as well, whatever was passed for it.
      width = 640;
      height = 480;
      // A main window the program does not size itself gets three quarters
      // of the screen, as a desktop sizes a new window to its screen.
      if (!(style & (WS_CHILD | WS_POPUP))) {
        // On a screen of 1280 by 1024 this gives 960 by 768.
        width = static_cast<int>(g_screen.right - g_screen.left) * 3 / 4;
        height = static_cast<int>(g_screen.bottom - g_screen.top) * 3 / 4;
      }
    }
    if (x == CW_USEDEFAULT) {
      // A top-level window the program does not place starts in the middle of
      // the screen, where the window manager would put it too.
      x = y = 0;
      if (!IsChildStyle(*w)) {
        // A width of 960 on a 1280 screen starts at 160. The max keeps a window larger than the
        // screen at its left and top edge instead of pushing it off.
        x = g_screen.left + std::max(0, (static_cast<int>(g_screen.right - g_screen.left) - width) / 2);
        y = g_screen.top + std::max(0, (static_cast<int>(g_screen.bottom - g_screen.top) - height) / 2);
      }
    }
    w->rect = RECT{x, y, x + std::max(0, width), y + std::max(0, height)};
    w->normal = w->rect;
    // Stands in until WM_NCCALCSIZE is answered below: for now the client area is the whole
    // window.
    w->client = RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
    g_windows[reinterpret_cast<std::uintptr_t>(w->hwnd)] = w;
    if (IsChildStyle(*w)) {
      // A new child goes behind its siblings, while a new top-level window goes to the front of
      // its band.
      g_windows[reinterpret_cast<std::uintptr_t>(parent)]->children.push_back(w->hwnd);
    } else {
      InsertZ(*w, HWND_TOP);
    }
  }
  HWND hwnd = w->hwnd;
  // Handlers see the position and size with the defaults already worked out, not CW_USEDEFAULT.
  CREATESTRUCT cs;
  cs.lpCreateParams = param;
  cs.hInstance = instance;
  cs.hMenu = menuOrId;
  cs.hwndParent = parent;
  cs.x = x;
  cs.y = y;
  cs.cx = width;
  cs.cy = height;
  cs.style = static_cast<LONG>(style);
  cs.lpszName = windowName;
  cs.lpszClass = className;
  cs.dwExStyle = exStyle;
  CBT_CREATEWND cbt{&cs, HWND_TOP};
  // A nonzero answer from a hook forbids the window. Neither the host nor the window procedure has
  // heard of it yet, so unlinking and erasing it is enough.
  if (CallHooks(WH_CBT, HCBT_CREATEWND, reinterpret_cast<WPARAM>(hwnd), reinterpret_cast<LPARAM>(&cbt)) != 0) {
    LockGuard lock(g_mutex);
    Unlink(*w);
    g_windows.erase(reinterpret_cast<std::uintptr_t>(hwnd));
    return nullptr;
  }
  if (auto* host = HostFor(*w)) host->WindowCreated(hwnd);
  // From here on the host knows the window, so a refusal has to go through DestroyWindow.
  if (!SendMessage(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  {
    RECT r = w->rect;
    SendMessage(hwnd, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&r));
    LockGuard lock(g_mutex);
    // The answer is in the coordinates of w->rect and is stored relative to its corner: a window
    // at 100, 50 answering 104, 70 gets a client area starting at 4, 20.
    w->client = RECT{r.left - w->rect.left, r.top - w->rect.top, r.right - w->rect.left, r.bottom - w->rect.top};
    // A frame wider than the window would turn the client area inside out, so it shrinks to empty
    // instead.
    if (w->client.right < w->client.left) w->client.right = w->client.left;
    if (w->client.bottom < w->client.top) w->client.bottom = w->client.top;
  }
  if (SendMessage(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  // A WM_CREATE handler may have destroyed the window. The shared pointer keeps w readable, but
  // the handle would be dead.
  if (!IsWindow(hwnd)) return nullptr;
  NotifyHost(hwnd, kChangeGeometry | kChangeFrame);
  SendMessage(hwnd, WM_SIZE, SIZE_RESTORED,
              MAKELPARAM(w->client.right - w->client.left, w->client.bottom - w->client.top));
  SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(w->rect.left + w->client.left, w->rect.top + w->client.top));
  if (IsChildStyle(*w) && !(exStyle & WS_EX_NOPARENTNOTIFY)) {
    // Tells each parent in turn and stops after the first that is top-level or has
    // WS_EX_NOPARENTNOTIFY. That one still gets the message.
    for (HWND p = w->parent; p;) {
      auto pw = Find(p);
      if (!pw) break;
      SendMessage(p, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, static_cast<unsigned>(w->id)),
                  reinterpret_cast<LPARAM>(hwnd));
      if (!IsChildStyle(*pw) || (pw->exStyle & WS_EX_NOPARENTNOTIFY)) break;
      p = pw->parent;
    }
  }
  if ((style & WS_VISIBLE) && IsWindow(hwnd)) ShowWindow(hwnd, SW_SHOW);
  return IsWindow(hwnd) ? hwnd : nullptr;
}

BOOL DestroyWindow(HWND hwnd) {
  auto w = FindOrFail(hwnd);
  // The flag turns away a second call for the same window, such as one from its own WM_DESTROY
  // handler.
  if (!w || w->destroying) return FALSE;
  // Only the thread that made a window destroys it.
  if (w->threadId != GetCurrentThreadId()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (CallHooks(WH_CBT, HCBT_DESTROYWND, reinterpret_cast<WPARAM>(hwnd), 0) != 0) return FALSE;
  // Owned windows go first, but for those that outlive their owner: they
  // pass to this window's owner (the nearest one that stays), or to none.
  // Those passed to this window while its owned windows go are passed on again.
  for (;;) {
    // Collected under the lock and handled after it. The search is repeated after each round that
    // destroyed windows, because their handlers may have changed who owns what.
    std::vector<HWND> owned, kept;
    {
      LockGuard lock(g_mutex);
      // Climbs past owners that are being destroyed themselves. If B owns this window and is
      // going, and C owns B, the heir is C; without a C it is null.
      HWND heir = w->owner;
      for (auto x = heir ? Find(heir) : nullptr; x && x->destroying; x = x->owner ? Find(x->owner) : nullptr)
        heir = x->owner;
      for (auto& [h, o] : g_windows) {
        if (o->owner != hwnd || o->destroying) continue;
        if (o->outlivesOwner) {
          o->owner = heir;
          kept.push_back(o->hwnd);
        } else {
          owned.push_back(o->hwnd);
        }
      }
    }
    for (HWND k : kept) NotifyHost(k, kChangeParent);
    for (HWND o : owned) DestroyWindow(o);
    if (owned.empty()) break;
  }
  if (IsChildStyle(*w) && !(w->exStyle & WS_EX_NOPARENTNOTIFY) && Find(w->parent))
    SendMessage(w->parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_DESTROY, static_cast<unsigned>(w->id)),
                reinterpret_cast<LPARAM>(hwnd));
  // Hidden while the tree is still whole, before any window gets WM_DESTROY.
  if (w->style & WS_VISIBLE)
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  std::vector<HWND> order;
  DestroyTree(hwnd, order);
  // The whole tree is marked before the first message, so a handler that destroys one of the
  // children gets FALSE and cannot upset the order.
  for (HWND h : order)
    if (auto x = Find(h)) x->destroying = true;
  if (g_capture && std::find(order.begin(), order.end(), g_capture) != order.end()) ReleaseCapture();
  if (g_focus && std::find(order.begin(), order.end(), g_focus) != order.end()) {
    // Focus passes to the parent of a child window; after a top-level window none is chosen here.
    // g_focus is cleared first, so it no longer names a dying window when SetFocus runs.
    HWND p = IsChildStyle(*w) ? w->parent : nullptr;
    g_focus = nullptr;
    if (p && IsWindow(p)) SetFocus(p);
  }
  if (g_active == hwnd) g_active = nullptr;
  for (HWND h : order) SendMessage(h, WM_DESTROY, 0, 0);  // parent first
  // Walking the list backwards reaches each child before its parent. The parent is then still in
  // the table when Unlink looks for its children list.
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    HWND h = *it;
    auto x = Find(h);
    if (!x) continue;
    SendMessage(h, WM_NCDESTROY, 0, 0);  // children first
    {
      LockGuard lock(g_mutex);
      Unlink(*x);
      // x keeps the Wnd alive past this, as its thread id and host are needed below.
      g_windows.erase(reinterpret_cast<std::uintptr_t>(h));
    }
    if (auto* host = HostFor(*x)) host->WindowDestroyed(h);
    // Posted messages, sends and timers for the window are dropped.
    if (auto q = QueueOf(x->threadId)) {
      {
        // Other threads post to this list, so it is changed under the queue's own mutex.
        MutexLock lock(q->m);
        q->posted.erase(std::remove_if(q->posted.begin(), q->posted.end(), [&](const MSG& m) { return m.hwnd == h; }),
                        q->posted.end());
      }
      // Timers are touched without a lock, so only the calling thread's list is changed.
      if (x->threadId == GetCurrentThreadId()) {
        auto& t = q->timers;
        t.erase(std::remove_if(t.begin(), t.end(), [&](const Timer& tm) { return tm.hwnd == h; }), t.end());
      }
    }
    RefuseSendsFor(h, x->threadId);
  }
  return TRUE;
}

// Read when the owner is destroyed: DestroyWindow then passes this window on to the nearest owner
// that stays.
void SetOutlivesOwner(HWND hwnd) {
  if (auto w = FindOrFail(hwnd)) w->outlivesOwner = true;
}

BOOL IsWindow(HWND hwnd) {
  if (hwnd == g_desktop) return TRUE;
  auto w = Find(hwnd);
  return w != nullptr;
}

// All windows count as belonging to process 1, which is stored even when the handle is unknown and
// the result is 0.
DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId) {
  if (processId) *processId = 1;
  auto w = Find(hwnd);
  return w ? w->threadId : 0;
}

// ---- Window data -----------------------------------------------------------

LONG_PTR GetWindowLong(HWND hwnd, int index) {
  auto w = FindOrFail(hwnd);
  if (!w) return 0;
  LockGuard lock(g_mutex);
  switch (index) {
    case GWL_WNDPROC:
      return reinterpret_cast<LONG_PTR>(w->proc);
    case GWL_HINSTANCE:
      return reinterpret_cast<LONG_PTR>(w->instance);
    case GWL_HWNDPARENT:
      return reinterpret_cast<LONG_PTR>(IsChildStyle(*w) ? w->parent : w->owner);
    case GWL_STYLE:
      // Widened through the signed LONG, so a style with its top bit set, such as WS_POPUP, comes
      // back negative.
      return static_cast<LONG_PTR>(static_cast<LONG>(w->style));
    case GWL_EXSTYLE:
      return static_cast<LONG_PTR>(static_cast<LONG>(w->exStyle));
    case GWL_USERDATA:
      return w->userData;
    case GWL_ID:
      return w->id;
  }
  // The index is a byte offset, and the whole value must fit: with 16 extra bytes and an 8-byte
  // LONG_PTR the last good index is 8. It need not be aligned, hence the memcpy.
  if (index >= 0 && static_cast<size_t>(index) + sizeof(LONG_PTR) <= w->extra.size()) {
    LONG_PTR v;
    std::memcpy(&v, w->extra.data() + index, sizeof v);
    return v;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return 0;
}

// Plain fields return from inside the switch. Only the two style cases go on to tell the host,
// once the lock is released.
LONG_PTR SetWindowLong(HWND hwnd, int index, LONG_PTR value) {
  auto w = FindOrFail(hwnd);
  if (!w) return 0;
  LONG_PTR old = 0;
  unsigned changes = 0;
  {
    LockGuard lock(g_mutex);
    switch (index) {
      case GWL_WNDPROC:
        old = reinterpret_cast<LONG_PTR>(w->proc);
        w->proc = reinterpret_cast<WNDPROC>(value);
        return old;
      case GWL_HINSTANCE:
        old = reinterpret_cast<LONG_PTR>(w->instance);
        w->instance = reinterpret_cast<HINSTANCE>(value);
        return old;
      case GWL_HWNDPARENT:
        old = reinterpret_cast<LONG_PTR>(w->owner);
        // The parent of a child window is left alone, since changing it also means moving between
        // sibling lists, which SetParent does.
        if (!IsChildStyle(*w)) w->owner = reinterpret_cast<HWND>(value);
        return old;
      case GWL_USERDATA:
        old = w->userData;
        w->userData = value;
        return old;
      case GWL_ID:
        old = w->id;
        w->id = value;
        return old;
      case GWL_STYLE: {
        old = static_cast<LONG>(w->style);
        DWORD keep = w->style & WS_VISIBLE;  // visibility changes only through ShowWindow
        w->style = (static_cast<DWORD>(value) & ~WS_VISIBLE) | keep;
        changes = kChangeFrame | kChangeEnabled;
        break;
      }
      case GWL_EXSTYLE:
        old = static_cast<LONG>(w->exStyle);
        w->exStyle = static_cast<DWORD>(value);
        changes = kChangeFrame;
        break;
      default:
        if (index >= 0 && static_cast<size_t>(index) + sizeof(LONG_PTR) <= w->extra.size()) {
          std::memcpy(&old, w->extra.data() + index, sizeof old);
          std::memcpy(w->extra.data() + index, &value, sizeof value);
          return old;
        }
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
  }
  if (changes) NotifyHost(hwnd, changes);
  return old;
}

int GetDlgCtrlID(HWND hwnd) {
  auto w = Find(hwnd);
  return w && IsChildStyle(*w) ? static_cast<int>(w->id) : 0;
}

// Looks at direct children only. If several share an id, the front one in z-order wins.
HWND GetDlgItem(HWND parent, int id) {
  auto p = Find(parent);
  if (!p) return nullptr;
  LockGuard lock(g_mutex);
  for (HWND c : p->children) {
    auto it = g_windows.find(reinterpret_cast<std::uintptr_t>(c));
    if (it != g_windows.end() && it->second->id == id) return c;
  }
  return nullptr;
}

// Sent as a message rather than written to the Wnd, so the window procedure can handle it. Null
// text is sent as an empty string.
BOOL SetWindowText(HWND hwnd, LPCSTR text) {
  return static_cast<BOOL>(SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")));
}

int GetWindowText(HWND hwnd, LPSTR buffer, int maxCount) {
  if (!buffer || maxCount <= 0) return 0;
  return static_cast<int>(
      SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(maxCount), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND hwnd) { return static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0)); }

CString GetWindowTextString(HWND hwnd) {
  int n = GetWindowTextLength(hwnd);
  std::string s(static_cast<size_t>(n) + 1, '\0');
  int got = GetWindowText(hwnd, s.data(), n + 1);
  // The text may change between the two messages, so the string is cut to what was copied, not to
  // the length asked for first.
  s.resize(static_cast<size_t>(std::max(0, got)));
  return CString(s);
}

BOOL SetProp(HWND hwnd, LPCSTR name, HANDLE data) {
  auto w = FindOrFail(hwnd);
  if (!w || !name) return FALSE;
  LockGuard lock(g_mutex);
  // A second call with the same name replaces the handle. The old one is neither freed nor
  // returned.
  w->props[name] = data;
  return TRUE;
}

HANDLE GetProp(HWND hwnd, LPCSTR name) {
  auto w = Find(hwnd);
  if (!w || !name) return nullptr;
  LockGuard lock(g_mutex);
  auto it = w->props.find(std::string_view(name));
  return it == w->props.end() ? nullptr : it->second;
}

HANDLE RemoveProp(HWND hwnd, LPCSTR name) {
  auto w = Find(hwnd);
  if (!w || !name) return nullptr;
  LockGuard lock(g_mutex);
  auto it = w->props.find(std::string_view(name));
  if (it == w->props.end()) return nullptr;
  HANDLE h = it->second;
  w->props.erase(it);
  return h;
}

// ---- Tree ------------------------------------------------------------------

HWND GetParent(HWND hwnd) {
  auto w = Find(hwnd);
  if (!w) return nullptr;
  // A top-level window reports its owner here, so climbing with GetParent crosses from a dialog to
  // the window that owns it.
  return IsChildStyle(*w) ? w->parent : w->owner;
}

HWND SetParent(HWND child, HWND newParent) {
  auto w = FindOrFail(child);
  if (!w) return nullptr;
  if (newParent == g_desktop) newParent = nullptr;
  // A window may not go under itself or one of its descendants, as the loop would keep the parent
  // walks from ending.
  if (newParent && (!Find(newParent) || newParent == child || IsChild(child, newParent))) return nullptr;
  HWND old = w->parent;
  {
    LockGuard lock(g_mutex);
    // Must come before w->parent changes, because the old parent decides which list is searched.
    Unlink(*w);
    if (newParent && (w->style & WS_CHILD)) {
      w->parent = newParent;
      g_windows[reinterpret_cast<std::uintptr_t>(newParent)]->children.insert(
          g_windows[reinterpret_cast<std::uintptr_t>(newParent)]->children.begin(), child);
    } else {
      w->parent = newParent;
      if (!(w->style & WS_CHILD)) {
        // Without WS_CHILD the new parent becomes the owner, and the window stays in the top-level
        // list.
        w->parent = nullptr;
        w->owner = newParent;
      }
      InsertZ(*w, HWND_TOP);
    }
  }
  NotifyHost(child, kChangeParent | kChangeGeometry);
  // A window without a parent reports the desktop, since null means failure.
  return old ? old : g_desktop;
}

HWND GetAncestor(HWND hwnd, UINT flags) {
  auto w = Find(hwnd);
  if (!w) return nullptr;
  switch (flags) {
    case GA_PARENT:
      return IsChildStyle(*w) ? w->parent : g_desktop;
    case GA_ROOT:
      while (w && IsChildStyle(*w)) w = Find(w->parent);
      return w ? w->hwnd : nullptr;
    case GA_ROOTOWNER: {
      HWND h = hwnd;
      // Follows parents and owners alike, from a control to its dialog and on to the window that
      // owns the dialog.
      for (HWND p = GetParent(h); p; p = GetParent(h)) h = p;
      return h;
    }
  }
  return nullptr;
}

HWND GetWindow(HWND hwnd, UINT command) {
  if (hwnd == g_desktop && command == GW_CHILD) {
    LockGuard lock(g_mutex);
    return g_topLevel.empty() ? nullptr : g_topLevel.front();
  }
  auto w = Find(hwnd);
  if (!w) return nullptr;
  LockGuard lock(g_mutex);
  if (command == GW_OWNER) return IsChildStyle(*w) ? nullptr : w->owner;
  if (command == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
  if (command == GW_ENABLEDPOPUP) {
    // The list runs front to back, so the first match is the frontmost visible, enabled window
    // owned by hwnd.
    for (HWND h : g_topLevel) {
      auto o = g_windows[reinterpret_cast<std::uintptr_t>(h)];
      if (o->owner == hwnd && (o->style & WS_VISIBLE) && !(o->style & WS_DISABLED)) return h;
    }
    return nullptr;
  }
  // Next means one place further back and previous one nearer the front. Both give null at the
  // ends.
  auto* list = SiblingList(*w);
  if (!list || list->empty()) return nullptr;
  auto it = std::find(list->begin(), list->end(), hwnd);
  switch (command) {
    case GW_HWNDFIRST:
      return list->front();
    case GW_HWNDLAST:
      return list->back();
    case GW_HWNDNEXT:
      return (it == list->end() || it + 1 == list->end()) ? nullptr : *(it + 1);
    case GW_HWNDPREV:
      return (it == list->end() || it == list->begin()) ? nullptr : *(it - 1);
  }
  return nullptr;
}

HWND GetTopWindow(HWND hwnd) { return GetWindow(hwnd ? hwnd : g_desktop, GW_CHILD); }
HWND GetDesktopWindow() { return g_desktop; }

// Only true parents count, at any depth. A window is not its own child, and an owned window is not
// a child of its owner.
BOOL IsChild(HWND parent, HWND hwnd) {
  if (!parent || !hwnd) return FALSE;
  auto w = Find(hwnd);
  while (w && IsChildStyle(*w)) {
    if (w->parent == parent) return TRUE;
    w = Find(w->parent);
  }
  return FALSE;
}

// Works on a copy without holding this lock, so the callback may create or destroy windows. Those
// gone by their turn are skipped, and new ones are not visited.
BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam) {
  std::vector<HWND> list;
  {
    LockGuard lock(g_mutex);
    list = g_topLevel;
  }
  for (HWND h : list)
    if (IsWindow(h) && !proc(h, lParam)) return FALSE;
  return TRUE;
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
  if (!parent || parent == g_desktop) return EnumWindows(proc, lParam);
  std::vector<HWND> list;
  DestroyTree(parent, list);  // parent, then descendants depth first in z-order
  // Starts at 1 to leave out the parent itself. For a dead parent the list is empty and the result
  // is TRUE.
  for (size_t i = 1; i < list.size(); ++i)
    if (IsWindow(list[i]) && !proc(list[i], lParam)) return FALSE;
  return TRUE;
}

BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC proc, LPARAM lParam) {
  std::vector<HWND> list;
  {
    LockGuard lock(g_mutex);
    for (HWND h : g_topLevel)
      if (g_windows[reinterpret_cast<std::uintptr_t>(h)]->threadId == threadId) list.push_back(h);
  }
  for (HWND h : list)
    if (IsWindow(h) && !proc(h, lParam)) return FALSE;
  return TRUE;
}

HWND WindowFromPoint(POINT screenPoint) {
  std::vector<HWND> list;
  {
    LockGuard lock(g_mutex);
    list = g_topLevel;
  }
  return ChildFromScreenPoint(list, screenPoint, true);
}

HWND WindowFromPointSkipping(POINT screenPoint, const std::vector<HWND>& skip) {
  std::vector<HWND> list;
  {
    LockGuard lock(g_mutex);
    list = g_topLevel;
  }
  return ChildFromScreenPoint(list, screenPoint, true, &skip);
}

HWND ChildWindowFromPointEx(HWND parent, POINT clientPoint, UINT flags) {
  auto p = Find(parent);
  if (!p) return nullptr;
  RECT cr;
  GetClientRect(parent, &cr);
  // Null means the point lies outside the client area; inside it but on no child, the parent is
  // returned.
  if (!PtInRect(&cr, clientPoint)) return nullptr;
  std::vector<HWND> kids;
  {
    LockGuard lock(g_mutex);
    kids = p->children;
  }
  for (HWND h : kids) {
    auto c = Find(h);
    if (!c) continue;
    if ((flags & CWP_SKIPINVISIBLE) && !(c->style & WS_VISIBLE)) continue;
    if ((flags & CWP_SKIPDISABLED) && (c->style & WS_DISABLED)) continue;
    // A child's rect and the point both count from the parent's client area, so no conversion is
    // needed. The first hit is the frontmost.
    if (PtInRect(&c->rect, clientPoint)) return h;
  }
  return parent;
}
