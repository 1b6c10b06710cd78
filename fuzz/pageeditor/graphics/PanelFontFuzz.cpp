// Arbitrary bytes as a panel font: every question about every code, text
// measurement, rendering and the glyph image list.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pageeditor/TPLCDFont.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CTPLCDFont font;
  if (!font.LoadBytes(data, size)) return 0;
  int value = 0, other = 0;
  BYTE box[4];
  BYTE glyph[64];
  std::vector<BYTE> bitmap;
  for (int ch = -1; ch <= 256; ++ch) {
    const bool present = font.HasChar(ch);
    font.GetGlyphIndex(ch, &value);
    font.GetCharBox(ch, box);
    font.GetCharSize(ch, &value, &other);
    font.GetCharOffset(ch, &value, &other);
    font.GetCharWidth(ch);
    font.GetCharHeight(ch);
    font.GetCharBitmapSize(ch, &value);
    if (font.GetCharDataOffset(ch, &value) != present) __builtin_trap();
    int length = sizeof glyph;
    font.GetCharData(ch, glyph, &length);
    if (font.RenderCharBitmap(ch, &bitmap)) {
      PanelBitmapLayout layout;
      if (!CheckPanelBitmap(bitmap.data(), bitmap.size(), &layout)) __builtin_trap();
    }
  }
  font.GetMaxCharBitmapSize();
  font.GetTableIndex(&value);
  font.GetCharDataPos(&value);
  for (int i = -1; i < 4; ++i) font.GetRange(i, &value, &other);
  std::string text(reinterpret_cast<const char*>(data), size < 64 ? size : 64);
  font.GetTextWidth(CString(text), 2.9f);
  font.GetTextWidth(CString(text), -1e30f);
  font.BuildImageList();
  return 0;
}
