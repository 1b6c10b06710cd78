// Page widgets drawn through the platform DC: golden images of every fill
// and border, picture and title placement in the system font and in a
// proportional font, inverted titles; pixel probes for the rectangle rules,
// the state the drawing leaves behind and the DC-font fallback.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FontFixtures.h"
#include "GoldenImage.h"
#include "GraphicsFixtures.h"
#include "pageeditor/PanelResources.h"
#include "pageeditor/Widget.h"
#include "platform/resources/Resources.h"
#include "project/DeviceInfo.h"
#include "project/OptKRN.h"
#include "tests/pageeditor/PageBytes.h"
#include "tests/support/ProfileFixture.h"

using golden::Canvas;
using golden::MatchesGolden;
using graphics_test::Bytes;
using graphics_test::MemoryProject;
using graphics_test::operator+;

namespace {

constexpr int kWidgetCode = 0x42;
constexpr int kWidgetBox = 7;
constexpr COLORREF kWidgetGround = RGB(200, 228, 200);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kWidgetBlack = RGB(0, 0, 0);
constexpr COLORREF kWidgetWhite = RGB(255, 255, 255);
constexpr COLORREF kYellow = RGB(255, 255, 0);
constexpr char kPropFont[] = "PROPFONTFNT_";
constexpr char kPicture[] = "ARROW___BMP_";
constexpr char kBigPicture[] = "BIGPIC__BMP_";
constexpr int kPropFontNumber = 2;

DWORD Style(int hText, int vText, int border, int fill, int hPicture = 0, int vPicture = 0) {
  return DWORD(hText) | DWORD(vText) << 2 | DWORD(border) << 4 | DWORD(fill) << 6 | DWORD(hPicture) << 12 |
         DWORD(vPicture) << 14;
}

Bytes WidgetWord(int v) {
  return {BYTE(v >> 8), BYTE(v)};
}

// A 14 x 10 arrow pointing right, white on black, with a white corner dot
// top left so that a flipped or shifted picture shows.
std::vector<std::string> ArrowRows() {
  return {
      "#.............", "..............", "......#.......", "......##......", "#############.",
      "##############", "......##......", "......#.......", "..............", ".............#",
  };
}

std::vector<std::string> BigRows() {
  std::vector<std::string> rows;
  for (int y = 0; y < 30; ++y) {
    std::string r;
    for (int x = 0; x < 50; ++x) r += ((x / 5 + y / 5) % 2) ? '#' : '.';
    rows.push_back(r);
  }
  return rows;
}

class WidgetDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    const Bytes list = graphics_test::Text("FONTID") + WidgetWord(1) + WidgetWord(1) + WidgetWord(kPropFontNumber) + WidgetWord(1) +
                       graphics_test::Text(kPropFont);
    ASSERT_NE(project.Put(kWidgetCode, kWidgetBox, "FONTENUMFID_", list), nullptr);
    project.Put(kWidgetCode, kWidgetBox, kPropFont, graphics_test::ProportionalFont());
    project.Put(kWidgetCode, kWidgetBox, kPicture, graphics_test::PanelBitmap(ArrowRows()));
    project.Put(kWidgetCode, kWidgetBox, kBigPicture, graphics_test::PanelBitmap(BigRows()));
  }

  static CTPPageOb Object(const char* tag, int x, int y, int w, int h, DWORD style, const char* title = "",
                          int font = 1) {
    CTPPageOb ob;
    ob.SetTag(tag);
    ob.SetX(x);
    ob.SetY(y);
    ob.SetWidth(w);
    ob.SetHeight(h);
    ob.SetStyle(style);
    ob.SetText(title);
    ob.SetFontId(static_cast<BYTE>(font));
    CDeviceInfo owner;
    owner.m_nDeviceCode = kWidgetCode;
    owner.m_nBox = kWidgetBox;
    ob.SetOwner(owner);
    return ob;
  }

  void Draw(Canvas& canvas, const CTPPageOb& ob, float zoom, int x0 = 0, int y0 = 0) {
    ASSERT_TRUE(widget.SetObject(&ob));
    CDC dc;
    dc.Attach(canvas.dc());
    widget.Draw(&dc, x0, y0, zoom);
    dc.Detach();
  }

  MemoryProject project;
  CPanelProjectScope scope{&project};
  CWidget widget;
};

// ---------------------------------------------------------------- goldens

class WidgetZoom : public WidgetDraw, public ::testing::WithParamInterface<int> {};

// Rows: fill grey, none, black, white. Columns: border flat, double, 3D, none.
TEST_P(WidgetZoom, EveryFillAndBorder) {
  const int z = GetParam();
  Canvas canvas(320 * z, 240 * z, kWidgetGround);
  for (int fill = 0; fill < 4; ++fill)
    for (int border = 0; border < 4; ++border)
      Draw(canvas, Object("<butt>", 8 + 78 * border, 8 + 58 * fill, 64, 44, Style(0, 0, border, fill)), z);
  EXPECT_TRUE(MatchesGolden(canvas.Image(), "fills_borders_z" + std::to_string(z)));
}

// A slider, a text widget, a version-2 button and two objects drawn as outlines.
TEST_P(WidgetZoom, SliderAndOutlines) {
  const int z = GetParam();
  Canvas canvas(200 * z, 120 * z, kWidgetGround);
  Draw(canvas, Object("<slid>", 10, 10, 24, 100, 0), z);
  Draw(canvas, Object("<sld2>", 44, 10, 9, 60, 0), z);
  Draw(canvas, Object("<txt2>", 70, 10, 50, 30, Style(0, 0, 2, 0)), z);
  Draw(canvas, Object("<but2>", 70, 50, 50, 30, Style(0, 0, 2, 2)), z);
  Draw(canvas, Object("<keyp>", 140, 10, 50, 40, Style(0, 0, 3, 2)), z);
  Draw(canvas, Object("<page>", 140, 60, 3, 3, 0), z);
  EXPECT_TRUE(MatchesGolden(canvas.Image(), "slider_outline_z" + std::to_string(z)));
}

// Rows: picture top, centre, bottom. Columns: left, centre, right, and 3.
// The last row: a picture larger than its widget, clipped, at each alignment.
TEST_P(WidgetZoom, PictureAlignments) {
  const int z = GetParam();
  Canvas canvas(280 * z, 220 * z, kWidgetGround);
  const int hs[] = {1, 0, 2, 3};
  const int vs[] = {1, 0, 2};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 4; ++col) {
      CTPPageOb ob = Object("<butt>", 8 + 68 * col, 8 + 50 * row, 60, 40, Style(3, 0, 0, 3, hs[col], vs[row]));
      ob.SetLabel(kPicture, true, 0);
      Draw(canvas, ob, z);
    }
  for (int col = 0; col < 3; ++col) {
    CTPPageOb ob = Object("<text>", 8 + 68 * col, 160, 40, 20, Style(3, 0, 2, 1, hs[col], vs[col]));
    ob.SetLabel(kBigPicture, true, 0);
    Draw(canvas, ob, z);
  }
  EXPECT_TRUE(MatchesGolden(canvas.Image(), "picture_align_z" + std::to_string(z)));
}

// Rows: text top, centre, bottom. Columns: left, centre, right. One-line and
// two-line titles alternate.
TEST_P(WidgetZoom, TextAlignmentsInTheSystemFont) {
  const int z = GetParam();
  Canvas canvas(300 * z, 220 * z, kWidgetGround);
  const int hs[] = {1, 0, 2};
  const int vs[] = {1, 0, 2};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) {
      const char* title = (row + col) % 2 ? "Two lines\r\nof text" : "Abc xyz";
      Draw(canvas, Object("<butt>", 8 + 96 * col, 8 + 70 * row, 88, 62, Style(hs[col], vs[row], 0, 3), title), z);
    }
  EXPECT_TRUE(MatchesGolden(canvas.Image(), "text_system_z" + std::to_string(z)));
}

// The fixture font: 'M' and 'N' with x offsets 0 and 1, code 199 small and
// lifted by its y offset, 200 wide, 201 listed but not in the file, 'A' not
// listed; the absent ones take no room.
TEST_P(WidgetZoom, TextAlignmentsInAProportionalFont) {
  const int z = GetParam();
  Canvas canvas(300 * z, 220 * z, kWidgetGround);
  const int hs[] = {1, 0, 2};
  const int vs[] = {1, 0, 2};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) {
      const char* title = (row + col) % 2 ? "MN\xC7N\nN\xC8M" : "MAN\xC9\xC7M";
      Draw(canvas,
           Object("<butt>", 8 + 96 * col, 8 + 70 * row, 88, 62, Style(hs[col], vs[row], 0, 3), title,
                  kPropFontNumber),
           z);
    }
  EXPECT_TRUE(MatchesGolden(canvas.Image(), "text_proportional_z" + std::to_string(z)));
}

// Columns: fill black (inverted), white, grey, none. Rows: system font,
// proportional font.
TEST_P(WidgetZoom, InvertedTextOnBlack) {
  const int z = GetParam();
  Canvas canvas(300 * z, 100 * z, kWidgetGround);
  const int fills[] = {CWidget::kFillBlack, CWidget::kFillWhite, CWidget::kFillGrey, CWidget::kFillNone};
  for (int col = 0; col < 4; ++col) {
    Draw(canvas, Object("<butt>", 8 + 72 * col, 8, 64, 40, Style(0, 0, 2, fills[col]), "On\nOff"), z);
    Draw(canvas, Object("<text>", 8 + 72 * col, 54, 64, 40, Style(0, 0, 0, fills[col]), "MN\nNM", kPropFontNumber),
         z);
  }
  EXPECT_TRUE(MatchesGolden(canvas.Image(), "text_inverted_z" + std::to_string(z)));
}

INSTANTIATE_TEST_SUITE_P(Zooms, WidgetZoom, ::testing::Values(1, 2),
                         [](const testing::TestParamInfo<int>& info) { return "z" + std::to_string(info.param); });

}  // namespace

namespace {

// ---------------------------------------------------------------- probes

int CountColour(const Canvas& canvas, COLORREF colour, int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1) {
  if (x1 < 0) x1 = canvas.width();
  if (y1 < 0) y1 = canvas.height();
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += canvas.At(x, y) == colour;
  return n;
}

TEST_F(WidgetDraw, RectanglesAreKeptOnTheScreen) {
  struct Case {
    int y, h, firstRow, lastRow;
  };
  // A widget at the bottom edge moves up to keep its height; one pixel
  // above it the rectangle keeps its place and is cut at the edge.
  const Case cases[] = {{240, 45, 195, 239}, {239, 45, 239, 239}, {100, 20, 100, 119}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.y);
    Canvas canvas(330, 250, kWidgetGround);
    Draw(canvas, Object("<butt>", 10, c.y, 20, c.h, Style(3, 0, 3, 2)), 1.0f);
    int first = -1;
    int last = -1;
    for (int y = 0; y < canvas.height(); ++y)
      if (canvas.At(15, y) == kWidgetBlack) {
        if (first < 0) first = y;
        last = y;
      }
    EXPECT_EQ(c.firstRow, first);
    EXPECT_EQ(c.lastRow, last);
  }
}

TEST_F(WidgetDraw, AnEmptyButtonDrawsNothing) {
  Canvas canvas(100, 100, kWidgetGround);
  Draw(canvas, Object("<butt>", 10, 10, 50, 30, Style(0, 0, 3, 1)), 1.0f);
  Draw(canvas, Object("<text>", 10, 10, 50, 30, Style(0, 0, 3, 1)), 2.0f);
  EXPECT_EQ(100 * 100, CountColour(canvas, kWidgetGround));
}

TEST_F(WidgetDraw, AHiddenTitleLeavesFillAndBorder) {
  for (int font : {1, kPropFontNumber}) {
    Canvas hidden(100, 60, kWidgetGround);
    Canvas untitled(100, 60, kWidgetGround);
    Draw(hidden, Object("<text>", 10, 10, 60, 30, Style(3, 0, 0, 3), "MN Title", font), 1.0f);
    Draw(untitled, Object("<text>", 10, 10, 60, 30, Style(1, 0, 0, 3), "", font), 1.0f);
    EXPECT_EQ(untitled.Image(), hidden.Image());
    EXPECT_EQ(kBlue, hidden.At(10, 20));
    EXPECT_EQ(kWidgetWhite, hidden.At(40, 25));
  }
}

// Font number 1 is the default font; 0 marks a reusable record of the list
// and is drawn as the widget's font page shows it, in the default font. A
// number the list does not have, or a list whose file is missing, falls back
// to the system font too.
TEST_F(WidgetDraw, DefaultReusableAndMissingFontsDrawInTheSystemFont) {
  Canvas reference(120, 60, kWidgetGround);
  Draw(reference, Object("<butt>", 10, 10, 90, 30, Style(0, 0, 0, 3), "Hello"), 1.0f);
  EXPECT_TRUE(widget.HadPanelFont());
  for (int font : {0, 9, 255}) {
    SCOPED_TRACE(font);
    Canvas canvas(120, 60, kWidgetGround);
    Draw(canvas, Object("<butt>", 10, 10, 90, 30, Style(0, 0, 0, 3), "Hello", font), 1.0f);
    EXPECT_EQ(reference.Image(), canvas.Image());
  }
  // A stale record numbered 0 names the proportional font; it is not used.
  const Bytes list = graphics_test::Text("FONTID") + WidgetWord(1) + WidgetWord(2) + WidgetWord(0) + WidgetWord(1) +
                     graphics_test::Text(kPropFont) + WidgetWord(3) + WidgetWord(1) + graphics_test::Text("GONE____FNT_");
  {
    CFFiles* files = project.GetDeviceFiles(kWidgetCode, kWidgetBox);
    int index = -1;
    ASSERT_TRUE(files->FindByName("FONTENUMFID_", &index));
    delete files->RemoveAt(index);
  }
  ASSERT_NE(project.Put(kWidgetCode, kWidgetBox, "FONTENUMFID_", list), nullptr);
  for (int font : {0, 3}) {
    SCOPED_TRACE(font);
    Canvas canvas(120, 60, kWidgetGround);
    Draw(canvas, Object("<butt>", 10, 10, 90, 30, Style(0, 0, 0, 3), "Hello", font), 1.0f);
    EXPECT_EQ(reference.Image(), canvas.Image());
  }
}

TEST_F(WidgetDraw, AtMostTwentyOneLinesAreDrawn) {
  std::string title = "M";
  for (int i = 1; i < 25; ++i) title += "\nM";
  Canvas canvas(100, 400, kWidgetGround);
  Draw(canvas, Object("<butt>", 0, 0, 60, 240, Style(1, 1, 3, 1), title.c_str()), 1.0f);
  // System font lines are 13 high from top + 2: line 20 ends at row 275.
  EXPECT_GT(CountColour(canvas, kWidgetBlack, 0, 262, 100, 275), 0);
  EXPECT_EQ(0, CountColour(canvas, kWidgetBlack, 0, 275, 100, 400));
  EXPECT_EQ(0, CountColour(canvas, kWidgetWhite, 0, 275, 100, 400));
}

TEST_F(WidgetDraw, DrawingLeavesTheContextAsItWas) {
  Canvas canvas(200, 100, kWidgetGround);
  SetBkColor(canvas.dc(), kYellow);
  const HGDIOBJ pen = GetCurrentObject(canvas.dc(), OBJ_PEN);
  const HGDIOBJ brush = GetCurrentObject(canvas.dc(), OBJ_BRUSH);
  const HGDIOBJ font = GetCurrentObject(canvas.dc(), OBJ_FONT);
  for (int fill = 0; fill < 4; ++fill) {
    CTPPageOb ob = Object("<butt>", 10, 10, 80, 40, Style(0, 0, 2, fill), "Ab\ncd");
    ob.SetLabel(kPicture, true, 0);
    Draw(canvas, ob, 2.0f);
    Draw(canvas, Object("<slid>", 100, 10, 20, 40, 0), 1.0f);
    EXPECT_EQ(kYellow, GetBkColor(canvas.dc()));
    EXPECT_EQ(pen, GetCurrentObject(canvas.dc(), OBJ_PEN));
    EXPECT_EQ(brush, GetCurrentObject(canvas.dc(), OBJ_BRUSH));
    EXPECT_EQ(font, GetCurrentObject(canvas.dc(), OBJ_FONT));
  }
}

TEST_F(WidgetDraw, SetObjectRefusesNull) {
  EXPECT_FALSE(widget.SetObject(nullptr));
}

TEST(WidgetTitle, LinesSplitAtLineFeedsAndEndAtReturns) {
  struct Case {
    const char* title;
    int lines;
    std::vector<std::string> text;
  };
  const std::string eighty(80, 'x');
  const Case cases[] = {
      {"", 1, {""}},
      {"one", 1, {"one"}},
      {"a\r\nb", 2, {"a", "b"}},
      {"a\rhidden\nb\r", 2, {"a", "b"}},
      {"\n", 2, {"", ""}},
      {"a\n\nc", 3, {"a", "", "c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    EXPECT_EQ(c.lines, CWidget::CountTitleLines(c.title));
    for (int i = 0; i < c.lines; ++i) EXPECT_EQ(c.text[i], CWidget::GetTitleLine(c.title, i).str());
  }
  EXPECT_EQ(eighty, CWidget::GetTitleLine((eighty + "yy").c_str(), 0).str());
  EXPECT_EQ("", CWidget::GetTitleLine("a", 3).str());
}

// Without the system font resource the title is written in the DC font. Its
// cells are painted in the context's background colour, which shows where
// each line went: where the text extent puts it, no clamp at the left.
TEST_F(WidgetDraw, WithoutAPanelFontTheTitleIsWrittenInTheContextFont) {
  ASSERT_TRUE(RemoveResource(kBinaryDataType, IDR_SYSTEM_FONT));
  struct PutBack {
    ~PutBack() { AddPanelResources(); }
  } putBack;
  struct Case {
    int h, v;
    float zoom;
  };
  const Case cases[] = {{1, 1, 1.0f}, {0, 0, 1.0f}, {2, 2, 1.0f}, {0, 2, 2.0f}, {1, 0, 2.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.h << "/" << c.v << " at " << c.zoom);
    const int z = static_cast<int>(c.zoom);
    Canvas canvas(320 * z, 140 * z, kWidgetGround);
    SetBkColor(canvas.dc(), kYellow);
    Draw(canvas, Object("<butt>", 20, 10, 200, 120, Style(c.h, c.v, 3, 1), "Wide line\nab"), c.zoom);
    EXPECT_FALSE(widget.HadPanelFont());

    // The extents in the font the widget selects.
    HFONT font = CreateFont(15 * z, 0, 0, 0, c.zoom > 1.0f ? FW_BOLD : 0, 0, 0, 0, 0, 0, 0, 0, 0, "Courier New");
    const HGDIOBJ old = SelectObject(canvas.dc(), font);
    SIZE first{}, second{};
    GetTextExtentPoint32(canvas.dc(), "Wide line", 9, &first);
    GetTextExtentPoint32(canvas.dc(), "ab", 2, &second);
    SelectObject(canvas.dc(), old);
    DeleteObject(font);
    ASSERT_GT(first.cy, 0);

    const int left = 20 * z, top = 10 * z, width = 200 * z, height = 120 * z, cy = first.cy;
    auto xOf = [&](int cx) { return c.h == 1 ? left + 2 : c.h == 2 ? left + width - cx : left + width / 2 - cx / 2; };
    auto yOf = [&](int i) {
      return c.v == 1 ? top + 2 + cy * i : c.v == 2 ? top + height - cy * (2 - i) : top + height / 2 + cy * i - cy / 2 - cy / 2;
    };
    // Each line's cell: its corners are background where no glyph ink reaches.
    const SIZE sizes[] = {first, second};
    for (int i = 0; i < 2; ++i) {
      const int x = xOf(sizes[i].cx);
      const int y = yOf(i);
      int bk = 0;
      for (int py = y; py < y + sizes[i].cy; ++py)
        for (int px = x; px < x + sizes[i].cx; ++px) bk += canvas.At(px, py) == kYellow;
      EXPECT_GT(bk, sizes[i].cx * sizes[i].cy / 2) << "line " << i;
      EXPECT_NE(kYellow, canvas.At(x - 1, y + sizes[i].cy / 2)) << "line " << i;
      EXPECT_NE(kYellow, canvas.At(x + sizes[i].cx, y + sizes[i].cy / 2)) << "line " << i;
    }
    EXPECT_EQ(first.cx * first.cy + second.cx * second.cy,
              CountColour(canvas, kYellow) + CountColour(canvas, kWidgetBlack));
  }
}

}  // namespace

namespace {

constexpr COLORREF kWidgetFrame = RGB(192, 192, 255);

// A version-2 button read from its record: the backdrop block carries the
// picture's offsets, added unzoomed after the alignment.
TEST_F(WidgetDraw, PictureOffsetsComeFromTheRecordAndAreNotZoomed) {
  pagebytes::Head head;
  head.tag = "<but2>";
  head.x = 20;
  head.y = 10;
  head.w = 80;
  head.h = 40;
  head.style = Style(3, 0, 3, 3, 1, 1);
  const Bytes page = pagebytes::Page({pagebytes::NewPageRecord(),
                                      pagebytes::V2Record(head, {pagebytes::BackdropBlock(kPicture, 5, 3)})});
  CTPPageOb ob;
  ASSERT_TRUE(ob.AttachData(page.data(), static_cast<unsigned>(page.size()), 1));
  CDeviceInfo owner;
  owner.m_nDeviceCode = kWidgetCode;
  owner.m_nBox = kWidgetBox;
  ob.SetOwner(owner);
  for (int z : {1, 2}) {
    SCOPED_TRACE(z);
    Canvas canvas(120 * z, 60 * z, kWidgetGround);
    Draw(canvas, ob, static_cast<float>(z));
    const int px = 20 * z + 2 + 5;
    const int py = 10 * z + 2 + 3;
    EXPECT_EQ(kWidgetFrame, canvas.At(px - 1, py - 1));
    EXPECT_EQ(kWidgetWhite, canvas.At(px, py));  // the arrow's corner dot
    EXPECT_EQ(kWidgetBlack, canvas.At(px + z, py));
    EXPECT_EQ(kWidgetWhite, canvas.At(px - 2, py - 2));  // the widget's white fill
    EXPECT_EQ(kWidgetFrame, canvas.At(px + 14 * z, py + 10 * z));
  }
}

// Bit 1 of the developer flags frames every panel-font glyph in light blue.
class WidgetGlyphFrames : public ProfileTest {};

TEST_F(WidgetGlyphFrames, FollowTheDeveloperFlag) {
  MemoryProject project;
  CPanelProjectScope scope(&project);
  COptKRN options;
  options.Load();
  SetAppOptions(&options);
  CTPPageOb ob;
  ob.SetTag("<butt>");
  ob.SetX(10);
  ob.SetY(10);
  ob.SetWidth(60);
  ob.SetHeight(30);
  ob.SetStyle(Style(1, 1, 3, 3));
  ob.SetText("AB");
  ob.SetFontId(1);
  CWidget widget;
  ASSERT_TRUE(widget.SetObject(&ob));
  int framed[2] = {};
  for (int tba : {0, 2}) {
    options.SetTBA(tba);
    Canvas canvas(100, 60, kWidgetGround);
    CDC dc;
    dc.Attach(canvas.dc());
    widget.Draw(&dc, 0, 0, 1.0f);
    dc.Detach();
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 100; ++x) framed[tba / 2] += canvas.At(x, y) == kWidgetFrame;
  }
  SetAppOptions(nullptr);
  EXPECT_EQ(0, framed[0]);
  // Two 6 x 13 cells at (12, 12) and (18, 12), each framed one pixel out
  // (8 x 15 outlines of 42 pixels); the second frame shares 4 pixels with
  // the first, and its interior covers the first frame's right edge (13).
  EXPECT_EQ(42 + 42 - 4 - 13, framed[1]);
}

}  // namespace
