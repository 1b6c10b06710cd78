#include <gtest/gtest.h>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/ImageList.h"

namespace {

constexpr COLORREF kKey = RGB(255, 0, 255);
constexpr COLORREF kGrey = RGB(7, 7, 7);

// Two 3 x 2 pictures side by side; the key colour marks transparent pixels,
// and a colour one step from it is opaque.
constexpr COLORREF kStrip[2][6] = {
    {kKey, RGB(255, 0, 0), kKey, RGB(255, 255, 255), kKey, RGB(0, 0, 0)},
    {RGB(0, 255, 0), kKey, RGB(0, 0, 255), kKey, kKey, RGB(255, 0, 254)},
};

COLORREF Drawn(HIMAGELIST list, int image, UINT style, int x, int y) {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP target = CreateBitmap(3, 2, 1, 32, nullptr);
  HGDIOBJ old = SelectObject(dc, target);
  FillSolidRect(dc, 0, 0, 3, 2, kGrey);
  ImageList_Draw(list, image, dc, 0, 0, style);
  const COLORREF c = GetPixel(dc, x, y);
  SelectObject(dc, old);
  DeleteObject(target);
  DeleteDC(dc);
  return c;
}

TEST(ImageList, AddMaskedMakesThePixelsOfTheKeyColourTransparent) {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP strip = CreateBitmap(6, 2, 1, 32, nullptr);
  HGDIOBJ old = SelectObject(dc, strip);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 6; ++x) SetPixel(dc, x, y, kStrip[y][x]);
  SelectObject(dc, old);  // a bitmap is selected into one DC at a time
  HIMAGELIST list = ImageList_Create(3, 2, ILC_COLOR32 | ILC_MASK, 2, 0);
  ASSERT_EQ(ImageList_AddMasked(list, strip, kKey), 0);
  old = SelectObject(dc, strip);
  ASSERT_EQ(ImageList_GetImageCount(list), 2);
  for (int image = 0; image < 2; ++image)
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) {
        const COLORREF own = kStrip[y][image * 3 + x];
        const bool clear = own == kKey;
        EXPECT_EQ(Drawn(list, image, ILD_TRANSPARENT, x, y), clear ? kGrey : own) << image << ": " << x << "," << y;
        EXPECT_EQ(Drawn(list, image, ILD_MASK, x, y), clear ? RGB(255, 255, 255) : RGB(0, 0, 0))
            << image << ": " << x << "," << y;
        // The caller's bitmap is left as it was.
        EXPECT_EQ(GetPixel(dc, image * 3 + x, y), own);
      }
  ImageList_Destroy(list);
  SelectObject(dc, old);
  DeleteObject(strip);
  DeleteDC(dc);
}

}  // namespace
