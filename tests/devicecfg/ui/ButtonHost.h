// The window of a device-configuration host under a real display: one button
// that opens what is tested, a 20 ms timer that pumps and reports, and report
// lines on standard output that are written only when they change. The first
// report line is "button L T R B", the button on the screen; "ready" follows
// once the window is up.
#pragma once

#include <string>

#include "platform/framework/Wnd.h"

class ButtonHost : public CWnd {
 public:
  virtual ~ButtonHost() = default;
  void Start(const char* caption, const char* buttonText);
  // Runs the message loop until the window is closed, then destroys it; the loop's exit code.
  int Run();

  // "L T R B" of a window on the screen.
  static std::string Rect(HWND window);

 protected:
  virtual void OnButton() = 0;
  // Each timer tick, before the report.
  virtual void OnPump() {}
  // The host's own lines, after the button's.
  virtual void ReportMore() = 0;

  void Report();
  // Writes `line` when it differs from `last`, which then holds it.
  static void Say(std::string& last, const std::string& line);

 private:
  void OnClicked() { OnButton(); }
  void OnTimer(UINT_PTR);
  void OnClose();

  CWnd m_button;
  std::string m_buttonLine;

  DECLARE_MESSAGE_MAP()
};
