// Version-1 function data of functions 1 to 5, the fade text, the parameter
// words and widget rectangles.
#include <gtest/gtest.h>

#include <array>
#include <climits>

#include "pageeditor/PortParams.h"
#include "pageeditor/TPPageOb.h"
#include "pageeditor/TPWidgetFuncData.h"
#include "pageeditor/WidgetRect.h"

namespace {
using FunctionImage = std::array<BYTE, 32>;

// Every byte starts at the same given value, so a byte the encoder leaves alone can be told from
// one it wrote as zero.
FunctionImage Filled(BYTE value) {
  FunctionImage image;
  image.fill(value);
  return image;
}
}  // namespace

// Presets count from 1 and go eight to a bank; within a bank the first four have codes 0 to 3 and
// the next four 10 to 13. Preset 14 gives 13 = 1 * 8 + 5, so bank 1 and, for place 5 counted from
// 0, code 11. Preset 255 gives 254 = 31 * 8 + 6, so bank 31 and code 12. CodeToPreset must undo
// this exactly.
TEST(WidgetFunctionData, PresetCodesAndBanks) {
  struct Case {
    int preset;
    BYTE code, bank;
  } cases[] = {{1, 0, 0}, {4, 3, 0},  {5, 10, 0},  {8, 13, 0},
               {9, 0, 1}, {12, 3, 1}, {14, 11, 1}, {255, 12, 31}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.preset);
    BYTE code = 0, bank = 0;
    PresetToCode(c.preset, &code, &bank);
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(bank, c.bank);
    EXPECT_EQ(CodeToPreset(code, bank), c.preset);
  }
}

// Each case: the fields set, the function, and the bytes expected at their
// places; every other byte of the image stays as it was (0xEE).
TEST(WidgetFunctionData, EncodesTheBytesOfEachFunction) {
  // The setter is a plain function pointer, so the lambdas in the table cannot capture anything.
  // Each one changes a freshly constructed object, and bytes of fields it does not set are
  // expected at the constructor's defaults.
  struct Case {
    const char* name;
    int function;
    void (*set)(CTPWidgetFuncData&);
    std::vector<std::pair<int, BYTE>> bytes;
  };
  // Preset fades are stored in units of 20 ms, low byte at 6 and high byte at 8: 6000 ms is 300
  // units, 0x012C, so 44 and 1. Level fades have byte 9 alone, in units of 100 ms, so 30000 ms
  // would be 300 and is held at 255. The link area and the event number go high byte first, and
  // the channel is stored less one.
  const Case cases[] = {
      {"preset 14, fade 2 s",
       1,
       [](CTPWidgetFuncData& f) {
         f.m_nPreset = 14;
         f.m_nFade = 2000;
         f.m_nArea = 5;
         f.m_nJoin = 0xFF;
         f.m_nBaseLinkArea = 0xFFFF;
       },
       {{4, 0x1C}, {5, 5}, {6, 100}, {7, 0x0B}, {8, 0}, {9, 1}, {10, 0xFF}, {12, 0xFF}, {13, 0xFF}}},
      {"preset 12, fade 6 s",
       1,
       [](CTPWidgetFuncData& f) {
         f.m_nPreset = 12;
         f.m_nFade = 6000;
         f.m_nArea = 1;
         f.m_nBaseLinkArea = 0x0102;
       },
       {{4, 0x1C}, {5, 1}, {6, 44}, {7, 0x03}, {8, 1}, {9, 1}, {10, 0xFF}, {12, 0x01}, {13, 0x02}}},
      {"preset fade 25:00.00 is capped at 65535 units",
       1,
       [](CTPWidgetFuncData& f) { f.m_nFade = 1500000; },
       {{4, 0x1C}, {5, 1}, {6, 0xFF}, {7, 0}, {8, 0xFF}, {9, 0}, {10, 0xFF}, {12, 0}, {13, 1}}},
      {"channel level 100 %",
       2,
       [](CTPWidgetFuncData& f) {
         f.m_nChannel = 3;
         f.m_nLevel = 1;
         f.m_nFade = 30000;
         f.m_nArea = 7;
         f.m_nJoin = 0x0F;
         f.m_nBaseLinkArea = 0xFFFF;
       },
       {{4, 0x1C}, {5, 7}, {6, 2}, {7, 0x71}, {8, 1}, {9, 255}, {10, 0x0F}, {12, 0xFF}, {13, 0xFF}}},
      {"Varnet message",
       3,
       [](CTPWidgetFuncData& f) {
         for (int i = 0; i < 7; ++i) f.m_message[i] = 0x10 + i;
       },
       {{4, 0x10}, {5, 0x11}, {6, 0x12}, {7, 0x13}, {8, 0x14}, {9, 0x15}, {10, 0x16}}},
      {"task",
       4,
       [](CTPWidgetFuncData& f) {
         f.m_nTaskFunction = 2;
         f.m_nTaskNumber = 64;
       },
       {{2, 2}, {3, 0}, {4, 64}}},
      {"event",
       5,
       [](CTPWidgetFuncData& f) {
         f.m_nEventFunction = 1;
         f.m_nEventNumber = 0x0102;
       },
       {{2, 1}, {3, 1}, {4, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CTPWidgetFuncData f;
    c.set(f);
    FunctionImage image = Filled(0xEE);
    f.ToBytes(image.data(), c.function);
    // Starting from the same filler makes the comparison cover the whole image: a write to a place
    // the case does not list, such as byte 11 of a preset, fails it.
    FunctionImage expected = Filled(0xEE);
    for (auto [at, v] : c.bytes) expected[static_cast<size_t>(at)] = v;
    EXPECT_EQ(image, expected);
  }
}

// Decoding first puts the fields back to defaults of its own, which differ from the constructor's:
// the link area becomes 0xFFFF instead of 1, the first message byte 0x1C instead of 0. One object
// can so be decoded into repeatedly without keeping values of an earlier function, as the stale
// task number 99 shows.
TEST(WidgetFunctionData, DecodesAndResetsToTheDecodingDefaults) {
  FunctionImage preset{};
  preset[5] = 5;
  preset[6] = 44;
  preset[7] = 0x0B;
  preset[8] = 1;
  preset[9] = 1;
  preset[10] = 0x7F;
  preset[12] = 0x00;
  preset[13] = 0x0A;
  CTPWidgetFuncData f;
  f.m_nTaskNumber = 99;
  f.FromBytes(preset.data(), 1);
  EXPECT_EQ(f.m_nPreset, 14);
  // The high byte counts 256 units of 20 ms, 5120 ms, which with 44 units makes 6000 ms.
  EXPECT_EQ(f.m_nFade, 44 * 20 + 5120);
  EXPECT_EQ(f.m_nJoin, 0x7F);
  EXPECT_EQ(f.m_nBaseLinkArea, 10);
  EXPECT_EQ(f.m_nTaskNumber, 0);

  FunctionImage level{};
  level[6] = 11;
  level[8] = 255;
  level[9] = 20;
  f.FromBytes(level.data(), 2);
  EXPECT_EQ(f.m_nChannel, 12);
  EXPECT_EQ(f.m_nLevel, 255);
  EXPECT_EQ(f.m_nFade, 2000);

  f.FromBytes(level.data(), 7);  // only resets
  EXPECT_EQ(f.m_nBaseLinkArea, 0xFFFF);
  EXPECT_EQ(f.m_message[0], 0x1C);
  EXPECT_EQ(f.m_message[2], 0x64);
  EXPECT_EQ(f.m_message[6], 0xFF);

  f.m_nArea = 42;
  // A null source must leave the object as it was, without even the reset.
  f.FromBytes(nullptr, 1);
  EXPECT_EQ(f.m_nArea, 42);
  CTPWidgetFuncData fresh;
  EXPECT_EQ(fresh.m_nBaseLinkArea, 1);
  EXPECT_EQ(fresh.m_message[0], 0);
}

// Hundredths are cut, not rounded (59999 ms gives 59.99), and the minutes appear from 60000 ms on.
TEST(WidgetFunctionData, FadeTextFormat) {
  struct Case {
    int ms;
    const char* text;
  } cases[] = {{0, "0.00"},        {2000, "2.00"},        {59999, "59.99"}, {60000, "1:00.00"},
               {80300, "1:20.30"}, {1310700, "21:50.70"}, {-5, "0.00"}};
  for (const Case& c : cases) EXPECT_EQ(FormatFadeText(c.ms), c.text) << c.ms;
}

// The maxima follow from the stored widths: 1310700 ms is 65535 units of 20 ms, 25500 ms is 255
// units of 100 ms. The part after the point is read as a whole number of hundredths, so 1.5 means
// 1 s and 5 hundredths, 1050 ms.
TEST(WidgetFunctionData, FadeTextParse) {
  struct Case {
    const char* text;
    int maxMs;
    int ms;
  } cases[] = {
      {"1:20.30", 1310700, 80300},
      {"2.50", 25500, 2500},
      {"25:00.00", 1310700, 1310700},  // capped
      {"30.00", 25500, 25500},
      {"", 100, 2000},  // the default is not capped
      {"fast", 100, 2000},
      {"5", 25500, 2000},                       // needs the hundredths
      {"-3.00", 25500, 0},                      // nothing below zero
      {"99999999999:00.00", INT_MAX, INT_MAX},  // no overflow
      {" 1.5", 25500, 1050},                    // as the C library scans "%d.%02d"
  };
  for (const Case& c : cases) EXPECT_EQ(ParseFadeText(c.text, c.maxMs), c.ms) << c.text;
  EXPECT_EQ(ParseFadeText(nullptr, 100), 2000);
  // Text keeps only whole hundredths, so the values that must survive the round trip are multiples
  // of 10 ms.
  for (int ms : {0, 990, 2000, 59990, 60000, 80300, 1310700}) {
    EXPECT_EQ(ParseFadeText(FormatFadeText(ms), 1310700), ms) << ms;
  }
}

// The default 0x9C00 has bits 15, 12, 11 and 10 set. With the layout flag at 1, request and follow
// use bits 15 and 12; at 0 they use bits 9 and 8, so the flag must be right before either is
// changed.
TEST(PortParams, DefaultsAndSettingBits) {
  CPortParams p;
  for (int i = 0; i < 4; ++i) EXPECT_EQ(p.GetWord(i), 0x9C00) << i;
  EXPECT_EQ(p.GetLayoutFlag(0), 1);
  EXPECT_EQ(p.GetLayoutFlag(2), 0);
  EXPECT_TRUE(p.IsRequestFromNetwork(0));
  EXPECT_TRUE(p.IsFollowNetwork(0));
  EXPECT_FALSE(p.IsMute(0));

  struct Case {
    const char* name;
    bool (CPortParams::*set)(bool, int);
    BYTE layout;
    WORD bit;
  } cases[] = {
      {"request, layout set", &CPortParams::SetRequestFromNetwork, 1, 1u << 15},
      {"request, layout clear", &CPortParams::SetRequestFromNetwork, 0, 1u << 9},
      {"follow, layout set", &CPortParams::SetFollowNetwork, 1, 1u << 12},
      {"follow, layout clear", &CPortParams::SetFollowNetwork, 0, 1u << 8},
      {"mute", &CPortParams::SetMute, 0, 1u << 14},
      {"bit 13", &CPortParams::SetBit13, 1, 1u << 13},
      {"bit 11", &CPortParams::SetBit11, 0, 1u << 11},
      {"bit 10", &CPortParams::SetBit10, 1, 1u << 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPortParams q;
    q.SetLayoutFlag(c.layout, 2);
    // From an all-zero word the setter may add just its own bit, and from an all-ones word it may
    // clear just that bit. Index 4 lies past the four words and is refused.
    q.SetWord(0, 2);
    EXPECT_TRUE((q.*c.set)(true, 2));
    EXPECT_EQ(q.GetWord(2), c.bit);
    q.SetWord(0xFFFF, 2);
    EXPECT_TRUE((q.*c.set)(false, 2));
    EXPECT_EQ(q.GetWord(2), static_cast<WORD>(~c.bit));
    EXPECT_FALSE((q.*c.set)(true, 4));
  }
  CPortParams both;
  both.SetWord(0, 0);
  both.SetWord(0, 1);
  both.SetWord(0, 2);
  // Index -1 addresses the first two words together; word 2 must stay 0.
  EXPECT_TRUE(both.SetMute(true, -1));
  EXPECT_EQ(both.GetWord(0), 0x4000);
  EXPECT_EQ(both.GetWord(1), 0x4000);
  EXPECT_EQ(both.GetWord(2), 0);
}

// CopyWords takes the words but not the layout flags: flag 0 is cleared in q, yet p keeps its 1.
TEST(PortParams, ResetAndCopyWords) {
  CPortParams p;
  p.SetWord(0x6800, 0);  // mute, bit 13, bit 11
  p.ResetParams();
  EXPECT_EQ(p.GetWord(0), 0x9C00);
  EXPECT_EQ(p.GetWord(3), 0x9C00);
  CPortParams q;
  q.SetLayoutFlag(0, 0);
  q.SetWord(0x1234, 3);
  p.CopyWords(q);
  EXPECT_EQ(p.GetWord(3), 0x1234);
  EXPECT_EQ(p.GetLayoutFlag(0), 1);
}

// The area is 320 x 240, and the smallest size is 5 x 5 for a button and 8 x 30 for a slider. A
// widget that starts inside and runs over is cut: x 300 with width 100 ends at 320. One that
// starts on the far edge keeps its size and moves back, to 220..320. These cases report a change;
// a clamped negative position, a raised minimum or a size limited to the whole area does not.
TEST(WidgetRect, MakeWidgetRect) {
  struct Case {
    int x, y, w, h, kind;
    CRect out;
    bool changed;
  } cases[] = {
      {300, 10, 100, 45, kKindButton, CRect(300, 10, 320, 55), true},
      {320, 10, 100, 45, kKindButton, CRect(220, 10, 320, 55), true},
      {-5, -5, 2, 2, kKindButton, CRect(0, 0, 5, 5), false},
      {10, 10, 20, 10, kKindSlider, CRect(10, 10, 30, 40), false},
      {10, 10, 2, 2, kKindSlider, CRect(10, 10, 18, 40), false},
      {10, 230, 20, 20, kKindButton, CRect(10, 230, 30, 240), true},
      {10, 240, 20, 20, kKindButton, CRect(10, 220, 30, 240), true},
      {0, 0, 500, 500, kKindButton, CRect(0, 0, 320, 240), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.w << "x" << c.h);
    CRect r;
    EXPECT_EQ(MakeWidgetRect(&r, c.x, c.y, c.w, c.h, c.kind), c.changed);
    EXPECT_EQ(r, c.out);
  }
}
