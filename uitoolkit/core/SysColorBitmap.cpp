/*
 * Turns a DIB resource into a screen-compatible bitmap, swapping four fixed colours for system
 * ones. LoadSysColorBitmap first checks the sizes against the resource, then takes one of two
 * paths. Images of up to 8 bits per pixel get their colour table rewritten in a private copy and
 * are drawn once. Deeper ones are drawn as they are and recoloured on the device. Both paths draw
 * in a Workbench, which gives up its bitmap only through Finish.
 */
#include "uitoolkit/core/SysColorBitmap.h"

#include <cstring>
#include <vector>

#include "platform/framework/DC.h"
#include "platform/gdi/SystemTables.h"
#include "uitoolkit/core/ColorMapDC.h"

namespace {

struct MapRow {
  COLORREF source;
  int sysColor;
};
// A row's index is also its pixel position in the probe and its slot in rendered, so the
// true-colour path relies on this one order.
constexpr MapRow kMap[] = {
    {RGB(0, 0, 0), COLOR_BTNTEXT},
    {RGB(128, 128, 128), COLOR_BTNSHADOW},
    {RGB(192, 192, 192), COLOR_BTNFACE},
    {RGB(255, 255, 255), COLOR_BTNHIGHLIGHT},
};

COLORREF TargetOf(const MapRow& row, BOOL mono) {
  if (mono) return row.sysColor == COLOR_BTNTEXT ? RGB(0, 0, 0) : RGB(255, 255, 255);
  return GetSysColor(row.sysColor);
}

// Assembles the value byte by byte, low byte first, because skipping a 14-byte file header can
// leave the data unaligned; hex 28 00 00 00 gives 40.
DWORD ReadDword(const BYTE* p) {
  return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16) |
         (static_cast<DWORD>(p[3]) << 24);
}

// Releases the screen DC and everything made from it, whatever way the load ends.
class Workbench {
 public:
  Workbench() : m_screen(GetDC(nullptr)) {}
  ~Workbench() {
    // A bitmap still selected into a DC can't be deleted, so it comes out here, before the
    // m_bitmap member is destroyed. After Finish or a failed Start, m_old is null.
    if (m_old) m_mem.SelectObject(m_old);
    m_mem.DeleteDC();
    if (m_screen) ReleaseDC(nullptr, m_screen);
  }
  Workbench(const Workbench&) = delete;
  Workbench& operator=(const Workbench&) = delete;
  bool Start(int width, int height) {
    CDC* screen = CDC::FromHandle(m_screen);
    if (!m_screen || !m_mem.CreateCompatibleDC(screen)) return false;
    // Made from the screen DC: a new memory DC holds a monochrome bitmap, and one compatible with
    // it would be monochrome too.
    if (!m_bitmap.CreateCompatibleBitmap(screen, width, height)) return false;
    m_old = m_mem.SelectObject(&m_bitmap);
    return true;
  }
  CDC& Mem() { return m_mem; }
  HBITMAP Finish() {
    m_mem.SelectObject(m_old);
    m_old = nullptr;
    return static_cast<HBITMAP>(m_bitmap.Detach());
  }

 private:
  HDC m_screen;
  CDC m_mem;
  CBitmap m_bitmap;
  CBitmap* m_old = nullptr;
};

}  // namespace

HBITMAP LoadSysColorBitmap(HINSTANCE module, HRSRC resource, BOOL mono) {
  HGLOBAL handle = LoadResource(module, resource);
  const auto* data = static_cast<const BYTE*>(handle ? LockResource(handle) : nullptr);
  size_t size = SizeofResource(module, resource);
  if (!data) return nullptr;
  if (size >= 14 && data[0] == 'B' && data[1] == 'M') {  // a whole file: the DIB follows its header
    data += 14;
    size -= 14;
  }
  if (size < sizeof(BITMAPINFOHEADER)) return nullptr;
  const DWORD headerSize = ReadDword(data);
  if (headerSize < sizeof(BITMAPINFOHEADER) || headerSize > size) return nullptr;
  BITMAPINFOHEADER header;
  std::memcpy(&header, data, sizeof header);
  const int bpp = header.biBitCount;
  const int width = header.biWidth;
  // A negative height marks a top-down DIB; the header keeps the sign, which the drawing call
  // needs.
  const int height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
  if (width <= 0 || height <= 0 || width > 32767 || height > 32767) return nullptr;
  // The colour table has biClrUsed entries (all of them when 0) and the pixels
  // follow it; both are checked against the resource before they are read.
  const DWORD maxColors = bpp <= 8 ? 1u << bpp : 0;
  // At 4 bits, a biClrUsed of 5 gives 5 entries, while 0 or 20 gives 16.
  const DWORD colors = bpp <= 8 ? (header.biClrUsed && header.biClrUsed < maxColors ? header.biClrUsed : maxColors) : 0;
  const size_t tableAt = headerSize;
  const size_t pixelsAt = tableAt + 4 * static_cast<size_t>(colors);
  // Rows are padded to 4 bytes: 10 pixels at 4 bits are 40 bits, (40 + 31) / 32 = 2 units, so 8
  // bytes.
  const size_t stride = ((static_cast<size_t>(width) * bpp + 31) / 32) * 4;
  if (pixelsAt > size || stride * height > size - pixelsAt) return nullptr;
  const BYTE* pixels = data + pixelsAt;

  // A private header of the standard size with its own copy of the table.
  std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + 4 * static_cast<size_t>(colors));
  // A longer header is cut to the standard size, so its size field must match for the table to be
  // found right after it.
  header.biSize = sizeof(BITMAPINFOHEADER);
  std::memcpy(info.data(), &header, sizeof header);
  std::memcpy(info.data() + sizeof header, data + tableAt, 4 * static_cast<size_t>(colors));
  auto* table = reinterpret_cast<RGBQUAD*>(info.data() + sizeof header);
  for (DWORD i = 0; i < colors; ++i) {
    RGBQUAD& e = table[i];
    for (const MapRow& row : kMap) {
      const bool same = e.rgbRed == GetRValue(row.source) && e.rgbGreen == GetGValue(row.source) &&
                        e.rgbBlue == GetBValue(row.source) && e.rgbReserved == 0;
      if (!same) continue;
      if (!mono || row.sysColor != COLOR_BTNTEXT) {
        const COLORREF to = TargetOf(row, mono);
        e.rgbRed = GetRValue(to);
        e.rgbGreen = GetGValue(to);
        e.rgbBlue = GetBValue(to);
        e.rgbReserved = 0;
      }
      // Stopping at the first match keeps a new colour from being mapped again, say when the
      // button text is itself one of the later greys.
      break;
    }
  }
  const auto* bitmapInfo = reinterpret_cast<const BITMAPINFO*>(info.data());

  Workbench bench;
  if (!bench.Start(width, height)) return nullptr;
  CDC& mem = bench.Mem();
  if (colors > 0) {
    if (StretchDIBits(mem, 0, 0, width, height, 0, 0, width, height, pixels, bitmapInfo, DIB_RGB_COLORS,
                      SRCCOPY) <= 0) {
      return nullptr;
    }
    return bench.Finish();
  }

  // True colour: learn how the device shows the four source colours, then
  // repaint each through a mask, row after row.
  BITMAPINFOHEADER probeHeader;
  probeHeader.biSize = sizeof(BITMAPINFOHEADER);
  probeHeader.biWidth = 40;
  probeHeader.biHeight = 1;
  probeHeader.biPlanes = 1;
  probeHeader.biBitCount = 24;
  probeHeader.biCompression = BI_RGB;
  probeHeader.biSizeImage = 120;
  probeHeader.biXPelsPerMeter = header.biXPelsPerMeter;
  probeHeader.biYPelsPerMeter = header.biYPelsPerMeter;
  BYTE probe[120] = {};
  for (size_t i = 0; i < std::size(kMap); ++i) {
    probe[3 * i] = GetBValue(kMap[i].source);
    probe[3 * i + 1] = GetGValue(kMap[i].source);
    probe[3 * i + 2] = GetRValue(kMap[i].source);
  }
  // Pixel i now shows source colour i as the device renders it. The image overwrites the probe, so
  // the pixels must be read back first.
  if (StretchDIBits(mem, 0, 0, 40, 1, 0, 0, 40, 1, probe, reinterpret_cast<const BITMAPINFO*>(&probeHeader),
                    DIB_RGB_COLORS, SRCCOPY) <= 0) {
    return nullptr;
  }
  COLORREF rendered[std::size(kMap)];
  for (size_t i = 0; i < std::size(kMap); ++i) {
    const COLORREF c = mem.GetPixel(static_cast<int>(i), 0);
    rendered[i] = c == CLR_INVALID ? kMap[i].source : c;  // an image narrower than the probe
  }
  if (StretchDIBits(mem, 0, 0, width, height, 0, 0, width, height, pixels, bitmapInfo, DIB_RGB_COLORS, SRCCOPY) <=
      0) {
    return nullptr;
  }
  {
    CKTColorMapDC mapper(&mem, width, height);
    if (!mapper.Create()) return nullptr;
    for (size_t i = 0; i < std::size(kMap); ++i)
      if (!mapper.ReplaceColor(rendered[i], TargetOf(kMap[i], mono))) return nullptr;
  }
  return bench.Finish();
}
