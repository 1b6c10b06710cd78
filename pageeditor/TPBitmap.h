// A device's panel bitmap files (flash files of type 8) by index, and one of
// them as a monochrome device bitmap. Every operation counts the same files,
// so a name and the picture loaded for it always belong together.
#pragma once

#include "platform/base/String.h"
#include "platform/framework/GdiObject.h"
#include "platform/gdi/Gdi.h"

class CFFile;

class CTPBitmap {
 public:
  CTPBitmap() = default;
  virtual ~CTPBitmap() = default;

  // The number of the device's bitmap files; 0 without such a device.
  static int CountBitmapFiles(int deviceCode, int box);
  // The flash name of the index-th bitmap file (0-based, in project order).
  static bool GetBitmapFileName(int deviceCode, int box, CString* name, int index);
  // The index-th bitmap file as a new monochrome bitmap (set bits white),
  // which the caller deletes. False when there is no such file or it holds no
  // drawable bitmap; *bitmap is then untouched.
  static bool LoadBitmap(int deviceCode, int box, CBitmap** bitmap, int index);
  // The same as a bare handle, which the caller deletes with DeleteObject.
  static bool LoadBitmap(int deviceCode, int box, HBITMAP* bitmap, int index);

 private:
  static CFFile* BitmapFileAt(int deviceCode, int box, int index);
};
