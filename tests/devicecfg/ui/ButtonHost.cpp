/*
 * Shows a window with one push button and prints the button's screen rectangle to stdout,
 * rechecking on a 20 ms timer. Start builds the window, then Run pumps messages until it is
 * closed.
 */
#include "tests/devicecfg/ui/ButtonHost.h"

#include <cstdio>

#include "platform/controls/Controls.h"

namespace {

constexpr UINT kButton = 100;
constexpr UINT_PTR kPumpTimer = 7;

}  // namespace

BEGIN_MESSAGE_MAP(ButtonHost, CWnd)
ON_BN_CLICKED(kButton, &ButtonHost::OnClicked)
ON_WM_TIMER()
ON_WM_CLOSE()
END_MESSAGE_MAP()

void ButtonHost::Start(const char* caption, const char* buttonText) {
  CreateEx(0, AfxWndClassName(), caption, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 40, 40, 260, 120,
           nullptr, nullptr);
  m_button.Create(WC_BUTTON, buttonText, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, RECT{20, 20, 140, 50},
                  this, kButton);
  m_button.SetFocus();
  SetTimer(kPumpTimer, 20);
  Report();
  // Printed after the first Report, so a reader that sees it already has the initial button line.
  std::printf("ready\n");
  std::fflush(stdout);
}

int ButtonHost::Run() {
  MSG msg;
  while (GetMessage(&msg, nullptr, 0, 0)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  DestroyWindow();
  return static_cast<int>(msg.wParam);
}

std::string ButtonHost::Rect(HWND window) {
  RECT r{};
  ::GetWindowRect(window, &r);
  return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) + " " +
         std::to_string(r.bottom);
}

// Prints only when the line differs from the caller's last one, so timer ticks without movement
// stay silent.
void ButtonHost::Say(std::string& last, const std::string& line) {
  if (line != last) std::printf("%s\n", line.c_str());
  last = line;
}

void ButtonHost::Report() {
  Say(m_buttonLine, "button " + Rect(m_button.m_hWnd));
  ReportMore();
  std::fflush(stdout);
}

void ButtonHost::OnTimer(UINT_PTR) {
  OnPump();
  Report();
}

// Only ends the loop; the window survives until Run destroys it, and the 0 becomes Run's result.
void ButtonHost::OnClose() { PostQuitMessage(0); }
