/*
 * Drives progress bars and up-down controls with plain window messages and checks what comes back:
 * the message result, the pixels drawn, the text in the buddy edit, and the notices recorded for
 * the parent. Many checks depend on the step before, because setters answer with the previous
 * value and tables run against one control whose state carries over. The up-down tests start from
 * MakePair, set a range before a position, and then read the value back mostly through the edit's
 * text. Notices left from setup are cleared before a test looks at what a click or wheel turn
 * reported.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ControlTestSupport.h"
#include "platform/gdi/SystemTables.h"

namespace {

using ProgressTest = ControlTest;

TEST_F(ProgressTest, PositionsAreClampedAndReturnThePreviousOne) {
  HWND p = Create(PROGRESS_CLASS, "", 0, 10, 10, 200, 18, 40);
  struct Case {
    UINT message;
    WPARAM wParam;
    LRESULT result;
    int pos;
  };
  // The rows form one sequence on one bar: each starts at the position the row above left, so its
  // expected result equals that row's pos. From 45, 500 stops at 100; then -5 stops at 0, and one
  // default step of 10 leads to 10.
  const Case cases[] = {
      {PBM_SETPOS, 30, 0, 30},    {PBM_DELTAPOS, 15, 30, 45},
      {PBM_SETPOS, 500, 45, 100}, {PBM_SETPOS, static_cast<WPARAM>(-5), 100, 0},
      {PBM_STEPIT, 0, 0, 10},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SendMessage(p, c.message, c.wParam, 0), c.result) << c.message;
    EXPECT_EQ(SendMessage(p, PBM_GETPOS, 0, 0), c.pos) << c.message;
  }
}

TEST_F(ProgressTest, StepItStartsOverPastTheEnd) {
  HWND p = Create(PROGRESS_CLASS, "", 0, 10, 10, 200, 18, 41);
  SendMessage(p, PBM_SETRANGE32, 0, 50);
  // Setting the step answers with the old one, here the default of 10.
  EXPECT_EQ(SendMessage(p, PBM_SETSTEP, 20, 0), 10);
  // With limit 50 and step 20, the third step would reach 60. The bar starts over and keeps the
  // excess: 60 - 50 = 10, and then 30.
  for (int expected : {20, 40, 10, 30}) {
    SendMessage(p, PBM_STEPIT, 0, 0);
    EXPECT_EQ(SendMessage(p, PBM_GETPOS, 0, 0), expected);
  }
  PBRANGE range;
  // The TRUE in wParam asks for the low limit as the result, while the struct receives both
  // limits.
  EXPECT_EQ(SendMessage(p, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range)), 0);
  EXPECT_EQ(range.iHigh, 50);
  // The old limits come back packed as low and high word. The position was 30, so the shorter
  // range pulls it down to 20.
  EXPECT_EQ(SendMessage(p, PBM_SETRANGE, 0, MAKELPARAM(0, 20)), MAKELONG(0, 50));
  EXPECT_EQ(SendMessage(p, PBM_GETPOS, 0, 0), 20);
}

TEST_F(ProgressTest, FilledPartGrowsWithThePosition) {
  HWND p = Create(PROGRESS_CLASS, "", PBS_SMOOTH, 10, 10, 102, 18, 42);
  SendMessage(p, PBM_SETPOS, 50, 0);
  EXPECT_EQ(Pixel(p, 10, 9), GetSysColor(COLOR_HIGHLIGHT));
  // The samples at 48 and 60 lie on either side of the bar's middle, 102 / 2 = 51, with a few
  // pixels to spare for the border and rounding.
  EXPECT_EQ(Pixel(p, 48, 9), GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_EQ(Pixel(p, 60, 9), GetSysColor(COLOR_3DFACE));
  SendMessage(p, PBM_SETPOS, 100, 0);
  EXPECT_EQ(Pixel(p, 98, 9), GetSysColor(COLOR_HIGHLIGHT));
}

using UpDownTest = ControlTest;

// A buddy edit and an up-down control that writes numbers into it.
struct Pair {
  HWND edit;
  HWND spin;
};

// The edit must be created before the spin: UDS_AUTOBUDDY takes the preceding sibling as buddy.
// UDS_SETBUDDYINT makes the spin write its position into that edit, which is what the tests read.
// The style argument is added to these.
Pair MakePair(ControlTest& t, HWND parent, DWORD style) {
  HWND edit = CreateWindowEx(0, WC_EDIT, "", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 80, 22, parent,
                             reinterpret_cast<HMENU>(50), nullptr, nullptr);
  HWND spin =
      CreateWindowEx(0, UPDOWN_CLASS, "", WS_CHILD | WS_VISIBLE | UDS_AUTOBUDDY | UDS_SETBUDDYINT | style, 0,
                     0, 16, 22, parent, reinterpret_cast<HMENU>(51), nullptr, nullptr);
  (void)t;
  return {edit, spin};
}

TEST_F(UpDownTest, DefaultsAndSixteenBitRange) {
  Pair p = MakePair(*this, parent, 0);
  EXPECT_EQ(reinterpret_cast<HWND>(SendMessage(p.spin, UDM_GETBUDDY, 0, 0)), p.edit);
  // The classic default range runs from 100 to 0.
  EXPECT_EQ(SendMessage(p.spin, UDM_GETRANGE, 0, 0), MAKELONG(0, 100));
  // The low word is the upper limit and the high word the lower one. The WORD cast keeps the 16
  // bits of -5, which the control must extend with its sign again for the 32-bit query below.
  SendMessage(p.spin, UDM_SETRANGE, 0, MAKELPARAM(10, static_cast<WORD>(-5)));
  int lo = 0, hi = 0;
  SendMessage(p.spin, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lo), reinterpret_cast<LPARAM>(&hi));
  EXPECT_EQ(lo, -5);
  EXPECT_EQ(hi, 10);
  EXPECT_EQ(SendMessage(p.spin, UDM_SETPOS, 0, MAKELPARAM(static_cast<WORD>(-3), 0)), 0);
  EXPECT_EQ(GetWindowTextString(p.edit), CString("-3"));
  // 99 is cut to the upper limit 10, and the result is the position before the call.
  EXPECT_EQ(SendMessage(p.spin, UDM_SETPOS, 0, MAKELPARAM(99, 0)), -3);
  EXPECT_EQ(GetWindowTextString(p.edit), CString("10"));
}

struct PosCase {
  const char* buddyText;
  int pos;     // what UDM_GETPOS32 answers
  BOOL error;  // and whether it reports an error
};

TEST_F(UpDownTest, GetPos32ReadsTheBuddyAndReportsInvalidText) {
  Pair p = MakePair(*this, parent, 0);
  SendMessage(p.spin, UDM_SETRANGE32, 2, 239);
  SendMessage(p.spin, UDM_SETPOS32, 0, 17);
  // Row order matters. Text that is no number or lies outside 2 to 239 is not clamped: the control
  // answers with the last accepted position and sets the error. So "abc" and "240" give the 100
  // from the second row, and "12x" gives the 239 read before it.
  const PosCase cases[] = {
      {"42", 42, FALSE},  {" 100 ", 100, FALSE}, {"abc", 100, TRUE}, {"", 100, TRUE},  {"1", 100, TRUE},
      {"240", 100, TRUE}, {"239", 239, FALSE},   {"12x", 239, TRUE}, {"-", 239, TRUE}, {"2", 2, FALSE},
  };
  for (const PosCase& c : cases) {
    SetWindowText(p.edit, c.buddyText);
    // 7 is neither TRUE nor FALSE, so the check below fails unless the control writes the flag in
    // both outcomes.
    BOOL error = 7;
    EXPECT_EQ(SendMessage(p.spin, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&error)), c.pos) << c.buddyText;
    EXPECT_EQ(error, c.error) << c.buddyText;
    // The 16-bit query must agree with the 32-bit one just made: the position in the low word, and
    // a nonzero high word for an error.
    LRESULT r16 = SendMessage(p.spin, UDM_GETPOS, 0, 0);
    EXPECT_EQ(LOWORD(r16), c.pos) << c.buddyText;
    EXPECT_EQ(HIWORD(r16) != 0, c.error != FALSE) << c.buddyText;
  }
}

TEST_F(UpDownTest, ThirtyTwoBitValuesWithThousandsSeparators) {
  Pair p = MakePair(*this, parent, 0);
  SendMessage(p.spin, UDM_SETRANGE32, 0, 2000000);
  SendMessage(p.spin, UDM_SETPOS32, 0, 1234567);
  EXPECT_EQ(GetWindowTextString(p.edit), CString("1,234,567"));
  BOOL error = TRUE;
  EXPECT_EQ(SendMessage(p.spin, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&error)), 1234567);
  EXPECT_FALSE(error);
  // 70000 does not fit in 16 bits and has no separator, so reading accepts plain digits as well as
  // the grouped form.
  SetWindowText(p.edit, "70000");
  EXPECT_EQ(SendMessage(p.spin, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&error)), 70000);
  EXPECT_FALSE(error);
  // This edit is created right before the second spin, so auto-buddying picks it and not the edit
  // of the first pair.
  HWND plainEdit = CreateWindowEx(0, WC_EDIT, "", WS_CHILD | WS_VISIBLE, 10, 50, 80, 22, parent, nullptr,
                                  nullptr, nullptr);
  HWND plain =
      CreateWindowEx(0, UPDOWN_CLASS, "", WS_CHILD | UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_NOTHOUSANDS, 0, 0,
                     16, 22, parent, nullptr, nullptr, nullptr);
  SendMessage(plain, UDM_SETRANGE32, 0, 100000);
  SendMessage(plain, UDM_SETPOS32, 0, 12345);
  EXPECT_EQ(GetWindowTextString(plainEdit), CString("12345"));
}

TEST_F(UpDownTest, ArrowsStepAskTheParentAndReportThePosition) {
  Pair p = MakePair(*this, parent, UDS_ARROWKEYS);
  SendMessage(p.spin, UDM_SETRANGE32, 0, 5);
  SendMessage(p.spin, UDM_SETPOS32, 0, 4);
  ClearNotices();
  // The upper half steps up.
  SendMessage(p.spin, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 2));
  SendMessage(p.spin, WM_LBUTTONUP, 0, MAKELPARAM(5, 2));
  EXPECT_EQ(GetWindowTextString(p.edit), CString("5"));
  // What the up-down control itself says (the edit's own notifications aside).
  std::erase_if(notices, [](const Notice& n) { return n.message == WM_COMMAND; });
  // One click gives three messages in order: the question before the change, the scroll with the
  // new position 5 in its high word, and the end of scrolling.
  ASSERT_EQ(notices.size(), 3u);
  EXPECT_EQ(notices[0].message, static_cast<UINT>(WM_NOTIFY));
  EXPECT_EQ(notices[0].code, UDN_DELTAPOS);
  EXPECT_EQ(notices[1].message, static_cast<UINT>(WM_VSCROLL));
  EXPECT_EQ(LOWORD(notices[1].wParam), SB_THUMBPOSITION);
  EXPECT_EQ(HIWORD(notices[1].wParam), 5);
  EXPECT_EQ(notices.back().message, static_cast<UINT>(WM_VSCROLL));
  EXPECT_EQ(LOWORD(notices.back().wParam), SB_ENDSCROLL);
  // At the top it stays without wrapping; the parent can refuse a step.
  SendMessage(p.edit, WM_KEYDOWN, VK_UP, 0);
  EXPECT_EQ(GetWindowTextString(p.edit), CString("5"));
  // A nonzero answer to UDN_DELTAPOS refuses the step. The same key with answer 0 then moves 5 to
  // 4, which shows that the answer made the difference.
  notifyResult = 1;
  SendMessage(p.edit, WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(GetWindowTextString(p.edit), CString("5"));
  notifyResult = 0;
  SendMessage(p.edit, WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(GetWindowTextString(p.edit), CString("4"));
  // Typed text is where a step starts from.
  SetWindowText(p.edit, "1");
  SendMessage(p.edit, WM_KEYDOWN, VK_UP, 0);
  EXPECT_EQ(GetWindowTextString(p.edit), CString("2"));
}

TEST_F(UpDownTest, WrapGoesAroundTheRange) {
  Pair p = MakePair(*this, parent, UDS_ARROWKEYS | UDS_WRAP);
  SendMessage(p.spin, UDM_SETRANGE32, 1, 3);
  SendMessage(p.spin, UDM_SETPOS32, 0, 3);
  SendMessage(p.spin, WM_KEYDOWN, VK_UP, 0);
  EXPECT_EQ(GetWindowTextString(p.edit), CString("1"));
  SendMessage(p.spin, WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(GetWindowTextString(p.edit), CString("3"));
}

TEST_F(UpDownTest, AlignRightSitsOnTheBuddysRightEdge) {
  Pair p = MakePair(*this, parent, UDS_ALIGNRIGHT);
  RECT e, s;
  GetWindowRect(p.edit, &e);
  GetWindowRect(p.spin, &s);
  // The edit gives up the spin's 16 pixels but gets 2 back as overlap: 80 - 16 + 2 = 66. The spin
  // starts 2 pixels inside that new edge, so at 16 wide it ends at 66 - 2 + 16 = 80, where the
  // edit used to end.
  EXPECT_EQ(RectWidth(e), 80 - 16 + 2);
  EXPECT_EQ(s.left, e.right - 2);
  EXPECT_EQ(s.top, e.top);
  EXPECT_EQ(RectHeight(s), RectHeight(e));
}

TEST_F(UpDownTest, HexBaseShowsAndReadsHex) {
  Pair p = MakePair(*this, parent, 0);
  SendMessage(p.spin, UDM_SETRANGE32, 0, 0xFFFF);
  EXPECT_EQ(SendMessage(p.spin, UDM_SETBASE, 16, 0), 10);
  // Only a supported base is taken. 7 answers 0 and leaves base 16 in force, as the hex text below
  // shows.
  EXPECT_EQ(SendMessage(p.spin, UDM_SETBASE, 7, 0), 0);
  SendMessage(p.spin, UDM_SETPOS32, 0, 0x2A);
  EXPECT_EQ(GetWindowTextString(p.edit), CString("0x002A"));
  SetWindowText(p.edit, "ff");
  BOOL error = TRUE;
  EXPECT_EQ(SendMessage(p.spin, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&error)), 255);
  EXPECT_FALSE(error);
}

}  // namespace

TEST_F(UpDownTest, TheWheelStepsOnceANotchOverTheSpinAndOverItsBuddy) {
  // Turned away from the user the wheel steps up; parts of a notch wait for the rest of it.
  struct WheelCase {
    const char* what;
    bool overBuddy;
    std::vector<int> deltas;
    const char* shown;
  };
  // Each row starts at 10 in the range 5 to 15. 360 is three notches, hence 13. In the row with
  // 60, -60, -60 the change of direction drops the first half, and the two halves down make one
  // step to 9; a plain sum of -60 would have left 10.
  const WheelCase cases[] = {
      {"one notch up over the spin", false, {120}, "11"},
      {"one notch down over the buddy", true, {-120}, "9"},
      {"three notches up over the buddy", true, {360}, "13"},
      {"two halves make a step", false, {60, 60}, "11"},
      {"a half alone makes none", true, {60}, "10"},
      {"a half back starts afresh", false, {60, -60, -60}, "9"},
      {"the top of the range holds", false, {120 * 20}, "15"},
      {"the bottom of the range holds", true, {-120 * 20}, "5"},
  };
  for (const WheelCase& c : cases) {
    // The wheel has to work over the buddy even without UDS_ARROWKEYS, so each row runs with and
    // without it.
    for (DWORD style : {DWORD{0}, DWORD{UDS_ARROWKEYS}}) {
      Pair p = MakePair(*this, parent, style);
      SendMessage(p.spin, UDM_SETRANGE32, 5, 15);
      SendMessage(p.spin, UDM_SETPOS32, 0, 10);
      ClearNotices();
      for (int delta : c.deltas)
        SendMessage(c.overBuddy ? p.edit : p.spin, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(delta)),
                    MAKELPARAM(20, 20));
      EXPECT_EQ(GetWindowTextString(p.edit), CString(c.shown)) << c.what << " style " << style;
      // The parent hears of each step and of its end, as from the arrows.
      const bool stepped = CString(c.shown) != CString("10");
      // Only the row with a lone half notch ends at 10, so only there must the parent hear of no
      // end.
      const auto ended = [](const Notice& n) { return n.message == WM_VSCROLL && LOWORD(n.wParam) == SB_ENDSCROLL; };
      EXPECT_EQ(std::any_of(notices.begin(), notices.end(), ended), stepped) << c.what;
      // Every pass uses the same parent and the same ids 50 and 51, so the pair goes before the
      // next one is made.
      DestroyWindow(p.spin);
      DestroyWindow(p.edit);
    }
  }
  // A disabled spin leaves its value to the wheel's next taker.
  Pair p = MakePair(*this, parent, 0);
  SendMessage(p.spin, UDM_SETRANGE32, 5, 15);
  SendMessage(p.spin, UDM_SETPOS32, 0, 10);
  EnableWindow(p.spin, FALSE);
  SendMessage(p.edit, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
  SendMessage(p.spin, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
  EXPECT_EQ(GetWindowTextString(p.edit), CString("10"));
}
