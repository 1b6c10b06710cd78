/*
 * Runs a host window's messages for a bounded time, saves its picture, and sends real pointer and
 * key events through X functions looked up at run time. Load must have returned true before an
 * event is sent, since the event methods call through the pointers it fills. Events end in Settle,
 * which syncs with the server and then, unless pumping is off, dispatches this thread's messages.
 */
#include "tests/support/HostSupport.h"

#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "platform/gdi/Surface.h"

void PumpMessagesFor(int milliseconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  MSG msg;
  // The deadline is tested only once the queue is empty, so a slow handler or a steady flow of
  // messages can make this last longer than asked.
  while (std::chrono::steady_clock::now() < end) {
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
    usleep(2000);
  }
}

bool SaveWindowShot(HWND hwnd, const char* path) {
  PumpMessagesFor(50);
  // RDW_UPDATENOW paints before the call returns, so the picture is taken of finished drawing.
  RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  if (!SaveWindowPng(hwnd, path)) {
    std::fprintf(stderr, "could not write %s\n", path);
    return false;
  }
  std::printf("%s\n", path);
  return true;
}

CXTestInput::~CXTestInput() {
  // m_display is set only after Load has found all the functions, so m_close is valid whenever it
  // is not null.
  if (m_display) m_close(m_display);
}

bool CXTestInput::Load() {
  m_x11 = dlopen("libX11.so.6", RTLD_NOW);
  m_xtst = dlopen("libXtst.so.6", RTLD_NOW);
  if (!m_x11 || !m_xtst) return false;
  m_open = reinterpret_cast<decltype(m_open)>(dlsym(m_x11, "XOpenDisplay"));
  m_close = reinterpret_cast<decltype(m_close)>(dlsym(m_x11, "XCloseDisplay"));
  m_sync = reinterpret_cast<decltype(m_sync)>(dlsym(m_x11, "XSync"));
  m_keycode = reinterpret_cast<decltype(m_keycode)>(dlsym(m_x11, "XKeysymToKeycode"));
  m_motion = reinterpret_cast<decltype(m_motion)>(dlsym(m_xtst, "XTestFakeMotionEvent"));
  m_button = reinterpret_cast<decltype(m_button)>(dlsym(m_xtst, "XTestFakeButtonEvent"));
  m_key = reinterpret_cast<decltype(m_key)>(dlsym(m_xtst, "XTestFakeKeyEvent"));
  if (!m_open || !m_close || !m_sync || !m_keycode || !m_motion || !m_button || !m_key) return false;
  m_display = m_open(nullptr);
  return m_display != nullptr;
}

void CXTestInput::Settle(int milliseconds) const {
  // The 0 tells XSync to keep the events already queued instead of discarding them.
  m_sync(m_display, 0);
  if (!m_pump) return;
  if (m_loop) {
    m_loop(milliseconds);
  } else {
    PumpMessagesFor(milliseconds);
  }
}

void CXTestInput::Move(POINT p) {
  // Screen -1 means the screen the pointer is on, and the last argument is a delay of 0.
  m_motion(m_display, -1, p.x, p.y, 0);
  Settle(60);
}

void CXTestInput::Button(bool down, unsigned which) {
  m_button(m_display, which, down ? 1 : 0, 0);
  Settle(60);
}

void CXTestInput::Key(unsigned long sym, unsigned long modifier) {
  if (modifier) m_key(m_display, m_keycode(m_display, modifier), 1, 0);
  m_key(m_display, m_keycode(m_display, sym), 1, 0);
  m_key(m_display, m_keycode(m_display, sym), 0, 0);
  if (modifier) m_key(m_display, m_keycode(m_display, modifier), 0, 0);
  Settle(80);
}

void CXTestInput::Hold(unsigned long sym, bool down) {
  m_key(m_display, m_keycode(m_display, sym), down ? 1 : 0, 0);
  Settle(40);
}

void CXTestInput::Click(POINT p, unsigned long modifier) {
  Move(p);
  if (modifier) Hold(modifier, true);
  Button(true);
  Button(false);
  if (modifier) Hold(modifier, false);
}

void CXTestInput::Tap(POINT p, unsigned which) {
  Move(p);
  m_button(m_display, which, 1, 0);
  m_button(m_display, which, 0, 0);
  Settle(150);
}

void CXTestInput::DoubleTap(POINT p) {
  Move(p);
  for (int i = 0; i < 2; ++i) {
    m_button(m_display, 1, 1, 0);
    m_button(m_display, 1, 0, 0);
  }
  Settle(150);
}

void CXTestInput::Type(const char* text) {
  // A Latin-1 character's code is also its keysym ('a' is 0x61). No Shift is held, so text that
  // needs it is not typed as written.
  for (const char* c = text; *c; ++c) Key(static_cast<unsigned char>(*c));
}
