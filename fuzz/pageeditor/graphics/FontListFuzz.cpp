// Arbitrary bytes as a device's font list: reading every field, finding
// fonts, numbering, adding a font and making a font the default. Changes go
// to an in-memory project.
#include <cstddef>
#include <cstdint>

#include "pageeditor/TPLCDFontEnum.h"
#include "tests/pageeditor/graphics/GraphicsFixtures.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size >= 100000) return 0;
  const int pick = data[0] | (data[1] << 8);
  graphics_test::MemoryProject project;
  CPanelProjectScope scope(&project);
  project.Put(150, 1, "FONTA___FNT_", graphics_test::Bytes(12, 0));
  project.Put(150, 1, "FONTENUMFID_", graphics_test::Bytes(data + 2, data + size));
  project.acceptCalls = pick % 3;

  CTPLCDFontEnum list;
  if (list.ReadForDevice(150, 1)) {
    CString text;
    list.GetHeaderId(&text);
    const int count = list.GetCount();
    list.GetVersion();
    int value = 0;
    // Records the list could hold, and one past them: a count beyond the
    // file's end reads no more than that.
    const int fits = static_cast<int>((size - 2) / 16);
    for (int i = -1; i <= count && i <= fits + 1; ++i) {
      list.GetFontNumber(&value, i);
      list.GetFontLanguage(&value, i);
      list.GetFileName(&text, i);
    }
    int index = 0;
    list.FindFont(pick, &index);
    CFFile* file = nullptr;
    list.GetFontFile(&file, pick);
  }
  int number = 0;
  list.GetMaxFontNumber(150, 1);
  list.AddFont(150, 1, &number, 1, "NEWFONT_FNT_");
  list.ReadAndSetDefaultFont(150, 1, pick);
  list.ReadAndSetDefaultFont(150, 1, 2);
  list.WriteEnumFile(150, 1);
  return 0;
}
