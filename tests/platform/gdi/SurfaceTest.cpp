/*
 * Checks which pixels end up in a window's surface when windows are painted, clipped, resized,
 * shaped or locked. The fixture makes windows of one class, whose procedure fills its update area
 * with a global colour; a test changes that colour between paints, so a pixel tells which paint
 * reached it last. Invalidating a window paints nothing by itself: the queue must be pumped before
 * the surface, a DC or a composed image is read.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/Surface.h"
#include "platform/gdi/SystemTables.h"
#include "platform/window/WindowHost.h"
#include "tests/support/TempDir.h"

namespace {

// A COLORREF holds red in its low byte, a surface pixel in its high one: RGB(255, 0, 0) is
// 0x0000FF here and 0xFF0000 when read through Px.
COLORREF g_paintColour = RGB(255, 0, 0);
int g_erases = 0;

LRESULT PaintingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // The erase is counted and still goes on to DefWindowProc, which fills with the class brush.
  if (message == WM_ERASEBKGND) ++g_erases;
  if (message == WM_PAINT) {
    PAINTSTRUCT ps;
    // BeginPaint validates the update region; without it WM_PAINT would come again and Pump would
    // not end.
    HDC dc = BeginPaint(hwnd, &ps);
    RECT all{0, 0, 1000, 1000};
    FillSolidRect(dc, &all, g_paintColour);  // clipped to the update rectangle
    EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

void Pump() {
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
}

// Takes window coordinates, not client ones, and drops the top byte. The window must still exist,
// as a destroyed one has no surface to read.
unsigned Px(HWND hwnd, int x, int y) { return WindowSurface(hwnd)->pixel(x, y) & 0xFFFFFF; }

class Surfaces : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSystemTables();
    WNDCLASS wc;
    // The class stays registered from one test to the next, so a later test finds it here.
    if (!GetClassInfo(nullptr, "KTestPaint", &wc)) {
      wc.lpfnWndProc = PaintingProc;
      wc.lpszClassName = "KTestPaint";
      // A system colour given as a class brush is its index plus one, which keeps index 0 apart
      // from no brush.
      wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::intptr_t>(COLOR_WINDOW + 1));
      RegisterClass(&wc);
    }
    g_paintColour = RGB(255, 0, 0);
    g_erases = 0;
  }
  void TearDown() override {
    // Destroying a parent takes its children along, and a test may destroy a window itself, so
    // some handles are dead by now.
    for (HWND h : made_)
      if (IsWindow(h)) DestroyWindow(h);
  }
  HWND Make(DWORD style, HWND parent, RECT r, DWORD ex = 0) {
    HWND h = CreateWindowEx(ex, "KTestPaint", "Title", style, r.left, r.top, r.right - r.left, r.bottom - r.top,
                            parent, reinterpret_cast<HMENU>(1), nullptr, nullptr);
    made_.push_back(h);
    return h;
  }
  std::vector<HWND> made_;
};

TEST_F(Surfaces, PaintingFillsTheClientAreaAndTheFrameIsDrawnAroundIt) {
  HWND h = Make(WS_POPUP | WS_BORDER | WS_VISIBLE, nullptr, RECT{0, 0, 40, 30});
  Pump();
  EXPECT_EQ(Px(h, 0, 0), 0x000000u);   // the one-pixel border in the frame colour
  EXPECT_EQ(Px(h, 39, 29), 0x000000u);
  EXPECT_EQ(Px(h, 1, 1), 0xFF0000u);   // client area painted
  EXPECT_EQ(Px(h, 38, 28), 0xFF0000u);
  EXPECT_EQ(g_erases, 1);
}

TEST_F(Surfaces, PaintDcIsClippedToTheUpdateRectangle) {
  HWND h = Make(WS_POPUP | WS_VISIBLE, nullptr, RECT{0, 0, 40, 30});
  Pump();
  g_paintColour = RGB(0, 255, 0);
  // Right and bottom are exclusive: columns 10 to 19 and rows 10 to 14 turn green, so (20, 14) and
  // (9, 10) stay red.
  RECT part{10, 10, 20, 15};
  InvalidateRect(h, &part, FALSE);
  Pump();
  EXPECT_EQ(Px(h, 10, 10), 0x00FF00u);
  EXPECT_EQ(Px(h, 19, 14), 0x00FF00u);
  EXPECT_EQ(Px(h, 20, 14), 0xFF0000u);
  EXPECT_EQ(Px(h, 9, 10), 0xFF0000u);
}

TEST_F(Surfaces, ClientAndWindowDcsHaveTheirOwnOrigins) {
  HWND h = Make(WS_POPUP | WS_CAPTION | WS_VISIBLE, nullptr, RECT{0, 0, 80, 60});
  Pump();
  HDC client = GetDC(h);
  SetPixel(client, 0, 0, RGB(1, 2, 3));
  EXPECT_EQ(GetPixel(client, 0, 0), RGB(1, 2, 3));
  EXPECT_EQ(WindowFromDC(client), h);
  ReleaseDC(h, client);
  RECT off = GetClientOffsetRect(h);
  EXPECT_EQ(off.left, 3);
  EXPECT_EQ(off.top, 21);
  // Client (0, 0) is (3, 21) on the surface, which includes the frame.
  EXPECT_EQ(Px(h, off.left, off.top), 0x010203u);
  // The caption is painted in the active caption colour.
  EXPECT_EQ(Px(h, 40, 5), ColorToPixel(GetSysColor(COLOR_ACTIVECAPTION)) & 0xFFFFFF);
  HDC whole = GetWindowDC(h);
  EXPECT_EQ(GetPixel(whole, off.left, off.top), RGB(1, 2, 3));
  ReleaseDC(h, whole);
}

TEST_F(Surfaces, SnapshotComposesVisibleChildrenAndSurvivesAPngRoundTrip) {
  HWND p = Make(WS_POPUP | WS_VISIBLE, nullptr, RECT{0, 0, 50, 40});
  Pump();
  // The parent has painted red already, so blue marks the child's pixels.
  g_paintColour = RGB(0, 0, 255);
  HWND c = Make(WS_CHILD | WS_VISIBLE, p, RECT{10, 5, 30, 25});
  HWND hidden = Make(WS_CHILD, p, RECT{0, 0, 5, 5});
  Pump();
  QImage img = ComposeWindow(p);
  ASSERT_EQ(img.width(), 50);
  EXPECT_EQ(img.pixel(10, 5) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(img.pixel(29, 24) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(img.pixel(30, 24) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(img.pixel(0, 0) & 0xFFFFFF, 0xFF0000u);  // the hidden child does not show
  (void)hidden;
  (void)c;
  TempDir dir;
  std::string path = dir.File("snap.png").str();
  ASSERT_TRUE(SaveWindowPng(p, path.c_str()));
  QImage back(QString::fromStdString(path));
  // QImage compares formats as well as pixels, and a PNG may load in another format.
  EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), img);
}

TEST_F(Surfaces, SurfaceFollowsTheWindowSize) {
  HWND h = Make(WS_POPUP | WS_VISIBLE, nullptr, RECT{0, 0, 20, 20});
  Pump();
  MoveWindow(h, 0, 0, 30, 25, TRUE);
  Pump();
  EXPECT_EQ(WindowSurface(h)->width(), 30);
  EXPECT_EQ(WindowSurface(h)->height(), 25);
  EXPECT_EQ(Px(h, 29, 24), 0xFF0000u);
  DestroyWindow(h);
  EXPECT_EQ(WindowSurface(h), nullptr);
}

TEST_F(Surfaces, WindowRegionShapesTheSnapshotAndHitTesting) {
  HWND h = Make(WS_POPUP | WS_VISIBLE, nullptr, RECT{100, 100, 140, 140});
  Pump();
  HRGN r = CreateRectRgn(0, 0, 20, 40);
  // The window owns r from here on, so r is not deleted below, unlike got, which receives a copy.
  EXPECT_EQ(SetWindowRgn(h, r, TRUE), 1);
  // Region coordinates start at the window's corner: screen (110, 110) is (10, 10), inside; (130,
  // 110) is (30, 10), outside.
  EXPECT_EQ(WindowFromPoint(POINT{110, 110}), h);
  EXPECT_NE(WindowFromPoint(POINT{130, 110}), h);
  HRGN got = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetWindowRgn(h, got), SIMPLEREGION);
  EXPECT_TRUE(PtInRegion(got, 19, 39));
  EXPECT_FALSE(PtInRegion(got, 20, 0));
  DeleteObject(got);
  QImage img = ComposeWindow(h);
  EXPECT_EQ(img.pixel(5, 5) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(img.pixel(30, 5) & 0xFFFFFF, 0xFFFFFFu);  // outside the shape
}

TEST_F(Surfaces, LockedWindowsDrawNothingUntilUnlockedAndRedrawn) {
  HWND h = Make(WS_POPUP | WS_VISIBLE, nullptr, RECT{0, 0, 20, 20});
  HWND other = Make(WS_POPUP | WS_VISIBLE, nullptr, RECT{0, 0, 20, 20});
  Pump();
  ASSERT_TRUE(LockWindowUpdate(h));
  EXPECT_FALSE(LockWindowUpdate(other));  // one at a time
  g_paintColour = RGB(0, 255, 0);
  InvalidateRect(h, nullptr, TRUE);
  Pump();
  HDC dc = GetDC(h);
  SetPixel(dc, 3, 3, RGB(1, 1, 1));
  EXPECT_EQ(GetPixel(dc, 3, 3), CLR_INVALID);
  ReleaseDC(h, dc);
  EXPECT_EQ(Px(h, 3, 3), 0xFF0000u);  // nothing reached the surface
  ASSERT_TRUE(LockWindowUpdate(nullptr));
  Pump();
  EXPECT_EQ(Px(h, 3, 3), 0x00FF00u);  // repainted whole after the unlock
}

// The unlock paints again only where drawing was held back, in the window
// that drew: not the locked window whole, nor a sibling that drew nothing.
TEST_F(Surfaces, AnUnlockPaintsAgainOnlyWhatWasDrawnMeanwhile) {
  HWND parent = Make(WS_POPUP | WS_VISIBLE, nullptr, RECT{0, 0, 60, 60});
  HWND drew = Make(WS_CHILD | WS_VISIBLE, parent, RECT{0, 0, 20, 20});
  HWND idle = Make(WS_CHILD | WS_VISIBLE, parent, RECT{30, 0, 50, 20});
  Pump();
  ASSERT_TRUE(LockWindowUpdate(parent));
  g_paintColour = RGB(0, 255, 0);
  const RECT part{5, 5, 10, 10};
  InvalidateRect(drew, &part, FALSE);
  Pump();
  EXPECT_EQ(Px(drew, 7, 7), 0xFF0000u);  // held back
  ASSERT_TRUE(LockWindowUpdate(nullptr));
  RECT update;
  // Looked at before the pump, since painting empties the update region.
  ASSERT_TRUE(GetUpdateRect(drew, &update, FALSE));
  EXPECT_TRUE(EqualRect(&update, &part));
  EXPECT_FALSE(GetUpdateRect(idle, &update, FALSE));
  EXPECT_FALSE(GetUpdateRect(parent, &update, FALSE));
  Pump();
  EXPECT_EQ(Px(drew, 7, 7), 0x00FF00u);
  EXPECT_EQ(Px(drew, 15, 15), 0xFF0000u);
  EXPECT_EQ(Px(idle, 5, 5), 0xFF0000u);
}

}  // namespace
