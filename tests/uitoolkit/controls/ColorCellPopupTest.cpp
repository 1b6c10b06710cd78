// The colour picker popup: its cells, its keys and what it tells its owner.
#include "uitoolkit/controls/ColorCellPopup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/framework/Dialog.h"
#include "tests/uitoolkit/ToolkitHost.h"
#include "uitoolkit/controls/ColorDialog.h"

namespace {

// Opens the popup over a plain owner window and checks its layout, its key moves and the
// notifications it sends. The fixture creates the owner, Open builds a popup under it, and
// OwnerProc stores what the popup reports in g_heard in order of arrival. The tests share that
// list and SetUp empties it, so entry 0 is the drop-down notice and a choice follows at entry 1.
// Key goes straight to m_popup, so Open has to run first.
struct Heard {
  UINT message;
  COLORREF color;
  LPARAM value;
};
std::vector<Heard> g_heard;

LRESULT OwnerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // The range test works because the notifications checked here are numbered between these two;
  // one outside them would go to DefWindowProc and not be recorded.
  if (message >= WM_KTCOLOR_SELSAME && message <= WM_KTCOLOR_SELNOFILL) {
    g_heard.push_back({message, static_cast<COLORREF>(wParam), lParam});
    return 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

class ColorCellPopupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASS wc;
    wc.lpfnWndProc = &OwnerProc;
    wc.lpszClassName = "PopupTestOwner";
    RegisterClass(&wc);
    m_owner = CreateWindowEx(0, "PopupTestOwner", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                             nullptr, nullptr, nullptr);
    g_heard.clear();
    // This list outlives a popup. Colours left from an earlier test would add a row and upset the
    // expected heights and indexes.
    CKTColorCellPopup::RecentColors().clear();
  }
  void TearDown() override {
    if (m_popup && m_popup->m_hWnd) m_popup->DestroyWindow();
    m_popup.reset();
    DestroyWindow(m_owner);
    DrainToolkitMessages();
  }
  // The popup stays owned by m_popup, so the returned pointer is good until the next Open or
  // TearDown. The 1234 comes back as the lParam of a choice.
  CKTColorCellPopup* Open(DWORD style, COLORREF current, COLORREF def = RGB(0, 0, 0)) {
    m_popup = std::make_unique<CKTColorCellPopup>(FALSE, 1234);
    const RECT button{100, 100, 123, 122};
    EXPECT_TRUE(m_popup->Create(&button, CWnd::FromHandle(m_owner), style, current, def));
    DrainToolkitMessages();
    return m_popup.get();
  }
  void Key(int vk) { m_popup->SendMessage(WM_KEYDOWN, static_cast<WPARAM>(vk)); }

  HWND m_owner = nullptr;
  std::unique_ptr<CKTColorCellPopup> m_popup;
};

TEST_F(ColorCellPopupTest, SixteenColoursWithMoreColorsLayOut) {
  CKTColorCellPopup* p = Open(KT_CP_MORECOLORS, RGB(0, 0, 0), RGB(0, 0, 0));
  CRect w;
  p->GetWindowRect(&w);
  EXPECT_EQ(w.Width(), 158);
  EXPECT_EQ(w.Height(), 120);
  EXPECT_EQ(w.left, 100);
  EXPECT_EQ(w.top, 122);
  // Cell 0 is the default, 1 to 16 are the colours in rows of eight, and 17 is More Colors; cell 9
  // therefore starts the second row, 18 pixels below cell 1.
  ASSERT_EQ(p->GetCellCount(), 18);
  EXPECT_EQ(p->GetLastIndex(), 17);
  EXPECT_EQ(p->GetCell(0)->rect.top, 1);
  EXPECT_EQ(p->GetCell(0)->rect.bottom, 24);
  EXPECT_EQ(p->GetCell(1)->rect.top, 47);
  EXPECT_EQ(p->GetCell(9)->rect.top, 47 + 18);
  EXPECT_EQ(p->GetCell(9)->color, RGB(255, 255, 255));
  EXPECT_EQ(p->GetCell(17)->rect.top, 91);
  EXPECT_EQ(p->GetCell(17)->text, "More Colors...");
  // The current colour is the default: "Automatic" is current and marked; black in the grid is not.
  EXPECT_EQ(p->GetCurrentIndex(), 0);
  EXPECT_TRUE(p->GetCell(0)->marked);
  EXPECT_FALSE(p->GetCell(1)->marked);
  ASSERT_EQ(g_heard.size(), 1U);
  EXPECT_EQ(g_heard[0].message, static_cast<UINT>(WM_KTCOLOR_DROPDOWN));
  Key(VK_RETURN);
  ASSERT_EQ(g_heard.size(), 2U);
  EXPECT_EQ(g_heard[1].message, static_cast<UINT>(WM_KTCOLOR_SELSAME));
  EXPECT_EQ(g_heard[1].color, RGB(0, 0, 0));
  EXPECT_EQ(g_heard[1].value, 1234);
  // Right after Enter the list holds two entries; the close-up notice comes only once the queue is
  // drained.
  DrainToolkitMessages();
  EXPECT_FALSE(IsWindow(p->m_hWnd));
  EXPECT_EQ(g_heard.back().message, static_cast<UINT>(WM_KTCOLOR_CLOSEUP));
}

TEST_F(ColorCellPopupTest, FortyColoursWithoutMoreColorsWrapRound) {
  CKTColorCellPopup* p = Open(KT_CP_EXTENDED, RGB(0, 255, 0), RGB(0, 0, 0));
  CRect w;
  p->GetWindowRect(&w);
  EXPECT_EQ(w.Height(), 126);
  EXPECT_EQ(p->GetLastIndex(), 40);
  EXPECT_EQ(p->GetCurrentIndex(), 28);  // "Bright Green"
  struct Step {
    int key;
    int index;
  };
  // A vertical move is eight cells, cut off at the ends: down from 36 would be 44, so it stops at
  // the last cell, 40, and the next one wraps to 0. Near the end, 33 less 8 gives 25.
  const Step steps[] = {{VK_UP, 20}, {VK_DOWN, 28}, {VK_DOWN, 36}, {VK_DOWN, 40}, {VK_DOWN, 0}, {VK_LEFT, 40},
                        {VK_RIGHT, 0}, {VK_UP, 40}, {VK_UP, 32}, {VK_RIGHT, 33}, {VK_UP, 25}};
  for (const Step& s : steps) {
    Key(s.key);
    EXPECT_EQ(p->GetCurrentIndex(), s.index) << s.key;
  }
  Key(VK_RETURN);
  ASSERT_FALSE(g_heard.empty());
  EXPECT_EQ(g_heard.back().message, static_cast<UINT>(WM_KTCOLOR_SELCHANGE));
  EXPECT_EQ(g_heard.back().color, RGB(255, 0, 255));  // "Pink"
}

TEST_F(ColorCellPopupTest, TheKeysOfTheWindowWithTheKeyboardChooseInThePopup) {
  // The popup opens without the keyboard; the owner keeps it.
  HWND edit = CreateWindowEx(0, "Edit", "", WS_CHILD | WS_VISIBLE, 0, 0, 100, 20, m_owner, nullptr, nullptr, nullptr);
  ASSERT_TRUE(edit);
  SetFocus(edit);
  CKTColorCellPopup* p = Open(0, RGB(192, 192, 192));
  EXPECT_EQ(GetFocus(), edit);
  EXPECT_EQ(p->GetCurrentIndex(), 10);  // "Silver"
  auto key = [&](WPARAM vk) {
    // Addressed to the edit and passed through translation and dispatch, unlike Key, so this
    // covers how the popup gets keys meant for another window.
    MSG msg{edit, WM_KEYDOWN, vk, 0, 0, {0, 0}};
    TranslateMessage(&msg);
    DispatchMessage(&msg);
    DrainToolkitMessages();
  };
  key(VK_RIGHT);
  key(VK_RIGHT);
  EXPECT_EQ(p->GetCurrentIndex(), 12);  // "Yellow"
  EXPECT_EQ(GetWindowTextLength(edit), 0);
  key(VK_RETURN);
  // Searched for instead of taken from the back, because the key lambda drains the queue and the
  // close-up notice can follow the choice.
  const auto change = std::find_if(g_heard.begin(), g_heard.end(),
                                   [](const Heard& h) { return h.message == WM_KTCOLOR_SELCHANGE; });
  ASSERT_NE(change, g_heard.end());
  EXPECT_EQ(change->color, RGB(255, 255, 0));
  EXPECT_EQ(p->m_hWnd, nullptr);  // closed
  // The keys are the edit's own again.
  g_heard.clear();
  SendMessage(edit, WM_CHAR, 'x', 0);
  EXPECT_EQ(GetWindowTextLength(edit), 1);
  EXPECT_TRUE(g_heard.empty());
  DestroyWindow(edit);
}

TEST_F(ColorCellPopupTest, AColourInNoCellMarksMoreColors) {
  CKTColorCellPopup* p = Open(KT_CP_MORECOLORS | KT_CP_NOFILL, RGB(10, 20, 30));
  // None of the sixteen colour cells holds this colour, so the last cell, 1 + 16 = 17, stands for
  // it.
  EXPECT_EQ(p->GetCurrentIndex(), 17);
  EXPECT_TRUE(p->GetCell(17)->marked);
  EXPECT_EQ(p->GetCell(0)->text, "No Fill");
  Key(VK_ESCAPE);
  ASSERT_GE(g_heard.size(), 2U);
  EXPECT_EQ(g_heard[1].message, static_cast<UINT>(WM_KTCOLOR_SELCANCEL));
  EXPECT_EQ(g_heard[1].color, RGB(10, 20, 30));
}

TEST_F(ColorCellPopupTest, NoFillReportsNoColour) {
  CKTColorCellPopup* p = Open(KT_CP_NOFILL, RGB(255, 0, 0));
  EXPECT_EQ(p->GetCurrentIndex(), 11);  // "Red"
  Key(VK_UP);
  EXPECT_EQ(p->GetCurrentIndex(), 3);
  Key(VK_UP);
  EXPECT_EQ(p->GetCurrentIndex(), 0);
  Key(VK_SPACE);
  EXPECT_EQ(g_heard.back().message, static_cast<UINT>(WM_KTCOLOR_SELNOFILL));
  EXPECT_EQ(g_heard.back().color, KT_CP_NOCOLOR);
}

TEST_F(ColorCellPopupTest, ClickingOutsideCancels) {
  CKTColorCellPopup* p = Open(KT_CP_MORECOLORS, RGB(255, 0, 0));
  p->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(-20, 5));
  EXPECT_EQ(g_heard.back().message, static_cast<UINT>(WM_KTCOLOR_SELCANCEL));
  EXPECT_EQ(g_heard.back().color, RGB(255, 0, 0));
}

TEST_F(ColorCellPopupTest, MoreColorsRemembersEightCustomColours) {
  int chosen = 0;
  // EndSelection on the last cell runs the colour dialog modally, so the answer must come from
  // this hook inside its loop. Capturing chosen by reference gives a new colour on each pass.
  ModalIdleHook previous = SetModalIdleHook([&](CWnd* w) {
    auto* d = static_cast<CKTColorDialog*>(w);
    d->SetNewColor(RGB(chosen, 1, 2), FALSE);
    d->SendMessage(WM_COMMAND, IDOK);
  });
  for (chosen = 1; chosen <= 9; ++chosen) {
    g_heard.clear();
    CKTColorCellPopup* p = Open(KT_CP_MORECOLORS, RGB(10, 20, 30));
    // From the second pass on there are remembered colours; up to eight share one row, so the
    // extra height stays at 26 pixels.
    if (chosen > 1) {
      CRect w;
      p->GetWindowRect(&w);
      EXPECT_EQ(w.Height(), 120 + 26);
    }
    p->EndSelection(p->GetLastIndex());
    ASSERT_GE(g_heard.size(), 2U);
    EXPECT_EQ(g_heard[1].message, static_cast<UINT>(WM_KTCOLOR_SELCHANGE));
    EXPECT_EQ(g_heard[1].color, RGB(chosen, 1, 2));
    DrainToolkitMessages();
  }
  // The hook refers to local variables and must be gone before the test returns.
  SetModalIdleHook(std::move(previous));
  const auto& recent = CKTColorCellPopup::RecentColors();
  ASSERT_EQ(recent.size(), 8U);
  EXPECT_EQ(recent.front(), RGB(2, 1, 2));
  EXPECT_EQ(recent.back(), RGB(9, 1, 2));
  // The next popup shows them in a row, the one equal to the current colour marked.
  CKTColorCellPopup* p = Open(KT_CP_MORECOLORS, RGB(5, 1, 2));
  EXPECT_EQ(p->GetCellCount(), 1 + 16 + 8 + 1);
  // The first of the nine colours was dropped, so the remembered ones start at cell 17 with red 2,
  // and red 5 is at 17 + 3 = 20.
  EXPECT_TRUE(p->GetCell(17 + 3)->marked);
  EXPECT_FALSE(p->GetCell(p->GetLastIndex())->marked);
  EXPECT_EQ(p->GetCurrentIndex(), -1);  // marked, but no cell is current
}

}  // namespace
