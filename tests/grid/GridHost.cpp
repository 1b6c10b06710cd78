// A small program that hosts a grid the way the editors will: a window with a
// grid of headings, row numbers, a selection and a focused cell.
//   grid_host shot FILE.png   draws it and writes its picture
//   grid_host input FILE.png  under an X display, selects and resizes with
//                             real pointer events (XTest), checks the result
//                             and writes the picture afterwards
// Exit codes: 0 passed, 1 failed, 77 skipped (no X display or no XTest).
#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

#include "grid/GridCtrl.h"
#include "platform/gdi/Surface.h"
#include "platform/gdi/SystemTables.h"
#include "platform/qt/QtHost.h"

namespace {

const char* const kHeadings[] = {"", "Name", "Box", "Area", "Level", "Fade", "Group", "Note"};

LRESULT HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NOTIFY) return 0;
  return DefWindowProc(hwnd, message, wParam, lParam);
}

void RunFor(int milliseconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  MSG msg;
  while (std::chrono::steady_clock::now() < end) {
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
    usleep(2000);
  }
}

bool Save(HWND hwnd, const char* path) {
  RunFor(50);
  RedrawWindow(hwnd, nullptr, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  if (!SaveWindowPng(hwnd, path)) {
    std::fprintf(stderr, "could not write %s\n", path);
    return false;
  }
  std::printf("%s\n", path);
  return true;
}

// The X test extension, loaded when the program runs under X.
struct XTest {
  using Display = void;
  void* x11 = nullptr;
  void* xtst = nullptr;
  Display* display = nullptr;
  Display* (*open)(const char*) = nullptr;
  int (*close)(Display*) = nullptr;
  int (*sync)(Display*, int) = nullptr;
  int (*motion)(Display*, int, int, int, unsigned long) = nullptr;
  int (*button)(Display*, unsigned, int, unsigned long) = nullptr;
  int (*key)(Display*, unsigned, int, unsigned long) = nullptr;
  unsigned char (*keycode)(Display*, unsigned long) = nullptr;

  bool Load() {
    x11 = dlopen("libX11.so.6", RTLD_NOW);
    xtst = dlopen("libXtst.so.6", RTLD_NOW);
    if (!x11 || !xtst) return false;
    open = reinterpret_cast<decltype(open)>(dlsym(x11, "XOpenDisplay"));
    close = reinterpret_cast<decltype(close)>(dlsym(x11, "XCloseDisplay"));
    sync = reinterpret_cast<decltype(sync)>(dlsym(x11, "XSync"));
    motion = reinterpret_cast<decltype(motion)>(dlsym(xtst, "XTestFakeMotionEvent"));
    button = reinterpret_cast<decltype(button)>(dlsym(xtst, "XTestFakeButtonEvent"));
    key = reinterpret_cast<decltype(key)>(dlsym(xtst, "XTestFakeKeyEvent"));
    keycode = reinterpret_cast<decltype(keycode)>(dlsym(x11, "XKeysymToKeycode"));
    if (!open || !close || !sync || !motion || !button || !key || !keycode) return false;
    display = open(nullptr);
    return display != nullptr;
  }
  ~XTest() {
    if (display) close(display);
  }
  void Move(POINT p) {
    motion(display, -1, p.x, p.y, 0);
    sync(display, 0);
    RunFor(60);
  }
  // A key (X keysym) pressed and released, with a modifier keysym held (0: none).
  void Key(unsigned long sym, unsigned long modifier = 0) {
    if (modifier) key(display, keycode(display, modifier), 1, 0);
    key(display, keycode(display, sym), 1, 0);
    key(display, keycode(display, sym), 0, 0);
    if (modifier) key(display, keycode(display, modifier), 0, 0);
    sync(display, 0);
    RunFor(80);
  }
  void Button(bool down) {
    button(display, 1, down ? 1 : 0, 0);
    sync(display, 0);
    RunFor(60);
  }
};

struct Host {
  HWND frame = nullptr;
  std::unique_ptr<CGridCtrl> grid;

  bool Make() {
    WNDCLASS wc;
    wc.lpfnWndProc = HostProc;
    wc.hbrBackground = GetSysColorBrush(COLOR_3DFACE);
    wc.lpszClassName = "GridHostFrame";
    RegisterClass(&wc);
    frame = CreateWindowEx(WS_EX_APPWINDOW, "GridHostFrame", "Grid", WS_POPUP | WS_VISIBLE, 40, 40, 440, 240,
                           nullptr, nullptr, nullptr, nullptr);
    if (!frame) return false;
    grid = std::make_unique<CGridCtrl>();
    if (!grid->Create(RECT{8, 8, 432, 232}, CWnd::FromHandle(frame), 101, WS_CHILD | WS_VISIBLE | WS_TABSTOP))
      return false;
    grid->SetColumnCount(8);
    grid->SetRowCount(40);
    grid->SetFixedRowCount(1);
    grid->SetFixedColumnCount(1);
    for (int c = 0; c < 8; ++c) {
      grid->SetColumnWidth(c, c == 0 ? 32 : 58);
      grid->SetCellText(0, c, kHeadings[c]);
    }
    for (int r = 1; r < 40; ++r) {
      char buf[40];
      std::snprintf(buf, sizeof buf, "%d", r);
      grid->SetCellText(r, 0, buf);
      std::snprintf(buf, sizeof buf, "Dimmer %d", r);
      grid->SetCellText(r, 1, buf);
      for (int c = 2; c < 8; ++c) {
        std::snprintf(buf, sizeof buf, "%d", (r * 7 + c * 13) % 100);
        grid->SetCellText(r, c, buf);
      }
    }
    grid->SetColumnWidth(1, 80);
    ::SetFocus(grid->m_hWnd);
    return true;
  }
  ~Host() {
    grid.reset();
    if (frame) DestroyWindow(frame);
  }
  POINT ScreenPoint(int row, int col, int dx = 0, int dy = 0) {
    RECT r{};
    grid->GetCellRect(row, col, &r);
    POINT p{(dx >= 0 ? r.left : r.right) + dx, (r.top + r.bottom) / 2 + dy};
    if (dx == 0) p.x = (r.left + r.right) / 2;
    ClientToScreen(grid->m_hWnd, &p);
    return p;
  }
};

int Shot(const char* path) {
  Host host;
  if (!host.Make()) return 1;
  host.grid->SetFocusCell(2, 2);
  host.grid->SelectRange(4, 1, 6, 3);
  return Save(host.frame, path) ? 0 : 1;
}

int Input(const char* path) {
  XTest x;
  if (!x.Load()) {
    std::fprintf(stderr, "no X display with the test extension: skipped\n");
    return 77;
  }
  Host host;
  if (!host.Make()) return 1;
  RunFor(300);
  int failures = 0;
  // Waits (pumping events) until the condition holds: the X server and the
  // event loop may take their time on a busy machine.
  auto check = [&](const std::function<bool()>& ok, const char* what) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!ok() && std::chrono::steady_clock::now() < end) RunFor(20);
    if (!ok()) {
      std::fprintf(stderr, "FAILED: %s\n", what);
      ++failures;
    }
  };
  // Drag from (2, 1) to (4, 3): the rectangle is selected and (4, 3) has the focus.
  x.Move(host.ScreenPoint(2, 1));
  x.Button(true);
  x.Move(host.ScreenPoint(3, 2));
  x.Move(host.ScreenPoint(4, 3));
  x.Button(false);
  check([&] { return host.grid->GetSelectedCellRange() == CCellRange(2, 1, 4, 3); },
        "the drag selects rows 2-4, columns 1-3");
  check([&] { return host.grid->GetSelectedCount() == 9; }, "nine cells are selected");
  check([&] { return host.grid->GetFocusCell() == CCellID(4, 3); }, "the focus follows the drag");
  // Widen column 2 by dragging its divider in the heading row 30 pixels right.
  int before = host.grid->GetColumnWidth(2);
  RECT head{};
  host.grid->GetCellRect(0, 2, &head);
  POINT divider{head.right - 1, (head.top + head.bottom) / 2};
  ClientToScreen(host.grid->m_hWnd, &divider);
  x.Move(divider);
  x.Button(true);
  x.Move(POINT{divider.x + 15, divider.y});
  x.Move(POINT{divider.x + 30, divider.y});
  x.Button(false);
  // The new width runs from the column's left edge to where the pointer was let go.
  check([&] { return host.grid->GetColumnWidth(2) == head.right - 1 + 30 - head.left; },
        "the divider drag widens column 2 to the release point");
  std::fprintf(stderr, "column 2: %d -> %d\n", before, host.grid->GetColumnWidth(2));
  // A click on a row heading selects the row.
  x.Move(host.ScreenPoint(6, 0));
  x.Button(true);
  x.Button(false);
  check([&] { return host.grid->GetSelectedCellRange() == CCellRange(6, 1, 6, 7); },
        "a row heading click selects the row");
  // The keyboard moves the focus as a Windows user expects.
  constexpr unsigned long kRight = 0xFF53, kDown = 0xFF54, kTab = 0xFF09, kEnd = 0xFF57, kShift = 0xFFE1;
  x.Move(host.ScreenPoint(3, 2));
  x.Button(true);
  x.Button(false);
  check([&] { return host.grid->GetFocusCell() == CCellID(3, 2); }, "a click gives the cell the focus");
  x.Key(kDown);
  x.Key(kRight);
  check([&] { return host.grid->GetFocusCell() == CCellID(4, 3); }, "Down and Right move the focus");
  x.Key(kTab);
  check([&] { return host.grid->GetFocusCell() == CCellID(4, 4); }, "Tab moves right");
  x.Key(kTab, kShift);
  check([&] { return host.grid->GetFocusCell() == CCellID(4, 3); }, "Shift+Tab moves left");
  x.Key(kDown, kShift);
  check([&] { return host.grid->GetSelectedCellRange() == CCellRange(4, 3, 5, 3); },
        "Shift+Down extends the selection");
  x.Key(kEnd);
  check([&] { return host.grid->GetFocusCell() == CCellID(5, 7); }, "End goes to the last column");
  check([&] { return host.grid->IsCellShown(5, 7); }, "the last column is scrolled into view");
  // One notch of the wheel down scrolls three rows.
  constexpr unsigned kWheelDown = 5;
  x.Move(host.ScreenPoint(5, 3));
  x.button(x.display, kWheelDown, 1, 0);
  x.button(x.display, kWheelDown, 0, 0);
  x.sync(x.display, 0);
  check([&] { return host.grid->GetTopLeftScrolledCell().row == 4; }, "a wheel notch scrolls three rows");
  if (!Save(host.frame, path)) ++failures;
  return failures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s shot|input FILE.png\n", argv[0]);
    return 2;
  }
  int one = 1;
  if (!StartQtHost(one, argv)) return std::strcmp(argv[1], "input") == 0 ? 77 : 1;
  int code = std::strcmp(argv[1], "shot") == 0 ? Shot(argv[2]) : Input(argv[2]);
  StopQtHost();
  return code;
}
