/*
 * Picks the bitmap files out of a device's flash files and turns one into a monochrome bitmap. The
 * name and load calls share BitmapFileAt, so an index means the same file in both, as long as the
 * project's list does not change in between.
 */
#include "pageeditor/TPBitmap.h"

#include <memory>

#include "pageeditor/PanelBitmap.h"
#include "pageeditor/PanelProject.h"
#include "project/FFile.h"

CFFile* CTPBitmap::BitmapFileAt(int deviceCode, int box, int index) {
  CFFiles* files = GetPanelDeviceFiles(deviceCode, box);
  if (!files || index < 0) return nullptr;
  int seen = 0;
  for (INT_PTR i = 0; i < files->GetSize(); ++i) {
    CFFile* file = files->GetFile(i);
    if (!file || file->GetFileType() != kFileBitmap) continue;
    // Only bitmap files advance the count: in a list of bitmap, font, bitmap, index 1 gives the
    // third file.
    if (seen++ == index) return file;
  }
  return nullptr;
}

int CTPBitmap::CountBitmapFiles(int deviceCode, int box) {
  CFFiles* files = GetPanelDeviceFiles(deviceCode, box);
  if (!files) return 0;
  int count = 0;
  for (INT_PTR i = 0; i < files->GetSize(); ++i) {
    const CFFile* file = files->GetFile(i);
    if (file && file->GetFileType() == kFileBitmap) ++count;
  }
  return count;
}

bool CTPBitmap::GetBitmapFileName(int deviceCode, int box, CString* name, int index) {
  const CFFile* file = BitmapFileAt(deviceCode, box, index);
  if (!file || !name) return false;
  *name = file->GetName();
  return true;
}

bool CTPBitmap::LoadBitmap(int deviceCode, int box, CBitmap** bitmap, int index) {
  const CFFile* file = BitmapFileAt(deviceCode, box, index);
  if (!file || !bitmap) return false;
  const BYTE* data = nullptr;
  const DWORD size = file->GetData(&data);
  CMonoImage image;
  if (size == 0 || !PanelBitmapToMonoImage(data, size, &image)) return false;
  // The unique_ptr frees the object if creation fails; ownership passes to the caller only after
  // success.
  auto made = std::make_unique<CBitmap>();
  if (!made->CreateBitmap(image.width, image.height, 1, 1, image.bits.data())) return false;
  *bitmap = made.release();
  return true;
}

bool CTPBitmap::LoadBitmap(int deviceCode, int box, HBITMAP* bitmap, int index) {
  CBitmap* made = nullptr;
  if (!bitmap || !LoadBitmap(deviceCode, box, &made, index)) return false;
  *bitmap = static_cast<HBITMAP>(made->Detach());
  // Detach has already taken the handle out, so deleting the wrapper leaves the caller's bitmap
  // alive.
  delete made;
  return true;
}
