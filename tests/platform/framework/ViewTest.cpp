// Scroll views and views that are controls, inside a frame.
#include <gtest/gtest.h>

#include <algorithm>

#include "FrameworkTestSupport.h"
#include "platform/controls/Controls.h"
#include "platform/framework/FrameWnd.h"
#include "platform/gdi/SystemTables.h"
#include "platform/window/Messages.h"
#include "platform/window/ScrollBar.h"
#include "platform/window/Wheel.h"

namespace {

// A tall picture: white, with a red square at (10, 400) and a blue one at (10, 0).
class CTallView : public CScrollView {
  DECLARE_DYNCREATE(CTallView)
 public:
  void OnInitialUpdate() override { SetScrollSizes(MM_TEXT_SCROLL, SIZE{1000, 800}); }
  void OnDraw(HDC dc) override {
    RECT all{0, 0, 1000, 800};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    FillSolidRect(dc, 10, 400, 20, 20, RGB(255, 0, 0));
    FillSolidRect(dc, 10, 0, 20, 20, RGB(0, 0, 255));
  }
};
IMPLEMENT_DYNCREATE(CTallView, CScrollView)

class CListBoxView : public CCtrlView {
  DECLARE_DYNCREATE(CListBoxView)
 public:
  CListBoxView() : CCtrlView(WC_LISTBOX, LBS_NOTIFY | WS_VSCROLL | LBS_NOINTEGRALHEIGHT) {}
  int selChanges = 0;
  void OnSelChange() { ++selChanges; }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CListBoxView, CCtrlView)
BEGIN_MESSAGE_MAP(CListBoxView, CCtrlView)
  ON_CONTROL_REFLECT(LBN_SELCHANGE, &CListBoxView::OnSelChange)
END_MESSAGE_MAP()

class ViewTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureFrameworkHost(); }
  void TearDown() override {
    if (m_frame && IsWindow(m_hwnd)) m_frame->DestroyWindow();  // deletes the frame and its view
    DrainMessages();
    CWnd::DeleteTempMap();
  }
  template <class View>
  View* MakeFrame(const CRuntimeClass* viewClass, int width, int height) {
    m_frame = new CFrameWnd;
    CCreateContext context;
    context.m_pNewViewClass = viewClass;
    EXPECT_TRUE(m_frame->CreateEx(0, nullptr, "views", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr,
                                  &context));
    m_hwnd = m_frame->m_hWnd;
    m_frame->InitialUpdateFrame(nullptr, TRUE);
    DrainMessages();
    return DynamicDowncast<View>(m_frame->GetActiveView());
  }
  COLORREF PixelAt(CWnd* view, int x, int y) {
    view->Invalidate(TRUE);
    view->UpdateWindow();
    HDC dc = GetDC(view->m_hWnd);
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(view->m_hWnd, dc);
    return c;
  }
  CFrameWnd* m_frame = nullptr;
  HWND m_hwnd = nullptr;
};

TEST_F(ViewTest, ScrollViewScrollsItsPictureWithinItsSize) {
  CTallView* view = MakeFrame<CTallView>(RUNTIME_CLASS(CTallView), 320, 240);
  ASSERT_NE(view, nullptr);
  RECT client;
  view->GetClientRect(&client);
  ASSERT_GT(client.bottom, 0);
  EXPECT_EQ(PixelAt(view, 15, 5), RGB(0, 0, 255));

  struct Case {
    UINT code;
    LONG expectY;
  } cases[] = {
      {SB_LINEDOWN, 8},                        // a hundredth of the height
      {SB_PAGEDOWN, 8 + client.bottom},        // then what the view shows
      {SB_BOTTOM, 800 - client.bottom},        // no further than the picture's end
      {SB_LINEDOWN, 800 - client.bottom},
      {SB_TOP, 0},
      {SB_LINEUP, 0},
  };
  for (const Case& c : cases) {
    view->SendMessage(WM_VSCROLL, c.code, 0);
    EXPECT_EQ(view->GetScrollPosition().y, c.expectY) << c.code;
    EXPECT_EQ(GetScrollPos(view->m_hWnd, SB_VERT), c.expectY) << c.code;
  }
  view->ScrollToPosition(POINT{0, 395});
  EXPECT_EQ(PixelAt(view, 15, 10), RGB(255, 0, 0));  // the red square, scrolled into view
  EXPECT_EQ(PixelAt(view, 15, 30), RGB(255, 255, 255));
  view->ScrollToPosition(POINT{-50, -50});
  EXPECT_EQ(view->GetScrollPosition().x, 0);
  EXPECT_EQ(view->GetScrollPosition().y, 0);
  SCROLLINFO si;
  si.fMask = SIF_ALL;
  GetScrollInfo(view->m_hWnd, SB_VERT, &si);
  EXPECT_EQ(si.nMax, 799);
  EXPECT_EQ(static_cast<LONG>(si.nPage), client.bottom);
}

// The wheel scrolls the picture by the desktop's lines a notch (a line a
// hundredth of the picture here), Shift with it and the horizontal wheel
// sideways, parts of a notch once they make a line.
TEST_F(ViewTest, TheWheelScrollsAScrollViewByLines) {
  CTallView* view = MakeFrame<CTallView>(RUNTIME_CLASS(CTallView), 320, 240);
  ASSERT_NE(view, nullptr);
  const int lines = static_cast<int>(GetWheelScrollLines());
  ASSERT_GT(lines, 0);
  auto wheel = [&](UINT message, int delta, WPARAM keys) {
    view->SendMessage(message, MAKEWPARAM(keys, static_cast<WORD>(static_cast<SHORT>(delta))), 0);
  };
  struct Case {
    const char* what;
    UINT message;
    int delta;
    WPARAM keys;
    LONG x, y;
  } cases[] = {
      {"a notch towards the user", WM_MOUSEWHEEL, -120, 0, 0, 8 * lines},
      {"two more", WM_MOUSEWHEEL, -240, 0, 0, 24 * lines},
      {"a notch back", WM_MOUSEWHEEL, 120, 0, 0, 16 * lines},
      {"Shift turns the columns", WM_MOUSEWHEEL, -120, MK_SHIFT, 10 * lines, 16 * lines},
      {"the horizontal wheel tilted left", WM_MOUSEHWHEEL, -120, 0, 0, 16 * lines},
      {"an eighth of a notch is not yet a line", WM_MOUSEWHEEL, -15, 0, 0, 16 * lines},
  };
  for (const Case& c : cases) {
    wheel(c.message, c.delta, c.keys);
    EXPECT_EQ(view->GetScrollPosition().x, c.x) << c.what;
    EXPECT_EQ(view->GetScrollPosition().y, c.y) << c.what;
    EXPECT_EQ(GetScrollPos(view->m_hWnd, SB_VERT), c.y) << c.what;
  }
  // Eighths of a notch add up to lines.
  for (int i = 0; i < 7; ++i) wheel(WM_MOUSEWHEEL, -15, 0);
  EXPECT_EQ(view->GetScrollPosition().y, 24 * lines);
}

// The keys scroll the picture as its bars do: a line, a page (what the view
// shows), to the ends; sideways a column. Keys that scroll nothing, and the
// keys of a picture that fits, go on to the default window procedure.
TEST_F(ViewTest, TheKeysScrollAScrollViewAsItsBarsDo) {
  CTallView* view = MakeFrame<CTallView>(RUNTIME_CLASS(CTallView), 320, 240);
  ASSERT_NE(view, nullptr);
  RECT client;
  view->GetClientRect(&client);
  ASSERT_GT(client.bottom, 0);
  const LONG bottom = 800 - client.bottom, right = 1000 - client.right;
  struct Case {
    const char* what;
    int vk;
    LONG x, y;
  } cases[] = {
      {"Down a line", VK_DOWN, 0, 8},
      {"Page Down a screen", VK_NEXT, 0, 8 + client.bottom},
      {"Up a line back", VK_UP, 0, client.bottom},
      {"End to the bottom", VK_END, 0, bottom},
      {"Down at the bottom stays", VK_DOWN, 0, bottom},
      {"Page Down at the bottom stays", VK_NEXT, 0, bottom},
      {"Right a column", VK_RIGHT, 10, bottom},
      {"Page Up a screen back", VK_PRIOR, 10, bottom - client.bottom},
      {"Home to the top", VK_HOME, 10, 0},
      {"Up at the top stays", VK_UP, 10, 0},
      {"Left a column back", VK_LEFT, 0, 0},
      {"Left at the left stays", VK_LEFT, 0, 0},
  };
  for (const Case& c : cases) {
    view->SendMessage(WM_KEYDOWN, static_cast<WPARAM>(c.vk), 1);
    EXPECT_EQ(view->GetScrollPosition().x, c.x) << c.what;
    EXPECT_EQ(view->GetScrollPosition().y, c.y) << c.what;
    EXPECT_EQ(GetScrollPos(view->m_hWnd, SB_VERT), c.y) << c.what;
    EXPECT_EQ(GetScrollPos(view->m_hWnd, SB_HORZ), c.x) << c.what;
  }
  ASSERT_GT(right, 0);
  // A picture that fits scrolls by no key.
  view->SetScrollSizes(MM_TEXT_SCROLL, SIZE{100, 100});
  view->SendMessage(WM_KEYDOWN, VK_NEXT, 1);
  EXPECT_EQ(view->GetScrollPosition().y, 0);
}

TEST_F(ViewTest, ControlViewGetsItsNotificationsBack) {
  CListBoxView* view = MakeFrame<CListBoxView>(RUNTIME_CLASS(CListBoxView), 200, 150);
  ASSERT_NE(view, nullptr);
  char cls[32] = {};
  GetClassName(view->m_hWnd, cls, sizeof cls);
  EXPECT_STREQ(cls, WC_LISTBOX);
  view->SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("first"));
  view->SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("second"));
  EXPECT_EQ(view->SendMessage(LB_GETCOUNT), 2);
  // The list box tells its parent (the frame); the frame reflects it to the view.
  m_frame->SendMessage(WM_COMMAND, MAKEWPARAM(view->GetDlgCtrlID(), LBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(view->m_hWnd));
  EXPECT_EQ(view->selChanges, 1);
  // The view fills the frame.
  RECT frameClient, viewRect;
  m_frame->GetClientRect(&frameClient);
  view->GetWindowRect(&viewRect);
  EXPECT_EQ(RectWidth(viewRect), frameClient.right);
  EXPECT_EQ(RectHeight(viewRect), frameClient.bottom);
}

}  // namespace
