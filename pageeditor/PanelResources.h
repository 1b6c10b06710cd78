// The program resources that the panel graphics load, found by type and name
// as the resource functions find them ("#227" names the resource numbered
// 227): the system font (type "BinaryData", 227) and the two 8 x 8 pattern
// bitmaps (bitmap resources 196 and 197, packed 4-bit DIBs whose palette
// index 0 is black and 15 white). The platform's resource tables will hold
// these once they exist; until then this is where they are found.
#pragma once

#include "platform/base/Types.h"
#include "platform/gdi/Gdi.h"

constexpr char kBinaryDataType[] = "BinaryData";
constexpr char kBitmapType[] = "#2";  // the bitmap resource type, as a name
constexpr int IDR_SYSTEM_FONT = 227;
constexpr int IDB_PATTERN_CHECKER = 196;  // black and white single pixels
constexpr int IDB_PATTERN_BLOCKS = 197;   // black and white 2 x 2 blocks

// The bytes of the resource; false (outputs untouched) when there is none.
bool FindPanelResource(const char* type, const char* name, const BYTE** data, DWORD* size);

// A pattern bitmap (196 or 197) as a new 8 x 8 colour bitmap, pixel (0, 0)
// black; null for any other id. The caller deletes it.
HBITMAP LoadPanelPatternBitmap(int id);
