// The alignment grid drawn through the platform DC: golden images of the
// plain and the centred grid, and pixel probes for where the first lines
// fall, what stops the drawing and what the drawing leaves behind.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "GoldenImage.h"
#include "pageeditor/Grid.h"

using golden::Canvas;
using golden::MatchesGolden;

namespace {

// White has the same value as a COLORREF and as the RGB part of a QImage pixel, so the blank-page
// test can compare against 0xFFFFFF without swapping channels.
constexpr COLORREF kGridGround = RGB(255, 255, 255);
constexpr COLORREF kLine = RGB(128, 128, 192);
constexpr int kMargin = 4;

// Detach hands the handle back before dc goes out of scope, so the canvas keeps ownership of its
// DC and can still be read or drawn on afterwards.
void DrawGrid(Canvas& canvas, const CGrid& grid, float zoom, int x0 = kMargin, int y0 = kMargin) {
  CDC dc;
  dc.Attach(canvas.dc());
  grid.Draw(&dc, x0, y0, zoom);
  dc.Detach();
}

CGrid MakeGrid(int flags, int spacing) {
  CGrid grid;
  grid.SetFlags(flags);
  grid.SetSpacing(spacing);
  return grid;
}

struct GoldenCase {
  const char* name;
  int flags;
  int spacing;
  int zoom;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// GoldenCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.name; }

class GridGolden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(GridGolden, MatchesApprovedImage) {
  const GoldenCase& c = GetParam();
  // The 320 x 240 page is scaled and given the margin on both sides: zoom 2 makes 648 x 488. The
  // margin lets the image show a line that strays outside the page.
  Canvas canvas(320 * c.zoom + 2 * kMargin, 240 * c.zoom + 2 * kMargin, kGridGround);
  DrawGrid(canvas, MakeGrid(c.flags, c.spacing), float(c.zoom));
  EXPECT_TRUE(MatchesGolden(canvas.Image(), c.name));
}

// The case name serves both as the test suffix and as the name of the golden image, so it must be
// unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(PlainAndCentred, GridGolden,
                         ::testing::Values(GoldenCase{"grid_plain_z1", CGrid::kShown, 20, 1},
                                           GoldenCase{"grid_plain_z2", CGrid::kShown | CGrid::kSnap, 20, 2},
                                           GoldenCase{"grid_centred_z1", CGrid::kShown | CGrid::kCentred, 7, 1},
                                           GoldenCase{"grid_centred_z2", CGrid::kShown | CGrid::kCentred, 30, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// Centring puts a line through the middle of the page: 160 = 6 + 22 * 7 and 120 = 1 + 17 * 7.
TEST(GridDraw, CentredSevenStartsAtSixAcrossAndOneDown) {
  CGrid grid = MakeGrid(CGrid::kShown | CGrid::kCentred, 7);
  EXPECT_EQ(grid.FirstLineX(), 6);
  EXPECT_EQ(grid.FirstLineY(), 1);
  Canvas canvas(330, 250, kGridGround);
  DrawGrid(canvas, grid, 1.0f, 0, 0);
  // The vertical lines are 6, 13, ...; the horizontal ones 1, 8, ...
  EXPECT_EQ(canvas.At(6, 3), kLine);
  EXPECT_EQ(canvas.At(13, 3), kLine);
  EXPECT_EQ(canvas.At(5, 3), kGridGround);
  EXPECT_EQ(canvas.At(3, 1), kLine);
  EXPECT_EQ(canvas.At(3, 8), kLine);
  EXPECT_EQ(canvas.At(3, 0), kGridGround);
  // Lines end at the page: nothing at x 320 or y 240.
  EXPECT_EQ(canvas.At(320, 1), kGridGround);
  // Row 1 and column 6 both carry lines, so these two probes sit just past the end of a drawn line
  // and not in a gap between lines.
  EXPECT_EQ(canvas.At(6, 240), kGridGround);
}

TEST(GridDraw, PlainStartsOneSpacingIn) {
  CGrid grid = MakeGrid(CGrid::kShown, 10);
  Canvas canvas(330, 250, kGridGround);
  DrawGrid(canvas, grid, 1.0f, 0, 0);
  EXPECT_EQ(canvas.At(0, 5), kGridGround);
  EXPECT_EQ(canvas.At(10, 5), kLine);
  EXPECT_EQ(canvas.At(310, 5), kLine);
  EXPECT_EQ(canvas.At(5, 10), kLine);
  EXPECT_EQ(canvas.At(5, 230), kLine);
}

TEST(GridDraw, NothingWhenHiddenTooFineOrWithoutDc) {
  struct Case {
    int flags;
    int spacing;
  };
  for (const Case c : {Case{0, 10}, Case{CGrid::kSnap | CGrid::kCentred, 10}, Case{CGrid::kShown, 1},
                       Case{CGrid::kShown, 0}, Case{CGrid::kShown, -5}}) {
    SCOPED_TRACE(testing::Message() << "flags " << c.flags << " spacing " << c.spacing);
    Canvas canvas(330, 250, kGridGround);
    DrawGrid(canvas, MakeGrid(c.flags, c.spacing), 1.0f);
    const QImage image = canvas.Image();
    // ASSERT stops at the first painted pixel; EXPECT could report up to 82500 failures per case.
    // The mask drops the alpha byte.
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) ASSERT_EQ(image.pixel(x, y) & 0xFFFFFF, 0xFFFFFFu) << x << "," << y;
  }
  MakeGrid(CGrid::kShown, 10).Draw(nullptr, 0, 0, 1.0f);  // must not crash
}

// Rounding 2.9 to 3, or scaling by it directly, would move the lines away from those drawn at 2.
TEST(GridDraw, FractionalZoomDrawsAsItsIntegerPart) {
  const CGrid grid = MakeGrid(CGrid::kShown | CGrid::kCentred, 13);
  Canvas truncated(660, 500, kGridGround);
  Canvas whole(660, 500, kGridGround);
  DrawGrid(truncated, grid, 2.9f);
  DrawGrid(whole, grid, 2.0f);
  EXPECT_EQ(truncated.Image(), whole.Image());
}

TEST(GridDraw, LeavesTheDcPenAsItWas) {
  Canvas canvas(330, 250, kGridGround);
  CDC dc;
  dc.Attach(canvas.dc());
  CPen red(PS_SOLID, 1, RGB(255, 0, 0));
  CPen* before = dc.SelectObject(&red);
  MakeGrid(CGrid::kShown, 10).Draw(&dc, 0, 0, 1.0f);
  EXPECT_EQ(dc.GetCurrentPen()->m_hObject, red.m_hObject);
  // Row 249 lies below the 240 rows of the page, so a red pixel there can come from this line
  // alone.
  dc.MoveTo(0, 249);
  dc.LineTo(5, 249);
  EXPECT_EQ(canvas.At(2, 249), RGB(255, 0, 0));
  // red is declared after dc and destroyed before it, so it must be deselected first.
  dc.SelectObject(before);
  dc.Detach();
}

}  // namespace
