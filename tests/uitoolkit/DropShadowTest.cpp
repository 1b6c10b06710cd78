#include <gtest/gtest.h>

#include <memory>

#include "platform/framework/DC.h"
#include "platform/gdi/SystemTables.h"
#include "tests/uitoolkit/ToolkitHost.h"
#include "uitoolkit/core/DropShadow.h"
#include "uitoolkit/core/DropShadowWnd.h"
#include "uitoolkit/core/WindowMap.h"

namespace {

constexpr COLORREF kBackdrop = RGB(50, 200, 10);

TEST(DropShadow, DarkeningWeightsByDistanceFromTheEdges) {
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  CBitmap bitmap;
  bitmap.CreateBitmap(20, 16, 1, 32, nullptr);
  CBitmap* old = dc.SelectObject(&bitmap);
  dc.FillSolidRect(0, 0, 20, 16, kBackdrop);
  DarkenShadowEdges(&dc, CRect(0, 0, 20, 16), 100);
  const struct {
    int x, y;
    COLORREF expected;
  } cases[] = {
      {16, 8, RGB(0, 140, 0)},    // right band, innermost column
      {17, 8, RGB(5, 155, 0)},    // 45
      {18, 8, RGB(20, 170, 0)},   // 30
      {19, 8, RGB(35, 185, 0)},   // outermost column
      {16, 4, RGB(0, 140, 0)},    // the band's top row is already three in from the top
      {16, 3, kBackdrop},         // above the band
      {8, 12, RGB(0, 140, 0)},    // bottom band
      {8, 15, RGB(35, 185, 0)},
      {4, 12, RGB(0, 140, 0)},    // the band's left end
      {3, 12, kBackdrop},
      {19, 15, RGB(35, 185, 0)},  // the corner: the smaller of the two distances
      {17, 14, RGB(20, 170, 0)},
      {15, 12, RGB(0, 140, 0)},   // the bottom band ends at right - 5
      {10, 8, kBackdrop},         // inside: untouched
  };
  for (const auto& c : cases) EXPECT_EQ(dc.GetPixel(c.x, c.y), c.expected) << c.x << "," << c.y;
  dc.FillSolidRect(0, 0, 20, 16, kBackdrop);
  DarkenShadowEdges(&dc, CRect(0, 0, 20, 16), 50);
  EXPECT_EQ(dc.GetPixel(16, 8), RGB(20, 170, 0));
  dc.SelectObject(old);
}

class DropShadowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASS wc;
    wc.lpfnWndProc = &DefWindowProc;
    wc.lpszClassName = "ShadowBackdrop";
    wc.hbrBackground = CreateSolidBrush(kBackdrop);
    RegisterClass(&wc);
    wc.lpszClassName = "ShadowPopup";
    wc.hbrBackground = CreateSolidBrush(RGB(255, 255, 255));
    RegisterClass(&wc);
    m_backdrop = CreateWindowEx(0, "ShadowBackdrop", "", WS_POPUP | WS_VISIBLE, 0, 0, 500, 400, nullptr, nullptr,
                                nullptr, nullptr);
    m_popup = CreateWindowEx(0, "ShadowPopup", "", WS_POPUP, 100, 100, 200, 150, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(m_popup, SW_SHOWNA);
    Settle();
  }
  void TearDown() override {
    if (IsWindow(m_popup)) DestroyWindow(m_popup);
    DestroyWindow(m_backdrop);
    Settle();
    EXPECT_EQ(KTWindowMap().GetCount(), 0U);
  }
  static void Settle() {
    DrainToolkitMessages();
    RedrawWindow(nullptr, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    DrainToolkitMessages();
  }
  static COLORREF Screen(int x, int y) {
    HDC screen = GetDC(nullptr);
    const COLORREF c = GetPixel(screen, x, y);
    ReleaseDC(nullptr, screen);
    return c;
  }
  HWND m_backdrop = nullptr;
  HWND m_popup = nullptr;
};

TEST_F(DropShadowTest, ShadowSitsBesideThePopupAndDarkensWhatIsUnderIt) {
  CKTDropShadow* shadow = AttachDropShadow(m_popup, TRUE, TRUE);
  const HWND wnd = shadow->GetShadowWnd()->m_hWnd;
  ASSERT_TRUE(IsWindow(wnd));
  Settle();
  RECT r;
  GetWindowRect(wnd, &r);
  EXPECT_EQ(CRect(r), CRect(100, 100, 304, 254));
  EXPECT_TRUE(IsWindowVisible(wnd));
  EXPECT_EQ(GetWindowTextString(wnd), CString("Shadow"));
  EXPECT_TRUE(GetWindowLong(wnd, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
  // Directly behind the popup.
  EXPECT_EQ(GetWindow(m_popup, GW_HWNDNEXT), wnd);

  HRGN region = CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(GetWindowRgn(wnd, region), ERROR);
  EXPECT_TRUE(PtInRegion(region, 200, 4));    // right band, from 4 down
  EXPECT_FALSE(PtInRegion(region, 200, 3));
  EXPECT_TRUE(PtInRegion(region, 4, 150));    // bottom band, from 4 across
  EXPECT_FALSE(PtInRegion(region, 3, 150));
  EXPECT_FALSE(PtInRegion(region, 100, 100));  // not over the popup
  DeleteObject(region);

  EXPECT_EQ(Screen(300, 150), RGB(0, 140, 0));
  EXPECT_EQ(Screen(303, 150), RGB(35, 185, 0));
  EXPECT_EQ(Screen(301, 102), kBackdrop);  // the top of the right edge stays uncovered
  EXPECT_EQ(Screen(150, 250), RGB(0, 140, 0));
  EXPECT_EQ(Screen(150, 253), RGB(35, 185, 0));
  EXPECT_EQ(Screen(102, 251), kBackdrop);
  EXPECT_EQ(Screen(200, 200), RGB(255, 255, 255));  // the popup itself

  // Moving the popup takes the shadow along and pictures the new place.
  SetWindowPos(m_popup, nullptr, 150, 120, 200, 150, SWP_NOZORDER | SWP_NOACTIVATE);
  Settle();
  GetWindowRect(wnd, &r);
  EXPECT_EQ(CRect(r), CRect(150, 120, 354, 274));
  EXPECT_TRUE(IsWindowVisible(wnd));
  EXPECT_EQ(Screen(350, 200), RGB(0, 140, 0));
  EXPECT_EQ(Screen(302, 200), RGB(255, 255, 255));  // the popup now covers the old band
  EXPECT_EQ(GetWindow(m_popup, GW_HWNDNEXT), wnd);

  // Hiding and showing the popup hides and shows the shadow.
  ShowWindow(m_popup, SW_HIDE);
  EXPECT_FALSE(IsWindowVisible(wnd));
  ShowWindow(m_popup, SW_SHOWNA);
  EXPECT_TRUE(IsWindowVisible(wnd));

  // The shadow never takes activation nor keeps the focus.
  EXPECT_EQ(SendMessage(wnd, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(wnd), MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)),
            MA_NOACTIVATE);
  SetFocus(m_backdrop);
  SetFocus(wnd);
  EXPECT_EQ(GetFocus(), m_backdrop);

  // Destroying the popup removes the shadow and frees the attachment.
  DestroyWindow(m_popup);
  EXPECT_FALSE(IsWindow(wnd));
  Settle();
  EXPECT_EQ(Screen(350, 200), kBackdrop);
}

TEST_F(DropShadowTest, UnhookedShadowBelongsToItsCreator) {
  const auto own = GetWindowLong(m_popup, GWL_WNDPROC);
  auto shadow = std::unique_ptr<CKTDropShadow>(AttachDropShadow(m_popup, FALSE, FALSE));
  const HWND wnd = shadow->GetShadowWnd()->m_hWnd;
  EXPECT_EQ(GetWindowLong(m_popup, GWL_WNDPROC), own);  // not hooked
  EXPECT_FALSE(IsWindowVisible(wnd));                    // shown later
  shadow->ShowShadow();
  Settle();
  EXPECT_TRUE(IsWindowVisible(wnd));
  EXPECT_EQ(Screen(300, 150), RGB(0, 140, 0));
  shadow->HideShadow();
  EXPECT_FALSE(IsWindowVisible(wnd));
  shadow.reset();
  EXPECT_FALSE(IsWindow(wnd));
}

TEST_F(DropShadowTest, ChildPopupGetsAChildShadowInItsParentsCoordinates) {
  HWND child = CreateWindowEx(0, "ShadowPopup", "", WS_CHILD | WS_VISIBLE, 20, 30, 60, 40, m_backdrop, nullptr,
                              nullptr, nullptr);
  auto shadow = std::unique_ptr<CKTDropShadow>(AttachDropShadow(child, TRUE, FALSE));
  const HWND wnd = shadow->GetShadowWnd()->m_hWnd;
  EXPECT_EQ(GetParent(wnd), m_backdrop);
  EXPECT_TRUE(GetWindowLong(wnd, GWL_STYLE) & WS_CHILD);
  RECT r;
  GetWindowRect(wnd, &r);
  MapWindowPoints(nullptr, m_backdrop, reinterpret_cast<POINT*>(&r), 2);
  EXPECT_EQ(CRect(r), CRect(20, 30, 84, 74));
  shadow.reset();
  DestroyWindow(child);
}

}  // namespace
