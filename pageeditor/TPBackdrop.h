// Draws a panel bitmap into a device context at a position, with a zoom, an
// optional inversion and an optional one-pixel light-blue frame. The page
// preview draws backdrops and widget pictures with it, the font code glyphs.
#pragma once

#include <cstddef>

#include "platform/base/Rect.h"
#include "platform/framework/DC.h"
#include "platform/gdi/Gdi.h"

class CFFile;

class CTPBackdrop {
 public:
  CTPBackdrop() = default;
  virtual ~CTPBackdrop() = default;

  void SetZoom(float zoom) { m_zoom = zoom; }
  float GetZoom() const { return m_zoom; }
  void SetInvert(bool invert) { m_invert = invert; }
  bool GetInvert() const { return m_invert; }

  // The project's flash file of that device with that name, or null; the
  // project keeps it.
  static CFFile* FindBitmapFile(int deviceCode, int box, const char* name);
  // (0, 0, width, height), unzoomed; false for a file without data or with a
  // bitmap that cannot be drawn.
  static bool GetBitmapRect(const CFFile* file, CRect* rect);

  // Draws the file's bitmap with its top-left corner at (x, y). A bitmap that
  // cannot be drawn shows the text "Bitmap data dodgy" there instead.
  void Draw(CDC* dc, const CFFile* file, int x, int y, bool frame) const;
  // Draws panel bitmap bytes (header and rows). False, with nothing drawn,
  // for bytes that do not hold a drawable bitmap or a zoom that is not
  // positive or too large for any view.
  bool DrawBitmapData(CDC* dc, const BYTE* data, size_t size, int x, int y, bool frame) const;
  // The same into a DC the caller holds as a bare handle.
  void Draw(HDC dc, const CFFile* file, int x, int y, bool frame) const;
  bool DrawBitmapData(HDC dc, const BYTE* data, size_t size, int x, int y, bool frame) const;

 private:
  bool m_invert = false;
  float m_zoom = 1.0f;
};
