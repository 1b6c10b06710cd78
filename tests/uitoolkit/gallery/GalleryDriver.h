// Real X input for the gallery's cases, sent from a thread of its own (the
// test extension), and the questions the cases ask of the program's windows,
// answered on the user-interface thread while it runs its loops (modal ones
// too); and of the X server: which windows are mapped, whose transient they
// are, how they are stacked.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/base/Types.h"
#include "platform/window/Window.h"

namespace gallery {

// X key symbols the cases press.
enum : unsigned long {
  kBackSpace = 0xFF08,
  kTab = 0xFF09,
  kReturn = 0xFF0D,
  kEscape = 0xFF1B,
  kHome = 0xFF50,
  kLeft = 0xFF51,
  kUp = 0xFF52,
  kRight = 0xFF53,
  kDown = 0xFF54,
  kPageUp = 0xFF55,
  kPageDown = 0xFF56,
  kEnd = 0xFF57,
  kF4 = 0xFFC1,
  kF10 = 0xFFC7,
  kShift = 0xFFE1,
  kControl = 0xFFE3,
  kAlt = 0xFFE9,
  kSpace = 0x20,
};

class Driver {
 public:
  Driver() = default;
  ~Driver();
  Driver(const Driver&) = delete;
  Driver& operator=(const Driver&) = delete;

  // False without an X display or its test extension.
  bool Load();
  // Makes the window that runs calls on the user-interface thread; call it there.
  void MakeInvoker();
  void DestroyInvoker();

  // Runs f on the user-interface thread and waits for it.
  void Ui(const std::function<void()>& f) const;
  template <class T>
  T Get(const std::function<T()>& f) const {
    T value{};
    Ui([&] { value = f(); });
    return value;
  }
  // Polls the condition on the user-interface thread until it holds (true) or the time is up.
  bool Until(const std::function<bool()>& condition, int milliseconds = 4000) const;
  // Lets the program take in what it was sent: true when nothing is left to do.
  void Settle(int milliseconds) const;

  // Screen coordinates; button 1 is the left one, 3 the right one.
  void Move(POINT p) const;
  void Press(unsigned button = 1) const;
  void Release(unsigned button = 1) const;
  void Click(POINT p, unsigned long modifier = 0) const;
  void DoubleClick(POINT p) const;
  void RightClick(POINT p) const;
  // Notches of the wheel: positive away from the user (up), negative towards.
  void Wheel(POINT p, int notches) const;
  // Press at from, move in steps to to, release there.
  void Drag(POINT from, POINT to, int steps = 8) const;
  void Key(unsigned long sym, unsigned long modifier = 0) const;
  // A key sent at once, without waiting for the X server's keyboard focus to
  // reach the window the program made active: as a hand that types right
  // after a click.
  void KeyAtOnce(unsigned long sym) const;
  // Waits (a few seconds at most) until the X server's keyboard focus is in the
  // window the program has made active: where the program expects its keys.
  void AwaitKeyboard() const;
  void Hold(unsigned long sym, bool down) const;
  void Type(const char* lowerCaseText) const;

  // The X window of a top-level window (0 when it has none yet).
  unsigned long XWindow(HWND hwnd) const;
  bool Viewable(HWND hwnd) const;
  // The window the X window of hwnd is transient for (0: none).
  unsigned long TransientFor(HWND hwnd) const;
  // Whether the window manager stacks a's frame above b's.
  bool StackedAbove(HWND a, HWND b) const;
  // Whether the X server has hwnd's top-level window uppermost at the screen
  // point: where a click there goes.
  bool OnTopAt(HWND hwnd, POINT p) const;
  // Whether the window manager shows hwnd iconified (minimised), as its WM_STATE says.
  bool Iconic(HWND hwnd) const;

 private:
  void Sync() const;
  void* m_x11 = nullptr;
  void* m_xtst = nullptr;
  void* m_display = nullptr;
  HWND m_invoker = nullptr;
};

}  // namespace gallery
