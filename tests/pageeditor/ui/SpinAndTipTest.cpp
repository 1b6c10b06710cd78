// The spin control whose large values live in its buddy, and the widget tip
// built line by line from the option bits.
#include <gtest/gtest.h>

#include <string>

#include "UiTestSupport.h"
#include "pageeditor/TPPageObOT.h"
#include "pageeditor/ui/TPSpinButtonCtrl.h"
#include "pageeditor/ui/TPToolTipCtrl.h"
#include "project/OptKRN.h"
#include "tests/pageeditor/PageBytes.h"

namespace {

// The members are declared parent, buddy, spin, so destruction runs the other way round: both
// controls go before the window that holds them. SetUp follows the same order, since the spin can
// only be given a buddy window that already exists.
class SpinButton : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(buddy.CreateEx(0, WC_EDIT, "", WS_CHILD | WS_VISIBLE | WS_BORDER, RECT{10, 10, 90, 32}, &parent, 100));
    ASSERT_TRUE(spin.Create(WS_CHILD | WS_VISIBLE | UDS_SETBUDDYINT | UDS_ALIGNRIGHT, RECT{90, 10, 106, 32}, &parent,
                            101));
    spin.SetBuddy(&buddy);
    // The range reaches past 16 bits, so 70000 and 123456 are valid positions in the tests below,
    // while -7 lies outside it.
    spin.SetRange32(0, 200000);
  }
  TestParent parent;
  CWnd buddy;
  CTPSpinButtonCtrl spin;
};

TEST_F(SpinButton, CreatedWithoutThousandsSeparators) {
  // Create was not given this style, so the control adds it itself. It matters because positions
  // are read back from the buddy's text and reading stops at the first character that is no digit:
  // a grouped "70,000" would not come back as 70000.
  EXPECT_TRUE(spin.GetStyle() & UDS_NOTHOUSANDS);
  EXPECT_TRUE(spin.GetStyle() & UDS_SETBUDDYINT);
}

TEST_F(SpinButton, LargeValuesLiveInTheBuddyOnly) {
  // SetPos32 returns the position before the call, which is 0 for a control that has not been set
  // yet.
  EXPECT_EQ(spin.SetPos32(12), 0);
  EXPECT_STREQ(buddy.GetWindowText(), "12");
  EXPECT_EQ(spin.GetPos32(), 12);
  // 70000 goes to the buddy; what the buddy held before comes back.
  EXPECT_EQ(spin.SetPos32(70000), 12);
  EXPECT_STREQ(buddy.GetWindowText(), "70000");
  EXPECT_EQ(spin.GetPos32(), 70000);
  EXPECT_EQ(spin.GetPos(), 70000);
  // The control's own position stayed at 12: setting a small value returns it.
  EXPECT_EQ(spin.SetPos32(5), 12);
  EXPECT_STREQ(buddy.GetWindowText(), "5");
  // As a signed 16-bit number 0xFFFF would be -1; here it must arrive in the buddy as 65535. The
  // returned 5 is the small value set just before.
  EXPECT_EQ(spin.SetPos(0xFFFF), 5);
  EXPECT_STREQ(buddy.GetWindowText(), "65535");
}

// Positions from 0x8000 to 0xFFFE stay what they are (a base link area of
// 65520, say), not a negative 16-bit number clamped to the range.
TEST_F(SpinButton, ValuesAbove32767StayWhole) {
  // Read as signed 16-bit numbers these would turn negative, 32768 into -32768 and 65534 into -2.
  // GetPos and GetPos32 have to agree on the whole value.
  for (int value : {32768, 40000, 65520, 65534}) {
    spin.SetPos32(value);
    EXPECT_EQ(spin.GetPos32(), value);
    EXPECT_EQ(spin.GetPos(), value);
  }
}

TEST_F(SpinButton, BuddyTextThatIsNoNumberReadsAsZero) {
  struct Case {
    const char* text;
    int value;
  };
  // Leading blanks are skipped, a minus sign counts, and reading ends at the first character that
  // does not fit, so "123456xyz" gives 123456 and "x12" gives 0. The -7 shows that a value read
  // from the text is not clamped to the range.
  for (const Case c : {Case{"", 0}, Case{"abc", 0}, Case{"  42", 42}, Case{"-7", -7}, Case{"123456xyz", 123456},
                       Case{"x12", 0}}) {
    buddy.SetWindowText(c.text);
    EXPECT_EQ(spin.GetPos32(), c.value) << '"' << c.text << '"';
  }
  // Without a buddy there is no text to read and no place for a large value, so both calls answer
  // 0.
  CTPSpinButtonCtrl lonely;
  ASSERT_TRUE(lonely.Create(WS_CHILD, RECT{0, 0, 16, 20}, &parent, 102));
  EXPECT_EQ(lonely.GetPos32(), 0);
  EXPECT_EQ(lonely.SetPos32(80000), 0);
}

// ---- The widget tip ----------------------------------------------------------

class WidgetTip : public ::testing::Test {
 protected:
  // Builds one page of three version-1 records. Their order gives the object index the tests use:
  // 0 the page, 1 the button, 2 the text. Index and id differ on purpose for the text (2 and 7),
  // so a tip that mixes them up shows.
  void SetUp() override {
    using namespace pagebytes;
    Head page;
    page.tag = "<page>";
    page.id = 0;
    page.style = 0x2A;  // the page's access rights
    Head button;
    button.id = 1;
    button.x = 10, button.y = 20, button.w = 80, button.h = 25;
    button.style = 0xE0;
    button.gotoCode = 5;
    Bytes image(32, 0);
    image[19] = 3;  // the font id
    // Copies the button's head, so the text shares its geometry and style and differs in the
    // fields set below.
    Head text = button;
    text.tag = "<text>";
    text.id = 7;
    text.attributes = 0x8;
    text.binding = 4;
    text.gotoCode = 0xFFFD;
    const Bytes bytes = Page({V1Record(page, "", "Lobby", 0, Bytes(32, 0)), V1Record(button, "BACK____BMP_", "Go", 0, image),
                              V1Record(text, "", "Two", 0, Bytes(32, 0))});
    CFFile file;
    file.SetName("PAGE0001PAG_");
    file.SetDevice(207, 1);
    file.SetData(bytes.data(), static_cast<DWORD>(bytes.size()));
    ASSERT_TRUE(editor.SetFile(&file));
  }
  CTPPageEd editor;
};

// Each row gives the option bits, the object index and the whole expected tip. Most lines bring
// their line break in front of them, so a tip without a title can start with an empty line.
// Numbers shown twice are decimal first, then hexadecimal: goto 0xFFFD reads "65533(fffd)".
TEST_F(WidgetTip, LinesFollowTheOptionBits) {
  struct Case {
    unsigned options;
    int n;
    const char* text;
  };
  const Case cases[] = {
      {0, 1, ""},
      {CTPToolTipCtrl::kDefaultOptions, 1,
       "Go\nObject 1\nx=10,y=20\nw=80,h=25\nStyle=000000e0\nAttrib=00000000\nGoto Page=5(0005)"},
      // Geometry alone starts with an empty line.
      {CTPToolTipCtrl::kGeometry, 1, "\nx=10,y=20\nw=80,h=25"},
      {CTPToolTipCtrl::kObjectId | CTPToolTipCtrl::kBackdrop, 1, "ID 1\nBACK____BMP_"},
      {CTPToolTipCtrl::kBackdrop, 2, ""},
      {CTPToolTipCtrl::kBinding | CTPToolTipCtrl::kFont, 1, "\nBinding=255 (none)\nFont=3"},
      {CTPToolTipCtrl::kBinding, 2, "\nBinding=4 "},
      {CTPToolTipCtrl::kGotoPage, 2, "\nGoto Page=65533(fffd)"},
      {CTPToolTipCtrl::kFunction, 1, "\nFunction=0(0000hex)"},
      // Attribute bit 3: both titles.
      {CTPToolTipCtrl::kTitle | CTPToolTipCtrl::kObjectIndex, 2, "T1:Two\nT2:\nObject 2"},
      // The page record shows only its rights, and nothing without them.
      {CTPToolTipCtrl::kDefaultOptions, 0, ""},
      {CTPToolTipCtrl::kTitle | CTPToolTipCtrl::kObjectIndex | CTPToolTipCtrl::kPageRights, 0,
       "Lobby\nObject 0\nRights=002a"},
      {CTPToolTipCtrl::kPageRights | CTPToolTipCtrl::kOnlyWithCtrl, 0, "Rights=002a"},
  };
  for (const Case& c : cases) {
    // Prints the option bits in hex, so a failing row can be told from the others in the shared
    // loop.
    SCOPED_TRACE(testing::Message() << std::hex << c.options << " object " << c.n);
    EXPECT_EQ(std::string(CTPToolTipCtrl::BuildWidgetTip(c.options, editor, c.n).GetString()), c.text);
  }
}

TEST_F(WidgetTip, OneTouchDetails) {
  ASSERT_TRUE(editor.SetFunctionNumber(10, 1));
  CTPPageObOT oneTouch;
  oneTouch.SetFunction(CTPPageObOT::kFadeToPreset);
  oneTouch.SetArea(4);
  oneTouch.SetBaseLinkArea(10);
  // Channel 0 stands for the whole area and is worded "All Channels"; the second half of the test
  // uses 12 and gets "Chan=12".
  oneTouch.SetChannel(0);
  oneTouch.SetOnPreset(3);
  oneTouch.SetOffPreset(7);
  ASSERT_TRUE(editor.SetOneTouch(&oneTouch, 1));
  CString option;
  // The option bits are read back from the editor after SetOneTouch, so the test pins their format
  // and not their value. The w after the two hex digits is literal text.
  option.Format("Option=%02xwhex", static_cast<unsigned>(editor.GetOptionBits(1)));
  const std::string expected = "\nFunction=10(000ahex)\n" + std::string(option.GetString()) +
                               "\nNative Area=4\nBLA=10\nFunc= " + [] {
                                 CString name;
                                 CTPPageObOT::GetFunctionName(&name, CTPPageObOT::kFadeToPreset);
                                 return std::string(name.GetString());
                               }() + "\nAll Channels\nOn Preset=3\nOff Preset=7";
  EXPECT_EQ(std::string(CTPToolTipCtrl::BuildWidgetTip(CTPToolTipCtrl::kFunction, editor, 1).GetString()), expected);

  // The same object is stored again with another function. Presets 3 and 7 are not reset here, yet
  // the tip must drop the preset lines and show the off level instead.
  oneTouch.SetFunction(CTPPageObOT::kFadeToToggle);
  oneTouch.SetChannel(12);
  oneTouch.SetOffLevel(40);
  ASSERT_TRUE(editor.SetOneTouch(&oneTouch, 1));
  const std::string toggle = CTPToolTipCtrl::BuildWidgetTip(CTPToolTipCtrl::kFunction, editor, 1).GetString();
  EXPECT_NE(toggle.find("\nChan=12\nOff Level=40"), std::string::npos) << toggle;
  EXPECT_EQ(toggle.find("Preset="), std::string::npos) << toggle;
}

TEST_F(WidgetTip, TheToolGetsTheTextAndTheOptionsAreReadEachTime) {
  TestParent parent;
  CTPToolTipCtrl tip;
  ASSERT_TRUE(tip.Create(&parent));
  ASSERT_TRUE(tip.AddTool(&parent, ""));
  COptKRN options;
  COptKRN* previous = GetAppOptions();
  // The application options now point at a local object, so the previous pointer must be put back
  // before the test returns. The ASSERTs stand before this line; the checks after it are EXPECTs,
  // which do not leave the function early.
  SetAppOptions(&options);
  options.SetTPTT(CTPToolTipCtrl::kObjectIndex);
  tip.UpdateWidgetTip(&parent, &editor, 1);
  CString text;
  tip.GetText(text, &parent);
  EXPECT_STREQ(text, "Object 1");
  // LoadOptions reports whether the tip waits for the Ctrl key: false for the object index alone,
  // true once kOnlyWithCtrl is set further down.
  EXPECT_FALSE(tip.LoadOptions());
  options.SetTPTT(0);
  // No reload is asked for after the change to 0, so UpdateWidgetTip has to fetch the bits itself
  // and replace the old text with an empty one.
  tip.UpdateWidgetTip(&parent, &editor, 1);
  tip.GetText(text, &parent);
  EXPECT_STREQ(text, "");
  options.SetTPTT(CTPToolTipCtrl::kOnlyWithCtrl | CTPToolTipCtrl::kTitle);
  EXPECT_TRUE(tip.LoadOptions());
  SetAppOptions(previous);
}

}  // namespace
