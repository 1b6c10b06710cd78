// A panel font (flash files of type 9 and the built-in system font): a copy of
// the font file, its decoded header, questions about its characters, text
// measurement and one character rendered as a panel bitmap.
//
// The file: Flags (0 fixed cell, 7 proportional, anything else no
// characters), cell width, height, x and y offset, x and y gap, the number of
// ranges (1..3), glyphs - 1, bytes per fixed glyph, then the ranges as first
// and last code. A fixed font's glyphs follow; a proportional font has a
// 16-bit glyph offset table and then per-character records (width, height,
// x offset, y offset, bits). Glyph bits are one stream, rows of exactly
// width bits, most significant bit first, a set bit ink. Every read is
// checked against the copy: a character whose table entry, record or bits
// lie beyond the file is not in the font.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "pageeditor/PanelBitmap.h"
#include "platform/base/String.h"
#include "platform/framework/ImageList.h"

class CFFile;

// The glyph pictures of a font: an image list of the font's largest glyph
// size with one image per character that renders, in code order (each glyph
// at the top left of its image); the character table shows them. The glyphs
// are kept as panel images as well, each the size of its character.
class CGlyphImageList : public CImageList {
 public:
  int width = 0;  // the image size the list was made for
  int height = 0;
  std::vector<CMonoImage> images;
  std::vector<int> codes;  // the character of each image
};

class CTPLCDFont {
 public:
  static constexpr int kHeaderSize = 10;

  CTPLCDFont() = default;
  virtual ~CTPLCDFont() = default;
  CTPLCDFont(const CTPLCDFont&) = delete;
  CTPLCDFont& operator=(const CTPLCDFont&) = delete;

  // False, with the previous font kept, for a file without data or shorter
  // than the header.
  bool Load(const CFFile* file);
  // The same from bytes.
  bool LoadBytes(const BYTE* data, size_t size);

  unsigned GetFlags() const { return m_flags; }
  int GetBBxb() const { return static_cast<signed char>(m_bbxb); }
  int GetBByb() const { return static_cast<signed char>(m_bbyb); }
  int GetGapX() const { return static_cast<signed char>(m_gapX); }
  int GetGapY() const { return static_cast<signed char>(m_gapY); }
  unsigned GetNumRanges() const { return m_numRanges; }
  unsigned GetNumChars() const { return m_numChars; }
  unsigned GetBMSize() const { return m_bmSize; }
  // Range 0..2; outputs untouched for any other index.
  void GetRange(int index, int* first, int* last) const;
  int GetMaxWidth() const { return m_maxWidth; }
  int GetMaxHeight() const { return m_maxHeight; }
  void NoOp() const {}
  const std::vector<BYTE>& Data() const { return m_data; }

  bool GetGlyphIndex(int ch, int* index) const;
  bool HasChar(int ch) const;
  // width, height, x offset, y offset. A fixed font gives its cell for every code.
  bool GetCharBox(int ch, BYTE box[4]) const;
  bool GetCharSize(int ch, int* width, int* height) const;
  bool GetCharOffset(int ch, int* x, int* y) const;
  // ch -1 gives the cell.
  int GetCharWidth(int ch) const;
  int GetCharHeight(int ch) const;
  bool GetCharBitmapSize(int ch, int* bytes) const;
  int GetMaxCharBitmapSize() const;
  // The file offset of the character's glyph bits.
  bool GetCharDataOffset(int ch, int* offset) const;
  // Where the glyph offset table starts (fonts with a table only).
  bool GetTableIndex(int* pos) const;
  // The display value "Char Data Pos" of the font page.
  bool GetCharDataPos(int* pos) const;
  // Copies at most *length glyph bytes and sets *length to the number copied.
  bool GetCharData(int ch, BYTE* buffer, int* length) const;

  // The sum of the characters' box widths times the truncated scale.
  int GetTextWidth(const CString& text, float scale) const;

  // One 16-bit unit of a glyph row as a panel bitmap unit (ink 0, paper 1;
  // bits past the width 0). Bytes at or beyond bitsLength read as 0.
  static WORD ReadGlyphRow(const BYTE* bits, size_t bitsLength, int width, int row, int unit);
  // The character as a panel bitmap: white paper, black ink.
  bool RenderCharBitmap(int ch, std::vector<BYTE>* out) const;
  bool RenderCharBitmap(int ch, CFFile* out) const;

  void BuildImageList();
  // The list, or null when it is not built.
  CGlyphImageList* GetImageList() const { return m_imageList.get(); }
  void FreeImageList() { m_imageList.reset(); }

 private:
  struct Glyph {
    int width = 0;
    int height = 0;
    int xOffset = 0;
    int yOffset = 0;
    size_t bits = 0;        // file offset of the glyph bits
    size_t bitsLength = 0;  // bytes of glyph bits
  };
  bool IsFixed() const { return m_flags == 0; }
  bool IsProportional() const { return m_flags == 7; }
  bool RangesUsable() const;
  size_t RangesEnd() const { return kHeaderSize + 2u * m_numRanges; }
  size_t RecordsStart() const { return RangesEnd() + 2u * (m_numChars + 1u); }
  bool ReadTableEntry(int index, size_t* entry) const;
  bool LocateGlyph(int ch, Glyph* glyph) const;
  void ComputeMaxSize();

  BYTE m_flags = 0;
  BYTE m_bbxs = 0;
  BYTE m_bbys = 0;
  BYTE m_bbxb = 0;
  BYTE m_bbyb = 0;
  BYTE m_gapX = 0;
  BYTE m_gapY = 0;
  BYTE m_numRanges = 0;
  BYTE m_numChars = 0;
  BYTE m_bmSize = 0;
  BYTE m_ranges[3][2] = {};
  bool m_rangesRead = false;
  std::vector<BYTE> m_data;
  std::unique_ptr<CGlyphImageList> m_imageList;
  int m_maxWidth = 0;
  int m_maxHeight = 0;
};
