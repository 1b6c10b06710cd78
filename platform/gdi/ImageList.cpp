/*
 * Stores lists of equally sized images with optional masks, and draws them or converts them to and
 * from icons. A handle is the address of a List, accepted only while that address is in the set of
 * live lists. Incoming bitmaps are cut into pieces the list owns, and image pixels under
 * transparent mask bits are made black. Drawing depends on that: it clears the opaque pixels with
 * the mask and then ORs the image in.
 */
#include "platform/gdi/ImageList.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "platform/gdi/GdiInternal.h"
#include "platform/gdi/Icon.h"
#include "platform/gdi/Surface.h"

namespace {

// The two vectors run in parallel: entry i of each belongs to image i, so they must grow, shrink
// and be replaced together.
struct List {
  int cx = 0;
  int cy = 0;
  UINT flags = 0;
  // CLR_NONE means no background, so masked images are drawn transparently even without
  // ILD_TRANSPARENT.
  COLORREF bk = CLR_NONE;
  std::vector<HBITMAP> images;  // colour, cx x cy
  std::vector<HBITMAP> masks;   // monochrome, null for lists without ILC_MASK
};

std::mutex g_imageListMutex;
std::set<List*> g_lists;

// Looks the address up before anything reads through it, so a null handle or one not in the set
// gives null instead of a bad access.
List* ListOf(HIMAGELIST h) {
  auto* l = reinterpret_cast<List*>(h);
  std::lock_guard lock(g_imageListMutex);
  return g_lists.count(l) ? l : nullptr;
}

// Returns 0 for a null or unreadable bitmap and then leaves height alone, so callers that need it
// set it beforehand.
int WidthOf(HBITMAP bitmap, int* height) {
  BITMAP bm{};
  if (!bitmap || !GetObject(bitmap, sizeof bm, &bm)) return 0;
  if (height) *height = bm.bmHeight;
  return bm.bmWidth;
}

// Copies piece `index` (cx wide) of `source` into a new bitmap of the list's size.
HBITMAP Cut(HBITMAP source, int index, int cx, int cy, bool mono, COLORREF fill) {
  // The caller owns the new piece. Whatever the source does not cover keeps the fill colour, and a
  // null source gives a piece of pure fill; callers use this to make all-opaque masks.
  HBITMAP piece = CreateBitmap(cx, cy, 1, mono ? 1 : 32, nullptr);
  HDC to = CreateCompatibleDC(nullptr);
  HDC from = CreateCompatibleDC(nullptr);
  HGDIOBJ oldTo = SelectObject(to, piece);
  FillSolidRect(to, 0, 0, cx, cy, fill);
  // A monochrome source lands as black for 0 and white for 1.
  SetTextColor(to, RGB(0, 0, 0));
  SetBkColor(to, RGB(255, 255, 255));
  int height = 0;
  const int width = WidthOf(source, &height);
  // Only the part of the piece that lies in the source: a narrow bitmap fills the left of the image.
  const int w = std::min(cx, width - index * cx), h = std::min(cy, height);
  // For cx 16, a source 40 wide has 40 - 16 = 24 columns left at index 1, so w is 16; a source 10
  // wide gives 10 at index 0. A null source has width 0 and skips the copy.
  if (w > 0 && h > 0) {
    HGDIOBJ oldFrom = SelectObject(from, source);
    BitBlt(to, 0, 0, w, h, from, index * cx, 0, SRCCOPY);
    SelectObject(from, oldFrom);
  }
  SelectObject(to, oldTo);
  DeleteDC(from);
  DeleteDC(to);
  return piece;
}

// Clears the image's pixels that its mask makes transparent, so they add nothing when drawn.
void ClearMasked(HBITMAP image, HBITMAP mask, int cx, int cy) {
  if (!mask) return;
  HDC imageDc = CreateCompatibleDC(nullptr);
  HDC maskDc = CreateCompatibleDC(nullptr);
  HGDIOBJ oldImage = SelectObject(imageDc, image);
  HGDIOBJ oldMask = SelectObject(maskDc, mask);
  // These colours expand the mask to pure black and white, so the raster operation either keeps a
  // pixel whole or clears it.
  SetTextColor(imageDc, RGB(0, 0, 0));
  SetBkColor(imageDc, RGB(255, 255, 255));
  BitBlt(imageDc, 0, 0, cx, cy, maskDc, 0, 0, 0x00220326);  // DSna: the destination where the mask is clear
  SelectObject(maskDc, oldMask);
  SelectObject(imageDc, oldImage);
  DeleteDC(maskDc);
  DeleteDC(imageDc);
}

// Leaves the old handles in both vectors, so the caller must overwrite or erase the entries right
// after.
void Free(List* l, size_t i) {
  DeleteObject(l->images[i]);
  if (l->masks[i]) DeleteObject(l->masks[i]);
}

}  // namespace

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow) {
  if (cx <= 0 || cy <= 0) return nullptr;
  auto* l = new List;
  l->cx = cx;
  l->cy = cy;
  l->flags = flags;
  // Only reserves room; the list still starts with no images.
  if (initial > 0) {
    l->images.reserve(static_cast<size_t>(initial));
    l->masks.reserve(static_cast<size_t>(initial));
  }
  (void)grow;
  std::lock_guard lock(g_imageListMutex);
  g_lists.insert(l);
  return reinterpret_cast<HIMAGELIST>(l);
}

BOOL ImageList_Destroy(HIMAGELIST list) {
  List* l = ListOf(list);
  if (!l) return FALSE;
  {
    // Taken out of the set first, so ListOf refuses the handle before its bitmaps are deleted.
    std::lock_guard lock(g_imageListMutex);
    g_lists.erase(l);
  }
  for (size_t i = 0; i < l->images.size(); ++i) Free(l, i);
  delete l;
  return TRUE;
}

int ImageList_GetImageCount(HIMAGELIST list) {
  List* l = ListOf(list);
  return l ? static_cast<int>(l->images.size()) : 0;
}

BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy) {
  List* l = ListOf(list);
  if (!l || !cx || !cy) return FALSE;
  *cx = l->cx;
  *cy = l->cy;
  return TRUE;
}

// Returns the index of the first image added, or -1 for an unknown list or unreadable bitmap.
int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask) {
  List* l = ListOf(list);
  const int width = WidthOf(image, nullptr);
  if (!l || width <= 0) return -1;
  // Rounds down but gives at least one image: with cx 16, a strip 40 wide makes 2 images and drops
  // the last 8 columns, while one 10 wide makes 1 image with 6 black columns at the right.
  const int count = std::max(1, width / l->cx);
  const int first = static_cast<int>(l->images.size());
  for (int i = 0; i < count; ++i) {
    l->images.push_back(Cut(image, i, l->cx, l->cy, false, RGB(0, 0, 0)));
    // Without a mask of its own an image is opaque.
    l->masks.push_back((l->flags & ILC_MASK) ? Cut(mask, i, l->cx, l->cy, true, RGB(0, 0, 0)) : nullptr);
    // Skipped without a caller's mask: the all-black mask made above marks nothing as transparent.
    if (mask) ClearMasked(l->images.back(), l->masks.back(), l->cx, l->cy);
  }
  return first;
}

// Adds the strip with fully opaque masks first, then marks the key-coloured pixels in the new
// images.
int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF maskColor) {
  List* l = ListOf(list);
  const int first = ImageList_Add(list, image, nullptr);
  // Reading l is fine after the first test, because ImageList_Add returns -1 when the list is
  // unknown. Without ILC_MASK there is no mask to mark, so the images stay opaque.
  if (first < 0 || !(l->flags & ILC_MASK)) return first;
  // Pixels of the mask colour become transparent: white in the mask, black
  // in the image. The pieces are the list's own bitmaps, read and written
  // directly (a toolbar strip is thousands of pixels).
  const unsigned key = ColorToPixel(maskColor) & 0xFFFFFFu;
  for (size_t i = static_cast<size_t>(first); i < l->images.size(); ++i) {
    const gdi::ObjectPtr image = gdi::Lookup(l->images[i]);
    const gdi::ObjectPtr mask = gdi::Lookup(l->masks[i]);
    if (!image || !mask) continue;
    const int cx = std::min({l->cx, image->image.width(), mask->image.width()});
    const int cy = std::min({l->cy, image->image.height(), mask->image.height()});
    for (int y = 0; y < cy; ++y) {
      unsigned* pixels = gdi::Row(&image->image, y);
      unsigned* bits = gdi::Row(&mask->image, y);
      for (int x = 0; x < cx; ++x) {
        // The top byte is left out on both sides, so only the colour has to match.
        if ((pixels[x] & 0xFFFFFFu) != key) continue;
        bits[x] = 0xFFFFFFFFu;
        pixels[x] = 0xFF000000u;
      }
    }
  }
  return first;
}

// Uses only the first cx columns of the bitmap; a wider strip does not spill into the following
// images.
BOOL ImageList_Replace(HIMAGELIST list, int i, HBITMAP image, HBITMAP mask) {
  List* l = ListOf(list);
  if (!l || i < 0 || i >= static_cast<int>(l->images.size()) || !image) return FALSE;
  const auto at = static_cast<size_t>(i);
  Free(l, at);
  l->images[at] = Cut(image, 0, l->cx, l->cy, false, RGB(0, 0, 0));
  l->masks[at] = (l->flags & ILC_MASK) ? Cut(mask, 0, l->cx, l->cy, true, RGB(0, 0, 0)) : nullptr;
  if (mask) ClearMasked(l->images[at], l->masks[at], l->cx, l->cy);
  return TRUE;
}

// An index of -1 empties the list but keeps its handle valid.
BOOL ImageList_Remove(HIMAGELIST list, int i) {
  List* l = ListOf(list);
  if (!l || i < -1 || i >= static_cast<int>(l->images.size())) return FALSE;
  if (i == -1) {
    for (size_t k = 0; k < l->images.size(); ++k) Free(l, k);
    l->images.clear();
    l->masks.clear();
    return TRUE;
  }
  Free(l, static_cast<size_t>(i));
  // Later images move down by one: after removing image 1, the old image 2 answers to index 1.
  // Both vectors are erased to stay in step.
  l->images.erase(l->images.begin() + i);
  l->masks.erase(l->masks.begin() + i);
  return TRUE;
}

BOOL ImageList_Draw(HIMAGELIST list, int i, HDC hdc, int x, int y, UINT style) {
  List* l = ListOf(list);
  if (!l || !hdc || i < 0 || i >= static_cast<int>(l->images.size())) return FALSE;
  const auto at = static_cast<size_t>(i);
  HDC mem = CreateCompatibleDC(hdc);
  HBITMAP mask = l->masks[at];
  // A monochrome mask lands on colour as text colour for 0 and background colour for 1.
  const COLORREF text = SetTextColor(hdc, RGB(0, 0, 0)), bk = SetBkColor(hdc, RGB(255, 255, 255));
  HGDIOBJ old = nullptr;
  if (style & ILD_MASK) {
    // ILD_MASK shows the mask itself in black and white, or the image when there is no mask.
    old = SelectObject(mem, mask ? mask : l->images[at]);
    BitBlt(hdc, x, y, l->cx, l->cy, mem, 0, 0, SRCCOPY);
  } else if (mask && ((style & ILD_TRANSPARENT) || l->bk == CLR_NONE)) {
    old = SelectObject(mem, mask);
    // A white mask pixel keeps the destination and a black one clears it. The OR that follows then
    // fills the cleared pixels, and it leaves the kept ones alone only because the image is black
    // there.
    BitBlt(hdc, x, y, l->cx, l->cy, mem, 0, 0, SRCAND);
    SelectObject(mem, l->images[at]);
    BitBlt(hdc, x, y, l->cx, l->cy, mem, 0, 0, SRCPAINT);
  } else {
    if (mask) {
      // The background goes down first, so the transparent pixels show bk instead of what was on
      // the target.
      FillSolidRect(hdc, x, y, l->cx, l->cy, l->bk);
      old = SelectObject(mem, mask);
      BitBlt(hdc, x, y, l->cx, l->cy, mem, 0, 0, SRCAND);
      SelectObject(mem, l->images[at]);
      BitBlt(hdc, x, y, l->cx, l->cy, mem, 0, 0, SRCPAINT);
    } else {
      // Without a mask the image covers its whole rectangle, so bk is never visible.
      old = SelectObject(mem, l->images[at]);
      BitBlt(hdc, x, y, l->cx, l->cy, mem, 0, 0, SRCCOPY);
    }
  }
  SetTextColor(hdc, text);
  SetBkColor(hdc, bk);
  // Puts the DC's first bitmap back, so the list's own bitmap is not left selected in a DC that is
  // about to go.
  SelectObject(mem, old);
  DeleteDC(mem);
  return TRUE;
}

// Returns the previous colour; CLR_NONE can mean either no background or an unknown list.
COLORREF ImageList_SetBkColor(HIMAGELIST list, COLORREF color) {
  List* l = ListOf(list);
  if (!l) return CLR_NONE;
  const COLORREF old = l->bk;
  l->bk = color;
  return old;
}

COLORREF ImageList_GetBkColor(HIMAGELIST list) {
  List* l = ListOf(list);
  return l ? l->bk : CLR_NONE;
}

// ---- Icons ------------------------------------------------------------------
// An icon and a masked image agree: mask bits set are transparent and the
// picture is black there, so both convert by copying the two bitmaps.

HICON ImageList_GetIcon(HIMAGELIST list, int i, UINT style) {
  List* l = ListOf(list);
  if (!l || i < 0 || i >= static_cast<int>(l->images.size())) return nullptr;
  (void)style;
  const auto at = static_cast<size_t>(i);
  ICONINFO info;
  info.hbmColor = Cut(l->images[at], 0, l->cx, l->cy, false, RGB(0, 0, 0));
  // Without a mask every pixel is opaque: an all-black mask.
  info.hbmMask = Cut(l->masks[at], 0, l->cx, l->cy, true, RGB(0, 0, 0));
  HICON icon = CreateIconIndirect(&info);
  // CreateIconIndirect has copied the pixels, so these pieces are deleted whether or not it
  // succeeded.
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  return icon;
}

// An index of -1 appends the icon. Returns the index used, or -1 on failure.
int ImageList_ReplaceIcon(HIMAGELIST list, int i, HICON icon) {
  List* l = ListOf(list);
  if (!l || !icon || i < -1 || i >= static_cast<int>(l->images.size())) return -1;
  ICONINFO info;
  if (!GetIconInfo(icon, &info)) return -1;
  // The icon is cut to the list's size, not scaled: a 32 x 32 icon in a 16 x 16 list keeps its top
  // left quarter.
  HBITMAP image = Cut(info.hbmColor, 0, l->cx, l->cy, false, RGB(0, 0, 0));
  HBITMAP mask = (l->flags & ILC_MASK) ? Cut(info.hbmMask, 0, l->cx, l->cy, true, RGB(0, 0, 0)) : nullptr;
  // GetIconInfo made these bitmaps for the caller, so they are released once the pieces are cut.
  if (info.hbmColor) DeleteObject(info.hbmColor);
  if (info.hbmMask) DeleteObject(info.hbmMask);
  if (mask) ClearMasked(image, mask, l->cx, l->cy);
  if (i == -1) {
    l->images.push_back(image);
    l->masks.push_back(mask);
    return static_cast<int>(l->images.size()) - 1;
  }
  const auto at = static_cast<size_t>(i);
  // The new pieces are ready by now, so the failures above leave the old image in place.
  Free(l, at);
  l->images[at] = image;
  l->masks[at] = mask;
  return i;
}

BOOL ImageList_GetImageInfo(HIMAGELIST list, int i, IMAGEINFO* info) {
  List* l = ListOf(list);
  if (!l || !info || i < 0 || i >= static_cast<int>(l->images.size())) return FALSE;
  const auto at = static_cast<size_t>(i);
  // Hands out the list's own bitmaps, unlike GetIconInfo. The caller must not delete them, and
  // they go away when the image is replaced or removed or the list is destroyed. hbmMask is null
  // for a list without ILC_MASK.
  info->hbmImage = l->images[at];
  info->hbmMask = l->masks[at];
  info->rcImage = RECT{0, 0, l->cx, l->cy};
  return TRUE;
}
