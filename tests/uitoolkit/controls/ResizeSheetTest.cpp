/*
 * Shows real modal property sheets, resizes them and checks how their controls, tabs, pages and
 * size grip follow, then tests the layout object directly on plain windows. DoModal blocks until
 * the sheet closes, so a test first queues its checks in a ModalSteps object; these run while the
 * sheet is open, and the last one presses the button that ends it. Expected values are mostly
 * differences between rectangles read before and after a resize, which keeps them independent of
 * fonts and frame widths. The later tests pack window placements into bytes, store them in the
 * profile and apply them to a window of known size.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ControlsTestSupport.h"
#include "platform/controls/Controls.h"
#include "platform/framework/FrameworkIds.h"
#include "platform/resources/Resources.h"
#include "tests/support/ProfileFixture.h"
#include "tests/uitoolkit/ToolkitHost.h"
#include "uitoolkit/controls/ResizeSheet.h"
#include "uitoolkit/core/GlobalData.h"

namespace {

constexpr UINT kPageTemplate = 9301;
constexpr int kStretched = 101, kRightButton = 102, kGroup = 103, kTwice = 104, kHalf = 105;

// Positions here are dialog units, which become pixels according to the font. The tests therefore
// read the pixel rectangles at run time and never derive them from these numbers.
void AddPageTemplate() {
  DialogTemplate t;
  t.caption = "Layout";
  t.style = WS_CHILD | DS_SETFONT;
  t.cx = 200;
  t.cy = 120;
  t.items = {
      DialogItem(WC_EDIT, kStretched, "", WS_BORDER | WS_TABSTOP, 7, 7, 130, 60),
      DialogItem(WC_BUTTON, kRightButton, "&Go", BS_PUSHBUTTON | WS_TABSTOP, 145, 7, 48, 14),
      DialogItem(WC_BUTTON, kGroup, "Group", BS_GROUPBOX, 7, 75, 186, 38),
      DialogItem(WC_BUTTON, kTwice, "Twice", BS_PUSHBUTTON | WS_TABSTOP, 145, 25, 48, 14),
      DialogItem(WC_STATIC, kHalf, "Half", SS_LEFT, 145, 45, 20, 8),
  };
  AddDialogResource(MAKEINTRESOURCE(kPageTemplate), t);
}

// Registers its controls by id from OnInitDialog, because the control windows exist only once the
// dialog has been created. Each control gets a different mix of shares, so one resize of the sheet
// exercises all of them.
class LayoutPage : public CKTResizePropertyPage {
 public:
  LayoutPage() : CKTResizePropertyPage(kPageTemplate) {}
  BOOL OnInitDialog() override {
    CKTResizePropertyPage::OnInitDialog();
    // The four shares belong to the left, top, right and bottom edges and say how much of the
    // page's growth each edge takes. With 0, 0, 1, 1 the top left corner stays put; growth of 20
    // by 10 moves the right edge by 20 and the bottom edge by 10.
    m_layout.AddControl(kStretched, 0.0F, 0.0F, 1.0F, 1.0F);
    // The same shares given as two corners. Both corners take the full horizontal growth, so the
    // button moves right and keeps its size.
    m_layout.AddControl(kRightButton, POINT{1, 0}, POINT{1, 0});
    m_layout.AddControl(kTwice, POINT{1, 0}, POINT{1, 0});
    // The repeated registration is deliberate: shares of one control add up, 1 + 1 = 2, so a page
    // 20 pixels wider moves this button by 40.
    m_layout.AddControl(kTwice, POINT{1, 0}, POINT{1, 0});
    m_layout.AddControl(kHalf, 0.5F, 0.0F, 0.5F, 0.0F);
    // Top and bottom both take the full vertical growth, so the box moves down without getting
    // taller, while the right edge alone takes the horizontal growth and widens it.
    const KTLayoutControl group[] = {{kGroup, 0, 1, 1, 1}};
    m_layout.AddControls(group, 1);
    return TRUE;
  }
};

// A sheet with a sizing border, as the shortcut sheet has.
class SizableSheet : public CKTResizePropertySheet {
 public:
  explicit SizableSheet(DWORD flags = 0, bool border = true) : CKTResizePropertySheet("Sizable", nullptr, 0, flags), m_border(border) {}
  BOOL PreCreateWindow(CREATESTRUCT& cs) override {
    // The style has to change before the window is created, and before the base class runs, so
    // that the base sees the border as part of the requested style.
    if (m_border) cs.style |= WS_THICKFRAME;
    return CKTResizePropertySheet::PreCreateWindow(cs);
  }
  bool m_border;
};

class ResizeSheetTest : public ProfileTest {
 protected:
  void SetUp() override {
    ProfileTest::SetUp();
    KTGlobalData();
    AddPageTemplate();
  }
  void TearDown() override {
    DrainToolkitMessages();
    ProfileTest::TearDown();
  }
  // Measures the outer window, frame included, because SetWindowPos in Grow takes outer sizes as
  // well.
  static SIZE WindowSize(HWND hwnd) {
    RECT r;
    ::GetWindowRect(hwnd, &r);
    return SIZE{r.right - r.left, r.bottom - r.top};
  }
  // Adds to the current size, so repeated calls accumulate. The frame keeps its thickness, which
  // means the client area grows by the same dx and dy.
  static void Grow(HWND hwnd, int dx, int dy) {
    const SIZE s = WindowSize(hwnd);
    ::SetWindowPos(hwnd, nullptr, 0, 0, s.cx + dx, s.cy + dy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
};

TEST_F(ResizeSheetTest, AWiderSheetMovesItsButtonsAndWidensTheTabsAndEveryPage) {
  LayoutPage first, second;
  SizableSheet sheet;
  // Has to be set before DoModal creates the sheet; the id list below includes IDHELP, and its
  // rectangle can be read only if that button exists.
  sheet.m_dwFlags |= PSH_HASHELP;
  sheet.AddPage(&first);
  sheet.AddPage(&second);
  ModalSteps steps;
  std::vector<RECT> before;
  const int ids[] = {IDOK, IDCANCEL, IDHELP, static_cast<int>(ID_APPLY_NOW)};
  steps.Then([&](CWnd* s) {
    for (int id : ids) before.push_back(ChildRectIn(s->m_hWnd, id));
    const RECT tabs = ChildRectIn(s->m_hWnd, static_cast<int>(AFX_IDC_TAB_CONTROL));
    const RECT page = ChildRectIn(s->m_hWnd, first.m_hWnd);
    const RECT grip = ChildRectIn(s->m_hWnd, static_cast<int>(CKTSizeLayout::kGripId));
    RECT client;
    s->GetClientRect(&client);
    EXPECT_EQ(grip.right, client.right);
    EXPECT_EQ(grip.bottom, client.bottom);
    // A button reaching into the grip's corner lies above the grip, so it shows whole.
    HWND gripWindow = ::GetDlgItem(s->m_hWnd, static_cast<int>(CKTSizeLayout::kGripId));
    // GetWindow starts with the topmost child and walks down the z-order. A control met after the
    // grip therefore lies beneath it, which is what gripSeen records.
    bool gripSeen = false, overlapped = false;
    for (HWND child = ::GetWindow(s->m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
      if (child == gripWindow) {
        gripSeen = true;
        continue;
      }
      // The grip's rectangle is in the sheet's client coordinates, so each child's screen
      // rectangle is mapped to the same system before the two are intersected.
      RECT r, both;
      ::GetWindowRect(child, &r);
      ::MapWindowPoints(nullptr, s->m_hWnd, reinterpret_cast<POINT*>(&r), 2);
      if (!::IntersectRect(&both, &r, &grip)) continue;
      overlapped = true;
      EXPECT_FALSE(gripSeen) << "control " << ::GetDlgCtrlID(child) << " lies beneath the grip";
    }
    // If no control touched the grip, the loop above would pass without having compared anything;
    // this makes sure that at least one did.
    EXPECT_TRUE(overlapped) << "the Apply button reaches into the grip's corner";
    // Only the width grows, so the buttons must move by exactly 50 and keep both their width and
    // their top edge.
    Grow(s->m_hWnd, 50, 0);
    for (size_t i = 0; i < before.size(); ++i) {
      const RECT now = ChildRectIn(s->m_hWnd, ids[i]);
      EXPECT_EQ(now.left, before[i].left + 50) << ids[i];
      EXPECT_EQ(now.right - now.left, before[i].right - before[i].left) << ids[i];
      EXPECT_EQ(now.top, before[i].top) << ids[i];
    }
    const RECT tabsNow = ChildRectIn(s->m_hWnd, static_cast<int>(AFX_IDC_TAB_CONTROL));
    EXPECT_EQ(tabsNow.right - tabsNow.left, tabs.right - tabs.left + 50);
    const RECT pageNow = ChildRectIn(s->m_hWnd, first.m_hWnd);
    EXPECT_EQ(pageNow.right - pageNow.left, page.right - page.left + 50);
    EXPECT_EQ(pageNow.left, page.left);
    const RECT gripNow = ChildRectIn(s->m_hWnd, static_cast<int>(CKTSizeLayout::kGripId));
    EXPECT_EQ(gripNow.left, grip.left + 50);
    PressButton(s->m_hWnd, IDHELP);  // nothing to do, but it must not close the sheet
    // The second page, made after the resize, fills the wider tab control too.
    sheet.SetActivePage(1);
    const RECT secondRect = ChildRectIn(s->m_hWnd, second.m_hWnd);
    EXPECT_EQ(secondRect.right - secondRect.left, page.right - page.left + 50);
    // The page's own controls followed the page.
    const RECT edit = ChildRectIn(second.m_hWnd, kStretched);
    const RECT editFirst = ChildRectIn(first.m_hWnd, kStretched);
    // Both pages come from the same template, so equal edit widths show that the page created at
    // the larger size ended up with the same layout as the one that was resized while it was open.
    EXPECT_EQ(edit.right - edit.left, editFirst.right - editFirst.left);
    PressButton(s->m_hWnd, IDCANCEL);
  });
  EXPECT_EQ(sheet.DoModal(), IDCANCEL);
  EXPECT_TRUE(steps.Done());
}

// Grows the sheet by 20 by 10 and checks each kind of share registered in LayoutPage, then grows
// it pixel by pixel to check that fractions are carried along.
TEST_F(ResizeSheetTest, ProportionsAddUpAndFractionsAccumulate) {
  LayoutPage page;
  SizableSheet sheet;
  sheet.AddPage(&page);
  ModalSteps steps;
  steps.Then([&](CWnd* s) {
    const RECT edit = ChildRectIn(page.m_hWnd, kStretched);
    const RECT go = ChildRectIn(page.m_hWnd, kRightButton);
    const RECT twice = ChildRectIn(page.m_hWnd, kTwice);
    const RECT half = ChildRectIn(page.m_hWnd, kHalf);
    const RECT group = ChildRectIn(page.m_hWnd, kGroup);
    Grow(s->m_hWnd, 20, 10);
    EXPECT_EQ(ChildRectIn(page.m_hWnd, kStretched).right, edit.right + 20);
    EXPECT_EQ(ChildRectIn(page.m_hWnd, kStretched).bottom, edit.bottom + 10);
    EXPECT_EQ(ChildRectIn(page.m_hWnd, kRightButton).left, go.left + 20);
    EXPECT_EQ(ChildRectIn(page.m_hWnd, kTwice).left, twice.left + 40);  // registered twice
    EXPECT_EQ(ChildRectIn(page.m_hWnd, kHalf).left, half.left + 10);
    const RECT groupNow = ChildRectIn(page.m_hWnd, kGroup);
    EXPECT_EQ(groupNow.top, group.top + 10);
    EXPECT_EQ(groupNow.right - groupNow.left, group.right - group.left + 20);
    // A group box is drawn through.
    EXPECT_TRUE(GetWindowLong(::GetDlgItem(page.m_hWnd, kGroup), GWL_EXSTYLE) & WS_EX_TRANSPARENT);
    // This button is registered with the same layout but keeps its ordinary style, so the
    // transparent style is not given to every control.
    EXPECT_FALSE(GetWindowLong(::GetDlgItem(page.m_hWnd, kRightButton), GWL_EXSTYLE) & WS_EX_TRANSPARENT);
    // Half a pixel per pixel: the edge moves on every second step.
    std::vector<int> lefts;
    // Total growth goes from 20 to 21, 22, 23 and 24 pixels, half of which is 10.5, 11, 11.5 and
    // 12. Less the 10 already moved and rounded down, that gives 0, 1, 1, 2. Dropping the fraction
    // at each step would leave the control at 0.
    for (int i = 0; i < 4; ++i) {
      Grow(s->m_hWnd, 1, 0);
      lefts.push_back(ChildRectIn(page.m_hWnd, kHalf).left - (half.left + 10));
    }
    EXPECT_EQ(lefts, (std::vector<int>{0, 1, 1, 2}));
    // The sheet cannot be made smaller than it started.
    MINMAXINFO mm{};
    s->SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mm));
    EXPECT_EQ(mm.ptMinTrackSize.x, sheet.GetLayout().GetMinSize().cx);
    // Keeps the comparison above from passing on two equal but meaningless values such as zero.
    EXPECT_GT(mm.ptMinTrackSize.x, 100);
    PressButton(s->m_hWnd, IDOK);
  });
  EXPECT_EQ(sheet.DoModal(), IDOK);
  EXPECT_TRUE(steps.Done());
}

TEST_F(ResizeSheetTest, ASheetWithoutASizingBorderGrowsByAPixelButShowsNoGrip) {
  LayoutPage page;
  SizableSheet plain(0, false);
  plain.AddPage(&page);
  // Lives outside the steps because the second sheet, shown after the first has closed, is
  // compared with it.
  SIZE withoutBorder{};
  ModalSteps steps;
  steps.Then([&](CWnd* s) {
    withoutBorder = WindowSize(s->m_hWnd);
    EXPECT_EQ(::GetDlgItem(s->m_hWnd, static_cast<int>(CKTSizeLayout::kGripId)), nullptr);
    // The flag was not passed to the constructor; a sheet without a sizing border turns it on in
    // its layout by itself.
    EXPECT_TRUE(plain.GetLayout().HasLayoutFlag(LAYOUT_NOGRIP));
    PressButton(s->m_hWnd, IDCANCEL);
  });
  plain.DoModal();
  // The same sheet with LAYOUT_NOGRIP given is one pixel smaller on every side.
  LayoutPage page2;
  SizableSheet noGrip(LAYOUT_NOGRIP, false);
  noGrip.AddPage(&page2);
  steps.Then([&](CWnd* s) {
    const SIZE size = WindowSize(s->m_hWnd);
    // One pixel on the left and one on the right make two in width, and likewise in height. The
    // sheet that was given the flag is the smaller one, although both end up without a grip.
    EXPECT_EQ(size.cx + 2, withoutBorder.cx);
    EXPECT_EQ(size.cy + 2, withoutBorder.cy);
    PressButton(s->m_hWnd, IDCANCEL);
  });
  noGrip.DoModal();
  EXPECT_TRUE(steps.Done());
}

// Checks the byte layout of a packed placement, then that loading accepts the full length only,
// and finally that a saved placement reads back with the window's size.
TEST_F(ResizeSheetTest, PlacementIsFortyFourBytesAndOtherLengthsAreIgnored) {
  WINDOWPLACEMENT wp;
  wp.flags = 0;
  wp.showCmd = SW_SHOWNORMAL;
  wp.ptMinPosition = POINT{-1, -1};
  wp.ptMaxPosition = POINT{-1, -1};
  wp.rcNormalPosition = RECT{30, 40, 530, 440};
  BYTE bytes[44];
  CKTSizeLayout::PackPlacement(wp, bytes);
  // Length, flags and show command take 12 bytes and the two points 16, so the normal rectangle
  // starts at 28. Its left edge is there, top at 32, right at 36 and bottom at 40, each stored low
  // byte first.
  EXPECT_EQ(bytes[28], 30);
  EXPECT_EQ(bytes[36], 0x12);  // 530 = 0x212
  EXPECT_EQ(bytes[37], 0x02);
  CWnd window;
  ASSERT_TRUE(window.CreateEx(0, AfxWndClassName(), "W", WS_POPUP | WS_THICKFRAME, 10, 10, 200, 150, nullptr, nullptr));
  CKTSizeLayout layout(&window, LAYOUT_NOGRIP);
  // The content is the same as in the later call; only the length differs. The window keeping its
  // width of 200 therefore shows that the length alone caused the value to be ignored.
  AfxGetProfile()->WriteProfileBinary("Sheet", "WindowPlacement", bytes, 40);
  layout.LoadPlacement("Sheet");
  RECT r;
  window.GetWindowRect(&r);
  EXPECT_EQ(r.right - r.left, 200);
  AfxGetProfile()->WriteProfileBinary("Sheet", "WindowPlacement", bytes, 44);
  layout.LoadPlacement("Sheet");
  window.GetWindowRect(&r);
  // The stored rectangle runs from 30 to 530 and from 40 to 440, hence 500 by 400.
  EXPECT_EQ(r.right - r.left, 500);
  EXPECT_EQ(r.bottom - r.top, 400);
  ::SetWindowPos(window.m_hWnd, nullptr, 0, 0, 320, 240, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_TRUE(layout.SavePlacement("Other"));
  std::vector<BYTE> saved;
  ASSERT_TRUE(AfxGetProfile()->GetProfileBinary("Other", "WindowPlacement", saved));
  ASSERT_EQ(saved.size(), 44U);
  WINDOWPLACEMENT back;
  CKTSizeLayout::UnpackPlacement(saved.data(), &back);
  EXPECT_EQ(back.rcNormalPosition.right - back.rcNormalPosition.left, 320);
  window.DestroyWindow();
}

TEST_F(ResizeSheetTest, APlacementStoredHiddenOrMinimisedShowsTheSheetNormal) {
  // The last value is no show command at all; it has to be handled like the hidden and minimised
  // ones.
  for (const UINT stored : {static_cast<UINT>(SW_HIDE), static_cast<UINT>(SW_MINIMIZE), 0xFFFFFFFFU}) {
    SCOPED_TRACE(stored);
    WINDOWPLACEMENT wp{};
    wp.showCmd = stored;
    wp.rcNormalPosition = RECT{30, 40, 530, 440};
    BYTE bytes[44];
    CKTSizeLayout::PackPlacement(wp, bytes);
    AfxGetProfile()->WriteProfileBinary("Sheet", "WindowPlacement", bytes, 44);
    CWnd window;
    // Created visible, so that applying a stored SW_HIDE as it stands would show up as a hidden
    // window below.
    ASSERT_TRUE(window.CreateEx(0, AfxWndClassName(), "W", WS_POPUP | WS_THICKFRAME | WS_VISIBLE, 10, 10, 200,
                                150, nullptr, nullptr));
    CKTSizeLayout layout(&window, LAYOUT_NOGRIP);
    layout.LoadPlacement("Sheet");
    EXPECT_TRUE(IsWindowVisible(window.m_hWnd));
    EXPECT_FALSE(IsIconic(window.m_hWnd));
    window.DestroyWindow();
  }
}

TEST_F(ResizeSheetTest, FixedSidesCapTheTrackingSizeAndControlsCanBeRemoved) {
  CWnd window;
  ASSERT_TRUE(window.CreateEx(0, AfxWndClassName(), "W", WS_POPUP | WS_THICKFRAME, 10, 10, 200, 150, nullptr, nullptr));
  // For a child window the menu parameter carries the control id; 7 is the id under which the
  // layout finds it.
  HWND child = CreateWindowEx(0, WC_STATIC, "x", WS_CHILD | WS_VISIBLE, 5, 5, 20, 10, window.m_hWnd,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(7)), nullptr, nullptr);
  CKTSizeLayout layout(&window, LAYOUT_FIXEDHEIGHT | LAYOUT_NOGRIP);
  layout.InitLayout();
  layout.AddControl(7, 1.0F, 0.0F, 1.0F, 0.0F);
  MINMAXINFO mm{};
  // Starts with a large limit on both axes, so that the checks can tell the capped axis from the
  // one left alone: height drops to the window's 150 while width stays at 5000.
  mm.ptMaxTrackSize = POINT{5000, 5000};
  layout.GetMinMaxInfo(&mm);
  EXPECT_EQ(mm.ptMaxTrackSize.y, 150);
  EXPECT_EQ(mm.ptMaxTrackSize.x, 5000);
  EXPECT_EQ(mm.ptMinTrackSize.x, 200);
  EXPECT_EQ(layout.GetItemCount(), 1);
  // An id that was not registered is reported as FALSE and leaves the registered control in place,
  // which the next call then removes.
  EXPECT_FALSE(layout.RemoveControl(8));
  EXPECT_TRUE(layout.RemoveControl(7));
  EXPECT_EQ(layout.GetItemCount(), 0);
  EXPECT_TRUE(::IsWindow(child));  // the control stays; only the layout forgets it
  window.DestroyWindow();
}

}  // namespace
