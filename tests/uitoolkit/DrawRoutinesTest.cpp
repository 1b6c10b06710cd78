/*
 * These tests check the toolkit's drawing helpers by their effect on real GDI objects and windows.
 * The drawing tests fill a small bitmap with a known colour, call one routine and read single
 * pixels back, so a pixel shows either the fill or what the routine painted. Face, highlight and
 * shadow colours are read from the shared ktAfxData, not assumed. The window tests build
 * short-lived Static windows and destroy the parent at the end, which takes its children along.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/controls/Controls.h"
#include "platform/framework/Wnd.h"
#include "platform/gdi/SystemTables.h"
#include "uitoolkit/core/DrawRoutines.h"
#include "uitoolkit/core/GlobalData.h"
#include "uitoolkit/core/MemDC.h"
#include "uitoolkit/core/MenuItemInfo.h"
#include "uitoolkit/core/ResourceSwitch.h"

namespace {

// A memory DC over a w x h bitmap filled with one colour.
class FilledDC {
 public:
  // FillSolidRect also leaves the DC's background colour set to the fill, which later tests use to
  // see whether a routine put that colour back.
  FilledDC(int w, int h, COLORREF fill) {
    m_dc.CreateCompatibleDC(nullptr);
    m_bitmap.CreateBitmap(w, h, 1, 32, nullptr);
    m_old = m_dc.SelectObject(&m_bitmap);
    m_dc.FillSolidRect(0, 0, w, h, fill);
  }
  // Members are destroyed in reverse order, m_bitmap before m_dc, and GDI does not delete a bitmap
  // that is still selected, so the old one goes back first.
  ~FilledDC() { m_dc.SelectObject(m_old); }
  FilledDC(const FilledDC&) = delete;
  FilledDC& operator=(const FilledDC&) = delete;
  CDC* dc() { return &m_dc; }
  COLORREF At(int x, int y) const { return m_dc.GetPixel(x, y); }

 private:
  CDC m_dc;
  CBitmap m_bitmap;
  CBitmap* m_old = nullptr;
};

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);

TEST(MemDC, PaintsOffScreenAndCopiesOnceAtTheEnd) {
  FilledDC target(20, 20, kWhite);
  {
    // The copy to the target happens in the destructor, so the closing brace of this block is the
    // moment the pixels arrive.
    CKTMemDC mem(target.dc(), CRect(5, 5, 15, 15), kRed);
    ASSERT_TRUE(mem.IsValid());
    mem.SetPixel(0, 0, RGB(0, 0, 255));  // its origin is the covered corner
    EXPECT_EQ(target.At(5, 5), kWhite);  // nothing reaches the target yet
  }
  EXPECT_EQ(target.At(5, 5), RGB(0, 0, 255));
  EXPECT_EQ(target.At(6, 5), kRed);
  // The rectangle is half open: 5 to 14 is covered, 15 is not.
  EXPECT_EQ(target.At(14, 14), kRed);
  EXPECT_EQ(target.At(15, 15), kWhite);
  EXPECT_EQ(target.At(4, 4), kWhite);

  {
    CKTMemDC mem(target.dc(), CRect(), RGB(0, 128, 0));  // empty: the clip box, here the whole bitmap
    EXPECT_EQ(mem.GetRect(), CRect(0, 0, 20, 20));
  }
  EXPECT_EQ(target.At(0, 0), RGB(0, 128, 0));
  EXPECT_EQ(target.At(19, 19), RGB(0, 128, 0));

  {
    CKTMemDC mem(target.dc(), CRect(0, 0, 4, 4), kRed);
    // This suppresses the copy in the destructor, so the green of the previous block must survive.
    mem.KeepOffTarget();
  }
  EXPECT_EQ(target.At(0, 0), RGB(0, 128, 0));
}

TEST(DrawRoutines, DitherIsACheckerboardOfFaceAndHighlight) {
  FilledDC target(6, 4, kRed);
  const CRect r(1, 1, 5, 3);
  FillDitherRect(target.dc(), &r);
  const COLORREF face = ktAfxData->m_clrBtnFace;
  const COLORREF hilite = ktAfxData->m_clrBtnHilite;
  // With equal colours a plain fill would pass for a checkerboard.
  ASSERT_NE(face, hilite);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) {
      // The sum of the coordinates picks the colour: (1, 1) gives 2 and is highlight, (2, 1) gives
      // 3 and is face. PtInRect leaves out the right and bottom edges, so x = 5 and y = 3 stay
      // red.
      const COLORREF expected = !r.PtInRect(POINT{x, y}) ? kRed : ((x + y) % 2 == 0 ? hilite : face);
      EXPECT_EQ(target.At(x, y), expected) << x << "," << y;
    }
  EXPECT_EQ(target.dc()->GetBkColor(), kRed);  // FillSolidRect left it; the dither restored it
}

TEST(DrawRoutines, EmbossedImageInHighlightAndShadow) {
  // One 4 x 4 image: black pixels at (1, 1) and (2, 1) on white.
  CImageList images;
  ASSERT_TRUE(images.Create(4, 4, ILC_COLOR24, 1, 1));
  CBitmap picture;
  picture.CreateBitmap(4, 4, 1, 32, nullptr);
  {
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap* old = dc.SelectObject(&picture);
    dc.FillSolidRect(0, 0, 4, 4, kWhite);
    dc.SetPixel(1, 1, RGB(0, 0, 0));
    dc.SetPixel(2, 1, RGB(0, 0, 0));
    // An image list cannot take a bitmap that is still selected into a DC, so it is released
    // before Add().
    dc.SelectObject(old);
  }
  ASSERT_EQ(images.Add(&picture, static_cast<CBitmap*>(nullptr)), 0);
  const COLORREF face = ktAfxData->m_clrBtnFace;
  for (BOOL colour : {TRUE, FALSE}) {
    FilledDC target(8, 8, face);
    DrawEmbossedImage(target.dc(), &images, 0, 2, 2, colour);
    // Drawn at (2, 2), image pixel (1, 1) lands on (3, 3) in shadow and (4, 4) in highlight; pixel
    // (2, 1) lands on (4, 3) and (5, 4).
    EXPECT_EQ(target.At(3, 3), ktAfxData->m_clrBtnShadow) << colour;  // the shadow copy at (x, y)
    EXPECT_EQ(target.At(4, 3), ktAfxData->m_clrBtnShadow) << colour;
    EXPECT_EQ(target.At(4, 4), ktAfxData->m_clrBtnHilite) << colour;  // the highlight copy one down and right
    EXPECT_EQ(target.At(5, 4), ktAfxData->m_clrBtnHilite) << colour;
    EXPECT_EQ(target.At(2, 2), face) << colour;
    EXPECT_EQ(target.At(6, 6), face) << colour;
    EXPECT_EQ(target.dc()->GetBkColor(), face) << colour;  // the target's colours are left as they were
  }
}

TEST(DrawRoutines, MnemonicsAndReplacement) {
  // A lone & is removed and a pair is kept as a pair, reading from the left: "&&&A" keeps its
  // first two and loses the third.
  const struct {
    const char* in;
    const char* out;
  } strip[] = {
      {"&File", "File"}, {"&&&A", "&&A"}, {"Save && Exit", "Save && Exit"}, {"A&&B&C", "A&&BC"},
      {"plain", "plain"}, {"", ""},       {"x&", "x"},
  };
  for (const auto& c : strip) {
    CString text = c.in;
    StripMenuMnemonics(text);
    EXPECT_EQ(text, CString(c.out)) << c.in;
  }
  CString text = "aaa";
  EXPECT_EQ(ReplaceSubstring(text, "a", "aa"), 3);  // continues after what it inserted
  EXPECT_EQ(text, CString("aaaaaa"));
  // An empty or null search string matches nothing and leaves the text alone, so the six letters
  // are still there for the next call.
  EXPECT_EQ(ReplaceSubstring(text, "", "b"), 0);
  EXPECT_EQ(ReplaceSubstring(text, nullptr, "b"), 0);
  // A null replacement deletes the matches: six letters hold three separate "aa".
  EXPECT_EQ(ReplaceSubstring(text, "aa", nullptr), 3);
  EXPECT_EQ(text, CString(""));
  text = "Ctrl+Alt+Del";
  EXPECT_EQ(ReplaceSubstring(text, "+", " + "), 2);
  EXPECT_EQ(text, CString("Ctrl + Alt + Del"));
}

TEST(DrawRoutines, VisibleChildUnderAPoint) {
  HWND parent = CreateWindowEx(0, "Static", "", WS_POPUP, 100, 100, 200, 100, nullptr, nullptr, nullptr, nullptr);
  HWND hidden = CreateWindowEx(0, "Static", "", WS_CHILD, 0, 0, 50, 50, parent, reinterpret_cast<HMENU>(1), nullptr,
                               nullptr);
  HWND label = CreateWindowEx(0, "Static", "", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, parent,
                              reinterpret_cast<HMENU>(0xFFFF), nullptr, nullptr);
  HWND shown = CreateWindowEx(0, "Static", "", WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, parent,
                              reinterpret_cast<HMENU>(3), nullptr, nullptr);
  // The point is in the parent's client coordinates, not the screen's. The label covers (20, 20)
  // as well but is passed over for its id.
  EXPECT_EQ(FindVisibleChildAt(parent, POINT{20, 20}), shown);
  EXPECT_EQ(FindVisibleChildAt(parent, POINT{5, 5}), nullptr);  // only the hidden and the static-id ones there
  EXPECT_EQ(FindVisibleChildAt(parent, POINT{150, 50}), nullptr);
  ShowWindow(hidden, SW_SHOW);
  EXPECT_EQ(FindVisibleChildAt(parent, POINT{5, 5}), hidden);
  (void)label;
  DestroyWindow(parent);
}

TEST(DrawRoutines, DialogFontScalesTheLayoutAroundItsCentre) {
  CWnd dialog;
  ASSERT_TRUE(dialog.CreateEx(0, "Static", "", WS_POPUP, 100, 100, 200, 100, nullptr, nullptr));
  HWND child = CreateWindowEx(0, "Static", "x", WS_CHILD | WS_VISIBLE, 10, 20, 40, 10, dialog.m_hWnd,
                              reinterpret_cast<HMENU>(5), nullptr, nullptr);
  CFont small;
  CFont large;
  small.CreatePointFont(80, "Arial");
  large.CreatePointFont(160, "Arial");
  // The dialog must have the small font first, since the scaling is the ratio between its current
  // font and the new one.
  dialog.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(static_cast<HFONT>(small)), FALSE);
  auto measure = [&](CFont& f) {
    HDC dc = GetDC(dialog.m_hWnd);
    HGDIOBJ old = SelectObject(dc, f);
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(dialog.m_hWnd, dc);
    return std::pair<LONG, LONG>{tm.tmAveCharWidth, tm.tmHeight + tm.tmExternalLeading};
  };
  const auto [w0, h0] = measure(small);
  const auto [w1, h1] = measure(large);
  ASSERT_GT(w0, 0);
  ApplyDialogFont(&dialog, &large);
  RECT r;
  GetWindowRect(dialog.m_hWnd, &r);
  // Growth is taken on the whole size and then split between both sides. With w0 = 7 and w1 = 11,
  // 200 becomes 314, the growth is 114 and the left edge moves from 100 to 43.
  const LONG growX = 200 * w1 / w0 - 200;
  const LONG growY = 100 * h1 / h0 - 100;
  EXPECT_EQ(r.left, 100 - growX / 2);
  EXPECT_EQ(r.top, 100 - growY / 2);
  EXPECT_EQ(r.right - r.left, 200 + growX);
  EXPECT_EQ(r.bottom - r.top, 100 + growY);
  GetWindowRect(child, &r);
  MapWindowPoints(nullptr, dialog.m_hWnd, reinterpret_cast<POINT*>(&r), 2);
  // Edges are scaled, not sizes, which matters for rounding: at 11 / 7 the edges 10 and 50 become
  // 15 and 78, a width of 63, while scaling the width 40 would give 62.
  EXPECT_EQ(r.left, 10 * w1 / w0);
  EXPECT_EQ(r.right, 50 * w1 / w0);
  EXPECT_EQ(r.top, 20 * h1 / h0);
  EXPECT_EQ(r.bottom, 30 * h1 / h0);
  EXPECT_EQ(reinterpret_cast<HFONT>(SendMessage(child, WM_GETFONT, 0, 0)), static_cast<HFONT>(large));
  // The fonts are declared after the dialog and so are destroyed before it. Closing the window
  // here keeps the child from holding the handle of a deleted font.
  dialog.DestroyWindow();
}

TEST(DrawRoutines, MenuItemRecordAndResourceSwitch) {
  CKTMenuItemInfo info;
  EXPECT_EQ(info.cbSize, static_cast<UINT>(sizeof(MENUITEMINFO)));
  EXPECT_EQ(info.fMask, 0U);
  EXPECT_EQ(info.hbmpItem, nullptr);
  const HINSTANCE before = AfxGetResourceHandle();
  {
    // The switch lasts as long as this object: its destructor brings back the previous resource
    // handle.
    CKTResourceSwitch use;
    EXPECT_EQ(AfxGetResourceHandle(), ktAfxData->m_hResModule);
  }
  EXPECT_EQ(AfxGetResourceHandle(), before);
}

}  // namespace
