/*
 * Starts one Qt host for the whole test program and gives each test a fresh parent window and an
 * empty log. The parent's window procedure appends each WM_COMMAND and WM_NOTIFY to the static
 * `notices`, which tests read directly or through Codes. MakeGrid puts a child grid of known
 * geometry in that parent and clears the log last, so a test sees only what it caused. Pixel
 * repaints before it reads the surface, and Click sends its messages synchronously.
 */
#include "GridTestSupport.h"

#include <QImage>
#include <cstdio>
#include <cstdlib>

#include "platform/gdi/Surface.h"
#include "platform/gdi/SystemTables.h"
#include "platform/qt/QtHost.h"
#include "platform/window/WindowHost.h"

// Static because the window procedure is a lambda without captures and has no fixture object to
// reach. SetUp resets all three for each test.
std::vector<GridNotice> GridTest::notices;
std::function<void(int code)> GridTest::onNotify;
LRESULT GridTest::notifyResult = 0;

namespace {
class HostEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // The final 0 keeps a platform already set in the environment. This has to precede
    // StartQtHost, since Qt reads the variable when it starts.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Static, because Qt needs argc and argv to stay valid for as long as its application object
    // lives.
    static int argc = 1;
    static char name[] = "grid_tests";
    static char* argv[] = {name, nullptr};
    ASSERT_TRUE(StartQtHost(argc, argv));
    WNDCLASS wc;
    wc.lpfnWndProc = [](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
      switch (message) {
        case WM_COMMAND:
          // WM_COMMAND carries no cell position, so row and column are recorded as -1.
          GridTest::notices.push_back({message, HIWORD(wParam), -1, -1});
          return 0;
        case WM_NOTIFY: {
          auto* n = reinterpret_cast<GridNotify*>(lParam);
          GridTest::notices.push_back({message, static_cast<int>(n->hdr.code), n->iRow, n->iColumn});
          // Runs before notifyResult is read, so a callback can still change the reply to this
          // very notice.
          if (GridTest::onNotify) GridTest::onNotify(static_cast<int>(n->hdr.code));
          return GridTest::notifyResult;
        }
      }
      return DefWindowProc(hwnd, message, wParam, lParam);
    };
    wc.hbrBackground = GetSysColorBrush(COLOR_3DFACE);
    wc.lpszClassName = "GridTestParent";
    RegisterClass(&wc);
  }
  void TearDown() override { StopQtHost(); }
};
// Initialised before main runs the tests; GoogleTest takes ownership of the environment, so
// nothing here deletes it.
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new HostEnvironment);
}  // namespace

RECT GridWindowRect(int x, int y, int cx, int cy) {
  // The client edge takes two pixels on each side.
  int e = GetSystemMetrics(SM_CXEDGE);
  // With an edge of 2, a client area of 200 x 100 needs a window of 204 x 104.
  return RECT{x, y, x + cx + 2 * e, y + cy + 2 * e};
}

void GridTest::SetUp() {
  ResetSystemTables();
  notices.clear();
  onNotify = nullptr;
  notifyResult = 0;
  parent = CreateWindowEx(WS_EX_APPWINDOW, "GridTestParent", "Grid", WS_POPUP | WS_VISIBLE, 50, 50, 640, 480,
                          nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(parent, nullptr);
}

void GridTest::TearDown() {
  // The grid goes before its parent, and the pump then empties the queue so that no message
  // reaches the next test.
  grid.reset();
  DestroyWindow(parent);
  Pump();
}

CGridCtrl* GridTest::MakeGrid(int rows, int cols, int fixedRows, int fixedCols, int cx, int cy, int cellW,
                              int cellH, bool texts) {
  // Moving from `made` leaves it null, so a later MakeGrid builds a plain grid again.
  grid = made ? std::move(made) : std::make_unique<CGridCtrl>();
  CWnd* p = CWnd::FromHandle(parent);
  EXPECT_TRUE(grid->Create(GridWindowRect(10, 10, cx, cy), p, 101, WS_CHILD | WS_VISIBLE | WS_TABSTOP));
  RECT client;
  ::GetClientRect(grid->m_hWnd, &client);
  EXPECT_EQ(client.right, cx);
  EXPECT_EQ(client.bottom, cy);
  // New rows take the normal default cell's height, new columns the fixed-column one's width.
  grid->GetDefaultCell(FALSE, FALSE)->SetHeight(cellH);
  grid->GetDefaultCell(FALSE, TRUE)->SetWidth(cellW);
  grid->SetRowCount(rows);
  grid->SetColumnCount(cols);
  grid->SetFixedRowCount(fixedRows);
  grid->SetFixedColumnCount(fixedCols);
  if (texts)
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%d,%d", r, c);
        grid->SetCellText(r, c, buf);
      }
  notices.clear();
  onNotify = nullptr;
  return grid.get();
}

void GridTest::Pump() {
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
}

void GridTest::PaintNow(HWND hwnd) {
  RedrawWindow(hwnd, nullptr, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

COLORREF GridTest::Pixel(int x, int y) {
  HWND hwnd = grid->m_hWnd;
  PaintNow(hwnd);
  QImage* s = WindowSurface(hwnd);
  RECT off = GetClientOffsetRect(hwnd);
  // The surface covers the whole window, so client coordinates are shifted by the client offset. A
  // point past its right or bottom edge gives CLR_INVALID.
  if (!s || x + off.left >= s->width() || y + off.top >= s->height()) return CLR_INVALID;
  return PixelToColor(s->pixel(x + off.left, y + off.top));
}

std::vector<int> GridTest::Codes() const {
  std::vector<int> out;
  out.reserve(notices.size());
  // Adding 1000 keeps the two kinds apart: code 3 from WM_COMMAND reads 1003, from WM_NOTIFY 3.
  for (const GridNotice& n : notices) out.push_back(n.message == WM_COMMAND ? 1000 + n.code : n.code);
  return out;
}

void GridTest::Click(POINT p, UINT flags) {
  grid->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | flags, MAKELPARAM(p.x, p.y));
  grid->SendMessage(WM_LBUTTONUP, flags, MAKELPARAM(p.x, p.y));
}
