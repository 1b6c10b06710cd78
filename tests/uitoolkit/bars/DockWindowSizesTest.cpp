/*
 * Checks the sizes a docking window keeps and the record they are stored in, without creating a
 * window. CKTDockWindowSizes holds one size for each kind of place (left or right, top or bottom,
 * floating) next to the current one. The first tests follow how Init, the layout modes,
 * contracting, expanding and restoring move values between them. The others send the same fields
 * through EncodeBarPosition and DecodeBarPosition, down to single bytes.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/framework/ControlBar.h"
#include "uitoolkit/bars/DockWindowSizes.h"

namespace {

bool Same(SIZE a, SIZE b) { return a.cx == b.cx && a.cy == b.cy; }

TEST(DockWindowSizes, ANewWindowTurnsTheSizeOfTheOtherOrientation) {
  struct Case {
    DWORD style;
    SIZE leftRight, topBottom;
  };
  // The given size belongs to the side named by the style, and the other orientation gets it with
  // width and height swapped. CBRS_BORDER_RIGHT alone counts as left-or-right, and a style of 0 as
  // top-or-bottom.
  for (const Case& c : {Case{CBRS_ALIGN_LEFT, {200, 100}, {100, 200}}, Case{CBRS_ALIGN_RIGHT, {200, 100}, {100, 200}},
                        Case{CBRS_BORDER_RIGHT, {200, 100}, {100, 200}}, Case{CBRS_ALIGN_TOP, {100, 200}, {200, 100}},
                        Case{CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP, {100, 200}, {200, 100}},
                        Case{0, {100, 200}, {200, 100}}}) {
    CKTDockWindowSizes s;
    s.Init(SIZE{200, 100}, c.style);
    EXPECT_TRUE(Same(s.leftRight, c.leftRight)) << std::hex << c.style;
    EXPECT_TRUE(Same(s.topBottom, c.topBottom)) << std::hex << c.style;
    EXPECT_TRUE(Same(s.floating, SIZE{100, 100}));
    EXPECT_TRUE(Same(s.current, SIZE{200, 100}));
  }
}

TEST(DockWindowSizes, LayoutModesPickTheirSize) {
  CKTDockWindowSizes s;
  s.leftRight = SIZE{150, 400};
  s.topBottom = SIZE{500, 90};
  s.floating = SIZE{220, 180};
  s.current = SIZE{300, 200};
  EXPECT_TRUE(Same(s.CalcDynamicLayout(-1, LM_HORZ | LM_HORZDOCK), SIZE{500, 90}));
  EXPECT_TRUE(Same(s.CalcDynamicLayout(-1, LM_VERTDOCK), SIZE{150, 400}));
  EXPECT_TRUE(Same(s.CalcDynamicLayout(-1, LM_HORZ | LM_MRUWIDTH), SIZE{220, 180}));
  // A floating resize: at least 50 long.
  EXPECT_TRUE(Same(s.CalcDynamicLayout(20, LM_HORZ), SIZE{50, 200}));
  // These calls build on each other through current, so their order matters: 300 x 200 became 50 x
  // 200 above, and LM_LENGTHY now applies the 260 to the height.
  EXPECT_TRUE(Same(s.CalcDynamicLayout(260, LM_HORZ | LM_LENGTHY), SIZE{50, 260}));
  // Resizing changes current alone; the floating size waits for the commit.
  EXPECT_TRUE(Same(s.floating, SIZE{220, 180}));
  // Committing keeps the size reached as the floating size.
  EXPECT_TRUE(Same(s.CalcDynamicLayout(999, LM_HORZ | LM_COMMIT), SIZE{50, 260}));
  // The 999 passed along with LM_COMMIT had no effect: the size taken over is the one the calls
  // before had reached.
  EXPECT_TRUE(Same(s.floating, SIZE{50, 260}));
}

TEST(DockWindowSizes, ContractExpandAndRestoreWorkAlongTheSide) {
  CKTDockWindowSizes s;
  s.Init(SIZE{200, 100}, CBRS_ALIGN_TOP);  // top-or-bottom 200 x 100, left-or-right 100 x 200
  // Contract returns the length given up, here 200 - 18 = 182, which a caller can hand to other
  // windows in the row.
  EXPECT_EQ(s.Contract(KTDockPlace::TopBottom, 18), 182);
  EXPECT_EQ(s.current.cx, 18);
  s.Expand(KTDockPlace::TopBottom, 640);
  EXPECT_TRUE(s.expanded);
  EXPECT_EQ(s.CurrentLength(KTDockPlace::TopBottom), 640);
  s.RestoreDockedSize(KTDockPlace::TopBottom);
  EXPECT_FALSE(s.expanded);
  EXPECT_EQ(s.current.cx, 200);

  s.Expand(KTDockPlace::LeftRight, 700);
  EXPECT_EQ(s.current.cy, 700);
  // The window stands at 700, yet 176 is 200 - 24: the gain is measured from the docked length,
  // not from the expanded one.
  EXPECT_EQ(s.Contract(KTDockPlace::LeftRight, 24), 176);
  EXPECT_EQ(s.current.cy, 24);
  EXPECT_FALSE(s.expanded);
  s.RestoreDockedSize(KTDockPlace::LeftRight);
  EXPECT_EQ(s.current.cy, 200);

  // Setting a docked size changes that side and current together and leaves the other orientation
  // as it was.
  s.SetDockedSize(KTDockPlace::LeftRight, SIZE{130, 410});
  EXPECT_TRUE(Same(s.leftRight, SIZE{130, 410}));
  EXPECT_TRUE(Same(s.current, SIZE{130, 410}));
  EXPECT_TRUE(Same(s.topBottom, SIZE{200, 100}));
  s.SetDockedSize(KTDockPlace::Floating, SIZE{90, 95});
  EXPECT_TRUE(Same(s.floating, SIZE{90, 95}));
}

TEST(BarPosition, IsElevenLittleEndianValues) {
  CKTDockWindowSizes s;
  s.leftRight = SIZE{1, 2};
  s.topBottom = SIZE{3, 4};
  s.floating = SIZE{5, 6};
  // The two bytes of 0x0102 differ, so the 2, 1 in the record shows that the low byte comes first.
  s.current = SIZE{7, 0x0102};
  s.aloneInRow = TRUE;
  s.expanded = FALSE;
  const auto record = EncodeBarPosition(s, 0x80001023);
  // Four sizes of two values, the two flags and the style make 11 values of 4 bytes, 44 bytes in
  // all.
  const BYTE expected[44] = {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 5, 0,    0, 0, 6,   0,
                             0, 0, 7, 0, 0, 0, 2, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0x23, 0x10, 0, 0x80};
  EXPECT_EQ(0, std::memcmp(record.data(), expected, sizeof expected));
}

TEST(BarPosition, ComesBackWithoutItsStyle) {
  CKTDockWindowSizes saved;
  saved.Init(SIZE{240, 130}, CBRS_ALIGN_LEFT);
  // Unlike each of the docked sizes, so a decoder that rebuilt current from one of them would be
  // caught.
  saved.current = SIZE{240, 600};
  saved.expanded = TRUE;
  saved.aloneInRow = TRUE;
  const auto record = EncodeBarPosition(saved, 0xFFFF);
  CKTDockWindowSizes loaded;
  ASSERT_TRUE(DecodeBarPosition(record.data(), kBarPositionBytes, &loaded));
  EXPECT_TRUE(Same(loaded.leftRight, saved.leftRight));
  EXPECT_TRUE(Same(loaded.topBottom, saved.topBottom));
  EXPECT_TRUE(Same(loaded.floating, saved.floating));
  EXPECT_TRUE(Same(loaded.current, saved.current));
  EXPECT_TRUE(loaded.expanded);
  EXPECT_TRUE(loaded.aloneInRow);
}

TEST(BarPosition, DamagedRecordsAreRefusedAndChangeNothing) {
  CKTDockWindowSizes good;
  auto record = EncodeBarPosition(good, 0x23);
  CKTDockWindowSizes target;
  // A mark that shows whether a refused record was partly copied.
  target.current = SIZE{11, 12};
  EXPECT_FALSE(DecodeBarPosition(record.data(), 43, &target));
  EXPECT_FALSE(DecodeBarPosition(record.data(), 0, &target));
  EXPECT_FALSE(DecodeBarPosition(nullptr, 44, &target));
  // Byte 7 is the top byte of the second value, bytes 4 to 7, so 0xFF there sets its sign bit.
  record[7] = 0xFF;  // left-or-right height negative
  EXPECT_FALSE(DecodeBarPosition(record.data(), 44, &target));
  record[7] = 0;
  // Byte 26 is the third byte of the seventh value, bytes 24 to 27, and adds 0x7F0000 = 8323072 to
  // it. Byte 7 is cleared first so that this fault stands alone.
  record[26] = 0x7F;  // current width far beyond a screen
  EXPECT_FALSE(DecodeBarPosition(record.data(), 44, &target));
  EXPECT_TRUE(Same(target.current, SIZE{11, 12}));
}

}  // namespace
