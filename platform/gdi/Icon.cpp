/*
 * Keeps icons and cursors as image pairs in a mutex-guarded table keyed by handle, draws them
 * through temporary DCs, runs a per-thread caret, and draws text, icons or bitmaps in plain,
 * disabled or one-colour form. CreateIconIndirect and CopyIcon fill the table, DestroyIcon takes
 * entries out, and the drawing and query calls look pictures up by handle. System icons and
 * cursors are not in the table: their handle is the identifier itself. The caret is drawn by
 * inversion, so it must be taken off at its old place before it moves or goes away. DrawState
 * renders into a scratch bitmap first and then transfers the shape found there.
 */
#include "platform/gdi/Icon.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "platform/gdi/GdiInternal.h"
#include "platform/gdi/StylePainter.h"
#include "platform/gdi/Surface.h"
#include "platform/gdi/SystemTables.h"

namespace {

// Both images have the same size; CreateIconIndirect refuses pairs that differ, because drawing
// and CursorPicture use the same coordinates for both.
struct Icon {
  QImage color;  // RGB32
  QImage mask;   // RGB32, white where transparent
  // Decides whether BitmapFrom hands the picture out as a 1-bit or a 32-bit bitmap.
  bool colorIsMono = false;
  bool isIcon = true;
  POINT hotspot;
};

std::mutex g_iconMutex;
std::map<std::uintptr_t, std::shared_ptr<Icon>> g_icons;
// Starts far above the system identifiers (32512 to 32651), so a table handle cannot be taken for
// one. It only grows, so a destroyed icon's handle is not given out again.
std::uintptr_t g_next = 0x600000;

// Returns shared ownership, so a caller can go on using the picture after the lock is released
// even if DestroyIcon removes the entry meanwhile. System identifiers give null here.
std::shared_ptr<Icon> Find(HICON h) {
  std::lock_guard lock(g_iconMutex);
  auto it = g_icons.find(reinterpret_cast<std::uintptr_t>(h));
  return it == g_icons.end() ? nullptr : it->second;
}

HICON Add(std::shared_ptr<Icon> icon) {
  std::lock_guard lock(g_iconMutex);
  auto h = g_next;
  g_next += 4;
  g_icons[h] = std::move(icon);
  return reinterpret_cast<HICON>(h);
}

// The caller owns the returned bitmap. The picture is copied into it, so drawing on the bitmap
// leaves the icon unchanged.
HBITMAP BitmapFrom(const QImage& image, bool mono) {
  HBITMAP h = mono ? CreateBitmap(image.width(), image.height(), 1, 1, nullptr)
                   : CreateBitmap(image.width(), image.height(), 1, 32, nullptr);
  if (auto o = gdi::Lookup(h)) o->image = image.copy();
  return h;
}

// A system picture drawn from primitives: the window-logo icon is four coloured panes.
std::shared_ptr<Icon> SystemIcon(int id) {
  auto icon = std::make_shared<Icon>();
  icon->color = QImage(32, 32, QImage::Format_RGB32);
  icon->mask = QImage(32, 32, QImage::Format_RGB32);
  // Black picture under a white mask is the fully transparent start: AND with white and XOR with
  // black both keep the destination.
  icon->color.fill(0xFF000000u);
  icon->mask.fill(0xFFFFFFFFu);
  const unsigned panes[4] = {0xFFFF0000u, 0xFF00A000u, 0xFF0000FFu, 0xFFFFC000u};
  for (int y = 4; y < 28; ++y)
    for (int x = 4; x < 28; ++x) {
      // Column 16 and row 16 stay transparent and form the cross between the panes. For the rest,
      // (20, 10) gives pane 1 + 0 = 1 and (20, 20) gives 1 + 2 = 3.
      if (x == 16 || y == 16) continue;
      int pane = (x > 16 ? 1 : 0) + (y > 16 ? 2 : 0);
      icon->color.setPixel(x, y, id == 32517 ? panes[pane] : 0xFFC0C0C0u);
      icon->mask.setPixel(x, y, 0xFF000000u);
    }
  return icon;
}

}  // namespace

// Copies the pixels out of the given bitmaps, so the caller keeps ownership of them and may delete
// them after the call.
HICON CreateIconIndirect(const ICONINFO* info) {
  if (!info || !info->hbmMask) return nullptr;
  auto mask = gdi::Lookup(info->hbmMask);
  if (!mask || mask->kind != gdi::Kind::Bitmap) return nullptr;
  auto icon = std::make_shared<Icon>();
  icon->isIcon = info->fIcon;
  icon->hotspot = POINT{static_cast<LONG>(info->xHotspot), static_cast<LONG>(info->yHotspot)};
  if (info->hbmColor) {
    auto color = gdi::Lookup(info->hbmColor);
    if (!color || color->kind != gdi::Kind::Bitmap || color->image.size() != mask->image.size()) return nullptr;
    icon->color = color->image.copy();
    icon->mask = mask->image.copy();
    icon->colorIsMono = color->mono;
  } else {
    // A monochrome icon: the mask bitmap holds the AND mask over the XOR image.
    const int h = mask->image.height() / 2;
    // A 32 x 64 mask bitmap gives a 32 x 32 icon; a height of 1 halves to 0 and is refused.
    if (h <= 0) return nullptr;
    icon->mask = mask->image.copy(0, 0, mask->image.width(), h);
    icon->color = mask->image.copy(0, h, mask->image.width(), h);
    icon->colorIsMono = true;
  }
  return Add(icon);
}

// Fails for system icons, which have no table entry. On success there are two new bitmaps even for
// a monochrome icon, whose XOR half comes back as a 1-bit hbmColor.
BOOL GetIconInfo(HICON h, ICONINFO* info) {
  auto icon = Find(h);
  if (!icon || !info) return FALSE;
  info->fIcon = icon->isIcon;
  info->xHotspot = static_cast<DWORD>(icon->hotspot.x);
  info->yHotspot = static_cast<DWORD>(icon->hotspot.y);
  info->hbmMask = BitmapFrom(icon->mask, true);
  info->hbmColor = BitmapFrom(icon->color, icon->colorIsMono);
  return TRUE;
}

// The copy gets its own handle and table entry, so each of the two has to be destroyed separately.
HICON CopyIcon(HICON h) {
  auto icon = Find(h);
  return icon ? Add(std::make_shared<Icon>(*icon)) : nullptr;
}

BOOL DestroyIcon(HICON h) {
  std::lock_guard lock(g_iconMutex);
  return g_icons.erase(reinterpret_cast<std::uintptr_t>(h)) ? TRUE : FALSE;
}

BOOL DrawIconEx(HDC hdc, int x, int y, HICON h, int cx, int cy, UINT, HBRUSH flickerFree, UINT flags) {
  auto icon = Find(h);
  if (!icon) {
    auto v = reinterpret_cast<std::uintptr_t>(h);
    // A handle missing from the table is still drawable if it is one of the two identifiers
    // LoadIcon returns; its picture is built anew for this call.
    if (v != 32512 && v != 32517) return FALSE;
    icon = SystemIcon(static_cast<int>(v));
  }
  const int w = icon->color.width(), hh = icon->color.height();
  // A size of zero or less means the icon's own size, which is what DrawIcon relies on.
  if (cx <= 0) cx = w;
  if (cy <= 0) cy = hh;
  HDC src = CreateCompatibleDC(hdc);
  HBITMAP maskBmp = BitmapFrom(icon->mask, true);
  HBITMAP colorBmp = BitmapFrom(icon->color, icon->colorIsMono);
  HGDIOBJ old = SelectObject(src, maskBmp);
  HDC target = hdc;
  HDC buffer = nullptr;
  HBITMAP bufferBmp = nullptr;
  HGDIOBJ bufferOld = nullptr;
  if (flickerFree) {
    // Composed off screen on the brush, then copied in one blit.
    buffer = CreateCompatibleDC(hdc);
    bufferBmp = CreateBitmap(cx, cy, 1, 32, nullptr);
    bufferOld = SelectObject(buffer, bufferBmp);
    RECT r{0, 0, cx, cy};
    FillRect(buffer, &r, flickerFree);
    target = buffer;
  }
  // The buffer holds just the icon's rectangle, so drawing there starts at its origin; x and y
  // come in with the final BitBlt.
  const int tx = flickerFree ? 0 : x, ty = flickerFree ? 0 : y;
  // A 1-bit source takes the text colour for 0 and the background colour for 1 when it lands on a
  // colour target. Black and white turn the mask into clean AND values.
  const COLORREF oldText = SetTextColor(target, RGB(0, 0, 0));
  const COLORREF oldBk = SetBkColor(target, RGB(255, 255, 255));
  // With both flags the mask clears the opaque pixels and the image is then XORed into them. A
  // destination of 0x123456 under a black mask becomes 0, and then 0xFF0000 from a red image;
  // under a white mask with black image it stays 0x123456. With one flag alone, that bitmap is
  // simply copied.
  if (flags & DI_MASK) StretchBlt(target, tx, ty, cx, cy, src, 0, 0, w, hh, (flags & DI_IMAGE) ? SRCAND : SRCCOPY);
  SelectObject(src, colorBmp);
  if (flags & DI_IMAGE) StretchBlt(target, tx, ty, cx, cy, src, 0, 0, w, hh, (flags & DI_MASK) ? SRCINVERT : SRCCOPY);
  SetTextColor(target, oldText);
  SetBkColor(target, oldBk);
  if (buffer) {
    BitBlt(hdc, x, y, cx, cy, buffer, 0, 0, SRCCOPY);
    SelectObject(buffer, bufferOld);
    DeleteObject(bufferBmp);
    DeleteDC(buffer);
  }
  // The bitmaps must leave the DC before they are deleted, since GDI does not delete a bitmap that
  // is still selected.
  SelectObject(src, old);
  DeleteObject(maskBmp);
  DeleteObject(colorBmp);
  DeleteDC(src);
  return TRUE;
}

BOOL DrawIcon(HDC hdc, int x, int y, HICON icon) { return DrawIconEx(hdc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL); }

// The identifier itself becomes the handle, which SystemCursorId later recognises by the same
// range.
HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name) {
  auto id = reinterpret_cast<std::uintptr_t>(name);
  if (instance || id < 32512 || id > 32651) return nullptr;
  return reinterpret_cast<HCURSOR>(id);
}

HICON LoadIcon(HINSTANCE instance, LPCSTR name) {
  auto id = reinterpret_cast<std::uintptr_t>(name);
  if (instance || (id != 32512 && id != 32517)) return nullptr;
  return reinterpret_cast<HICON>(id);
}

int SystemCursorId(HCURSOR cursor) {
  auto id = reinterpret_cast<std::uintptr_t>(cursor);
  return id >= 32512 && id <= 32651 ? static_cast<int>(id) : 0;
}

// Turns the mask pair into alpha: a black mask pixel gives the opaque colour, a white one over
// black gives alpha 0. Returns false for system cursors, which have no stored picture; either
// output pointer may be null.
bool CursorPicture(HCURSOR cursor, QImage* picture, POINT* hotspot) {
  auto icon = Find(reinterpret_cast<HICON>(cursor));
  if (!icon) return false;
  QImage out(icon->color.size(), QImage::Format_ARGB32);
  for (int y = 0; y < out.height(); ++y)
    for (int x = 0; x < out.width(); ++x) {
      const bool transparent = icon->mask.pixel(x, y) & 0xFFFFFF;
      const unsigned c = icon->color.pixel(x, y) & 0xFFFFFF;
      // Mask 1 with image 1 inverts the screen; shown here as black.
      out.setPixel(x, y, transparent ? (c ? 0xFF000000u : 0u) : (0xFF000000u | c));
    }
  if (picture) *picture = out;
  if (hotspot) *hotspot = icon->hotspot;
  return true;
}

// ---- Carets --------------------------------------------------------------------

namespace {
struct Caret {
  HWND hwnd = nullptr;
  int width = 1, height = 1;
  HBITMAP bitmap = nullptr;
  POINT pos;
  // ShowCaret counts down and HideCaret counts up; the caret may be on the window only at 0.
  int hideCount = 1;  // a new caret is hidden
  bool drawn = false;  // inverted on the window now
  UINT_PTR timer = 0;
};
// Each thread has its own caret, so these functions act on the caret of the calling thread and
// need no lock.
thread_local Caret t_caret;
UINT g_blink = 530;

// Inverting twice restores the window, so this one function both draws and removes the caret, and
// drawn flips with each run. Position, size and bitmap must therefore be the same in both calls of
// a pair. If the window is gone, nothing changes, not even drawn.
void Invert(Caret& c) {
  if (!IsWindow(c.hwnd)) return;
  HDC dc = GetDC(c.hwnd);
  if (c.bitmap) {
    HDC src = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(src, c.bitmap);
    BitBlt(dc, c.pos.x, c.pos.y, c.width, c.height, src, 0, 0, SRCINVERT);
    SelectObject(src, old);
    DeleteDC(src);
  } else {
    PatBlt(dc, c.pos.x, c.pos.y, c.width, c.height, DSTINVERT);
  }
  ReleaseDC(c.hwnd, dc);
  c.drawn = !c.drawn;
}

// Each tick toggles the caret, so at 530 ms a full on and off cycle takes 1060 ms. A hidden caret
// is left alone.
void Blink(HWND, UINT, UINT_PTR, DWORD) {
  Caret& c = t_caret;
  if (c.hwnd && c.hideCount == 0) Invert(c);
}

void Undraw(Caret& c) {
  if (c.drawn) Invert(c);
}
}  // namespace

BOOL CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height) {
  if (!IsWindow(hwnd)) return FALSE;
  DestroyCaret();
  Caret& c = t_caret;
  c = Caret{};
  c.hwnd = hwnd;
  // Handles 0 and 1 are not real bitmaps (in Win32, 1 asks for a grey caret); both give a plain
  // inverted rectangle here.
  c.bitmap = reinterpret_cast<std::uintptr_t>(bitmap) > 1 ? bitmap : nullptr;
  BITMAP bm;
  if (c.bitmap && GetObject(c.bitmap, sizeof bm, &bm)) {
    width = bm.bmWidth;
    height = bm.bmHeight;
  }
  // A real bitmap's size has replaced the arguments by now. A missing size falls back to the
  // thickness of a window border.
  c.width = width > 0 ? width : GetSystemMetrics(SM_CXBORDER);
  c.height = height > 0 ? height : GetSystemMetrics(SM_CYBORDER);
  c.timer = SetTimer(nullptr, 0, g_blink, Blink);
  return TRUE;
}

BOOL DestroyCaret() {
  Caret& c = t_caret;
  if (!c.hwnd) return FALSE;
  // Has to run before the reset below, which wipes the window, position and drawn flag needed to
  // take the caret off.
  Undraw(c);
  if (c.timer) KillTimer(nullptr, c.timer);
  c = Caret{};
  return TRUE;
}

// Hiding nests: after two HideCaret calls, only the second ShowCaret brings the caret back. A null
// hwnd stands for whichever window owns the caret, and an already visible caret gives FALSE.
BOOL ShowCaret(HWND hwnd) {
  Caret& c = t_caret;
  if (!c.hwnd || (hwnd && hwnd != c.hwnd) || c.hideCount == 0) return FALSE;
  if (--c.hideCount == 0) Invert(c);
  return TRUE;
}

BOOL HideCaret(HWND hwnd) {
  Caret& c = t_caret;
  if (!c.hwnd || (hwnd && hwnd != c.hwnd)) return FALSE;
  // Only the step from 0 to 1 takes the caret off; further calls just deepen the count.
  if (c.hideCount++ == 0) Undraw(c);
  return TRUE;
}

BOOL SetCaretPos(int x, int y) {
  Caret& c = t_caret;
  if (!c.hwnd) return FALSE;
  const bool was = c.drawn;
  // Must come before pos changes: inverting at the new place would leave the old image behind and
  // add a second one.
  Undraw(c);
  c.pos = POINT{x, y};
  // A visible caret is drawn at once even if it was in the dark half of its blink, so it shows
  // while it moves.
  if (was || c.hideCount == 0) Invert(c);
  return TRUE;
}

BOOL GetCaretPos(POINT* pt) {
  if (!pt || !t_caret.hwnd) return FALSE;
  *pt = t_caret.pos;
  return TRUE;
}

UINT GetCaretBlinkTime() { return g_blink; }

BOOL SetCaretBlinkTime(UINT ms) {
  // Zero selects the default. CreateCaret reads this value when it starts its timer.
  g_blink = ms ? ms : 530;
  return TRUE;
}

// Leaves hideCount untouched, so RestoreCaretAfterPaint can tell from it whether the caret belongs
// back on the window.
void HideCaretForPaint(HWND hwnd) {
  Caret& c = t_caret;
  if (c.hwnd == hwnd) Undraw(c);
}

void RestoreCaretAfterPaint(HWND hwnd) {
  Caret& c = t_caret;
  // The drawn test matters: inverting a caret that is already there would erase it.
  if (c.hwnd == hwnd && c.hideCount == 0 && !c.drawn) Invert(c);
}

// ---- DrawState -----------------------------------------------------------------

BOOL DrawState(HDC hdc, HBRUSH brush, DRAWSTATEPROC output, LPARAM lData, WPARAM wData, int x, int y, int cx, int cy,
               UINT flags) {
  // The low four bits pick the kind of content, the higher ones its state: 0x0023 is DST_ICON with
  // DSS_DISABLED.
  const UINT type = flags & 0x000F;
  // The size of what is drawn.
  if (cx <= 0 || cy <= 0) {
    SIZE s{};
    if (type == DST_TEXT || type == DST_PREFIXTEXT) {
      auto* text = reinterpret_cast<LPCSTR>(lData);
      // A wData of 0 means the text is null-terminated and gets measured here.
      int n = wData ? static_cast<int>(wData) : static_cast<int>(std::strlen(text));
      RECT r{0, 0, 0, 0};
      DrawText(hdc, text, n, &r, DT_SINGLELINE | DT_CALCRECT | (type == DST_TEXT ? DT_NOPREFIX : 0));
      s = SIZE{r.right, r.bottom};
    } else if (type == DST_ICON) {
      ICONINFO ii;
      if (GetIconInfo(reinterpret_cast<HICON>(lData), &ii)) {
        BITMAP bm;
        GetObject(ii.hbmColor, sizeof bm, &bm);
        s = SIZE{bm.bmWidth, bm.bmHeight};
        DeleteObject(ii.hbmColor);
        DeleteObject(ii.hbmMask);
      }
    } else if (type == DST_BITMAP) {
      BITMAP bm;
      if (GetObject(reinterpret_cast<HBITMAP>(lData), sizeof bm, &bm)) s = SIZE{bm.bmWidth, bm.bmHeight};
    }
    // Only a missing dimension is filled in. DST_COMPLEX content cannot be measured, so its caller
    // must give both or the call returns FALSE.
    if (cx <= 0) cx = s.cx;
    if (cy <= 0) cy = s.cy;
  }
  if (cx <= 0 || cy <= 0) return FALSE;
  // Draw the content on white into a scratch bitmap; its non-white pixels are the shape.
  HDC scratch = CreateCompatibleDC(hdc);
  HBITMAP bmp = CreateBitmap(cx, cy, 1, 32, nullptr);
  HGDIOBJ oldBmp = SelectObject(scratch, bmp);
  // The scratch DC needs the target's font, or the text would not match the size measured on hdc.
  HGDIOBJ oldFont = SelectObject(scratch, GetCurrentObject(hdc, OBJ_FONT));
  RECT all{0, 0, cx, cy};
  FillSolidRect(scratch, &all, RGB(255, 255, 255));
  // In the other states only the shape counts, so text is drawn black to stand out from the white
  // ground.
  const bool plain = !(flags & (DSS_DISABLED | DSS_MONO | DSS_UNION));
  SetTextColor(scratch, plain ? GetTextColor(hdc) : RGB(0, 0, 0));
  SetBkMode(scratch, TRANSPARENT);
  BOOL ok = TRUE;
  switch (type) {
    case DST_TEXT:
    case DST_PREFIXTEXT: {
      auto* text = reinterpret_cast<LPCSTR>(lData);
      int n = wData ? static_cast<int>(wData) : static_cast<int>(std::strlen(text));
      DrawText(scratch, text, n, &all,
               DT_SINGLELINE | (type == DST_TEXT ? DT_NOPREFIX : 0) | ((flags & DSS_HIDEPREFIX) ? DT_HIDEPREFIX : 0));
      break;
    }
    case DST_ICON:
      ok = DrawIconEx(scratch, 0, 0, reinterpret_cast<HICON>(lData), cx, cy, 0, nullptr, DI_NORMAL);
      break;
    case DST_BITMAP: {
      HDC src = CreateCompatibleDC(hdc);
      HGDIOBJ old = SelectObject(src, reinterpret_cast<HBITMAP>(lData));
      ok = BitBlt(scratch, 0, 0, cx, cy, src, 0, 0, SRCCOPY);
      SelectObject(src, old);
      DeleteDC(src);
      break;
    }
    case DST_COMPLEX:
      ok = output ? output(scratch, lData, wData, cx, cy) : FALSE;
      break;
    default:
      ok = FALSE;
  }
  if (ok) {
    QImage* img = DcImage(scratch);
    auto paint = [&](int ox, int oy, COLORREF c, bool maskOnly) {
      for (int yy = 0; yy < cy; ++yy)
        for (int xx = 0; xx < cx; ++xx) {
          unsigned p = img->pixel(xx, yy) & 0xFFFFFF;
          if (p == 0xFFFFFF) continue;
          SetPixel(hdc, x + xx + ox, y + yy + oy, maskOnly ? c : PixelToColor(p));
        }
    };
    if (plain) {
      // The colour argument is ignored here; each shape pixel keeps the colour it has in the
      // scratch bitmap.
      paint(0, 0, 0, false);
    } else if (flags & DSS_DISABLED) {
      // Passes a test for shape pixels instead of colours. DSS_DISABLED is checked first, so it
      // wins over DSS_MONO and DSS_UNION.
      StylePainter::EmbossedShape(hdc, x, y, cx, cy,
                                  [&](int xx, int yy) { return (img->pixel(xx, yy) & 0xFFFFFF) != 0xFFFFFF; });
    } else {
      LOGBRUSH lb;
      COLORREF c = GetTextColor(hdc);
      // The brush colour is used if a brush is given and can be read, otherwise the target's text
      // colour.
      if (brush && GetObject(brush, sizeof lb, &lb)) c = lb.lbColor;
      paint(0, 0, c, true);
    }
  }
  SelectObject(scratch, oldFont);
  SelectObject(scratch, oldBmp);
  DeleteObject(bmp);
  DeleteDC(scratch);
  return ok;
}
