#include <gtest/gtest.h>

#include <QFontInfo>
#include <QImage>
#include <cstring>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiInternal.h"
#include "platform/gdi/Surface.h"

namespace {

struct TextDc {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bmp = CreateBitmap(200, 60, 1, 32, nullptr);
  HFONT font;
  HGDIOBJ oldBmp, oldFont;
  TextDc(const char* face, LONG height, LONG escapement = 0) {
    LOGFONT lf;
    lf.lfHeight = height;
    lf.lfEscapement = escapement;
    lf.lfWeight = FW_NORMAL;
    std::strcpy(lf.lfFaceName, face);
    font = CreateFontIndirect(&lf);
    oldBmp = SelectObject(dc, bmp);
    oldFont = SelectObject(dc, font);
    Clear();
  }
  ~TextDc() {
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBmp);
    DeleteObject(font);
    DeleteObject(bmp);
    DeleteDC(dc);
  }
  void Clear() {
    RECT r{0, 0, 200, 60};
    FillSolidRect(dc, &r, RGB(255, 255, 255));
    SetBkMode(dc, TRANSPARENT);
  }
  // The box of pixels that are not white.
  RECT Ink() {
    RECT box{1000, 1000, -1, -1};
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 200; ++x)
        if (GetPixel(dc, x, y) != RGB(255, 255, 255)) {
          box.left = std::min<LONG>(box.left, x);
          box.top = std::min<LONG>(box.top, y);
          box.right = std::max<LONG>(box.right, x + 1);
          box.bottom = std::max<LONG>(box.bottom, y + 1);
        }
    return box;
  }
};

TEST(Text, FacesAreSubstitutedByTheTable) {
  struct Case {
    const char* face;
    const char* expected;
  } cases[] = {{"Arial", "Liberation Sans"},      {"Tahoma", "Liberation Sans"},
               {"MS Sans Serif", "Liberation Sans"}, {"ms sans serif", "Liberation Sans"},
               {"Courier New", "Liberation Mono"}, {"Times New Roman", "Liberation Serif"},
               {"Unknown Face", "Liberation Sans"}};
  for (auto& c : cases) EXPECT_EQ(SubstituteFace(c.face), CString(c.expected)) << c.face;
}

// Liberation Mono advances every character by 0.6 em: 12 pixels at a 20-pixel em.
TEST(Text, MonospacedExtentsAreKnown) {
  TextDc t("Courier New", -20);
  SIZE s;
  ASSERT_TRUE(GetTextExtentPoint32(t.dc, "ABCDE", 5, &s));
  EXPECT_EQ(s.cx, 60);
  TEXTMETRIC tm;
  ASSERT_TRUE(GetTextMetrics(t.dc, &tm));
  EXPECT_EQ(s.cy, tm.tmHeight);
  EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
  EXPECT_EQ(tm.tmAveCharWidth, 12);
  EXPECT_GE(tm.tmHeight, 20);
  EXPECT_LE(tm.tmHeight, 26);
  EXPECT_EQ(tm.tmInternalLeading, tm.tmHeight - 20);
}

TEST(Text, PositiveHeightIsTheCellHeight) {
  TextDc t("Arial", 16);
  TEXTMETRIC tm;
  GetTextMetrics(t.dc, &tm);
  EXPECT_NEAR(tm.tmHeight, 16, 1);
  TextDc n("Arial", -16);
  TEXTMETRIC tn;
  GetTextMetrics(n.dc, &tn);
  EXPECT_GT(tn.tmHeight, tm.tmHeight);  // a character height of 16 makes a taller cell
}

TEST(Text, DrawTextAlignsInsideTheRectangle) {
  TextDc t("Courier New", -20);
  struct Case {
    UINT format;
    int expectLeft;  // where the 60-pixel run starts in a rectangle from 10 to 190
  } cases[] = {{DT_LEFT | DT_SINGLELINE, 10}, {DT_CENTER | DT_SINGLELINE, 70}, {DT_RIGHT | DT_SINGLELINE, 130}};
  for (auto& c : cases) {
    t.Clear();
    RECT r{10, 0, 190, 60};
    DrawText(t.dc, "HHHHH", 5, &r, c.format);
    RECT ink = t.Ink();
    // The ink of an 'H' lies within its 12-pixel cell, a pixel or two in from each side.
    EXPECT_GE(ink.left, c.expectLeft) << c.format;
    EXPECT_LE(ink.left, c.expectLeft + 3) << c.format;
    EXPECT_LE(ink.right, c.expectLeft + 60) << c.format;
    EXPECT_GE(ink.right, c.expectLeft + 57) << c.format;
  }
  // Vertical centring puts the cell in the middle.
  TEXTMETRIC tm;
  GetTextMetrics(t.dc, &tm);
  t.Clear();
  RECT r{0, 0, 200, 60};
  int h = DrawText(t.dc, "H", 1, &r, DT_SINGLELINE | DT_VCENTER);
  RECT ink = t.Ink();
  const int cellTop = (60 - tm.tmHeight) / 2;
  EXPECT_GE(ink.top, cellTop);
  EXPECT_LE(ink.bottom, cellTop + tm.tmAscent + 1);
  EXPECT_EQ(h, cellTop + tm.tmHeight);
}

TEST(Text, EllipsisAndPrefixesChangeTheMeasuredRun) {
  TextDc t("Courier New", -20);
  struct Case {
    const char* text;
    UINT format;
    int width;  // of a rectangle 66 pixels wide (five and a half characters)
  } cases[] = {
      {"ABCDEFGHIJ", DT_SINGLELINE | DT_CALCRECT, 120},
      {"ABCDEFGHIJ", DT_SINGLELINE | DT_CALCRECT | DT_END_ELLIPSIS, 60},  // "AB..."
      {"&File", DT_SINGLELINE | DT_CALCRECT, 48},
      {"&File", DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX, 60},
      {"A&&B", DT_SINGLELINE | DT_CALCRECT, 36},
      {"ABC", DT_SINGLELINE | DT_CALCRECT | DT_END_ELLIPSIS, 36},  // fits: unchanged
  };
  for (auto& c : cases) {
    RECT r{0, 0, 66, 30};
    DrawText(t.dc, c.text, -1, &r, c.format);
    EXPECT_EQ(r.right - r.left, c.width) << c.text << " " << c.format;
  }
  // Drawn with an ellipsis, nothing lands outside the rectangle.
  t.Clear();
  RECT r{0, 0, 66, 30};
  DrawText(t.dc, "ABCDEFGHIJ", -1, &r, DT_SINGLELINE | DT_END_ELLIPSIS);
  EXPECT_LE(t.Ink().right, 60);
  // An '&' prefix underlines its character.
  t.Clear();
  RECT u{0, 0, 100, 30};
  DrawText(t.dc, "&File", -1, &u, DT_SINGLELINE);
  RECT withLine = t.Ink();
  t.Clear();
  DrawText(t.dc, "File", -1, &u, DT_SINGLELINE);
  EXPECT_GT(withLine.bottom, t.Ink().bottom);
}

// A path carries a letter Windows-1252 lacks as a mark and digits: measured
// and drawn, it is the one letter.
TEST(Text, APathsMarkedLetterIsMeasuredAndDrawnAsTheLetter) {
  TextDc t("Courier New", -20);
  const char name[] = "\x81" "000141\xF3" "d\x81" "00017A";  // "Łódź" as a path carries it
  const int length = static_cast<int>(std::strlen(name));
  EXPECT_EQ(gdi::ToQString(name, length), QString::fromUtf8("\u0141\u00f3d\u017a"));
  SIZE s;
  ASSERT_TRUE(GetTextExtentPoint32(t.dc, name, length, &s));
  EXPECT_EQ(s.cx, 48);
  RECT r{0, 0, 200, 30};
  DrawText(t.dc, name, length, &r, DT_SINGLELINE | DT_NOPREFIX);
  EXPECT_LE(t.Ink().right, 48);
}

TEST(Text, WordBreakWrapsAndCalcRectCountsTheLines) {
  TextDc t("Courier New", -20);
  TEXTMETRIC tm;
  GetTextMetrics(t.dc, &tm);
  RECT r{0, 0, 100, 0};  // eight characters a line
  int h = DrawText(t.dc, "one two three four", -1, &r, DT_WORDBREAK | DT_CALCRECT);
  EXPECT_EQ(h, 3 * tm.tmHeight);  // "one two" / "three" / "four"
  EXPECT_EQ(r.bottom, 3 * tm.tmHeight);
  EXPECT_EQ(r.right, 84);  // the widest line, "one two"
}

TEST(Text, OpaqueBackgroundFillsTheCellAndTextOutAlignsToTheBaseline) {
  TextDc t("Courier New", -20);
  TEXTMETRIC tm;
  GetTextMetrics(t.dc, &tm);
  SetBkMode(t.dc, OPAQUE);
  SetBkColor(t.dc, RGB(0, 0, 255));
  TextOut(t.dc, 5, 5, "ii", 2);
  EXPECT_EQ(GetPixel(t.dc, 5, 5), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(t.dc, 28, 5 + tm.tmHeight - 1), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(t.dc, 29, 5), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(t.dc, 5, 5 + tm.tmHeight), RGB(255, 255, 255));
  t.Clear();
  SetTextAlign(t.dc, TA_BASELINE | TA_RIGHT);
  TextOut(t.dc, 100, 40, "H", 1);
  RECT ink = t.Ink();
  EXPECT_EQ(ink.bottom, 40);  // an 'H' sits on the baseline
  EXPECT_LE(ink.right, 100);
  EXPECT_GE(ink.right, 97);
}

TEST(Text, EscapementRotatesTheRun) {
  TextDc flat("Arial", -16);
  TextOut(flat.dc, 20, 10, "WWW", 3);
  RECT a = flat.Ink();
  TextDc up("Arial", -16, 900);
  TextOut(up.dc, 20, 55, "WWW", 3);
  RECT b = up.Ink();
  EXPECT_GT(a.right - a.left, a.bottom - a.top);
  EXPECT_GT(b.bottom - b.top, b.right - b.left);
  EXPECT_LE(b.bottom, 56);  // drawn upwards from the reference point
  EXPECT_NEAR(b.bottom - b.top, a.right - a.left, 2);
}

TEST(Text, ClippedExtTextOutStaysInItsRectangle) {
  TextDc t("Courier New", -20);
  RECT r{10, 0, 40, 30};
  ExtTextOut(t.dc, 10, 0, ETO_CLIPPED, &r, "WWWWWWWW", 8, nullptr);
  RECT ink = t.Ink();
  EXPECT_GE(ink.left, 10);
  EXPECT_LE(ink.right, 40);
  t.Clear();
  SetBkColor(t.dc, RGB(0, 255, 0));
  ExtTextOut(t.dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
  EXPECT_EQ(GetPixel(t.dc, 10, 0), RGB(0, 255, 0));
  EXPECT_EQ(GetPixel(t.dc, 39, 29), RGB(0, 255, 0));
  EXPECT_EQ(GetPixel(t.dc, 40, 29), RGB(255, 255, 255));
}

// Font files are loaded as a family and slant are first asked for: each one
// drawn later still gets its own face, weight and slant.
TEST(Text, EachFamilyWeightAndSlantResolvesToItsOwnFace) {
  struct Case {
    const char* face;
    int weight;
    bool italic;
    const char* family;
  } cases[] = {
      {"Times New Roman", FW_BOLD, true, "Liberation Serif"}, {"Courier New", FW_NORMAL, true, "Liberation Mono"},
      {"Courier New", FW_BOLD, false, "Liberation Mono"},     {"Arial", FW_NORMAL, false, "Liberation Sans"},
      {"Tahoma", FW_BOLD, true, "Liberation Sans"},           {"Times New Roman", FW_NORMAL, false, "Liberation Serif"},
  };
  for (const auto& c : cases) {
    LOGFONT lf{};
    lf.lfHeight = -20;
    lf.lfWeight = c.weight;
    lf.lfItalic = c.italic;
    std::strcpy(lf.lfFaceName, c.face);
    const QFontInfo info(gdi::FontFor(lf));
    EXPECT_EQ(info.family().toStdString(), c.family) << c.face;
    EXPECT_EQ(info.bold(), c.weight >= FW_BOLD) << c.face;
    EXPECT_EQ(info.italic(), c.italic) << c.face;
  }
}

}  // namespace
