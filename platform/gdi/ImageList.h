// Image lists: numbered pictures of one size, each with an optional mask,
// drawn into device contexts. Toolbars, tab and list views and the framework's
// CImageList keep their images in them.
#pragma once

#include "platform/gdi/Gdi.h"

DECLARE_HANDLE(HIMAGELIST);

constexpr UINT ILC_MASK = 0x0001;
constexpr UINT ILC_COLOR = 0x0000;
constexpr UINT ILC_COLORDDB = 0x00FE;
constexpr UINT ILC_COLOR4 = 0x0004;
constexpr UINT ILC_COLOR8 = 0x0008;
constexpr UINT ILC_COLOR16 = 0x0010;
constexpr UINT ILC_COLOR24 = 0x0018;
constexpr UINT ILC_COLOR32 = 0x0020;

constexpr UINT ILD_NORMAL = 0x0000;
constexpr UINT ILD_TRANSPARENT = 0x0001;
constexpr UINT ILD_MASK = 0x0010;
constexpr UINT ILD_IMAGE = 0x0020;

constexpr COLORREF CLR_NONE = 0xFFFFFFFF;

// An empty list of cx x cy images; `initial` and `grow` are capacity hints.
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow);
BOOL ImageList_Destroy(HIMAGELIST list);
int ImageList_GetImageCount(HIMAGELIST list);
BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy);
// Adds the images of a bitmap cut into cx-wide pieces (a bitmap narrower than cx
// gives one image, at the left of its cell); `mask` is cut the same way, set bits
// transparent. Returns the index of the first new image, or -1.
int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask);
// The same with the mask made of the pixels of colour `maskColor`, which turn black in the image.
int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF maskColor);
// Replaces image i (and its mask).
BOOL ImageList_Replace(HIMAGELIST list, int i, HBITMAP image, HBITMAP mask);
// Removes image i, or all images for -1.
BOOL ImageList_Remove(HIMAGELIST list, int i);
// Draws image i at (x, y): through its mask with ILD_TRANSPARENT or without a background
// colour, on the background colour otherwise; ILD_MASK draws the mask alone.
BOOL ImageList_Draw(HIMAGELIST list, int i, HDC hdc, int x, int y, UINT style);
COLORREF ImageList_SetBkColor(HIMAGELIST list, COLORREF color);
COLORREF ImageList_GetBkColor(HIMAGELIST list);

// Image i as an icon (its mask and a copy of its picture) that the caller destroys; null when missing.
HICON ImageList_GetIcon(HIMAGELIST list, int i, UINT style);
// Replaces image i with the icon, or appends it for -1; the index used, or -1.
int ImageList_ReplaceIcon(HIMAGELIST list, int i, HICON icon);
struct IMAGEINFO {
  HBITMAP hbmImage = nullptr;
  HBITMAP hbmMask = nullptr;
  int Unused1 = 0;
  int Unused2 = 0;
  RECT rcImage{};
};
// The image's bitmaps (kept by the list) and its rectangle (0, 0, cx, cy).
BOOL ImageList_GetImageInfo(HIMAGELIST list, int i, IMAGEINFO* info);
