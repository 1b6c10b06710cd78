// The rebar control's band layout and the band state kept in the profile.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "platform/controls/Rebar.h"
#include "tests/support/ProfileFixture.h"
#include "tests/uitoolkit/ToolkitHost.h"
#include "uitoolkit/bars/ReBarBandState.h"
#include "uitoolkit/core/ProfileStore.h"

namespace {

// Codes of the WM_NOTIFY messages the parent window has received, oldest first. It sits outside
// the fixture because ParentProc is a plain function with no fixture object at hand.
std::vector<UINT> g_notes;

LRESULT ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // lParam points at an NMHDR, the header that opens every WM_NOTIFY structure. Only its code is
  // copied, so nothing here refers to the sender's memory after the call.
  if (message == WM_NOTIFY) g_notes.push_back(reinterpret_cast<NMHDR*>(lParam)->code);
  return DefWindowProc(hwnd, message, wParam, lParam);
}

// Gives each test a visible parent window that records notifications. A test calls MakeRebar,
// fills it with AddBand, then reads BandRect for where a band was laid out and Info for what the
// band has stored; the two widths can differ.
class ReBarTest : public ProfileTest {
 protected:
  void SetUp() override {
    ProfileTest::SetUp();
    RegisterRebarControl();
    WNDCLASS wc;
    wc.lpfnWndProc = &ParentProc;
    wc.lpszClassName = "ReBarTestParent";
    RegisterClass(&wc);
    m_parent = CreateWindowEx(0, "ReBarTestParent", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 460, 200, nullptr,
                              nullptr, nullptr, nullptr);
    // The list outlives a single test, so codes left by an earlier one are dropped here.
    g_notes.clear();
  }
  void TearDown() override {
    // Destroying the parent destroys its child windows too, so a test need not destroy its rebar.
    // The profile fixture goes last, after the remaining messages are drained.
    DestroyWindow(m_parent);
    DrainToolkitMessages();
    ProfileTest::TearDown();
  }
  // CCS_NORESIZE and CCS_NOPARENTALIGN keep the rebar at the width given instead of fitting it to
  // the parent, so the tests can expect exact pixel positions. RBS_VARHEIGHT lets rows differ in
  // height.
  HWND MakeRebar(int width = 400) {
    return CreateWindowEx(0, REBARCLASSNAME, "",
                          WS_CHILD | WS_VISIBLE | RBS_VARHEIGHT | RBS_BANDBORDERS | CCS_NODIVIDER |
                              CCS_NOPARENTALIGN | CCS_NORESIZE,
                          0, 0, width, 60, m_parent, reinterpret_cast<HMENU>(7), nullptr, nullptr);
  }
  HWND AddBand(HWND rebar, UINT id, UINT cx, UINT style = 0, const char* text = nullptr, UINT cy = 22) {
    // The child starts out under m_parent; inserting the band hands it over to the rebar.
    HWND child = CreateWindowEx(0, "Static", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, m_parent, nullptr, nullptr,
                                nullptr);
    REBARBANDINFO info;
    // Without a caption RBBIM_TEXT stays out of the mask, so the null lpText is not taken as a
    // text.
    info.fMask = RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_SIZE | RBBIM_ID | RBBIM_STYLE | (text ? RBBIM_TEXT : 0);
    info.hwndChild = child;
    info.cxMinChild = 40;
    info.cyMinChild = cy;
    info.cx = cx;
    info.wID = id;
    info.fStyle = style;
    info.lpText = const_cast<char*>(text);
    // Index -1 appends, so bands are numbered from 0 in the order of the AddBand calls.
    EXPECT_TRUE(SendMessage(rebar, RB_INSERTBAND, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&info)));
    return child;
  }
  static RECT BandRect(HWND rebar, int i) {
    RECT r{};
    SendMessage(rebar, RB_GETRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
    return r;
  }
  // Asks for no text, since no buffer is supplied for it. The cx returned is the length the band
  // asked for, not its width on screen.
  static REBARBANDINFO Info(HWND rebar, int i) {
    REBARBANDINFO info;
    info.fMask = RBBIM_STYLE | RBBIM_SIZE | RBBIM_ID | RBBIM_CHILD;
    SendMessage(rebar, RB_GETBANDINFO, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&info));
    return info;
  }

  HWND m_parent = nullptr;
};

TEST_F(ReBarTest, BandsLieInRowsWithTheirChildren) {
  HWND rebar = MakeRebar();
  HWND first = AddBand(rebar, 101, 150, 0, "Tools");
  AddBand(rebar, 102, 120);
  EXPECT_EQ(SendMessage(rebar, RB_GETBANDCOUNT, 0, 0), 2);
  EXPECT_EQ(SendMessage(rebar, RB_GETROWCOUNT, 0, 0), 1);
  // A row is 4 pixels taller than its child: 22 + 4 = 26, which leaves the 2 pixels above the
  // child checked below.
  EXPECT_EQ(SendMessage(rebar, RB_GETBARHEIGHT, 0, 0), 26);
  EXPECT_EQ(BandRect(rebar, 0).left, 0);
  EXPECT_EQ(BandRect(rebar, 0).right, 150);
  EXPECT_EQ(BandRect(rebar, 1).left, 150);
  EXPECT_EQ(BandRect(rebar, 1).right, 400);  // the row's last band reaches the edge
  EXPECT_EQ(Info(rebar, 1).cx, 120U);        // and keeps the length it asked for
  // The child sits after the gripper and the caption, centred in the row, and belongs to the rebar now.
  RECT child;
  GetWindowRect(first, &child);
  // Converts from screen to rebar coordinates; the RECT is passed as its two corner points.
  MapWindowPoints(nullptr, rebar, reinterpret_cast<POINT*>(&child), 2);
  EXPECT_GT(child.left, 10);
  EXPECT_EQ(child.top, 2);
  EXPECT_EQ(child.bottom - child.top, 22);
  EXPECT_EQ(GetParent(first), rebar);
  // A break starts a second row; the height follows and the parent hears of it.
  g_notes.clear();
  AddBand(rebar, 103, 100, RBBS_BREAK, nullptr, 30);
  EXPECT_EQ(SendMessage(rebar, RB_GETROWCOUNT, 0, 0), 2);
  // The new row is 30 + 4 = 34 high and starts where the first ends, at 26.
  EXPECT_EQ(SendMessage(rebar, RB_GETBARHEIGHT, 0, 0), 26 + 34);
  EXPECT_EQ(BandRect(rebar, 2).top, 26);
  // Only the arrival of the code matters, not how many times it was sent.
  EXPECT_NE(std::count(g_notes.begin(), g_notes.end(), RBN_HEIGHTCHANGE), 0);
  EXPECT_NE(std::count(g_notes.begin(), g_notes.end(), RBN_CHILDSIZE), 0);
  EXPECT_EQ(SendMessage(rebar, RB_IDTOINDEX, 103, 0), 2);
  EXPECT_EQ(SendMessage(rebar, RB_IDTOINDEX, 999, 0), -1);
}

TEST_F(ReBarTest, ABandThatDoesNotFitWrapsAndAHiddenOneTakesNoRoom) {
  HWND rebar = MakeRebar(200);
  AddBand(rebar, 1, 150);
  HWND second = AddBand(rebar, 2, 150);
  // 150 + 150 is more than the 200 available, so the second band wraps without RBBS_BREAK.
  EXPECT_EQ(SendMessage(rebar, RB_GETROWCOUNT, 0, 0), 2);
  EXPECT_TRUE(SendMessage(rebar, RB_SHOWBAND, 1, FALSE));
  EXPECT_EQ(SendMessage(rebar, RB_GETROWCOUNT, 0, 0), 1);
  EXPECT_FALSE(IsWindowVisible(second));
  // A hidden band keeps its index, so 1 still names it here and when it is shown again.
  EXPECT_TRUE(Info(rebar, 1).fStyle & RBBS_HIDDEN);
  SendMessage(rebar, RB_SHOWBAND, 1, TRUE);
  EXPECT_TRUE(IsWindowVisible(second));
}

TEST_F(ReBarTest, DraggingAGripperResizesAndMovesBands) {
  HWND rebar = MakeRebar();
  AddBand(rebar, 1, 150);
  AddBand(rebar, 2, 150);
  AddBand(rebar, 3, 100, RBBS_BREAK);
  const RECT second = BandRect(rebar, 1);
  // Four pixels in from the band's left edge is on its gripper. Moving 30 pixels right lengthens
  // the band before it, 150 + 30 = 180, and the dragged band then starts there.
  SendMessage(rebar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(second.left + 4, second.top + 5));
  SendMessage(rebar, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(second.left + 34, second.top + 5));
  SendMessage(rebar, WM_LBUTTONUP, 0, MAKELPARAM(second.left + 34, second.top + 5));
  EXPECT_EQ(Info(rebar, 0).cx, 180U);
  EXPECT_EQ(BandRect(rebar, 1).left, 180);
  EXPECT_NE(std::count(g_notes.begin(), g_notes.end(), RBN_ENDDRAG), 0);
  // The third band's gripper dragged up onto the first row's band: it takes that place.
  const RECT third = BandRect(rebar, 2);
  SendMessage(rebar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(third.left + 4, third.top + 5));
  // The point (20, 5) lies in band 0, which now spans 0 to 180 in the first row, so the dragged
  // band goes in at index 0.
  SendMessage(rebar, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(20, 5));
  SendMessage(rebar, WM_LBUTTONUP, 0, MAKELPARAM(20, 5));
  EXPECT_EQ(Info(rebar, 0).wID, 3U);
}

TEST_F(ReBarTest, TheBandLayoutComesBackAfterARestart) {
  {
    HWND rebar = MakeRebar();
    AddBand(rebar, 101, 150, 0, "Tools");
    AddBand(rebar, 102, 200);
    // The user's changes: the second band first, narrower, starting a row of its own.
    SendMessage(rebar, RB_MOVEBAND, 1, 0);
    REBARBANDINFO info;
    info.fMask = RBBIM_SIZE | RBBIM_STYLE;
    info.cx = 90;
    info.fStyle = RBBS_BREAK | RBBS_CHILDEDGE;
    // After the move index 0 is band 102, so its length drops from 200 to 90 while 101 keeps 150.
    SendMessage(rebar, RB_SETBANDINFO, 0, reinterpret_cast<LPARAM>(&info));
    CKTProfileStore store(HKEY_CURRENT_USER);
    EXPECT_TRUE(SaveRebarBandState(rebar, store, "Bands"));
    // The first rebar is gone before the second is made, so only the profile can carry the layout
    // over.
    DestroyWindow(rebar);
  }
  CKTProfileStore store(HKEY_CURRENT_USER);
  const std::map<const char*, int> written = {{"Count", 2},  {"0.wID", 102}, {"0.cx", 90},
                                              {"0.iIndex", 0}, {"1.wID", 101}, {"1.cx", 150}, {"1.iIndex", 1}};
  // The default of -1 tells a missing value from a stored 0, as in "0.iIndex".
  for (const auto& [name, value] : written) EXPECT_EQ(store.GetProfileInt("Bands", name, -1), value) << name;
  CStringArray names;
  EXPECT_EQ(store.EnumProfileValues("Bands", nullptr, &names), 9);  // 4 per band and "Count"
  // The program starts again with the bands in their first order.
  HWND rebar = MakeRebar();
  AddBand(rebar, 101, 150, 0, "Tools");
  AddBand(rebar, 102, 200);
  // The bands stand as 101, 102, the reverse of the saved order, so loading has to find them by
  // wID and move 102 to the front.
  EXPECT_TRUE(LoadRebarBandState(rebar, store, "Bands"));
  EXPECT_EQ(Info(rebar, 0).wID, 102U);
  EXPECT_EQ(Info(rebar, 0).cx, 90U);
  EXPECT_EQ(Info(rebar, 0).fStyle, static_cast<UINT>(RBBS_BREAK | RBBS_CHILDEDGE));
  EXPECT_EQ(Info(rebar, 1).wID, 101U);
  EXPECT_EQ(Info(rebar, 1).cx, 150U);
  EXPECT_EQ(Info(rebar, 1).fStyle, 0U);
  // A layout saved for another number of bands is ignored whole.
  AddBand(rebar, 103, 60);
  SendMessage(rebar, RB_MOVEBAND, 2, 0);
  // The saved Count is 2 and the rebar now has three bands. Band 103 staying first shows that
  // nothing was moved, as the saved layout would put 102 there.
  EXPECT_FALSE(LoadRebarBandState(rebar, store, "Bands"));
  EXPECT_EQ(Info(rebar, 0).wID, 103U);
}

}  // namespace
