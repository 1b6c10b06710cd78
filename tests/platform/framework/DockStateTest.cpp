// The frame's bar state: saved to the profile, read back into a new frame,
// and refused whole when what is read does not fit the frame's bars.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "DockingTestSupport.h"
#include "platform/framework/DockBar.h"
#include "platform/framework/DockContext.h"
#include "platform/framework/DockState.h"
#include "platform/framework/MiniDockFrameWnd.h"
#include "platform/registry/Profile.h"
#include "platform/registry/Registry.h"
#include "platform/window/SystemMetrics.h"
#include "tests/support/TempDir.h"

namespace {

constexpr const char* kName = "Control Bar State";
constexpr UINT kTop = 0xE810, kTop2 = 0xE811, kLeft = 0xE812, kFloat = 0xE813;

// Where a bar is, as a person would describe it.
struct Place {
  UINT dockBar = 0;  // AFX_IDW_DOCKBAR_...
  RECT rect{};       // in its dock bar, or its floating frame's window rectangle
  bool visible = false;
  bool operator==(const Place& o) const {
    return dockBar == o.dockBar && EqualRect(&rect, &o.rect) && visible == o.visible;
  }
};
std::ostream& operator<<(std::ostream& out, const Place& p) {
  return out << "dock bar " << p.dockBar << " (" << p.rect.left << "," << p.rect.top << "," << p.rect.right << ","
             << p.rect.bottom << ")" << (p.visible ? " shown" : " hidden");
}

Place PlaceOf(CControlBar* bar) {
  Place p;
  p.visible = bar->IsVisible() != FALSE;
  if (!bar->m_pDockBar) return p;
  p.dockBar = static_cast<UINT>(bar->m_pDockBar->GetDlgCtrlID());
  CRect r;
  if (bar->m_pDockBar->IsFloatingDockBar()) {
    ::GetWindowRect(::GetParent(bar->m_pDockBar->m_hWnd), &r);
    p.visible = p.visible && ::IsWindowVisible(::GetParent(bar->m_pDockBar->m_hWnd));
  } else {
    bar->GetWindowRect(&r);
    bar->m_pDockBar->ScreenToClient(&r);
  }
  p.rect = r;
  return p;
}

class DockStateTest : public DockingFrameTest {
 public:
  void SetUp() override {
    DockingFrameTest::SetUp();
    RegSetStoreFolder(m_dir.Path());
    m_profile.SetRegistryKey("Orvelion");
    m_profile.SetProfileName("Kestrune");
    m_previous = AfxGetProfile();
    AfxSetProfile(&m_profile);
    Build(m_frame);
  }
  void TearDown() override {
    DockingFrameTest::TearDown();
    AfxSetProfile(m_previous);
    RegSetStoreFolder(nullptr);
  }
  // The program's bars, docked where the program puts them at first: all on top.
  void Build(CFrameWnd* frame) {
    frame->EnableDocking(CBRS_ALIGN_ANY);
    m_barsOf[frame] = {AddBar(100, 26, CBRS_TOP | CBRS_GRIPPER, kTop, frame),
                       AddBar(80, 26, CBRS_TOP | CBRS_GRIPPER, kTop2, frame),
                       AddBar(90, 24, CBRS_TOP | CBRS_GRIPPER, kLeft, frame),
                       AddBar(70, 22, CBRS_TOP | CBRS_GRIPPER, kFloat, frame)};
    for (CBlockBar* bar : m_barsOf[frame]) {
      bar->EnableDocking(CBRS_ALIGN_ANY);
      frame->DockControlBar(bar);
    }
  }
  CBlockBar* Bar(CFrameWnd* frame, UINT id) {
    for (CBlockBar* bar : m_barsOf[frame])
      if (static_cast<UINT>(bar->GetDlgCtrlID()) == id) return bar;
    return nullptr;
  }
  // Two bars in one row on top, one on the left, one floating, one of the top ones hidden.
  void Arrange(CFrameWnd* frame) {
    auto* top = static_cast<CDockBar*>(frame->GetControlBar(AFX_IDW_DOCKBAR_TOP));
    frame->DockControlBar(Bar(frame, kLeft), AFX_IDW_DOCKBAR_LEFT);
    frame->FloatControlBar(Bar(frame, kFloat), POINT{420, 310});
    RECT beside{150, 0, 230, 26};
    ::ClientToScreen(frame->m_hWnd, reinterpret_cast<POINT*>(&beside.left));
    ::ClientToScreen(frame->m_hWnd, reinterpret_cast<POINT*>(&beside.right));
    frame->DockControlBar(Bar(frame, kTop2), top, &beside);
    DrainMessages();
  }
  std::map<UINT, Place> Places(CFrameWnd* frame) {
    std::map<UINT, Place> places;
    for (CBlockBar* bar : m_barsOf[frame]) places[static_cast<UINT>(bar->GetDlgCtrlID())] = PlaceOf(bar);
    return places;
  }
  int Int(const char* section, const char* entry, int fallback = -12345) {
    return static_cast<int>(m_profile.GetProfileInt(section, entry, fallback));
  }
  void SetInt(const char* section, const char* entry, int value) { m_profile.WriteProfileInt(section, entry, value); }
  // The frame "restarts": a new one with the program's first layout, which then loads the state.
  CFrameWnd* Restart() {
    m_frame->DestroyWindow();
    DrainMessages();
    m_frame = NewFrame();
    Build(m_frame);
    return m_frame;
  }

  TempDir m_dir;
  CProfile m_profile;
  CProfile* m_previous = nullptr;
  std::map<CFrameWnd*, std::vector<CBlockBar*>> m_barsOf;
};

TEST_F(DockStateTest, ALayoutComesBackTheSameInANewFrame) {
  Arrange(m_frame);
  m_frame->ShowControlBar(Bar(m_frame, kTop2), FALSE, FALSE);
  const std::map<UINT, Place> before = Places(m_frame);
  ASSERT_EQ(before.at(kTop).dockBar, AFX_IDW_DOCKBAR_TOP);
  ASSERT_EQ(before.at(kLeft).dockBar, AFX_IDW_DOCKBAR_LEFT);
  ASSERT_EQ(before.at(kFloat).dockBar, AFX_IDW_DOCKBAR_FLOAT);
  ASSERT_FALSE(before.at(kTop2).visible);
  const RECT view = ViewRect();
  // Where the floating bar was docked last, for its double click.
  const CRect mruDock = Bar(m_frame, kFloat)->m_pDockContext->m_rectMRUDockPos;
  m_frame->SaveBarState(kName);

  // The sections: the top and left dock bars (made first), the four bars and
  // the floating dock bar; the empty bottom and right dock bars need none.
  EXPECT_EQ(Int("Control Bar State-Summary", "Bars"), 7);
  EXPECT_EQ(Int("Control Bar State-Summary", "ScreenCX"), GetSystemMetrics(SM_CXSCREEN));
  std::vector<int> ids;
  for (int i = 0; i < 7; ++i) {
    CString section;
    section.Format("Control Bar State-Bar%d", i);
    ids.push_back(Int(section, "BarID"));
  }
  EXPECT_EQ(ids, (std::vector<int>{AFX_IDW_DOCKBAR_TOP, AFX_IDW_DOCKBAR_LEFT, kTop, kTop2, kLeft, kFloat,
                                   AFX_IDW_DOCKBAR_FLOAT}));
  EXPECT_EQ(Int("Control Bar State-Bar3", "Visible"), 0);
  EXPECT_EQ(Int("Control Bar State-Bar2", "Visible"), -12345);  // only written when hidden
  EXPECT_EQ(Int("Control Bar State-Bar0", "Bars"), 4);           // {0, top, top2 (hidden), 0}
  EXPECT_EQ(Int("Control Bar State-Bar0", "Bar#2"), static_cast<int>(kTop2 | 0x10000));
  EXPECT_EQ(Int("Control Bar State-Bar6", "Floating"), 1);

  CFrameWnd* next = Restart();
  ASSERT_NE(Places(next), before);  // the program's first layout differs
  next->LoadBarState(kName);
  DrainMessages();
  EXPECT_EQ(Places(next), before);
  EXPECT_TRUE(SameRect(ViewRect(), view));
  EXPECT_EQ(static_cast<CDockBar*>(next->GetControlBar(AFX_IDW_DOCKBAR_TOP))->m_arrBars,
            (std::vector<CControlBar*>{nullptr, Bar(next, kTop), Bar(next, kTop2), nullptr}));
  EXPECT_TRUE(SameRect(Bar(next, kFloat)->m_pDockContext->m_rectMRUDockPos, mruDock));
  // Saved again, the same sections come out.
  next->SaveBarState(kName);
  EXPECT_EQ(Int("Control Bar State-Summary", "Bars"), 7);
}

TEST_F(DockStateTest, AStateThatDoesNotFitTheFrameIsNotAppliedAtAll) {
  Arrange(m_frame);
  m_frame->SaveBarState(kName);
  struct Case {
    const char* what;
    std::function<void(DockStateTest&)> damage;
  };
  const std::vector<Case> cases = {
      {"a bar this build does not have", [](DockStateTest& t) { t.SetInt("Control Bar State-Bar0", "Bar#1", 0xE8F0); }},
      {"the hidden place of a bar this build does not have",
       [](DockStateTest& t) { t.SetInt("Control Bar State-Bar0", "Bar#1", 0x1E8F0); }},
      {"a dock bar this frame does not have",
       [](DockStateTest& t) { t.SetInt("Control Bar State-Bar0", "BarID", 0xE8F1); }},
      {"one bar docked in two places",
       [](DockStateTest& t) { t.SetInt("Control Bar State-Bar1", "Bar#1", static_cast<int>(kTop)); }},
      {"bars listed by a bar that is no dock bar",
       [](DockStateTest& t) {
         t.SetInt("Control Bar State-Bar2", "Bars", 2);
         t.SetInt("Control Bar State-Bar2", "Bar#1", static_cast<int>(kLeft));
       }},
      {"an id with bits beyond the hidden mark",
       [](DockStateTest& t) { t.SetInt("Control Bar State-Bar0", "Bar#1", static_cast<int>(kTop | 0x40000)); }},
      {"a count of bar sections beyond reason",
       [](DockStateTest& t) { t.SetInt("Control Bar State-Summary", "Bars", 100000); }},
      {"a negative count of bar sections",
       [](DockStateTest& t) { t.SetInt("Control Bar State-Summary", "Bars", -3); }},
      {"a count of bar places beyond reason",
       [](DockStateTest& t) { t.SetInt("Control Bar State-Bar0", "Bars", 50000000); }},
      {"no state at all",
       [](DockStateTest& t) { t.m_profile.WriteProfileString("Control Bar State-Summary", nullptr, nullptr); }},
  };
  for (const Case& c : cases) {
    // A fresh copy of the good state, then the damage.
    m_frame->SaveBarState(kName);
    c.damage(*this);
    CFrameWnd* next = Restart();
    const std::map<UINT, Place> first = Places(next);
    next->LoadBarState(kName);
    DrainMessages();
    EXPECT_EQ(Places(next), first) << c.what;
    Arrange(next);  // so that the next case saves the good state again
  }
}

TEST_F(DockStateTest, PositionsFollowTheScreenAndFloatingFramesStayOnIt) {
  CDockState state;
  const SIZE screen{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  struct Case {
    SIZE saved;
    POINT point;
    POINT want;
  };
  const std::vector<Case> cases = {
      {screen, {100, 50}, {100, 50}},
      {{screen.cx * 2, screen.cy * 2}, {100, 50}, {50, 25}},
      {{screen.cx / 2, screen.cy / 2}, {100, 50}, {200, 100}},
      {{0, 0}, {100, 50}, {100, 50}},     // no saved screen: nothing to scale by
      {{-640, 480}, {100, 50}, {100, 50}},  // nonsense: the same
  };
  for (const Case& c : cases) {
    state.SetScreenSize(c.saved);
    const POINT got = state.ScalePoint(c.point);
    EXPECT_EQ(got.x, c.want.x) << c.saved.cx << "x" << c.saved.cy;
    EXPECT_EQ(got.y, c.want.y) << c.saved.cx << "x" << c.saved.cy;
    const RECT r = state.ScaleRectPos(RECT{c.point.x, c.point.y, c.point.x + 30, c.point.y + 20});
    EXPECT_TRUE(SameRect(r, RECT{c.want.x, c.want.y, c.want.x + 30, c.want.y + 20}));
  }
  // A floating frame saved far off this screen comes back on it.
  Arrange(m_frame);
  m_frame->SaveBarState(kName);
  SetInt("Control Bar State-Bar6", "XPos", 90000);
  SetInt("Control Bar State-Bar6", "YPos", -5000);
  CFrameWnd* next = Restart();
  next->LoadBarState(kName);
  DrainMessages();
  const Place floating = PlaceOf(Bar(next, kFloat));
  ASSERT_EQ(floating.dockBar, AFX_IDW_DOCKBAR_FLOAT);
  EXPECT_LT(floating.rect.left, screen.cx);
  EXPECT_GE(floating.rect.top, -GetSystemMetrics(SM_CYSMCAPTION) - 8);
  EXPECT_LT(floating.rect.top, screen.cy);
}

}  // namespace
