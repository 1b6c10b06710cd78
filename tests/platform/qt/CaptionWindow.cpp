// A window that draws its own caption, as floating bars do, for the tests of
// real input under a window manager: its caption is dragged and its close box
// clicked with real mouse events. It reports what its procedure receives on
// standard output, one line each:
//   ready X Y            shown, its window rectangle's top-left corner
//   syscommand HEX       WM_SYSCOMMAND with its command
//   moved X Y            a move or size loop ended here
//   close                WM_CLOSE (the window then ends the program)
// With --picture FILE it writes its picture there once shown.
#include <cstdio>
#include <cstring>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/Surface.h"
#include "platform/gdi/SystemTables.h"
#include "platform/qt/QtHost.h"

namespace {

void Report(const char* format, long a = 0, long b = 0) {
  std::printf(format, a, b);
  std::printf("\n");
  std::fflush(stdout);
}

LRESULT CaptionProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      RECT client;
      GetClientRect(hwnd, &client);
      FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_SYSCOMMAND:
      Report("syscommand %lx", static_cast<long>(wParam & 0xFFF0));
      break;
    case WM_EXITSIZEMOVE: {
      RECT r;
      GetWindowRect(hwnd, &r);
      Report("moved %ld %ld", r.left, r.top);
      break;
    }
    case WM_CLOSE:
      Report("close");
      DestroyWindow(hwnd);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv) {
  const char* picture = nullptr;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--picture") == 0) picture = argv[i + 1];
  if (!StartQtHost(argc, argv)) return 1;
  WNDCLASS wc;
  wc.lpfnWndProc = CaptionProc;
  wc.lpszClassName = "KestruneCaptionWindow";
  RegisterClass(&wc);
  // A floating tool window: a small caption with its close box, a thin frame.
  HWND hwnd = CreateWindowEx(WS_EX_TOOLWINDOW, "KestruneCaptionWindow", "Floating bar",
                             WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 200, 150, 240, 120, nullptr, nullptr,
                             nullptr, nullptr);
  if (!hwnd) return 1;
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
  UpdateWindow(hwnd);
  if (picture && !SaveWindowPng(hwnd, picture)) return 1;
  RECT r;
  GetWindowRect(hwnd, &r);
  Report("ready %ld %ld", r.left, r.top);
  while (GetMessage(&m, nullptr, 0, 0)) {
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  StopQtHost();
  return 0;
}
