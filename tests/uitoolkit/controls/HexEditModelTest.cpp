// The hex editor's data, caret, selection and layout without a window.
#include "uitoolkit/controls/HexEditModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr UINT kLeft = 0x25, kUp = 0x26, kRight = 0x27, kDown = 0x28, kHome = 0x24, kEnd = 0x23, kPrior = 0x21,
               kNext = 0x22, kInsert = 0x2D, kDelete = 0x2E, kTab = 0x09;

std::vector<BYTE> Bytes(const HexEditModel& m) {
  return {m.Bytes(), m.Bytes() + m.Length()};
}

// 8 bytes per row, a 10 x 16 cell, a client of 4 rows.
HexEditModel Make(std::vector<BYTE> data, int limit = -1) {
  HexEditModel m;
  m.SetMetrics(10, 16);
  m.SetClientSize(400, 64);
  m.SetData(data.data(), static_cast<int>(data.size()), limit);
  return m;
}

void Type(HexEditModel& m, const char* text) {
  for (const char* p = text; *p; ++p) m.TypeChar(static_cast<BYTE>(*p));
}

TEST(HexEditModel, TypingHexDigitsAppendsOneByteAtTheEnd) {
  HexEditModel m = Make({1, 2, 3});
  m.SetCaret(3, HexEditModel::kHigh);
  Type(m, "41");
  EXPECT_EQ(Bytes(m), (std::vector<BYTE>{1, 2, 3, 0x41}));
  EXPECT_EQ(m.Caret(), 4);
  EXPECT_EQ(m.CaretArea(), HexEditModel::kHigh);
}

TEST(HexEditModel, TypingOverwritesNibblesAndCharacters) {
  struct Case {
    int offset;
    int area;
    const char* typed;
    std::vector<BYTE> after;
    int caret;
    int caretArea;
  };
  const std::vector<Case> cases = {
      {0, HexEditModel::kLow, "B", {0x1B, 0x34}, 1, HexEditModel::kHigh},
      {0, HexEditModel::kHigh, "f", {0xF2, 0x34}, 0, HexEditModel::kLow},
      {1, HexEditModel::kHigh, "a0", {0x12, 0xA0}, 2, HexEditModel::kHigh},
      {0, HexEditModel::kChars, "Az", {'A', 'z'}, 2, HexEditModel::kChars},
      {2, HexEditModel::kChars, "!", {0x12, 0x34, '!'}, 3, HexEditModel::kChars},
      // Keys that the area does not store change nothing, not even at the end.
      {2, HexEditModel::kHigh, "g", {0x12, 0x34}, 2, HexEditModel::kHigh},
      {2, HexEditModel::kLow, " ", {0x12, 0x34}, 2, HexEditModel::kLow},
      {0, HexEditModel::kAddress, "5", {0x12, 0x34}, 0, HexEditModel::kAddress},
  };
  for (const Case& c : cases) {
    HexEditModel m = Make({0x12, 0x34});
    m.SetCaret(c.offset, c.area);
    Type(m, c.typed);
    EXPECT_EQ(Bytes(m), c.after) << c.typed;
    EXPECT_EQ(m.Caret(), c.caret) << c.typed;
    EXPECT_EQ(m.CaretArea(), c.caretArea) << c.typed;
  }
}

TEST(HexEditModel, TheLimitStopsTypingAtTheEndOnly) {
  HexEditModel m = Make({1, 2, 3}, 3);
  m.SetCaret(3, HexEditModel::kHigh);
  EXPECT_EQ(m.TypeChar('7'), HexEditModel::Typed::Beep);
  EXPECT_EQ(m.Length(), 3);
  m.SetCaret(1, HexEditModel::kHigh);
  EXPECT_EQ(m.TypeChar('7'), HexEditModel::Typed::Changed);
  EXPECT_EQ(Bytes(m), (std::vector<BYTE>{1, 0x72, 3}));
  // A limit below the length becomes the length; -1 never stops.
  HexEditModel low = Make({1, 2, 3}, 1);
  EXPECT_EQ(low.Limit(), 3);
  HexEditModel none = Make({}, -5);
  EXPECT_EQ(none.Limit(), -1);
  Type(none, "0102");
  EXPECT_EQ(Bytes(none), (std::vector<BYTE>{1, 2}));
}

TEST(HexEditModel, BackspaceAndDeleteBeepAtTheDataEnds) {
  HexEditModel m = Make({1, 2, 3});
  EXPECT_EQ(m.TypeChar('\b'), HexEditModel::Typed::Beep);
  m.SetCaret(3, HexEditModel::kHigh);
  EXPECT_EQ(m.KeyDown(kDelete, false, false), HexEditModel::Key::Beep);
  EXPECT_EQ(m.TypeChar('\b'), HexEditModel::Typed::Changed);
  EXPECT_EQ(Bytes(m), (std::vector<BYTE>{1, 2}));
  EXPECT_EQ(m.Caret(), 2);
  m.SetCaret(0, HexEditModel::kHigh);
  EXPECT_EQ(m.KeyDown(kDelete, false, false), HexEditModel::Key::Handled);
  EXPECT_EQ(Bytes(m), (std::vector<BYTE>{2}));
}

TEST(HexEditModel, InsertAddsZeroBytesForTheSelectionOrOne) {
  HexEditModel m = Make({1, 2, 3});
  m.SetCaret(1, HexEditModel::kHigh);
  m.KeyDown(kInsert, false, false);
  EXPECT_EQ(Bytes(m), (std::vector<BYTE>{1, 0, 2, 3}));
  m.SetSelection(2, 4);
  m.KeyDown(kInsert, false, false);
  EXPECT_EQ(Bytes(m), (std::vector<BYTE>{1, 0, 0, 0, 2, 3}));
  EXPECT_FALSE(m.HasSelection());
}

TEST(HexEditModel, ArrowsWalkNibblesAndStayInTheData) {
  struct Step {
    UINT key;
    int caret;
    int area;
  };
  HexEditModel m = Make(std::vector<BYTE>(20, 0xAA));
  const std::vector<Step> steps = {
      {kLeft, 0, HexEditModel::kHigh},  {kUp, 0, HexEditModel::kHigh},     {kRight, 0, HexEditModel::kLow},
      {kRight, 1, HexEditModel::kHigh}, {kLeft, 0, HexEditModel::kLow},    {kDown, 8, HexEditModel::kLow},
      {kDown, 16, HexEditModel::kLow},  {kDown, 20, HexEditModel::kLow},   {kRight, 20, HexEditModel::kLow},
      {kHome, 16, HexEditModel::kHigh}, {kEnd, 20, HexEditModel::kHigh},   {kUp, 12, HexEditModel::kHigh},
      {kEnd, 15, HexEditModel::kHigh},  {kHome, 8, HexEditModel::kHigh},
  };
  for (const Step& s : steps) {
    m.KeyDown(s.key, false, false);
    EXPECT_EQ(m.Caret(), s.caret) << s.key;
    EXPECT_EQ(m.CaretArea(), s.area) << s.key;
    EXPECT_GE(m.Caret(), 0);
    EXPECT_LE(m.Caret(), m.Length());
  }
}

TEST(HexEditModel, ShiftArrowsSelectFromTheCaret) {
  HexEditModel m = Make({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
  m.SetCaret(2, HexEditModel::kHigh);
  m.KeyDown(kRight, true, false);  // low nibble of 2: byte 2 selected
  int from = 0;
  int to = 0;
  ASSERT_TRUE(m.Normalised(&from, &to));
  EXPECT_EQ(from, 2);
  EXPECT_EQ(to, 3);
  m.KeyDown(kDown, true, false);
  ASSERT_TRUE(m.Normalised(&from, &to));
  EXPECT_EQ(to, 10);  // the end is cut to the data
  m.KeyDown(kLeft, false, false);
  EXPECT_FALSE(m.HasSelection());
  // Character area: Left twice from 5 selects 3 and 4.
  m.SetCaret(5, HexEditModel::kChars);
  m.KeyDown(kLeft, true, false);
  m.KeyDown(kLeft, true, false);
  ASSERT_TRUE(m.Normalised(&from, &to));
  EXPECT_EQ(from, 3);
  EXPECT_EQ(to, 5);
  // Shift+Ctrl+End takes in the rest of the data.
  m.KeyDown(kEnd, true, true);
  ASSERT_TRUE(m.Normalised(&from, &to));
  EXPECT_EQ(from, 5);
  EXPECT_EQ(to, 10);
}

TEST(HexEditModel, TabWalksTheAreasThenLeaves) {
  HexEditModel m = Make({1});
  m.SetCaret(0, HexEditModel::kAddress);
  EXPECT_EQ(m.KeyDown(kTab, false, false), HexEditModel::Key::Handled);
  EXPECT_EQ(m.CaretArea(), HexEditModel::kHigh);
  EXPECT_EQ(m.KeyDown(kTab, false, false), HexEditModel::Key::Handled);
  EXPECT_EQ(m.CaretArea(), HexEditModel::kChars);
  EXPECT_EQ(m.KeyDown(kTab, false, false), HexEditModel::Key::FocusNext);
  EXPECT_EQ(m.KeyDown(kTab, true, false), HexEditModel::Key::Handled);
  EXPECT_EQ(m.CaretArea(), HexEditModel::kHigh);
  EXPECT_EQ(m.KeyDown(kTab, true, false), HexEditModel::Key::FocusPrev);
}

TEST(HexEditModel, TheViewFollowsTheCaretAndTheTopStaysOnWholeRows) {
  std::vector<BYTE> data(128 * 1024, 0x5A);
  HexEditModel m = Make(data);  // 4 rows on screen
  EXPECT_EQ(m.ScreenRows(), 4);
  for (int i = 0; i < 4; ++i) m.KeyDown(kDown, false, false);
  EXPECT_EQ(m.Caret(), 32);
  EXPECT_EQ(m.Top(), 8);
  m.KeyDown(kNext, false, false);
  EXPECT_EQ(m.Top(), 40);
  EXPECT_EQ(m.Caret(), 64);
  m.KeyDown(kEnd, false, true);
  EXPECT_EQ(m.Caret(), m.Length());
  EXPECT_EQ(m.Top(), m.MaxTop());
  EXPECT_EQ(m.Top() % 8, 0);
  EXPECT_LE(m.Top(), m.Length());
  m.KeyDown(kNext, false, false);
  EXPECT_EQ(m.Caret(), m.Length());
  m.KeyDown(kHome, false, true);
  EXPECT_EQ(m.Caret(), 0);
  EXPECT_EQ(m.Top(), 0);
  m.KeyDown(kPrior, false, false);
  EXPECT_EQ(m.Caret(), 0);
  m.SetTop(1000003);
  EXPECT_EQ(m.Top(), m.MaxTop());
  m.SetTop(-8);
  EXPECT_EQ(m.Top(), 0);
}

// Page Up and Page Down move the view a page and the caret with it, but only where the caret
// lands in the data: a page before the start or after the end leaves it where it is.
TEST(HexEditModel, PagingTakesTheCaretAlongOnlyWhereItLandsInTheData) {
  const struct {
    int caret;
    UINT key;
    int caretAfter;
    int topAfter;
  } cases[] = {
      {20, kPrior, 20, 0},     // on the first page: the view stays, so does the caret
      {20, kNext, 52, 32},     // a page on: four rows of eight
      {52, kPrior, 20, 0},     // and back
      {100, kNext, 100, 80},   // the last page: the view stays at its end, so does the caret
      {68, kNext, 100, 80},    // a page on lands on the data's last row; the view goes to its end
      {104, kNext, 104, 80},   // the end position itself stays
      {31, kPrior, 31, 0},     // one short of a page from the start
      {32, kPrior, 0, 0},      // exactly a page from the start
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << "caret " << k.caret << ", key " << k.key);
    HexEditModel m = Make(std::vector<BYTE>(104, 7));  // 13 full rows and the end row
    m.SetCaret(k.caret, HexEditModel::kHigh);
    m.SetTop(k.caret / 32 * 32);
    m.KeyDown(k.key, false, false);
    EXPECT_EQ(m.Caret(), k.caretAfter);
    EXPECT_EQ(m.Top(), k.topAfter);
  }
}

TEST(HexEditModel, DeletingAtTheEndOfAScrolledViewKeepsTheTopInTheData) {
  HexEditModel m = Make(std::vector<BYTE>(100, 1));
  m.KeyDown(kEnd, false, true);
  const int topBefore = m.Top();
  EXPECT_GT(topBefore, 0);
  m.SetSelection(10, 100);
  m.KeyDown(kDelete, false, false);
  EXPECT_EQ(m.Length(), 10);
  EXPECT_EQ(m.Caret(), 10);
  EXPECT_LE(m.Top(), m.Length());
  EXPECT_EQ(m.Top(), 0);  // two rows of data and the end row fit on screen
}

TEST(HexEditModel, HitTestMapsPointsToCells) {
  struct Case {
    int x;
    int y;
    bool hit;
    int offset;
    int area;
  };
  HexEditModel m = Make(std::vector<BYTE>(20, 0));
  // Address 0..89 (8 digits + gap), hex from 90, 24 cells; characters from 330, 8 cells.
  const std::vector<Case> cases = {
      {5, 20, true, 8, HexEditModel::kAddress},  {95, 0, true, 0, HexEditModel::kHigh},
      {105, 0, true, 0, HexEditModel::kLow},     {115, 0, true, 1, HexEditModel::kHigh},
      {85, 0, true, 0, HexEditModel::kHigh},     {335, 17, true, 8, HexEditModel::kChars},
      {405, 0, true, 7, HexEditModel::kChars},   {415, 0, false, 0, 0},
      {105, 50, true, 20, HexEditModel::kHigh},  {335, 60, true, 20, HexEditModel::kChars},
  };
  for (const Case& c : cases) {
    int offset = -1;
    int area = -1;
    EXPECT_EQ(m.HitTest(POINT{c.x, c.y}, &offset, &area), c.hit) << c.x << "," << c.y;
    if (!c.hit) continue;
    EXPECT_EQ(offset, c.offset) << c.x << "," << c.y;
    EXPECT_EQ(area, c.area) << c.x << "," << c.y;
  }
  // The caret's cell goes back to the same place.
  m.SetCaret(9, HexEditModel::kLow);
  const POINT p = m.CaretPoint();
  EXPECT_EQ(p.x, 90 + 4 * 10);
  EXPECT_EQ(p.y, 16);
}

TEST(HexEditModel, NarrowAddressesAndHiddenColumnsMoveTheColumns) {
  HexEditModel m = Make({1});
  m.SetOptions(true, true, true, false);
  EXPECT_EQ(m.HexX(), 50);
  EXPECT_EQ(m.CharsX(), 50 + 240);
  m.SetOptions(false, false, true, true);
  EXPECT_EQ(m.HexX(), 0);
  EXPECT_EQ(m.CharsX(), 0);
  m.SetOptions(true, true, true, true);
  m.SetClientSize(90 + 300, 64);
  EXPECT_EQ(m.AutoBytesPerRow(), 6);  // (2/3 of 300) / 30
  m.SetOptions(true, true, false, true);
  EXPECT_EQ(m.AutoBytesPerRow(), 10);
  m.SetOptions(true, false, true, true);
  EXPECT_EQ(m.AutoBytesPerRow(), 30);
}

TEST(HexEditModel, SelectionTextForEachColumn) {
  HexEditModel m = Make({0x00, 0x41, 0x7F});
  m.SetSelection(3, 0);  // backwards: normalised
  EXPECT_EQ(m.SelectionText(), "00 41 7F ");
  m.SetCaret(0, HexEditModel::kChars);
  EXPECT_EQ(m.SelectionText(), ".A.");
}

TEST(HexEditModel, RowTextsPadAShortRow) {
  HexEditModel m = Make({0xDE, 0xAD, 0x20});
  m.SetAddressBase(0x1000);
  std::string address;
  std::string hex;
  std::string chars;
  m.RowText(0, &address, &hex, &chars);
  EXPECT_EQ(address, "00001000");
  EXPECT_EQ(hex, "DE AD 20                ");
  EXPECT_EQ(chars, ".. ");
  m.SetOptions(true, true, true, false);
  m.RowText(0, &address, &hex, &chars);
  EXPECT_EQ(address, "1000");
}

TEST(HexEditModel, PasteReplacesTheSelectionOrInsertsAfterALowNibble) {
  const BYTE clip[] = {0xAA, 0xBB};
  HexEditModel m = Make({1, 2, 3, 4});
  m.SetCaret(1, HexEditModel::kLow);
  m.Paste(clip, 2);
  EXPECT_EQ(Bytes(m), (std::vector<BYTE>{1, 2, 0xAA, 0xBB, 3, 4}));
  EXPECT_EQ(m.Caret(), 1);
  m.SetSelection(0, 4);
  m.Paste(clip, 1);
  EXPECT_EQ(Bytes(m), (std::vector<BYTE>{0xAA, 3, 4}));
  EXPECT_FALSE(m.HasSelection());
  EXPECT_LE(m.Caret(), m.Length());
}

TEST(HexEditModel, NoDataMeansNoTyping) {
  HexEditModel m;
  EXPECT_EQ(m.TypeChar('1'), HexEditModel::Typed::Ignored);
  EXPECT_EQ(m.KeyDown(kDown, false, false), HexEditModel::Key::Ignored);
  BYTE out[4] = {9, 9, 9, 9};
  EXPECT_EQ(m.GetData(out, 4), 0);
  EXPECT_EQ(out[0], 9);
}

}  // namespace
