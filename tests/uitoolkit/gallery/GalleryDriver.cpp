#include "GalleryDriver.h"

#include <dlfcn.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QWidget>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "platform/qt/QtHost.h"

namespace gallery {
namespace {

constexpr UINT kInvoke = WM_USER + 0x7A0;

using Display = void;
using OpenFn = Display* (*)(const char*);
using CloseFn = int (*)(Display*);
using SyncFn = int (*)(Display*, int);
using KeycodeFn = unsigned char (*)(Display*, unsigned long);
using MotionFn = int (*)(Display*, int, int, int, unsigned long);
using ButtonFn = int (*)(Display*, unsigned, int, unsigned long);
using KeyFn = int (*)(Display*, unsigned, int, unsigned long);

struct XFunctions {
  OpenFn open = nullptr;
  CloseFn close = nullptr;
  SyncFn sync = nullptr;
  KeycodeFn keycode = nullptr;
  MotionFn motion = nullptr;
  ButtonFn button = nullptr;
  KeyFn key = nullptr;
};
XFunctions g_x;

// The X server's view of windows, asked on a connection of our own.
xcb_connection_t* g_xcb = nullptr;
xcb_window_t g_root = 0;

LRESULT InvokerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kInvoke) {
    (*reinterpret_cast<const std::function<void()>*>(lParam))();
    return 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

xcb_atom_t Atom(const char* name) {
  xcb_intern_atom_reply_t* r =
      xcb_intern_atom_reply(g_xcb, xcb_intern_atom(g_xcb, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t atom = r ? r->atom : 0;
  std::free(r);  // NOLINT(cppcoreguidelines-no-malloc): xcb allocates its replies with malloc
  return atom;
}

// The first 32-bit value of a window's property, or `none`.
uint32_t Property(xcb_window_t window, const char* name, uint32_t none) {
  xcb_get_property_reply_t* r = xcb_get_property_reply(
      g_xcb, xcb_get_property(g_xcb, 0, window, Atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 1), nullptr);
  uint32_t value = none;
  if (r && r->format == 32 && xcb_get_property_value_length(r) >= 4)
    std::memcpy(&value, xcb_get_property_value(r), sizeof value);
  std::free(r);  // NOLINT(cppcoreguidelines-no-malloc)
  return value;
}

// The child of the root that holds the window: the window manager's frame of a client window.
xcb_window_t TopOf(xcb_window_t window) {
  for (int depth = 0; window && depth < 16; ++depth) {
    xcb_query_tree_reply_t* r = xcb_query_tree_reply(g_xcb, xcb_query_tree(g_xcb, window), nullptr);
    if (!r) return 0;
    const xcb_window_t parent = r->parent;
    std::free(r);  // NOLINT(cppcoreguidelines-no-malloc)
    if (parent == g_root) return window;
    window = parent;
  }
  return 0;
}

}  // namespace

Driver::~Driver() {
  if (m_display) g_x.close(m_display);
  if (g_xcb) xcb_disconnect(g_xcb);
  g_xcb = nullptr;
}

bool Driver::Load() {
  m_x11 = dlopen("libX11.so.6", RTLD_NOW);
  m_xtst = dlopen("libXtst.so.6", RTLD_NOW);
  if (!m_x11 || !m_xtst) return false;
  g_x.open = reinterpret_cast<OpenFn>(dlsym(m_x11, "XOpenDisplay"));
  g_x.close = reinterpret_cast<CloseFn>(dlsym(m_x11, "XCloseDisplay"));
  g_x.sync = reinterpret_cast<SyncFn>(dlsym(m_x11, "XSync"));
  g_x.keycode = reinterpret_cast<KeycodeFn>(dlsym(m_x11, "XKeysymToKeycode"));
  g_x.motion = reinterpret_cast<MotionFn>(dlsym(m_xtst, "XTestFakeMotionEvent"));
  g_x.button = reinterpret_cast<ButtonFn>(dlsym(m_xtst, "XTestFakeButtonEvent"));
  g_x.key = reinterpret_cast<KeyFn>(dlsym(m_xtst, "XTestFakeKeyEvent"));
  if (!g_x.open || !g_x.close || !g_x.sync || !g_x.keycode || !g_x.motion || !g_x.button || !g_x.key) return false;
  m_display = g_x.open(nullptr);
  if (!m_display) return false;
  int screen = 0;
  g_xcb = xcb_connect(nullptr, &screen);
  if (!g_xcb || xcb_connection_has_error(g_xcb)) return false;
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(g_xcb));
  for (int i = 0; i < screen && it.rem; ++i) xcb_screen_next(&it);
  g_root = it.data ? it.data->root : 0;
  return g_root != 0;
}

void Driver::MakeInvoker() {
  WNDCLASS wc;
  wc.lpfnWndProc = InvokerProc;
  wc.lpszClassName = "GalleryInvoker";
  RegisterClass(&wc);
  m_invoker = CreateWindowEx(0, "GalleryInvoker", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
}

void Driver::DestroyInvoker() {
  if (m_invoker) DestroyWindow(m_invoker);
  m_invoker = nullptr;
}

void Driver::Ui(const std::function<void()>& f) const {
  SendMessage(m_invoker, kInvoke, 0, reinterpret_cast<LPARAM>(&f));
}

bool Driver::Until(const std::function<bool()>& condition, int milliseconds) const {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    if (Get<bool>(condition)) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    usleep(10000);
  }
}

void Driver::Settle(int milliseconds) const {
  // The program has taken in the events sent so far once a call through its
  // queue comes back after them; then it may still react for a moment.
  Ui([] {});
  usleep(static_cast<useconds_t>(milliseconds) * 1000);
  Ui([] {});
}

void Driver::Sync() const { g_x.sync(m_display, 0); }

void Driver::Move(POINT p) const {
  g_x.motion(m_display, -1, p.x, p.y, 0);
  Sync();
}

void Driver::Press(unsigned button) const {
  g_x.button(m_display, button, 1, 0);
  Sync();
}

void Driver::Release(unsigned button) const {
  g_x.button(m_display, button, 0, 0);
  Sync();
}

void Driver::Click(POINT p, unsigned long modifier) const {
  Move(p);
  if (modifier) Hold(modifier, true);
  Press();
  Release();
  if (modifier) Hold(modifier, false);
}

void Driver::DoubleClick(POINT p) const {
  Move(p);
  // At a hand's pace: a button is held for a moment, and the second click
  // comes well inside the double-click time. The X server keeps the pauses
  // (the test extension's delays), so that the times it gives the presses
  // are those of the gesture however late this thread gets to run.
  g_x.button(m_display, 1, 1, 0);
  g_x.button(m_display, 1, 0, 30);
  g_x.button(m_display, 1, 1, 60);
  g_x.button(m_display, 1, 0, 30);
  Sync();
}

void Driver::RightClick(POINT p) const {
  Move(p);
  Press(3);
  Release(3);
}

void Driver::Wheel(POINT p, int notches) const {
  Move(p);
  const unsigned button = notches > 0 ? 4 : 5;
  for (int i = 0; i < (notches > 0 ? notches : -notches); ++i) {
    Press(button);
    Release(button);
  }
}

void Driver::Drag(POINT from, POINT to, int steps) const {
  Move(from);
  Settle(30);
  Press();
  Settle(30);
  for (int i = 1; i <= steps; ++i) {
    Move(POINT{from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps});
    Settle(15);
  }
  Release();
}

void Driver::AwaitKeyboard() const {
  // The X server gives a key to the window that has its input focus. A window
  // the program has just shown and made active gets that focus from the window
  // manager a moment later; a key sent before then would go to the window
  // under it, as a hand that types before the new window is focused would.
  const auto window = static_cast<xcb_window_t>(XWindow(Get<HWND>([] { return GetActiveWindow(); })));
  const xcb_window_t top = window ? TopOf(window) : 0;
  if (!top) return;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(4);
  for (;;) {
    xcb_get_input_focus_reply_t* r = xcb_get_input_focus_reply(g_xcb, xcb_get_input_focus(g_xcb), nullptr);
    const xcb_window_t focus = r ? r->focus : 0;
    std::free(r);  // NOLINT(cppcoreguidelines-no-malloc)
    if (focus > 1 && TopOf(focus) == top) return;  // 0 and 1 are None and PointerRoot
    if (std::chrono::steady_clock::now() >= end) return;
    usleep(10000);
  }
}

void Driver::Key(unsigned long sym, unsigned long modifier) const {
  AwaitKeyboard();
  if (modifier) g_x.key(m_display, g_x.keycode(m_display, modifier), 1, 0);
  g_x.key(m_display, g_x.keycode(m_display, sym), 1, 0);
  g_x.key(m_display, g_x.keycode(m_display, sym), 0, 0);
  if (modifier) g_x.key(m_display, g_x.keycode(m_display, modifier), 0, 0);
  Sync();
}

void Driver::KeyAtOnce(unsigned long sym) const {
  g_x.key(m_display, g_x.keycode(m_display, sym), 1, 0);
  g_x.key(m_display, g_x.keycode(m_display, sym), 0, 0);
  Sync();
}

void Driver::Hold(unsigned long sym, bool down) const {
  if (down) AwaitKeyboard();
  g_x.key(m_display, g_x.keycode(m_display, sym), down ? 1 : 0, 0);
  Sync();
}

void Driver::Type(const char* text) const {
  for (const char* c = text; *c; ++c) Key(static_cast<unsigned char>(*c));
}

unsigned long Driver::XWindow(HWND hwnd) const {
  return Get<unsigned long>([hwnd] {
    QWidget* w = WidgetOfWindow(hwnd);
    return w && w->isWindow() && w->testAttribute(Qt::WA_WState_Created) ? static_cast<unsigned long>(w->winId())
                                                                          : 0UL;
  });
}

bool Driver::Viewable(HWND hwnd) const {
  const auto window = static_cast<xcb_window_t>(XWindow(hwnd));
  if (!window) return false;
  xcb_get_window_attributes_reply_t* r =
      xcb_get_window_attributes_reply(g_xcb, xcb_get_window_attributes(g_xcb, window), nullptr);
  const bool viewable = r && r->map_state == XCB_MAP_STATE_VIEWABLE;
  std::free(r);  // NOLINT(cppcoreguidelines-no-malloc)
  return viewable;
}

unsigned long Driver::TransientFor(HWND hwnd) const {
  const auto window = static_cast<xcb_window_t>(XWindow(hwnd));
  return window ? Property(window, "WM_TRANSIENT_FOR", 0) : 0;
}

bool Driver::Iconic(HWND hwnd) const {
  const auto window = static_cast<xcb_window_t>(XWindow(hwnd));
  constexpr uint32_t kIconicState = 3;
  return window && Property(window, "WM_STATE", 0) == kIconicState;
}

bool Driver::OnTopAt(HWND hwnd, POINT p) const {
  const xcb_window_t top = TopOf(static_cast<xcb_window_t>(XWindow(hwnd)));
  if (!top) return false;
  xcb_translate_coordinates_reply_t* r = xcb_translate_coordinates_reply(
      g_xcb, xcb_translate_coordinates(g_xcb, g_root, g_root, static_cast<int16_t>(p.x), static_cast<int16_t>(p.y)),
      nullptr);
  const bool onTop = r && r->child == top;
  std::free(r);  // NOLINT(cppcoreguidelines-no-malloc)
  return onTop;
}

bool Driver::StackedAbove(HWND a, HWND b) const {
  const xcb_window_t ta = TopOf(static_cast<xcb_window_t>(XWindow(a)));
  const xcb_window_t tb = TopOf(static_cast<xcb_window_t>(XWindow(b)));
  if (!ta || !tb) return false;
  xcb_query_tree_reply_t* r = xcb_query_tree_reply(g_xcb, xcb_query_tree(g_xcb, g_root), nullptr);
  if (!r) return false;
  const xcb_window_t* children = xcb_query_tree_children(r);
  int ia = -1, ib = -1;
  for (int i = 0; i < xcb_query_tree_children_length(r); ++i) {
    if (children[i] == ta) ia = i;
    if (children[i] == tb) ib = i;
  }
  std::free(r);  // NOLINT(cppcoreguidelines-no-malloc)
  // The list runs from the bottom of the stack to the top.
  return ia >= 0 && ib >= 0 && ia > ib;
}

}  // namespace gallery
