// Bitmap and toolbar records from arbitrary bytes: refused or read, never
// read past their end.
#include <QGuiApplication>
#include <cstdlib>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/resources/Resources.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  static QGuiApplication* app = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "resource_bytes_fuzzer";
    static char* argv[] = {name, nullptr};
    return new QGuiApplication(argc, argv);
  }();
  (void)app;
  // An exact-size copy, so reads past the end are caught.
  std::vector<BYTE> bytes(data, data + size);
  if (HBITMAP bmp = CreateBitmapFromBmp(bytes.data(), bytes.size())) DeleteObject(bmp);
  ToolbarResource tb;
  if (ParseToolbarResource(bytes.data(), bytes.size(), &tb) && tb.ids.size() * 2 + 8 > bytes.size()) std::abort();
  return 0;
}
