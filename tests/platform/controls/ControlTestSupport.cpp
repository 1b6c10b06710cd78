/*
 * Starts the Qt host once for the whole test program and gives each test a new parent window that
 * records what its child controls send. The environment object is registered during static
 * initialisation, so its SetUp has registered the standard controls and the parent's class before
 * ControlTest::SetUp creates a window of it. The parent's window procedure appends to the static
 * notices list, which ControlTest::SetUp empties and Codes filters by control id. Pixel repaints a
 * window at once and then reads its surface, so a test needs no message loop to see a colour.
 */
#include "ControlTestSupport.h"

#include <QImage>
#include <cstdlib>

#include "platform/gdi/Surface.h"
#include "platform/gdi/SystemTables.h"
#include "platform/qt/QtHost.h"
#include "platform/window/WindowHost.h"

std::vector<Notice> ControlTest::notices;
LRESULT ControlTest::notifyResult = 0;

namespace {
class HostEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // The last argument 0 leaves an existing setting alone, so the tests can be run on another Qt
    // platform from the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Static because a Qt application object keeps referring to argc and argv for as long as it
    // lives.
    static int argc = 1;
    static char name[] = "platform_controls_tests";
    static char* argv[] = {name, nullptr};
    ASSERT_TRUE(StartQtHost(argc, argv));
    RegisterStandardControls();
    WNDCLASS wc;
    wc.lpfnWndProc = [](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
      switch (message) {
        case WM_COMMAND:
        case WM_HSCROLL:
        case WM_VSCROLL:
        case WM_DRAWITEM:
        case WM_MEASUREITEM:
          // The lParam is kept as a bare number. What it points to may be gone once the send
          // returns, which is why the WM_NOTIFY case copies the code out.
          ControlTest::notices.push_back({message, wParam, lParam, 0});
          if (message == WM_MEASUREITEM) reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = 20;
          // Gives 1 for the two owner-draw messages, meaning handled, and 0 for commands and
          // scrolling.
          return message == WM_DRAWITEM || message == WM_MEASUREITEM;
        case WM_NOTIFY:
          ControlTest::notices.push_back({message, wParam, lParam, reinterpret_cast<NMHDR*>(lParam)->code});
          return ControlTest::notifyResult;
      }
      return DefWindowProc(hwnd, message, wParam, lParam);
    };
    wc.hbrBackground = GetSysColorBrush(COLOR_3DFACE);
    wc.lpszClassName = "ControlTestParent";
    RegisterClass(&wc);
  }
  void TearDown() override { StopQtHost(); }
};
// Initialising this variable is what registers the environment before main runs. GoogleTest takes
// ownership of the object and deletes it.
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new HostEnvironment);
}  // namespace

void ControlTest::SetUp() {
  notices.clear();
  notifyResult = 0;
  parent = CreateWindowEx(WS_EX_APPWINDOW, "ControlTestParent", "Controls", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                          50, 50, 400, 300, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(parent, nullptr);
}

void ControlTest::TearDown() {
  DestroyWindow(parent);
  // Runs what the destruction left posted, so that it does not reach the next test.
  Pump();
}

HWND ControlTest::Create(LPCSTR cls, LPCSTR text, DWORD style, int x, int y, int cx, int cy, int id,
                         DWORD exStyle) {
  // For a child window the menu argument carries the control id, which comes back in the low word
  // of WM_COMMAND.
  return CreateWindowEx(exStyle, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, cx, cy, parent,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
}

std::vector<WORD> ControlTest::Codes(int id) const {
  std::vector<WORD> out;
  for (const Notice& n : notices)
    if (n.message == WM_COMMAND && LOWORD(n.wParam) == id) out.push_back(HIWORD(n.wParam));
  return out;
}

void ControlTest::Pump() {
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
}

void ControlTest::PaintNow(HWND hwnd) {
  RedrawWindow(hwnd, nullptr, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

COLORREF ControlTest::Pixel(HWND hwnd, int x, int y) {
  PaintNow(hwnd);
  QImage* s = WindowSurface(hwnd);
  RECT off = GetClientOffsetRect(hwnd);
  // Client coordinates are shifted by the frame's offset before the lookup. A window without a
  // surface, or a point past the right or bottom edge, gives CLR_INVALID.
  if (!s || x + off.left >= s->width() || y + off.top >= s->height()) return CLR_INVALID;
  return PixelToColor(s->pixel(x + off.left, y + off.top));
}
