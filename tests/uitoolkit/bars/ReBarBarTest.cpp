// The toolkit's rebar bar and dialog bar inside a frame: creation, bands
// sized by their bars, visibility kept in step, the band layout handed to
// the bars, the band state in the profile, and a dialog template docked as
// a bar with its command update, background and Tab order.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/controls/Controls.h"
#include "platform/framework/FrameworkIds.h"
#include "platform/resources/Resources.h"
#include "tests/support/ProfileFixture.h"
#include "tests/uitoolkit/ToolkitHost.h"
#include "tests/uitoolkit/bars/BarTestSupport.h"
#include "uitoolkit/bars/DialogBar.h"
#include "uitoolkit/bars/ReBar.h"
#include "uitoolkit/bars/ToolBar.h"
#include "uitoolkit/core/GlobalData.h"
#include "uitoolkit/core/ProfileStore.h"

namespace {

constexpr UINT kStrip = 7301;   // a toolbar of five buttons
constexpr UINT kDialog = 7302;  // a dialog bar template
// No template is added under this id, so creating a bar from it has to fail.
constexpr UINT kNoDialog = 7399;

void AddReBarResources() {
  // SetUp calls this before each test, but the resources stay for the whole process, so they are
  // added once.
  static bool added = false;
  if (added) return;
  added = true;
  AddToolbarResource(kStrip, 16, 15, {301, 302, 303, 304, 305});
  // The bitmap has the toolbar's own id, because loading a toolbar looks for its images under the
  // same number.
  AddBitmapResource(kStrip, bartest::ImageStrip(5, 16, 15));
  DialogTemplate t;
  t.style = WS_CHILD | DS_CONTROL;
  t.cx = 160;
  t.cy = 20;
  // The label has no WS_TABSTOP while the three controls after it do.
  // TabMovesAmongTheControlsAndComesRound relies on that and on the order in which they are added
  // here.
  t.items.push_back(DialogItem("Static", 1000, "&Level:", SS_LEFT, 4, 6, 24, 8));
  t.items.push_back(DialogItem("Edit", 1001, "", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 30, 4, 50, 12));
  t.items.push_back(DialogItem("Button", 1002, "&Apply", BS_PUSHBUTTON | WS_TABSTOP, 86, 3, 34, 14));
  t.items.push_back(DialogItem("Edit", 1003, "", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 124, 4, 32, 12));
  AddDialogResource(kDialog, t);
}

// A bar that remembers what the rebar told it of its band.
class RecordingBar : public CKTControlBar {
 public:
  // The answer is the same for every mode; the band tests expect these 70 x 24 as the least child
  // size.
  SIZE CalcFixedLayout(BOOL, BOOL) override { return SIZE{70, 24}; }
  void OnUpdateCmdUI(CFrameWnd*, BOOL) override {}
  // Copies what the tests compare out of the message data instead of keeping the pointer, so the
  // values can be read after the call has returned.
  void OnBandLayout(WPARAM horz, LPARAM data) override {
    ++layouts;
    horizontal = horz;
    const auto* info = reinterpret_cast<const KT_BANDLAYOUTINFO*>(data);
    child = *KTBandChildRect(data);
    bandChild = info->band->hwndChild;
    bandMask = info->band->fMask;
  }
  BOOL Make(CWnd* parent, UINT id) {
    // CreateEx is called directly and takes window styles only, so the docking side has to be put
    // in m_dwStyle by hand beforehand.
    m_dwStyle = CBRS_TOP;
    return CreateEx(0, AfxRegisterWndClass(0), nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 70, 24), parent, id);
  }
  int layouts = 0;
  WPARAM horizontal = 0;
  RECT child{};
  HWND bandChild = nullptr;
  UINT bandMask = 0;
};

// A frame that hears the status-text messages.
class StatusFrame : public CFrameWnd {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_SETMESSAGESTRING || message == WM_HELPPROMPTADDR) {
      heard.push_back(message);
      // A result that no default handling would give, so a test can tell that the frame's own
      // answer came back.
      return 77;
    }
    return CFrameWnd::WindowProc(message, wParam, lParam);
  }
  std::vector<UINT> heard;
};

class KTReBarTest : public ProfileTest {
 protected:
  void SetUp() override {
    ProfileTest::SetUp();
    AddReBarResources();
    // A test may overwrite this global version. It is kept here and put back in TearDown, so that
    // the next test starts with the real one.
    m_version = KTGlobalData().m_nComCtlVersion;
    m_frame = new StatusFrame;
    ASSERT_TRUE(m_frame->CreateEx(0, nullptr, "rebar", WS_POPUP | WS_VISIBLE, 0, 0, 600, 300, nullptr, nullptr));
  }
  void TearDown() override {
    // The windows go before the frame, and the objects are freed after both. A window that a test
    // has destroyed, or that went with its parent, has no handle any more and is passed over.
    for (auto& w : m_windows)
      if (w->m_hWnd) w->DestroyWindow();
    if (m_frame && m_frame->m_hWnd) m_frame->DestroyWindow();
    m_windows.clear();
    DrainToolkitMessages();
    KTGlobalData().m_nComCtlVersion = m_version;
    ProfileTest::TearDown();
  }
  // Takes over the ownership and returns a plain pointer, good until TearDown even when the test
  // destroys the window earlier. The raw pointer is read first, since the move leaves w empty.
  template <class T>
  T* Keep(std::unique_ptr<T> w) {
    T* raw = w.get();
    m_windows.push_back(std::move(w));
    return raw;
  }
  // The bar is created before Keep takes it. A test that makes several rebars has to pass
  // different ids or destroy one before it makes the next.
  CKTReBar* MakeReBar(UINT id = AFX_IDW_REBAR) {
    auto rebar = std::make_unique<CKTReBar>();
    EXPECT_TRUE(rebar->Create(m_frame, RBS_BANDBORDERS, WS_CHILD | WS_VISIBLE | CBRS_TOP, id));
    return Keep(std::move(rebar));
  }
  CKTToolBar* MakeToolBar(CWnd* parent, UINT id) {
    auto bar = std::make_unique<CKTToolBar>();
    EXPECT_TRUE(bar->CreateEx(parent, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP, CRect(0, 0, 0, 0), id));
    EXPECT_TRUE(bar->LoadToolBar(kStrip));
    return Keep(std::move(bar));
  }
  RecordingBar* MakeRecording(CWnd* parent, UINT id) {
    auto bar = std::make_unique<RecordingBar>();
    EXPECT_TRUE(bar->Make(parent, id));
    return Keep(std::move(bar));
  }
  // Makes a window that is no control bar, so the rebar can't ask it for a layout and has to
  // measure it instead.
  CWnd* MakePlain(CWnd* parent, int w, int h) {
    auto wnd = std::make_unique<CWnd>();
    EXPECT_TRUE(wnd->CreateEx(0, "Static", "plain", WS_CHILD | WS_VISIBLE, CRect(0, 0, w, h), parent, 0));
    return Keep(std::move(wnd));
  }
  static REBARBANDINFO Band(CKTReBar* rebar, int i) {
    REBARBANDINFO info;
    // RB_GETBANDINFO fills the fields named in this mask. A test that wants to read another field
    // has to add its flag here first. The index is the band's present place, not its id.
    info.fMask = RBBIM_STYLE | RBBIM_SIZE | RBBIM_ID | RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_COLORS;
    rebar->SendMessage(RB_GETBANDINFO, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&info));
    return info;
  }

  StatusFrame* m_frame = nullptr;
  std::vector<std::unique_ptr<CWnd>> m_windows;
  int m_version = -1;
};

TEST_F(KTReBarTest, CreatesARebarControlThatIsOneOfTheFramesBars) {
  CKTReBar* rebar = MakeReBar();
  char cls[32] = {};
  GetClassName(rebar->m_hWnd, cls, sizeof cls);
  EXPECT_STREQ(cls, REBARCLASSNAME);
  const auto style = static_cast<DWORD>(GetWindowLong(rebar->m_hWnd, GWL_STYLE));
  // Compared under a mask, so further style bits may be set without failing the test.
  EXPECT_EQ(style & 0x024Eu, 0x024Eu);
  EXPECT_EQ(style & RBS_BANDBORDERS, RBS_BANDBORDERS);
  // MakeReBar passes CBRS_TOP alone: CBRS_HIDE_INPLACE is added by Create for AFX_IDW_REBAR, and
  // not for the other id at the end of this test.
  EXPECT_EQ(rebar->GetBarStyle(), CBRS_TOP | CBRS_HIDE_INPLACE);
  EXPECT_TRUE(rebar->IsInReBar());
  EXPECT_EQ(rebar->GetBorders(), CRect(0, 0, 0, 0));
  EXPECT_FALSE(rebar->OffersCustomize());
  EXPECT_TRUE(rebar->IsKindOf(RUNTIME_CLASS(CKTControlBar)));
  EXPECT_EQ(m_frame->GetControlBar(AFX_IDW_REBAR), rebar);
  // Another id keeps the style as given.
  EXPECT_EQ(MakeReBar(0xE805)->GetBarStyle(), CBRS_TOP);
}

TEST_F(KTReBarTest, BandsTakeTheirSizesFromTheBarsAndWindowsTheyHold) {
  // Older common controls add four pixels to every band's least width.
  const struct {
    int version;
    UINT extra;
  } versions[] = {{0x00040047, 4}, {0x00040048, 0}, {0x00060000, 0}};
  // The first two versions lie on either side of the limit: under 0x00040047 the bar of 70 gets a
  // least width of 74 and the window of 90 gets 94, from 0x00040048 on they stay 70 and 90. The
  // height never gets the extra.
  for (const auto& v : versions) {
    KTGlobalData().m_nComCtlVersion = v.version;
    CKTReBar* rebar = MakeReBar(0xE810);
    RecordingBar* recording = MakeRecording(m_frame, 0xE811);
    CWnd* plain = MakePlain(m_frame, 90, 21);
    ASSERT_TRUE(rebar->AddBar(recording, "Mine", nullptr, RBBS_CHILDEDGE, 11));
    // This form of AddBar takes the two band colours in place of a text, and RBBS_BREAK puts the
    // band on a row of its own.
    ASSERT_TRUE(rebar->AddBar(plain, RGB(1, 2, 3), RGB(4, 5, 6), nullptr, RBBS_BREAK, 12));
    ASSERT_EQ(rebar->GetBandCount(), 2);
    const REBARBANDINFO first = Band(rebar, 0);
    EXPECT_EQ(first.wID, 11U);
    EXPECT_EQ(first.hwndChild, recording->m_hWnd);
    EXPECT_EQ(first.fStyle, RBBS_CHILDEDGE);
    EXPECT_EQ(first.cxMinChild, 70 + v.extra) << v.version;  // the bar answered the band-info question
    EXPECT_EQ(first.cyMinChild, 24U);
    const REBARBANDINFO second = Band(rebar, 1);
    EXPECT_EQ(second.wID, 12U);
    EXPECT_EQ(second.cxMinChild, 90 + v.extra) << v.version;  // a plain window gives its size
    EXPECT_EQ(second.cyMinChild, 21U);
    EXPECT_EQ(second.clrFore, RGB(1, 2, 3));
    EXPECT_EQ(second.clrBack, RGB(4, 5, 6));
    // The bars now report to the frame.
    EXPECT_EQ(recording->GetOwner(), m_frame);
    // Parent and owner differ from here on: the rebar holds the window, while the frame stays the
    // one that is told.
    EXPECT_EQ(::GetParent(recording->m_hWnd), rebar->m_hWnd);
    EXPECT_TRUE(recording->IsInReBar());
    // The next round uses the ids 0xE810 and 0xE811 again, so this rebar has to go first, together
    // with the windows it now holds.
    rebar->DestroyWindow();
  }
}

TEST_F(KTReBarTest, FixedLayoutIsTheUnionOfTheVisibleBandsAndFollowsTheBarsVisibility) {
  CKTReBar* rebar = MakeReBar();
  RecordingBar* one = MakeRecording(m_frame, 0xE811);
  RecordingBar* two = MakeRecording(m_frame, 0xE812);
  rebar->AddBar(one, nullptr, nullptr, 0, 1);
  rebar->AddBar(two, nullptr, nullptr, RBBS_BREAK, 2);
  // The rebar needs its width from the frame before its rows and its client area are measured
  // below.
  m_frame->RecalcLayout();
  const LRESULT rowHeight = rebar->SendMessage(RB_GETROWHEIGHT, 0);
  ASSERT_GT(rowHeight, 24);
  CRect client;
  rebar->GetClientRect(&client);
  // The bar's borders (a line below, as docked at the top) come around the bands.
  CRect inside(0, 0, 0, 0);
  rebar->CalcInsideRect(inside, TRUE);
  // CalcInsideRect takes the borders off the rectangle. An empty one ends up with a negative
  // height, -2 for a border of 2, hence the sign.
  const LONG border = -inside.Height();
  ASSERT_EQ(border, 2);
  const struct {
    BOOL stretch;
    BOOL horizontal;
    LONG cx;
    LONG cy;
  } cases[] = {{FALSE, TRUE, client.Width(), static_cast<LONG>(2 * rowHeight) + border},
               {TRUE, TRUE, 32767, static_cast<LONG>(2 * rowHeight) + border},
               {TRUE, FALSE, client.Width(), 32767}};
  for (const auto& c : cases) {
    // Without stretch the answer is the union of the bands: the client width by two rows and the
    // border. Stretching replaces one side with 32767, the width of a horizontal bar or the height
    // of a vertical one.
    const SIZE size = rebar->CalcFixedLayout(c.stretch, c.horizontal);
    EXPECT_EQ(size.cx, c.cx) << c.stretch << c.horizontal;
    EXPECT_EQ(size.cy, c.cy) << c.stretch << c.horizontal;
  }
  // Hiding a bar hides its band at the next layout, and the rebar gets lower.
  two->ShowWindow(SW_HIDE);
  // This call is the layout that carries the hidden state over to the band, so it has to come
  // before the flag is read on the next line. The second row drops out: 2 * rowHeight + border
  // becomes rowHeight + border.
  EXPECT_EQ(rebar->CalcFixedLayout(FALSE, TRUE).cy, rowHeight + border);
  EXPECT_NE(Band(rebar, 1).fStyle & RBBS_HIDDEN, 0U);
  // Showing the band again shows its bar.
  rebar->SendMessage(RB_SHOWBAND, 1, TRUE);
  EXPECT_TRUE(two->IsWindowVisible());
  // Hiding works in this direction too: the band is hidden and its bar follows. Band 1 is still
  // visible, so the rebar isn't empty until it goes as well.
  rebar->SendMessage(RB_SHOWBAND, 0, FALSE);
  EXPECT_FALSE(::IsWindowVisible(one->m_hWnd));
  // No visible band: nothing but the stretch.
  rebar->SendMessage(RB_SHOWBAND, 1, FALSE);
  EXPECT_EQ(rebar->CalcFixedLayout(FALSE, TRUE).cx, 0);
  // The dynamic layout has to agree with the fixed one: -1 asks for no length, and LM_STRETCH with
  // LM_HORZ gives the stretched width even though no band is left.
  EXPECT_EQ(rebar->CalcDynamicLayout(-1, LM_STRETCH | LM_HORZ).cx, 32767);
}

TEST_F(KTReBarTest, TheFrameGivesTheRebarItsHeightAndEachBarHearsOfItsBand) {
  CKTReBar* rebar = MakeReBar();
  RecordingBar* one = MakeRecording(m_frame, 0xE811);
  rebar->AddBar(one, nullptr, nullptr, 0, 1);
  m_frame->RecalcLayout();
  CRect window;
  rebar->GetWindowRect(&window);
  // The frame is a popup without a border, so its client area has the full 600 the rebar is to
  // span.
  EXPECT_EQ(window.Width(), 600);
  EXPECT_EQ(window.Height(), rebar->SendMessage(RB_GETBARHEIGHT) + 2);  // and the line below
  ASSERT_GT(one->layouts, 0);
  EXPECT_EQ(one->horizontal, 1U);
  EXPECT_EQ(one->bandChild, one->m_hWnd);
  // The bar needs at least these three parts of the band info. Others may come along, so they are
  // masked out of the comparison.
  EXPECT_EQ(one->bandMask & (RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_IDEALSIZE),
            RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_IDEALSIZE);
  CRect placed;
  one->GetWindowRect(&placed);
  // The rectangle handed to the bar is in the rebar's client coordinates, so the window's place on
  // the screen is mapped to them before the two are compared.
  rebar->ScreenToClient(&placed);
  EXPECT_EQ(placed, CRect(one->child));
  // A second row makes the rebar higher: the frame lays itself out again.
  RecordingBar* two = MakeRecording(m_frame, 0xE812);
  rebar->AddBar(two, nullptr, nullptr, RBBS_BREAK, 2);
  // RecalcLayout is not called here on purpose of the check: the higher rebar has to make the
  // frame lay itself out, and draining runs what was posted for that.
  DrainToolkitMessages();
  rebar->GetWindowRect(&window);
  EXPECT_EQ(window.Height(), rebar->SendMessage(RB_GETBARHEIGHT) + 2);
  EXPECT_EQ(rebar->SendMessage(RB_GETROWCOUNT), 2);
}

TEST_F(KTReBarTest, AToolBarInABandHidesWhatDoesNotFitBehindItsChevron) {
  CKTReBar* rebar = MakeReBar();
  CKTToolBar* bar = MakeToolBar(m_frame, 0xE811);
  // The chevron is the expand button, so without one the checks of hidden buttons below would mean
  // nothing.
  ASSERT_TRUE(bar->HasExpandButton());
  rebar->AddBar(bar, nullptr, nullptr, 0, 1);
  m_frame->RecalcLayout();
  EXPECT_FALSE(bar->HasHiddenButtons());
  // The frame made narrow: the band's room shrinks, the last buttons go.
  m_frame->SetWindowPos(nullptr, 0, 0, 90, 300, SWP_NOZORDER | SWP_NOMOVE);
  // Five images of 16 pixels alone take 80 of the 90, so the margins of the buttons and the band
  // leave too little room for the last ones.
  m_frame->RecalcLayout();
  EXPECT_TRUE(bar->HasHiddenButtons());
  m_frame->SetWindowPos(nullptr, 0, 0, 600, 300, SWP_NOZORDER | SWP_NOMOVE);
  m_frame->RecalcLayout();
  // Hiding has to be undone by layout alone: with the old width back, no button may stay behind
  // the chevron.
  EXPECT_FALSE(bar->HasHiddenButtons());
}

TEST_F(KTReBarTest, StatusTextGoesToTheOwner) {
  CKTReBar* rebar = MakeReBar();
  // No owner was set, so the rebar's parent, the frame, stands in for it. The 77 shows that the
  // rebar returns the frame's answer instead of one of its own.
  EXPECT_EQ(rebar->SendMessage(WM_SETMESSAGESTRING, 57345), 77);
  EXPECT_EQ(rebar->SendMessage(WM_HELPPROMPTADDR), 77);
  // Both messages arrive once and in the order sent.
  EXPECT_EQ(m_frame->heard, (std::vector<UINT>{WM_SETMESSAGESTRING, WM_HELPPROMPTADDR}));
}

TEST_F(KTReBarTest, BandStateComesBackForTheSameBandsAndIsIgnoredForOthers) {
  // Ids count up from 100 in the order of adding, so after a move the id still tells where a band
  // stood at first.
  const auto build = [&](int bands) {
    CKTReBar* rebar = MakeReBar(0xE820);
    for (int i = 0; i < bands; ++i)
      rebar->AddBar(MakePlain(m_frame, 60, 20), nullptr, nullptr, 0, static_cast<UINT>(100 + i));
    return rebar;
  };
  {
    CKTReBar* rebar = build(3);
    // The user puts the last band first, narrower, on a row of its own.
    rebar->SendMessage(RB_MOVEBAND, 2, 0);
    REBARBANDINFO info;
    info.fMask = RBBIM_SIZE | RBBIM_STYLE;
    info.cx = 140;
    info.fStyle = RBBS_BREAK;
    // Band 0 is the one just moved here: the order 100, 101, 102 has become 102, 100, 101. The
    // mask limits the change to length and style, so the id and the child stay.
    rebar->SendMessage(RB_SETBANDINFO, 0, reinterpret_cast<LPARAM>(&info));
    rebar->SaveBandState("Tools");
    // The next rebars use the same id, and they have to start from bands in their first order.
    rebar->DestroyWindow();
  }
  CKTProfileStore store(HKEY_CURRENT_USER);
  CStringArray names;
  EXPECT_EQ(store.EnumProfileValues("Tools", nullptr, &names), 13);
  // Two or four bands: nothing changes.
  for (int bands : {2, 4}) {
    CKTReBar* rebar = build(bands);
    rebar->LoadBandState("Tools");
    // The saved state has 102 in front, so ids that still rise from 100 show that its order wasn't
    // applied, not even to the bands whose ids match.
    for (int i = 0; i < bands; ++i) EXPECT_EQ(Band(rebar, i).wID, static_cast<UINT>(100 + i)) << bands;
    rebar->DestroyWindow();
  }
  // The same three bands: order, length and style come back.
  CKTReBar* rebar = build(3);
  // The bands are added before this call, because the saved state is applied to the bands the
  // rebar holds at that moment.
  rebar->LoadBandState("Tools");
  EXPECT_EQ(Band(rebar, 0).wID, 102U);
  EXPECT_EQ(Band(rebar, 0).cx, 140U);
  EXPECT_EQ(Band(rebar, 0).fStyle, RBBS_BREAK);
  EXPECT_EQ(Band(rebar, 1).wID, 100U);
  EXPECT_EQ(Band(rebar, 2).wID, 101U);
}

// ---- The dialog bar ----------------------------------------------------------

class KTDialogBarTest : public KTReBarTest {
 protected:
  CKTDialogBar* MakeDialogBar(UINT style = WS_CHILD | WS_VISIBLE | CBRS_TOP) {
    auto bar = std::make_unique<CKTDialogBar>();
    EXPECT_TRUE(bar->Create(m_frame, kDialog, style, 0xE830));
    return Keep(std::move(bar));
  }
};

TEST_F(KTDialogBarTest, MakesTheTemplatesControlsAndReportsItsSize) {
  CKTDialogBar* bar = MakeDialogBar();
  EXPECT_EQ(m_frame->GetControlBar(0xE830), bar);
  for (int id : {1000, 1001, 1002, 1003}) EXPECT_NE(::GetDlgItem(bar->m_hWnd, id), nullptr) << id;
  // The template is 160 x 20 dialog units.
  const DialogTemplate* t = FindDialogTemplate(kDialog);
  ASSERT_NE(t, nullptr);
  // How many pixels a dialog unit has depends on the template's font, so the expected size is
  // worked out from its base units instead of being written down.
  const RECT pixels = DialogUnitsToPixels(RECT{0, 0, 160, 20}, GetDialogBaseUnitsOf(*t));
  const SIZE size = bar->GetDefaultSize();
  EXPECT_EQ(size.cx, pixels.right);
  EXPECT_EQ(size.cy, pixels.bottom);
  const struct {
    BOOL stretch;
    BOOL horizontal;
    SIZE want;
  } cases[] = {{FALSE, TRUE, size},
               {FALSE, FALSE, size},
               {TRUE, TRUE, SIZE{32767, size.cy}},
               {TRUE, FALSE, SIZE{size.cx, 32767}}};
  for (const auto& c : cases) {
    // Only the side along the bar is stretched to 32767; the other one keeps the template's size.
    const SIZE got = bar->CalcFixedLayout(c.stretch, c.horizontal);
    EXPECT_EQ(got.cx, c.want.cx) << c.stretch << c.horizontal;
    EXPECT_EQ(got.cy, c.want.cy) << c.stretch << c.horizontal;
  }
  // Docked at the top of the frame, it spans the frame at its own height.
  m_frame->RecalcLayout();
  CRect window;
  bar->GetWindowRect(&window);
  // The bar asks for 32767 when stretched, and the frame cuts that to its own width of 600.
  EXPECT_EQ(window.Width(), 600);
  EXPECT_EQ(window.Height(), size.cy);
}

TEST_F(KTDialogBarTest, AMissingTemplateMakesNoBar) {
  CKTDialogBar bar;
  EXPECT_FALSE(bar.Create(m_frame, kNoDialog, WS_CHILD | WS_VISIBLE | CBRS_TOP, 0xE831));
  // A failed Create may leave no window behind, and this bar is a local object that isn't handed
  // to Keep.
  EXPECT_EQ(bar.m_hWnd, nullptr);
}

TEST_F(KTDialogBarTest, ControlsWithoutAHandlerAreDisabledWhenAsked) {
  CKTDialogBar* bar = MakeDialogBar();
  HWND apply = ::GetDlgItem(bar->m_hWnd, 1002);
  // Nothing handles command 1002. FALSE leaves such a control as it is, TRUE asks for it to be
  // disabled, so the button must change on the second call alone.
  bar->OnUpdateCmdUI(m_frame, FALSE);
  EXPECT_TRUE(::IsWindowEnabled(apply));
  bar->OnUpdateCmdUI(m_frame, TRUE);
  EXPECT_FALSE(::IsWindowEnabled(apply));
}

TEST_F(KTDialogBarTest, TabMovesAmongTheControlsAndComesRound) {
  CKTDialogBar* bar = MakeDialogBar();
  m_frame->RecalcLayout();
  HWND level = ::GetDlgItem(bar->m_hWnd, 1001);
  HWND apply = ::GetDlgItem(bar->m_hWnd, 1002);
  HWND last = ::GetDlgItem(bar->m_hWnd, 1003);
  ::SetFocus(level);
  // Hands the bar a Tab key press the way a message loop does before dispatching it. TRUE means
  // the bar has used up the key, so the control never gets it.
  const auto tab = [&](HWND from) {
    MSG msg{};
    msg.hwnd = from;
    msg.message = WM_KEYDOWN;
    msg.wParam = VK_TAB;
    return bar->PreTranslateMessage(&msg);
  };
  // The focus goes 1001, 1002, 1003 and back to 1001. The label 1000 is passed over, as it has no
  // WS_TABSTOP.
  EXPECT_TRUE(tab(level));
  EXPECT_EQ(::GetFocus(), apply);
  EXPECT_TRUE(tab(apply));
  EXPECT_EQ(::GetFocus(), last);
  EXPECT_TRUE(tab(last));
  EXPECT_EQ(::GetFocus(), level);
  // Other keys are left to the control.
  MSG other{};
  other.hwnd = level;
  other.message = WM_KEYDOWN;
  other.wParam = 'A';
  EXPECT_FALSE(bar->PreTranslateMessage(&other));
}

// A window whose background is red left of x = 150 and blue from there on.
class SplitBackground : public CWnd {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != WM_ERASEBKGND) return CWnd::WindowProc(message, wParam, lParam);
    HDC dc = reinterpret_cast<HDC>(wParam);
    CDC* cdc = CDC::FromHandle(dc);
    // FillSolidRect takes a place and a size: red covers x from 0 to 149, and blue starts at 150
    // and is 450 wide, up to the parent's width of 600.
    cdc->FillSolidRect(0, 0, 150, 300, RGB(255, 0, 0));
    cdc->FillSolidRect(150, 0, 450, 300, RGB(0, 0, 255));
    ++erased;
    // TRUE says that the background is done, so no default brush is painted over the two colours.
    return TRUE;
  }
  int erased = 0;
};

TEST_F(KTDialogBarTest, TheParentsBackgroundShowsUnderTheBar) {
  auto parent = std::make_unique<SplitBackground>();
  ASSERT_TRUE(parent->CreateEx(0, AfxRegisterWndClass(0), nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 600, 300),
                               m_frame, 1));
  // The parent is kept before the bar, so TearDown destroys it first and the bar's window goes
  // with it.
  SplitBackground* back = Keep(std::move(parent));
  auto made = std::make_unique<CKTDialogBar>();
  ASSERT_TRUE(made->Create(back, kDialog, WS_CHILD | WS_VISIBLE, 0xE832));
  CKTDialogBar* bar = Keep(std::move(made));
  EXPECT_EQ(bar->GetEraseParent(), back);
  // The bar straddles the parent's seam: left of it red, right of it blue, as in the parent.
  bar->SetWindowPos(nullptr, 100, 50, 200, 40, SWP_NOZORDER);
  // RDW_UPDATENOW makes the painting happen before the call returns, so the pixels can be read
  // right after it.
  RedrawWindow(bar->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  EXPECT_GT(back->erased, 0);
  HDC dc = GetDC(bar->m_hWnd);
  CRect client;
  bar->GetClientRect(&client);
  POINT origin{0, 0};
  ::MapWindowPoints(bar->m_hWnd, back->m_hWnd, &origin, 1);
  // With the bar at x = 100 and no border on its left, the origin maps to 100 and the seam lies at
  // 150 - 100 = 50. Using the mapped origin keeps this right if the bar gets a left border.
  const int seam = 150 - origin.x;
  // The pixels on both sides of the seam are compared, so a background drawn without the shift to
  // the bar's place, or one pixel off, would fail.
  EXPECT_EQ(GetPixel(dc, seam - 1, client.bottom - 2), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc, seam, client.bottom - 2), RGB(0, 0, 255));
  ReleaseDC(bar->m_hWnd, dc);
}

}  // namespace
