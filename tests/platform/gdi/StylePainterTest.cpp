// The style painter's pieces, the DC scope helper, the '&' prefix reader and
// image lists, drawn into memory DCs and checked pixel by pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "platform/gdi/DcScope.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/ImageList.h"
#include "platform/gdi/StylePainter.h"
#include "platform/gdi/SystemTables.h"
#include "platform/gdi/Text.h"

namespace {

struct PainterCanvas {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bmp;
  HGDIOBJ old;
  int w, h;
  PainterCanvas(int width, int height, COLORREF fill = RGB(255, 255, 255)) : w(width), h(height) {
    bmp = CreateBitmap(w, h, 1, 32, nullptr);
    old = SelectObject(dc, bmp);
    FillSolidRect(dc, 0, 0, w, h, fill);
  }
  ~PainterCanvas() {
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
  }
  // The picture as rows of characters, one per pixel, from a colour key.
  std::vector<std::string> Picture(const std::vector<std::pair<COLORREF, char>>& key, int x0, int y0, int x1,
                                   int y1) const {
    std::vector<std::string> rows;
    for (int y = y0; y < y1; ++y) {
      std::string row;
      for (int x = x0; x < x1; ++x) {
        char c = '?';
        const COLORREF p = GetPixel(dc, x, y);
        for (const auto& [color, ch] : key)
          if (color == p) c = ch;
        row += c;
      }
      rows.push_back(row);
    }
    return rows;
  }
};

const COLORREF kFace = GetSysColor(COLOR_3DFACE), kHilight = GetSysColor(COLOR_3DHILIGHT),
               kShadow = GetSysColor(COLOR_3DSHADOW), kDark = GetSysColor(COLOR_3DDKSHADOW),
               kLight = GetSysColor(COLOR_3DLIGHT);

// ---- Scroll bars ------------------------------------------------------------------

TEST(StylePainterScrollBar, TrackDitherIsAnchoredAtTheLogicalOrigin) {
  // The same bar drawn at two viewport offsets of odd distance has the same
  // dither relative to its own corner: the pattern follows the logical origin.
  for (int offset : {0, 1, 3}) {
    PainterCanvas c(40, 20);
    SetViewportOrgEx(c.dc, offset, 0, nullptr);
    StylePainter::ScrollBarLook look;
    look.arrow1 = RECT{0, 0, 16, 16};
    look.arrow2 = RECT{24, 0, 40 - offset, 16};
    look.track = RECT{16, 0, 24, 16};
    StylePainter::ScrollBar(c.dc, look);
    for (int y = 0; y < 16; ++y)
      for (int x = 16; x < 24; ++x)
        ASSERT_EQ(GetPixel(c.dc, x, y), ((x + y) & 1) ? kFace : kHilight)
            << "offset " << offset << " at " << x << "," << y;
  }
}

TEST(StylePainterScrollBar, PressedPartsShowPressed) {
  struct Case {
    StylePainter::ScrollPart pressed;
    int x, y;  // a pixel to look at
    COLORREF expected;
  };
  const Case cases[] = {
      {StylePainter::kScrollNone, 20, 4, kHilight},   // the plain dither
      {StylePainter::kScrollPage1, 20, 4, kDark},     // the page before the thumb
      {StylePainter::kScrollPage2, 20, 4, kHilight},  // the other page leaves it
      {StylePainter::kScrollPage2, 45, 6, kDark},     // ... and darkens its own
      {StylePainter::kScrollArrow1, 0, 0, kShadow},   // a flat shadow frame
      {StylePainter::kScrollNone, 0, 0, kLight},      // the raised edge
  };
  for (const Case& k : cases) {
    PainterCanvas c(70, 16);
    StylePainter::ScrollBarLook look;
    look.arrow1 = RECT{0, 0, 16, 16};
    look.arrow2 = RECT{54, 0, 70, 16};
    look.track = RECT{16, 0, 54, 16};
    look.page1 = RECT{16, 0, 30, 16};
    look.thumb = RECT{30, 0, 40, 16};
    look.page2 = RECT{40, 0, 54, 16};
    look.pressed = k.pressed;
    StylePainter::ScrollBar(c.dc, look);
    EXPECT_EQ(GetPixel(c.dc, k.x, k.y), k.expected) << "part " << k.pressed << " at " << k.x << "," << k.y;
  }
}

// ---- Arrow buttons --------------------------------------------------------------------

// The ink of one colour inside `area`: its bounding box and, per row (or per
// column for arrows pointing sideways), how many pixels it has.
struct Ink {
  RECT box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
  std::vector<int> runs;  // from the arrow's point to its base
  int count = 0;
};
Ink InkIn(const PainterCanvas& c, const RECT& area, COLORREF color, UINT kind) {
  Ink ink;
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x)
      if (GetPixel(c.dc, x, y) == color) {
        ink.box = RECT{std::min<LONG>(ink.box.left, x), std::min<LONG>(ink.box.top, y),
                       std::max<LONG>(ink.box.right, x + 1), std::max<LONG>(ink.box.bottom, y + 1)};
        ++ink.count;
      }
  if (!ink.count) return ink;
  const bool across = kind == DFCS_SCROLLLEFT || kind == DFCS_SCROLLRIGHT;
  const int lines = across ? ink.box.right - ink.box.left : ink.box.bottom - ink.box.top;
  for (int i = 0; i < lines; ++i) {
    int n = 0;
    for (int j = across ? ink.box.top : ink.box.left; j < (across ? ink.box.bottom : ink.box.right); ++j)
      if (GetPixel(c.dc, across ? ink.box.left + i : j, across ? j : ink.box.top + i) == color) ++n;
    ink.runs.push_back(n);
  }
  if (kind == DFCS_SCROLLDOWN || kind == DFCS_SCROLLCOMBOBOX || kind == DFCS_SCROLLRIGHT)
    std::reverse(ink.runs.begin(), ink.runs.end());
  return ink;
}

// Every size an up-down control of the program takes (the buddy heights of
// the dialogs' edits, in the dialog font and the small one, odd and even,
// and the horizontal kind) shows a whole triangle on both buttons: 1, 3, 5 ...
// pixels from its point, the same on both, inside the button's edges in every
// state, moved one pixel down and right while pressed.
TEST(StylePainterArrows, SpinButtonArrowsAreWholeTrianglesOfOneSize) {
  struct Case {
    int w, h;
    bool horizontal;
    int depth;  // rows from point to base
  };
  const Case cases[] = {
      {16, 22, false, 4}, {16, 21, false, 4}, {13, 17, false, 3}, {13, 18, false, 3}, {16, 20, false, 4},
      {13, 16, false, 3}, {11, 14, false, 2}, {11, 15, false, 2}, {13, 23, false, 3}, {32, 16, true, 4},
      {9, 12, false, 1},
  };
  const COLORREF kText = GetSysColor(COLOR_BTNTEXT);
  for (const Case& k : cases) {
    for (int state = 0; state < 4; ++state) {  // plain, first pressed, second pressed, disabled
      const int pressed = state == 1 ? (k.horizontal ? -1 : 1) : state == 2 ? (k.horizontal ? 1 : -1) : 0;
      PainterCanvas c(k.w + 4, k.h + 4, RGB(0, 128, 0));
      const RECT r{2, 2, 2 + k.w, 2 + k.h};
      StylePainter::SpinButtons(c.dc, r, k.horizontal, pressed, state != 3);
      RECT halves[2] = {r, r};
      if (k.horizontal)
        halves[0].right = halves[1].left = r.left + k.w / 2;
      else
        halves[0].bottom = halves[1].top = r.top + k.h / 2;
      const UINT kinds[2] = {k.horizontal ? DFCS_SCROLLLEFT : DFCS_SCROLLUP,
                             k.horizontal ? DFCS_SCROLLRIGHT : DFCS_SCROLLDOWN};
      for (int b = 0; b < 2; ++b) {
        SCOPED_TRACE(testing::Message() << k.w << "x" << k.h << (k.horizontal ? " across" : "") << " state "
                                        << state << " button " << b);
        RECT inner = halves[b];
        InflateRect(&inner, -2, -2);
        const Ink ink = InkIn(c, inner, state == 3 ? kShadow : kText, kinds[b]);
        std::vector<int> triangle;
        for (int i = 0; i < k.depth; ++i) triangle.push_back(2 * i + 1);
        EXPECT_EQ(ink.runs, triangle);
        EXPECT_EQ(ink.count, k.depth * k.depth) << "nothing of the arrow outside its triangle";
        if (state == 3) {
          // The highlight under the disabled arrow, a pixel down and right, stays inside too.
          const Ink light = InkIn(c, inner, kHilight, kinds[b]);
          EXPECT_EQ(light.box.right, ink.box.right + 1);
          EXPECT_EQ(light.box.bottom, ink.box.bottom + 1);
        }
        // Centred in the plain button; moved by one while pressed.
        const bool down = (b == 0 && state == 1) || (b == 1 && state == 2);
        const int iw = inner.right - inner.left, ih = inner.bottom - inner.top;
        const int bw = ink.box.right - ink.box.left, bh = ink.box.bottom - ink.box.top;
        EXPECT_EQ(ink.box.left, inner.left + (iw - bw) / 2 + (down ? 1 : 0));
        EXPECT_EQ(ink.box.top, inner.top + (ih - bh) / 2 + (down ? 1 : 0));
      }
    }
  }
}

// Scroll bar arrows, combo box buttons and the grid's drop buttons draw the
// same triangle through DrawFrameControl, sized from the button.
TEST(StylePainterArrows, FrameControlArrowsGrowWithTheButton) {
  struct Case {
    int w, h;
    UINT kind;
    int depth;
  };
  const Case cases[] = {
      {16, 16, DFCS_SCROLLUP, 4},     {16, 16, DFCS_SCROLLRIGHT, 4}, {17, 20, DFCS_SCROLLCOMBOBOX, 5},
      {24, 24, DFCS_SCROLLDOWN, 7},   {16, 8, DFCS_SCROLLLEFT, 2},   {8, 8, DFCS_SCROLLUP, 2},
      {40, 12, DFCS_SCROLLDOWN, 7},
  };
  for (const Case& k : cases) {
    for (UINT flags : {0u, UINT{DFCS_PUSHED}, UINT{DFCS_PUSHED | DFCS_FLAT}}) {
      SCOPED_TRACE(testing::Message() << k.w << "x" << k.h << " kind " << k.kind << " flags " << flags);
      PainterCanvas c(k.w, k.h, RGB(0, 128, 0));
      RECT r{0, 0, k.w, k.h};
      DrawFrameControl(c.dc, &r, DFC_SCROLL, k.kind | flags);
      RECT inner = r;
      InflateRect(&inner, -2, -2);
      std::vector<int> triangle;
      for (int i = 0; i < k.depth; ++i) triangle.push_back(2 * i + 1);
      EXPECT_EQ(InkIn(c, inner, GetSysColor(COLOR_BTNTEXT), k.kind).runs, triangle);
    }
  }
}

// ---- Buttons and text ---------------------------------------------------------------

TEST(StylePainterButtons, FacesInEachState) {
  struct Case {
    UINT face;
    COLORREF outer;   // pixel (0, 0)
    COLORREF second;  // pixel (1, 1)
    RECT inside;      // what PushButtonFace returns for a 20 x 10 face
  };
  const COLORREF frame = GetSysColor(COLOR_WINDOWFRAME);
  const Case cases[] = {
      {StylePainter::kFaceNormal, kLight, kHilight, {0, 0, 20, 10}},
      {StylePainter::kFacePushed, kShadow, kFace, {0, 0, 20, 10}},
      {StylePainter::kFaceChecked, kShadow, kDark, {0, 0, 20, 10}},
      {StylePainter::kFaceDefault, frame, kLight, {1, 1, 19, 9}},
      {StylePainter::kFaceDefault | StylePainter::kFacePushed, frame, kShadow, {1, 1, 19, 9}},
  };
  for (const Case& k : cases) {
    PainterCanvas c(20, 10, RGB(1, 2, 3));
    const RECT inside = StylePainter::PushButtonFace(c.dc, RECT{0, 0, 20, 10}, k.face);
    EXPECT_EQ(GetPixel(c.dc, 0, 0), k.outer) << "face " << k.face;
    EXPECT_EQ(GetPixel(c.dc, 1, 1), k.second) << "face " << k.face;
    EXPECT_EQ(GetPixel(c.dc, 10, 5), kFace) << "face " << k.face;
    EXPECT_TRUE(EqualRect(&inside, &k.inside)) << "face " << k.face;
  }
}

TEST(StylePainterButtons, RadioCircleShowsItsDotOnlyWhenChecked) {
  for (bool checked : {false, true})
    for (bool inactive : {false, true}) {
      PainterCanvas c(12, 12, RGB(1, 2, 3));
      StylePainter::RadioButton(c.dc, 0, 0, checked, inactive);
      const COLORREF dot = checked ? GetSysColor(inactive ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT)
                                   : GetSysColor(inactive ? COLOR_3DFACE : COLOR_WINDOW);
      EXPECT_EQ(GetPixel(c.dc, 5, 5), dot);
      EXPECT_EQ(GetPixel(c.dc, 0, 0), RGB(1, 2, 3));  // the corners stay
      EXPECT_EQ(GetPixel(c.dc, 4, 0), kShadow);
      EXPECT_EQ(GetPixel(c.dc, 4, 11), kHilight);
    }
}

TEST(StylePainterText, EmbossedTextHasAHighlightShadowUnderGreyText) {
  PainterCanvas c(60, 20, kFace);
  SetBkMode(c.dc, TRANSPARENT);
  StylePainter::EmbossedText(c.dc, "I", RECT{0, 0, 60, 20}, DT_LEFT | DT_TOP | DT_SINGLELINE);
  int grey = 0, light = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 60; ++x) {
      const COLORREF p = GetPixel(c.dc, x, y);
      grey += p == GetSysColor(COLOR_GRAYTEXT);
      light += p == kHilight;
    }
  EXPECT_GT(grey, 0);
  EXPECT_GT(light, 0);
  EXPECT_EQ(GetTextColor(c.dc), GetSysColor(COLOR_GRAYTEXT));
}

// ---- Menus and tabs ----------------------------------------------------------------

TEST(StylePainterMenus, ItemMarksAndArrows) {
  PainterCanvas c(120, 20, GetSysColor(COLOR_MENU));
  StylePainter::MenuItemLook look;
  look.text = "Item";
  look.checked = true;
  look.submenu = true;
  look.selected = true;
  SetBkMode(c.dc, TRANSPARENT);
  StylePainter::MenuItem(c.dc, RECT{0, 0, 120, 20}, look);
  const COLORREF ink = GetSysColor(COLOR_HIGHLIGHTTEXT);
  EXPECT_EQ(GetPixel(c.dc, 1, 1), GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_EQ(GetPixel(c.dc, 9 - 3, 10 - 1), ink);  // the tick's first stroke
  EXPECT_EQ(GetPixel(c.dc, 120 - 10, 10), ink);   // the submenu arrow's tip column
  PainterCanvas separator(40, 8, GetSysColor(COLOR_MENU));
  StylePainter::MenuSeparator(separator.dc, RECT{0, 0, 40, 8});
  EXPECT_EQ(GetPixel(separator.dc, 10, 3), kShadow);
  EXPECT_EQ(GetPixel(separator.dc, 10, 4), kHilight);
}

TEST(StylePainterTabs, TheSelectedTabJoinsTheBody) {
  PainterCanvas c(100, 40, RGB(1, 2, 3));
  StylePainter::TabBody(c.dc, RECT{0, 20, 100, 40});
  StylePainter::Tab(c.dc, RECT{10, 4, 40, 20}, "", false);
  StylePainter::Tab(c.dc, RECT{50, 4, 80, 20}, "", true);
  EXPECT_EQ(GetPixel(c.dc, 20, 20), kLight);   // the body's top edge under a plain tab
  EXPECT_EQ(GetPixel(c.dc, 60, 20), kFace);    // broken under the selected tab
  EXPECT_EQ(GetPixel(c.dc, 60, 2), kHilight);  // which stands two pixels higher
  EXPECT_EQ(GetPixel(c.dc, 20, 3), RGB(1, 2, 3));
}

// ---- Pieces for bars, headers and trees --------------------------------------------

TEST(StylePainterPieces, GripperSplitterChevronHeaderExpander) {
  {
    PainterCanvas c(10, 30, kFace);
    StylePainter::Gripper(c.dc, RECT{0, 0, 10, 30}, true);
    EXPECT_EQ(c.Picture({{kFace, '.'}, {kHilight, 'h'}, {kShadow, 's'}}, 0, 1, 7, 4),
              (std::vector<std::string>{".......", "..hhs..", "..h.s.."}));
    EXPECT_EQ(GetPixel(c.dc, 4, 27), kShadow);
  }
  {
    PainterCanvas c(6, 20, RGB(1, 2, 3));
    StylePainter::Splitter(c.dc, RECT{0, 0, 6, 20});
    EXPECT_EQ(c.Picture({{kFace, '.'}, {kHilight, 'h'}, {kShadow, 's'}}, 0, 10, 6, 11),
              (std::vector<std::string>{"h....s"}));
  }
  {
    PainterCanvas c(12, 12, RGB(255, 255, 255));
    StylePainter::Chevron(c.dc, RECT{0, 0, 12, 12}, false, RGB(0, 0, 0));
    EXPECT_EQ(c.Picture({{RGB(255, 255, 255), '.'}, {RGB(0, 0, 0), '#'}}, 0, 0, 12, 12),
              (std::vector<std::string>{"............", "............", "............", "...#...#....",
                                        "...##..##...", "....##..##..", ".....#...#..", "....##..##..",
                                        "...##..##...", "...#...#....", "............", "............"}));
    // Pointing down: the same turned, through the centre column.
    PainterCanvas d(12, 12, RGB(255, 255, 255));
    StylePainter::Chevron(d.dc, RECT{0, 0, 12, 12}, true, RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(d.dc, 6, 5), RGB(0, 0, 0));
  }
  {
    PainterCanvas c(20, 10, RGB(1, 2, 3));
    StylePainter::HeaderItem(c.dc, RECT{0, 0, 20, 10}, false);
    EXPECT_EQ(GetPixel(c.dc, 0, 0), kHilight);
    EXPECT_EQ(GetPixel(c.dc, 19, 9), kDark);
    StylePainter::HeaderItem(c.dc, RECT{0, 0, 20, 10}, true);
    EXPECT_EQ(GetPixel(c.dc, 0, 0), kShadow);
    EXPECT_EQ(GetPixel(c.dc, 19, 9), kShadow);
    EXPECT_EQ(GetPixel(c.dc, 10, 5), kFace);
  }
  for (bool expanded : {false, true}) {
    PainterCanvas c(9, 9, RGB(1, 2, 3));
    StylePainter::TreeExpander(c.dc, RECT{0, 0, 9, 9}, expanded);
    const std::vector<std::string> plus{"sssssssss", "s.......s", "s...#...s", "s...#...s", "s.#####.s",
                                        "s...#...s", "s...#...s", "s.......s", "sssssssss"};
    const std::vector<std::string> minus{"sssssssss", "s.......s", "s.......s", "s.......s", "s.#####.s",
                                         "s.......s", "s.......s", "s.......s", "sssssssss"};
    EXPECT_EQ(
        c.Picture({{GetSysColor(COLOR_WINDOW), '.'}, {kShadow, 's'}, {GetSysColor(COLOR_WINDOWTEXT), '#'}}, 0,
                  0, 9, 9),
        expanded ? minus : plus);
  }
}

// ---- The DC scope -------------------------------------------------------------------

TEST(DcScope, PutsBackSelectionsAndSavedStateOnEveryExit) {
  PainterCanvas c(4, 4);
  HGDIOBJ pen0 = GetCurrentObject(c.dc, OBJ_PEN), brush0 = GetCurrentObject(c.dc, OBJ_BRUSH),
          font0 = GetCurrentObject(c.dc, OBJ_FONT);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
  HBRUSH brush = CreateSolidBrush(RGB(4, 5, 6));
  HBRUSH brush2 = CreateSolidBrush(RGB(7, 8, 9));
  {
    DcScope scope(c.dc);
    EXPECT_EQ(scope.Select(pen), pen0);
    scope.Select(brush);
    scope.Select(brush2);  // only the first displaced brush is remembered
    scope.Save();
    SetTextColor(c.dc, RGB(9, 9, 9));
    scope.Select(GetStockObject(ANSI_FIXED_FONT));
    EXPECT_EQ(GetCurrentObject(c.dc, OBJ_BRUSH), brush2);
  }
  EXPECT_EQ(GetCurrentObject(c.dc, OBJ_PEN), pen0);
  EXPECT_EQ(GetCurrentObject(c.dc, OBJ_BRUSH), brush0);
  EXPECT_EQ(GetCurrentObject(c.dc, OBJ_FONT), font0);
  EXPECT_EQ(GetTextColor(c.dc), RGB(0, 0, 0));  // the saved state came back
  // Deselected, the objects can be deleted.
  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_TRUE(DeleteObject(brush));
  EXPECT_TRUE(DeleteObject(brush2));
}

TEST(DcScope, DeletesWhatItOwnsOnceDeselected) {
  PainterCanvas c(4, 4);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
  {
    DcScope scope(c.dc);
    scope.Select(pen, DcScope::kDelete);
    EXPECT_EQ(GetObjectType(pen), static_cast<DWORD>(OBJ_PEN));
    scope.Restore();  // early, then reused
    EXPECT_EQ(GetObjectType(pen), 0u);
    scope.Save();
    SetBkColor(c.dc, RGB(5, 5, 5));
  }
  EXPECT_EQ(GetBkColor(c.dc), RGB(255, 255, 255));
}

// ---- '&' prefixes --------------------------------------------------------------------

TEST(PrefixedText, OneReadingForShownTextAndMnemonic) {
  struct Case {
    const char* text;
    const char* shown;
    int mnemonicIndex;
    int mnemonic;
  };
  const Case cases[] = {
      {"&File", "File", 0, 'f'},
      {"Save &As...", "Save As...", 5, 'a'},
      {"Fish && Chips", "Fish & Chips", -1, -1},
      {"&&&Both", "&Both", 1, 'b'},
      {"A&b&c", "Abc", 1, 'b'},  // only the first marks the mnemonic
      {"End&", "End", -1, -1},   // a lone '&' at the end is dropped
      {"&&", "&", -1, -1},
      {"", "", -1, -1},
      {"No prefix", "No prefix", -1, -1},
  };
  for (const Case& k : cases) {
    const PrefixedText p = ParsePrefixedText(k.text);
    EXPECT_STREQ(p.text, k.shown) << k.text;
    EXPECT_EQ(p.mnemonic, k.mnemonicIndex) << k.text;
    EXPECT_EQ(MnemonicOf(k.text), k.mnemonic) << k.text;
  }
}

TEST(PrefixedText, DrawTextShowsWhatTheParserReads) {
  // "A && B" draws as wide as the parser's "A & B" and differently from "A  B".
  PainterCanvas c(10, 10);
  RECT parsed{0, 0, 0, 0}, drawn{0, 0, 0, 0}, spaces{0, 0, 0, 0};
  const CString shown = ParsePrefixedText("A && B").text;
  DrawText(c.dc, shown, shown.GetLength(), &parsed, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  DrawText(c.dc, "A && B", -1, &drawn, DT_CALCRECT | DT_SINGLELINE);
  DrawText(c.dc, "A  B", -1, &spaces, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(drawn.right, parsed.right);
  EXPECT_NE(spaces.right, parsed.right);
}

// ---- Image lists ---------------------------------------------------------------------

TEST(ImageLists, CutMaskAndDraw) {
  // A 3-image strip: red, green, blue, 4 x 4 each, with magenta pixels as the mask colour.
  PainterCanvas strip(12, 4);
  FillSolidRect(strip.dc, 0, 0, 4, 4, RGB(255, 0, 0));
  FillSolidRect(strip.dc, 4, 0, 4, 4, RGB(0, 255, 0));
  FillSolidRect(strip.dc, 8, 0, 4, 4, RGB(0, 0, 255));
  SetPixel(strip.dc, 5, 1, RGB(255, 0, 255));
  SelectObject(strip.dc, strip.old);  // the bitmap must not be selected elsewhere while it is read

  HIMAGELIST list = ImageList_Create(4, 4, ILC_COLOR32 | ILC_MASK, 0, 4);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(ImageList_AddMasked(list, strip.bmp, RGB(255, 0, 255)), 0);
  EXPECT_EQ(ImageList_GetImageCount(list), 3);
  int cx = 0, cy = 0;
  EXPECT_TRUE(ImageList_GetIconSize(list, &cx, &cy));
  EXPECT_EQ(cx, 4);
  EXPECT_EQ(cy, 4);

  PainterCanvas target(10, 10, RGB(9, 9, 9));
  EXPECT_TRUE(ImageList_Draw(list, 1, target.dc, 2, 3, ILD_TRANSPARENT));
  EXPECT_EQ(GetPixel(target.dc, 2, 3), RGB(0, 255, 0));
  EXPECT_EQ(GetPixel(target.dc, 3, 4), RGB(9, 9, 9));  // the masked pixel shows what was there
  EXPECT_EQ(GetPixel(target.dc, 6, 3), RGB(9, 9, 9));  // nothing beyond the image
  ImageList_SetBkColor(list, RGB(200, 200, 200));
  EXPECT_TRUE(ImageList_Draw(list, 1, target.dc, 2, 3, ILD_NORMAL));
  EXPECT_EQ(GetPixel(target.dc, 3, 4), RGB(200, 200, 200));  // on the background colour
  EXPECT_TRUE(ImageList_Draw(list, 1, target.dc, 2, 3, ILD_MASK));
  EXPECT_EQ(GetPixel(target.dc, 3, 4), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(target.dc, 2, 3), RGB(0, 0, 0));

  EXPECT_TRUE(ImageList_Remove(list, 0));
  EXPECT_EQ(ImageList_GetImageCount(list), 2);
  EXPECT_TRUE(ImageList_Draw(list, 1, target.dc, 0, 0, ILD_NORMAL));
  EXPECT_EQ(GetPixel(target.dc, 0, 0), RGB(0, 0, 255));
  EXPECT_FALSE(ImageList_Draw(list, 2, target.dc, 0, 0, ILD_NORMAL));
  EXPECT_TRUE(ImageList_Remove(list, -1));
  EXPECT_EQ(ImageList_GetImageCount(list), 0);
  EXPECT_TRUE(ImageList_Destroy(list));
  EXPECT_FALSE(ImageList_Destroy(list));
  EXPECT_EQ(ImageList_GetImageCount(list), 0);
}

TEST(ImageLists, NarrowBitmapsAndMonochromeImages) {
  // A 3 x 2 monochrome picture in a 5 x 2 list: one image, at the left of its cell.
  const BYTE rows[4] = {0xA0, 0, 0x40, 0};  // 1 0 1 / 0 1 0, set bits white
  HBITMAP mono = CreateBitmap(3, 2, 1, 1, rows);
  HIMAGELIST list = ImageList_Create(5, 2, ILC_COLOR, 0, 1);
  EXPECT_EQ(ImageList_Add(list, mono, nullptr), 0);
  EXPECT_EQ(ImageList_Add(list, mono, nullptr), 1);
  EXPECT_EQ(ImageList_GetImageCount(list), 2);
  PainterCanvas target(5, 2, RGB(9, 9, 9));
  ImageList_Draw(list, 1, target.dc, 0, 0, ILD_NORMAL);
  EXPECT_EQ(target.Picture({{RGB(255, 255, 255), 'w'}, {RGB(0, 0, 0), 'k'}}, 0, 0, 5, 2),
            (std::vector<std::string>{"wkwkk", "kwkkk"}));
  ImageList_Destroy(list);
  DeleteObject(mono);
}

}  // namespace
