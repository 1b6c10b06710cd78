// Feeds any bytes to the conversions of files from the PC, as a Windows
// bitmap, as a panel bitmap and as a panel font. Besides reading nothing out
// of bounds, a bitmap that converts must come back with the same pixels.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "mainwindow/pcfile/PCFileConversion.h"
#include "pageeditor/PanelBitmap.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

bool SamePixels(const std::vector<BYTE>& a, const std::vector<BYTE>& b) {
  CMonoImage ia, ib;
  if (!PanelBitmapToMonoImage(a.data(), a.size(), &ia) || !PanelBitmapToMonoImage(b.data(), b.size(), &ib)) return false;
  if (ia.width != ib.width || ia.height != ib.height) return false;
  for (int y = 0; y < ia.height; ++y)
    for (int x = 0; x < ia.width; ++x)
      if (ia.GetPixel(x, y) != ib.GetPixel(x, y)) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const BYTE* bytes = data;

  // As a Windows bitmap: the panel bitmap it gives is well formed and goes
  // back and forth without losing a pixel.
  std::vector<BYTE> panel;
  const bool suitable = CheckWindowsBitmapData(bytes, size);
  Require(WindowsBitmapToPanelBitmap(bytes, size, &panel) == suitable);
  if (suitable) {
    Require(CheckPanelBitmap(panel.data(), panel.size(), nullptr));
    std::vector<BYTE> bmp;
    Require(PanelBitmapToWindowsBmp(panel.data(), panel.size(), true, &bmp));
    std::vector<BYTE> again;
    Require(WindowsBitmapToPanelBitmap(bmp.data(), bmp.size(), &again));
    Require(SamePixels(panel, again));
  }

  // As a panel bitmap, in both row forms.
  for (bool bottomUp : {false, true}) {
    std::vector<BYTE> bmp;
    if (PanelBitmapToWindowsBmp(bytes, size, bottomUp, &bmp) && bottomUp) {
      std::vector<BYTE> back;
      Require(WindowsBitmapToPanelBitmap(bmp.data(), bmp.size(), &back));
      Require(SamePixels(std::vector<BYTE>(bytes, bytes + size), back));
    }
  }

  // As a panel font.
  (void)CheckPanelFontData(bytes, size);
  return 0;
}
