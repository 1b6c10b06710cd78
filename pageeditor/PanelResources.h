// The program resources of the panel graphics: the system font (binary
// resource 227 of type "BinaryData") and the two 8 x 8 pattern bitmaps 196
// (black and white single pixels) and 197 (black and white 2 x 2 blocks),
// both 4 bits per pixel with a black top-left pixel.
#pragma once

#include <vector>

#include "platform/base/Types.h"
#include "platform/gdi/Gdi.h"

constexpr char kBinaryDataType[] = "BinaryData";
constexpr int IDR_SYSTEM_FONT = 227;
constexpr int IDB_PATTERN_CHECKER = 196;
constexpr int IDB_PATTERN_BLOCKS = 197;

// Adds them to the program's resource tables; the program does this once at
// start-up. Adding them again replaces them with the same bytes.
void AddPanelResources(HINSTANCE module = nullptr);

// The bitmap resource bytes of pattern 196 or 197 (a packed DIB: header,
// 16-colour palette, rows bottom row first); empty for any other id.
std::vector<BYTE> PanelPatternDib(int id);

// A pattern bitmap loaded from the resources; null when it is not there. The
// caller deletes it.
HBITMAP LoadPanelPatternBitmap(int id);
