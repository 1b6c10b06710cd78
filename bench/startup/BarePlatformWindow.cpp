// A bare window of the platform layer in a process of its own: what the
// platform adds to a bare Qt window before any of the program's own work.
#include "platform/qt/QtHost.h"
#include "platform/window/Window.h"

namespace {

LRESULT BareProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv) {
  if (!StartQtHost(argc, argv)) return 1;
  WNDCLASS wc{};
  wc.lpfnWndProc = BareProc;
  wc.lpszClassName = "KestruneBenchBare";
  RegisterClass(&wc);
  HWND hwnd = CreateWindowEx(0, "KestruneBenchBare", "Bare", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, nullptr, nullptr,
                             nullptr, nullptr);
  ShowWindow(hwnd, SW_SHOW);
  UpdateWindow(hwnd);
  MSG m;
  while (GetMessage(&m, nullptr, 0, 0) > 0) {
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  StopQtHost();
  return 0;
}
