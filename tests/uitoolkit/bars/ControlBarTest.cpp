// The toolkit bar base: inside rectangles, border and gripper pixels, side
// tests, the bars menu, the toolkit style word and the messages the bar
// answers or hands on.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/controls/Controls.h"
#include "platform/controls/Menu.h"
#include "platform/controls/RebarBandInfo.h"
#include "platform/framework/FrameworkIds.h"
#include "platform/framework/StatusBar.h"
#include "tests/uitoolkit/ToolkitHost.h"
#include "tests/uitoolkit/bars/BarTestSupport.h"
#include "uitoolkit/bars/ControlBar.h"
#include "uitoolkit/core/GlobalData.h"

namespace {

using bartest::Surface;

// A bar of a fixed size; the doubles below stand for the bar kinds the bars
// menu sorts by their class names.
class CPlainBar : public CKTControlBar {
  DECLARE_DYNAMIC(CPlainBar)
 public:
  BOOL Create(CWnd* parent, DWORD style, UINT id) { return CreateBar(parent, style, id); }
  void OnUpdateCmdUI(CFrameWnd*, BOOL) override {}
  // 120 by 26 lying and 26 by 120 standing. BordersInARebarOnlyShrinkTheRectangle expects the
  // lying size back as the band's smallest child size, so the two must change together.
  SIZE CalcFixedLayout(BOOL, BOOL horizontal) override { return horizontal ? SIZE{120, 26} : SIZE{26, 120}; }
  BOOL OffersCustomize() const override { return m_customizable; }
  bool m_customizable = false;
  // Takes command `m_ownCommand`; remembers every command it hears.
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    // Recorded before the test below, so a command the bar takes itself is in the list as well as
    // one it hands on.
    m_heard.push_back(LOWORD(wParam));
    if (LOWORD(wParam) == m_ownCommand) return TRUE;
    // The base class passes a command the bar did not take to the bar's owner, as
    // CommandsGoToTheBarFirstThenToTheOwner checks.
    return CKTControlBar::OnCommand(wParam, lParam);
  }
  UINT m_ownCommand = 0;
  std::vector<UINT> m_heard;
};
IMPLEMENT_DYNAMIC(CPlainBar, CKTControlBar)

class CKTDockWindow : public CPlainBar {
  // Apart from its runtime class this double is a CPlainBar. The name decides its group in the
  // menu, so renaming it would change what GroupsBarsByKindInReverseOrderWithChecks gets.
  DECLARE_DYNAMIC(CKTDockWindow)
};
IMPLEMENT_DYNAMIC(CKTDockWindow, CPlainBar)

class CKTToolBar : public CPlainBar {
  // The unnamed namespace keeps this class apart from the toolkit's own CKTToolBar. Including that
  // class's header here would make the plain name ambiguous.
  DECLARE_DYNAMIC(CKTToolBar)
};
IMPLEMENT_DYNAMIC(CKTToolBar, CPlainBar)

class CKTMenuBar : public CPlainBar {
  DECLARE_DYNAMIC(CKTMenuBar)
};
IMPLEMENT_DYNAMIC(CKTMenuBar, CPlainBar)

// Keeps the toolkit's flat-look switch as it was.
class FlatLook {
 public:
  // The initializer reads the old value before the body overwrites it.
  explicit FlatLook(BOOL on) : m_saved(KTGlobalData().m_bFlatLook) { KTGlobalData().m_bFlatLook = on; }
  ~FlatLook() { KTGlobalData().m_bFlatLook = m_saved; }
  // A copy would write the saved value back a second time when it is destroyed, possibly over a
  // newer setting.
  FlatLook(const FlatLook&) = delete;
  FlatLook& operator=(const FlatLook&) = delete;

 private:
  BOOL m_saved;
};

// Rectangles are compared as text so that a case can be written as a literal and a failure prints
// all four edges.
std::string RectText(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

TEST(KTControlBar, ConstructionGivesTheDocumentedValues) {
  CPlainBar bar;
  EXPECT_EQ(RectText(bar.GetBorders()), "6,1,6,1");
  EXPECT_EQ(bar.GetBarStyleEx(), 0x23U);
  EXPECT_EQ(bar.m_cxDefaultGap, 2);
  EXPECT_EQ(bar.m_nMRUWidth, 32767U);
  EXPECT_EQ(bar.GetMenuID(), 0U);
  EXPECT_FALSE(bar.CanDockInFrame(nullptr));
  LOGFONT lf{};
  ASSERT_NE(bar.GetBarFont()->GetSafeHandle(), nullptr);
  bar.GetBarFont()->GetLogFont(&lf);
  // 8 points at 96 dots per inch are 8 * 96 / 72 = 10.67, which MulDiv rounds to 11, so the height
  // is -11. The minus sign asks for character height rather than cell height.
  EXPECT_EQ(lf.lfHeight, -MulDiv(8, 96, 72));
  ASSERT_NE(bar.GetBarFontBold()->GetSafeHandle(), nullptr);
  bar.GetBarFontBold()->GetLogFont(&lf);
  EXPECT_GT(lf.lfWeight, FW_NORMAL);
}

// A lying bar loses 6 pixels at its left and right ends and 1 at top and bottom; a standing bar
// swaps the two. Each border bit takes 2 more on its side, and the gripper 7 at the left or,
// standing, at the top, unless the bar floats. The last case gives left 1 + 2 = 3, top 6 + 2 + 7 =
// 15, right 100 - 1 - 2 = 97 and bottom 30 - 6 - 2 = 22.
TEST(KTControlBar, InsideRectangleFollowsBordersGripperAndOrientation) {
  const struct {
    DWORD style;
    BOOL horizontal;
    const char* want;
  } cases[] = {
      {0, TRUE, "6,1,94,29"},
      {CBRS_BORDER_ANY, TRUE, "8,3,92,27"},
      {CBRS_BORDER_LEFT | CBRS_BORDER_BOTTOM, TRUE, "8,1,94,27"},
      {CBRS_GRIPPER, TRUE, "13,1,94,29"},
      {CBRS_GRIPPER | CBRS_FLOATING, TRUE, "6,1,94,29"},
      {0, FALSE, "1,6,99,24"},
      {CBRS_GRIPPER, FALSE, "1,13,99,24"},
      {CBRS_BORDER_TOP, FALSE, "1,8,99,24"},
      {CBRS_BORDER_ANY | CBRS_GRIPPER, FALSE, "3,15,97,22"},
  };
  for (const auto& c : cases) {
    CPlainBar bar;
    // The style is written straight into the member, since the calculation needs no window.
    bar.m_dwStyle = c.style;
    CRect r(0, 0, 100, 30);
    bar.CalcInsideRect(r, c.horizontal);
    EXPECT_EQ(RectText(r), c.want) << "style " << std::hex << c.style << " horizontal " << c.horizontal;
  }
}

// CBRS_BORDER_3D says how borders look but names no side, so without a side bit nothing may be
// painted. ASSERT_EQ ends the test at the first wrong pixel instead of reporting up to 600.
TEST(KTControlBar, NoBorderBitsDrawNothingAndKeepTheRectangle) {
  FlatLook look(FALSE);
  CPlainBar bar;
  bar.m_dwStyle = CBRS_ALIGN_TOP | CBRS_BORDER_3D;
  Surface s(30, 20, RGB(1, 2, 3));
  CRect r(0, 0, 30, 20);
  bar.DrawBorders(s.hdc(), r);
  EXPECT_EQ(RectText(r), "0,0,30,20");
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x) ASSERT_EQ(s.At(x, y), RGB(1, 2, 3)) << x << "," << y;
}

// The painting is two pixels deep but the rectangle shrinks by one, so the inner lines at x = 1
// and 38 and y = 1 and 18 still lie within the returned 1,1,39,19. The sampled points keep away
// from the corners, where two sides meet.
TEST(KTControlBar, ThreeDimensionalBordersDrawShadowAndLightLines) {
  FlatLook look(FALSE);
  const CKTGlobalData& g = KTGlobalData();
  CPlainBar bar;
  bar.m_dwStyle = CBRS_ALIGN_TOP | CBRS_BORDER_ANY | CBRS_BORDER_3D;
  Surface s(40, 20, RGB(1, 2, 3));
  CRect r(0, 0, 40, 20);
  bar.DrawBorders(s.hdc(), r);
  EXPECT_EQ(RectText(r), "1,1,39,19");
  const struct {
    int x, y;
    COLORREF want;
    const char* what;
  } pixels[] = {
      {38, 10, g.m_clrBtnShadow, "right shadow line"},    {10, 18, g.m_clrBtnShadow, "bottom shadow line"},
      {1, 10, g.m_clrBtnHilite, "left light line"},       {10, 1, g.m_clrBtnHilite, "top light line"},
      {39, 10, g.m_clrBtnShadow, "frame's right column"}, {10, 19, g.m_clrBtnShadow, "frame's bottom row"},
      {10, 0, g.m_clrBtnHilite, "frame's top row"},       {0, 10, g.m_clrBtnHilite, "frame's left column"},
      {10, 10, RGB(1, 2, 3), "inside untouched"},
  };
  for (const auto& p : pixels) EXPECT_EQ(s.At(p.x, p.y), p.want) << p.what;
}

// Same bar and surface as in the test before, but here both the outer frame and the inner left and
// right lines come out in the face colour, with no light or shadow.
TEST(KTControlBar, FlatLookDrawsBordersInTheFaceColour) {
  FlatLook look(TRUE);
  const CKTGlobalData& g = KTGlobalData();
  CPlainBar bar;
  bar.m_dwStyle = CBRS_ALIGN_TOP | CBRS_BORDER_ANY | CBRS_BORDER_3D;
  Surface s(40, 20, RGB(1, 2, 3));
  CRect r(0, 0, 40, 20);
  bar.DrawBorders(s.hdc(), r);
  for (const POINT p :
       {POINT{38, 10}, POINT{1, 10}, POINT{0, 10}, POINT{39, 10}, POINT{10, 0}, POINT{10, 19}})
    EXPECT_EQ(s.At(p.x, p.y), g.m_clrBtnFace) << p.x << "," << p.y;
}

// In rebar mode each border bit takes 2 pixels from its own side: left and top give 2,2, while
// right and bottom stay at 40,20.
TEST(KTControlBar, BordersInARebarOnlyShrinkTheRectangle) {
  FlatLook look(FALSE);
  CPlainBar bar;
  bar.m_dwStyle = CBRS_ALIGN_TOP | CBRS_BORDER_LEFT | CBRS_BORDER_TOP;
  REBARBANDINFO info;
  // A rebar asking for the band's size puts the bar into rebar mode.
  EXPECT_TRUE(bar.WindowProc(WM_KTBAR_BANDINFO, 1, reinterpret_cast<LPARAM>(&info)));
  EXPECT_TRUE(bar.IsInReBar());
  // The answer is the size CalcFixedLayout gives for a lying bar.
  EXPECT_EQ(info.cxMinChild, 120U);
  EXPECT_EQ(info.cyMinChild, 26U);
  EXPECT_TRUE(info.fMask & RBBIM_CHILDSIZE);
  Surface s(40, 20, RGB(1, 2, 3));
  CRect r(0, 0, 40, 20);
  bar.DrawBorders(s.hdc(), r);
  EXPECT_EQ(RectText(r), "2,2,40,20");
  EXPECT_EQ(s.At(39, 10), RGB(1, 2, 3));  // no frame
}

// Each kind has a block of its own, so its FlatLook puts the switch back before the next block
// sets it.
TEST(KTControlBar, GripperKinds) {
  const CKTGlobalData& g = KTGlobalData();
  const COLORREF back = RGB(1, 2, 3);
  {  // floating: none, even with the gripper style
    FlatLook look(FALSE);
    CPlainBar bar;
    bar.m_dwStyle = CBRS_ALIGN_TOP | CBRS_GRIPPER | CBRS_FLOATING;
    Surface s(30, 24, back);
    bar.DrawGripper(s.hdc(), CRect(0, 0, 30, 24));
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 30; ++x) ASSERT_EQ(s.At(x, y), back);
  }
  {  // one raised ridge standing at the left of a lying bar
    FlatLook look(FALSE);
    CPlainBar bar;
    bar.m_dwStyle = CBRS_ALIGN_TOP | CBRS_GRIPPER;
    Surface s(30, 24, back);
    bar.DrawGripper(s.hdc(), CRect(0, 0, 30, 24));
    // Draw3dRect(2, 1 + 2, 3, 24 - 1 - 1 - 4)
    EXPECT_EQ(s.At(2, 3), g.m_clrBtnHilite);
    // The ridge covers columns 2 to 4 and rows 3 to 20. Its bottom row belongs to the shadow, so
    // the light left line ends at row 19.
    EXPECT_EQ(s.At(2, 19), g.m_clrBtnHilite);
    EXPECT_EQ(s.At(4, 10), g.m_clrBtnShadow);
    EXPECT_EQ(s.At(3, 20), g.m_clrBtnShadow);
    EXPECT_EQ(s.At(2, 2), back);
    EXPECT_EQ(s.At(2, 21), back);
    EXPECT_EQ(s.At(5, 10), back);
  }
  {  // two ridges with the double-gripper bit, lying along the top of a standing bar
    FlatLook look(FALSE);
    CPlainBar bar;
    bar.m_dwStyle = CBRS_ALIGN_LEFT | CBRS_GRIPPER;
    bar.SetBarStyleEx(KTCBRS_DOUBLEGRIPPER);
    Surface s(24, 30, back);
    bar.DrawGripper(s.hdc(), CRect(0, 0, 24, 30));
    // The ridges are three rows deep and touch: rows 2 to 4, then 5 to 7. Row 8 is the first to
    // show the background again.
    EXPECT_EQ(s.At(10, 2), g.m_clrBtnHilite);
    EXPECT_EQ(s.At(10, 4), g.m_clrBtnShadow);
    EXPECT_EQ(s.At(10, 5), g.m_clrBtnHilite);
    EXPECT_EQ(s.At(10, 7), g.m_clrBtnShadow);
    EXPECT_EQ(s.At(21, 2), g.m_clrBtnHilite);  // the closing corner pixel
    EXPECT_EQ(s.At(10, 8), back);
  }
  {  // flat: short strokes every second row
    FlatLook look(TRUE);
    CPlainBar bar;
    bar.m_dwStyle = CBRS_ALIGN_TOP | CBRS_GRIPPER;
    Surface s(30, 20, back);
    bar.DrawGripper(s.hdc(), CRect(0, 0, 30, 20));
    // (20 - 10) / 2 + 1 = 6 strokes at y = 4, 6, ..., 14, from x = 2 to 4.
    for (int y = 4; y <= 14; y += 2) {
      EXPECT_EQ(s.At(2, y), g.m_clrFlatShadowLight) << y;
      EXPECT_EQ(s.At(4, y), g.m_clrFlatShadowLight) << y;
      EXPECT_EQ(s.At(5, y), back) << y;
      EXPECT_EQ(s.At(3, y + 1), back) << y;
    }
    // Row 16 is where a seventh stroke would lie.
    EXPECT_EQ(s.At(3, 16), back);
  }
}

// Each bar is created with CBRS_TOP whatever its parent, so the differing answers can come only
// from the parent window's id. For the floating id both the horizontal and the vertical test must
// fail.
TEST(KTControlBar, SideTestsFollowTheParentsId) {
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr));
  const struct {
    UINT id;
    bool left, right, top, bottom, floating;
  } cases[] = {
      {AFX_IDW_DOCKBAR_LEFT, true, false, false, false, false},
      {AFX_IDW_DOCKBAR_RIGHT, false, true, false, false, false},
      {AFX_IDW_DOCKBAR_TOP, false, false, true, false, false},
      {AFX_IDW_DOCKBAR_BOTTOM, false, false, false, true, false},
      {AFX_IDW_DOCKBAR_FLOAT, false, false, false, false, true},
  };
  for (const auto& c : cases) {
    CWnd dock;
    ASSERT_TRUE(dock.CreateEx(0, nullptr, nullptr, WS_CHILD, RECT{0, 0, 100, 40}, &host, c.id));
    CPlainBar bar;
    ASSERT_TRUE(bar.Create(&dock, WS_CHILD | CBRS_TOP, 100));
    // A BOOL may hold any nonzero value for true; comparing with FALSE turns it into a bool that
    // can be matched with the table.
    EXPECT_EQ(bar.IsDockedLeft() != FALSE, c.left) << c.id;
    EXPECT_EQ(bar.IsDockedRight() != FALSE, c.right) << c.id;
    EXPECT_EQ(bar.IsDockedTop() != FALSE, c.top) << c.id;
    EXPECT_EQ(bar.IsDockedBottom() != FALSE, c.bottom) << c.id;
    EXPECT_EQ(bar.IsDockedHorizontal() != FALSE, c.top || c.bottom) << c.id;
    EXPECT_EQ(bar.IsDockedVertical() != FALSE, c.left || c.right) << c.id;
    EXPECT_EQ(bar.IsFloating() != FALSE, c.floating) << c.id;
    // The windows go child first, while the C++ objects they belong to are still in scope.
    bar.DestroyWindow();
    dock.DestroyWindow();
  }
  host.DestroyWindow();
}

// Starting from the constructor's 0x23, removing 0x03 leaves 0x20 and adding 0x1000 gives 0x1020.
TEST(KTControlBar, ModifyBarStyleExRemovesThenAdds) {
  CPlainBar bar;
  EXPECT_TRUE(bar.ModifyBarStyleEx(0x03, 0x1000, FALSE));
  EXPECT_EQ(bar.GetBarStyleEx(), 0x1020U);
  // The second argument is added to the style word, not put in its place: 0x1020 with 0x4 is
  // 0x1024.
  bar.EnableDocking(CBRS_ALIGN_ANY, 0x4);
  EXPECT_EQ(bar.GetBarStyleEx(), 0x1024U);
  EXPECT_EQ(bar.m_dwDockStyle, CBRS_ALIGN_ANY);
  EXPECT_NE(bar.m_pDockContext, nullptr);
}

class BarsMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // TearDown destroys the window but has no delete for this object, in keeping with MFC's rule
    // that a frame object deletes itself once its window is destroyed.
    m_frame = new CFrameWnd;
    ASSERT_TRUE(m_frame->CreateEx(0, nullptr, "bars", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr));
  }
  // Children go before the frame, which would otherwise take their windows down with it. The
  // handle checks cover windows that were not created or are already gone; googletest runs
  // TearDown even when SetUp failed.
  void TearDown() override {
    for (auto& bar : m_bars)
      if (bar->m_hWnd) bar->DestroyWindow();
    if (m_status.m_hWnd) m_status.DestroyWindow();
    if (m_frame && m_frame->m_hWnd) m_frame->DestroyWindow();
    DrainToolkitMessages();
  }
  // The fixture owns the bar, so the returned pointer is good until the fixture goes. A null text
  // leaves the bar untitled, which makes the menu fall back on a name for its kind.
  template <class T>
  T* Add(const char* text, UINT id, bool visible = true) {
    auto bar = std::make_unique<T>();
    EXPECT_TRUE(bar->Create(m_frame, WS_CHILD | (visible ? WS_VISIBLE : 0) | CBRS_TOP, id));
    if (text) bar->SetWindowText(text);
    T* raw = bar.get();
    m_bars.push_back(std::move(bar));
    return raw;
  }
  // Writes each item as its text, its id and a mark when checked. Items are read by position
  // because ids can repeat: 59393 stands for both a toolbar and the status bar in the grouping
  // test.
  static std::vector<std::string> Items(HMENU menu) {
    std::vector<std::string> out;
    const int n = GetMenuItemCount(menu);
    for (int i = 0; i < n; ++i) {
      const UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
      if (state & MF_SEPARATOR) {
        out.emplace_back("-");
        continue;
      }
      char text[64] = {};
      GetMenuString(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
      out.push_back(std::string(text) + " " + std::to_string(GetMenuItemID(menu, i)) +
                    ((state & MF_CHECKED) ? " [x]" : ""));
    }
    return out;
  }
  CFrameWnd* m_frame = nullptr;
  CStatusBar m_status;
  std::vector<std::unique_ptr<CPlainBar>> m_bars;
};

// Docking windows come first, then a separator, then toolbars, each group with the bar added last
// on top. Untitled bars show their kind's name, and 0xE801, created without WS_VISIBLE, has no
// check mark.
TEST_F(BarsMenuTest, GroupsBarsByKindInReverseOrderWithChecks) {
  Add<CKTToolBar>("Standard", 0xE800);
  Add<CKTDockWindow>("Project", 0xE810);
  Add<CKTToolBar>(nullptr, 0xE801, false);
  Add<CKTMenuBar>("Menu", 0xE802);  // never listed
  Add<CPlainBar>(nullptr, 0xE803);
  Add<CKTDockWindow>(nullptr, 0xE811);
  ASSERT_TRUE(m_status.Create(m_frame, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, AFX_IDW_STATUS_BAR));
  // The status bar's own text must not appear in the menu; it is listed as Status Bar.
  m_status.SetWindowText("whatever");
  CPlainBar* clicked = m_bars.front().get();
  HMENU menu = clicked->CreateBarsMenu(m_frame);
  ASSERT_NE(menu, nullptr);
  const std::vector<std::string> want = {
      "Dock Window 59409 [x]", "Project 59408 [x]",    "-", "Toolbar 59393", "Standard 59392 [x]",
      "Control Bar 59395 [x]", "Status Bar 59393 [x]",
  };
  EXPECT_EQ(Items(menu), want);
  DestroyMenu(menu);
}

// The separator after the docking windows appears only when something follows them.
TEST_F(BarsMenuTest, OnlyDockingWindowsEndWithoutSeparator) {
  Add<CKTDockWindow>("Project", 0xE810);
  HMENU menu = m_bars.front()->CreateBarsMenu(m_frame);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(Items(menu), std::vector<std::string>{"Project 59408 [x]"});
  DestroyMenu(menu);
}

TEST_F(BarsMenuTest, CustomizeOnlyForACustomizableBarOutsideARebar) {
  CKTToolBar* bar = Add<CKTToolBar>("Standard", 0xE800);
  HMENU menu = bar->CreateBarsMenu(m_frame);
  EXPECT_EQ(Items(menu).size(), 1U);
  DestroyMenu(menu);

  bar->m_customizable = true;
  menu = bar->CreateBarsMenu(m_frame);
  EXPECT_EQ(Items(menu), (std::vector<std::string>{"Standard 59392 [x]", "-", "Customize... 52782"}));
  DestroyMenu(menu);

  // The bar stays customizable here, so it is rebar mode alone that removes the separator and the
  // Customize item.
  REBARBANDINFO info;
  bar->SendMessage(WM_KTBAR_BANDINFO, 1, reinterpret_cast<LPARAM>(&info));
  menu = bar->CreateBarsMenu(m_frame);
  EXPECT_EQ(Items(menu).size(), 1U);
  DestroyMenu(menu);
}

// The frame takes a command with a bar's id as a request to switch that bar's visibility, so the
// same command sent twice brings it back. The menu built in between shows the item without its
// check.
TEST_F(BarsMenuTest, ChoosingAnItemTogglesTheBar) {
  CKTToolBar* bar = Add<CKTToolBar>("Standard", 0xE800);
  m_frame->SendMessage(WM_COMMAND, 0xE800, 0);
  DrainToolkitMessages();
  EXPECT_FALSE(bar->GetStyle() & WS_VISIBLE);
  HMENU menu = bar->CreateBarsMenu(m_frame);
  EXPECT_EQ(Items(menu), std::vector<std::string>{"Standard 59392"});
  DestroyMenu(menu);
  m_frame->SendMessage(WM_COMMAND, 0xE800, 0);
  DrainToolkitMessages();
  EXPECT_TRUE(bar->GetStyle() & WS_VISIBLE);
}

// The bar takes 77 by returning TRUE, so the owner does not hear it; 78 falls through to the base
// class and reaches both.
TEST_F(BarsMenuTest, CommandsGoToTheBarFirstThenToTheOwner) {
  CPlainBar* bar = Add<CPlainBar>(nullptr, 0xE803);
  CPlainBar* owner = Add<CPlainBar>(nullptr, 0xE804);
  bar->SetOwner(owner);
  bar->m_ownCommand = 77;
  bar->SendMessage(WM_COMMAND, 77, 0);
  bar->SendMessage(WM_COMMAND, 78, 0);
  EXPECT_EQ(bar->m_heard, (std::vector<UINT>{77, 78}));
  EXPECT_EQ(owner->m_heard, std::vector<UINT>{78});
}

// A bar that is in no rebar refuses to be dragged and answers 0 to the layout message. After the
// rehook message its home frame is still the one it was created in.
TEST_F(BarsMenuTest, PrivateBarMessagesAnswerAsTheBarDoes) {
  CPlainBar* bar = Add<CPlainBar>(nullptr, 0xE803);
  EXPECT_EQ(bar->SendMessage(WM_KTBAR_DRAGQUERY), FALSE);
  SIZE size{10, 10};
  EXPECT_EQ(bar->SendMessage(WM_KTBAR_STARTDRAG, 0, reinterpret_cast<LPARAM>(&size)), FALSE);
  EXPECT_EQ(bar->SendMessage(WM_KTBAR_BANDLAYOUT, 1, 0), 0);
  EXPECT_EQ(bar->SendMessage(WM_KTBAR_REHOOKFRAME), 0);
  EXPECT_EQ(bar->GetHomeFrame(), m_frame);
}

TEST_F(BarsMenuTest, StatusTextGoesToTheFramesStatusBar) {
  ASSERT_TRUE(m_status.Create(m_frame, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, AFX_IDW_STATUS_BAR));
  static const UINT indicators[] = {ID_SEPARATOR};
  m_status.SetIndicators(indicators, 1);
  CPlainBar* bar = Add<CPlainBar>(nullptr, 0xE803);
  EXPECT_TRUE(bar->SetStatusText(static_cast<int>(AFX_IDS_IDLEMESSAGE)));
  // The result tells whether the prompt changed, so repeating the same id gives FALSE.
  EXPECT_FALSE(bar->SetStatusText(static_cast<int>(AFX_IDS_IDLEMESSAGE)));  // the same prompt again
  EXPECT_TRUE(bar->SetStatusText(-1));
}

}  // namespace

namespace {

// A bar whose borders and gripper lie outside its client area, as a toolbar's do.
class CFramedBar : public CPlainBar {
 public:
  // With a nonzero wParam, lParam points to NCCALCSIZE_PARAMS, whose first rectangle is the
  // proposed window; otherwise it points to a plain RECT. Either is shrunk in place to become the
  // client area, and the message stops here so that the base class cannot change the result.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_NCCALCSIZE) {
      auto* r = reinterpret_cast<RECT*>(
          wParam ? reinterpret_cast<LPARAM>(&reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0]) : lParam);
      CRect inside(*r);
      CalcInsideRect(inside, TRUE);
      *r = inside;
      return 0;
    }
    return CPlainBar::WindowProc(message, wParam, lParam);
  }
};

TEST_F(BarsMenuTest, NonClientAreaShowsBordersGripperAndBackground) {
  FlatLook look(FALSE);
  const CKTGlobalData& g = KTGlobalData();
  auto bar = std::make_unique<CFramedBar>();
  ASSERT_TRUE(
      bar->Create(m_frame, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_BORDER_BOTTOM, 0xE805));
  bar->MoveWindow(RECT{0, 0, 120, 26});
  // SWP_FRAMECHANGED makes the system send WM_NCCALCSIZE although neither size nor position
  // changes.
  bar->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED);
  CRect client;
  // The right end also loses 6 pixels, so the width is 120 - 7 - 6 - 6 = 101.
  bar->GetClientRect(&client);
  // 7 for the gripper and 6 for the left border; 1 + 1 top and bottom; 2 for the bottom border.
  EXPECT_EQ(RectText(client), "0,0,101,22");
  bar->PaintNonClient();
  // A window DC counts from the window's corner, not the client's, so row 25 is the bar's last.
  // The ridge here covers columns 3 to 5, one further right than in GripperKinds.
  HDC dc = GetWindowDC(bar->m_hWnd);
  EXPECT_EQ(GetPixel(dc, 3, 5), g.m_clrBtnHilite) << "gripper ridge";
  EXPECT_EQ(GetPixel(dc, 5, 12), g.m_clrBtnShadow) << "gripper ridge";
  EXPECT_EQ(GetPixel(dc, 4, 12), g.m_clrBtnFace) << "background";
  EXPECT_EQ(GetPixel(dc, 60, 24), g.m_clrBtnFace) << "background";
  EXPECT_EQ(GetPixel(dc, 60, 25), g.m_clrBtnShadow) << "bottom border";
  ReleaseDC(bar->m_hWnd, dc);
  // This bar is not in m_bars, so TearDown would not destroy its window.
  bar->DestroyWindow();
}

}  // namespace
