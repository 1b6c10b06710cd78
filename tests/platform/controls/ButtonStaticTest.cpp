/*
 * Drives button and static controls with the messages a user's mouse and keys would cause, then
 * checks their state, the notifications their parent got and the pixels they draw. Each case
 * creates its controls under the fixture's parent window and reads the notification codes back by
 * control id. Messages are sent, not posted, so their effect can be checked on the next line. The
 * drawing cases compare pixels with the system colours, or measure where the ink lies, rather than
 * compare stored pictures.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

#include "ControlTestSupport.h"
#include "platform/gdi/SystemTables.h"

namespace {

// The point is in the control's own client coordinates. The message goes straight to hwnd without
// hit testing, so even a control that the mouse would pass through gets it.
void ClickAt(HWND hwnd, int x, int y) {
  SendMessage(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  SendMessage(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

using ButtonTest = ControlTest;

// One click: the button style, the check state set beforehand and the state expected afterwards.
struct ClickCase {
  DWORD style;
  UINT before;
  UINT after;
};

// Only the auto styles change their own check state; the plain ones leave that to the parent,
// which learns of the click through BN_CLICKED. The two BS_AUTO3STATE rows cover the steps from
// checked to indeterminate and from there back to unchecked.
TEST_F(ButtonTest, ClickChangesAutoButtonsOnlyAndAlwaysNotifies) {
  const ClickCase cases[] = {
      {BS_PUSHBUTTON, BST_UNCHECKED, BST_UNCHECKED},     {BS_CHECKBOX, BST_UNCHECKED, BST_UNCHECKED},
      {BS_AUTOCHECKBOX, BST_UNCHECKED, BST_CHECKED},     {BS_AUTOCHECKBOX, BST_CHECKED, BST_UNCHECKED},
      {BS_AUTO3STATE, BST_CHECKED, BST_INDETERMINATE},   {BS_AUTO3STATE, BST_INDETERMINATE, BST_UNCHECKED},
      {BS_RADIOBUTTON, BST_UNCHECKED, BST_UNCHECKED},    {BS_AUTORADIOBUTTON, BST_UNCHECKED, BST_CHECKED},
      {BS_3STATE, BST_INDETERMINATE, BST_INDETERMINATE},
  };
  for (const ClickCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "style " << c.style << " from " << c.before);
    HWND b = Create(WC_BUTTON, "Button", c.style, 10, 10, 100, 24, 100);
    SendMessage(b, BM_SETCHECK, c.before, 0);
    // Every pass uses id 100, so notices from earlier passes must go before this click is counted.
    ClearNotices();
    ClickAt(b, 5, 5);
    EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), static_cast<LRESULT>(c.after));
    EXPECT_EQ(Codes(100), std::vector<WORD>{BN_CLICKED});
    DestroyWindow(b);
  }
}

TEST_F(ButtonTest, ReleaseOutsideCancelsTheClick) {
  HWND b = Create(WC_BUTTON, "OK", BS_PUSHBUTTON, 10, 10, 80, 24, 1);
  SendMessage(b, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  EXPECT_TRUE(SendMessage(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
  // The button is 80 wide, so x = 200 is outside. The control still has to follow the mouse there,
  // which is why it holds the capture until the release.
  SendMessage(b, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(200, 5));
  EXPECT_FALSE(SendMessage(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
  SendMessage(b, WM_LBUTTONUP, 0, MAKELPARAM(200, 5));
  EXPECT_TRUE(Codes(1).empty());
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(ButtonTest, SpaceBarClicksOnRelease) {
  HWND b = Create(WC_BUTTON, "Check", BS_AUTOCHECKBOX, 10, 10, 80, 24, 7);
  // Key down alone must not notify; the click comes with the key up, as it does with the mouse.
  SendMessage(b, WM_KEYDOWN, VK_SPACE, 0);
  EXPECT_TRUE(Codes(7).empty());
  SendMessage(b, WM_KEYUP, VK_SPACE, 0);
  EXPECT_EQ(Codes(7), std::vector<WORD>{BN_CLICKED});
  EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_CHECKED));
}

TEST_F(ButtonTest, AutoRadioClearsItsGroupOnly) {
  // WS_GROUP starts a group that runs to the next control with that style: A, B and C form one,
  // and D starts another.
  HWND a = Create(WC_BUTTON, "A", BS_AUTORADIOBUTTON | WS_GROUP, 10, 10, 80, 20, 11);
  HWND b = Create(WC_BUTTON, "B", BS_AUTORADIOBUTTON, 10, 30, 80, 20, 12);
  HWND c = Create(WC_BUTTON, "C", BS_AUTORADIOBUTTON, 10, 50, 80, 20, 13);
  HWND d = Create(WC_BUTTON, "D", BS_AUTORADIOBUTTON | WS_GROUP, 10, 70, 80, 20, 14);
  SendMessage(a, BM_SETCHECK, BST_CHECKED, 0);
  SendMessage(d, BM_SETCHECK, BST_CHECKED, 0);
  // Checking C clears A in the same group and leaves D checked.
  SendMessage(c, BM_CLICK, 0, 0);
  EXPECT_EQ(IsDlgButtonChecked(parent, 11), BST_UNCHECKED);
  EXPECT_EQ(IsDlgButtonChecked(parent, 12), BST_UNCHECKED);
  EXPECT_EQ(IsDlgButtonChecked(parent, 13), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(parent, 14), BST_CHECKED);
  // The tab stop follows the check mark, so that tabbing into a group lands on the chosen button.
  EXPECT_TRUE(GetWindowLong(c, GWL_STYLE) & WS_TABSTOP);
  EXPECT_FALSE(GetWindowLong(a, GWL_STYLE) & WS_TABSTOP);
  // Goes by the id range 11 to 13 rather than by group: 12 is checked and the others in the range
  // are cleared.
  CheckRadioButton(parent, 11, 13, 12);
  EXPECT_EQ(IsDlgButtonChecked(parent, 12), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(parent, 13), BST_UNCHECKED);
  (void)b;
}

TEST_F(ButtonTest, DisabledButtonIgnoresBmClick) {
  HWND b = Create(WC_BUTTON, "Off", BS_PUSHBUTTON | WS_DISABLED, 10, 10, 80, 24, 3);
  SendMessage(b, BM_CLICK, 0, 0);
  EXPECT_TRUE(Codes(3).empty());
}

// A dialog uses these codes to tell push buttons, the default button and radio buttons apart; a
// group box answers as a static.
TEST_F(ButtonTest, DialogCodesFollowTheButtonKind) {
  const std::pair<DWORD, LRESULT> cases[] = {
      {BS_PUSHBUTTON, DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON},
      {BS_DEFPUSHBUTTON, DLGC_BUTTON | DLGC_DEFPUSHBUTTON},
      {BS_AUTORADIOBUTTON, DLGC_BUTTON | DLGC_RADIOBUTTON},
      {BS_AUTOCHECKBOX, DLGC_BUTTON},
      {BS_GROUPBOX, DLGC_STATIC},
  };
  for (auto [style, code] : cases) {
    HWND b = Create(WC_BUTTON, "x", style, 0, 0, 50, 20, 5);
    EXPECT_EQ(SendMessage(b, WM_GETDLGCODE, 0, 0), code) << style;
    DestroyWindow(b);
  }
}

TEST_F(ButtonTest, OwnerDrawAsksTheParentWithTheItemState) {
  HWND b = Create(WC_BUTTON, "", BS_OWNERDRAW, 10, 10, 60, 30, 42);
  // The press is left without its release, so the button is both pushed and focused when the
  // parent is asked to draw it.
  SendMessage(b, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
  // Static, because a lambda can become a WNDPROC only if it captures nothing.
  static UINT lastState = 0, lastType = 0, lastId = 0;
  static RECT lastRect;
  auto proc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_DRAWITEM) {
      auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(l);
      lastState = d->itemState;
      lastType = d->CtlType;
      lastId = d->CtlID;
      lastRect = d->rcItem;
      return TRUE;
    }
    return DefWindowProc(h, m, w, l);
  };
  SetWindowLong(parent, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(static_cast<WNDPROC>(proc)));
  PaintNow(parent);
  EXPECT_EQ(lastType, ODT_BUTTON);
  EXPECT_EQ(lastId, 42u);
  EXPECT_TRUE(lastState & ODS_SELECTED);
  EXPECT_TRUE(lastState & ODS_FOCUS);
  // The item rectangle is in the button's own coordinates: 60 by 30, without the offset of 10 at
  // which the button stands.
  EXPECT_EQ(lastRect.right, 60);
  EXPECT_EQ(lastRect.bottom, 30);
  SendMessage(b, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
  PaintNow(parent);
  EXPECT_FALSE(lastState & ODS_SELECTED);
}

TEST_F(ButtonTest, PushAndDefaultButtonsDrawTheirEdges) {
  HWND push = Create(WC_BUTTON, "Push", BS_PUSHBUTTON, 10, 10, 80, 24, 1);
  HWND def = Create(WC_BUTTON, "Default", BS_DEFPUSHBUTTON, 100, 10, 80, 24, 2);
  EXPECT_EQ(Pixel(push, 0, 0), GetSysColor(COLOR_3DLIGHT));
  // The last pixel of an 80 by 24 button is (79, 23).
  EXPECT_EQ(Pixel(push, 79, 23), GetSysColor(COLOR_3DDKSHADOW));
  // The default button has a one pixel frame around it, so its light edge starts at (1, 1) instead
  // of (0, 0).
  EXPECT_EQ(Pixel(def, 0, 0), GetSysColor(COLOR_WINDOWFRAME));
  EXPECT_EQ(Pixel(def, 1, 1), GetSysColor(COLOR_3DLIGHT));
  EXPECT_EQ(Pixel(push, 40, 2), GetSysColor(COLOR_3DFACE));
}

TEST_F(ButtonTest, CheckBoxShowsItsTickOnlyWhenChecked) {
  HWND c = Create(WC_BUTTON, "Tick", BS_AUTOCHECKBOX, 10, 10, 80, 13, 1);
  // Counts text-coloured pixels in the 9 by 9 square from (2, 2) to (10, 10), which leaves out the
  // box's own edges.
  auto darkInBox = [&] {
    int dark = 0;
    for (int y = 2; y < 11; ++y)
      for (int x = 2; x < 11; ++x)
        if (Pixel(c, x, y) == GetSysColor(COLOR_WINDOWTEXT)) ++dark;
    return dark;
  };
  EXPECT_EQ(Pixel(c, 6, 2), GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(darkInBox(), 0);
  SendMessage(c, BM_SETCHECK, BST_CHECKED, 0);
  EXPECT_GT(darkInBox(), 10);
}

// Each box is pictured twice, without and with the focus. What differs is the focus rectangle, and
// what differs from the face colour in the first picture is the mark or the text.
TEST_F(ButtonTest, AMultiLineCheckBoxKeepsItsTextWithinItsFocusAndItsMarkByItsLines) {
  struct Case {
    const char* what;
    DWORD align;
    int markHalf;  // -1 the mark by the upper half of the text, 1 the lower, 0 either
  };
  const Case cases[] = {{"top", BS_TOP, -1}, {"middle", 0, 0}, {"bottom", BS_BOTTOM, 1}};
  const COLORREF face = GetSysColor(COLOR_3DFACE);
  for (const Case& c : cases) {
    HWND box = Create(WC_BUTTON, "Request settings for devices when opened", BS_AUTOCHECKBOX | BS_MULTILINE | c.align,
                      10, 10, 150, 44, 1);
    PaintNow(box);
    const int w = 150, h = 44;
    // Row by row, so pixel (x, y) is at y * w + x: with w = 150, (17, 2) is at 317.
    std::vector<COLORREF> plain;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) plain.push_back(Pixel(box, x, y));
    SetFocus(box);
    PaintNow(box);
    // The focus rectangle is what focus changed; the text is the ink right of the mark.
    int focusTop = h, focusBottom = -1, inkTop = h, inkBottom = -1, markTop = h, markBottom = -1;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const COLORREF before = plain[static_cast<size_t>(y * w + x)];
        if (Pixel(box, x, y) != before) {
          focusTop = std::min(focusTop, y);
          focusBottom = std::max(focusBottom, y);
        }
        if (before == face) continue;
        // Text starts at column 17 or later and the mark lies left of column 13; ink in the gap
        // between counts as neither.
        if (x >= 17) {
          inkTop = std::min(inkTop, y);
          inkBottom = std::max(inkBottom, y);
        } else if (x < 13) {
          markTop = std::min(markTop, y);
          markBottom = std::max(markBottom, y);
        }
      }
    }
    // Fails when no text was inked at all, since inkTop then keeps h and inkBottom keeps -1.
    ASSERT_LE(inkTop, inkBottom) << c.what;
    EXPECT_GT(inkBottom - inkTop, 16) << c.what << ": two lines";
    EXPECT_LT(focusTop, inkTop) << c.what << ": the focus rectangle runs above the text, not through it";
    EXPECT_GT(focusBottom, inkBottom) << c.what << ": and below it";
    // The mark's middle must lie within the text's height for every alignment; top and bottom also
    // fix which half it is in.
    const int markMiddle = (markTop + markBottom) / 2, inkMiddle = (inkTop + inkBottom) / 2;
    EXPECT_GE(markMiddle, inkTop) << c.what;
    EXPECT_LE(markMiddle, inkBottom) << c.what;
    if (c.markHalf < 0) EXPECT_LT(markMiddle, inkMiddle) << c.what << ": the mark by the first line";
    if (c.markHalf > 0) EXPECT_GT(markMiddle, inkMiddle) << c.what << ": the mark by the last line";
    DestroyWindow(box);
  }
}

// Where a push button's caption is inked, inside its edges, and in how many
// lines (bands of rows, each taller than an access key's underline).
struct CaptionInk {
  // Stay -1 when no caption ink is found.
  int top = -1, bottom = -1, left = -1, right = -1;  // margins to the face's inside
  int lines = 0;
};

// Scans the face inside a three pixel edge for the button text colour, row by row. Rows with ink
// next to each other form a band, and a blank row ends it. The outermost inked pixels give the
// margins.
CaptionInk InkOf(const std::function<COLORREF(int, int)>& pixel, int w, int h) {
  constexpr int kEdge = 3;
  const COLORREF ink = GetSysColor(COLOR_BTNTEXT);
  int top = h, bottom = -1, left = w, right = -1, band = 0;
  CaptionInk out;
  for (int y = kEdge; y < h - kEdge; ++y) {
    bool row = false;
    for (int x = kEdge; x < w - kEdge; ++x) {
      if (pixel(x, y) != ink) continue;
      row = true;
      top = std::min(top, y);
      bottom = std::max(bottom, y);
      left = std::min(left, x);
      right = std::max(right, x);
    }
    if (row) {
      ++band;
      continue;
    }
    // A band of one or two rows is an access key's underline, not a line of text, and is not
    // counted.
    if (band > 2) ++out.lines;
    band = 0;
  }
  // A band that reaches the last scanned row has no blank row after it, so it is counted here.
  if (band > 2) ++out.lines;
  if (bottom < 0) return out;
  out.top = top - kEdge;
  // The face's last row is h - kEdge - 1: with h = 52 that is 48, so ink ending at row 40 leaves a
  // margin of 8.
  out.bottom = h - kEdge - 1 - bottom;
  out.left = left - kEdge;
  out.right = w - kEdge - 1 - right;
  return out;
}

TEST_F(ButtonTest, AMultiLinePushButtonCentresItsLinesUnlessItsStyleSaysOtherwise) {
  enum Where { kMiddle, kFirst, kLast };
  struct Case {
    const char* text;
    DWORD align;
    int lines;
    Where vertical;    // top margin against bottom margin
    Where horizontal;  // left margin against right margin
  };
  const Case cases[] = {
      {"Write\n&Motion", 0, 2, kMiddle, kMiddle},
      {"Write PE", 0, 1, kMiddle, kMiddle},                      // fits on one line: still in the middle
      {"Request settings for devices", 0, 2, kMiddle, kMiddle},  // broken where it does not fit
      {"Write\n&Motion", BS_VCENTER | BS_CENTER, 2, kMiddle, kMiddle},
      {"Write\n&Motion", BS_TOP, 2, kFirst, kMiddle},
      {"Write\n&Motion", BS_BOTTOM, 2, kLast, kMiddle},
      {"Write\n&Motion", BS_LEFT, 2, kMiddle, kFirst},
      {"Write\n&Motion", BS_RIGHT | BS_BOTTOM, 2, kLast, kLast},
  };
  constexpr int w = 96, h = 52;
  // Compares two opposite margins. Margins of 4 and 20 pass as kFirst, since 4 + 8 < 20; 20 and 4
  // pass as kLast; 10 and 13 pass as kMiddle, being at most 4 apart.
  auto placed = [](Where where, int first, int last) {
    switch (where) {
      case kFirst:
        return first + 8 < last;
      case kLast:
        return last + 8 < first;
      default:
        // A line's ink sits a little above the middle of its line.
        return std::abs(first - last) <= 4;
    }
  };
  for (const Case& c : cases) {
    HWND button = Create(WC_BUTTON, c.text, BS_PUSHBUTTON | BS_MULTILINE | c.align, 10, 10, w, h, 1);
    PaintNow(button);
    const CaptionInk ink = InkOf([&](int x, int y) { return Pixel(button, x, y); }, w, h);
    // Stops a caption that was not drawn at all from passing as centred, with both margins at -1.
    ASSERT_GE(ink.top, 0) << c.text << " " << c.align;
    EXPECT_EQ(ink.lines, c.lines) << c.text << " " << c.align;
    EXPECT_TRUE(placed(c.vertical, ink.top, ink.bottom))
        << c.text << " " << c.align << ": margins above " << ink.top << " and below " << ink.bottom;
    EXPECT_TRUE(placed(c.horizontal, ink.left, ink.right))
        << c.text << " " << c.align << ": margins left " << ink.left << " and right " << ink.right;
    DestroyWindow(button);
  }
}

TEST_F(ButtonTest, GroupBoxLetsClicksInsideReachItsContents) {
  HWND inner = Create(WC_BUTTON, "Inner", BS_PUSHBUTTON, 30, 40, 60, 20, 2);
  HWND group = Create(WC_BUTTON, "Group", BS_GROUPBOX, 10, 10, 200, 100, 1);
  RECT gr;
  GetWindowRect(group, &gr);
  // The group stands at (10, 10), so this point is (40, 50) in the parent, inside the inner
  // button, which spans 30 to 90 by 40 to 60. The second point lies on the group's left edge,
  // clear of the inner button.
  POINT insideInner{gr.left + 30, gr.top + 40};
  EXPECT_EQ(WindowFromPoint(insideInner), inner);
  POINT onFrame{gr.left + 1, gr.top + 50};
  EXPECT_EQ(WindowFromPoint(onFrame), group);
}

using StaticTest = ControlTest;

TEST_F(StaticTest, RectanglesAndFramesUseTheirSystemColours) {
  const std::pair<DWORD, int> cases[] = {
      {SS_BLACKRECT, COLOR_WINDOWFRAME},  {SS_GRAYRECT, COLOR_3DSHADOW},  {SS_WHITERECT, COLOR_3DHILIGHT},
      {SS_BLACKFRAME, COLOR_WINDOWFRAME}, {SS_GRAYFRAME, COLOR_3DSHADOW}, {SS_WHITEFRAME, COLOR_3DHILIGHT},
  };
  for (auto [style, color] : cases) {
    HWND s = Create(WC_STATIC, "", style, 10, 10, 40, 30, -1);
    EXPECT_EQ(Pixel(s, 0, 0), GetSysColor(color)) << style;
    // Relies on the numeric order of the styles: the three filled rectangles come before the three
    // frames.
    const bool frame = style >= SS_BLACKFRAME;
    // The middle of the 40 by 30 control has the colour in a filled rectangle and not in a frame.
    EXPECT_EQ(Pixel(s, 20, 15) == GetSysColor(color), !frame || color == COLOR_3DFACE) << style;
    DestroyWindow(s);
  }
}

TEST_F(StaticTest, NotifyStyleDecidesClicksAndHitTesting) {
  HWND quiet = Create(WC_STATIC, "Quiet", SS_LEFT, 10, 10, 80, 20, 21);
  HWND loud = Create(WC_STATIC, "Loud", SS_LEFT | SS_NOTIFY, 10, 40, 80, 20, 22);
  // HTTRANSPARENT hands the mouse on to the window beneath, so without SS_NOTIFY a label does not
  // take clicks.
  EXPECT_EQ(SendMessage(quiet, WM_NCHITTEST, 0, 0), HTTRANSPARENT);
  EXPECT_EQ(SendMessage(loud, WM_NCHITTEST, 0, 0), HTCLIENT);
  ClickAt(quiet, 2, 2);
  ClickAt(loud, 2, 2);
  SendMessage(loud, WM_LBUTTONDBLCLK, MK_LBUTTON, 0);
  EXPECT_TRUE(Codes(21).empty());
  EXPECT_EQ(Codes(22), (std::vector<WORD>{STN_CLICKED, STN_DBLCLK}));
}

TEST_F(StaticTest, ImagesAreTakenOnlyByTheMatchingStyle) {
  HWND text = Create(WC_STATIC, "T", SS_LEFT, 0, 0, 20, 20, 1);
  HWND bitmap = Create(WC_STATIC, "", SS_BITMAP, 0, 30, 20, 20, 2);
  HBITMAP bm = CreateBitmap(4, 4, 1, 32, nullptr);
  EXPECT_EQ(SendMessage(text, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bm)), 0);
  EXPECT_EQ(SendMessage(text, STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
  // Setting an image returns the one held before, so 0 here means there was none, not that it was
  // refused; the next line shows that it was kept. For the text control above, 0 goes with nothing
  // stored.
  EXPECT_EQ(SendMessage(bitmap, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bm)), 0);
  EXPECT_EQ(SendMessage(bitmap, STM_GETIMAGE, IMAGE_BITMAP, 0), reinterpret_cast<LRESULT>(bm));
  EXPECT_EQ(SendMessage(bitmap, STM_GETIMAGE, IMAGE_ICON, 0), 0);
  // The control goes before the bitmap, so that the bitmap is not deleted while a window still
  // shows it.
  DestroyWindow(bitmap);
  DeleteObject(bm);
}

TEST_F(StaticTest, TextIsDrawnInTheWindowTextColour) {
  HWND s = Create(WC_STATIC, "MMMM", SS_LEFT, 10, 10, 80, 20, 1);
  int dark = 0;
  for (int y = 0; y < 14; ++y)
    for (int x = 0; x < 30; ++x)
      if (Pixel(s, x, y) == GetSysColor(COLOR_WINDOWTEXT)) ++dark;
  EXPECT_GT(dark, 10);
  // Right of and below the four letters, so it must show the plain background.
  EXPECT_EQ(Pixel(s, 70, 15), GetSysColor(COLOR_3DFACE));
}

}  // namespace
