// Arbitrary bytes as a panel font: every question about the codes, text
// measurement, rendering and the glyph image list. A font that the whole-file
// check passes has every character of its ranges, with its bits.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pageeditor/PanelFileChecks.h"
#include "pageeditor/TPLCDFont.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CTPLCDFont font;
  if (!font.LoadBytes(data, size)) return 0;
  int value = 0, other = 0;
  BYTE box[4];
  BYTE glyph[64];
  std::vector<BYTE> bitmap;
  // Every question for an eighth of the codes, picked by the input's last
  // byte so that every glyph is asked about by some input, and for the codes
  // at and around the ends of each range and of the code space.
  const int pick = data[size - 1] & 7;
  auto asked = [&font, pick](int ch) {
    if (ch < 0 || ch > 255 || (ch & 7) == pick) return true;
    for (int r = 0; r < 3; ++r) {
      int first = 0, last = -1;
      font.GetRange(r, &first, &last);
      if (ch >= first - 1 && ch <= first + 1) return true;
      if (ch >= last - 1 && ch <= last + 1) return true;
    }
    return false;
  };
  for (int ch = -1; ch <= 256; ++ch) {
    if (!asked(ch)) continue;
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
  if (CheckPanelFontFile(data, size, nullptr)) {
    for (int r = 0; r < static_cast<int>(font.GetNumRanges()); ++r) {
      int first = 0, last = -1;
      font.GetRange(r, &first, &last);
      for (int ch = first; ch <= last; ++ch) {
        int length = sizeof glyph;
        if (!font.HasChar(ch) || !font.GetCharData(ch, glyph, &length)) __builtin_trap();
      }
    }
  }
  font.GetMaxCharBitmapSize();
  font.GetTableIndex(&value);
  font.GetCharDataPos(&value);
  for (int i = -1; i < 4; ++i) font.GetRange(i, &value, &other);
  std::string text(reinterpret_cast<const char*>(data), size < 64 ? size : 64);
  font.GetTextWidth(CString(text), 2.9f);
  font.GetTextWidth(CString(text), -1e30f);
  // The glyph image list draws every glyph into a bitmap of the largest
  // glyph's size: one input in 64, of glyphs no larger than a panel's, builds
  // it, so that the font's own reading gets the runs.
  if ((size & 63) == 0 && font.GetMaxWidth() <= 64 && font.GetMaxHeight() <= 64) font.BuildImageList();
  return 0;
}
