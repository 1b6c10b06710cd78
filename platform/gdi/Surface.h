// Window surfaces for the host and for tests: each window keeps one 32-bit
// image of its window rectangle that every DC of the window draws into.
#pragma once

#include <QImage>

#include "platform/gdi/Gdi.h"

// The window's surface, created or resized to the window rectangle on demand
// (null for a window that does not exist).
QImage* WindowSurface(HWND hwnd);
void DropWindowSurface(HWND hwnd);
// Whether the window's surface has memory of its own (large surfaces do),
// whose covered rows can be given back.
bool HasOwnSurfaceMemory(HWND hwnd);
// Gives back the memory of the rows of a large surface that the window's
// visible children cover from edge to edge: nothing shows those pixels. They
// read as black until drawn again.
void ReleaseCoveredRows(HWND hwnd);
// After children moved, came or went: rows given back that no children cover
// now are made white and drawn again by their windows.
void UncoverReleasedRows();
// The window with its visible descendants drawn over it, as a person sees it.
QImage ComposeWindow(HWND hwnd);
// Writes ComposeWindow(hwnd) as a PNG file.
bool SaveWindowPng(HWND hwnd, const char* path);
// The image a DC draws into (its bitmap for memory DCs), or null.
QImage* DcImage(HDC hdc);
// The picture (with alpha) and hot spot of a cursor made from bitmaps; false for system cursors.
bool CursorPicture(HCURSOR cursor, QImage* picture, POINT* hotspot);
// Gives DefWindowProc its painting: WM_PAINT validation through BeginPaint,
// WM_ERASEBKGND with the class brush and WM_NCPAINT drawing frames and captions.
void InstallDefaultPainters();
// Converts between the two pixel layouts: COLORREF 0x00BBGGRR and QImage 0xAARRGGBB.
inline unsigned ColorToPixel(COLORREF c) {
  return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}
inline COLORREF PixelToColor(unsigned p) { return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF); }
