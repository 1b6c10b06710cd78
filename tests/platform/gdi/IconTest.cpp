/*
 * Draws icons, shapes with a disabled or one-colour look, and a text caret, then reads pixels back
 * and compares them with the expected colours. The icon and shape tests paint on an off-screen
 * Canvas filled with one known colour; the caret test needs a real window and reads its surface.
 * The shape test hands DrawState a callback that reports through a global flag.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/Icon.h"
#include "platform/gdi/Surface.h"
#include "platform/gdi/SystemTables.h"

namespace {

// Holds a DC with a bitmap selected into it. The destructor puts the old bitmap back first,
// because a bitmap still selected into a DC cannot be deleted.
struct Canvas {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bmp;
  HGDIOBJ old;
  Canvas(int w, int h, COLORREF fill) {
    bmp = CreateBitmap(w, h, 1, 32, nullptr);
    old = SelectObject(dc, bmp);
    RECT r{0, 0, w, h};
    FillSolidRect(dc, &r, fill);
  }
  ~Canvas() {
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
  }
};

// A 2 x 2 icon: (0,0) transparent, (1,0) red, (0,1) inverts the screen, (1,1) black.
HICON MakeIcon() {
  // Pixels not set below count on a new bitmap starting as zeros: (1,1) ends up black only because
  // its mask and colour are both 0.
  HBITMAP mask = CreateBitmap(2, 2, 1, 1, nullptr);
  HBITMAP color = CreateBitmap(2, 2, 1, 32, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, mask);
  // A white mask pixel keeps the screen and a black one clears it; the colour is then XORed on
  // top.
  SetPixel(dc, 0, 0, RGB(255, 255, 255));
  SetPixel(dc, 0, 1, RGB(255, 255, 255));
  SelectObject(dc, color);
  SetPixel(dc, 1, 0, RGB(255, 0, 0));
  SetPixel(dc, 0, 1, RGB(255, 255, 255));
  SelectObject(dc, old);
  DeleteDC(dc);
  ICONINFO ii;
  ii.hbmMask = mask;
  ii.hbmColor = color;
  HICON icon = CreateIconIndirect(&ii);
  // The icon has its own copies, so the bitmaps made here are still this function's to delete.
  DeleteObject(mask);
  DeleteObject(color);
  return icon;
}

TEST(Icons, MaskAndImageFollowTheDocumentedRule) {
  HICON icon = MakeIcon();
  ASSERT_NE(icon, nullptr);
  Canvas c(4, 4, RGB(0, 0, 200));
  ASSERT_TRUE(DrawIcon(c.dc, 1, 1, icon));
  EXPECT_EQ(GetPixel(c.dc, 1, 1), RGB(0, 0, 200));  // transparent
  EXPECT_EQ(GetPixel(c.dc, 2, 1), RGB(255, 0, 0));
  // Screen (0,0,200) XOR white gives 255 - 200 = 55 in blue and 255 in red and green.
  EXPECT_EQ(GetPixel(c.dc, 1, 2), RGB(255, 255, 55));  // inverted
  EXPECT_EQ(GetPixel(c.dc, 2, 2), RGB(0, 0, 0));
  // Stretched to twice the size.
  Canvas big(4, 4, RGB(0, 0, 200));
  // Icon pixel (1,0) now covers x 2 to 3 and y 0 to 1, so (3,0) is red.
  DrawIconEx(big.dc, 0, 0, icon, 4, 4, 0, nullptr, DI_NORMAL);
  EXPECT_EQ(GetPixel(big.dc, 1, 1), RGB(0, 0, 200));
  EXPECT_EQ(GetPixel(big.dc, 3, 0), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(big.dc, 3, 3), RGB(0, 0, 0));
  ICONINFO ii;
  ASSERT_TRUE(GetIconInfo(icon, &ii));
  BITMAP bm;
  GetObject(ii.hbmColor, sizeof bm, &bm);
  EXPECT_EQ(bm.bmWidth, 2);
  // GetIconInfo gives the caller new bitmaps, which must be deleted apart from the icon.
  DeleteObject(ii.hbmColor);
  DeleteObject(ii.hbmMask);
  EXPECT_TRUE(DestroyIcon(icon));
  EXPECT_FALSE(DestroyIcon(icon));
  EXPECT_FALSE(DrawIcon(c.dc, 0, 0, icon));
  EXPECT_NE(LoadCursor(nullptr, IDC_SIZEWE), nullptr);
  EXPECT_EQ(SystemCursorId(LoadCursor(nullptr, IDC_SIZEWE)), 32644);
  EXPECT_TRUE(DrawIcon(c.dc, 0, 0, LoadIcon(nullptr, IDI_WINLOGO)));
}

bool g_called = false;
BOOL Output(HDC dc, LPARAM, WPARAM, int cx, int cy) {
  g_called = cx == 6 && cy == 4;
  RECT r{1, 1, 3, 3};
  FillSolidRect(dc, &r, RGB(0, 0, 0));
  return TRUE;
}

TEST(Icons, DrawStateEmbossesDisabledAndColoursMonoShapes) {
  Canvas c(10, 10, RGB(192, 192, 192));
  // The callback's square covers 1 to 2, so at offset (2,2) the shadow copy covers 3 to 4 and the
  // highlight copy, one pixel further, 4 to 5. Only the highlight reaches (5,5).
  ASSERT_TRUE(DrawState(c.dc, nullptr, Output, 0, 0, 2, 2, 6, 4, DST_COMPLEX | DSS_DISABLED));
  EXPECT_TRUE(g_called);
  EXPECT_EQ(GetPixel(c.dc, 3, 3), GetSysColor(COLOR_3DSHADOW));
  EXPECT_EQ(GetPixel(c.dc, 5, 5), GetSysColor(COLOR_3DHILIGHT));  // the shifted copy peeks out
  EXPECT_EQ(GetPixel(c.dc, 2, 2), RGB(192, 192, 192));
  HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
  Canvas m(10, 10, RGB(192, 192, 192));
  DrawState(m.dc, green, Output, 0, 0, 0, 0, 6, 4, DST_COMPLEX | DSS_MONO);
  EXPECT_EQ(GetPixel(m.dc, 1, 1), RGB(0, 255, 0));
  EXPECT_EQ(GetPixel(m.dc, 3, 3), RGB(192, 192, 192));
  DeleteObject(green);
  // Prefixed text: measured from the text when no size is given.
  Canvas t(60, 30, RGB(255, 255, 255));
  SetTextColor(t.dc, RGB(0, 0, 0));
  EXPECT_TRUE(DrawState(t.dc, nullptr, nullptr, reinterpret_cast<LPARAM>("&Ok"), 0, 0, 0, 0, 0, DST_PREFIXTEXT));
  bool ink = false;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 60; ++x) ink = ink || GetPixel(t.dc, x, y) == RGB(0, 0, 0);
  EXPECT_TRUE(ink);
}

LRESULT Plain(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }

TEST(Icons, CaretInvertsItsRectangleAndSurvivesPainting) {
  WNDCLASS wc;
  if (!GetClassInfo(nullptr, "KCaret", &wc)) {
    wc.lpfnWndProc = Plain;
    wc.lpszClassName = "KCaret";
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::intptr_t>(COLOR_WINDOW + 1));
    RegisterClass(&wc);
  }
  HWND h = CreateWindowEx(0, "KCaret", "", WS_POPUP | WS_VISIBLE, 0, 0, 30, 30, nullptr, nullptr, nullptr, nullptr);
  MSG msg;
  while (PeekMessage(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) DispatchMessage(&msg);
  auto px = [&](int x, int y) { return WindowSurface(h)->pixel(x, y) & 0xFFFFFF; };
  ASSERT_EQ(px(5, 5), 0xFFFFFFu);
  ASSERT_TRUE(CreateCaret(h, nullptr, 2, 8));
  SetCaretPos(5, 5);
  EXPECT_EQ(px(5, 5), 0xFFFFFFu);  // a new caret is hidden
  ShowCaret(h);
  EXPECT_EQ(px(5, 5), 0x000000u);
  // At (5,5) a 2 x 8 caret covers x 5 to 6 and y 5 to 12: this is its last pixel, and (7,5) is
  // just outside.
  EXPECT_EQ(px(6, 12), 0x000000u);
  EXPECT_EQ(px(7, 5), 0xFFFFFFu);
  // The caret is an inversion, so a repaint that applied it twice would turn the pixel white
  // again.
  InvalidateRect(h, nullptr, TRUE);
  while (PeekMessage(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) DispatchMessage(&msg);
  EXPECT_EQ(px(5, 5), 0x000000u);  // still shown once, not twice
  SetCaretPos(10, 5);
  EXPECT_EQ(px(5, 5), 0xFFFFFFu);
  EXPECT_EQ(px(10, 5), 0x000000u);
  HideCaret(h);
  EXPECT_EQ(px(10, 5), 0xFFFFFFu);
  POINT p;
  GetCaretPos(&p);
  EXPECT_EQ(p.x, 10);
  EXPECT_TRUE(DestroyCaret());
  EXPECT_FALSE(DestroyCaret());
  DestroyWindow(h);
}

}  // namespace
