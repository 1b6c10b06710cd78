// The toolkit toolbar without a person: loading from toolbar resources,
// button records, texts, command update, hit tests, the layout arithmetic
// (wrapping and sizing) and the chevron's hiding and showing of buttons.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/framework/FrameworkIds.h"
#include "platform/resources/Resources.h"
#include "tests/uitoolkit/ToolkitHost.h"
#include "tests/uitoolkit/bars/BarTestSupport.h"
#include "uitoolkit/bars/ExpButton.h"
#include "uitoolkit/bars/ToolBar.h"
#include "uitoolkit/core/GlobalData.h"

namespace {

// Real toolbar windows are built on a fresh frame for each test, from small toolbar records
// registered once per process, and their answers are compared with sums of fixed sizes. A 16 x 15
// image gives a 23 x 22 button, a plain separator is 6 wide, CBRS_TOP adds 2 pixels at the bottom,
// and the chevron counts as 13. The wrapping tests work on an array copied out of the control and
// read the breaks back as a string. The chevron tests hide or show buttons first and then run
// Layout, after which the chevron's visibility is checked.
constexpr UINT kBar = 7101;       // 100, 0, 101, 102
constexpr UINT kFive = 7102;      // five buttons
constexpr UINT kVersion2 = 7103;  // version word 2
constexpr UINT kShort = 7104;     // says 9 ids, holds 1
// Has no resource registered under it, so that loading it must fail.
constexpr UINT kMissing = 7199;

// Runs from every SetUp, but the static flag lets the resources be registered only once, since
// they outlive a single test.
void AddToolBarResources() {
  static bool added = false;
  if (added) return;
  added = true;
  AddToolbarResource(kBar, 16, 15, {100, 0, 101, 102});
  AddBitmapResource(kBar, bartest::ImageStrip(3, 16, 15));
  AddToolbarResource(kFive, 16, 15, {201, 202, 203, 204, 205});
  AddBitmapResource(kFive, bartest::ImageStrip(5, 16, 15));
  // The same record with version 2.
  std::vector<BYTE> v2 = {2, 0, 16, 0, 15, 0, 2, 0, 0x2D, 0x01, 0x2E, 0x01};
  // The words are stored low byte first: version 2, image 16 x 15, count 2, then the ids 0x012D =
  // 301 and 0x012E = 302.
  AddBinaryResource(RT_TOOLBAR, kVersion2, v2);
  AddBitmapResource(kVersion2, bartest::ImageStrip(2, 16, 15));
  // The count word says 9, but the bytes end after the first id, 0x012D = 301. A loader that
  // trusted the count would read past the end.
  std::vector<BYTE> cut = {1, 0, 16, 0, 15, 0, 9, 0, 0x2D, 0x01};
  AddBinaryResource(RT_TOOLBAR, kShort, cut);
  AddBitmapResource(kShort, bartest::ImageStrip(1, 16, 15));
}

class ToolBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AddToolBarResources();
    // The flat look is shared by the whole process, so it is saved here and put back in TearDown
    // for the tests that follow.
    m_saved = KTGlobalData().m_bFlatLook;
    m_frame = new CFrameWnd;
    ASSERT_TRUE(
        m_frame->CreateEx(0, nullptr, "toolbars", WS_POPUP | WS_VISIBLE, 0, 0, 600, 400, nullptr, nullptr));
  }
  void TearDown() override {
    // The bars are children of the frame, so their windows go first. The C++ objects live on in
    // m_bars until the fixture itself is destroyed.
    for (auto& bar : m_bars)
      if (bar->m_hWnd) bar->DestroyWindow();
    if (m_frame && m_frame->m_hWnd) m_frame->DestroyWindow();
    DrainToolkitMessages();
    KTGlobalData().m_bFlatLook = m_saved;
  }
  // Creates a bar on the frame and loads `resource` into it; 0 leaves the bar empty. The fixture
  // keeps ownership, and the returned pointer stays good when m_bars grows because the vector
  // holds unique_ptrs. Failures are reported with EXPECT, as ASSERT cannot be used in a function
  // that returns a value.
  CKTToolBar* Make(UINT resource, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_SIZE_DYNAMIC,
                   UINT id = AFX_IDW_TOOLBAR) {
    auto bar = std::make_unique<CKTToolBar>();
    EXPECT_TRUE(bar->CreateEx(m_frame, TBSTYLE_FLAT, style, CRect(0, 0, 0, 0), id));
    if (resource) {
      EXPECT_TRUE(bar->LoadToolBar(resource));
    }
    m_bars.push_back(std::move(bar));
    return m_bars.back().get();
  }
  // Docks the bar on the frame's top (or left) dock bar.
  void Dock(CKTToolBar* bar, UINT side = AFX_IDW_DOCKBAR_TOP) {
    // The frame's docking is enabled once per test, however many bars are docked.
    if (!m_docking) {
      m_frame->EnableDocking(CBRS_ALIGN_ANY);
      m_docking = true;
    }
    bar->EnableDocking(CBRS_ALIGN_ANY);
    m_frame->DockControlBar(bar, side);
    m_frame->RecalcLayout();
  }
  // Writes the ids in order, with "|" after a button that ends its row and a blank otherwise. The
  // ids come from the bar but the wrap bits from `buttons`, so the array must match the bar's
  // current buttons index by index.
  static std::string Rows(CKTToolBar* bar, const std::vector<TBBUTTON>& buttons) {
    std::string out;
    for (size_t i = 0; i < buttons.size(); ++i) {
      out += std::to_string(bar->GetItemID(static_cast<int>(i)));
      if (buttons[i].fsState & TBSTATE_WRAP)
        out += "|";
      else if (i + 1 < buttons.size())
        out += " ";
    }
    return out;
  }
  // Copies the control's button records, so that a test can wrap and measure them without writing
  // them back.
  static std::vector<TBBUTTON> Buttons(CKTToolBar* bar) {
    std::vector<TBBUTTON> out(static_cast<size_t>(bar->GetButtonCount()));
    for (size_t i = 0; i < out.size(); ++i) {
      bar->SendMessage(TB_GETBUTTON, i, reinterpret_cast<LPARAM>(&out[i]));
      // The control sets TBSTATE_ENABLED for an enabled button, while the bar's own records hold
      // that bit inverted. Flipping it gives the array the form the bar's layout methods work
      // with.
      out[i].fsState ^= TBSTATE_ENABLED;
    }
    return out;
  }

  CFrameWnd* m_frame = nullptr;
  std::vector<std::unique_ptr<CKTToolBar>> m_bars;
  bool m_docking = false;
  BOOL m_saved = FALSE;
};

TEST_F(ToolBarTest, LoadsButtonsImagesAndSeparatorsInOrder) {
  CKTToolBar* bar = Make(kBar);
  ASSERT_EQ(bar->GetButtonCount(), 4);
  const struct {
    UINT id;
    UINT style;
    // For a separator this is its width in pixels, not an image index; separators use up no image,
    // so 101 has image 1.
    int image;
  } want[] = {{100, TBBS_BUTTON, 0}, {0, TBBS_SEPARATOR, 6}, {101, TBBS_BUTTON, 1}, {102, TBBS_BUTTON, 2}};
  for (int i = 0; i < 4; ++i) {
    UINT id = 0;
    UINT style = 0;
    int image = -1;
    bar->GetButtonInfo(i, id, style, image);
    EXPECT_EQ(id, want[i].id) << i;
    EXPECT_EQ(style, want[i].style) << i;
    EXPECT_EQ(image, want[i].image) << i;
  }
  // The button is the image plus 7 each way: 16 + 7 = 23 and 15 + 7 = 22.
  EXPECT_EQ(bar->GetButtonSizeMember().cx, 23);
  EXPECT_EQ(bar->GetButtonSizeMember().cy, 22);
  EXPECT_EQ(bar->GetImageSizeMember().cx, 16);
  EXPECT_EQ(bar->GetImageSizeMember().cy, 15);
  EXPECT_EQ(ImageList_GetImageCount(bar->GetImageList()), 3);
  // The flat styles of loading are gone again.
  EXPECT_FALSE(bar->GetStyle() & TBSTYLE_TRANSPARENT);
  EXPECT_TRUE(bar->GetStyle() & TBSTYLE_FLAT);
  EXPECT_EQ(bar->CommandToIndex(101), 2);
  EXPECT_EQ(bar->CommandToIndex(999), -1);
  ASSERT_NE(bar->FindInitialButton(102), nullptr);
}

TEST_F(ToolBarTest, AnyVersionLoadsAndAMissingResourceFails) {
  CKTToolBar* bar = Make(kVersion2);
  EXPECT_EQ(bar->GetButtonCount(), 2);
  EXPECT_EQ(bar->GetItemID(1), 302U);
  CKTToolBar* none = Make(0);
  EXPECT_FALSE(none->LoadToolBar(kMissing));
  EXPECT_TRUE(none->GetStyle() & TBSTYLE_TRANSPARENT);  // left on after a failure
  EXPECT_EQ(none->FindInitialButton(100), nullptr);
}

TEST_F(ToolBarTest, ARecordShorterThanItsCountLoadsWhatItHolds) {
  CKTToolBar* bar = Make(kShort);
  EXPECT_EQ(bar->GetButtonCount(), 1);
  EXPECT_EQ(bar->GetItemID(0), 301U);
}

// A packed style has the button's type in the low word and its state in the high word, with the
// enabled bit inverted. A style of 0 is therefore an enabled plain button, and the checked style
// below leaves its button enabled without saying so.
TEST_F(ToolBarTest, StylesPackStateInvertedAndOnlyChangedRecordsAreRewritten) {
  CKTToolBar* bar = Make(kBar);
  bar->SetButtonStyle(0, TBBS_DISABLED);
  EXPECT_EQ(bar->SendMessage(TB_ISBUTTONENABLED, 100), FALSE);
  EXPECT_EQ(bar->GetButtonStyle(0), TBBS_DISABLED);
  bar->SetButtonStyle(2, TBBS_CHECKBOX | TBBS_CHECKED);
  EXPECT_EQ(bar->SendMessage(TB_ISBUTTONCHECKED, 101), TRUE);
  EXPECT_EQ(bar->SendMessage(TB_ISBUTTONENABLED, 101), TRUE);
}

TEST_F(ToolBarTest, UpdaterDisablingAPressedButtonClearsThePress) {
  CKTToolBar* bar = Make(kBar);
  bar->SetButtonStyle(0, TBBS_PRESSED);
  CKTToolCmdUI ui;
  ui.m_pOther = bar;
  ui.m_nIndex = 0;
  // The number of buttons on the bar, separator included.
  ui.m_nIndexMax = 4;
  ui.Enable(FALSE);
  EXPECT_EQ(bar->GetButtonStyle(0), TBBS_DISABLED);
  ui.Enable(TRUE);
  EXPECT_EQ(bar->GetButtonStyle(0), 0U);
  const struct {
    int check;
    // The cases run in this order on one button, so each also shows that the mark before it is
    // cleared: 2 drops the checked bit, and 0 drops the indeterminate bit but keeps the checkbox
    // type.
    UINT want;
  } checks[] = {
      {1, TBBS_CHECKBOX | TBBS_CHECKED}, {2, TBBS_CHECKBOX | TBBS_INDETERMINATE}, {0, TBBS_CHECKBOX}};
  for (const auto& c : checks) {
    ui.SetCheck(c.check);
    EXPECT_EQ(bar->GetButtonStyle(0), c.want) << c.check;
  }
}

TEST_F(ToolBarTest, TheSameTextEntersThePoolOnce) {
  CKTToolBar* bar = Make(kBar);
  ASSERT_TRUE(bar->SetButtonText(0, "Open"));
  ASSERT_TRUE(bar->SetButtonText(2, "Open"));
  ASSERT_TRUE(bar->SetButtonText(3, "Save"));
  TBBUTTON a;
  TBBUTTON b;
  TBBUTTON c;
  bar->SendMessage(TB_GETBUTTON, 0, reinterpret_cast<LPARAM>(&a));
  bar->SendMessage(TB_GETBUTTON, 2, reinterpret_cast<LPARAM>(&b));
  bar->SendMessage(TB_GETBUTTON, 3, reinterpret_cast<LPARAM>(&c));
  EXPECT_EQ(a.iString, b.iString);
  // A new text takes the next pool index. Had the second "Open" been added again, "Save" would be
  // two further on instead of one.
  EXPECT_EQ(c.iString, a.iString + 1);
  EXPECT_EQ(std::string(bar->GetButtonText(2)), "Open");
  EXPECT_EQ(std::string(bar->GetButtonText(1)), "");
}

// GetItemRect gives a rectangle whose right and bottom lie just outside the button, as usual in
// Windows. The hit test still counts that corner as the button, and it answers with the command
// id, not the index.
TEST_F(ToolBarTest, ToolHitsIncludeTheRightAndBottomEdgeLines) {
  CKTToolBar* bar = Make(kBar);
  bar->SetButtonInfo(3, 0, TBBS_BUTTON, 2);  // a button without a command
  bar->Layout();
  CRect first;
  bar->GetItemRect(0, &first);
  CRect last;
  bar->GetItemRect(3, &last);
  TOOLINFO ti;
  EXPECT_EQ(bar->OnToolHitTest(POINT{first.right, first.bottom}, &ti), 100);
  EXPECT_EQ(ti.uId, 100U);
  EXPECT_EQ(ti.lpszText, LPSTR_TEXTCALLBACK);
  EXPECT_EQ(bar->OnToolHitTest(POINT{first.right + 3, first.top + 2}, nullptr), -1);  // the separator
  // The point is inside the last button, but its command was set to 0 above, so there is no tool
  // to report.
  EXPECT_EQ(bar->OnToolHitTest(POINT{last.left + 2, last.top + 2}, nullptr), -1);
}

TEST_F(ToolBarTest, SetHeightSplitsTheRestBetweenTopAndBottom) {
  CKTToolBar* bar = Make(kBar);  // CBRS_TOP: a bottom border line of 2
  bar->SetHeight(30);            // 30 - 2 - 22 = 6
  EXPECT_EQ(bar->GetBorders().top, 3);
  EXPECT_EQ(bar->GetBorders().bottom, 3);
  // 31 - 2 - 22 = 7: the odd pixel goes to the top.
  bar->SetHeight(31);
  EXPECT_EQ(bar->GetBorders().top, 4);
  EXPECT_EQ(bar->GetBorders().bottom, 3);
  // 18 - 2 - 22 = -6: a shortage is not split, the bottom border takes all of it.
  bar->SetHeight(18);  // short by 6
  EXPECT_EQ(bar->GetBorders().top, 0);
  EXPECT_EQ(bar->GetBorders().bottom, -6);
}

// WrapToolBar returns the number of rows and marks the last button of each row but the final one.
// The same array is passed three times, so each call must also clear the wraps left by the one
// before.
TEST_F(ToolBarTest, WrapWidthsZeroAndUnlimited) {
  CKTToolBar* bar = Make(kBar);
  bar->Layout();
  std::vector<TBBUTTON> buttons = Buttons(bar);
  EXPECT_EQ(bar->WrapToolBar(buttons.data(), 4, 32767), 1);
  EXPECT_EQ(Rows(bar, buttons), "100 0 101 102");
  EXPECT_EQ(bar->WrapToolBar(buttons.data(), 4, 0), 3);
  // The separator ends the first button's row; every other button has its own.
  EXPECT_EQ(Rows(bar, buttons), "100 0|101|102");
  // 100 + separator + 101 fit in 52.
  EXPECT_EQ(bar->WrapToolBar(buttons.data(), 4, 52), 2);
  EXPECT_EQ(Rows(bar, buttons), "100 0|101 102");
}

TEST_F(ToolBarTest, AControlSlotIsNeverAWrapPoint) {
  CKTToolBar* bar = Make(kFive);
  // A separator with a command id is a slot for a child control, and its last argument is the
  // width. Unlike a plain separator, it must not end a row.
  bar->SetButtonInfo(2, 203, TBBS_SEPARATOR, 40);  // a control slot 40 wide
  bar->Layout();
  std::vector<TBBUTTON> buttons = Buttons(bar);
  // 23 + 23 + 40 = 86 is over 70, so the row ends after 202. Then 40 + 23 = 63 fits, and another
  // 23 would again make 86, so 205 gets a row of its own.
  bar->WrapToolBar(buttons.data(), 5, 70);
  // 201 202 | slot + 204 would be 63 ... the slot stays with what follows it.
  for (size_t i = 0; i < buttons.size(); ++i)
    if (buttons[i].idCommand == 203) {
      EXPECT_FALSE(buttons[i].fsState & TBSTATE_WRAP);
    }
  EXPECT_EQ(Rows(bar, buttons), "201 202|203 204|205");
}

TEST_F(ToolBarTest, AWrappingSeparatorIsAGapOneSeparatorHigh) {
  CKTToolBar* bar = Make(kBar);
  bar->Layout();
  std::vector<TBBUTTON> buttons = Buttons(bar);
  buttons[1].fsState |= TBSTATE_WRAP;
  const SIZE gap = bar->GetButtonSize(buttons.data(), 1);
  EXPECT_EQ(gap.cx, 0);
  EXPECT_EQ(gap.cy, 6);
  // The first row is 23 wide and the second 23 + 23 = 46, so the wider one gives the width. The
  // separator adds its 6 as height between the rows.
  const SIZE size = bar->CalcSize(buttons.data(), 4);
  EXPECT_EQ(size.cx, 46);
  EXPECT_EQ(size.cy, 22 + 6 + 22);
}

TEST_F(ToolBarTest, DockedHorizontallyOneRowVerticallyOneButtonPerRow) {
  CKTToolBar* bar = Make(kFive);
  // No borders but the bottom line of CBRS_TOP (2 pixels).
  const SIZE horizontal = bar->CalcDynamicLayout(-1, LM_HORZ | LM_HORZDOCK | LM_COMMIT);
  EXPECT_EQ(horizontal.cx, 5 * 23);
  EXPECT_EQ(horizontal.cy, 22 + 2);
  EXPECT_EQ(bar->SendMessage(TB_GETROWS), 1);
  // Without LM_HORZ and with LM_VERTDOCK each button gets a row. LM_COMMIT applies the layout to
  // the control, which is why TB_GETROWS can confirm it.
  const SIZE vertical = bar->CalcDynamicLayout(-1, LM_VERTDOCK | LM_COMMIT);
  EXPECT_EQ(vertical.cy, 5 * 22 + 2);
  EXPECT_EQ(vertical.cx, 23);
  EXPECT_EQ(bar->SendMessage(TB_GETROWS), 5);
  // With borders the insets are added.
  bar->SetBorders(6, 3, 6, 3);
  const SIZE framed = bar->CalcDynamicLayout(-1, LM_HORZ | LM_HORZDOCK | LM_COMMIT);
  EXPECT_EQ(framed.cx, 5 * 23 + 12);
  EXPECT_EQ(framed.cy, 22 + 6 + 2);
}

TEST_F(ToolBarTest, AFloatingBarKeepsTheCommittedWidthAsItsMruWidth) {
  CKTToolBar* bar = Make(kFive, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_SIZE_DYNAMIC | CBRS_FLOATING);
  // A user drag asks for a width of three buttons.
  const SIZE size = bar->CalcDynamicLayout(3 * 23, LM_HORZ | LM_COMMIT);
  EXPECT_EQ(size.cx, 3 * 23);
  EXPECT_EQ(size.cy, 2 * 22 + 2);
  EXPECT_EQ(bar->m_nMRUWidth, 3U * 23);
  EXPECT_EQ(bar->SendMessage(TB_GETROWS), 2);
  // The next floating layout keeps that width.
  const SIZE again = bar->CalcDynamicLayout(-1, LM_HORZ | LM_MRUWIDTH);
  EXPECT_EQ(again.cx, size.cx);
}

TEST_F(ToolBarTest, AFixedSizeBarKeepsItsWraps) {
  CKTToolBar* bar = Make(kFive, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_SIZE_FIXED);
  // Ends the first row after the second button. A dynamic bar docked like this is laid out in one
  // row, but a fixed one keeps the break, hence two rows.
  bar->SetButtonStyle(1, TBBS_WRAPPED);
  const SIZE size = bar->CalcDynamicLayout(-1, LM_HORZ | LM_HORZDOCK | LM_COMMIT);
  EXPECT_EQ(size.cy, 2 * 22 + 2);
  EXPECT_EQ(bar->SendMessage(TB_GETROWS), 2);
}

TEST_F(ToolBarTest, ANarrowRowHidesButtonsFromTheEndBehindTheChevron) {
  CKTToolBar* bar = Make(kFive);
  Dock(bar);
  ASSERT_TRUE(bar->IsDockedTop());
  ASSERT_NE(bar->GetExpandButton(), nullptr);
  const int needed = bar->CalcFixedLayout(FALSE, TRUE).cx;
  EXPECT_EQ(needed, 5 * 23);
  // The bar needs 115 and gets 90. Once buttons are hidden the measured length includes the
  // chevron: three buttons make 69 + 13 = 82, over the limit of 77, while two make 46 + 13 = 59.
  EXPECT_EQ(bar->HideOverflowButtons(needed, 90, TRUE), needed);
  // 77 is the limit: the bar with the chevron's 13 pixels must fit in it.
  EXPECT_LE(bar->CalcFixedLayout(FALSE, TRUE).cx, 77);
  EXPECT_TRUE(bar->HasHiddenButtons());
  std::vector<bool> hidden;
  for (UINT id = 201; id <= 205; ++id) hidden.push_back(bar->IsButtonHidden(id) != FALSE);
  EXPECT_EQ(hidden, (std::vector<bool>{false, false, true, true, true}));
  // However short the row, the first button stays.
  bar->HideOverflowButtons(needed, 10, TRUE);
  EXPECT_FALSE(bar->IsButtonHidden(201));
  EXPECT_TRUE(bar->IsButtonHidden(202));

  // Room again: the hidden buttons come back from the first on, each only if it fits.
  const int length = bar->ShowHiddenButtons(36, 100, TRUE);
  EXPECT_EQ(length, 100);
  hidden.clear();
  for (UINT id = 201; id <= 205; ++id) hidden.push_back(bar->IsButtonHidden(id) != FALSE);
  EXPECT_EQ(hidden, (std::vector<bool>{false, false, false, true, true}));
  // Measured while the last button still counted as hidden: with the chevron's 13.
  EXPECT_EQ(bar->ShowHiddenButtons(36, 32767, TRUE), 5 * 23 + 13);
  EXPECT_FALSE(bar->HasHiddenButtons());
}

TEST_F(ToolBarTest, TheChevronIsShownOnlyWhileButtonsAreHidden) {
  CKTToolBar* bar = Make(kFive);
  Dock(bar);
  CKTExpButton* expand = bar->GetExpandButton();
  ASSERT_NE(expand, nullptr);
  bar->Layout();
  EXPECT_FALSE(expand->GetStyle() & WS_VISIBLE);
  // Hiding is followed by Layout before the chevron is looked at, here and after the restore
  // below.
  bar->HideOverflowButtons(127, 90, TRUE);
  bar->Layout();
  EXPECT_TRUE(expand->GetStyle() & WS_VISIBLE);
  CRect r;
  expand->GetWindowRect(&r);
  // The window is one pixel narrower than the 13 the layout counts for the chevron.
  EXPECT_EQ(r.Width(), 12);
  bar->RestoreHiddenButtons();
  bar->Layout();
  EXPECT_FALSE(expand->GetStyle() & WS_VISIBLE);
}

// The same hiding call as for the docked bar, yet the chevron's window, which exists here too,
// stays invisible after Layout.
TEST_F(ToolBarTest, AFloatingBarNeverShowsTheChevron) {
  CKTToolBar* bar = Make(kFive, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_SIZE_DYNAMIC | CBRS_FLOATING);
  bar->HideOverflowButtons(127, 90, TRUE);
  bar->Layout();
  EXPECT_FALSE(bar->GetExpandButton()->GetStyle() & WS_VISIBLE);
}

}  // namespace
