// Arbitrary bytes as a panel bitmap: the check, both conversions and drawing
// at a zoom taken from the first byte.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pageeditor/PanelBitmap.h"
#include "pageeditor/TPBackdrop.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const float zooms[] = {1.0f, 2.0f, 0.5f, 2.5f, 0.0f, -1.0f, 3.7f, 1e6f};
  // The low three bits pick the zoom and the top bit inverts: 0x86 gives 3.7, inverted. Zero,
  // negative and huge zooms are included on purpose.
  const float zoom = zooms[data[0] % 8];
  const bool invert = data[0] & 0x80;
  ++data;
  --size;

  PanelBitmapLayout layout;
  const bool drawable = CheckPanelBitmap(data, size, &layout);
  CMonoImage image;
  // Check and conversions must agree on every input, accepting and refusing the same data.
  if (PanelBitmapToMonoImage(data, size, &image) != drawable) __builtin_trap();
  if (drawable && image.bits.size() != static_cast<size_t>(layout.dataBytes)) __builtin_trap();
  std::vector<BYTE> bmp;
  if (PanelBitmapToWindowsBmp(data, size, true, &bmp) != drawable) __builtin_trap();
  PanelBitmapToWindowsBmp(data, size, false, &bmp);
  int w = 0, h = 0, u = 0, d = 0;
  // The unpacking is given no size, so the eight header bytes must be known to exist.
  if (size >= 8) UnpackPanelBitmapHeader(data, &w, &h, &u, &d);

  // Created once and kept for all runs, so that repeated runs do not use up GDI handles.
  static HDC dc = [] {
    HDC memory = CreateCompatibleDC(nullptr);
    SelectObject(memory, CreateCompatibleBitmap(nullptr, 64, 48));
    return memory;
  }();
  CTPBackdrop backdrop;
  backdrop.SetZoom(zoom);
  backdrop.SetInvert(invert);
  backdrop.DrawBitmapData(dc, data, size, -3, 5, true);
  return 0;
}
