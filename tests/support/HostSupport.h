// What the programs that host windows for pictures and real-input tests
// share: pumping the message queue for a while, writing a window's picture,
// and real pointer and key events through the X test extension.
#pragma once

#include <functional>

#include "platform/base/Types.h"
#include "platform/window/Window.h"

// Dispatches the thread's messages for the given time.
void PumpMessagesFor(int milliseconds);

// Lets the window settle, repaints it with its children and writes its
// picture as a PNG; prints the path, or says on stderr that it failed.
bool SaveWindowShot(HWND hwnd, const char* path);

// The X test extension, loaded from the system's libraries when the program
// runs under an X display. Each event is synced to the server; with pumping
// on, the thread's messages are then dispatched for a moment (by the host's
// own loop when it gives one) so the event has arrived before the next one;
// a host that drives the pointer from a second thread while its own loop
// runs turns pumping off.
class CXTestInput {
 public:
  using Pump = std::function<void(int milliseconds)>;
  explicit CXTestInput(bool pump = true) : m_pump(pump) {}
  explicit CXTestInput(Pump loop) : m_loop(std::move(loop)) {}
  ~CXTestInput();
  CXTestInput(const CXTestInput&) = delete;
  CXTestInput& operator=(const CXTestInput&) = delete;

  // False when there is no display or no XTest.
  bool Load();
  // Off while another thread drives the input and this one runs a loop.
  void SetPumping(bool pump) { m_pump = pump; }

  // Screen coordinates.
  void Move(POINT p);
  // Button 1 is the left button, 3 the right one.
  void Button(bool down, unsigned which = 1);
  // A key (X keysym) pressed and released, with a modifier keysym held (0: none).
  void Key(unsigned long sym, unsigned long modifier = 0);
  // A modifier (X keysym) held down or let go.
  void Hold(unsigned long sym, bool down);
  // A left click, with a modifier keysym held (0: none).
  void Click(POINT p, unsigned long modifier = 0);
  // A click whose press and release go out together: for windows that follow
  // a pressed button in a loop of their own, which this thread could not
  // leave to send the release later.
  void Tap(POINT p, unsigned which = 1);
  // Two taps with nothing between them: a double click for any window.
  void DoubleTap(POINT p);
  // Lower-case letters and digits typed one by one.
  void Type(const char* text);

 private:
  using Display = void;
  void Settle(int milliseconds) const;

  bool m_pump = true;
  Pump m_loop;
  void* m_x11 = nullptr;
  void* m_xtst = nullptr;
  Display* m_display = nullptr;
  Display* (*m_open)(const char*) = nullptr;
  int (*m_close)(Display*) = nullptr;
  int (*m_sync)(Display*, int) = nullptr;
  int (*m_motion)(Display*, int, int, int, unsigned long) = nullptr;
  int (*m_button)(Display*, unsigned, int, unsigned long) = nullptr;
  int (*m_key)(Display*, unsigned, int, unsigned long) = nullptr;
  unsigned char (*m_keycode)(Display*, unsigned long) = nullptr;
};
