#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/window/Window.h"
#include "platform/window/WindowHost.h"

namespace {

LRESULT PlainThreadWindow(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }

// A worker reads what the user-interface thread keeps changing: the cursor
// position, the placement and style that ShowWindow writes, the redraw flag
// behind InvalidateRect, and posts to the window. Every read sees a whole
// value (under ThreadSanitizer: and no race is reported).
TEST(WindowThreads, WorkersReadWhatTheInterfaceThreadChanges) {
  WNDCLASS wc;
  if (!GetClassInfo(nullptr, "KThreads", &wc)) {
    wc.lpfnWndProc = PlainThreadWindow;
    wc.lpszClassName = "KThreads";
    RegisterClass(&wc);
  }
  HWND h = CreateWindowEx(0, "KThreads", "", WS_POPUP | WS_VISIBLE, 10, 20, 300, 200, nullptr, nullptr, nullptr,
                          nullptr);
  ASSERT_TRUE(h);
  std::atomic<bool> stop{false};
  std::atomic<int> tornCursor{0}, tornPlacement{0}, posted{0}, rounds{0};
  std::thread worker([&] {
    while (!stop) {
      POINT p;
      GetCursorPos(&p);
      if (p.x != -p.y) ++tornCursor;  // the interface thread sets (i, -i)
      WINDOWPLACEMENT wp;
      if (GetWindowPlacement(h, &wp)) {
        const RECT& r = wp.rcNormalPosition;
        if (r.left != 10 || r.top != 20 || r.right != 310 || r.bottom != 220) ++tornPlacement;
      }
      IsIconic(h);
      IsZoomed(h);
      IsWindowVisible(h);
      InvalidateRect(h, nullptr, FALSE);
      if (PostMessage(h, WM_USER, 0, 0)) ++posted;
      ++rounds;
    }
  });
  // Until both sides have done their share (the worker may start late).
  for (int i = 0; i < 1500 || (rounds < 1500 && i < 1000000); ++i) {
    SetCursorPos(i, -i);
    PostInputMessage(h, WM_MOUSEMOVE, 0, 0, POINT{i + 1, -(i + 1)});
    ShowWindow(h, i % 2 ? SW_MINIMIZE : SW_RESTORE);
    SendMessage(h, WM_SETREDRAW, i % 3 != 0, 0);
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
  }
  stop = true;
  worker.join();
  EXPECT_EQ(tornCursor, 0);
  EXPECT_EQ(tornPlacement, 0);
  EXPECT_GE(rounds, 1500);
  EXPECT_GT(posted, 0);
  DestroyWindow(h);
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
  }
}

}  // namespace
