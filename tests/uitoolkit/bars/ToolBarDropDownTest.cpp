// A toolbar's drop-down buttons without a person: which part of a button
// drops down, the colour picker opened from a button and a colour chosen
// with keys, a menu that cannot be loaded, and the owner's own drop-downs.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/framework/FrameworkIds.h"
#include "platform/resources/Resources.h"
#include "tests/support/ProfileFixture.h"
#include "tests/uitoolkit/ToolkitHost.h"
#include "tests/uitoolkit/bars/BarTestSupport.h"
#include "uitoolkit/bars/ExpButton.h"
#include "uitoolkit/bars/ToolBar.h"
#include "uitoolkit/controls/ColorCellPopup.h"
#include "uitoolkit/core/GlobalData.h"
#include "uitoolkit/core/WndHook.h"
#include "uitoolkit/menus/MenuState.h"

namespace {

// ListeningFrame::OnCmdMsg enables the buttons by the range kPlain to kOwnerDrop, so a new button
// needs an id within it or its own test there. kDropDownBar names both the toolbar and its bitmap.
constexpr UINT kDropDownBar = 7401;   // 401, 402, 403, 404
constexpr UINT kPlain = 401;
constexpr UINT kColor = 402;
constexpr UINT kMenuButton = 403;
constexpr UINT kOwnerDrop = 404;
constexpr UINT kDropMenu = 7402;  // "&Morning" 411, "&Evening" 412

// Each test's SetUp calls this; the static flag makes sure that the resources are registered once
// per process.
void AddDropDownResources() {
  static bool added = false;
  if (added) return;
  added = true;
  AddToolbarResource(kDropDownBar, 16, 15, {kPlain, kColor, kMenuButton, kOwnerDrop});
  AddBitmapResource(kDropDownBar, bartest::ImageStrip(4, 16, 15));
  MenuTemplate menu;
  // The commands sit one level down, inside "Scenes". Their order matters: two presses of Down and
  // Enter are expected to give 412, the second one.
  menu.items = {MenuPopup("Scenes", {MenuCommand(411, "&Morning"), MenuCommand(412, "&Evening")})};
  AddMenuResource(MAKEINTRESOURCE(kDropMenu), menu);
}

// For WM_COMMAND and WM_KTTB_DROPDOWN, wParam is the button's or menu item's id and lParam is 0.
// Colour notices keep both parameters as they came.
struct HeardNotice {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// A frame that keeps what the toolbar tells it.
class ListeningFrame : public CFrameWnd {
 public:
  // The bar's and the dropped menu's commands are enabled.
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override {
    // MFC disables a command that has no handler when it updates the user interface, and this
    // frame handles none of these. pExtra is a CCmdUI only for CN_UPDATE_COMMAND_UI, so the code
    // is checked before the cast.
    if (((nID >= kPlain && nID <= kOwnerDrop) || nID == 411 || nID == 412) && nCode == static_cast<int>(CN_UPDATE_COMMAND_UI) && pExtra) {
      static_cast<CCmdUI*>(pExtra)->Enable(TRUE);
      return TRUE;
    }
    return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
  }
  // Commands are noted and still passed on to the frame, while the toolkit's own notices are
  // answered here with 0.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_COMMAND:
        // A high word of 0 leaves out accelerators and control notifications, which also arrive as
        // WM_COMMAND.
        if (HIWORD(wParam) == 0 && LOWORD(wParam) != 0) heard.push_back({message, LOWORD(wParam), 0});
        break;
      case WM_KTTB_DROPDOWN:
        // wParam points to the sender's NMTOOLBAR, which need not outlive the call, so only the
        // item's id is kept.
        heard.push_back({message, static_cast<WPARAM>(reinterpret_cast<NMTOOLBAR*>(wParam)->iItem), 0});
        return 0;
      case WM_KTCOLOR_SELCHANGE:
      case WM_KTCOLOR_CLOSEUP:
        heard.push_back({message, wParam, lParam});
        return 0;

      default:
        break;
    }
    return CFrameWnd::WindowProc(message, wParam, lParam);
  }
  // Gives just the message numbers in order of arrival, so that one comparison checks the number,
  // kind and order of the notices.
  std::vector<UINT> Messages() const {
    std::vector<UINT> out;
    for (const HeardNotice& h : heard) out.push_back(h.message);
    return out;
  }
  std::vector<HeardNotice> heard;
};

class ToolBarDropDownTest : public ProfileTest {
 protected:
  void SetUp() override {
    ProfileTest::SetUp();
    AddDropDownResources();
    // The look is global to the toolkit and some tests change it; TearDown puts this value back so
    // that the tests do not depend on their order.
    m_flat = KTGlobalData().m_bFlatLook;
    // As in MFC, a frame deletes itself once its window is destroyed. That is why it is held by a
    // plain pointer and TearDown does not delete it.
    m_frame = new ListeningFrame;
    ASSERT_TRUE(m_frame->CreateEx(0, nullptr, "drop-downs", WS_POPUP | WS_VISIBLE, 50, 50, 500, 300, nullptr,
                                  nullptr));
    m_bar = std::make_unique<CKTToolBar>();
    ASSERT_TRUE(m_bar->CreateEx(m_frame, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_SIZE_DYNAMIC,
                                CRect(0, 0, 0, 0), AFX_IDW_TOOLBAR));
    ASSERT_TRUE(m_bar->LoadToolBar(kDropDownBar));
    // The clicks are aimed with the buttons' rectangles, so the bar must have its place and size
    // before a test begins.
    m_frame->RecalcLayout();
  }
  // The bar's window goes before its parent's, and its object only after its own window. Nothing
  // may use m_frame after its DestroyWindow, not even the draining of messages.
  void TearDown() override {
    if (m_bar->m_hWnd) m_bar->DestroyWindow();
    m_bar.reset();
    if (m_frame->m_hWnd) m_frame->DestroyWindow();
    DrainToolkitMessages();
    KTGlobalData().m_bFlatLook = m_flat;
    ProfileTest::TearDown();
  }
  // TB_GETRECT takes the command id, not the index. The rectangle is in the bar's client
  // coordinates, which is also what ClickAt expects.
  CRect ButtonRect(UINT id) const {
    CRect r;
    m_bar->SendMessage(TB_GETRECT, id, reinterpret_cast<LPARAM>(&r));
    return r;
  }
  // The mouse messages are sent, so they have been handled on return; draining then delivers
  // whatever they posted.
  void ClickAt(POINT p) {
    m_bar->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    m_bar->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    DrainToolkitMessages();
  }
  BYTE ControlStyle(UINT id) const {
    TBBUTTON b;
    // Unlike TB_GETRECT, TB_GETBUTTON wants an index, hence the conversion from the id.
    m_bar->SendMessage(TB_GETBUTTON, static_cast<WPARAM>(m_bar->CommandToIndex(id)), reinterpret_cast<LPARAM>(&b));
    return b.fsStyle;
  }

  ListeningFrame* m_frame = nullptr;
  std::unique_ptr<CKTToolBar> m_bar;
  BOOL m_flat = FALSE;
};

TEST_F(ToolBarDropDownTest, AnEntryMarksTheButtonAndArrowsReplaceTheExtendedStyle) {
  m_bar->SetExtendedStyle(0x0080);  // some other extended style
  CKTToolBarDropDown* entry = m_bar->GetDropDownEntry(kOwnerDrop, FALSE);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->m_nCommandId, kOwnerDrop);
  // A new entry has no colour chosen and no menu. 0xFF000000 cannot be mistaken for a chosen
  // colour, since RGB() leaves the top byte 0.
  EXPECT_EQ(entry->m_clrCurrent, 0xFF000000);
  EXPECT_EQ(entry->m_nMenuId, 0U);
  EXPECT_NE(ControlStyle(kOwnerDrop) & TBSTYLE_DROPDOWN, 0);
  // The drop-down style has to be in two places: on the live control's button and in the bar's own
  // record of its initial buttons.
  EXPECT_NE(m_bar->FindInitialButton(kOwnerDrop)->m_button.fsStyle & TBSTYLE_DROPDOWN, 0);
  // With FALSE the extended style stays as it was set above.
  EXPECT_EQ(m_bar->GetExtendedStyle(), 0x0080U);
  EXPECT_EQ(m_bar->GetDropDownEntry(kOwnerDrop, TRUE), entry);  // the same entry again
  // With TRUE the style is replaced, not combined: 0x0080 is gone and just the arrow style is
  // left.
  EXPECT_EQ(m_bar->GetExtendedStyle(), TBSTYLE_EX_DRAWDDARROWS);
  EXPECT_EQ(m_bar->FindDropDownEntry(kOwnerDrop), entry);
  // FindDropDownEntry only looks an entry up, whereas GetDropDownEntry makes one if there is none.
  EXPECT_EQ(m_bar->FindDropDownEntry(kPlain), nullptr);
}

TEST_F(ToolBarDropDownTest, WithArrowsOnlyTheArrowDropsDownWithoutThemTheWholeButton) {
  m_bar->GetDropDownEntry(kOwnerDrop, FALSE);
  const struct {
    BOOL arrows;
    int fromRight;  // pixels from the button's right edge
    UINT want;
  } cases[] = {
      {TRUE, 3, WM_KTTB_DROPDOWN},    // on the arrow part
      {TRUE, 20, WM_COMMAND},         // on the button's face
      {FALSE, 3, WM_KTTB_DROPDOWN},   // no arrow part: the whole button drops down
      {FALSE, 20, WM_KTTB_DROPDOWN},
  };
  for (const auto& c : cases) {
    m_bar->SetExtendedStyle(c.arrows ? TBSTYLE_EX_DRAWDDARROWS : 0);
    // The arrows can change a button's width, so the bar is laid out again and the rectangle read
    // afresh for each case.
    m_bar->Layout();
    m_frame->RecalcLayout();
    const CRect r = ButtonRect(kOwnerDrop);
    // A wider button than 20 pixels keeps the point 20 from the right edge on the button.
    ASSERT_GT(r.Width(), 20) << c.arrows;
    // Cleared for each case, so that the single notice expected below belongs to this click.
    m_frame->heard.clear();
    ClickAt(POINT{r.right - c.fromRight, r.top + r.Height() / 2});
    ASSERT_EQ(m_frame->heard.size(), 1U) << c.arrows << " " << c.fromRight;
    EXPECT_EQ(m_frame->heard[0].message, c.want) << c.arrows << " " << c.fromRight;
    EXPECT_EQ(m_frame->heard[0].wParam, kOwnerDrop);
    EXPECT_EQ(m_bar->m_nDroppedIndex, -1);  // the owner's drop-down is over once it answered
  }
}

TEST_F(ToolBarDropDownTest, TheColourPickerOpensOnceAndAChosenColourReachesTheButtonAndTheOwner) {
  ASSERT_TRUE(m_bar->SetDropDownColor(kColor, RGB(255, 0, 0), RGB(0, 0, 0), 0, TRUE, TRUE));
  m_bar->Layout();
  m_frame->RecalcLayout();
  const CRect r = ButtonRect(kColor);
  const POINT arrow{r.right - 3, r.top + r.Height() / 2};
  ClickAt(arrow);
  CKTColorCellPopup* popup = m_bar->GetOpenColorPopup();
  ASSERT_NE(popup, nullptr);
  // Unlike an owner's drop-down, which is over as soon as it is answered, the button stays dropped
  // for as long as the picker is up.
  EXPECT_EQ(m_bar->m_nDroppedIndex, m_bar->CommandToIndex(kColor));
  // The arrow again while the picker is up: the same picker, no second one.
  ClickAt(arrow);
  EXPECT_EQ(m_bar->GetOpenColorPopup(), popup);
  // The current colour is preselected; one cell on, then Enter.
  const int current = popup->GetCurrentIndex();
  ASSERT_GT(current, 0);
  // The colour is read before the keys are sent, because Enter closes the picker and popup must
  // not be used after that.
  const COLORREF next = popup->GetCell(current + 1)->color;
  popup->SendMessage(WM_KEYDOWN, VK_RIGHT);
  popup->SendMessage(WM_KEYDOWN, VK_RETURN);
  DrainToolkitMessages();
  EXPECT_EQ(m_bar->GetOpenColorPopup(), nullptr);
  EXPECT_EQ(m_bar->FindDropDownEntry(kColor)->m_clrCurrent, next);
  // The choice is reported before the closing. The frame notes commands too, so this also shows
  // that neither click on the arrow ran the button's command.
  ASSERT_EQ(m_frame->Messages(), (std::vector<UINT>{WM_KTCOLOR_SELCHANGE, WM_KTCOLOR_CLOSEUP}));
  EXPECT_EQ(m_frame->heard[0].wParam, next);
  EXPECT_EQ(m_frame->heard[0].lParam, static_cast<LPARAM>(kColor));
  EXPECT_EQ(m_frame->heard[1].lParam, static_cast<LPARAM>(kColor));
  EXPECT_EQ(m_bar->m_nDroppedIndex, -1);
  // The colour bar under the image shows the new colour, in either look.
  for (BOOL flat : {TRUE, FALSE}) {
    KTGlobalData().m_bFlatLook = flat;
    // RDW_UPDATENOW paints at once, so GetPixel reads the new look rather than the old picture.
    RedrawWindow(m_bar->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    HDC dc = GetDC(m_bar->m_hWnd);
    const CRect now = ButtonRect(kColor);
    EXPECT_EQ(GetPixel(dc, now.left + 8, now.bottom - 5), next) << flat;
    ReleaseDC(m_bar->m_hWnd, dc);
  }
}

// In the flat look the picker's top edge opens into the button it dropped from: the border
// runs on only beyond the button, and the join is forgotten once the picker has gone.
TEST_F(ToolBarDropDownTest, TheFlatPickerOpensIntoTheButtonItDroppedFrom) {
  KTGlobalData().m_bFlatLook = TRUE;
  ASSERT_TRUE(m_bar->SetDropDownColor(kColor, RGB(255, 0, 0), RGB(0, 0, 0), 0, TRUE, TRUE));
  m_bar->Layout();
  m_frame->RecalcLayout();
  CRect button = ButtonRect(kColor);
  ClickAt(POINT{button.right - 3, button.top + button.Height() / 2});
  CKTColorCellPopup* popup = m_bar->GetOpenColorPopup();
  ASSERT_NE(popup, nullptr);
  // The button is moved to screen coordinates to be compared with the picker's window rectangle.
  m_bar->ClientToScreen(&button);
  CRect window;
  popup->GetWindowRect(&window);
  ASSERT_EQ(window.top, button.bottom);
  // With the left edges equal, an x in the picker's window is also an x in the button, which the
  // table below relies on.
  ASSERT_EQ(window.left, button.left);
  RedrawWindow(popup->m_hWnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
  // A window DC starts at the window's outer corner, so row 0 is the top border and not the client
  // area.
  HDC dc = GetWindowDC(popup->m_hWnd);
  const COLORREF face = KTGlobalData().m_clrFlatFace, border = KTGlobalData().m_clrFlatBorder;
  const int width = button.Width();
  // For a button 40 wide, the face shows at x 1, 20 and 38, and the border at 0, 39 and 44 and
  // near the picker's right end.
  const struct {
    int x;
    COLORREF colour;
  } top[] = {{0, border}, {1, face}, {width / 2, face}, {width - 2, face}, {width - 1, border},
             {width + 4, border}, {window.Width() - 2, border}};
  for (const auto& t : top) EXPECT_EQ(GetPixel(dc, t.x, 0), t.colour) << "x " << t.x;
  EXPECT_EQ(GetPixel(dc, width / 2, window.Height() - 1), border);  // the foot is whole
  ReleaseDC(popup->m_hWnd, dc);
  // The attach side is a global and outlives the picker unless it is reset. Seeing it set here
  // gives the check for 0 below its meaning.
  EXPECT_NE(ktMenuAttachSide, 0U);
  popup->SendMessage(WM_KEYDOWN, VK_ESCAPE);
  DrainToolkitMessages();
  EXPECT_EQ(m_bar->GetOpenColorPopup(), nullptr);
  EXPECT_EQ(ktMenuAttachSide, 0U);
}

TEST_F(ToolBarDropDownTest, AColourForAButtonWithoutAnEntryIsOnlyPassedOn) {
  // Sent as a picker would send it: the colour in wParam and the button's id in lParam.
  m_bar->SendMessage(WM_KTCOLOR_SELCHANGE, RGB(1, 2, 3), kPlain);
  ASSERT_EQ(m_frame->Messages(), std::vector<UINT>{WM_KTCOLOR_SELCHANGE});
  EXPECT_EQ(m_bar->FindDropDownEntry(kPlain), nullptr);
}

// Looks at the bar while the dropped menu's loop runs, then plays keys in it.
class DroppedMenuScript : public CKTWndHook {
 public:
  explicit DroppedMenuScript(CKTToolBar* bar) : m_bar(bar) {}
  // The menu runs its own loop inside ClickAt, so the test cannot look at the bar meanwhile. This
  // hook on the owner window sees the loop begin, and the posted keys are then read by that loop.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_ENTERMENULOOP) {
      ++m_loops;
      m_droppedWhileOpen = m_bar->m_nDroppedIndex;
      m_attach = ktMenuAttachRect;
      // Escape after the choice ends the loop should the choice fail.
      for (WPARAM key : {VK_DOWN, VK_DOWN, VK_RETURN, VK_ESCAPE, VK_ESCAPE}) PostMessage(m_hWnd, WM_KEYDOWN, key, 0);
    }
    return CKTWndHook::WindowProc(message, wParam, lParam);
  }
  CKTToolBar* m_bar;
  int m_loops = 0;
  // Neither an index nor the -1 of "nothing dropped", so a hook that never ran cannot pass for a
  // result.
  int m_droppedWhileOpen = -2;
  CRect m_attach;
};

TEST_F(ToolBarDropDownTest, ADroppedMenuIsTrackedByKeysBesideItsButtonAndRunsItsCommandOnce) {
  ASSERT_TRUE(m_bar->SetDropDownMenu(kMenuButton, kDropMenu, TRUE));
  DroppedMenuScript script(m_bar.get());
  script.HookWindow(m_frame);
  const CRect r = ButtonRect(kMenuButton);
  // The arrow part drops the menu down.
  ClickAt(POINT{r.right - 3, r.top + 4});
  // Unhooks the frame before script goes out of scope. The cast picks the HWND overload, as a bare
  // nullptr would fit the window pointer too.
  script.HookWindow(static_cast<HWND>(nullptr));
  EXPECT_EQ(script.m_loops, 1);
  EXPECT_EQ(script.m_droppedWhileOpen, m_bar->CommandToIndex(kMenuButton));  // dropped while open
  // Only the sizes are compared, because r is in the bar's client coordinates.
  EXPECT_EQ(script.m_attach.Width(), r.Width());
  EXPECT_EQ(script.m_attach.Height(), r.Height());
  // One notice in all: the menu's command ran once, and the owner got no WM_KTTB_DROPDOWN for a
  // button with a menu of its own.
  ASSERT_EQ(m_frame->heard.size(), 1U);
  EXPECT_EQ(m_frame->heard[0].message, static_cast<UINT>(WM_COMMAND));
  EXPECT_EQ(m_frame->heard[0].wParam, 412U);
  EXPECT_EQ(m_bar->m_nDroppedIndex, -1);  // and up again after
}

TEST_F(ToolBarDropDownTest, AMenuThatCannotBeLoadedShowsNothingAndTheButtonComesBack) {
  // No menu 7499 is registered, yet the call succeeds: the id is just stored, and loading fails
  // only when the button is dropped. Without arrows, a click near the left edge drops it.
  ASSERT_TRUE(m_bar->SetDropDownMenu(kMenuButton, 7499, FALSE));
  const CRect r = ButtonRect(kMenuButton);
  ClickAt(POINT{r.left + 4, r.top + 4});
  EXPECT_TRUE(m_frame->heard.empty());
  EXPECT_EQ(m_bar->m_nDroppedIndex, -1);
  EXPECT_EQ(m_bar->FindDropDownEntry(kMenuButton)->m_nMenuId, 7499U);
}

// A toolbar that keeps the colour notices it is sent itself.
class HearingToolBar : public CKTToolBar {
 public:
  std::vector<HeardNotice> heard;

 protected:
  // Notes the colour and then lets the toolbar handle it as usual, so its entry is still updated.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_KTCOLOR_SELCHANGE) heard.push_back({message, wParam, lParam});
    return CKTToolBar::WindowProc(message, wParam, lParam);
  }
};

// The colour button behind the chevron: the picker dropped from the chevron's popup also tells the
// toolbar whose button it is, and once a colour is chosen the popup closes after the picker.
TEST_F(ToolBarDropDownTest, APickerFromTheChevronsPopupTellsTheToolbarWhoseButtonItIs) {
  // The fixture's bar is replaced. Its window goes first, and m_bar then owns the new one so that
  // TearDown works unchanged; source is only a typed view of it.
  m_bar->DestroyWindow();
  auto* source = new HearingToolBar;
  m_bar.reset(source);
  ASSERT_TRUE(source->CreateEx(m_frame, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_SIZE_DYNAMIC,
                               CRect(0, 0, 0, 0), AFX_IDW_TOOLBAR));
  ASSERT_TRUE(source->LoadToolBar(kDropDownBar));
  ASSERT_TRUE(source->SetDropDownColor(kColor, RGB(255, 0, 0), RGB(0, 0, 0), 0, TRUE, TRUE));
  m_frame->EnableDocking(CBRS_ALIGN_ANY);
  source->EnableDocking(CBRS_ALIGN_ANY);
  m_frame->DockControlBar(source, AFX_IDW_DOCKBAR_TOP);
  // 106 by 40 is too small for all the buttons; the check below makes sure that kColor is among
  // those hidden.
  source->HideOverflowButtons(4 * 23 + 14, 40, TRUE);
  source->Layout();
  ASSERT_TRUE(source->IsButtonHidden(kColor));
  CKTExpButton* expand = source->GetExpandButton();
  ASSERT_NE(expand, nullptr);
  expand->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, 0);
  CKTExpMenuWnd* popup = expand->GetPopup();
  ASSERT_NE(popup, nullptr);
  // The window handle is kept because the popup object may not be used once it has closed, while
  // IsWindow can still be asked about the handle.
  const HWND popupWindow = popup->m_hWnd;
  CKTToolBar* inside = popup->GetHiddenButtonsToolbar();
  CRect r;
  inside->SendMessage(TB_GETRECT, kColor, reinterpret_cast<LPARAM>(&r));
  ASSERT_FALSE(r.IsRectEmpty());
  // ClickAt aims at m_bar, so the click on the popup's toolbar is spelled out here.
  inside->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.right - 3, r.top + r.Height() / 2));
  inside->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(r.right - 3, r.top + r.Height() / 2));
  CKTColorCellPopup* picker = inside->GetOpenColorPopup();
  ASSERT_NE(picker, nullptr);
  const COLORREF next = picker->GetCell(picker->GetCurrentIndex() + 1)->color;
  picker->SendMessage(WM_KEYDOWN, VK_RIGHT);
  picker->SendMessage(WM_KEYDOWN, VK_RETURN);
  DrainToolkitMessages();
  ASSERT_EQ(source->heard.size(), 1U) << "the source toolbar is told";
  EXPECT_EQ(source->heard[0].wParam, next);
  EXPECT_EQ(source->heard[0].lParam, static_cast<LPARAM>(kColor));
  // The colour is kept in the source toolbar's entry, so it does not go away with the popup's
  // toolbar.
  EXPECT_EQ(source->FindDropDownEntry(kColor)->m_clrCurrent, next);
  EXPECT_FALSE(::IsWindow(popupWindow)) << "the popup closes after the picker";
  EXPECT_EQ(expand->GetPopup(), nullptr);
}

}  // namespace
