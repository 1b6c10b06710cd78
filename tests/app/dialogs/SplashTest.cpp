// The splash screen: shown once over its parent, gone after its time or at
// the first key or mouse button, which it takes for itself.
#include <chrono>

#include "DialogHost.h"
#include "app/dialogs/SplashWnd.h"
#include "platform/base/Time.h"
#include "platform/framework/Wnd.h"
#include "platform/resources/Resources.h"
#include "platform/window/Window.h"

namespace {

// Shows the splash over a parent window and checks how it goes away: after its time while Pump
// dispatches messages, or when FilterAppMessage is given a key or button press. The enabled flag
// and the current splash are shared by the tests, so TearDown destroys a splash still up and
// disables it again.
class SplashTest : public DialogHostTest {
 protected:
  void SetUp() override {
    DialogHostTest::SetUp();
    RegisterSplashResources();
    frame.Attach(parent);
  }
  void TearDown() override {
    if (CSplashWnd* s = CSplashWnd::Current()) s->DestroyWindow();
    CSplashWnd::SetEnabled(false);
    // The frame only borrows the parent window, so it lets go of it before the base class cleans
    // up.
    frame.Detach();
    DialogHostTest::TearDown();
  }
  // Dispatches messages until the time is up; with a plain Sleep nothing would reach the splash
  // meanwhile.
  static void Pump(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      MSG m;
      while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
      Sleep(5);
    }
  }
  CWnd frame;
};

TEST_F(SplashTest, DisabledItDoesNotShow) {
  CSplashWnd::SetEnabled(false);
  CSplashWnd::ShowAtStartup(&frame);
  EXPECT_EQ(CSplashWnd::Current(), nullptr);
}

TEST_F(SplashTest, ItShowsOnceTheSizeOfItsPictureAndGoesAfterItsTime) {
  CSplashWnd::SetEnabled(true);
  CSplashWnd::ShowAtStartup(&frame);
  CSplashWnd* splash = CSplashWnd::Current();
  ASSERT_NE(splash, nullptr);
  CSplashWnd::ShowAtStartup(&frame);
  EXPECT_EQ(CSplashWnd::Current(), splash) << "one splash at a time";
  HWND hwnd = splash->m_hWnd;
  EXPECT_TRUE(IsWindowVisible(hwnd));
  RECT r{};
  GetWindowRect(hwnd, &r);
  // The expected size is read from the bitmap resource itself, so another picture needs no change
  // here.
  HBITMAP picture = LoadBitmap(nullptr, MAKEINTRESOURCE(IDB_SPLASH));
  BITMAP info{};
  GetObject(picture, sizeof info, &info);
  DeleteObject(picture);
  EXPECT_EQ(r.right - r.left, info.bmWidth);
  EXPECT_EQ(r.bottom - r.top, info.bmHeight);
  // The two waits lie on either side of 750 ms: 400 ms, then 400 + 700 = 1100 ms.
  Pump(400);
  EXPECT_TRUE(IsWindow(hwnd)) << "still there before 750 ms";
  Pump(700);
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(CSplashWnd::Current(), nullptr);
}

TEST_F(SplashTest, AKeyOrAButtonTakesItAwayAndIsConsumed) {
  const UINT messages[] = {WM_KEYDOWN,    WM_SYSKEYDOWN,   WM_LBUTTONDOWN,  WM_RBUTTONDOWN,
                           WM_MBUTTONDOWN, WM_NCLBUTTONDOWN, WM_NCRBUTTONDOWN, WM_NCMBUTTONDOWN};
  CSplashWnd::SetEnabled(true);
  for (UINT message : messages) {
    // Each round needs a new splash, since the input message of the round before took the last one
    // away.
    CSplashWnd::ShowAtStartup(&frame);
    ASSERT_NE(CSplashWnd::Current(), nullptr);
    // Other messages pass while it shows.
    MSG other{parent, WM_MOUSEMOVE, 0, 0, 0, {}};
    EXPECT_FALSE(CSplashWnd::FilterAppMessage(&other));
    EXPECT_NE(CSplashWnd::Current(), nullptr);
    MSG input{parent, message, 'A', 0, 0, {}};
    EXPECT_TRUE(CSplashWnd::FilterAppMessage(&input)) << message;
    EXPECT_EQ(CSplashWnd::Current(), nullptr) << message;
    EXPECT_FALSE(CSplashWnd::FilterAppMessage(&input)) << "with no splash everything passes";
  }
}

}  // namespace
